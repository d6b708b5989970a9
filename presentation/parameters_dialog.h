// The parameters dialog: the physical set-up of the display (screen size in cm, view distance)
// and five further values, with Save and Load of setup files.
#pragma once

#include "host/dialog.h"
#include "presentation/setup_file.h"

constexpr UINT IDD_PARAMETERS = 131;
constexpr int IDC_SCREEN_WIDTH = 1000;
constexpr int IDC_SCREEN_HEIGHT = 1001;
constexpr int IDC_EDGE_ADJ_STEP = 1002;
constexpr int IDC_ANGLE_ADJ_STEP = 1003;
constexpr int IDC_PROBE_RADIUS = 1004;
constexpr int IDC_PROBE_LENGTH = 1005;
constexpr int IDC_VIEW_DISTANCE = 1006;
constexpr int IDC_COMPARISON_SIZE = 1007;
constexpr int IDC_SETUP_SAVE = 3;
constexpr int IDC_SETUP_LOAD = 4;
constexpr int IDC_REPORTED_SIZE = 1008;
constexpr int IDC_USE_REPORTED_SIZE = 5;

// The file dialogs' default extension and filter. The first entry lists both the extension
// that Save gives a name typed without one and the older *.hvn, so that a file just saved is
// shown when Load is pressed.
extern const char* const SETUP_FILE_EXTENSION;
extern const char* const SETUP_FILE_FILTER;

const DialogTemplate& ParametersDialogTemplate();

// The values as the dialog's fields show them and OK reads them back: doubles with up to 15
// significant digits, floats with up to 6, in the C locale.
SetupValues AsShownInFields(const SetupValues& values);

class CParDlg : public CDialog
{
public:
    CParDlg(double dScreenWidth, double dScreenHeight, double dEdgeAdjStep, double dAngleAdjStep,
            double dProbeRadius, double dProbeLength, float fViewDistance, float fComparisonSize,
            CHost* pHost);

    double m_dScreenWidth;
    double m_dScreenHeight;
    double m_dEdgeAdjStep;
    double m_dAngleAdjStep;
    double m_dProbeRadius;
    double m_dProbeLength;
    float m_fViewDistance;
    float m_fComparisonSize;

    // The eight members, in file order, and back.
    SetupValues Values() const;
    void SetValues(const SetupValues& values);

    // The size the monitor reports, in cm (0 x 0: none worth offering), shown as a hint with a
    // button that copies it into the width and height fields.
    void SetReportedSize(double dWidthCm, double dHeightCm);
    BOOL OnInitDialog() override;
    void OnUseReportedSize();
    bool OnDialogCommand(int nID) override;
    void OnParametersOK();
    void OnSaveSetup();
    void OnLoadSetup();

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    double m_dReportedWidth = 0.0;
    double m_dReportedHeight = 0.0;
};
