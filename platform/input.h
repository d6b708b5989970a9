// Input from a backend to the windows, in the shape the handlers expect: mouse messages go to
// the window that holds the capture, key presses pass through the frame's accelerator table
// first, and menu choices become WM_COMMAND to the frame.
#pragma once

#include "platform/wintypes.h"

class CWnd;

struct KeyModifiers
{
    bool bShift = false;
    bool bControl = false;
    bool bAlt = false;
};

// WM_MOUSEMOVE, WM_LBUTTONDOWN, ... at client pixels (x, y) of pWnd, or of the capture window.
// A press or release away from where the last message left the pointer is preceded by a
// WM_MOUSEMOVE there.
void DeliverMouse(CWnd* pWnd, UINT message, UINT nFlags, int x, int y);
// WM_MOUSEWHEEL with the wheel delta (120 per notch), at (x, y) in client pixels of pWnd.
void DeliverMouseWheel(CWnd* pWnd, UINT nFlags, int nDelta, int x, int y);
// WM_KEYDOWN or WM_KEYUP with a virtual-key code. A key-down that matches an accelerator of
// pWnd's frame becomes that command instead.
void DeliverKey(CWnd* pWnd, UINT message, UINT nVirtKey, const KeyModifiers& mods,
                UINT nRepeat = 1);
// A menu item or accelerator chosen on the frame.
void DeliverCommand(CWnd* pFrame, UINT nID);
void DeliverTimer(CWnd* pWnd, UINT nIDEvent);
// The close box, or a window manager's request to close.
void DeliverClose(CWnd* pFrame);
void DeliverSize(CWnd* pWnd, UINT nType, int cx, int cy);
void DeliverPaint(CWnd* pWnd);
