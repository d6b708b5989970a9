// Desktop backend on wxWidgets 3.2 (GTK 3, GLX): windows, input, painting, timers, the event
// loop and rendering contexts. Dialogs are in wx_dialogs.cpp, settings in wx_settings.cpp, the
// pixel formats in wx_pixel_formats.cpp.
//
// Implements:
// - frames: wxFrame; WM_CLOSE on the close box (wx never destroys a frame by itself), menu bars
//   built from MenuItem trees whose choices become WM_COMMAND, borderless full screen through
//   the window manager when the caption goes and the window is placed over the whole screen;
// - views: a wxGLCanvas made when the view fixes its pixel format (a canvas fixes its visual
//   when it is made), or with default attributes when WM_CREATE fixed none; paint, erase, size,
//   mouse, wheel and keys go through the core's Deliver* functions;
// - keys as virtual-key codes; accelerators are the core's: menus carry no toolkit accelerators,
//   so Ctrl+O reaches the view once and becomes one WM_COMMAND there;
// - wxTimers per window and id, mouse capture, posted messages delivered from the event loop
//   ahead of paints, the quit code, and geometry in device pixels on HiDPI screens.
// Lacks:
// - dropped files are accepted and ignored; window-style changes other than the caption do not
//   redecorate an existing window; WM_SIZE never reports SIZE_MINIMIZED; the screen is the
//   primary monitor.
#include "platform/wx/wx_backend.h"

#include "platform/framework.h"
#include "platform/input.h"
#include "platform/message_queue.h"
#include "platform/wx/wx_internal.h"

#include <malloc.h>
#include <set>

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/display.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/glcanvas.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/timer.h>
#include <wx/weakref.h>

// After the wx headers: Xlib's macros (None, Bool, Status) would upset them.
#include <GL/glx.h>
#include <X11/Xlib.h>

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace
{
using namespace wxbackend;

class CWxBackend;
class HalvrenFrame;
class HalvrenCanvas;

CWxBackend* g_pBackend = nullptr;

// Menu items get wx ids from here up; the frame maps them back to command ids. Keeping our ids
// out of wx's hands also keeps wx's stock-item handling out of our menus.
constexpr int kMenuIdBase = 20000;
// The shortest timer period; shorter requests run at this rate.
constexpr UINT kMinTimerMs = 10;

class WindowTimer : public wxTimer
{
public:
    WindowTimer(CWnd* pWnd, UINT nID) : m_pWnd(pWnd), m_nID(nID) {}
    void Notify() override
    {
        if (m_pWnd)
            DeliverTimer(m_pWnd, m_nID);
    }
    // Stops it for good; the object itself is deleted later, as this may run inside Notify.
    void Detach()
    {
        m_pWnd = nullptr;
        Stop();
    }

private:
    CWnd* m_pWnd;
    UINT m_nID;
};

// What the backend keeps per window, in CWnd::m_pNative.
struct NativeWindow
{
    CWnd* pWnd = nullptr;
    HalvrenFrame* pFrame = nullptr;   // top-level windows
    HalvrenCanvas* pCanvas = nullptr; // child windows, once made
    bool bFormatCanvas = false;       // the canvas was made for a fixed pixel format
    RECT rcPlacement{};               // a child's place in its parent's client area
    std::map<UINT, WindowTimer*> timers;
    std::vector<UINT> menuCommands; // command of menu item kMenuIdBase + i
    bool bErase = false;            // WM_ERASEBKGND owed before the next paint
    bool bPaintDeferred = false;    // a paint waited for posted messages
    bool bContextBound = false;     // a rendering context has been made current on the canvas
    int nPendingShow = -1;          // a frame's first showing, waiting for the posted messages
    UINT nLastSizeType = 0;
    int nLastCx = -1;
    int nLastCy = -1;

    wxWindow* Native() const;
};

struct WxContext : HGLRC__
{
    std::unique_ptr<wxGLContext> pContext;
    GLXContext hGlx = nullptr; // known once it has been current
};

NativeWindow* Data(const CWnd* pWnd)
{
    return pWnd ? static_cast<NativeWindow*>(pWnd->m_pNative) : nullptr;
}

double ScaleOf(const wxWindow* pWindow)
{
    const double s = pWindow ? pWindow->GetContentScaleFactor() : 1.0;
    return s > 0.0 ? s : 1.0;
}

double ScreenScale()
{
    const wxDisplay display;
    const double s = display.IsOk() ? display.GetScaleFactor() : 1.0;
    return s > 0.0 ? s : 1.0;
}

int ToDevice(int v, double scale)
{
    return static_cast<int>(std::lround(v * scale));
}
int ToLogical(int v, double scale)
{
    return static_cast<int>(std::lround(v / scale));
}

UINT VirtualKeyOf(const wxKeyEvent& event)
{
    const int k = event.GetKeyCode();
    if (k >= 'a' && k <= 'z')
        return static_cast<UINT>(k - 'a' + 'A');
    if ((k >= 'A' && k <= 'Z') || (k >= '0' && k <= '9'))
        return static_cast<UINT>(k);
    if (k >= WXK_F1 && k <= WXK_F24)
        return VK_F1 + static_cast<UINT>(k - WXK_F1);
    if (k >= WXK_NUMPAD0 && k <= WXK_NUMPAD9)
        return 0x60 + static_cast<UINT>(k - WXK_NUMPAD0);
    switch (k)
    {
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
        return VK_RETURN;
    case WXK_ESCAPE:
        return VK_ESCAPE;
    case WXK_PAUSE:
        return VK_PAUSE;
    case WXK_SPACE:
    case WXK_NUMPAD_SPACE:
        return VK_SPACE;
    case WXK_LEFT:
    case WXK_NUMPAD_LEFT:
        return VK_LEFT;
    case WXK_UP:
    case WXK_NUMPAD_UP:
        return VK_UP;
    case WXK_RIGHT:
    case WXK_NUMPAD_RIGHT:
        return VK_RIGHT;
    case WXK_DOWN:
    case WXK_NUMPAD_DOWN:
        return VK_DOWN;
    case WXK_DELETE:
    case WXK_NUMPAD_DELETE:
        return VK_DELETE;
    case WXK_INSERT:
    case WXK_NUMPAD_INSERT:
        return VK_INSERT;
    case WXK_BACK:
        return VK_BACK;
    case WXK_TAB:
    case WXK_NUMPAD_TAB:
        return VK_TAB;
    case WXK_SHIFT:
        return VK_SHIFT;
    case WXK_CONTROL:
        return VK_CONTROL;
    case WXK_ALT:
        return VK_MENU;
    case WXK_PAGEUP:
    case WXK_NUMPAD_PAGEUP:
        return 0x21;
    case WXK_PAGEDOWN:
    case WXK_NUMPAD_PAGEDOWN:
        return 0x22;
    case WXK_END:
    case WXK_NUMPAD_END:
        return 0x23;
    case WXK_HOME:
    case WXK_NUMPAD_HOME:
        return 0x24;
    case WXK_CAPITAL:
        return 0x14;
    case WXK_NUMLOCK:
        return 0x90;
    case WXK_SCROLL:
        return 0x91;
    case WXK_NUMPAD_MULTIPLY:
    case WXK_MULTIPLY:
        return 0x6A;
    case WXK_NUMPAD_ADD:
    case WXK_ADD:
        return 0x6B;
    case WXK_NUMPAD_SUBTRACT:
    case WXK_SUBTRACT:
        return 0x6D;
    case WXK_NUMPAD_DECIMAL:
    case WXK_DECIMAL:
        return 0x6E;
    case WXK_NUMPAD_DIVIDE:
    case WXK_DIVIDE:
        return 0x6F;
    case WXK_MENU:
        return 0x5D;
    // Punctuation keys of a US layout, by their unshifted character.
    case ';':
        return 0xBA;
    case '=':
        return 0xBB;
    case ',':
        return 0xBC;
    case '-':
        return 0xBD;
    case '.':
        return 0xBE;
    case '/':
        return 0xBF;
    case '`':
        return 0xC0;
    case '[':
        return 0xDB;
    case '\\':
        return 0xDC;
    case ']':
        return 0xDD;
    case '\'':
        return 0xDE;
    default:
        return 0;
    }
}

UINT MouseFlags(const wxMouseState& state)
{
    UINT nFlags = 0;
    if (state.LeftIsDown())
        nFlags |= MK_LBUTTON;
    if (state.RightIsDown())
        nFlags |= MK_RBUTTON;
    if (state.ShiftDown())
        nFlags |= MK_SHIFT;
    if (state.ControlDown())
        nFlags |= MK_CONTROL;
    return nFlags;
}

long FrameStyle(DWORD dwStyle)
{
    long style = 0;
    if (dwStyle & WS_CAPTION)
        style |= wxCAPTION;
    if (dwStyle & WS_SYSMENU)
        style |= wxSYSTEM_MENU | wxCLOSE_BOX;
    if (dwStyle & WS_THICKFRAME)
        style |= wxRESIZE_BORDER;
    if (dwStyle & WS_MINIMIZEBOX)
        style |= wxMINIMIZE_BOX;
    if (dwStyle & WS_MAXIMIZEBOX)
        style |= wxMAXIMIZE_BOX;
    if (dwStyle & WS_CLIPCHILDREN)
        style |= wxCLIP_CHILDREN;
    if (!(dwStyle & (WS_CAPTION | WS_THICKFRAME)))
        style |= wxBORDER_NONE;
    return style;
}

// "&Open...\tCtrl+O": the label keeps its mnemonic and loses the accelerator text, so that wx
// installs no accelerator of its own; the key stays the core's to translate.
wxString MenuLabel(const std::string& text)
{
    return FromUtf8(text.substr(0, text.find('\t')));
}

wxString MenuHelp(const std::string& text)
{
    const std::size_t tab = text.find('\t');
    return tab == std::string::npos ? wxString() : FromUtf8(text.substr(tab + 1));
}

wxMenu* BuildMenu(const std::vector<MenuItem>& items, std::vector<UINT>& commands)
{
    auto* pMenu = new wxMenu;
    for (const MenuItem& item : items)
    {
        if (!item.children.empty())
            pMenu->AppendSubMenu(BuildMenu(item.children, commands), MenuLabel(item.strText));
        else if (item.nID == 0)
            pMenu->AppendSeparator();
        else
        {
            const int nWxId = kMenuIdBase + static_cast<int>(commands.size());
            commands.push_back(item.nID);
            pMenu->Append(nWxId, MenuLabel(item.strText), MenuHelp(item.strText));
        }
    }
    return pMenu;
}

// GTK gives a widget its X window when it is first shown, but a view makes its rendering
// context current during WM_CREATE, while its frame is still hidden. Realizing the canvas (and
// with it the frame) gives GLX the window it needs; the window stays unmapped until shown.
// wx offers no call for this and the build has no GTK headers, hence the look-up by name in the
// GTK library wx is linked with.
bool EnsureRealized(wxGLCanvas* pCanvas)
{
    if (pCanvas->GetXWindow() != 0)
        return true;
    using RealizeFunction = void (*)(GtkWidget*);
    static const auto realize =
        reinterpret_cast<RealizeFunction>(dlsym(RTLD_DEFAULT, "gtk_widget_realize"));
    GtkWidget* pWidget = pCanvas->m_wxwindow ? pCanvas->m_wxwindow : pCanvas->m_widget;
    if (!realize || !pWidget)
        return false;
    realize(pWidget);
    return pCanvas->GetXWindow() != 0;
}

void LogToolkitAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                      const wxString& msg)
{
    // Reported, never shown as a dialog: a check inside the toolkit must not stop the program.
    std::fprintf(stderr, "halvren: toolkit check failed: %s:%d %s: %s %s\n", ToUtf8(file).c_str(),
                 line, ToUtf8(func).c_str(), ToUtf8(cond).c_str(), ToUtf8(msg).c_str());
}

// Xlib calls this when the connection to the X server breaks, and the process cannot go on:
// every further call on the display would fail. GDK's own handler ends the process with code 1,
// and the message it logs never reaches standard error; this one says what happened and ends
// with the display's code. Nothing more runs: destructors and exit handlers would talk to the
// display that is gone.
int OnDisplayLost(Display* /*pDisplay*/)
{
    static const char kMessage[] = "halvren: lost the connection to the display\n";
    const ssize_t nWritten = write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
    static_cast<void>(nWritten);
    _exit(kDisplayExitCode);
}

class HalvrenApp : public wxApp
{
public:
    // The program parses its own command line; wx's parser would reject its options.
    bool OnInit() override { return true; }
};

// --- the native windows --------------------------------------------------------------------

class HalvrenFrame : public wxFrame
{
public:
    HalvrenFrame(NativeWindow* pData, const wxString& title, const wxPoint& pos, const wxSize& size,
                 long style)
        : wxFrame(nullptr, wxID_ANY, title, pos, size, style), m_pData(pData)
    {
        Bind(wxEVT_CLOSE_WINDOW, &HalvrenFrame::OnCloseWindow, this);
        Bind(wxEVT_MENU, &HalvrenFrame::OnMenu, this);
        Bind(wxEVT_SIZE, &HalvrenFrame::OnSizeEvent, this);
        Bind(wxEVT_ACTIVATE, &HalvrenFrame::OnActivateEvent, this);
        Bind(wxEVT_DROP_FILES, &HalvrenFrame::OnDropFilesEvent, this);
        Bind(wxEVT_KEY_DOWN, &HalvrenFrame::OnKey, this);
        Bind(wxEVT_KEY_UP, &HalvrenFrame::OnKey, this);
    }
    // The CWnd is gone: events from now on are ignored until wx deletes the frame.
    void Detach() { m_pData = nullptr; }

private:
    void OnCloseWindow(wxCloseEvent& event);
    void OnMenu(wxCommandEvent& event);
    void OnSizeEvent(wxSizeEvent& event);
    void OnActivateEvent(wxActivateEvent& event);
    void OnDropFilesEvent(wxDropFilesEvent& event);
    void OnKey(wxKeyEvent& event);

    NativeWindow* m_pData;
};

class HalvrenCanvas : public wxGLCanvas
{
public:
    static constexpr long kStyle = wxWANTS_CHARS | wxFULL_REPAINT_ON_RESIZE;

    HalvrenCanvas(NativeWindow* pData, wxWindow* pParent, const wxGLAttributes& attrs,
                  const wxPoint& pos, const wxSize& size)
        : wxGLCanvas(pParent, attrs, wxID_ANY, pos, size, kStyle), m_pData(pData)
    {
    }
    // Default attributes: a window that never gets a rendering context.
    HalvrenCanvas(NativeWindow* pData, wxWindow* pParent, const wxPoint& pos, const wxSize& size)
        : wxGLCanvas(pParent, wxID_ANY, nullptr, pos, size, kStyle), m_pData(pData)
    {
    }

    bool IsMade() const { return GetHandle() != nullptr && GetXVisualInfo() != nullptr; }

    void BindEvents()
    {
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        Bind(wxEVT_PAINT, &HalvrenCanvas::OnPaintEvent, this);
        Bind(wxEVT_ERASE_BACKGROUND, &HalvrenCanvas::OnEraseEvent, this);
        Bind(wxEVT_SIZE, &HalvrenCanvas::OnSizeEvent, this);
        for (const wxEventTypeTag<wxMouseEvent>& type :
             {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP,
              wxEVT_RIGHT_DCLICK, wxEVT_MOTION})
            Bind(type, &HalvrenCanvas::OnMouse, this);
        Bind(wxEVT_MOUSEWHEEL, &HalvrenCanvas::OnWheel, this);
        Bind(wxEVT_MOUSE_CAPTURE_LOST, &HalvrenCanvas::OnCaptureLost, this);
        Bind(wxEVT_KEY_DOWN, &HalvrenCanvas::OnKey, this);
        Bind(wxEVT_KEY_UP, &HalvrenCanvas::OnKey, this);
    }
    void Detach() { m_pData = nullptr; }

private:
    void OnPaintEvent(wxPaintEvent& event);
    void OnEraseEvent(wxEraseEvent& event);
    void OnSizeEvent(wxSizeEvent& event);
    void OnMouse(wxMouseEvent& event);
    void OnWheel(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void OnKey(wxKeyEvent& event);

    NativeWindow* m_pData;
};

wxWindow* NativeWindow::Native() const
{
    if (pFrame)
        return pFrame;
    return pCanvas;
}

// ---------------------------------------------------------------------------------------------
// The backend

class CWxBackend : public CBackend
{
public:
    CWxBackend();
    ~CWxBackend() override;

    const char* Name() const override { return "wx"; }
    std::unique_ptr<CSettingsStore> OpenSettings(const std::string& company,
                                                 const std::string& appName) override
    {
        return OpenFileSettings(company, appName);
    }
    bool CreateNativeWindow(CWnd* pWnd, CREATESTRUCT& cs) override;
    void DestroyNativeWindow(CWnd* pWnd) override;
    void ShowWindow(CWnd* pWnd, int nCmdShow) override;
    void SetWindowPos(CWnd* pWnd, int x, int y, int cx, int cy, UINT nFlags) override;
    void SetFullScreen(CWnd* pFrame, bool bOn) override;
    void SetWindowText(CWnd* pWnd, const std::string& text) override;
    void GetClientRect(const CWnd* pWnd, RECT* pRect) override;
    void GetWindowRect(const CWnd* pWnd, RECT* pRect) override;
    void SetMenu(CWnd* pFrame, const CMenu* pMenu) override;
    void DragAcceptFiles(CWnd* pWnd, bool bAccept) override;
    void Invalidate(CWnd* pWnd, bool bErase) override;
    void Validate(CWnd* /*pWnd*/) override {}
    void BeginPaint(CWnd* pWnd) override;
    void EndPaint(CWnd* /*pWnd*/) override {}
    void UpdateWindow(CWnd* pWnd) override;
    bool SetTimer(CWnd* pWnd, UINT nIDEvent, UINT nElapseMs) override;
    bool KillTimer(CWnd* pWnd, UINT nIDEvent) override;
    void SetCapture(CWnd* pWnd) override;
    void ReleaseCapture() override;
    void RequestDelivery() override;
    void PostQuitMessage(int nExitCode) override;
    int Run() override;
    int GetSystemMetrics(int nIndex) override;
    int MessageBox(CWnd* pOwner, const std::string& text, const std::string& caption,
                   UINT nType) override;
    int RunModalDialog(CDialog* pDialog) override;
    void EndModalDialog(CDialog* pDialog, int nResult) override;
    int RunFileDialog(const FileDialogRequest& request, std::string* pPath) override;
    std::vector<PIXELFORMATDESCRIPTOR> ListPixelFormats(CWnd* pWnd) override;
    bool SetPixelFormat(CWnd* pWnd, int iPixelFormat) override;
    HGLRC CreateContext(CWnd* pWnd) override;
    bool MakeCurrent(CWnd* pWnd, HGLRC hglrc) override;
    HGLRC GetCurrentContext() override;
    bool DeleteContext(HGLRC hglrc) override;
    bool SwapBuffers(CWnd* pWnd) override;

    // --- from the event handlers -------------------------------------------------------------
    void OnIdle();
    void DeliverPostedNow();
    void NotifySize(NativeWindow* pData, UINT nType, int cx, int cy);
    void FocusViewOf(NativeWindow* pFrameData);
    void FinishShow(CWnd* pWnd);
    void CaptureLost(wxWindow* pWindow);
    static void HandleKey(NativeWindow* pData, wxKeyEvent& event);

private:
    const std::vector<GlxFormat>& Formats();
    bool MakeCanvas(NativeWindow* pData, const GlxFormat* pFormat);
    void ReleaseIfCurrentOn(wxGLCanvas* pCanvas);
    void DropWindow(NativeWindow* pData);
    void Bury(wxObject* pObject);
    void FlushGraveyard();
    void TryQuit();
    wxWindow* ModalParent(const CWnd* pOwner) const;
    template <typename F> auto Modal(F&& run) -> decltype(run());

    std::vector<NativeWindow*> m_windows;
    std::vector<WxContext*> m_contexts;
    std::vector<GlxFormat> m_formats;
    bool m_bFormatsListed = false;
    bool m_bDeliveryRequested = false;
    bool m_bQuit = false;
    int m_nExitCode = 0;
    wxWeakRef<wxWindow> m_capture;
    std::vector<wxObject*> m_graveyard;              // deleted when idle
    std::vector<wxWeakRef<wxWindow>> m_dyingWindows; // destroyed when idle, if still there
};

CWxBackend::CWxBackend()
{
    g_pBackend = this;
    wxTheApp->SetExitOnFrameDelete(false);
    wxTheApp->Bind(wxEVT_IDLE,
                   [](wxIdleEvent& event)
                   {
                       if (g_pBackend)
                           g_pBackend->OnIdle();
                       event.Skip();
                   });
}

CWxBackend::~CWxBackend()
{
    CloseAllSettings();
    for (WxContext* pContext : m_contexts)
        delete pContext;
    m_contexts.clear();
    if (Display* pDisplay = wxGetX11Display())
        glXMakeCurrent(pDisplay, 0, nullptr);
    for (NativeWindow* pData : std::vector<NativeWindow*>(m_windows))
        DropWindow(pData);
    FlushGraveyard();
    g_pBackend = nullptr;
    wxEntryCleanup();
}

// --- windows ---------------------------------------------------------------------------------

bool CWxBackend::CreateNativeWindow(CWnd* pWnd, CREATESTRUCT& cs)
{
    auto* pData = new NativeWindow;
    pData->pWnd = pWnd;
    pWnd->m_pNative = pData;
    m_windows.push_back(pData);

    if (!cs.pParent)
    {
        const double s = ScreenScale();
        pData->pFrame = new HalvrenFrame(
            pData, FromUtf8(cs.strName), wxPoint(ToLogical(cs.x, s), ToLogical(cs.y, s)),
            wxSize(ToLogical(cs.cx, s), ToLogical(cs.cy, s)), FrameStyle(cs.style));
    }
    else
    {
        if (!Data(cs.pParent) || !Data(cs.pParent)->Native())
        {
            DropWindow(pData);
            return false;
        }
        pData->rcPlacement = RECT{cs.x, cs.y, cs.x + cs.cx, cs.y + cs.cy};
    }

    if (pWnd->SendCreate(cs) == -1)
        return false;
    pData = Data(pWnd);
    if (!CWnd::IsLive(pWnd) || !pData)
        return false;
    // WM_CREATE fixed no pixel format: the view still gets a window, one without OpenGL.
    if (!pData->pFrame && !pData->pCanvas && !MakeCanvas(pData, nullptr))
        return false;

    RECT rc;
    GetClientRect(pWnd, &rc);
    NotifySize(pData, SIZE_RESTORED, rc.right, rc.bottom);
    return true;
}

bool CWxBackend::MakeCanvas(NativeWindow* pData, const GlxFormat* pFormat)
{
    NativeWindow* pParentData = Data(pData->pWnd->GetParent());
    wxWindow* pParent = pParentData ? pParentData->Native() : nullptr;
    if (!pParent)
        return false;
    const double s = ScaleOf(pParent);
    const RECT& rc = pData->rcPlacement;
    const wxPoint pos(ToLogical(rc.left, s), ToLogical(rc.top, s));
    const wxSize size(std::max(ToLogical(rc.right - rc.left, s), 1),
                      std::max(ToLogical(rc.bottom - rc.top, s), 1));
    HalvrenCanvas* pCanvas = nullptr;
    if (pFormat)
    {
        wxGLAttributes attrs;
        BuildCanvasAttributes(*pFormat, attrs);
        pCanvas = new HalvrenCanvas(pData, pParent, attrs, pos, size);
    }
    else
    {
        pCanvas = new HalvrenCanvas(pData, pParent, pos, size);
    }
    if (!pCanvas->IsMade())
    {
        pCanvas->Detach();
        delete pCanvas;
        return false;
    }
    // Hidden until the window is shown, as a window is after it has been created.
    pCanvas->Hide();
    pCanvas->BindEvents();
    pData->pCanvas = pCanvas;
    pData->bFormatCanvas = pFormat != nullptr;
    EnsureRealized(pCanvas);
    return true;
}

void CWxBackend::DestroyNativeWindow(CWnd* pWnd)
{
    if (NativeWindow* pData = Data(pWnd))
        DropWindow(pData);
}

void CWxBackend::DropWindow(NativeWindow* pData)
{
    for (auto& [id, pTimer] : pData->timers)
    {
        pTimer->Detach();
        Bury(pTimer);
    }
    pData->timers.clear();
    if (wxWindow* pNative = pData->Native())
    {
        if (m_capture.get() == pNative)
        {
            if (pNative->HasCapture())
                pNative->ReleaseMouse();
            m_capture = nullptr;
        }
    }
    if (HalvrenCanvas* pCanvas = pData->pCanvas)
    {
        ReleaseIfCurrentOn(pCanvas);
        pCanvas->Detach();
        pCanvas->Hide();
        // A handler of this canvas may be running (a key that closed the program): the canvas
        // goes when idle, unless its frame has taken it along by then.
        m_dyingWindows.emplace_back(pCanvas);
        wxWakeUpIdle();
    }
    if (HalvrenFrame* pFrame = pData->pFrame)
    {
        pFrame->Detach();
        // wx deletes a frame when idle.
        pFrame->Destroy();
    }
    pData->pWnd->m_pNative = nullptr;
    m_windows.erase(std::remove(m_windows.begin(), m_windows.end(), pData), m_windows.end());
    delete pData;
}

void CWxBackend::Bury(wxObject* pObject)
{
    m_graveyard.push_back(pObject);
    wxWakeUpIdle();
}

void CWxBackend::FlushGraveyard()
{
    std::vector<wxObject*> graveyard;
    graveyard.swap(m_graveyard);
    for (wxObject* pObject : graveyard)
        delete pObject;
    std::vector<wxWeakRef<wxWindow>> dying;
    dying.swap(m_dyingWindows);
    for (wxWeakRef<wxWindow>& ref : dying)
        if (wxWindow* pWindow = ref.get())
            pWindow->Destroy();
}

void CWxBackend::ShowWindow(CWnd* pWnd, int nCmdShow)
{
    NativeWindow* pData = Data(pWnd);
    wxWindow* pNative = pData ? pData->Native() : nullptr;
    if (!pNative)
        return;
    if (nCmdShow == SW_HIDE)
    {
        pData->nPendingShow = -1;
        pNative->Hide();
        return;
    }
    if (HalvrenFrame* pFrame = pData->pFrame)
    {
        // A frame's first showing waits for the messages posted before it: a full-screen
        // request among them (start-up posts one) then reaches the window before the window
        // manager first maps it, and the window is mapped once in its final state instead of
        // maximised, then without its caption and menu, then full screen, with a repaint at
        // each of those sizes. Their delivery was asked for when they were posted, so it runs
        // before this.
        if (!pFrame->IsShown() && MessageQueue::Pending() > 0)
        {
            if (pData->nPendingShow < 0)
                wxTheApp->CallAfter(
                    [pWnd]()
                    {
                        if (g_pBackend && CWnd::IsLive(pWnd))
                            g_pBackend->FinishShow(pWnd);
                    });
            pData->nPendingShow = nCmdShow;
            return;
        }
        pData->nPendingShow = -1;
        pFrame->Show();
        if (nCmdShow == SW_SHOWMAXIMIZED)
            pFrame->Maximize(true);
        else if (nCmdShow == SW_SHOWNORMAL && (pFrame->IsMaximized() || pFrame->IsIconized()))
            pFrame->Restore();
        FocusViewOf(pData);
        return;
    }
    pData->bErase = true;
    pNative->Show();
    pNative->SetFocus();
}

void CWxBackend::FinishShow(CWnd* pWnd)
{
    NativeWindow* pData = Data(pWnd);
    if (!pData || !pData->pFrame || pData->nPendingShow < 0)
        return;
    const int nCmdShow = pData->nPendingShow;
    pData->nPendingShow = -1;
    HalvrenFrame* pFrame = pData->pFrame;
    // A frame that went full screen meanwhile stays so: maximising would undo it.
    if (nCmdShow == SW_SHOWMAXIMIZED && !pFrame->IsFullScreen())
        pFrame->Maximize(true);
    pFrame->Show();
    FocusViewOf(pData);
}

void CWxBackend::FocusViewOf(NativeWindow* pFrameData)
{
    for (NativeWindow* pData : m_windows)
        if (pData->pWnd->GetParent() == pFrameData->pWnd && pData->pCanvas &&
            pData->pCanvas->IsShown())
        {
            pData->pCanvas->SetFocus();
            return;
        }
}

void CWxBackend::SetWindowPos(CWnd* pWnd, int x, int y, int cx, int cy, UINT nFlags)
{
    NativeWindow* pData = Data(pWnd);
    if (!pData)
        return;
    const bool bMove = !(nFlags & SWP_NOMOVE);
    const bool bSize = !(nFlags & SWP_NOSIZE);
    if (HalvrenFrame* pFrame = pData->pFrame)
    {
        const double s = ScaleOf(pFrame);
        if (bMove && bSize)
            pFrame->SetSize(ToLogical(x, s), ToLogical(y, s), ToLogical(cx, s), ToLogical(cy, s));
        else if (bSize)
            pFrame->SetSize(ToLogical(cx, s), ToLogical(cy, s));
        else if (bMove)
            pFrame->Move(ToLogical(x, s), ToLogical(y, s));
        return;
    }

    RECT& rc = pData->rcPlacement;
    const LONG w = rc.right - rc.left;
    const LONG h = rc.bottom - rc.top;
    if (bMove)
        rc = RECT{x, y, x + w, y + h};
    if (bSize)
    {
        rc.right = rc.left + cx;
        rc.bottom = rc.top + cy;
    }
    if (HalvrenCanvas* pCanvas = pData->pCanvas)
    {
        const double s = ScaleOf(pCanvas);
        pCanvas->SetSize(ToLogical(rc.left, s), ToLogical(rc.top, s),
                         std::max(ToLogical(rc.right - rc.left, s), 1),
                         std::max(ToLogical(rc.bottom - rc.top, s), 1));
    }
    // A child hears of its new size now, as the layout that moved it expects.
    NotifySize(pData, SIZE_RESTORED, rc.right - rc.left, rc.bottom - rc.top);
}

void CWxBackend::SetFullScreen(CWnd* pWnd, bool bOn)
{
    NativeWindow* pData = Data(pWnd);
    if (!pData || !pData->pFrame)
        return;
    // The window manager's full screen also keeps panels and docks off the window.
    if (pData->pFrame->IsFullScreen() != bOn)
        pData->pFrame->ShowFullScreen(bOn, wxFULLSCREEN_ALL);
}

void CWxBackend::SetWindowText(CWnd* pWnd, const std::string& text)
{
    NativeWindow* pData = Data(pWnd);
    if (!pData)
        return;
    if (pData->pFrame)
        pData->pFrame->SetTitle(FromUtf8(text));
    else if (pData->pCanvas)
        pData->pCanvas->SetLabel(FromUtf8(text));
}

void CWxBackend::GetClientRect(const CWnd* pWnd, RECT* pRect)
{
    *pRect = RECT{};
    const NativeWindow* pData = Data(pWnd);
    if (!pData)
        return;
    if (const wxWindow* pNative = pData->Native())
    {
        const wxSize size = pNative->GetClientSize();
        const double s = ScaleOf(pNative);
        *pRect = RECT{0, 0, ToDevice(size.x, s), ToDevice(size.y, s)};
        return;
    }
    const RECT& rc = pData->rcPlacement;
    *pRect = RECT{0, 0, rc.right - rc.left, rc.bottom - rc.top};
}

void CWxBackend::GetWindowRect(const CWnd* pWnd, RECT* pRect)
{
    *pRect = RECT{};
    const NativeWindow* pData = Data(pWnd);
    if (!pData)
        return;
    if (const wxWindow* pNative = pData->Native())
    {
        const wxRect r = pNative->GetScreenRect();
        const double s = ScaleOf(pNative);
        *pRect = RECT{ToDevice(r.x, s), ToDevice(r.y, s), ToDevice(r.x + r.width, s),
                      ToDevice(r.y + r.height, s)};
        return;
    }
    // A child without its canvas yet: its placement, from its parent's client origin.
    RECT rc = pData->rcPlacement;
    if (const NativeWindow* pParent = Data(pData->pWnd->GetParent()))
        if (const wxWindow* pParentNative = pParent->Native())
        {
            const wxPoint origin = pParentNative->ClientToScreen(wxPoint(0, 0));
            const double s = ScaleOf(pParentNative);
            const LONG dx = ToDevice(origin.x, s);
            const LONG dy = ToDevice(origin.y, s);
            rc = RECT{rc.left + dx, rc.top + dy, rc.right + dx, rc.bottom + dy};
        }
    *pRect = rc;
}

void CWxBackend::SetMenu(CWnd* pFrame, const CMenu* pMenu)
{
    NativeWindow* pData = Data(pFrame);
    if (!pData || !pData->pFrame)
        return;
    wxMenuBar* pBar = nullptr;
    pData->menuCommands.clear();
    if (pMenu && pMenu->IsLoaded())
    {
        pBar = new wxMenuBar;
        for (const MenuItem& item : pMenu->Items())
        {
            // A bar holds popups; a lone command on the bar gets a popup of its own.
            wxMenu* pPopup = item.children.empty()
                                 ? BuildMenu(std::vector<MenuItem>{item}, pData->menuCommands)
                                 : BuildMenu(item.children, pData->menuCommands);
            pBar->Append(pPopup, MenuLabel(item.strText));
        }
    }
    wxMenuBar* pOld = pData->pFrame->GetMenuBar();
    pData->pFrame->SetMenuBar(pBar);
    // The old bar may be the one whose item is being handled right now (a menu command that
    // switched to full screen): it is deleted when idle.
    if (pOld && pOld != pBar)
        Bury(pOld);
}

void CWxBackend::DragAcceptFiles(CWnd* pWnd, bool bAccept)
{
    NativeWindow* pData = Data(pWnd);
    if (wxWindow* pNative = pData ? pData->Native() : nullptr)
        pNative->DragAcceptFiles(bAccept);
}

// --- painting --------------------------------------------------------------------------------

void CWxBackend::Invalidate(CWnd* pWnd, bool bErase)
{
    NativeWindow* pData = Data(pWnd);
    if (!pData)
        return;
    if (bErase)
        pData->bErase = true;
    if (wxWindow* pNative = pData->Native())
        pNative->Refresh(false);
}

void CWxBackend::BeginPaint(CWnd* pWnd)
{
    NativeWindow* pData = Data(pWnd);
    if (!pData || !pData->bErase)
        return;
    pData->bErase = false;
    pWnd->SendMessage(WM_ERASEBKGND, 0, 0);
}

void CWxBackend::UpdateWindow(CWnd* pWnd)
{
    NativeWindow* pData = Data(pWnd);
    if (wxWindow* pNative = pData ? pData->Native() : nullptr)
        pNative->Update();
}

void CWxBackend::NotifySize(NativeWindow* pData, UINT nType, int cx, int cy)
{
    if (pData->nLastCx == cx && pData->nLastCy == cy && pData->nLastSizeType == nType)
        return;
    pData->nLastCx = cx;
    pData->nLastCy = cy;
    pData->nLastSizeType = nType;
    pData->bErase = true;
    if (wxWindow* pNative = pData->Native())
        pNative->Refresh(false);
    DeliverSize(pData->pWnd, nType, cx, cy);
}

// --- timers and capture ----------------------------------------------------------------------

bool CWxBackend::SetTimer(CWnd* pWnd, UINT nIDEvent, UINT nElapseMs)
{
    NativeWindow* pData = Data(pWnd);
    if (!pData)
        return false;
    WindowTimer*& pTimer = pData->timers[nIDEvent];
    if (!pTimer)
        pTimer = new WindowTimer(pWnd, nIDEvent);
    return pTimer->Start(static_cast<int>(std::max(nElapseMs, kMinTimerMs)), wxTIMER_CONTINUOUS);
}

bool CWxBackend::KillTimer(CWnd* pWnd, UINT nIDEvent)
{
    NativeWindow* pData = Data(pWnd);
    if (!pData)
        return false;
    const auto it = pData->timers.find(nIDEvent);
    if (it == pData->timers.end())
        return false;
    it->second->Detach();
    Bury(it->second);
    pData->timers.erase(it);
    return true;
}

void CWxBackend::SetCapture(CWnd* pWnd)
{
    NativeWindow* pData = Data(pWnd);
    wxWindow* pNative = pData ? pData->Native() : nullptr;
    if (!pNative)
        return;
    if (wxWindow::GetCapture() == pNative)
    {
        m_capture = pNative;
        return;
    }
    // One window holds the capture: taking it for another lets the previous one go.
    if (wxWindow* pPrevious = m_capture.get())
        if (pPrevious->HasCapture())
            pPrevious->ReleaseMouse();
    pNative->CaptureMouse();
    m_capture = pNative;
}

void CWxBackend::ReleaseCapture()
{
    wxWindow* pWindow = m_capture.get();
    m_capture = nullptr;
    if (pWindow && pWindow->HasCapture())
        pWindow->ReleaseMouse();
}

void CWxBackend::CaptureLost(wxWindow* pWindow)
{
    // Another application or a grab took the mouse: the capture ends as ReleaseCapture would.
    if (m_capture.get() != pWindow)
        return;
    m_capture = nullptr;
    if (CWnd::GetCapture())
        ::ReleaseCapture();
}

// --- the event loop --------------------------------------------------------------------------

void CWxBackend::RequestDelivery()
{
    if (m_bDeliveryRequested)
        return;
    m_bDeliveryRequested = true;
    wxTheApp->CallAfter(
        []()
        {
            if (g_pBackend)
                g_pBackend->DeliverPostedNow();
        });
}

void CWxBackend::DeliverPostedNow()
{
    // Cleared first: a handler that runs a modal loop must still get its posted messages.
    m_bDeliveryRequested = false;
    // Paints that waited for these messages come back; they run when the loop (this one, or
    // a modal one a handler starts) next paints, by when the queue has been taken.
    for (NativeWindow* pData : m_windows)
        if (pData->bPaintDeferred)
            if (wxWindow* pNative = pData->Native())
                pNative->Refresh(false);
    MessageQueue::DeliverPosted();
}

void CWxBackend::PostQuitMessage(int nExitCode)
{
    m_bQuit = true;
    m_nExitCode = nExitCode;
    TryQuit();
}

void CWxBackend::TryQuit()
{
    if (!m_bQuit)
        return;
    // Only the main loop ends: while a modal loop runs inside it, the quit waits for it.
    wxEventLoopBase* pLoop = wxTheApp->GetMainLoop();
    if (pLoop && pLoop->IsRunning())
        wxTheApp->ExitMainLoop();
}

void CWxBackend::OnIdle()
{
    FlushGraveyard();
    TryQuit();
}

int CWxBackend::Run()
{
    // A quit posted before the loop started ends it before it starts.
    if (!m_bQuit)
        wxTheApp->OnRun();
    return m_nExitCode;
}

int CWxBackend::GetSystemMetrics(int nIndex)
{
    const wxDisplay display;
    if (!display.IsOk())
        return 0;
    const wxRect r = display.GetGeometry();
    const double s = ScreenScale();
    switch (nIndex)
    {
    case SM_CXSCREEN:
        return ToDevice(r.width, s);
    case SM_CYSCREEN:
        return ToDevice(r.height, s);
    default:
        return 0;
    }
}

// --- modal windows -------------------------------------------------------------------------

wxWindow* CWxBackend::ModalParent(const CWnd* pOwner) const
{
    if (!ModalWindows().empty())
        return ModalWindows().back();
    for (const CWnd* p = CWnd::IsLive(pOwner) ? pOwner : nullptr; p; p = p->GetParent())
        if (const NativeWindow* pData = Data(p); pData && pData->pFrame)
            return pData->pFrame;
    const CWnd* pMain = AfxGetMainWnd();
    const NativeWindow* pData = CWnd::IsLive(pMain) ? Data(pMain) : nullptr;
    return pData ? pData->pFrame : nullptr;
}

namespace
{
// Keys whose press our windows saw. A release is delivered only for those: the key that closes
// a dialog (Esc, Enter) is pressed in the dialog and released over the view, which must not act
// on it as if it had been pressed there.
std::set<UINT>& KeysPressedHere()
{
    static std::set<UINT> keys;
    return keys;
}
} // namespace

template <typename F> auto CWxBackend::Modal(F&& run) -> decltype(run())
{
    // A frame whose first showing still waits for posted messages is shown now, before the
    // modal window: mapped after its dialog, it would take the focus and cover the dialog.
    for (NativeWindow* pData : std::vector<NativeWindow*>(m_windows))
        if (pData->pFrame && pData->nPendingShow >= 0)
            FinishShow(pData->pWnd);
    // Keys held when a modal window opens are released into it, not into the view.
    KeysPressedHere().clear();
    const auto result = run();
    // A quit posted while the modal loop ran ends the main loop now.
    TryQuit();
    return result;
}

int CWxBackend::MessageBox(CWnd* pOwner, const std::string& text, const std::string& caption,
                           UINT nType)
{
    wxWindow* pParent = ModalParent(pOwner);
    return Modal([&]() { return RunMessageBox(pParent, text, caption, nType); });
}

int CWxBackend::RunModalDialog(CDialog* pDialog)
{
    wxWindow* pParent = ModalParent(AfxGetMainWnd());
    return Modal([&]() { return RunTemplateDialog(pParent, pDialog); });
}

void CWxBackend::EndModalDialog(CDialog* pDialog, int nResult)
{
    EndTemplateDialog(pDialog, nResult);
}

int CWxBackend::RunFileDialog(const FileDialogRequest& request, std::string* pPath)
{
    wxWindow* pParent = ModalParent(request.pParent ? request.pParent : AfxGetMainWnd());
    return Modal([&]() { return RunFileChooser(pParent, request, pPath); });
}

// --- pixel formats and rendering contexts --------------------------------------------------

const std::vector<GlxFormat>& CWxBackend::Formats()
{
    if (!m_bFormatsListed)
    {
        m_bFormatsListed = true;
        m_formats = ListGlxFormats();
    }
    return m_formats;
}

std::vector<PIXELFORMATDESCRIPTOR> CWxBackend::ListPixelFormats(CWnd* /*pWnd*/)
{
    std::vector<PIXELFORMATDESCRIPTOR> list;
    for (const GlxFormat& f : Formats())
        list.push_back(f.pfd);
    return list;
}

bool CWxBackend::SetPixelFormat(CWnd* pWnd, int iPixelFormat)
{
    NativeWindow* pData = Data(pWnd);
    const auto& formats = Formats();
    // Top-level frames carry no drawing surface; a canvas fixes its format once.
    if (!pData || pData->pFrame || pData->pCanvas || iPixelFormat < 1 ||
        iPixelFormat > static_cast<int>(formats.size()))
        return false;
    return MakeCanvas(pData, &formats[static_cast<std::size_t>(iPixelFormat) - 1]);
}

HGLRC CWxBackend::CreateContext(CWnd* pWnd)
{
    NativeWindow* pData = Data(pWnd);
    if (!pData || !pData->pCanvas || !pData->bFormatCanvas)
        return nullptr;
    auto pContext = std::make_unique<wxGLContext>(pData->pCanvas);
    if (!pContext->IsOK())
        return nullptr;
    auto* pResult = new WxContext;
    pResult->pContext = std::move(pContext);
    m_contexts.push_back(pResult);
    return pResult;
}

bool CWxBackend::MakeCurrent(CWnd* pWnd, HGLRC hglrc)
{
    Display* pDisplay = wxGetX11Display();
    if (!hglrc)
    {
        if (pDisplay)
            glXMakeCurrent(pDisplay, 0, nullptr);
        return true;
    }
    auto* pContext = static_cast<WxContext*>(hglrc);
    if (std::find(m_contexts.begin(), m_contexts.end(), pContext) == m_contexts.end())
        return false;
    NativeWindow* pData = Data(pWnd);
    if (!pData || !pData->pCanvas || !pData->bFormatCanvas || !EnsureRealized(pData->pCanvas))
        return false;
    if (!pContext->pContext->SetCurrent(*pData->pCanvas))
        return false;
    pContext->hGlx = glXGetCurrentContext();
    pData->bContextBound = true;
    return true;
}

HGLRC CWxBackend::GetCurrentContext()
{
    const GLXContext hCurrent = glXGetCurrentContext();
    if (!hCurrent)
        return nullptr;
    for (WxContext* pContext : m_contexts)
        if (pContext->hGlx == hCurrent)
            return pContext;
    return nullptr;
}

bool CWxBackend::DeleteContext(HGLRC hglrc)
{
    auto* pContext = static_cast<WxContext*>(hglrc);
    const auto it = std::find(m_contexts.begin(), m_contexts.end(), pContext);
    if (it == m_contexts.end())
        return false;
    m_contexts.erase(it);
    if (pContext->hGlx && pContext->hGlx == glXGetCurrentContext())
        if (Display* pDisplay = wxGetX11Display())
            glXMakeCurrent(pDisplay, 0, nullptr);
    delete pContext;
    return true;
}

bool CWxBackend::SwapBuffers(CWnd* pWnd)
{
    NativeWindow* pData = Data(pWnd);
    if (!pData || !pData->pCanvas)
        return false;
    // A canvas that never had a context current shows nothing; there is nothing to swap.
    if (!pData->bContextBound || pData->pCanvas->GetXWindow() == 0)
        return true;
    return pData->pCanvas->SwapBuffers();
}

void CWxBackend::ReleaseIfCurrentOn(wxGLCanvas* pCanvas)
{
    Display* pDisplay = wxGetX11Display();
    const unsigned long xid = pCanvas->GetXWindow();
    if (pDisplay && xid != 0 && glXGetCurrentDrawable() == static_cast<GLXDrawable>(xid))
        glXMakeCurrent(pDisplay, 0, nullptr);
}

// ---------------------------------------------------------------------------------------------
// Event handlers of the native windows

void CWxBackend::HandleKey(NativeWindow* pData, wxKeyEvent& event)
{
    const UINT nVirtKey = VirtualKeyOf(event);
    if (!pData || nVirtKey == 0)
    {
        event.Skip();
        return;
    }
    const bool bDown = event.GetEventType() == wxEVT_KEY_DOWN;
    KeyModifiers mods;
    mods.bShift = event.ShiftDown();
    mods.bControl = event.ControlDown();
    mods.bAlt = event.AltDown();
    if (bDown)
        KeysPressedHere().insert(nVirtKey);
    else if (KeysPressedHere().erase(nVirtKey) == 0)
        return;
    DeliverKey(pData->pWnd, bDown ? WM_KEYDOWN : WM_KEYUP, nVirtKey, mods);
    // Alt combinations and F10 go on to the menu bar's mnemonics, as system keys do; other keys
    // stay with the view (Tab and the arrows do not move the focus away).
    if (bDown && ((mods.bAlt && !mods.bControl) || nVirtKey == VK_F10))
        event.Skip();
}

void HalvrenFrame::OnCloseWindow(wxCloseEvent& event)
{
    // The framework decides whether the frame goes (DestroyNativeWindow destroys it).
    if (event.CanVeto())
        event.Veto();
    if (!m_pData)
        return;
    // Under a modal window the frame is disabled: the close request is refused, and the modal
    // window comes to the front to say why.
    if (!ModalWindows().empty())
    {
        ModalWindows().back()->Raise();
        return;
    }
    DeliverClose(m_pData->pWnd);
}

void HalvrenFrame::OnMenu(wxCommandEvent& event)
{
    if (!m_pData)
        return;
    const int nIndex = event.GetId() - kMenuIdBase;
    if (nIndex < 0 || nIndex >= static_cast<int>(m_pData->menuCommands.size()))
    {
        event.Skip();
        return;
    }
    DeliverCommand(m_pData->pWnd, m_pData->menuCommands[static_cast<std::size_t>(nIndex)]);
}

void HalvrenFrame::OnSizeEvent(wxSizeEvent& event)
{
    // Skipped on: wx then lays the only child (the view) over the client area as well.
    event.Skip();
    if (!m_pData || !g_pBackend || IsIconized())
        return;
    const wxSize size = GetClientSize();
    const double s = ScaleOf(this);
    const UINT nType = (IsMaximized() && !IsFullScreen()) ? SIZE_MAXIMIZED : SIZE_RESTORED;
    g_pBackend->NotifySize(m_pData, nType, ToDevice(size.x, s), ToDevice(size.y, s));
}

void HalvrenFrame::OnActivateEvent(wxActivateEvent& event)
{
    event.Skip();
    if (m_pData && g_pBackend && event.GetActive())
        g_pBackend->FocusViewOf(m_pData);
}

void HalvrenFrame::OnDropFilesEvent(wxDropFilesEvent& /*event*/)
{
    // Drops are accepted (DragAcceptFiles) and ignored: nothing opens a dropped file yet.
}

void HalvrenFrame::OnKey(wxKeyEvent& event)
{
    CWxBackend::HandleKey(m_pData, event);
}

void HalvrenCanvas::OnPaintEvent(wxPaintEvent& /*event*/)
{
    wxPaintDC dc(this); // wx requires it; it stays alive across the view's handler
    if (!m_pData || !g_pBackend)
        return;
    // Paints follow the posted messages. GTK paints before wx's idle-time calls, so a paint
    // that finds messages waiting gives way once: it comes back after they are delivered. The
    // messages are not delivered from here, since a handler may run a modal loop, and this is
    // the middle of GTK's drawing.
    if (MessageQueue::Pending() > 0 && !m_pData->bPaintDeferred)
    {
        m_pData->bPaintDeferred = true;
        g_pBackend->RequestDelivery();
        return;
    }
    m_pData->bPaintDeferred = false;
    DeliverPaint(m_pData->pWnd);
}

void HalvrenCanvas::OnEraseEvent(wxEraseEvent& /*event*/)
{
    // wx never erases the canvas; the view hears WM_ERASEBKGND when an erase is owed.
    if (!m_pData || !m_pData->bErase)
        return;
    m_pData->bErase = false;
    m_pData->pWnd->SendMessage(WM_ERASEBKGND, 0, 0);
}

void HalvrenCanvas::OnSizeEvent(wxSizeEvent& event)
{
    event.Skip();
    if (!m_pData || !g_pBackend)
        return;
    const wxSize size = GetClientSize();
    const double s = ScaleOf(this);
    g_pBackend->NotifySize(m_pData, SIZE_RESTORED, ToDevice(size.x, s), ToDevice(size.y, s));
}

void HalvrenCanvas::OnMouse(wxMouseEvent& event)
{
    if (!m_pData)
        return;
    UINT message = WM_MOUSEMOVE;
    UINT nFlags = MouseFlags(event);
    const wxEventType type = event.GetEventType();
    // A double click is a second press: the view has no double-click messages.
    if (type == wxEVT_LEFT_DOWN || type == wxEVT_LEFT_DCLICK)
    {
        message = WM_LBUTTONDOWN;
        nFlags |= MK_LBUTTON;
    }
    else if (type == wxEVT_LEFT_UP)
    {
        message = WM_LBUTTONUP;
        nFlags &= ~MK_LBUTTON;
    }
    else if (type == wxEVT_RIGHT_DOWN || type == wxEVT_RIGHT_DCLICK)
    {
        message = WM_RBUTTONDOWN;
        nFlags |= MK_RBUTTON;
    }
    else if (type == wxEVT_RIGHT_UP)
    {
        message = WM_RBUTTONUP;
        nFlags &= ~MK_RBUTTON;
    }
    if (message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN)
        if (!HasFocus())
            SetFocus();
    // Relative to this window also during a capture, when the pointer may be far outside.
    const double s = ScaleOf(this);
    const wxPoint pos = event.GetPosition();
    DeliverMouse(m_pData->pWnd, message, nFlags, ToDevice(pos.x, s), ToDevice(pos.y, s));
}

void HalvrenCanvas::OnWheel(wxMouseEvent& event)
{
    if (!m_pData || event.GetWheelAxis() != wxMOUSE_WHEEL_VERTICAL)
    {
        event.Skip();
        return;
    }
    const int nStep = event.GetWheelDelta() > 0 ? event.GetWheelDelta() : 120;
    const int nDelta = event.GetWheelRotation() * 120 / nStep;
    const double s = ScaleOf(this);
    const wxPoint pos = event.GetPosition();
    DeliverMouseWheel(m_pData->pWnd, MouseFlags(event), nDelta, ToDevice(pos.x, s),
                      ToDevice(pos.y, s));
}

void HalvrenCanvas::OnCaptureLost(wxMouseCaptureLostEvent& /*event*/)
{
    if (g_pBackend)
        g_pBackend->CaptureLost(this);
}

void HalvrenCanvas::OnKey(wxKeyEvent& event)
{
    CWxBackend::HandleKey(m_pData, event);
}
} // namespace

std::unique_ptr<CBackend> CreateWxBackend(int& argc, char** argv, std::string* error)
{
    // The OpenGL driver allocates and frees some megabytes while it draws a frame. With glibc's
    // default trim threshold (raised only once a large block happens to be freed) the top of the
    // heap goes back to the system after each frame and is faulted in again during the next,
    // some 1500 page faults and 8 ms a frame at 1920 x 1080. A fixed threshold keeps it.
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    std::string ignored;
    std::string& err = error ? *error : ignored;
    static bool s_bStarted = false;
    if (s_bStarted)
    {
        err = "the desktop backend has been started already";
        return nullptr;
    }
    const char* pszDisplay = std::getenv("DISPLAY");
    if (!pszDisplay || !*pszDisplay)
    {
        err = "cannot open the display: DISPLAY is not set";
        return nullptr;
    }
    // Asked before GTK is: a display that does not answer is an error message, never an abort.
    Display* pProbe = XOpenDisplay(nullptr);
    if (!pProbe)
    {
        err = std::string("cannot open the display '") + pszDisplay + "'";
        return nullptr;
    }
    XCloseDisplay(pProbe);
    // The canvas draws through GLX, which needs GTK on X11 (XWayland on a Wayland session).
    setenv("GDK_BACKEND", "x11", 1);

    wxSetAssertHandler(LogToolkitAssert);
    wxApp::SetInstance(new HalvrenApp);
    if (!wxEntryStart(argc, argv))
    {
        err = std::string("cannot start the desktop toolkit on the display '") + pszDisplay + "'";
        return nullptr;
    }
    s_bStarted = true;
    wxSetAssertHandler(LogToolkitAssert);
    // After GTK's start, which installs GDK's handler.
    XSetIOErrorHandler(OnDisplayLost);
    wxTheApp->CallOnInit();
    // Toolkit messages go to standard error rather than into message boxes of their own.
    delete wxLog::SetActiveTarget(new wxLogStderr);
    return std::make_unique<CWxBackend>();
}
