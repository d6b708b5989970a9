#include "app/main_frame.h"

#include "app/resource.h"
#include "view/halvren_view.h"

IMPLEMENT_DYNCREATE(CMainFrame)

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs) { return CFrameWnd::PreCreateWindow(cs); }

bool CMainFrame::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    switch (message)
    {
    case WM_CREATE:
        *pResult = OnCreate(reinterpret_cast<LPCREATESTRUCT>(lParam));
        return true;
    case WM_SETFULLSCREEN:
        *pResult = OnSetFullScreen(wParam, lParam);
        return true;
    default:
        return CFrameWnd::OnWndMsg(message, wParam, lParam, pResult);
    }
}

int CMainFrame::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CFrameWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    m_menu.LoadMenu(IDR_MAINFRAME);
    SetMenu(&m_menu);
    return 0;
}

LRESULT CMainFrame::OnSetFullScreen(WPARAM wParam, LPARAM /*lParam*/)
{
    SetFullScreen(wParam == 1);
    return 0;
}

void CMainFrame::SetFullScreen(bool bOn)
{
    if (GetActiveView() == nullptr)
        return;
    // The window manager's full screen: no caption, border or menu, over the whole screen, and
    // panels and docks kept off it. Off again, the window is maximised with its menu.
    if (bOn)
    {
        SetMenu(nullptr);
        m_bFullScreen = true;
        GetBackend()->SetFullScreen(this, true);
    }
    else
    {
        m_bFullScreen = false;
        GetBackend()->SetFullScreen(this, false);
        ShowWindow(SW_SHOWMAXIMIZED);
        SetMenu(&m_menu);
    }
    RecalcLayout(TRUE);
}
