// Modal windows of the desktop host: message boxes, dialogs built from dialog templates and the
// open/save file dialogs.
//
// Template dialogs: every control gets a wx id of its own choosing (wxID_ANY) and is found again
// by its window, so our ids (IDOK is 1, IDCANCEL 2) never meet wx's stock ids and wx's built-in
// OK/Cancel handling never runs. Buttons, Enter, Esc and the close box all become
// CDialog::OnDialogCommand calls; the dialog ends itself through EndDialog, which reaches the
// running wxDialog as CDialogControls::End.
#include "platform/wx/wx_internal.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

namespace wxhost
{
std::vector<wxTopLevelWindow*>& ModalWindows()
{
    static std::vector<wxTopLevelWindow*> windows;
    return windows;
}

ModalScope::ModalScope(wxTopLevelWindow* pWindow) : m_pWindow(pWindow)
{
    ModalWindows().push_back(pWindow);
}

ModalScope::~ModalScope()
{
    auto& windows = ModalWindows();
    windows.erase(std::remove(windows.begin(), windows.end(), m_pWindow), windows.end());
}

// ---------------------------------------------------------------------------------------------
// Message boxes

int RunMessageBox(wxWindow* pParent, const std::string& text, const std::string& caption,
                  UINT nType)
{
    constexpr UINT kButtons = 0x0F;
    constexpr UINT kIcons = 0xF0;
    const UINT nButtons = nType & kButtons;
    long style = wxCENTRE;
    if (nButtons == MB_YESNO)
        style |= wxYES_NO;
    else if (nButtons == MB_OKCANCEL)
        style |= wxOK | wxCANCEL;
    else
        style |= wxOK;
    switch (nType & kIcons)
    {
    case MB_ICONERROR:
        style |= wxICON_ERROR;
        break;
    case 0x20: // question
        style |= wxICON_QUESTION;
        break;
    case MB_ICONEXCLAMATION:
        style |= wxICON_WARNING;
        break;
    case 0x40: // information
        style |= wxICON_INFORMATION;
        break;
    default:
        style |= wxICON_NONE;
        break;
    }
    // The text is shown as it is: it never passes through a format.
    wxMessageDialog dialog(pParent, FromUtf8(text), FromUtf8(caption), style);
    int nAnswer = wxID_CANCEL;
    {
        ModalScope scope(&dialog);
        nAnswer = dialog.ShowModal();
    }
    switch (nAnswer)
    {
    case wxID_OK:
        return IDOK;
    case wxID_YES:
        return IDYES;
    case wxID_NO:
        return IDNO;
    default:
        // A yes/no box closed by the window manager answers no; the others cancel.
        return nButtons == MB_YESNO ? IDNO : (nButtons == MB_OK ? IDOK : IDCANCEL);
    }
}

// ---------------------------------------------------------------------------------------------
// Template dialogs

namespace
{
class TemplateDialog : public wxDialog, public CDialogControls
{
public:
    TemplateDialog(wxWindow* pParent, CDialog& dialog)
        : wxDialog(pParent, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                   wxDEFAULT_DIALOG_STYLE),
          m_dialog(dialog)
    {
        const DialogTemplate* pTemplate = dialog.GetTemplate();
        if (pTemplate)
            Build(*pTemplate);
        Bind(wxEVT_BUTTON, &TemplateDialog::OnButton, this);
        Bind(wxEVT_CHAR_HOOK, &TemplateDialog::OnCharHook, this);
        Bind(wxEVT_CLOSE_WINDOW, &TemplateDialog::OnCloseBox, this);
    }

    // --- CDialogControls ---------------------------------------------------------------------
    std::string GetText(int nID) const override
    {
        const wxWindow* pControl = Find(nID);
        if (const auto* pEdit = dynamic_cast<const wxTextCtrl*>(pControl))
            return ToUtf8(pEdit->GetValue());
        return pControl ? ToUtf8(pControl->GetLabel()) : std::string();
    }

    void SetText(int nID, const std::string& text) override
    {
        wxWindow* pControl = Find(nID);
        if (auto* pEdit = dynamic_cast<wxTextCtrl*>(pControl))
            pEdit->ChangeValue(FromUtf8(text));
        else if (pControl)
            pControl->SetLabel(FromUtf8(text));
    }

    int GetCheck(int nID) const override
    {
        const auto* pBox = dynamic_cast<const wxCheckBox*>(Find(nID));
        return pBox && pBox->GetValue() ? 1 : 0;
    }

    void SetCheck(int nID, int nCheck) override
    {
        if (auto* pBox = dynamic_cast<wxCheckBox*>(Find(nID)))
            pBox->SetValue(nCheck != 0);
    }

    void SetFocus(int nID) override
    {
        wxWindow* pControl = Find(nID);
        if (!pControl)
            return;
        pControl->SetFocus();
        if (auto* pEdit = dynamic_cast<wxTextCtrl*>(pControl))
            pEdit->SelectAll();
    }

    // Before ShowModal (EndDialog in OnInitDialog) there is nothing to close: the caller sees
    // the dialog ended and never shows it.
    void End(int nResult) override
    {
        if (IsModal())
            EndModal(nResult);
    }

private:
    struct Control
    {
        int nID;
        DialogControlKind kind;
        wxWindow* pWindow;
    };

    void Build(const DialogTemplate& tmpl)
    {
        SetTitle(FromUtf8(tmpl.strCaption));
        // Dialog units follow the dialog's font, as the template means them. The desktop's font
        // is often wider than the one the template was laid out for, so the layout is widened
        // until every label and check box fits its box on one line.
        double widen = 1.0;
        for (const DialogControl& c : tmpl.controls)
        {
            if (c.kind != DialogControlKind::Static && c.kind != DialogControlKind::AutoCheckBox)
                continue;
            const int box = ConvertDialogToPixels(wxSize(c.cx, c.cy)).x;
            int need = GetTextExtent(FromUtf8(c.strText)).x;
            if (c.kind == DialogControlKind::AutoCheckBox)
                need += ConvertDialogToPixels(wxSize(14, 0)).x; // the box itself
            if (box > 0 && need > box)
                widen = std::max(widen, static_cast<double>(need) / box);
        }
        const auto wide = [widen](int x) { return static_cast<int>(x * widen + 0.5); };
        const wxSize client = ConvertDialogToPixels(wxSize(tmpl.cx, tmpl.cy));
        SetClientSize(wxSize(wide(client.x), client.y));
        for (const DialogControl& c : tmpl.controls)
        {
            wxPoint pos = ConvertDialogToPixels(wxPoint(c.x, c.y));
            wxSize size = ConvertDialogToPixels(wxSize(c.cx, c.cy));
            pos.x = wide(pos.x);
            size.x = wide(size.x);
            const wxString text = FromUtf8(c.strText);
            wxWindow* pWindow = nullptr;
            switch (c.kind)
            {
            case DialogControlKind::Static:
                pWindow = new wxStaticText(this, wxID_ANY, text, pos, size, wxST_NO_AUTORESIZE);
                break;
            case DialogControlKind::Edit:
                pWindow = new wxTextCtrl(this, wxID_ANY, text, pos, size);
                break;
            case DialogControlKind::PushButton:
            case DialogControlKind::DefPushButton:
            {
                auto* pButton = new wxButton(this, wxID_ANY, text, pos, size);
                if (c.kind == DialogControlKind::DefPushButton)
                {
                    pButton->SetDefault();
                    m_nDefaultID = c.nID;
                }
                pWindow = pButton;
                break;
            }
            case DialogControlKind::AutoCheckBox:
                pWindow = new wxCheckBox(this, wxID_ANY, text, pos, size);
                break;
            case DialogControlKind::Icon:
            {
                const wxBitmap icon =
                    wxArtProvider::GetBitmap(wxART_INFORMATION, wxART_MESSAGE_BOX);
                pWindow = new wxStaticBitmap(this, wxID_ANY, icon, pos);
                break;
            }
            }
            if (pWindow)
                m_controls.push_back({c.nID, c.kind, pWindow});
        }
    }

    wxWindow* Find(int nID) const
    {
        for (const Control& c : m_controls)
            if (c.nID == nID)
                return c.pWindow;
        return nullptr;
    }

    const Control* ControlOf(const wxObject* pObject) const
    {
        for (const Control& c : m_controls)
            if (c.pWindow == pObject)
                return &c;
        return nullptr;
    }

    void Command(int nID) { m_dialog.OnDialogCommand(nID); }

    void OnButton(wxCommandEvent& event)
    {
        const Control* pControl = ControlOf(event.GetEventObject());
        if (!pControl)
        {
            event.Skip();
            return;
        }
        Command(pControl->nID);
    }

    void OnCharHook(wxKeyEvent& event)
    {
        const int nKey = event.GetKeyCode();
        if (nKey == WXK_ESCAPE && !event.HasAnyModifiers())
        {
            Command(IDCANCEL);
            return;
        }
        if ((nKey == WXK_RETURN || nKey == WXK_NUMPAD_ENTER) && !event.HasAnyModifiers())
        {
            // Enter presses the focused push button; elsewhere the default button, and with
            // no default button it is IDOK, whatever the OK button's id.
            const Control* pFocus = ControlOf(wxWindow::FindFocus());
            if (pFocus && (pFocus->kind == DialogControlKind::PushButton ||
                           pFocus->kind == DialogControlKind::DefPushButton))
                Command(pFocus->nID);
            else
                Command(m_nDefaultID != 0 ? m_nDefaultID : IDOK);
            return;
        }
        event.Skip();
    }

    void OnCloseBox(wxCloseEvent& event)
    {
        // The close box is Esc: the dialog decides, nothing closes by itself.
        if (event.CanVeto())
            event.Veto();
        Command(IDCANCEL);
    }

    CDialog& m_dialog;
    std::vector<Control> m_controls;
    int m_nDefaultID = 0;
};
} // namespace

int RunTemplateDialog(wxWindow* pParent, CDialog& dialog)
{
    TemplateDialog window(pParent, dialog);
    dialog.AttachControls(&window);
    dialog.OnInitDialog();
    if (!dialog.IsEnded())
    {
        window.CentreOnParent();
        ModalScope scope(&window);
        window.ShowModal();
    }
    // Ended by something other than the dialog itself: it was cancelled.
    if (!dialog.IsEnded())
        dialog.OnDialogCommand(IDCANCEL);
    dialog.AttachControls(nullptr);
    return dialog.Result();
}

// ---------------------------------------------------------------------------------------------
// File dialogs

std::string WildcardFromFilter(const std::string& filter)
{
    std::string s = filter;
    while (!s.empty() && s.back() == '|')
        s.pop_back();
    if (s.empty())
        return "All Files (*.*)|*";
    // Patterns are every second field; "*.*" in them means every file.
    std::string out;
    std::size_t start = 0;
    int nField = 0;
    while (true)
    {
        const std::size_t bar = s.find('|', start);
        std::string field =
            s.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
        if (nField % 2 == 1)
        {
            std::string patterns;
            std::size_t p = 0;
            while (true)
            {
                const std::size_t semi = field.find(';', p);
                std::string one =
                    field.substr(p, semi == std::string::npos ? std::string::npos : semi - p);
                if (one == "*.*")
                    one = "*";
                patterns += (patterns.empty() ? "" : ";") + one;
                if (semi == std::string::npos)
                    break;
                p = semi + 1;
            }
            field = patterns;
        }
        out += (nField == 0 ? "" : "|") + field;
        ++nField;
        if (bar == std::string::npos)
            break;
        start = bar + 1;
    }
    // A label without its pattern would make wx drop the whole list.
    if (nField % 2 == 1)
        out += "|*";
    return out;
}

std::string WithDefaultExtension(const std::string& path, const std::string& defExt)
{
    if (defExt.empty())
        return path;
    const std::size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // A leading dot starts a hidden name, not an extension.
    const std::size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0)
        return path;
    return path + "." + defExt;
}

int RunFileChooser(wxWindow* pParent, const FileDialogRequest& request, std::string* pPath)
{
    long style = 0;
    if (request.bOpen)
        style = wxFD_OPEN | wxFD_FILE_MUST_EXIST;
    else
        style = wxFD_SAVE | ((request.dwFlags & OFN_OVERWRITEPROMPT) ? wxFD_OVERWRITE_PROMPT : 0);
    wxFileDialog dialog(pParent, request.bOpen ? "Open" : "Save As", wxString(),
                        FromUtf8(request.strFileName),
                        FromUtf8(WildcardFromFilter(request.strFilter)), style);
    while (true)
    {
        int nAnswer = wxID_CANCEL;
        {
            ModalScope scope(&dialog);
            nAnswer = dialog.ShowModal();
        }
        if (nAnswer != wxID_OK)
            return IDCANCEL;
        const std::string chosen = ToUtf8(dialog.GetPath());
        if (chosen.empty())
            return IDCANCEL;
        if (request.bOpen)
        {
            *pPath = chosen;
            return IDOK;
        }
        const std::string path = WithDefaultExtension(chosen, request.strDefExt);
        // The toolkit asked about the name as typed; a name that gained its extension here
        // and then names an existing file is asked about again.
        if (path != chosen && (request.dwFlags & OFN_OVERWRITEPROMPT) &&
            wxFileName::FileExists(FromUtf8(path)))
        {
            const std::string name = ToUtf8(wxFileName(FromUtf8(path)).GetFullName());
            if (RunMessageBox(pParent, name + " already exists.\nDo you want to replace it?",
                              "Confirm Save As", MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
            {
                dialog.SetFilename(FromUtf8(name));
                continue;
            }
        }
        *pPath = path;
        return IDOK;
    }
}
} // namespace wxhost
