/*
 * Runs the framework's windows without a desktop: each window is a small record hung from its
 * CWnd, and the caller supplies input, dialog answers and the passing of time. Input calls deliver
 * a message and then Pump, which empties the posted queue and paints invalid windows until nothing
 * is left. Drawing lands in the framebuffer object of the current context, and SwapBuffers copies
 * it into m_lastFrame for inspection. A window needs SetPixelFormat, CreateContext and
 * MakeCurrent, in that order, before a swap yields pixels. Requests for message boxes and dialogs
 * are recorded and answered at once.
 */
#include "platform/headless/headless_backend.h"

#include "platform/framework.h"
#include "platform/headless/egl_context.h"
#include "platform/message_queue.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

// Owned by the backend through CWnd::m_pNative: allocated in CreateNativeWindow, freed in
// DestroyNativeWindow or in the backend's destructor.
struct CHeadlessBackend::Window
{
    // Outer placement. For a top-level window it is independent of the client size below, so
    // maximising or going full screen changes this and not the drawing area.
    RECT rcWindow{};
    // Client size in device pixels. Top-level windows take it from the options through Device();
    // children take the size they are given unscaled.
    int nClientWidth = 0;
    int nClientHeight = 0;
    bool bTopLevel = false;
    // A paint is owed. It survives while the window is hidden and is cleared by BeginPaint,
    // Validate or the end of PaintOne.
    bool bInvalid = false;
    bool bHasMenu = false;
    bool bFullScreen = false;
    int nConfig = -1; // index into the display's configs once a format is fixed
    std::map<UINT, std::pair<UINT, std::uint64_t>> timers; // id -> (period, next due time)
};

// Derives from HGLRC__ so that a pointer to it can be handed out as an HGLRC and cast back.
// m_contexts holds the owning pointers.
struct CHeadlessBackend::Context : HGLRC__
{
    std::unique_ptr<CEglContext> egl;
    // The window the context was created for, set to null when that window goes. MakeCurrent may
    // pair the context with another window; that pairing is held in m_pCurrentWnd.
    CWnd* pWnd = nullptr;
};

namespace
{
// Settings that last as long as the object. OpenSettings makes a new empty store on each call, so
// nothing carries over from one store to the next.
class MemorySettings : public CSettingsStore
{
public:
    std::string GetString(const std::string& section, const std::string& key,
                          const std::string& def) override
    {
        // Section and key form one map key: section "View" with key "Zoom" is stored as
        // "View/Zoom".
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
    // There is nothing behind the map to write to, so flushing succeeds at once.
    bool Flush() override { return true; }
    std::string Location() const override { return std::string(); }

private:
    std::map<std::string, std::string> m_values;
};

// Holds the state of a dialog's controls by id, with no widgets behind it. Ids are not checked
// against the template: an unknown one reads as empty text or as unchecked, and setting it creates
// the entry.
class HeadlessControls : public CDialogControls
{
public:
    explicit HeadlessControls(const DialogTemplate* pTemplate)
    {
        if (!pTemplate)
            return;
        // Edit controls are left out, so their template text is not taken for user input; they
        // read as empty until SetText fills them.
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

private:
    std::map<int, std::string> m_text;
    std::map<int, int> m_check;
    int m_nFocus = 0;
};

// Describes a configuration in the terms the view uses to choose a pixel format. Fields not set
// here stay zero.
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
    // Channels are packed from red upwards: with 8 bits each, the shifts are 0, 8, 16 and 24, and
    // cColorBits, which counts alpha too, is 32.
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

// Colour of one pixel with row 0 at the top, alpha dropped. Outside the image, or for a frame
// swapped without a rendering context, the answer is black.
HeadlessFrame::Rgb HeadlessFrame::At(int x, int y) const
{
    if (!bHasPixels || x < 0 || y < 0 || x >= nWidth || y >= nHeight)
        return {0, 0, 0};
    // Widened before multiplying so that a large image cannot overflow int. In an image 100 wide,
    // pixel (10, 2) starts at byte (2 * 100 + 10) * 4 = 840.
    const std::size_t i = (static_cast<std::size_t>(y) * nWidth + x) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2]};
}

CHeadlessBackend::CHeadlessBackend(const HeadlessOptions& options) : m_options(options) {}

// Contexts go first, each freeing its framebuffer object, and then the thread is left with none
// current. The CWnd objects are not owned here: they lose their native record and have m_pNative
// cleared so that it does not dangle.
CHeadlessBackend::~CHeadlessBackend()
{
    for (Context* pContext : m_contexts)
        delete pContext;
    CEglContext::ReleaseCurrent();
    for (CWnd* pWnd : m_windows)
    {
        delete Data(pWnd);
        pWnd->m_pNative = nullptr;
    }
}

int CHeadlessBackend::Device(int nLogical) const
{
    const double s = m_options.dContentScale > 0.0 ? m_options.dContentScale : 1.0;
    return static_cast<int>(std::lround(nLogical * s));
}

// Null for a null window and for one with no native record, so callers can test this one result
// for both cases.
CHeadlessBackend::Window* CHeadlessBackend::Data(const CWnd* pWnd) const
{
    return pWnd ? static_cast<Window*>(pWnd->m_pNative) : nullptr;
}

std::unique_ptr<CSettingsStore> CHeadlessBackend::OpenSettings(const std::string& /*company*/,
                                                               const std::string& /*appName*/)
{
    return std::make_unique<MemorySettings>();
}

// ---------------------------------------------------------------------------------------------
// Driving

bool CHeadlessBackend::IsShown(const CWnd* pWnd) const
{
    // One hidden ancestor hides the whole branch, so the walk goes up to the window without a
    // parent.
    for (const CWnd* p = pWnd; p; p = p->GetParent())
        if (!p->IsVisible())
            return false;
    return true;
}

// Paints at most one window and returns at once, because the handler may create or destroy windows
// and so invalidate the iteration over m_windows. Pump calls it again for the next.
bool CHeadlessBackend::PaintOne()
{
    for (CWnd* pWnd : m_windows)
    {
        Window* pData = Data(pWnd);
        if (pData && pData->bInvalid && CWnd::IsLive(pWnd) && IsShown(pWnd))
        {
            ++m_nPaints;
            // The handler may destroy the window, hence the fresh liveness test and lookup
            // afterwards. Clearing the flag then also drops an Invalidate made during the handler,
            // so a view that invalidates itself while painting cannot keep Pump busy.
            DeliverPaint(pWnd);
            // A handler that paints nothing and never validates still gets one paint a batch.
            if (CWnd::IsLive(pWnd))
                if (Window* pAfter = Data(pWnd))
                    pAfter->bInvalid = false;
            return true;
        }
    }
    return false;
}

void CHeadlessBackend::Pump()
{
    // The bound ends the loop even if handlers keep posting messages or invalidating windows for
    // ever.
    for (int guard = 0; guard < 100000; ++guard)
    {
        // Posted messages are drained before each paint, so several that invalidate the same
        // window lead to a single paint.
        if (MessageQueue::DeliverPosted() > 0)
            continue;
        if (!PaintOne())
            return;
    }
}

// Advances the simulated clock in steps of 100 ms, firing due timers and then pumping after each
// step. A 250 ms timer set at time 0 fires at 300, is next due at 550 and fires at 600.
void CHeadlessBackend::Tick(int nTicks)
{
    for (int i = 0; i < nTicks; ++i)
    {
        m_nNowMs += 100;
        // A copy, since timer handlers may add or remove windows. A pointer in it can therefore
        // outlive its window, which is why each is tested with IsLive before use.
        const std::vector<CWnd*> windows = m_windows;
        for (CWnd* pWnd : windows)
        {
            if (!CWnd::IsLive(pWnd))
                continue;
            Window* pData = Data(pWnd);
            if (!pData)
                continue;
            // Ids are gathered before anything is delivered, because a handler may call SetTimer
            // or KillTimer and change the map being walked.
            std::vector<UINT> due;
            for (auto& [id, timer] : pData->timers)
                if (timer.second <= m_nNowMs)
                {
                    due.push_back(id);
                    // Counted from now and not from the old due time, so missed periods are not
                    // made up: a 30 ms timer fires once per step, not three times.
                    timer.second = m_nNowMs + timer.first;
                }
            for (UINT id : due)
                DeliverTimer(pWnd, id);
        }
        Pump();
    }
}

// Input goes to the main frame's active view, or to the frame itself when no view is live. Null
// when the main window is missing or is not a frame.
CWnd* CHeadlessBackend::InputTarget() const
{
    auto* pFrame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
    if (!CWnd::IsLive(pFrame))
        return nullptr;
    CWnd* pView = pFrame->GetActiveView();
    return CWnd::IsLive(pView) ? pView : pFrame;
}

// Positions are logical client coordinates of the input target: at a scale of 2, (100, 50) arrives
// as (200, 100).
void CHeadlessBackend::MouseDown(int x, int y, bool bRight)
{
    DeliverMouse(InputTarget(), bRight ? WM_RBUTTONDOWN : WM_LBUTTONDOWN,
                 bRight ? MK_RBUTTON : MK_LBUTTON, Device(x), Device(y));
    Pump();
}

void CHeadlessBackend::MouseMove(int x, int y)
{
    // No button state is kept between calls. A window holding the capture is taken to mean a drag
    // with the left button down.
    DeliverMouse(InputTarget(), WM_MOUSEMOVE, CWnd::GetCapture() ? MK_LBUTTON : 0, Device(x),
                 Device(y));
    Pump();
}

void CHeadlessBackend::MouseUp(int x, int y, bool bRight)
{
    // The flags describe the buttons still held after the release, hence zero.
    DeliverMouse(InputTarget(), bRight ? WM_RBUTTONUP : WM_LBUTTONUP, 0, Device(x), Device(y));
    Pump();
}

void CHeadlessBackend::MouseWheel(int nDelta, int x, int y)
{
    // The position is scaled like other mouse input, but the wheel delta is not a distance and
    // passes unchanged.
    DeliverMouseWheel(InputTarget(), 0, nDelta, Device(x), Device(y));
    Pump();
}

void CHeadlessBackend::KeyDown(UINT nVirtKey, const KeyModifiers& mods)
{
    DeliverKey(InputTarget(), WM_KEYDOWN, nVirtKey, mods);
    Pump();
}

void CHeadlessBackend::KeyUp(UINT nVirtKey, const KeyModifiers& mods)
{
    DeliverKey(InputTarget(), WM_KEYUP, nVirtKey, mods);
    Pump();
}

void CHeadlessBackend::Key(UINT nVirtKey, const KeyModifiers& mods)
{
    // KeyDown pumps before KeyUp is sent, so posted work and painting caused by the press are
    // finished before the release.
    KeyDown(nVirtKey, mods);
    KeyUp(nVirtKey, mods);
}

void CHeadlessBackend::Command(UINT nID)
{
    // Commands go to the main window and not to InputTarget, as a menu choice would.
    DeliverCommand(AfxGetMainWnd(), nID);
    Pump();
}

void CHeadlessBackend::CloseMainWindow()
{
    DeliverClose(AfxGetMainWnd());
    Pump();
}

// Takes logical units and keeps them in the options too, so top-level windows created later start
// at this size. Outer rectangles stay as they are.
void CHeadlessBackend::SetClientSize(int cx, int cy)
{
    m_options.nClientWidth = cx;
    m_options.nClientHeight = cy;
    // Iterates over a copy because a size handler may create or destroy windows.
    for (CWnd* pWnd : std::vector<CWnd*>(m_windows))
    {
        Window* pData = Data(pWnd);
        if (pData && pData->bTopLevel && CWnd::IsLive(pWnd))
        {
            pData->nClientWidth = Device(cx);
            pData->nClientHeight = Device(cy);
            DeliverSize(pWnd, SIZE_RESTORED, pData->nClientWidth, pData->nClientHeight);
        }
    }
    Pump();
}

// Windows already maximised or full screen keep their rectangles; the new size is used from the
// next such request and by GetSystemMetrics.
void CHeadlessBackend::SetScreenSize(int cx, int cy)
{
    m_options.nScreenWidth = cx;
    m_options.nScreenHeight = cy;
}

RECT CHeadlessBackend::WindowRect(const CWnd* pWnd) const
{
    const Window* pData = Data(pWnd);
    return pData ? pData->rcWindow : RECT{};
}

bool CHeadlessBackend::HasMenuBar(const CWnd* pWnd) const
{
    const Window* pData = Data(pWnd);
    return pData && pData->bHasMenu;
}

// Zero means no such timer; it cannot be a real period because SetTimer raises periods to at least
// 1.
UINT CHeadlessBackend::TimerPeriod(const CWnd* pWnd, UINT nIDEvent) const
{
    const Window* pData = Data(pWnd);
    if (!pData)
        return 0;
    const auto it = pData->timers.find(nIDEvent);
    return it == pData->timers.end() ? 0 : it->second.first;
}

std::string CHeadlessBackend::GlRenderer() const
{
    // glGetString needs a current context, so without one the answer is an empty string.
    if (!m_pCurrent)
        return std::string();
    const auto* text = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return text ? text : "";
}

// Start-up messages and first paints are settled before the driver runs, unless one of them
// already asked to quit. The driver takes the place of a message loop: when it returns, the
// program's run is over.
int CHeadlessBackend::Run()
{
    Pump();
    if (m_driver && !m_bQuit)
        m_driver(*this);
    return m_nExitCode;
}

void CHeadlessBackend::PostQuitMessage(int nExitCode)
{
    // The first request to quit decides the exit code, as a message loop leaves at its first.
    if (m_bQuit)
        return;
    m_bQuit = true;
    m_nExitCode = nExitCode;
}

// ---------------------------------------------------------------------------------------------
// Windows

bool CHeadlessBackend::CreateNativeWindow(CWnd* pWnd, CREATESTRUCT& cs)
{
    auto* pData = new Window;
    pData->bTopLevel = cs.pParent == nullptr;
    // The rectangle stores edges, not a size: x = 10 with cx = 100 gives left 10 and right 110.
    pData->rcWindow = RECT{cs.x, cs.y, cs.x + cs.cx, cs.y + cs.cy};
    if (pData->bTopLevel)
    {
        pData->nClientWidth = Device(m_options.nClientWidth);
        pData->nClientHeight = Device(m_options.nClientHeight);
    }
    else
    {
        pData->nClientWidth = cs.cx;
        pData->nClientHeight = cs.cy;
    }
    // Attached and listed before SendCreate, because a create handler may already ask for the
    // client size, set a timer or create a rendering context.
    pWnd->m_pNative = pData;
    m_windows.push_back(pWnd);
    if (pWnd->SendCreate(cs) == -1)
        return false;
    // Sent after creation has succeeded, so a size handler can count on what the create handler
    // set up.
    DeliverSize(pWnd, SIZE_RESTORED, pData->nClientWidth, pData->nClientHeight);
    return true;
}

void CHeadlessBackend::DestroyNativeWindow(CWnd* pWnd)
{
    // Contexts outlive the window and stay valid until DeleteContext. Their pointers to it are
    // cleared so that a later window at the same address is not mistaken for it.
    for (Context* pContext : m_contexts)
        if (pContext->pWnd == pWnd)
            pContext->pWnd = nullptr;
    if (m_pCurrentWnd == pWnd)
        m_pCurrentWnd = nullptr;
    delete Data(pWnd);
    pWnd->m_pNative = nullptr;
    m_windows.erase(std::remove(m_windows.begin(), m_windows.end(), pWnd), m_windows.end());
}

void CHeadlessBackend::ShowWindow(CWnd* pWnd, int nCmdShow)
{
    Window* pData = Data(pWnd);
    if (!pData)
        return;
    // Showing a window owes it a paint, which Pump delivers. Visibility itself is read from
    // CWnd::IsVisible.
    if (nCmdShow != SW_HIDE)
        pData->bInvalid = true;
    // Only the outer rectangle grows to the screen; the client size stays as set through the
    // options or SetClientSize.
    if (pData->bTopLevel && nCmdShow == SW_SHOWMAXIMIZED)
        pData->rcWindow =
            RECT{0, 0, Device(m_options.nScreenWidth), Device(m_options.nScreenHeight)};
}

void CHeadlessBackend::SetWindowPos(CWnd* pWnd, int x, int y, int cx, int cy, UINT nFlags)
{
    Window* pData = Data(pWnd);
    if (!pData)
        return;
    RECT& rc = pData->rcWindow;
    // The move comes first and keeps the size, as the resize below measures from the new corner.
    // From {10, 10, 110, 60}, moving to (20, 30) gives {20, 30, 120, 80}, and a size of 200 x 100
    // then gives {20, 30, 220, 130}.
    if (!(nFlags & SWP_NOMOVE))
    {
        const LONG w = rc.right - rc.left;
        const LONG h = rc.bottom - rc.top;
        rc = RECT{x, y, x + w, y + h};
    }
    if (!(nFlags & SWP_NOSIZE))
    {
        rc.right = rc.left + cx;
        rc.bottom = rc.top + cy;
        // A frame's client area is what the caller set; a child's follows its placement.
        if (!pData->bTopLevel && (pData->nClientWidth != cx || pData->nClientHeight != cy))
        {
            // The new size is stored before the message goes out, so a handler calling
            // GetClientRect sees it. An unchanged size sends no message and owes no paint.
            pData->nClientWidth = cx;
            pData->nClientHeight = cy;
            pData->bInvalid = true;
            DeliverSize(pWnd, SIZE_RESTORED, cx, cy);
        }
    }
}

// Ignored for child windows. The client size does not change and no size message is sent.
void CHeadlessBackend::SetFullScreen(CWnd* pWnd, bool bOn)
{
    Window* pData = Data(pWnd);
    if (!pData || !pData->bTopLevel)
        return;
    pData->bFullScreen = bOn;
    // Full screen covers the screen exactly; off, the frame's maximised placement follows.
    if (bOn)
        pData->rcWindow =
            RECT{0, 0, Device(m_options.nScreenWidth), Device(m_options.nScreenHeight)};
}

bool CHeadlessBackend::IsFullScreen(const CWnd* pWnd) const
{
    const Window* pData = Data(pWnd);
    return pData && pData->bFullScreen;
}

void CHeadlessBackend::SetWindowText(CWnd* /*pWnd*/, const std::string& /*text*/) {}

void CHeadlessBackend::GetClientRect(const CWnd* pWnd, RECT* pRect)
{
    const Window* pData = Data(pWnd);
    *pRect = pData ? RECT{0, 0, pData->nClientWidth, pData->nClientHeight} : RECT{};
}

void CHeadlessBackend::GetWindowRect(const CWnd* pWnd, RECT* pRect) { *pRect = WindowRect(pWnd); }

void CHeadlessBackend::SetMenu(CWnd* pFrame, const CMenu* pMenu)
{
    // A menu object that has not been loaded counts as no menu bar.
    if (Window* pData = Data(pFrame))
        pData->bHasMenu = pMenu != nullptr && pMenu->IsLoaded();
}

void CHeadlessBackend::DragAcceptFiles(CWnd* /*pWnd*/, bool /*bAccept*/) {}

// ---------------------------------------------------------------------------------------------
// Painting and timers

void CHeadlessBackend::Invalidate(CWnd* pWnd, bool /*bErase*/)
{
    // Only marks the window, so repeated calls before the next Pump or UpdateWindow cost one
    // paint.
    if (Window* pData = Data(pWnd))
        pData->bInvalid = true;
}

void CHeadlessBackend::Validate(CWnd* pWnd)
{
    if (Window* pData = Data(pWnd))
        pData->bInvalid = false;
}

void CHeadlessBackend::BeginPaint(CWnd* pWnd)
{
    Window* pData = Data(pWnd);
    if (!pData)
        return;
    // The paint is taken as done from here on. The framebuffer is resized below only if this
    // window has the current context, and to at least 1 x 1; otherwise MakeCurrent sizes it later.
    pData->bInvalid = false;
    // The framebuffer follows the client size; resizing it here keeps resizes free of GL calls.
    if (m_pCurrent && m_pCurrentWnd == pWnd)
        m_pCurrent->egl->PrepareTarget(std::max(pData->nClientWidth, 1),
                                       std::max(pData->nClientHeight, 1));
}

void CHeadlessBackend::EndPaint(CWnd* /*pWnd*/) {}

// Paints at once instead of waiting for Pump, if a paint is owed and the window is shown. Unlike
// PaintOne it leaves the flag to the handler, so one that neither begins a paint nor validates
// will be painted again by Pump.
void CHeadlessBackend::UpdateWindow(CWnd* pWnd)
{
    Window* pData = Data(pWnd);
    if (pData && pData->bInvalid && IsShown(pWnd))
    {
        ++m_nPaints;
        DeliverPaint(pWnd);
    }
}

bool CHeadlessBackend::SetTimer(CWnd* pWnd, UINT nIDEvent, UINT nElapseMs)
{
    Window* pData = Data(pWnd);
    if (!pData)
        return false;
    // A zero period becomes 1 ms, which in practice fires on each step of Tick. Setting an id
    // already in use replaces its period and restarts it: 250 ms set at time 300 is due at 550.
    const UINT period = std::max(nElapseMs, 1u);
    pData->timers[nIDEvent] = {period, m_nNowMs + period};
    return true;
}

bool CHeadlessBackend::KillTimer(CWnd* pWnd, UINT nIDEvent)
{
    Window* pData = Data(pWnd);
    return pData && pData->timers.erase(nIDEvent) > 0;
}

// There is no system pointer to grab; MouseMove reads the capture from CWnd::GetCapture.
void CHeadlessBackend::SetCapture(CWnd* /*pWnd*/) {}
void CHeadlessBackend::ReleaseCapture() {}

int CHeadlessBackend::GetSystemMetrics(int nIndex)
{
    switch (nIndex)
    {
    case SM_CXSCREEN:
        return Device(m_options.nScreenWidth);
    case SM_CYSCREEN:
        return Device(m_options.nScreenHeight);
    default:
        return 0;
    }
}

// ---------------------------------------------------------------------------------------------
// Message boxes and dialogs

int CHeadlessBackend::MessageBox(CWnd* /*pOwner*/, const std::string& text,
                                 const std::string& caption, UINT nType)
{
    // Recorded in order and answered without waiting, so code under a driver never blocks here.
    m_messageBoxes.push_back({text, caption, nType});
    if (m_options.bEchoMessageBoxes)
    {
        // Written with fputs so that percent signs in the text are not read as formats, and
        // flushed so that the line shows up at once.
        std::fputs("[", stdout);
        std::fputs(caption.c_str(), stdout);
        std::fputs("] ", stdout);
        std::fputs(text.c_str(), stdout);
        std::fputs("\n", stdout);
        std::fflush(stdout);
    }
    // The low four bits select the button set, so icon flags do not affect the answer: MB_YESNO |
    // MB_ICONQUESTION is 0x24, which masks to 4, MB_YESNO.
    return (nType & 0x0F) == MB_YESNO ? IDYES : IDOK;
}

// Runs a dialog from start to end without a loop: initialise, let the next queued answer act as
// the user, then read the result.
int CHeadlessBackend::RunModalDialog(CDialog* pDialog)
{
    const DialogTemplate* pTemplate = pDialog->GetTemplate();
    m_dialogsShown.push_back(pTemplate ? pTemplate->strCaption : std::string());
    HeadlessControls controls(pTemplate);
    pDialog->AttachControls(&controls);
    // Comes before the answer, which therefore sees the dialog's initial values and can change
    // them.
    pDialog->OnInitDialog();
    if (!m_dialogAnswers.empty())
    {
        // Taken off the queue before it is called, so a dialog opened from within the answer gets
        // the next entry and not this one again.
        DialogAnswer answer = std::move(m_dialogAnswers.front());
        m_dialogAnswers.pop_front();
        answer(*pDialog, controls);
    }
    // With no answer queued, or one that does not end the dialog, the dialog is cancelled as if
    // the user had dismissed it.
    if (!pDialog->IsEnded())
        pDialog->OnDialogCommand(IDCANCEL);
    // The controls live on this stack frame, so the dialog must let go of them before the return.
    pDialog->AttachControls(nullptr);
    return pDialog->Result();
}

// No loop has to be stopped: RunModalDialog reads IsEnded and Result from the dialog itself.
void CHeadlessBackend::EndModalDialog(CDialog* /*pDialog*/, int /*nResult*/) {}

int CHeadlessBackend::RunFileDialog(const FileDialogRequest& request, std::string* pPath)
{
    // The request is recorded even when it is then cancelled. No queued answer, or an empty path,
    // means cancel and leaves *pPath untouched.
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
        // A dot before the last slash belongs to a folder, not to an extension: with the default
        // "obj", "/tmp/v1.2/model" becomes "/tmp/v1.2/model.obj", while "model.dat" stays as it
        // is.
        const auto slash = path.find_last_of('/');
        const auto dot = path.find_last_of('.');
        if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
            path += "." + request.strDefExt;
    }
    *pPath = path;
    return IDOK;
}

// ---------------------------------------------------------------------------------------------
// Pixel formats and rendering contexts

std::vector<PIXELFORMATDESCRIPTOR> CHeadlessBackend::ListPixelFormats(CWnd* /*pWnd*/)
{
    // The options can imitate a machine with no usable formats, or one whose formats can no longer
    // be described once a SetPixelFormat call has failed.
    if (m_options.bNoPixelFormats || (m_options.bDescribeFailsAfterSetFails && m_bSetFailed))
        return {};
    if (!m_bFormatsListed)
    {
        // Set before the attempt, so a missing display is not asked again and the list stays
        // empty. Entries follow the order of Configs(), which lets a format number serve as an
        // index there.
        m_bFormatsListed = true;
        std::string error;
        if (CEglDisplay* pDisplay = CEglDisplay::Instance(&error))
            for (const EglConfigInfo& c : pDisplay->Configs())
                m_formats.push_back(DescriptorOf(c));
    }
    return m_formats;
}

// Records the choice for CreateContext, which is where the number is checked against the list.
bool CHeadlessBackend::SetPixelFormat(CWnd* pWnd, int iPixelFormat)
{
    Window* pData = Data(pWnd);
    if (!pData || m_options.bSetPixelFormatFails)
    {
        m_bSetFailed = true;
        return false;
    }
    // Format numbers start at 1 and config indexes at 0: format 1 selects entry 0, and format 0
    // gives -1, the mark for no format.
    pData->nConfig = iPixelFormat - 1;
    return true;
}

// Needs a pixel format fixed on the window. The new context is not made current, and the handle
// stays owned by the backend until DeleteContext or its destructor.
HGLRC CHeadlessBackend::CreateContext(CWnd* pWnd)
{
    Window* pData = Data(pWnd);
    std::string error;
    CEglDisplay* pDisplay = CEglDisplay::Instance(&error);
    if (!pData || !pDisplay || pData->nConfig < 0 ||
        pData->nConfig >= static_cast<int>(pDisplay->Configs().size()))
        return nullptr;
    auto egl = CEglContext::Create(pDisplay->Configs()[static_cast<std::size_t>(pData->nConfig)],
                                   &error);
    if (!egl)
        return nullptr;
    auto* pContext = new Context;
    pContext->egl = std::move(egl);
    pContext->pWnd = pWnd;
    m_contexts.push_back(pContext);
    return pContext;
}

// A null handle releases the current context and succeeds, whatever the window is.
bool CHeadlessBackend::MakeCurrent(CWnd* pWnd, HGLRC hglrc)
{
    if (!hglrc)
    {
        CEglContext::ReleaseCurrent();
        m_pCurrent = nullptr;
        m_pCurrentWnd = nullptr;
        return true;
    }
    auto* pContext = static_cast<Context*>(hglrc);
    // The handle is only compared with the list here, so one that was deleted is refused without
    // being dereferenced.
    if (std::find(m_contexts.begin(), m_contexts.end(), pContext) == m_contexts.end())
        return false;
    Window* pData = Data(pWnd);
    if (!pData || !pContext->egl->MakeCurrent())
        return false;
    if (!pContext->egl->PrepareTarget(std::max(pData->nClientWidth, 1),
                                      std::max(pData->nClientHeight, 1)))
        return false;
    // BeginPaint and SwapBuffers act only when the window matches this pair, so both halves are
    // set together once the framebuffer is ready.
    m_pCurrent = pContext;
    m_pCurrentWnd = pWnd;
    return true;
}

HGLRC CHeadlessBackend::GetCurrentContext()
{
    // Asks for the context current on the calling thread and maps it back to a handle. One that
    // this backend did not create gives null.
    CEglContext* pEgl = CEglContext::Current();
    if (!pEgl)
        return nullptr;
    for (Context* pContext : m_contexts)
        if (pContext->egl.get() == pEgl)
            return pContext;
    return nullptr;
}

bool CHeadlessBackend::DeleteContext(HGLRC hglrc)
{
    auto* pContext = static_cast<Context*>(hglrc);
    const auto it = std::find(m_contexts.begin(), m_contexts.end(), pContext);
    if (it == m_contexts.end())
        return false;
    // Deleting the current context is allowed; the pair is cleared first so that no later paint or
    // swap reaches the freed object.
    if (m_pCurrent == pContext)
    {
        m_pCurrent = nullptr;
        m_pCurrentWnd = nullptr;
    }
    m_contexts.erase(it);
    delete pContext;
    return true;
}

bool CHeadlessBackend::SwapBuffers(CWnd* pWnd)
{
    Window* pData = Data(pWnd);
    if (!pData)
        return false;
    // Counts each swap on a live window, with or without pixels, so a caller can tell a new frame
    // from an old one of the same content.
    m_lastFrame.nSerial++;
    m_lastFrame.nWidth = pData->nClientWidth;
    m_lastFrame.nHeight = pData->nClientHeight;
    if (!m_pCurrent || m_pCurrentWnd != pWnd)
    {
        // Without a rendering context nothing was drawn: the window shows black.
        m_lastFrame.bHasPixels = false;
        // Four zero bytes per pixel, so 640 x 480 takes 1,228,800. The size is clamped at zero
        // because a negative one would turn into a huge unsigned count.
        m_lastFrame.rgba.assign(static_cast<std::size_t>(std::max(pData->nClientWidth, 0)) *
                                    std::max(pData->nClientHeight, 0) * 4,
                                0);
        return true;
    }
    // Waits for the drawing commands to complete before their result is read back.
    glFinish();
    m_pCurrent->egl->ReadPixels(m_lastFrame.rgba);
    // The target's size replaces the client size, since the two differ when the window was resized
    // after its last paint. At() uses nWidth as the row length, so it must match the pixels just
    // read.
    m_lastFrame.nWidth = m_pCurrent->egl->TargetWidth();
    m_lastFrame.nHeight = m_pCurrent->egl->TargetHeight();
    m_lastFrame.bHasPixels = true;
    return true;
}
