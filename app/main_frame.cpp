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
    if (bOn)
    {
        SetMenu(nullptr);
        if (!m_bFullScreen)
            m_dwSavedStyle = static_cast<DWORD>(GetWindowLong(GWL_STYLE));
        m_bFullScreen = true;
        SetWindowLong(GWL_STYLE, static_cast<LONG>(m_dwSavedStyle & 0xFF3BFFFFu));
        const int cx = GetBackend()->GetSystemMetrics(SM_CXSCREEN);
        const int cy = GetBackend()->GetSystemMetrics(SM_CYSCREEN);
        SetWindowPos(nullptr, -2, -2, cx + 4, cy + 4, SWP_NOZORDER);
        RecalcLayout(TRUE);
    }
    else
    {
        // Switching off before full screen was ever on keeps the current style.
        if (m_bFullScreen)
            SetWindowLong(GWL_STYLE, static_cast<LONG>(m_dwSavedStyle));
        m_bFullScreen = false;
        ShowWindow(SW_SHOWMAXIMIZED);
        SetMenu(&m_menu);
        RecalcLayout(TRUE);
    }
}
