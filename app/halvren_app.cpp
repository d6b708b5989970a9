#include "app/halvren_app.h"

#include "app/about_box.h"
#include "app/halvren_doc.h"
#include "app/main_frame.h"
#include "app/resource.h"
#include "view/halvren_view.h"

CHalvrenApp::CHalvrenApp() : CWinApp("Halvren") { AfxSetResources(&HalvrenResources()); }

BOOL CHalvrenApp::InitInstance()
{
    // Common controls and OLE need no initialisation on this platform, and the control
    // container has nothing to enable; the base class's start-up still runs.
    CWinApp::InitInstance();

    // Settings, the recent-file list among them, live in the user's configuration folder under
    // the company key and the application's name.
    SetRegistryKey("Local AppWizard-Generated Applications");
    LoadStdProfileSettings(4);

    auto* pTemplate = new CSingleDocTemplate(IDR_MAINFRAME, RUNTIME_CLASS(CHalvrenDoc),
                                             RUNTIME_CLASS(CMainFrame), RUNTIME_CLASS(CHalvrenView));
    AddDocTemplate(pTemplate);

    // The document type is registered with the desktop when the program is installed.
    EnableShellOpen();
    RegisterShellFileTypes(TRUE);

    CCommandLineInfo cmdInfo;
    ParseCommandLine(cmdInfo);
    if (!ProcessShellCommand(cmdInfo))
        return FALSE;

    m_pMainWnd->ShowWindow(SW_SHOWMAXIMIZED);
    m_pMainWnd->UpdateWindow();
    m_pMainWnd->DragAcceptFiles(TRUE);
    return TRUE;
}

bool CHalvrenApp::OnCmdMsg(UINT nID)
{
    if (nID == ID_APP_ABOUT)
    {
        OnAppAbout();
        return true;
    }
    return CWinApp::OnCmdMsg(nID);
}

void CHalvrenApp::OnAppAbout()
{
    CAboutBox aboutDlg;
    aboutDlg.DoModal();
}
