// The host seam answered by a window of the framework: the view's own window, its frame and the
// backend under them.
#pragma once

#include "host/host.h"

class CWnd;

class CWindowHost : public CHost
{
public:
    // The window is borrowed: it must outlive this object, which neither deletes it nor checks it
    // for null.
    explicit CWindowHost(CWnd* pWnd) : m_pWnd(pWnd) {}

    void Post(std::function<void()> task) override;
    void Invalidate() override;
    void StartTimer(unsigned int nMs) override;
    void CapturePointer() override;
    void ReleasePointer() override;
    int ScreenWidth() const override;
    int ScreenHeight() const override;
    std::int64_t MonotonicMs() const override;
    int MessageBox(const std::string& text, const std::string& caption, UINT nType) override;
    int FileDialog(const FileDialogRequest& request, std::string* pPath) override;
    int ModalDialog(CDialog& dialog) override;
    std::vector<PIXELFORMATDESCRIPTOR> PixelFormats() override;
    // Formats count from 1 in the wx backend: entry 0 of PixelFormats() is chosen with 1. A window
    // takes one format for good there, so a second call returns false.
    bool SetPixelFormat(int nFormat) override;
    int PixelFormat() const override;
    HGLRC CreateContext() override;
    // Also leaves no context current, so another one must be made current before drawing goes on.
    void DeleteContext(HGLRC hContext) override;
    void SwapBuffers() override;
    void SetFullScreen(bool bOn) override;
    void CloseMainWindow() override;

private:
    CWnd* m_pWnd;
};
