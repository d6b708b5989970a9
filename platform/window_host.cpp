/*
 * Passes a view's requests on to its own window, the backend or the application's main window.
 * Calls that need a device context build a short-lived CDC on the view's window. For rendering,
 * the pixel format is fixed first, then the context is created, then buffers are swapped.
 */
#include "platform/window_host.h"

#include "platform/framework.h"
#include "platform/message_queue.h"

void CWindowHost::Post(std::function<void()> task)
{
    MessageQueue::PostTask(m_pWnd, std::move(task));
}

void CWindowHost::Invalidate()
{
    m_pWnd->Invalidate(TRUE);
}

void CWindowHost::StartTimer(unsigned int nMs)
{
    m_pWnd->SetTimer(0, nMs, nullptr);
}

void CWindowHost::CapturePointer()
{
    m_pWnd->SetCapture();
}

void CWindowHost::ReleasePointer()
{
    ::ReleaseCapture();
}

int CWindowHost::ScreenWidth() const
{
    return GetBackend()->GetSystemMetrics(SM_CXSCREEN);
}

int CWindowHost::ScreenHeight() const
{
    return GetBackend()->GetSystemMetrics(SM_CYSCREEN);
}

std::int64_t CWindowHost::MonotonicMs() const
{
    return GetBackend()->MonotonicMs();
}

int CWindowHost::MessageBox(const std::string& text, const std::string& caption, UINT nType)
{
    return m_pWnd->MessageBox(text, caption, nType);
}

int CWindowHost::FileDialog(const FileDialogRequest& request, std::string* pPath)
{
    std::string path;
    // The choice goes to a local first, so any result but IDOK leaves the caller an empty path,
    // never an old one.
    const int nResult = GetBackend()->RunFileDialog(request, &path);
    *pPath = nResult == IDOK ? path : std::string();
    return nResult;
}

int CWindowHost::ModalDialog(CDialog& dialog)
{
    return dialog.DoModal();
}

std::vector<PIXELFORMATDESCRIPTOR> CWindowHost::PixelFormats()
{
    return GetBackend()->ListPixelFormats(m_pWnd);
}

bool CWindowHost::SetPixelFormat(int nFormat)
{
    CDC dc(m_pWnd);
    return ::SetPixelFormat(dc.GetSafeHdc(), nFormat, nullptr) != FALSE;
}

int CWindowHost::PixelFormat() const
{
    return m_pWnd->m_nPixelFormat;
}

HGLRC CWindowHost::CreateContext()
{
    CDC dc(m_pWnd);
    // Needs an earlier successful SetPixelFormat; a null result is returned as it is and leaves
    // the current context alone.
    const HGLRC hContext = wglCreateContext(dc.GetSafeHdc());
    if (hContext)
        wglMakeCurrent(dc.GetSafeHdc(), hContext);
    return hContext;
}

void CWindowHost::DeleteContext(HGLRC hContext)
{
    // Releases whichever context is current, even if hContext is null or a different one.
    if (wglGetCurrentContext() != nullptr)
        wglMakeCurrent(nullptr, nullptr);
    if (hContext)
        wglDeleteContext(hContext);
}

void CWindowHost::SwapBuffers()
{
    CDC dc(m_pWnd);
    ::SwapBuffers(dc.GetSafeHdc());
}

void CWindowHost::SetFullScreen(bool bOn)
{
    // Queued, so the frame does not change size in the middle of the calling handler; dropped when
    // the main window is no CFrameWnd.
    if (auto* pFrame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd()))
        MessageQueue::PostTask(pFrame, [pFrame, bOn] { pFrame->SetFullScreen(bOn); });
}

void CWindowHost::CloseMainWindow()
{
    if (CWnd* pMain = AfxGetMainWnd())
        pMain->PostMessage(WM_CLOSE, 0, 0);
}
