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
    CWnd* pTarget = CWnd::GetCapture() ? CWnd::GetCapture() : pWnd;
    if (CWnd::IsLive(pTarget))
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
