// Modal dialogs built from templates: the template (controls in dialog units, as the layout
// of every host starts from), the dialog's behaviour (its init, OK and Cancel, its buttons) and
// the data exchange between the controls and the dialog's members. A host shows the dialog
// (CHost::ModalDialog): it attaches its controls, calls OnInitDialog, hands each button's click
// to OnDialogCommand and closes the dialog when EndDialog has been called.
#pragma once

#include "host/types.h"

#include <string>
#include <vector>

class CHost;

// Modal dialogs from templates, with data exchange between controls and members.
enum class DialogControlKind
{
    Static,
    Edit,
    PushButton,
    DefPushButton,
    AutoCheckBox,
    Icon
};

struct DialogControl
{
    DialogControlKind kind;
    int nID;
    std::string strText;
    int x, y, cx, cy; // dialog units
};

struct DialogTemplate
{
    UINT nID;
    std::string strCaption;
    std::string strFont;
    int nPointSize;
    int cx, cy; // dialog units
    std::vector<DialogControl> controls;
};

// The controls of a running dialog, as the host that shows it gives them.
class CDialogControls
{
public:
    virtual ~CDialogControls() = default;
    virtual std::string GetText(int nID) const = 0;
    virtual void SetText(int nID, const std::string& text) = 0;
    virtual int GetCheck(int nID) const = 0;
    virtual void SetCheck(int nID, int nCheck) = 0;
    virtual void SetFocus(int nID) = 0;
    // The dialog has ended with nResult: the host closes it once the handler has returned.
    virtual void End(int nResult) = 0;
};

class CDialog;

class CDataExchange
{
public:
    CDataExchange(CDialog* pDlg, bool bSaveAndValidate)
        : m_pDlgWnd(pDlg), m_bSaveAndValidate(bSaveAndValidate)
    {
    }
    // Stops the exchange at control nID: the focus goes there and the transfer fails.
    [[noreturn]] void Fail(int nID);
    // Says once why the text of control nID is refused, in a message box that names the field by
    // its label ("Screen Width(cm): 'x' is not a number"), then stops the exchange there.
    [[noreturn]] void Refuse(int nID, const std::string& why);
    CDialog* m_pDlgWnd;
    bool m_bSaveAndValidate;
};

void DDX_Text(CDataExchange* pDX, int nID, std::string& value);
// Numbers are shown with up to 15 (double) or 6 (float) significant digits and read back in the
// C locale; a field that holds no number is refused, by its label, with what is wrong with its
// text ("Screen Width(cm): '12,5' is not a number (write decimals with a point)").
void DDX_Text(CDataExchange* pDX, int nID, double& value);
void DDX_Text(CDataExchange* pDX, int nID, float& value);
void DDX_Check(CDataExchange* pDX, int nID, BOOL& value);

// The label of a template's control: the static text just before it, the text a person reads
// beside the field; empty when there is none.
std::string DialogControlLabel(const DialogTemplate& tmpl, int nID);

class CDialog
{
public:
    CDialog(const DialogTemplate* pTemplate, CHost* pHost);
    CDialog(const CDialog&) = delete;
    CDialog& operator=(const CDialog&) = delete;
    virtual ~CDialog() = default;

    // Shows the dialog through the host and returns its result (IDOK, IDCANCEL ...).
    virtual int DoModal();
    void EndDialog(int nResult);
    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);
    const DialogTemplate* GetTemplate() const { return m_pTemplate; }
    // A control's command (a button click); the host calls it. True when handled.
    virtual bool OnDialogCommand(int nID);
    CDialogControls* Controls() const { return m_pControls; }
    void AttachControls(CDialogControls* pControls) { m_pControls = pControls; }
    bool IsEnded() const { return m_bEnded; }
    int Result() const { return m_nResult; }
    // The host the dialog is shown by, for its own message boxes and file dialogs.
    CHost& Host() const { return *m_pHost; }

protected:
    virtual void DoDataExchange(CDataExchange* /*pDX*/) {}

private:
    const DialogTemplate* m_pTemplate;
    CHost* m_pHost;
    CDialogControls* m_pControls = nullptr;
    bool m_bEnded = false;
    int m_nResult = IDCANCEL;
};
