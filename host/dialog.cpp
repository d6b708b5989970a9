/*
 * Runs modal dialogs and moves values between their controls and the dialog's members. DoModal
 * hands the dialog to the host; OnInitDialog fills the controls and OnOK reads them back, both
 * through UpdateData, which passes a CDataExchange to DoDataExchange. Its flag sets the direction
 * for the DDX functions. A refused field throws out of the exchange, UpdateData turns that into
 * FALSE, and OnOK then leaves the dialog open.
 */
#include "host/dialog.h"

#include "host/host.h"
#include "platform/numbers.h"

namespace
{
struct DataExchangeFailure
{
};
} // namespace

void CDataExchange::Fail(int nID)
{
    if (CDialogControls* pControls = m_pDlgWnd->Controls())
        pControls->SetFocus(nID);
    // Unwinds through DoDataExchange to UpdateData, which catches it, so the fields after the
    // refused one are not exchanged.
    throw DataExchangeFailure{};
}

void CDataExchange::Refuse(int nID, const std::string& why)
{
    const DialogTemplate* pTemplate = m_pDlgWnd->GetTemplate();
    const std::string label = pTemplate ? DialogControlLabel(*pTemplate, nID) : std::string();
    m_pDlgWnd->Host().MessageBox(label.empty() ? why : label + ": " + why, std::string(),
                                 MB_OK | MB_ICONEXCLAMATION);
    Fail(nID);
}

std::string DialogControlLabel(const DialogTemplate& tmpl, int nID)
{
    const std::vector<DialogControl>& controls = tmpl.controls;
    // Starts at 1 because a control's label is the static text directly before it, and the first
    // control has none.
    for (std::size_t i = 1; i < controls.size(); ++i)
        if (controls[i].nID == nID && controls[i - 1].kind == DialogControlKind::Static)
            return controls[i - 1].strText;
    return std::string();
}

void DDX_Text(CDataExchange* pDX, int nID, std::string& value)
{
    CDialogControls* pControls = pDX->m_pDlgWnd->Controls();
    if (!pControls)
        return;
    if (pDX->m_bSaveAndValidate)
        value = pControls->GetText(nID);
    else
        pControls->SetText(nID, value);
}

namespace
{
template <typename T> void ExchangeNumber(CDataExchange* pDX, int nID, T& value, int nDigits)
{
    CDialogControls* pControls = pDX->m_pDlgWnd->Controls();
    if (!pControls)
        return;
    if (!pDX->m_bSaveAndValidate)
    {
        pControls->SetText(nID, FormatNumber(static_cast<double>(value), nDigits));
        return;
    }
    const std::string text = pControls->GetText(nID);
    T parsed{};
    if (!ParseNumber(text, parsed))
        pDX->Refuse(nID, DescribeNotANumber(text, parsed));
    // Reached only after a successful parse, since Refuse does not return: a refused text leaves
    // this member as it was, while fields exchanged earlier keep their new values.
    value = parsed;
}
} // namespace

void DDX_Text(CDataExchange* pDX, int nID, double& value)
{
    ExchangeNumber(pDX, nID, value, 15);
}
void DDX_Text(CDataExchange* pDX, int nID, float& value)
{
    ExchangeNumber(pDX, nID, value, 6);
}

void DDX_Check(CDataExchange* pDX, int nID, BOOL& value)
{
    CDialogControls* pControls = pDX->m_pDlgWnd->Controls();
    if (!pControls)
        return;
    if (pDX->m_bSaveAndValidate)
        value = pControls->GetCheck(nID);
    else
        pControls->SetCheck(nID, value);
}

CDialog::CDialog(const DialogTemplate* pTemplate, CHost* pHost)
    : m_pTemplate(pTemplate), m_pHost(pHost)
{
}

int CDialog::DoModal()
{
    m_bEnded = false;
    m_nResult = IDCANCEL;
    const int nResult = m_pHost->ModalDialog(*this);
    // With the pointer cleared, later DDX calls return early instead of reaching the controls of a
    // closed dialog.
    m_pControls = nullptr;
    return nResult;
}

void CDialog::EndDialog(int nResult)
{
    // Stored before End is called, so IsEnded and Result are already up to date when the host
    // hears of it.
    m_bEnded = true;
    m_nResult = nResult;
    if (m_pControls)
        m_pControls->End(nResult);
}

BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

BOOL CDialog::UpdateData(BOOL bSaveAndValidate)
{
    CDataExchange dx(this, bSaveAndValidate != FALSE);
    try
    {
        DoDataExchange(&dx);
    }
    catch (const DataExchangeFailure&)
    {
        return FALSE;
    }
    return TRUE;
}

bool CDialog::OnDialogCommand(int nID)
{
    switch (nID)
    {
    case IDOK:
        OnOK();
        return true;
    case IDCANCEL:
        OnCancel();
        return true;
    default:
        return false;
    }
}
