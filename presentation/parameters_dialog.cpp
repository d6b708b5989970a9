#include "presentation/parameters_dialog.h"

#include "host/host.h"

#include "platform/numbers.h"
#include "platform/printable.h"

#include <string>

const char* const SETUP_FILE_EXTENSION = "cfg";
const char* const SETUP_FILE_FILTER = "Setup (*.cfg)|*.cfg;*.hvn|All Files (*.*)|*.*||";

const DialogTemplate& ParametersDialogTemplate()
{
    static const DialogTemplate tmpl{
        IDD_PARAMETERS,
        "Dialog",
        "MS Shell Dlg",
        8,
        228,
        190,
        {
            {DialogControlKind::Static, -1, "Screen Width(cm)", 7, 9, 58, 8},
            {DialogControlKind::Edit, IDC_SCREEN_WIDTH, std::string(), 75, 7, 57, 14},
            {DialogControlKind::Static, -1, "Screen Height(cm)", 7, 29, 60, 8},
            {DialogControlKind::Edit, IDC_SCREEN_HEIGHT, std::string(), 75, 27, 57, 14},
            {DialogControlKind::Static, -1, "Edge Adj Step(cm)", 7, 50, 60, 8},
            {DialogControlKind::Edit, IDC_EDGE_ADJ_STEP, std::string(), 75, 48, 57, 14},
            {DialogControlKind::Static, -1, "Angle Adj Step(deg)", 7, 70, 66, 8},
            {DialogControlKind::Edit, IDC_ANGLE_ADJ_STEP, std::string(), 75, 68, 57, 14},
            {DialogControlKind::Static, -1, "Ori Probe Radius(cm)", 7, 91, 68, 8},
            {DialogControlKind::Edit, IDC_PROBE_RADIUS, std::string(), 75, 89, 57, 14},
            {DialogControlKind::Static, -1, "Ori Probe Len(cm)", 7, 111, 58, 8},
            {DialogControlKind::Edit, IDC_PROBE_LENGTH, std::string(), 75, 110, 57, 14},
            {DialogControlKind::Static, -1, "View Distance(cm)", 7, 131, 59, 8},
            {DialogControlKind::Edit, IDC_VIEW_DISTANCE, std::string(), 75, 130, 57, 14},
            {DialogControlKind::Static, -1, "Comparison Size", 7, 149, 53, 8},
            {DialogControlKind::Edit, IDC_COMPARISON_SIZE, std::string(), 75, 148, 57, 14},
            {DialogControlKind::DefPushButton, IDOK, "OK", 171, 7, 50, 14},
            {DialogControlKind::PushButton, IDC_SETUP_SAVE, "Save", 171, 27, 50, 14},
            {DialogControlKind::PushButton, IDC_SETUP_LOAD, "Load", 171, 46, 50, 14},
            {DialogControlKind::PushButton, IDCANCEL, "Cancel", 171, 65, 50, 14},
            // The size the monitor reports, as a hint beside the screen's rows, and a button
            // that copies it into their fields.
            {DialogControlKind::Static, IDC_REPORTED_SIZE, "this monitor reports no size", 7,
             170, 160, 8},
            {DialogControlKind::PushButton, IDC_USE_REPORTED_SIZE, "Use", 171, 167, 50, 14},
        }};
    return tmpl;
}

namespace
{
template <typename T> T AsShown(T value, int nDigits)
{
    T shown = value;
    return ParseNumber(FormatNumber(static_cast<double>(value), nDigits), shown) ? shown : value;
}

// Refuses the field of a value that the set-up check refused, by its label and its text.
[[noreturn]] void RefuseSetupValue(CDataExchange* pDX, const SetupFileError& error)
{
    const int nID = IDC_SCREEN_WIDTH + error.nValue;
    pDX->Refuse(nID, "'" + Printable(pDX->m_pDlgWnd->Controls()->GetText(nID)) + "' " +
                         DescribeSetupProblem(error));
}

// The text exchange of one value (nValue in file order, the fields' order): a number, and one the
// set-up check takes on its own, or the transfer stops at the field with the focus there. The
// member takes only a good value, so that a Save after a refused field writes what the member
// held before.
template <typename T> void ExchangeSetupValue(CDataExchange* pDX, int nValue, T& member)
{
    T value = member;
    DDX_Text(pDX, IDC_SCREEN_WIDTH + nValue, value);
    SetupFileError error;
    if (pDX->m_bSaveAndValidate && !CheckSetupValue(nValue, value, &error))
        RefuseSetupValue(pDX, error);
    member = value;
}

// What a failed Save or Load says, in one line: which of the two failed, on which file, and why.
// A failure of the system gives the system's words; a file that was read but cannot be taken
// says what is wrong with it.
std::string SetupFileFailure(const char* pszAction, const std::string& path,
                             const SetupFileError& error)
{
    const bool bSystem =
        error.kind == SetupFileError::CannotOpen || error.kind == SetupFileError::CannotWrite;
    return std::string("cannot ") + pszAction + " " + path + ": " +
           (bSystem ? error.strDetail : DescribeSetupFileError(error));
}
} // namespace

SetupValues AsShownInFields(const SetupValues& values)
{
    SetupValues shown;
    shown.dScreenWidthCm = AsShown(values.dScreenWidthCm, 15);
    shown.dScreenHeightCm = AsShown(values.dScreenHeightCm, 15);
    shown.dEdgeAdjStepCm = AsShown(values.dEdgeAdjStepCm, 15);
    shown.dAngleAdjStepDeg = AsShown(values.dAngleAdjStepDeg, 15);
    shown.dProbeRadiusCm = AsShown(values.dProbeRadiusCm, 15);
    shown.dProbeLengthCm = AsShown(values.dProbeLengthCm, 15);
    shown.fViewDistanceCm = AsShown(values.fViewDistanceCm, 6);
    shown.fComparisonSize = AsShown(values.fComparisonSize, 6);
    return shown;
}

CParDlg::CParDlg(double dScreenWidth, double dScreenHeight, double dEdgeAdjStep,
                 double dAngleAdjStep, double dProbeRadius, double dProbeLength,
                 float fViewDistance, float fComparisonSize, CHost* pHost)
    : CDialog(&ParametersDialogTemplate(), pHost), m_dScreenWidth(dScreenWidth),
      m_dScreenHeight(dScreenHeight), m_dEdgeAdjStep(dEdgeAdjStep), m_dAngleAdjStep(dAngleAdjStep),
      m_dProbeRadius(dProbeRadius), m_dProbeLength(dProbeLength), m_fViewDistance(fViewDistance),
      m_fComparisonSize(fComparisonSize)
{
}

SetupValues CParDlg::Values() const
{
    SetupValues v;
    v.dScreenWidthCm = m_dScreenWidth;
    v.dScreenHeightCm = m_dScreenHeight;
    v.dEdgeAdjStepCm = m_dEdgeAdjStep;
    v.dAngleAdjStepDeg = m_dAngleAdjStep;
    v.dProbeRadiusCm = m_dProbeRadius;
    v.dProbeLengthCm = m_dProbeLength;
    v.fViewDistanceCm = m_fViewDistance;
    v.fComparisonSize = m_fComparisonSize;
    return v;
}

void CParDlg::SetValues(const SetupValues& v)
{
    m_dScreenWidth = v.dScreenWidthCm;
    m_dScreenHeight = v.dScreenHeightCm;
    m_dEdgeAdjStep = v.dEdgeAdjStepCm;
    m_dAngleAdjStep = v.dAngleAdjStepDeg;
    m_dProbeRadius = v.dProbeRadiusCm;
    m_dProbeLength = v.dProbeLengthCm;
    m_fViewDistance = v.fViewDistanceCm;
    m_fComparisonSize = v.fComparisonSize;
}

namespace
{
// Whatever a transfer stops at, the members keep a set-up the display can use, so that Save
// never writes a file that Load or --setup refuses: a transfer that leaves them with one it
// cannot use (a screen taken before a refused view distance that it does not go with) puts
// them back as they were.
class KeepUsableSetUp
{
public:
    explicit KeepUsableSetUp(CParDlg& dlg) : m_dlg(dlg), m_before(dlg.Values()) {}
    KeepUsableSetUp(const KeepUsableSetUp&) = delete;
    KeepUsableSetUp& operator=(const KeepUsableSetUp&) = delete;
    ~KeepUsableSetUp()
    {
        if (!CheckSetupValues(m_dlg.Values(), nullptr))
            m_dlg.SetValues(m_before);
    }

private:
    CParDlg& m_dlg;
    SetupValues m_before;
};
} // namespace

void CParDlg::DoDataExchange(CDataExchange* pDX)
{
    const KeepUsableSetUp keep(*this);
    ExchangeSetupValue(pDX, 0, m_dScreenWidth);
    ExchangeSetupValue(pDX, 1, m_dScreenHeight);
    ExchangeSetupValue(pDX, 2, m_dEdgeAdjStep);
    ExchangeSetupValue(pDX, 3, m_dAngleAdjStep);
    ExchangeSetupValue(pDX, 4, m_dProbeRadius);
    ExchangeSetupValue(pDX, 5, m_dProbeLength);
    ExchangeSetupValue(pDX, 6, m_fViewDistance);
    ExchangeSetupValue(pDX, 7, m_fComparisonSize);
    // What the values give together: the frustum of the screen's size seen from the distance.
    SetupFileError error;
    if (pDX->m_bSaveAndValidate && !CheckSetupValues(Values(), &error))
        RefuseSetupValue(pDX, error);
}

void CParDlg::SetReportedSize(double dWidthCm, double dHeightCm)
{
    m_dReportedWidth = dWidthCm;
    m_dReportedHeight = dHeightCm;
}

BOOL CParDlg::OnInitDialog()
{
    const BOOL bResult = CDialog::OnInitDialog();
    if (m_dReportedWidth > 0.0 && m_dReportedHeight > 0.0 && Controls())
        Controls()->SetText(IDC_REPORTED_SIZE, "this monitor reports " +
                                                   FormatNumber(m_dReportedWidth, 6) + " \u00d7 " +
                                                   FormatNumber(m_dReportedHeight, 6) + " cm");
    return bResult;
}

void CParDlg::OnUseReportedSize()
{
    // Only the fields: the values are taken by OK, as typed ones are.
    if (m_dReportedWidth <= 0.0 || m_dReportedHeight <= 0.0 || !Controls())
        return;
    Controls()->SetText(IDC_SCREEN_WIDTH, FormatNumber(m_dReportedWidth, 15));
    Controls()->SetText(IDC_SCREEN_HEIGHT, FormatNumber(m_dReportedHeight, 15));
}

bool CParDlg::OnDialogCommand(int nID)
{
    switch (nID)
    {
    case IDC_USE_REPORTED_SIZE:
        OnUseReportedSize();
        return true;
    case IDOK:
        OnParametersOK();
        return true;
    case IDC_SETUP_SAVE:
        OnSaveSetup();
        return true;
    case IDC_SETUP_LOAD:
        OnLoadSetup();
        return true;
    default:
        return CDialog::OnDialogCommand(nID);
    }
}

void CParDlg::OnParametersOK()
{
    // One transfer, so that a refused field is reported once; the dialog ends only when every
    // field holds a good value.
    if (UpdateData(TRUE))
        EndDialog(IDOK);
}

namespace
{
// The file dialog of Save and Load: setup files, the extension added to a name typed without.
FileDialogRequest SetupFileRequest(bool bOpen)
{
    FileDialogRequest request;
    request.bOpen = bOpen;
    request.strDefExt = SETUP_FILE_EXTENSION;
    request.strFilter = SETUP_FILE_FILTER;
    request.dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
    return request;
}
} // namespace

void CParDlg::OnSaveSetup()
{
    // A refused field stops the transfer there; the file then holds the members as they are.
    UpdateData(TRUE);
    std::string path;
    if (Host().FileDialog(SetupFileRequest(false), &path) != IDOK)
        return;
    SetupFileError error;
    // Nothing half-written is left behind: the file is replaced only once it is complete.
    if (!WriteSetupFile(path, Values(), &error))
        Host().MessageBox(SetupFileFailure("save", path, error), std::string(), MB_OK);
}

void CParDlg::OnLoadSetup()
{
    std::string path;
    if (Host().FileDialog(SetupFileRequest(true), &path) != IDOK)
        return;
    SetupValues values;
    SetupFileError error;
    if (!ReadSetupFile(path, &values, &error))
    {
        Host().MessageBox(error.kind == SetupFileError::Version
                              ? std::string("Different version!")
                              : SetupFileFailure("load", path, error),
                          std::string(), MB_OK);
        return;
    }
    SetValues(values);
    UpdateData(FALSE);
}
