#include "app/halvren_app.h"

#include "app/about_box.h"
#include "app/resource.h"
#include "platform/printable.h"
#include "view/halvren_view.h"

#include <algorithm>

CHalvrenApp::CHalvrenApp(CHost& host, std::unique_ptr<CSettingsStore> pSettings,
                         StartOptions options)
    : m_host(host), m_pSettings(std::move(pSettings)), m_options(std::move(options)), m_doc(host)
{
    // The recent-file list, four entries, lives in the settings.
    m_pRecentFileList = std::make_unique<CRecentFileList>(4, m_pSettings.get());
    m_pRecentFileList->ReadList();
    m_doc.m_onTitleChanged = [this] { UpdateFrameTitle(); };
    m_doc.m_onPathNamed = [this](const std::string& path) { AddToRecentFileList(path); };
}

CHalvrenApp::~CHalvrenApp()
{
    // A view still open (the host never closed its window) goes the way a closed one does.
    OnClose();
}

BOOL CHalvrenApp::InitInstance(const std::string& strDocument)
{
    m_host.SetMenu(m_frame.Menu());
    m_host.SetTitle(AppTitle());

    // The view's window: its pixel format, palette, context, GL state and timer.
    m_pView = std::make_unique<CHalvrenView>(m_host, m_options);
    m_pView->OnCreate();

    const BOOL bDocument =
        strDocument.empty() ? m_doc.OnNewDocument() : m_doc.OnOpenDocument(strDocument);
    if (!bDocument)
    {
        OnClose();
        return FALSE;
    }
    if (!strDocument.empty())
        m_doc.SetPathName(strDocument);

    m_pView->OnInitialUpdate();
    UpdateFrameTitle();
    m_host.ShowMainWindow();

    ApplyStartOptions(*m_pView, m_options);
    return TRUE;
}

int CHalvrenApp::ExitInstance()
{
    // Each change of the recent-file list was written when it was made, and only what could not
    // be written then is tried again: writing the list as this run last read it would undo what
    // another instance of the program stored since.
    if (m_pSettings)
        m_pSettings->Flush();
    return 0;
}

void CHalvrenApp::UpdateFrameTitle()
{
    m_host.SetTitle(m_frame.FrameTitle(m_doc.GetTitle()));
}

void CHalvrenApp::AddToRecentFileList(const std::string& path)
{
    // Another instance may have stored files since this one read the list: the new entry goes on
    // top of the list as it is stored now, and that list is written.
    if (m_pSettings)
        m_pSettings->Reload();
    m_pRecentFileList->ReadList();
    m_pRecentFileList->Add(path);
    m_pRecentFileList->WriteList();
}

bool CHalvrenApp::OnCmdMsg(UINT nID)
{
    if (m_pView && m_pView->OnCmdMsg(nID))
        return true;
    if (m_doc.OnCmdMsg(nID))
        return true;
    switch (nID)
    {
    case ID_FILE_NEW:
        OnFileNew();
        return true;
    case ID_APP_EXIT:
        OnAppExit();
        return true;
    case ID_APP_ABOUT:
        OnAppAbout();
        return true;
    default:
        return false;
    }
}

void CHalvrenApp::OnFileNew()
{
    // The one document starts again, and with it the view.
    if (!m_doc.OnNewDocument() || !m_pView)
        return;
    m_pView->OnInitialUpdate();
    UpdateFrameTitle();
}

void CHalvrenApp::OnAppExit()
{
    m_host.CloseMainWindow();
}

void CHalvrenApp::OnAppAbout()
{
    CAboutBox aboutDlg(&m_host);
    aboutDlg.DoModal();
}

// --- events from the host ----------------------------------------------------------------------

void CHalvrenApp::OnSize(int cx, int cy)
{
    if (m_pView)
        m_pView->OnSize(SIZE_RESTORED, cx, cy);
}

void CHalvrenApp::OnPaint()
{
    if (m_pView)
        m_pView->OnPaint();
}

void CHalvrenApp::OnTimer()
{
    if (m_pView)
        m_pView->OnTimer(VIEW_TIMER_ID);
}

void CHalvrenApp::OnMouse(MouseAction action, UINT nFlags, POINT point)
{
    if (!m_pView)
        return;
    // The calibration screen takes no clicks: the presentation under it stays as it is.
    if (m_pView->Calibrating() && action != MouseAction::Move)
        return;
    // A press or release never arrives from a place the view was not told the pointer had
    // reached: a toolkit may fold a burst of motion into the release (GTK does when the program
    // is busy), and a drag must still end where the button came up. The move comes first, with
    // the buttons as they were before this press or release.
    const bool bMoved =
        !m_bPointerKnown || point.x != m_ptLastPointer.x || point.y != m_ptLastPointer.y;
    m_bPointerKnown = true;
    m_ptLastPointer = point;
    if (action != MouseAction::Move && bMoved)
    {
        UINT nMoveFlags = nFlags;
        switch (action)
        {
        case MouseAction::LeftDown:
            nMoveFlags &= ~MK_LBUTTON;
            break;
        case MouseAction::RightDown:
            nMoveFlags &= ~MK_RBUTTON;
            break;
        case MouseAction::LeftUp:
            nMoveFlags |= MK_LBUTTON;
            break;
        case MouseAction::RightUp:
            nMoveFlags |= MK_RBUTTON;
            break;
        case MouseAction::Move:
            break;
        }
        m_pView->OnMouseMove(nMoveFlags, point);
        if (!m_pView)
            return;
    }
    switch (action)
    {
    case MouseAction::Move:
        m_pView->OnMouseMove(nFlags, point);
        break;
    case MouseAction::LeftDown:
        m_pView->OnLButtonDown(nFlags, point);
        break;
    case MouseAction::LeftUp:
        m_pView->OnLButtonUp(nFlags, point);
        break;
    case MouseAction::RightDown:
        m_pView->OnRButtonDown(nFlags, point);
        break;
    case MouseAction::RightUp:
        // The view does nothing on a right release.
        break;
    }
}

void CHalvrenApp::OnMouseWheel(UINT nFlags, int nDelta, POINT point)
{
    if (m_pView)
        m_pView->OnMouseWheel(nFlags, static_cast<short>(nDelta), point);
}

void CHalvrenApp::OnKeyDown(UINT nVirtKey, const KeyModifiers& mods, UINT nRepeat)
{
    if (!m_pView)
        return;
    // The calibration screen takes its keys first, and holds back every other.
    if (m_pView->OnCalibrationKeyDown(nVirtKey, mods))
        return;
    // A key of the accelerator table is its command instead.
    const UINT nCmd = TranslateAccelerator(m_frame.Accelerators(), nVirtKey, mods);
    if (nCmd != 0)
    {
        OnCommand(nCmd);
        return;
    }
    m_pView->OnKeyDown(nVirtKey, nRepeat, 0);
}

void CHalvrenApp::OnKeyUp(UINT nVirtKey, UINT nRepeat)
{
    // The flags of a release: the key was down before, and is being released.
    if (m_pView && !m_pView->OnCalibrationKeyUp(nVirtKey))
        m_pView->OnKeyUp(nVirtKey, nRepeat, 0xC000);
}

void CHalvrenApp::OnCommand(UINT nID)
{
    if (m_pView)
        OnCmdMsg(nID);
}

void CHalvrenApp::OnShown()
{
    if (m_pView)
        m_pView->OnShown();
}

void CHalvrenApp::OnDropFiles(const std::vector<std::string>& paths)
{
    if (!m_pView)
        return;
    // The calibration screen takes no drops, as it takes no clicks.
    if (m_pView->Calibrating())
        return;
    if (paths.empty())
    {
        m_host.MessageBox("What was dropped names no file on this computer: nothing was opened.",
                          std::string(), MB_OK);
        return;
    }
    // One file is opened, as File > Open opens one. Of several, which one was meant is a guess,
    // and opening one replaces what is shown: none is opened, and the message says which.
    if (paths.size() > 1)
    {
        std::string text = "Drop one file at a time: none of the " + std::to_string(paths.size()) +
                           " files dropped was opened.";
        const std::size_t nListed = std::min<std::size_t>(paths.size(), 8);
        for (std::size_t i = 0; i < nListed; ++i)
            text += "\n'" + Printable(paths[i]) + "'";
        if (nListed < paths.size())
            text += "\nand " + std::to_string(paths.size() - nListed) + " more";
        m_host.MessageBox(text, std::string(), MB_OK);
        return;
    }
    // The same reading, refusals and messages as the file chosen in File > Open.
    m_pView->OpenFile(paths.front());
}

void CHalvrenApp::OnClose()
{
    if (!m_pView)
        return;
    // The view lets its window go (its session ends, its context is released), then goes.
    std::unique_ptr<CHalvrenView> pView = std::move(m_pView);
    pView->OnDestroy();
}
