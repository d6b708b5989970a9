// Shared by the source files of the desktop host only: conversions, the modal-window stack, the
// dialogs, the settings file and the GLX pixel formats. Includes wx; never include it from the
// core.
#pragma once

#include "host/dialog.h"
#include "host/host.h"
#include "platform/wx/glx_formats.h"
#include "platform/wx/wx_settings.h"

#include <wx/string.h>

#include <memory>
#include <string>
#include <vector>

class wxWindow;
class wxGLAttributes;
class wxTopLevelWindow;

namespace wxhost
{
inline wxString FromUtf8(const std::string& text)
{
    return wxString::FromUTF8(text.data(), text.size());
}

inline std::string ToUtf8(const wxString& text)
{
    const wxScopedCharBuffer utf8 = text.utf8_str();
    return std::string(utf8.data(), utf8.length());
}

// The modal windows now running, innermost last. While one runs, the windows under it are
// disabled: their close requests are refused and new modal windows stack on the innermost one.
std::vector<wxTopLevelWindow*>& ModalWindows();

// RAII entry on the modal stack.
class ModalScope
{
public:
    explicit ModalScope(wxTopLevelWindow* pWindow);
    ~ModalScope();
    ModalScope(const ModalScope&) = delete;
    ModalScope& operator=(const ModalScope&) = delete;

private:
    wxTopLevelWindow* m_pWindow;
};

// --- dialogs (wx_dialogs.cpp) --------------------------------------------------------------
int RunMessageBox(wxWindow* pParent, const std::string& text, const std::string& caption,
                  UINT nType);
// Builds a wxDialog from the dialog's template, runs it modally with the dialog's behaviour and
// returns the dialog's result.
int RunTemplateDialog(wxWindow* pParent, CDialog& dialog);
// IDOK with the path in *pPath, or IDCANCEL with *pPath left as it was.
int RunFileChooser(wxWindow* pParent, const FileDialogRequest& request, std::string* pPath);
// "A (*.a)|*.a|All Files (*.*)|*.*||" -> "A (*.a)|*.a|All Files (*.*)|*": the trailing "||"
// dropped, and "*.*" (every file, as the filter means it) widened to "*", which GTK needs to
// list names without a dot.
std::string WildcardFromFilter(const std::string& filter);
// Appends "." + defExt to a path whose file name has no extension.
std::string WithDefaultExtension(const std::string& path, const std::string& defExt);

// --- settings (wx_settings.cpp) --------------------------------------------------------------
// The store on SettingsPath(appName) (wx_settings.h), warning on standard error.
std::unique_ptr<CSettingsStore> OpenFileSettings(const std::string& company,
                                                 const std::string& appName);
// Writes and closes every open store; called before the toolkit shuts down. A store used after
// this keeps its defaults and refuses writes.
void CloseAllSettings();

// --- pixel formats (wx_pixel_formats.cpp) --------------------------------------------------
// ReadGlxFormats (glx_formats.h) of the toolkit's X display, with a thread for each of up to
// eight processors.
std::vector<GlxFormat> ListGlxFormats();
// Canvas attributes that select exactly 'format'.
void BuildCanvasAttributes(const GlxFormat& format, wxGLAttributes& attrs);
} // namespace wxhost
