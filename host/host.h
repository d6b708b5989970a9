// The host seam: what the program asks of whatever runs it (the desktop, or the headless runner
// of tests, scripts and --render), and what a host delivers to the program. The program reaches
// its window, the screen, the user and OpenGL only through CHost; a host reaches the program
// only through CHostEvents.
//
// Timing: Post runs its task after the handler that is running has returned and before the next
// paint, in the order posted; SetFullScreen and CloseMainWindow take effect the same way, so a
// handler that asks for them finishes first. Invalidate asks for one paint, whatever the number
// of calls before it.
#pragma once

#include "host/pixel_format.h"
#include "host/types.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CDialog;

struct FileDialogRequest
{
    bool bOpen = true;       // open or save
    std::string strDefExt;   // appended to a typed name without an extension (save)
    std::string strFileName; // initial name
    std::string strFilter;   // "Label|*.a;*.b|All Files (*.*)|*.*||"
    DWORD dwFlags = 0;       // OFN_* flags
};

// File-dialog flags.
constexpr DWORD OFN_READONLY = 0x00000001;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;

// A menu: items, each a command id and a text ("&Open...\tCtrl+O"), or a popup.
struct MenuItem
{
    std::string strText;
    UINT nID = 0;                   // 0 with no children: a separator
    std::vector<MenuItem> children; // non-empty: a popup
};

// A rendering context; each host has its own kind.
struct GlContext
{
    virtual ~GlContext() = default;
};

// A monitor as the desktop reports it: its name, its rectangle on the desktop in device pixels,
// the physical size it claims (0 x 0 when it claims none; often wrong, so only ever a hint) and
// whether it is the primary one.
struct MonitorInfo
{
    std::string strName;
    int nX = 0, nY = 0, nWidth = 0, nHeight = 0;
    int nWidthMm = 0, nHeightMm = 0;
    bool bPrimary = false;
};

class CHost
{
public:
    virtual ~CHost() = default;

    virtual void Post(std::function<void()> task) = 0;
    virtual void Invalidate() = 0;
    // CHostEvents::OnTimer every nMs milliseconds, until the main window is gone.
    virtual void StartTimer(unsigned int nMs) = 0;
    // Every mouse event comes to the program until ReleasePointer, also from outside its window.
    virtual void CapturePointer() = 0;
    virtual void ReleasePointer() = 0;
    // The size of the screen the presentation is on, in pixels.
    virtual int ScreenWidth() const = 0;
    virtual int ScreenHeight() const = 0;
    // The monitors of the desktop, in its order, and the one the presentation is on (an index
    // into them, -1 while none is known). SetMonitor puts the main window and its full screen on
    // monitor nIndex from then on, and ScreenWidth/Height become that monitor's.
    virtual std::vector<MonitorInfo> Monitors() const = 0;
    virtual int CurrentMonitor() const = 0;
    virtual void SetMonitor(int nIndex) = 0;
    // Milliseconds of a clock that only goes forward.
    virtual std::int64_t MonotonicMs() const = 0;

    // Modal, over the main window: they return when the user has answered, the timer and the
    // painting going on meanwhile. An empty caption is the program's name.
    virtual int MessageBox(const std::string& text, const std::string& caption, UINT nType) = 0;
    // IDOK with the path chosen in *pPath, or IDCANCEL (and *pPath empty).
    virtual int FileDialog(const FileDialogRequest& request, std::string* pPath) = 0;
    // A dialog of the dialog templates, with its data exchange; its result (IDOK, IDCANCEL ...).
    virtual int ModalDialog(CDialog& dialog) = 0;

    // OpenGL: the pixel formats the main window's drawing surface can take (numbered from 1),
    // the one fixed on it (0 while none; a surface takes one format once), its rendering
    // context, made current on this thread (null when none can be made), and the buffer swap.
    virtual std::vector<PIXELFORMATDESCRIPTOR> PixelFormats() = 0;
    virtual bool SetPixelFormat(int nFormat) = 0;
    virtual int PixelFormat() const = 0;
    virtual GlContext* CreateContext() = 0;
    // Releases the context from the thread if it is current, and deletes it.
    virtual void DeleteContext(GlContext* pContext) = 0;
    virtual void SwapBuffers() = 0;

    // The main window: its menu bar, its title, its first showing (maximised), full screen on
    // or off (the window manager's: no caption, border or menu bar, over the whole screen; off
    // again, maximised with its menu), and closing it, which ends the program.
    virtual void SetMenu(const std::vector<MenuItem>& menu) = 0;
    virtual void SetTitle(const std::string& title) = 0;
    virtual void ShowMainWindow() = 0;
    virtual void SetFullScreen(bool bOn) = 0;
    virtual void CloseMainWindow() = 0;
};

struct KeyModifiers
{
    bool bShift = false;
    bool bControl = false;
    bool bAlt = false;
};

enum class MouseAction
{
    Move,
    LeftDown,
    LeftUp,
    RightDown,
    RightUp
};

// What a host delivers to the program, typed: points in client pixels (y down), virtual-key
// codes, MK_* flags. Nothing is delivered once OnClose has returned.
class CHostEvents
{
public:
    virtual ~CHostEvents() = default;
    // The drawing surface's size in pixels: once it has one, and on every change.
    virtual void OnSize(int cx, int cy) = 0;
    virtual void OnPaint() = 0;
    virtual void OnTimer() = 0;
    virtual void OnMouse(MouseAction action, UINT nFlags, POINT point) = 0;
    // nDelta: 120 a notch, positive away from the user.
    virtual void OnMouseWheel(UINT nFlags, int nDelta, POINT point) = 0;
    virtual void OnKeyDown(UINT nVirtKey, const KeyModifiers& mods, UINT nRepeat) = 0;
    virtual void OnKeyUp(UINT nVirtKey, UINT nRepeat) = 0;
    // A menu item chosen.
    virtual void OnCommand(UINT nID) = 0;
    // Files dropped on the main window: their paths, as the file system names them, in the
    // order the drag offered them (empty when what was dropped named no local file).
    virtual void OnDropFiles(const std::vector<std::string>& paths) = 0;
    // The close box, the window manager, or CloseMainWindow: the program lets its window go.
    // The host then leaves its event loop.
    virtual void OnClose() = 0;
    // The main window has just been asked to show, once: the window manager now places and
    // maps it, and its first paint comes when it has. What the first paint needs and the
    // window does not (a rendering context) is best made here, while the window manager works.
    virtual void OnShown() {}
};
