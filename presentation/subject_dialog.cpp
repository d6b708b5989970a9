/*
 * Lays out the subject dialog and exchanges its two fields with public members; its OK button's
 * command leads to OnSubjectOK, which fetches the fields before the base class ends the dialog.
 */
#include "presentation/subject_dialog.h"

const DialogTemplate& SubjectDialogTemplate()
{
    // Static, so that the address the constructor passes to CDialog stays valid.
    static const DialogTemplate tmpl{
        IDD_SUBJECT,
        "Dialog",
        "MS Shell Dlg",
        8,
        212,
        68,
        {
            {DialogControlKind::Edit, IDC_SUBJECT_ID, std::string(), 55, 15, 83, 16},
            {DialogControlKind::Static, -1, "Subject ID:", 7, 17, 37, 8},
            // Not the default button: Enter ends the dialog through OK all the same.
            {DialogControlKind::PushButton, IDC_SUBJECT_OK, "OK", 147, 16, 50, 14},
            {DialogControlKind::AutoCheckBox, IDC_RANDOM_POSITION, "Random Position", 7, 41, 69, 10},
        }};
    return tmpl;
}

CSubIDDlg::CSubIDDlg(CHost* pHost) : CDialog(&SubjectDialogTemplate(), pHost) {}

BOOL CSubIDDlg::OnInitDialog() { return CDialog::OnInitDialog(); }

// One list serves both directions: pDX decides whether members fill the controls or the reverse.
void CSubIDDlg::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, IDC_SUBJECT_ID, m_strSubjectId);
    DDX_Check(pDX, IDC_RANDOM_POSITION, m_bRandomPosition);
}

bool CSubIDDlg::OnDialogCommand(int nID)
{
    if (nID == IDC_SUBJECT_OK)
    {
        OnSubjectOK();
        return true;
    }
    return CDialog::OnDialogCommand(nID);
}

void CSubIDDlg::OnSubjectOK()
{
    // TRUE copies from the controls into the members, by way of DoDataExchange.
    UpdateData(TRUE);
    OnOK();
}
