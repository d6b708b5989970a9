/*
 * Acts as the window system for one main window without a display. Input methods scale positions
 * to device pixels, hand the event to the attached CHostEvents through Deliver, then call Pump,
 * which runs posted tasks before it paints. m_nDepth, raised around handlers and tasks, tells
 * CloseMainWindow whether to close at once or post the close. Close ends delivery for good, so
 * later events and posts are dropped. Drawing needs SetPixelFormat, then CreateContext; after that
 * PaintOne sizes the framebuffer and SwapBuffers reads it into m_lastFrame.
 */
#include "platform/headless/headless_host.h"

#include "platform/headless/egl_context.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

// The program holds this only as a GlContext pointer; the host owns it and frees the EGL context
// with it.
struct CHeadlessHost::Context : GlContext
{
    std::unique_ptr<CEglContext> egl;
};

namespace
{
// Keeps values in one map under "section/key". Each OpenSettings call makes a new, empty store, so
// nothing passes from one store to another.
class MemorySettings : public CSettingsStore
{
public:
    std::string GetString(const std::string& section, const std::string& key,
                          const std::string& def) override
    {
        const auto it = m_values.find(section + '/' + key);
        return it == m_values.end() ? def : it->second;
    }
    bool WriteString(const std::string& section, const std::string& key,
                     const std::string& value) override
    {
        m_values[section + '/' + key] = value;
        return true;
    }
    void DeleteEntry(const std::string& section, const std::string& key) override
    {
        m_values.erase(section + '/' + key);
    }
    // Reports success because there is nothing to write out.
    bool Flush() override { return true; }
    std::string Location() const override { return std::string(); }

private:
    std::map<std::string, std::string> m_values;
};

// Stands in for a dialog's controls during ModalDialog: plain maps by control ID, which the dialog
// and the queued answer both read and write. An ID that was never set reads as empty text or as
// unchecked.
class HeadlessControls : public CDialogControls
{
public:
    explicit HeadlessControls(const DialogTemplate* pTemplate)
    {
        if (!pTemplate)
            return;
        // Edit controls are left out, so their template text never shows up as typed input:
        // GetText gives an empty string until SetText is called.
        for (const DialogControl& c : pTemplate->controls)
            if (c.kind != DialogControlKind::Edit)
                m_text[c.nID] = c.strText;
    }
    std::string GetText(int nID) const override
    {
        const auto it = m_text.find(nID);
        return it == m_text.end() ? std::string() : it->second;
    }
    void SetText(int nID, const std::string& text) override { m_text[nID] = text; }
    int GetCheck(int nID) const override
    {
        const auto it = m_check.find(nID);
        return it == m_check.end() ? 0 : it->second;
    }
    void SetCheck(int nID, int nCheck) override { m_check[nID] = nCheck; }
    void SetFocus(int nID) override { m_nFocus = nID; }
    // There is no message loop to leave here; ModalDialog asks the dialog itself whether it has
    // ended.
    void End(int /*nResult*/) override {}

private:
    std::map<int, std::string> m_text;
    std::map<int, int> m_check;
    int m_nFocus = 0;
};

// Packs the channels from red upwards, each shift being the sum of the widths below it. With 8
// bits a channel the shifts are 0, 8, 16 and 24, and cColorBits is 32 because alpha is counted in.
PIXELFORMATDESCRIPTOR DescriptorOf(const EglConfigInfo& c)
{
    PIXELFORMATDESCRIPTOR pfd{};
    pfd.nSize = sizeof(PIXELFORMATDESCRIPTOR);
    pfd.nVersion = 1;
    // Every config draws into our framebuffer object, whose contents SwapBuffers copies out:
    // a double-buffered window as far as the view can tell.
    pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    pfd.iPixelType = PFD_TYPE_RGBA;
    pfd.cRedBits = static_cast<BYTE>(c.redBits);
    pfd.cGreenBits = static_cast<BYTE>(c.greenBits);
    pfd.cBlueBits = static_cast<BYTE>(c.blueBits);
    pfd.cAlphaBits = static_cast<BYTE>(c.alphaBits);
    pfd.cRedShift = 0;
    pfd.cGreenShift = static_cast<BYTE>(c.redBits);
    pfd.cBlueShift = static_cast<BYTE>(c.redBits + c.greenBits);
    pfd.cAlphaShift = static_cast<BYTE>(c.redBits + c.greenBits + c.blueBits);
    pfd.cColorBits = static_cast<BYTE>(c.redBits + c.greenBits + c.blueBits + c.alphaBits);
    pfd.cDepthBits = static_cast<BYTE>(c.depthBits);
    pfd.cStencilBits = static_cast<BYTE>(c.stencilBits);
    pfd.iLayerType = PFD_MAIN_PLANE;
    return pfd;
}
} // namespace

// Gives black outside the frame or when the frame has no pixels, so callers need no range check of
// their own.
HeadlessFrame::Rgb HeadlessFrame::At(int x, int y) const
{
    if (!bHasPixels || x < 0 || y < 0 || x >= nWidth || y >= nHeight)
        return {0, 0, 0};
    // The cast comes first so that the product is worked out in size_t. In a frame 4 pixels wide,
    // pixel (1, 2) starts at byte (2 * 4 + 1) * 4 = 36.
    const std::size_t i = (static_cast<std::size_t>(y) * nWidth + x) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2]};
}

CHeadlessHost::CHeadlessHost(const HeadlessOptions& options) : m_options(options)
{
    // The main window starts hidden at the size the caller gave, placed as a new window is.
    m_nClientWidth = Device(m_options.nClientWidth);
    m_nClientHeight = Device(m_options.nClientHeight);
    // This must come before the screen size is read below, because SetMonitor overwrites it with
    // the chosen monitor's size. If no monitor is marked primary, the first is used.
    if (!m_options.monitors.empty())
    {
        const auto& list = m_options.monitors;
        const auto primary = std::find_if(list.begin(), list.end(),
                                          [](const MonitorInfo& m) { return m.bPrimary; });
        SetMonitor(primary == list.end() ? 0 : static_cast<int>(primary - list.begin()));
    }
    // Leaves a margin of an eighth on each side: a 1024 x 768 screen gives the rectangle 128, 96,
    // 896, 672. ShowMainWindow replaces it.
    const int cx = Device(m_options.nScreenWidth), cy = Device(m_options.nScreenHeight);
    m_rcWindow = RECT{cx / 8, cy / 8, cx * 7 / 8, cy * 7 / 8};
}

CHeadlessHost::~CHeadlessHost()
{
    delete m_pContext;
    CEglContext::ReleaseCurrent();
}

// A scale of zero or less counts as 1. Halves round away from zero: at scale 1.5, 101 becomes
// 151.5 and then 152, and -101 becomes -152.
int CHeadlessHost::Device(int nLogical) const
{
    const double s = m_options.dContentScale > 0.0 ? m_options.dContentScale : 1.0;
    return static_cast<int>(std::lround(nLogical * s));
}

std::unique_ptr<CSettingsStore> CHeadlessHost::OpenSettings(const std::string& /*company*/,
                                                            const std::string& /*appName*/)
{
    return std::make_unique<MemorySettings>();
}

bool CHeadlessHost::HasCurrentContext()
{
    return CEglContext::Current() != nullptr;
}

// ---------------------------------------------------------------------------------------------
// Running and driving

template <typename F> void CHeadlessHost::Deliver(F&& deliver)
{
    if (!m_pEvents || m_bClosed)
        return;
    // The depth stays raised for the whole handler, nested deliveries included, so that
    // CloseMainWindow can tell it was called from inside one.
    ++m_nDepth;
    deliver(*m_pEvents);
    --m_nDepth;
}

int CHeadlessHost::Run(CHostEvents& events, const std::function<bool()>& start)
{
    Attach(&events);
    // 'start' counts as a delivery, so a CloseMainWindow call inside it is posted and takes effect
    // in the Pump below, not in the middle of start-up.
    ++m_nDepth;
    const bool bStarted = start();
    --m_nDepth;
    if (!bStarted)
    {
        // The handler still gets OnClose after a failed start. Close asks for exit code 0, so
        // ExitCode() may differ from the 1 returned here.
        Close();
        return 1;
    }
    Pump();
    if (m_driver && !m_bQuit)
        m_driver(*this);
    return m_nExitCode;
}

void CHeadlessHost::Quit(int nExitCode)
{
    // The first request to quit decides the exit code, as an event loop leaves at its first.
    if (m_bQuit)
        return;
    m_bQuit = true;
    m_nExitCode = nExitCode;
}

void CHeadlessHost::Close()
{
    if (m_bClosed)
        return;
    // OnClose runs while the window still counts as open. With the depth raised, a CloseMainWindow
    // call from the handler is posted and then cleared below, so it doesn't enter Close again.
    if (m_pEvents)
    {
        ++m_nDepth;
        m_pEvents->OnClose();
        --m_nDepth;
    }
    // The window is gone, and with it whatever was posted to it and its timer.
    m_bClosed = true;
    m_bShown = false;
    m_tasks.Clear();
    m_nTimerMs = 0;
    m_bCapture = false;
    // Has no effect if a code was already set: after Quit(3) in OnClose, the exit code stays 3.
    Quit(0);
}

// Paints at most once and returns whether it did, which keeps Pump going. The invalid flag is
// cleared before OnPaint, so an Invalidate from inside the handler leads to another paint.
bool CHeadlessHost::PaintOne()
{
    if (!m_bInvalid || !m_bShown || m_bClosed)
        return false;
    ++m_nPaints;
    // The paint validates the window, whatever the handler draws. The framebuffer follows the
    // client size; resizing it here keeps resizes free of GL calls.
    m_bInvalid = false;
    // A client area of zero width or height still gets a target of at least 1 x 1.
    if (m_pContext && HasCurrentContext())
        m_pContext->egl->PrepareTarget(std::max(m_nClientWidth, 1), std::max(m_nClientHeight, 1));
    Deliver([](CHostEvents& e) { e.OnPaint(); });
    return true;
}

void CHeadlessHost::Pump()
{
    // The limit stops a handler that invalidates on every paint, or a task that keeps posting
    // itself, from holding Pump forever. Tasks come first, so a paint shows what they changed.
    for (int guard = 0; guard < 100000; ++guard)
    {
        if (m_tasks.Pending() > 0)
        {
            ++m_nDepth;
            m_tasks.RunAll();
            --m_nDepth;
            continue;
        }
        if (!PaintOne())
            return;
    }
}

void CHeadlessHost::Post(std::function<void()> task)
{
    if (!m_bClosed)
        m_tasks.Post(std::move(task));
}

void CHeadlessHost::StartTimer(unsigned int nMs)
{
    // Zero in m_nTimerMs means no timer, so a period of 0 is raised to 1. Calling this again
    // replaces the period and counts the due time afresh from now.
    m_nTimerMs = std::max(nMs, 1u);
    m_nTimerDueMs = m_nNowMs + m_nTimerMs;
}

void CHeadlessHost::Tick(int nTicks)
{
    for (int i = 0; i < nTicks; ++i)
    {
        m_nNowMs += 100;
        // The timer fires at most once a tick, however short its period. One of 250 ms started at
        // 0 fires at 300, is next due at 550 and fires at 600.
        if (m_nTimerMs != 0 && m_nTimerDueMs <= m_nNowMs)
        {
            // Set before the delivery, so that a StartTimer call inside OnTimer has the last word
            // on the due time.
            m_nTimerDueMs = m_nNowMs + m_nTimerMs;
            Deliver([](CHostEvents& e) { e.OnTimer(); });
        }
        Pump();
    }
}

void CHeadlessHost::MouseDown(int x, int y, bool bRight)
{
    const POINT pt{Device(x), Device(y)};
    Deliver(
        [&](CHostEvents& e)
        {
            e.OnMouse(bRight ? MouseAction::RightDown : MouseAction::LeftDown,
                      bRight ? MK_RBUTTON : MK_LBUTTON, pt);
        });
    Pump();
}

void CHeadlessHost::MouseMove(int x, int y)
{
    const POINT pt{Device(x), Device(y)};
    // The host keeps no record of pressed buttons; a captured pointer is what marks a move as a
    // drag with the left button.
    Deliver([&](CHostEvents& e) { e.OnMouse(MouseAction::Move, m_bCapture ? MK_LBUTTON : 0, pt); });
    Pump();
}

void CHeadlessHost::MouseUp(int x, int y, bool bRight)
{
    const POINT pt{Device(x), Device(y)};
    Deliver([&](CHostEvents& e)
            { e.OnMouse(bRight ? MouseAction::RightUp : MouseAction::LeftUp, 0, pt); });
    Pump();
}

void CHeadlessHost::MouseWheel(int nDelta, int x, int y)
{
    const POINT pt{Device(x), Device(y)};
    Deliver([&](CHostEvents& e) { e.OnMouseWheel(0, nDelta, pt); });
    Pump();
}

void CHeadlessHost::KeyDown(UINT nVirtKey, const KeyModifiers& mods)
{
    Deliver([&](CHostEvents& e) { e.OnKeyDown(nVirtKey, mods, 1); });
    Pump();
}

void CHeadlessHost::KeyUp(UINT nVirtKey, const KeyModifiers& /*mods*/)
{
    Deliver([&](CHostEvents& e) { e.OnKeyUp(nVirtKey, 1); });
    Pump();
}

void CHeadlessHost::Key(UINT nVirtKey, const KeyModifiers& mods)
{
    // Both calls pump, so tasks and paints caused by the press are done before the release
    // arrives.
    KeyDown(nVirtKey, mods);
    KeyUp(nVirtKey, mods);
}

void CHeadlessHost::Command(UINT nID)
{
    Deliver([&](CHostEvents& e) { e.OnCommand(nID); });
    Pump();
}

void CHeadlessHost::DropFiles(const std::vector<std::string>& paths)
{
    Deliver([&](CHostEvents& e) { e.OnDropFiles(paths); });
    Pump();
}

void CHeadlessHost::PressCloseBox()
{
    Close();
    Pump();
}

void CHeadlessHost::CloseMainWindow()
{
    // A depth above zero means that a handler, a task or 'start' is still running; the posted
    // Close waits for a later Pump.
    if (m_nDepth > 0)
        Post([this] { Close(); });
    else
        PressCloseBox();
}

void CHeadlessHost::SetClientSize(int cx, int cy)
{
    m_options.nClientWidth = cx;
    m_options.nClientHeight = cy;
    m_nClientWidth = Device(cx);
    m_nClientHeight = Device(cy);
    m_bInvalid = true;
    // OnSize goes out before Pump paints, so the handler knows the new size by then. The
    // framebuffer keeps its old size until that paint.
    Deliver([&](CHostEvents& e) { e.OnSize(m_nClientWidth, m_nClientHeight); });
    Pump();
}

std::vector<MonitorInfo> CHeadlessHost::Monitors() const
{
    std::vector<MonitorInfo> list = m_options.monitors;
    if (list.empty())
    {
        MonitorInfo only;
        only.strName = "headless";
        only.nWidth = m_options.nScreenWidth;
        only.nHeight = m_options.nScreenHeight;
        only.bPrimary = true;
        list.push_back(only);
    }
    // Only the copy is scaled; m_options stays logical. At scale 1.5, a 1920 x 1080 monitor at x
    // 1920 is reported as 2880 x 1620 at x 2880.
    for (MonitorInfo& m : list)
    {
        m.nX = Device(m.nX);
        m.nY = Device(m.nY);
        m.nWidth = Device(m.nWidth);
        m.nHeight = Device(m.nHeight);
    }
    return list;
}

void CHeadlessHost::SetMonitor(int nIndex)
{
    // Without a monitor list every index is out of range and the call does nothing.
    if (nIndex < 0 || nIndex >= static_cast<int>(m_options.monitors.size()))
        return;
    // Records the monitor, its origin and its size, but leaves m_rcWindow alone; the window moves
    // at the next ShowMainWindow or SetFullScreen.
    m_nMonitor = nIndex;
    const MonitorInfo& m = m_options.monitors[static_cast<std::size_t>(nIndex)];
    m_nMonitorX = m.nX;
    m_nMonitorY = m.nY;
    m_options.nScreenWidth = m.nWidth;
    m_options.nScreenHeight = m.nHeight;
}

void CHeadlessHost::SetScreenSize(int cx, int cy)
{
    m_options.nScreenWidth = cx;
    m_options.nScreenHeight = cy;
}

std::vector<MenuItem> CHeadlessHost::MenuBar() const
{
    return HasMenuBar() ? m_menu : std::vector<MenuItem>();
}

std::string CHeadlessHost::GlRenderer() const
{
    if (!m_pContext || !HasCurrentContext())
        return std::string();
    const auto* text = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return text ? text : "";
}

// ---------------------------------------------------------------------------------------------
// The main window

void CHeadlessHost::ShowMainWindow()
{
    // Maximised: the whole screen (there are no panels), the client area as the caller set it.
    const bool bFirst = !m_bShown;
    m_bShown = true;
    m_bMaximized = true;
    m_bInvalid = true;
    const int x = Device(m_nMonitorX), y = Device(m_nMonitorY);
    m_rcWindow =
        RECT{x, y, x + Device(m_options.nScreenWidth), y + Device(m_options.nScreenHeight)};
    // OnShown is sent on the first showing only and comes before OnSize, which follows on every
    // call. Nothing is pumped here, so the paint waits for the next Pump.
    if (bFirst)
        Deliver([](CHostEvents& e) { e.OnShown(); });
    Deliver([&](CHostEvents& e) { e.OnSize(m_nClientWidth, m_nClientHeight); });
}

void CHeadlessHost::SetFullScreen(bool bOn)
{
    // Posted, so IsFullScreen and WindowRect keep their old answers until the task runs. No OnSize
    // follows, since the client size is the caller's to set.
    Post(
        [this, bOn]
        {
            if (m_bClosed)
                return;
            // Full screen covers the screen exactly, without the menu bar; off, the window is
            // maximised with its menu.
            m_bFullScreen = bOn;
            m_bMaximized = true;
            const int x = Device(m_nMonitorX), y = Device(m_nMonitorY);
            m_rcWindow = RECT{x, y, x + Device(m_options.nScreenWidth),
                              y + Device(m_options.nScreenHeight)};
            m_bInvalid = true;
        });
}

// ---------------------------------------------------------------------------------------------
// Message boxes and dialogs

int CHeadlessHost::MessageBox(const std::string& text, const std::string& caption, UINT nType)
{
    const std::string title = caption.empty() ? std::string("Halvren") : caption;
    m_messageBoxes.push_back({text, title, nType});
    if (m_options.bEchoMessageBoxes)
    {
        std::fputs("[", stdout);
        std::fputs(title.c_str(), stdout);
        std::fputs("] ", stdout);
        std::fputs(text.c_str(), stdout);
        std::fputs("\n", stdout);
        std::fflush(stdout);
    }
    // The low four bits hold the button set, so icon flags don't matter: MB_YESNO with a question
    // icon is 0x24, which masks to 4 and answers IDYES. Other sets answer IDOK.
    return (nType & 0x0F) == MB_YESNO ? IDYES : IDOK;
}

int CHeadlessHost::ModalDialog(CDialog& dialog)
{
    const DialogTemplate* pTemplate = dialog.GetTemplate();
    m_dialogsShown.push_back(pTemplate ? pTemplate->strCaption : std::string());
    HeadlessControls controls(pTemplate);
    dialog.AttachControls(&controls);
    // Runs before the queued answer, so the answer sees the dialog's initial values and can
    // overwrite them.
    dialog.OnInitDialog();
    if (!m_dialogAnswers.empty())
    {
        // Taken off the queue before it runs, so a dialog opened from inside this answer uses the
        // next one.
        DialogAnswer answer = std::move(m_dialogAnswers.front());
        m_dialogAnswers.pop_front();
        answer(dialog, controls);
    }
    if (!dialog.IsEnded())
        dialog.OnDialogCommand(IDCANCEL);
    // 'controls' is a local object, so the dialog must let go of its pointer before this function
    // returns.
    dialog.AttachControls(nullptr);
    return dialog.Result();
}

int CHeadlessHost::FileDialog(const FileDialogRequest& request, std::string* pPath)
{
    // Cleared first, so a cancelled dialog leaves an empty path. The request is recorded whether
    // or not an answer is queued.
    pPath->clear();
    m_fileDialogs.push_back(request);
    if (m_fileAnswers.empty())
        return IDCANCEL;
    std::string path = std::move(m_fileAnswers.front());
    m_fileAnswers.pop_front();
    if (path.empty())
        return IDCANCEL;
    // A name typed without an extension gets the default one, as a save dialog does.
    if (!request.bOpen && !request.strDefExt.empty())
    {
        // A dot counts only in the last path component. With default extension "txt",
        // "out.d/scene" becomes "out.d/scene.txt", while "scene.dat" stays as it is.
        const auto slash = path.find_last_of('/');
        const auto dot = path.find_last_of('.');
        if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
            path += "." + request.strDefExt;
    }
    *pPath = path;
    return IDOK;
}

// ---------------------------------------------------------------------------------------------
// Pixel formats and the rendering context

std::vector<PIXELFORMATDESCRIPTOR> CHeadlessHost::PixelFormats()
{
    if (m_options.bNoPixelFormats || (m_options.bDescribeFailsAfterSetFails && m_bSetFailed))
        return {};
    if (!m_bFormatsListed)
    {
        // Set before the display is opened, so a failure is remembered as an empty list and not
        // tried again. The order of the configs is kept, because SetPixelFormat turns a position
        // in this list into a config index.
        m_bFormatsListed = true;
        std::string error;
        if (CEglDisplay* pDisplay = CEglDisplay::Instance(&error))
            for (const EglConfigInfo& c : pDisplay->Configs())
                m_formats.push_back(DescriptorOf(c));
    }
    return m_formats;
}

bool CHeadlessHost::SetPixelFormat(int nFormat)
{
    // A surface takes one format once, and only one the display has.
    if (nFormat < 1 || m_nConfig >= 0 || nFormat > static_cast<int>(PixelFormats().size()))
        return false;
    // m_nConfig stays unset after this failure. With bDescribeFailsAfterSetFails also on,
    // PixelFormats returns an empty list from here on.
    if (m_options.bSetPixelFormatFails)
    {
        m_bSetFailed = true;
        return false;
    }
    // Formats count from 1 and configs from 0. The initial -1 therefore makes PixelFormat() return
    // 0 until a format is fixed.
    m_nConfig = nFormat - 1;
    return true;
}

GlContext* CHeadlessHost::CreateContext()
{
    std::string error;
    CEglDisplay* pDisplay = CEglDisplay::Instance(&error);
    // Needs a fixed format and allows one context at a time; DeleteContext must come before
    // another can be made.
    if (!pDisplay || m_pContext || m_nConfig < 0 ||
        m_nConfig >= static_cast<int>(pDisplay->Configs().size()))
        return nullptr;
    auto egl =
        CEglContext::Create(pDisplay->Configs()[static_cast<std::size_t>(m_nConfig)], &error);
    // The new context must be current before its framebuffer is set up. On failure the unique_ptr
    // frees it and m_pContext stays null, so the call can be repeated.
    if (!egl || !egl->MakeCurrent() ||
        !egl->PrepareTarget(std::max(m_nClientWidth, 1), std::max(m_nClientHeight, 1)))
        return nullptr;
    m_pContext = new Context;
    m_pContext->egl = std::move(egl);
    return m_pContext;
}

void CHeadlessHost::DeleteContext(GlContext* pContext)
{
    // Null, or a pointer that isn't the host's own context, is ignored. The pixel format stays
    // fixed, so CreateContext can be called again afterwards.
    if (!pContext || pContext != m_pContext)
        return;
    CEglContext::ReleaseCurrent();
    delete m_pContext;
    m_pContext = nullptr;
}

void CHeadlessHost::SwapBuffers()
{
    // Counts the swap even when there is no context to read from.
    m_lastFrame.nSerial++;
    m_lastFrame.nWidth = m_nClientWidth;
    m_lastFrame.nHeight = m_nClientHeight;
    if (!m_pContext || !HasCurrentContext())
    {
        // Without a rendering context nothing was drawn: the window shows black.
        m_lastFrame.bHasPixels = false;
        m_lastFrame.rgba.assign(static_cast<std::size_t>(std::max(m_nClientWidth, 0)) *
                                    std::max(m_nClientHeight, 0) * 4,
                                0);
        return;
    }
    glFinish();
    m_pContext->egl->ReadPixels(m_lastFrame.rgba);
    // The size comes from the target that was read, not from the client area: SetClientSize may
    // have changed the latter since the last paint, and width and height must match the bytes in
    // rgba.
    m_lastFrame.nWidth = m_pContext->egl->TargetWidth();
    m_lastFrame.nHeight = m_pContext->egl->TargetHeight();
    m_lastFrame.bHasPixels = true;
}
