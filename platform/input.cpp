#include "platform/input.h"

#include "platform/framework.h"

namespace
{
CFrameWnd* FrameOf(CWnd* pWnd)
{
    for (CWnd* p = pWnd; p; p = p->GetParent())
        if (auto* pFrame = dynamic_cast<CFrameWnd*>(p))
            return pFrame;
    return nullptr;
}
} // namespace

void DeliverMouse(CWnd* pWnd, UINT message, UINT nFlags, int x, int y)
{
    // Where the last message put the pointer, so that a press or release never arrives from a
    // place the window was not told the pointer had reached: a toolkit may fold a burst of
    // motion into the release (GTK does when the program is busy), and a drag must still end
    // where the button came up.
    static CWnd* s_pLastTarget = nullptr;
    static int s_nLastX = 0, s_nLastY = 0;

    CWnd* pTarget = CWnd::GetCapture() ? CWnd::GetCapture() : pWnd;
    if (!CWnd::IsLive(pTarget))
        return;
    const bool bMoved = pTarget != s_pLastTarget || x != s_nLastX || y != s_nLastY;
    s_pLastTarget = pTarget;
    s_nLastX = x;
    s_nLastY = y;
    if (message != WM_MOUSEMOVE && bMoved)
    {
        // The move comes first, with the buttons as they were before this press or release.
        UINT nMoveFlags = nFlags;
        if (message == WM_LBUTTONDOWN)
            nMoveFlags &= ~MK_LBUTTON;
        else if (message == WM_RBUTTONDOWN)
            nMoveFlags &= ~MK_RBUTTON;
        else if (message == WM_LBUTTONUP)
            nMoveFlags |= MK_LBUTTON;
        else if (message == WM_RBUTTONUP)
            nMoveFlags |= MK_RBUTTON;
        pTarget->SendMessage(WM_MOUSEMOVE, nMoveFlags, MAKELPARAM(x, y));
        // The move may have ended the window or moved the capture.
        pTarget = CWnd::GetCapture() ? CWnd::GetCapture() : pWnd;
        if (!CWnd::IsLive(pTarget))
            return;
    }
    pTarget->SendMessage(message, nFlags, MAKELPARAM(x, y));
}

void DeliverMouseWheel(CWnd* pWnd, UINT nFlags, int nDelta, int x, int y)
{
    if (CWnd::IsLive(pWnd))
        pWnd->SendMessage(WM_MOUSEWHEEL, MAKELPARAM(static_cast<int>(nFlags), nDelta),
                          MAKELPARAM(x, y));
}

void DeliverKey(CWnd* pWnd, UINT message, UINT nVirtKey, const KeyModifiers& mods, UINT nRepeat)
{
    if (!CWnd::IsLive(pWnd))
        return;
    if (message == WM_KEYDOWN)
    {
        if (CFrameWnd* pFrame = FrameOf(pWnd))
        {
            const UINT nCmd = TranslateAccelerator(pFrame->Accelerators(), nVirtKey, mods.bShift,
                                                   mods.bControl, mods.bAlt);
            if (nCmd != 0)
            {
                pFrame->SendMessage(WM_COMMAND, nCmd, 0);
                return;
            }
        }
    }
    // lParam: repeat count in the low word; bits 30 and 31 set for a key release.
    LPARAM lParam = static_cast<LPARAM>(nRepeat & 0xFFFF);
    if (message == WM_KEYUP)
        lParam |= static_cast<LPARAM>(0xC0000000u);
    pWnd->SendMessage(message, nVirtKey, lParam);
}

void DeliverCommand(CWnd* pFrame, UINT nID)
{
    if (CWnd::IsLive(pFrame))
        pFrame->SendMessage(WM_COMMAND, nID, 0);
}

void DeliverTimer(CWnd* pWnd, UINT nIDEvent)
{
    if (CWnd::IsLive(pWnd))
        pWnd->SendMessage(WM_TIMER, nIDEvent, 0);
}

void DeliverClose(CWnd* pFrame)
{
    if (CWnd::IsLive(pFrame))
        pFrame->SendMessage(WM_CLOSE);
}

void DeliverSize(CWnd* pWnd, UINT nType, int cx, int cy)
{
    if (CWnd::IsLive(pWnd))
        pWnd->SendMessage(WM_SIZE, nType, MAKELPARAM(cx, cy));
}

void DeliverPaint(CWnd* pWnd)
{
    if (CWnd::IsLive(pWnd))
        pWnd->SendMessage(WM_PAINT);
}
