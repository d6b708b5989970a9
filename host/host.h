// The host seam: everything the presentation asks of the program that runs it, the desktop or
// the headless runner of tests, scripts and --render. The view and its dialogs reach their
// window, the screen, the user and OpenGL only through these calls.
//
// Timing: Post runs its task after the handler that is running has returned and before the next
// paint, in the order posted; CloseMainWindow and SetFullScreen take effect the same way, so a
// handler that asks for them finishes first. Invalidate asks for one paint, whatever the number
// of calls before it.
#pragma once

#include "platform/backend.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CDialog;

class CHost
{
public:
    virtual ~CHost() = default;

    virtual void Post(std::function<void()> task) = 0;
    virtual void Invalidate() = 0;
    // The view's OnTimer every nMs milliseconds, until the view is gone.
    virtual void StartTimer(unsigned int nMs) = 0;
    // Every mouse event comes to the view until ReleasePointer, also from outside its window.
    virtual void CapturePointer() = 0;
    virtual void ReleasePointer() = 0;
    // The size of the screen the presentation is on, in pixels.
    virtual int ScreenWidth() const = 0;
    virtual int ScreenHeight() const = 0;
    // Milliseconds of a clock that only goes forward.
    virtual std::int64_t MonotonicMs() const = 0;

    // Modal: they return when the user has answered, timer and painting going on meanwhile.
    virtual int MessageBox(const std::string& text, const std::string& caption, UINT nType) = 0;
    // IDOK with the path chosen in *pPath, or IDCANCEL.
    virtual int FileDialog(const FileDialogRequest& request, std::string* pPath) = 0;
    // A dialog of the dialog templates, with its data exchange; its result (IDOK, IDCANCEL ...).
    virtual int ModalDialog(CDialog& dialog) = 0;

    // OpenGL: the pixel formats the view's window can take (numbered from 1), the one fixed on
    // it (0 while none; a window takes one format once), its rendering context, made current on
    // this thread, and the buffer swap.
    virtual std::vector<PIXELFORMATDESCRIPTOR> PixelFormats() = 0;
    virtual bool SetPixelFormat(int nFormat) = 0;
    virtual int PixelFormat() const = 0;
    virtual HGLRC CreateContext() = 0;
    virtual void DeleteContext(HGLRC hContext) = 0;
    virtual void SwapBuffers() = 0;

    // The main window: full screen on or off, and closing it, which ends the program.
    virtual void SetFullScreen(bool bOn) = 0;
    virtual void CloseMainWindow() = 0;
};
