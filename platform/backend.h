// The interface a backend implements for the platform layer. The framework classes (CWnd and
// its kin) and the drawing services of gdi.h call only this; platform/wx answers it with a real
// desktop, platform/headless with an offscreen EGL context driven by a test or a script.
//
// Conventions every backend keeps:
// - Messages posted with CWnd::PostMessage are queued by the core (MessageQueue) and delivered in
//   order after the current handler returns; a backend only arranges for DeliverPosted() to run
//   from its event loop (RequestDelivery) and for paints to follow once the queue is empty.
// - Input reaches the windows through the core's Deliver* functions (platform/input.h), which
//   translate accelerators and keep the mouse capture.
// - Window geometry is in device pixels.
#pragma once

#include "platform/gdi.h"
#include "platform/wintypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CWnd;
class CDialog;
class CMenu;
struct CREATESTRUCT;

struct FileDialogRequest
{
    bool bOpen = true;          // open or save
    std::string strDefExt;      // appended to a typed name without an extension (save)
    std::string strFileName;    // initial name
    std::string strFilter;      // "Label|*.a;*.b|All Files (*.*)|*.*||"
    DWORD dwFlags = 0;          // OFN_* flags
    CWnd* pParent = nullptr;
};

// Settings storage for the application's profile (the recent-file list among them).
class CSettingsStore
{
public:
    virtual ~CSettingsStore() = default;
    virtual std::string GetString(const std::string& section, const std::string& key,
                                  const std::string& def) = 0;
    virtual bool WriteString(const std::string& section, const std::string& key,
                             const std::string& value) = 0;
    virtual void DeleteEntry(const std::string& section, const std::string& key) = 0;
    // Writes what this run changed, if it changed anything; false when it could not.
    virtual bool Flush() = 0;
    // Takes in what was stored since the settings were read (by another instance of the
    // program), keeping this run's changes that are not written yet.
    virtual void Reload() {}
    // Where the settings live, for messages and tests ("" when kept in memory).
    virtual std::string Location() const = 0;
};

class CBackend
{
public:
    virtual ~CBackend() = default;
    virtual const char* Name() const = 0;

    // Settings of the application 'appName' of the company 'company'.
    virtual std::unique_ptr<CSettingsStore> OpenSettings(const std::string& company,
                                                         const std::string& appName) = 0;

    // Windows. CreateNativeWindow makes the native window for pWnd (a top-level frame when
    // cs.pParent is null, else a child filling part of its parent) and sends WM_CREATE to it
    // through CWnd::SendCreate before returning; it returns false when WM_CREATE returned -1.
    virtual bool CreateNativeWindow(CWnd* pWnd, CREATESTRUCT& cs) = 0;
    virtual void DestroyNativeWindow(CWnd* pWnd) = 0;
    virtual void ShowWindow(CWnd* pWnd, int nCmdShow) = 0;
    virtual void SetWindowPos(CWnd* pWnd, int x, int y, int cx, int cy, UINT nFlags) = 0;
    // A frame in the window manager's full screen (no caption, border or panels, over the whole
    // screen), or back to its windowed placement.
    virtual void SetFullScreen(CWnd* pFrame, bool bOn) = 0;
    virtual void SetWindowText(CWnd* pWnd, const std::string& text) = 0;
    virtual void GetClientRect(const CWnd* pWnd, RECT* pRect) = 0;
    virtual void GetWindowRect(const CWnd* pWnd, RECT* pRect) = 0;
    // The menu bar of a frame; null removes it.
    virtual void SetMenu(CWnd* pFrame, const CMenu* pMenu) = 0;
    virtual void DragAcceptFiles(CWnd* pWnd, bool bAccept) = 0;

    // Painting: Invalidate asks for one paint of the whole client area; BeginPaint/EndPaint
    // bracket the paint handler and validate the window.
    virtual void Invalidate(CWnd* pWnd, bool bErase) = 0;
    virtual void Validate(CWnd* pWnd) = 0;
    virtual void BeginPaint(CWnd* pWnd) = 0;
    virtual void EndPaint(CWnd* pWnd) = 0;
    virtual void UpdateWindow(CWnd* pWnd) = 0;

    virtual bool SetTimer(CWnd* pWnd, UINT nIDEvent, UINT nElapseMs) = 0;
    virtual bool KillTimer(CWnd* pWnd, UINT nIDEvent) = 0;
    virtual void SetCapture(CWnd* pWnd) = 0;
    virtual void ReleaseCapture() = 0;

    // The core queued a posted message: make the event loop call MessageQueue::DeliverPosted.
    virtual void RequestDelivery() = 0;
    // The last top-level window is gone: leave the event loop with this code.
    virtual void PostQuitMessage(int nExitCode) = 0;
    // Runs the event loop until PostQuitMessage; returns its code.
    virtual int Run() = 0;

    virtual int GetSystemMetrics(int nIndex) = 0;
    virtual int MessageBox(CWnd* pOwner, const std::string& text, const std::string& caption,
                           UINT nType) = 0;
    virtual int RunModalDialog(CDialog* pDialog) = 0;
    virtual void EndModalDialog(CDialog* pDialog, int nResult) = 0;
    // IDOK with the chosen path in *pPath, or IDCANCEL.
    virtual int RunFileDialog(const FileDialogRequest& request, std::string* pPath) = 0;

    // Pixel formats the window's display really has, numbered from 1 in this order.
    virtual std::vector<PIXELFORMATDESCRIPTOR> ListPixelFormats(CWnd* pWnd) = 0;
    // Fixes the window's pixel format (once per window); false when it cannot.
    virtual bool SetPixelFormat(CWnd* pWnd, int iPixelFormat) = 0;
    virtual HGLRC CreateContext(CWnd* pWnd) = 0;
    // pWnd and hglrc both null release the current context.
    virtual bool MakeCurrent(CWnd* pWnd, HGLRC hglrc) = 0;
    virtual HGLRC GetCurrentContext() = 0;
    virtual bool DeleteContext(HGLRC hglrc) = 0;
    virtual bool SwapBuffers(CWnd* pWnd) = 0;

    // Milliseconds of a clock that only goes forward, for how long things last (the system's
    // monotonic clock; a backend with a time of its own answers with that).
    virtual std::int64_t MonotonicMs();
};

// The backend the program runs on; set once at start-up, before any window exists.
CBackend* GetBackend();
void SetBackend(std::unique_ptr<CBackend> backend);
// Destroys the backend (tests make a fresh one per case).
void ResetBackend();
