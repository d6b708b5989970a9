// The application: the one document, the main frame's menu, accelerators and title, the view,
// the settings with the recent-file list, and the start sequence. A host runs it: it delivers
// the main window's events here (CHostEvents), and the application hands them on to the view,
// turning key presses that are accelerators and menu choices into commands, which go to the
// view, the document and the application in turn.
#pragma once

#include "app/halvren_doc.h"
#include "app/main_frame.h"
#include "app/recent_files.h"
#include "host/host.h"
#include "platform/settings_store.h"
#include "presentation/start_options.h"

#include <memory>
#include <string>

class CHalvrenView;

// Where the settings live: the company key and the application's name.
constexpr const char* kSettingsCompany = "Local AppWizard-Generated Applications";
constexpr const char* kAppName = "Halvren";

class CHalvrenApp : public CHostEvents
{
public:
    // pSettings may be null (nothing is kept).
    CHalvrenApp(CHost& host, std::unique_ptr<CSettingsStore> pSettings,
                StartOptions options = StartOptions());
    ~CHalvrenApp() override;
    CHalvrenApp(const CHalvrenApp&) = delete;
    CHalvrenApp& operator=(const CHalvrenApp&) = delete;

    // The start: the main window's menu and title, the view's OpenGL set-up, the document (new,
    // or the file named on the command line, which is only looked at), the view's initial
    // update, the main window shown maximised, then the start options: a setup file's values
    // as the parameters dialog's OK hands them over, and the parameters dialog once the
    // presentation has started. False when the document cannot be opened (said in a box).
    BOOL InitInstance(const std::string& strDocument = std::string());
    // Writes what could not be written before; returns the exit code.
    int ExitInstance();

    // Commands: the view first, then the document, then the application. True when taken.
    bool OnCmdMsg(UINT nID);
    void OnFileNew();
    void OnAppExit();
    void OnAppAbout();
    void AddToRecentFileList(const std::string& path);

    // --- CHostEvents ------------------------------------------------------------------------
    void OnSize(int cx, int cy) override;
    void OnPaint() override;
    void OnTimer() override;
    void OnMouse(MouseAction action, UINT nFlags, POINT point) override;
    void OnMouseWheel(UINT nFlags, int nDelta, POINT point) override;
    void OnKeyDown(UINT nVirtKey, const KeyModifiers& mods, UINT nRepeat) override;
    void OnKeyUp(UINT nVirtKey, UINT nRepeat) override;
    void OnCommand(UINT nID) override;
    void OnDropFiles(const std::vector<std::string>& paths) override;
    void OnClose() override;
    void OnShown() override;

    CHost& Host() const { return m_host; }
    // Null before InitInstance and once the main window has closed.
    CHalvrenView* View() const { return m_pView.get(); }
    CMainFrame& Frame() { return m_frame; }
    CHalvrenDoc& Document() { return m_doc; }
    CRecentFileList* GetRecentFileList() const { return m_pRecentFileList.get(); }
    CSettingsStore* GetSettings() const { return m_pSettings.get(); }
    const StartOptions& Options() const { return m_options; }

    std::string m_pszAppName = kAppName;

private:
    void UpdateFrameTitle();

    CHost& m_host;
    std::unique_ptr<CSettingsStore> m_pSettings;
    std::unique_ptr<CRecentFileList> m_pRecentFileList;
    StartOptions m_options;
    CMainFrame m_frame;
    CHalvrenDoc m_doc;
    std::unique_ptr<CHalvrenView> m_pView;
    bool m_bClosed = false;
    // Where the last mouse event left the pointer (see OnMouse).
    bool m_bPointerKnown = false;
    POINT m_ptLastPointer;
};
