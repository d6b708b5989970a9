#include "presentation/parameters_dialog.h"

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
        174,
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

// The text exchange of a length the frustum is built from: a number, and more than 0, or the
// transfer stops at the field with the focus there. The member takes only a good value, so that
// a Save after a refused field writes what the member held before.
template <typename T> void ExchangeDrawingLength(CDataExchange* pDX, int nID, T& member)
{
    T value = member;
    DDX_Text(pDX, nID, value);
    if (pDX->m_bSaveAndValidate && !(value > 0))
        pDX->Refuse(nID, "'" + Printable(pDX->m_pDlgWnd->Controls()->GetText(nID)) +
                             "' must be more than 0 cm");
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
                 float fViewDistance, float fComparisonSize, CWnd* pParent)
    : CDialog(&ParametersDialogTemplate(), pParent), m_dScreenWidth(dScreenWidth),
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

void CParDlg::DoDataExchange(CDataExchange* pDX)
{
    ExchangeDrawingLength(pDX, IDC_SCREEN_WIDTH, m_dScreenWidth);
    ExchangeDrawingLength(pDX, IDC_SCREEN_HEIGHT, m_dScreenHeight);
    DDX_Text(pDX, IDC_EDGE_ADJ_STEP, m_dEdgeAdjStep);
    DDX_Text(pDX, IDC_ANGLE_ADJ_STEP, m_dAngleAdjStep);
    DDX_Text(pDX, IDC_PROBE_RADIUS, m_dProbeRadius);
    DDX_Text(pDX, IDC_PROBE_LENGTH, m_dProbeLength);
    ExchangeDrawingLength(pDX, IDC_VIEW_DISTANCE, m_fViewDistance);
    DDX_Text(pDX, IDC_COMPARISON_SIZE, m_fComparisonSize);
}

bool CParDlg::OnDialogCommand(int nID)
{
    switch (nID)
    {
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

void CParDlg::OnSaveSetup()
{
    // A refused field stops the transfer there; the file then holds the members as they are.
    UpdateData(TRUE);
    CFileDialog dlg(FALSE, SETUP_FILE_EXTENSION, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                    SETUP_FILE_FILTER, this);
    if (dlg.DoModal() != IDOK)
        return;
    const std::string path = dlg.GetPathName();
    SetupFileError error;
    // Nothing half-written is left behind: the file is replaced only once it is complete.
    if (!WriteSetupFile(path, Values(), &error))
        MessageBox(SetupFileFailure("save", path, error), std::string(), MB_OK);
}

void CParDlg::OnLoadSetup()
{
    CFileDialog dlg(TRUE, SETUP_FILE_EXTENSION, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                    SETUP_FILE_FILTER, this);
    if (dlg.DoModal() != IDOK)
        return;
    const std::string path = dlg.GetPathName();
    SetupValues values;
    SetupFileError error;
    if (!ReadSetupFile(path, &values, &error))
    {
        MessageBox(error.kind == SetupFileError::Version ? std::string("Different version!")
                                                         : SetupFileFailure("load", path, error),
                   std::string(), MB_OK);
        return;
    }
    SetValues(values);
    UpdateData(FALSE);
}
