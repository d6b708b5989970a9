// The main frame: one menu, the accelerators, and a borderless full-screen mode that the view
// asks for.
#pragma once

#include "platform/framework.h"

class CMainFrame : public CFrameWnd
{
    DECLARE_DYNCREATE(CMainFrame)

public:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void SetFullScreen(bool bOn) override;
    bool IsFullScreen() const { return m_bFullScreen; }

    CMenu m_menu;

protected:
    bool OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    LRESULT OnSetFullScreen(WPARAM wParam, LPARAM lParam);

private:
    bool m_bFullScreen = false;
};
