// The desktop host on wxWidgets 3.2 (GTK 3, GLX): a wxApp and its event loop, one wxFrame as the
// main window with its menu bar, a wxGLCanvas filling it with a wxGLContext, a wxTimer, the
// toolkit's message boxes and file dialogs, and dialogs built from the dialog templates. The
// dialogs are in wx_dialogs.cpp, the settings file in wx_settings.cpp, the pixel formats (the
// display's GLX configs) in wx_pixel_formats.cpp.
//
// Implements every call of CHost and delivers every event of CHostEvents: keys as virtual-key
// codes (the program translates its accelerators itself, so the menus carry none of the
// toolkit's), the mouse and the wheel in device pixels also on HiDPI screens, mouse capture,
// the size of the drawing surface, paints after the posted tasks, the close box, menu choices,
// files dropped on the main window (the local files of a drag's URI list, taken as a copy);
// full screen through the window manager, without the menu bar, where the pointer over the
// presentation hides after 2 s without motion; modal windows stacked over the
// main window, which the timer and the paints go on under. A display that goes away ends the
// process with kDisplayExitCode.
// Lacks: drops under a modal window (they are refused, as the main window's other input is);
// formats that need a palette are never offered (the display's configs are all true colour);
// monitors as X RandR lists them: until one is chosen
// ScreenWidth/Height are those of the monitor the window is on, and full screen covers whichever
// monitor the window manager picks; a chosen one gets the window moved onto it first;
// no Wayland without XWayland (GLX needs X11); a key's repeat count is always 1 and text input
// (input methods, dead keys) is not delivered; the middle button and horizontal wheels are
// ignored; a minimised window reports no size.
#include "platform/wx/wx_host.h"

#include "platform/heap_setting.h"
#include "platform/task_queue.h"
#include "platform/wx/wx_internal.h"

#include <malloc.h>

#include <wx/app.h>
#include <wx/cursor.h>
#include <wx/dcclient.h>
#include <wx/display.h>
#include <wx/dnd.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/glcanvas.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/timer.h>

// After the wx headers: Xlib's macros (None, Bool, Status) would upset them.
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>

namespace
{
using namespace wxhost;

class CWxHost;

// The one host; null once it is gone, so that calls queued in the toolkit find nothing to do.
CWxHost* g_pHost = nullptr;

// Menu items get wx ids from here up; the host maps them back to command ids. Keeping our ids
// out of wx's hands also keeps wx's stock-item handling out of our menus.
constexpr int kMenuIdBase = 20000;
// The shortest timer period; shorter requests run at this rate.
constexpr unsigned int kMinTimerMs = 10;

double ScaleOf(const wxWindow* pWindow)
{
    const double s = pWindow ? pWindow->GetContentScaleFactor() : 1.0;
    return s > 0.0 ? s : 1.0;
}

int ToDevice(int v, double scale)
{
    return static_cast<int>(std::lround(v * scale));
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
    case '?':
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

// "&Open...\tCtrl+O": the label keeps its mnemonic and loses the accelerator text, so that wx
// installs no accelerator of its own; the key stays the program's to translate.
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

// GTK gives a widget its X window when it is first shown, but the program makes its rendering
// context current at its start, while the main window is still hidden. Realizing the canvas
// (and with it the frame) gives GLX the window it needs; the window stays unmapped until shown.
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

void ReleaseIfCurrentOn(wxGLCanvas* pCanvas)
{
    Display* pDisplay = wxGetX11Display();
    const unsigned long xid = pCanvas->GetXWindow();
    if (pDisplay && xid != 0 && glXGetCurrentDrawable() == static_cast<GLXDrawable>(xid))
        glXMakeCurrent(pDisplay, 0, nullptr);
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

struct WxContext : GlContext
{
    std::unique_ptr<wxGLContext> pContext;
    GLXContext hGlx = nullptr; // known once it has been current
};

// The main window. Its handlers hand the events to the host.
class HostFrame : public wxFrame
{
public:
    HostFrame();
};

// The drawing surface, the frame's only child: wx lays it over the whole client area.
class HostCanvas : public wxGLCanvas
{
public:
    static constexpr long kStyle = wxWANTS_CHARS | wxFULL_REPAINT_ON_RESIZE;

    HostCanvas(wxWindow* pParent, const wxGLAttributes& attrs)
        : wxGLCanvas(pParent, attrs, wxID_ANY, wxPoint(0, 0), pParent->GetClientSize(), kStyle)
    {
    }
    // Default attributes: a surface that never gets a rendering context.
    explicit HostCanvas(wxWindow* pParent)
        : wxGLCanvas(pParent, wxID_ANY, nullptr, wxPoint(0, 0), pParent->GetClientSize(), kStyle)
    {
    }

    bool IsMade() const { return GetHandle() != nullptr && GetXVisualInfo() != nullptr; }
    void BindEvents();
};

class HostTimer : public wxTimer
{
public:
    void Notify() override;
};

// Files dropped on the main window: of the URIs a drag offers, wx keeps the local files' names.
// A drop is always taken as a copy: a move would tell the drag's source to delete its file.
class HostDropTarget : public wxFileDropTarget
{
public:
    wxDragResult OnDragOver(wxCoord x, wxCoord y, wxDragResult def) override;
    wxDragResult OnData(wxCoord x, wxCoord y, wxDragResult def) override;
    bool OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& files) override;
};

// ---------------------------------------------------------------------------------------------
// The host

class CWxHost : public CDesktopHost
{
public:
    CWxHost();
    ~CWxHost() override;

    // --- CDesktopHost -----------------------------------------------------------------------
    std::unique_ptr<CSettingsStore> OpenSettings(const std::string& company,
                                                 const std::string& appName) override;
    int Run(CHostEvents& events, const std::function<bool()>& start) override;

    // --- CHost ------------------------------------------------------------------------------
    void Post(std::function<void()> task) override;
    void Invalidate() override;
    void StartTimer(unsigned int nMs) override;
    void CapturePointer() override;
    void ReleasePointer() override;
    std::vector<MonitorInfo> Monitors() const override;
    int CurrentMonitor() const override;
    void SetMonitor(int nIndex) override;
    int ScreenWidth() const override { return ScreenSize().x; }
    int ScreenHeight() const override { return ScreenSize().y; }
    std::int64_t MonotonicMs() const override;
    int MessageBox(const std::string& text, const std::string& caption, UINT nType) override;
    int FileDialog(const FileDialogRequest& request, std::string* pPath) override;
    int ModalDialog(CDialog& dialog) override;
    std::vector<PIXELFORMATDESCRIPTOR> PixelFormats() override;
    bool SetPixelFormat(int nFormat) override;
    int PixelFormat() const override { return m_nPixelFormat; }
    GlContext* CreateContext() override;
    void DeleteContext(GlContext* pContext) override;
    void SwapBuffers() override;
    void SetMenu(const std::vector<MenuItem>& menu) override;
    void SetTitle(const std::string& title) override;
    void ShowMainWindow() override;
    void SetFullScreen(bool bOn) override;
    void CloseMainWindow() override;

    // --- from the toolkit's handlers --------------------------------------------------------
    void OnFrameClose(wxCloseEvent& event);
    void OnFrameMenu(wxCommandEvent& event);
    void OnFrameActivate(wxActivateEvent& event);
    void OnKey(wxKeyEvent& event);
    void OnCanvasPaint(wxPaintEvent& event);
    void OnCanvasSize(wxSizeEvent& event);
    void OnCanvasMouse(wxMouseEvent& event);
    void OnCanvasWheel(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    // Whether a drop now would be taken, and the drop of these files (false: refused).
    bool TakesDrops() const;
    bool OnFilesDropped(const wxArrayString& files);
    void OnTimerTick();
    void RunTasks();

private:
    // Events go to the program from Run on, until its main window has closed.
    bool Delivering() const { return m_pEvents && !m_bClosed; }
    void ScheduleTasks();
    void FinishShow();
    void FocusCanvas();
    void ApplyFullScreen(bool bOn);
    void PlaceOnMonitor();
    // The pointer over the canvas again, and the time of its last motion.
    void ShowPointer();
    void Close();
    void NotifySize();
    bool MakeCanvas(const GlxFormat* pFormat);
    wxPoint ScreenSize() const;
    const std::vector<GlxFormat>& Formats();
    wxWindow* ModalParent() const;
    template <typename F> auto Modal(F&& run) -> decltype(run());

    HostFrame* m_pFrame = nullptr;
    HostCanvas* m_pCanvas = nullptr;
    std::unique_ptr<HostTimer> m_pTimer = std::make_unique<HostTimer>();
    CHostEvents* m_pEvents = nullptr;
    CTaskQueue m_tasks;
    bool m_bTasksScheduled = false;
    bool m_bPaintDeferred = false; // a paint gave way to the posted tasks
    bool m_bShowPending = false;   // the first showing waits for the posted tasks
    bool m_bCloseWaiting = false;  // a close asked for under a modal window
    bool m_bClosed = false;
    bool m_bCaptured = false;
    bool m_bMakingCanvas = false;     // GTK may size the canvas while it is being made
    std::vector<UINT> m_menuCommands; // command of menu item kMenuIdBase + i
    std::vector<GlxFormat> m_formats;
    bool m_bFormatsListed = false;
    int m_nPixelFormat = 0;
    int m_nMonitor = -1; // the monitor chosen, -1 while none is
    static constexpr std::int64_t kPointerIdleMs = 2000;
    std::int64_t m_nLastMotionMs = 0;
    bool m_bPointerHidden = false;
    std::vector<WxContext*> m_contexts;
    bool m_bContextBound = false; // a rendering context has been current on the canvas
    int m_nLastCx = -1;
    int m_nLastCy = -1;
    // Keys whose press the main window saw. A release is delivered only for those: the key
    // that closes a dialog (Esc, Enter) is pressed in the dialog and released over the view,
    // which must not act on it as if it had been pressed there.
    std::set<UINT> m_keysPressedHere;
    const std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
};

// A handler of the toolkit that hands its event to the host's member; once the host is gone
// (the toolkit cleans up after it) the event goes on to the toolkit's own handling.
template <typename E> auto ToHost(void (CWxHost::*handler)(E&))
{
    return [handler](E& event)
    {
        if (g_pHost)
            (g_pHost->*handler)(event);
        else
            event.Skip();
    };
}

HostFrame::HostFrame()
    : wxFrame(nullptr, wxID_ANY, wxTheApp->GetAppDisplayName(), wxDefaultPosition, wxDefaultSize,
              wxDEFAULT_FRAME_STYLE | wxCLIP_CHILDREN)
{
    // Placed as a new window is, over the middle three quarters of the screen, so that the
    // canvas is made at a size near the one it is shown at.
    const wxRect screen = wxDisplay(static_cast<unsigned int>(0)).GetClientArea();
    SetSize(screen.x + screen.width / 8, screen.y + screen.height / 8, screen.width * 3 / 4,
            screen.height * 3 / 4);
    Bind(wxEVT_CLOSE_WINDOW, ToHost(&CWxHost::OnFrameClose));
    Bind(wxEVT_MENU, ToHost(&CWxHost::OnFrameMenu));
    Bind(wxEVT_ACTIVATE, ToHost(&CWxHost::OnFrameActivate));
    // The frame has the keyboard itself while it has no canvas, or the canvas gave it up.
    Bind(wxEVT_KEY_DOWN, ToHost(&CWxHost::OnKey));
    Bind(wxEVT_KEY_UP, ToHost(&CWxHost::OnKey));
    // Over the whole client area, the canvas included.
    SetDropTarget(new HostDropTarget);
}

void HostCanvas::BindEvents()
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, ToHost(&CWxHost::OnCanvasPaint));
    Bind(wxEVT_SIZE, ToHost(&CWxHost::OnCanvasSize));
    for (const wxEventTypeTag<wxMouseEvent>& type :
         {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP,
          wxEVT_RIGHT_DCLICK, wxEVT_MOTION})
        Bind(type, ToHost(&CWxHost::OnCanvasMouse));
    Bind(wxEVT_MOUSEWHEEL, ToHost(&CWxHost::OnCanvasWheel));
    Bind(wxEVT_MOUSE_CAPTURE_LOST, ToHost(&CWxHost::OnCaptureLost));
    Bind(wxEVT_KEY_DOWN, ToHost(&CWxHost::OnKey));
    Bind(wxEVT_KEY_UP, ToHost(&CWxHost::OnKey));
}

void HostTimer::Notify()
{
    if (g_pHost)
        g_pHost->OnTimerTick();
}

wxDragResult HostDropTarget::OnDragOver(wxCoord /*x*/, wxCoord /*y*/, wxDragResult /*def*/)
{
    return g_pHost && g_pHost->TakesDrops() ? wxDragCopy : wxDragNone;
}

wxDragResult HostDropTarget::OnData(wxCoord x, wxCoord y, wxDragResult /*def*/)
{
    return wxFileDropTarget::OnData(x, y, wxDragCopy);
}

bool HostDropTarget::OnDropFiles(wxCoord /*x*/, wxCoord /*y*/, const wxArrayString& files)
{
    return g_pHost && g_pHost->OnFilesDropped(files);
}

CWxHost::CWxHost()
{
    g_pHost = this;
    // The main window's close ends the loop, from Close; the frame stays until the host goes.
    wxTheApp->SetExitOnFrameDelete(false);
    m_pFrame = new HostFrame;
}

CWxHost::~CWxHost()
{
    CloseAllSettings();
    // The toolkit's objects go before the toolkit does.
    m_pTimer.reset();
    for (WxContext* pContext : m_contexts)
        delete pContext;
    m_contexts.clear();
    if (Display* pDisplay = wxGetX11Display())
        glXMakeCurrent(pDisplay, 0, nullptr);
    if (m_pCanvas && m_pCanvas->HasCapture())
        m_pCanvas->ReleaseMouse();
    // wx deletes the frame, and the canvas with it, when it cleans up.
    m_pFrame->Destroy();
    g_pHost = nullptr;
    wxEntryCleanup();
}

std::unique_ptr<CSettingsStore> CWxHost::OpenSettings(const std::string& company,
                                                      const std::string& appName)
{
    // The application's name is also the caption of its message boxes.
    if (!appName.empty())
        wxTheApp->SetAppDisplayName(FromUtf8(appName));
    return OpenFileSettings(company, appName);
}

int CWxHost::Run(CHostEvents& events, const std::function<bool()>& start)
{
    m_pEvents = &events;
    if (!start())
    {
        // The program let its window go itself; nothing it asked for is carried out.
        m_bClosed = true;
        m_bShowPending = false;
        m_tasks.Clear();
        m_pTimer->Stop();
        m_pFrame->Hide();
        return 1;
    }
    // A close that ended the program already ends it before the loop starts.
    if (!m_bClosed)
        wxTheApp->OnRun();
    return 0;
}

// --- posted tasks and the event loop ----------------------------------------------------------

void CWxHost::Post(std::function<void()> task)
{
    if (m_bClosed)
        return;
    m_tasks.Post(std::move(task));
    ScheduleTasks();
}

void CWxHost::ScheduleTasks()
{
    if (m_bTasksScheduled)
        return;
    m_bTasksScheduled = true;
    // Run from the event loop that is running, the main one or a modal one.
    wxTheApp->CallAfter(
        []()
        {
            if (g_pHost)
                g_pHost->RunTasks();
        });
}

void CWxHost::RunTasks()
{
    // Cleared first: a task that runs a modal loop must still get the tasks posted meanwhile.
    m_bTasksScheduled = false;
    if (m_bClosed)
        return;
    // A paint that waited for these tasks comes back; it runs when the loop (this one, or a
    // modal one a task starts) next paints, by when the queue has been taken.
    if (m_bPaintDeferred && m_pCanvas)
        m_pCanvas->Refresh(false);
    m_tasks.RunAll();
    if (m_bShowPending && !m_bClosed)
        FinishShow();
}

// --- the main window --------------------------------------------------------------------------

void CWxHost::SetMenu(const std::vector<MenuItem>& menu)
{
    std::vector<UINT> commands;
    wxMenuBar* pBar = nullptr;
    if (!menu.empty())
    {
        pBar = new wxMenuBar;
        for (const MenuItem& item : menu)
        {
            // A bar holds popups; a lone command on the bar gets a popup of its own.
            wxMenu* pPopup = item.children.empty()
                                 ? BuildMenu(std::vector<MenuItem>{item}, commands)
                                 : BuildMenu(item.children, commands);
            pBar->Append(pPopup, MenuLabel(item.strText));
        }
    }
    m_menuCommands = std::move(commands);
    wxMenuBar* pOld = m_pFrame->GetMenuBar();
    m_pFrame->SetMenuBar(pBar);
    // wx lets go of the old bar without deleting it; it may be the one whose item is being
    // handled right now, so it goes once the handler has returned.
    if (pOld && pOld != pBar)
        wxTheApp->CallAfter([pOld]() { delete pOld; });
}

void CWxHost::SetTitle(const std::string& title)
{
    m_pFrame->SetTitle(FromUtf8(title));
}

void CWxHost::ShowMainWindow()
{
    if (m_bClosed || m_pFrame->IsShown())
        return;
    // A program that fixed no pixel format still gets a surface, for its input and its paints.
    if (!m_pCanvas)
        MakeCanvas(nullptr);
    // The first showing waits for the tasks posted before it: a full-screen request among them
    // (the start posts one) then reaches the window before the window manager first maps it,
    // and the window is mapped once in its final state instead of maximised, then without its
    // caption and menu, then full screen, with a repaint at each of those sizes. Their run was
    // asked for when they were posted; the showing follows it.
    m_bShowPending = true;
    if (m_tasks.Pending() > 0)
        ScheduleTasks();
    else
        FinishShow();
}

void CWxHost::FinishShow()
{
    if (!m_bShowPending)
        return;
    m_bShowPending = false;
    // Maximised before it is mapped, so that it is mapped once at its size; a window that went
    // full screen meanwhile stays so: maximising would undo it.
    if (!m_pFrame->IsFullScreen())
        m_pFrame->Maximize(true);
    if (m_pCanvas)
        m_pCanvas->Show();
    m_pFrame->Show();
    // The mapping goes to the X server now, so that the window manager places the window while
    // the program makes what its first paint needs.
    if (Display* pDisplay = wxGetX11Display())
        XFlush(pDisplay);
    if (Delivering())
        m_pEvents->OnShown();
    FocusCanvas();
}

void CWxHost::FocusCanvas()
{
    if (m_pCanvas && m_pCanvas->IsShown())
        m_pCanvas->SetFocus();
}

void CWxHost::SetFullScreen(bool bOn)
{
    Post([this, bOn]() { ApplyFullScreen(bOn); });
}

void CWxHost::ApplyFullScreen(bool bOn)
{
    if (m_pFrame->IsFullScreen() == bOn)
        return;
    // The window manager's full screen, which also keeps panels and docks off the window; wx
    // hides the menu bar with it and shows it again when it ends.
    m_pFrame->ShowFullScreen(bOn, wxFULLSCREEN_ALL);
    if (!bOn)
    {
        ShowPointer();
        m_pFrame->Maximize(true);
    }
}

void CWxHost::CloseMainWindow()
{
    Post(
        [this]()
        {
            // Under a modal window the close waits for it to end: the program's handler that
            // runs the modal window is still on the stack.
            if (!ModalWindows().empty())
                m_bCloseWaiting = true;
            else
                Close();
        });
}

void CWxHost::Close()
{
    if (m_bClosed || !m_pEvents)
        return;
    // Nothing more is delivered, nor run: the program lets its window go now.
    m_bClosed = true;
    m_bShowPending = false;
    m_tasks.Clear();
    m_pTimer->Stop();
    ReleasePointer();
    m_pEvents->OnClose();
    if (m_pCanvas)
        ReleaseIfCurrentOn(m_pCanvas);
    m_pFrame->Hide();
    // Only the main loop ends; it is not running yet while the program starts.
    wxEventLoopBase* pLoop = wxTheApp->GetMainLoop();
    if (pLoop && pLoop->IsRunning())
        wxTheApp->ExitMainLoop();
}

void CWxHost::OnFrameClose(wxCloseEvent& event)
{
    // The host decides when the frame goes: it stays until the host is destroyed.
    if (event.CanVeto())
        event.Veto();
    if (!Delivering())
        return;
    // Under a modal window the frame is disabled: the close request is refused, and the modal
    // window comes to the front to say why.
    if (!ModalWindows().empty())
    {
        ModalWindows().back()->Raise();
        return;
    }
    Close();
}

void CWxHost::OnFrameMenu(wxCommandEvent& event)
{
    const int nIndex = event.GetId() - kMenuIdBase;
    if (nIndex < 0 || nIndex >= static_cast<int>(m_menuCommands.size()))
    {
        event.Skip();
        return;
    }
    if (Delivering())
        m_pEvents->OnCommand(m_menuCommands[static_cast<std::size_t>(nIndex)]);
}

bool CWxHost::TakesDrops() const
{
    // Under a modal window the main window takes no input.
    return Delivering() && ModalWindows().empty();
}

bool CWxHost::OnFilesDropped(const wxArrayString& files)
{
    if (!TakesDrops())
        return false;
    // The names as the file system has them, whatever their encoding.
    std::vector<std::string> paths;
    for (const wxString& file : files)
        paths.emplace_back(static_cast<const char*>(file.fn_str()));
    // Delivered once the drop has been answered: the program may open a modal window on it,
    // and the drag's source waits for the answer until then.
    wxTheApp->CallAfter(
        [paths]()
        {
            if (g_pHost && g_pHost->TakesDrops())
                g_pHost->m_pEvents->OnDropFiles(paths);
        });
    return true;
}

void CWxHost::OnFrameActivate(wxActivateEvent& event)
{
    event.Skip();
    if (event.GetActive())
        FocusCanvas();
}

std::vector<MonitorInfo> CWxHost::Monitors() const
{
    // RandR's monitors, as the desktop arranges them (in device pixels, with the millimetres
    // each one claims).
    std::vector<MonitorInfo> list;
    Display* pDisplay = wxGetX11Display();
    if (!pDisplay)
        return list;
    int nCount = 0;
    XRRMonitorInfo* pInfo = XRRGetMonitors(pDisplay, DefaultRootWindow(pDisplay), True, &nCount);
    for (int i = 0; pInfo && i < nCount; ++i)
    {
        MonitorInfo m;
        if (pInfo[i].name != 0)
        {
            if (char* pszName = XGetAtomName(pDisplay, pInfo[i].name))
            {
                m.strName = pszName;
                XFree(pszName);
            }
        }
        m.nX = pInfo[i].x;
        m.nY = pInfo[i].y;
        m.nWidth = pInfo[i].width;
        m.nHeight = pInfo[i].height;
        m.nWidthMm = pInfo[i].mwidth;
        m.nHeightMm = pInfo[i].mheight;
        m.bPrimary = pInfo[i].primary != 0;
        list.push_back(m);
    }
    if (pInfo)
        XRRFreeMonitors(pInfo);
    // Without a primary output RandR marks no monitor; the first one is then the primary, as the
    // toolkit takes it.
    if (!list.empty() && std::none_of(list.begin(), list.end(),
                                      [](const MonitorInfo& m) { return m.bPrimary; }))
        list.front().bPrimary = true;
    return list;
}

int CWxHost::CurrentMonitor() const
{
    const std::vector<MonitorInfo> list = Monitors();
    if (m_nMonitor >= 0 && m_nMonitor < static_cast<int>(list.size()))
        return m_nMonitor;
    // The monitor that holds the middle of the main window.
    wxRect r = m_pFrame->GetScreenRect();
    double s = m_pFrame->GetContentScaleFactor();
    if (s <= 0.0)
        s = 1.0;
    const int cx = ToDevice(r.x + r.width / 2, s), cy = ToDevice(r.y + r.height / 2, s);
    for (std::size_t i = 0; i < list.size(); ++i)
    {
        const MonitorInfo& m = list[i];
        if (cx >= m.nX && cx < m.nX + m.nWidth && cy >= m.nY && cy < m.nY + m.nHeight)
            return static_cast<int>(i);
    }
    const auto primary = std::find_if(list.begin(), list.end(),
                                      [](const MonitorInfo& m) { return m.bPrimary; });
    return list.empty() ? -1 : static_cast<int>(primary == list.end() ? 0 : primary - list.begin());
}

void CWxHost::SetMonitor(int nIndex)
{
    const std::vector<MonitorInfo> list = Monitors();
    if (nIndex < 0 || nIndex >= static_cast<int>(list.size()))
        return;
    m_nMonitor = nIndex;
    PlaceOnMonitor();
}

void CWxHost::PlaceOnMonitor()
{
    // The window manager maximises and fills the monitor a window is on: the window goes to the
    // chosen monitor's corner first (wx places in logical pixels).
    const std::vector<MonitorInfo> list = Monitors();
    if (m_nMonitor < 0 || m_nMonitor >= static_cast<int>(list.size()))
        return;
    const MonitorInfo& m = list[static_cast<std::size_t>(m_nMonitor)];
    double s = m_pFrame->GetContentScaleFactor();
    if (s <= 0.0)
        s = 1.0;
    const bool bFull = m_pFrame->IsFullScreen();
    if (bFull)
        m_pFrame->ShowFullScreen(false, wxFULLSCREEN_ALL);
    if (m_pFrame->IsMaximized())
        m_pFrame->Maximize(false);
    m_pFrame->SetSize(static_cast<int>(std::lround(m.nX / s)), static_cast<int>(std::lround(m.nY / s)),
                      static_cast<int>(std::lround(m.nWidth / s / 2)),
                      static_cast<int>(std::lround(m.nHeight / s / 2)));
    if (bFull)
        m_pFrame->ShowFullScreen(true, wxFULLSCREEN_ALL);
    else if (m_pFrame->IsShown())
        m_pFrame->Maximize(true);
}

wxPoint CWxHost::ScreenSize() const
{
    if (m_nMonitor >= 0)
    {
        const std::vector<MonitorInfo> list = Monitors();
        if (m_nMonitor < static_cast<int>(list.size()))
        {
            const MonitorInfo& m = list[static_cast<std::size_t>(m_nMonitor)];
            return wxPoint(m.nWidth, m.nHeight);
        }
    }
    // The monitor the main window is on, the first one while it is nowhere yet.
    const int nDisplay = wxDisplay::GetFromWindow(m_pFrame);
    const wxDisplay display(nDisplay == wxNOT_FOUND ? 0U : static_cast<unsigned>(nDisplay));
    if (!display.IsOk())
        return wxPoint(0, 0);
    const wxRect r = display.GetGeometry();
    double s = display.GetScaleFactor();
    if (s <= 0.0)
        s = 1.0;
    return wxPoint(ToDevice(r.width, s), ToDevice(r.height, s));
}

std::int64_t CWxHost::MonotonicMs() const
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now() - m_start).count();
}

// --- the drawing surface ----------------------------------------------------------------------

const std::vector<GlxFormat>& CWxHost::Formats()
{
    if (!m_bFormatsListed)
    {
        m_bFormatsListed = true;
        m_formats = ListGlxFormats();
    }
    return m_formats;
}

std::vector<PIXELFORMATDESCRIPTOR> CWxHost::PixelFormats()
{
    std::vector<PIXELFORMATDESCRIPTOR> list;
    for (const GlxFormat& f : Formats())
        list.push_back(f.pfd);
    return list;
}

bool CWxHost::SetPixelFormat(int nFormat)
{
    const auto& formats = Formats();
    // A canvas fixes its visual when it is made: the surface takes a format once.
    if (m_pCanvas || nFormat < 1 || nFormat > static_cast<int>(formats.size()))
        return false;
    if (!MakeCanvas(&formats[static_cast<std::size_t>(nFormat) - 1]))
        return false;
    m_nPixelFormat = nFormat;
    return true;
}

bool CWxHost::MakeCanvas(const GlxFormat* pFormat)
{
    // The program hears of the surface's size once the call that made it has returned, not in
    // the middle of its own set-up.
    m_bMakingCanvas = true;
    HostCanvas* pCanvas = nullptr;
    if (pFormat)
    {
        wxGLAttributes attrs;
        BuildCanvasAttributes(*pFormat, attrs);
        pCanvas = new HostCanvas(m_pFrame, attrs);
    }
    else
    {
        pCanvas = new HostCanvas(m_pFrame);
    }
    if (!pCanvas->IsMade())
    {
        delete pCanvas;
        m_bMakingCanvas = false;
        return false;
    }
    // Hidden until the window is shown: realised, it gives GLX its window without being laid
    // out, drawn or mapped on the way.
    pCanvas->Hide();
    pCanvas->BindEvents();
    m_pCanvas = pCanvas;
    EnsureRealized(pCanvas);
    m_bMakingCanvas = false;
    wxTheApp->CallAfter(
        []()
        {
            if (g_pHost)
                g_pHost->NotifySize();
        });
    return true;
}

GlContext* CWxHost::CreateContext()
{
    if (!m_pCanvas || m_nPixelFormat == 0 || !EnsureRealized(m_pCanvas))
        return nullptr;
    auto pContext = std::make_unique<wxGLContext>(m_pCanvas);
    if (!pContext->IsOK() || !pContext->SetCurrent(*m_pCanvas))
        return nullptr;
    auto* pResult = new WxContext;
    pResult->pContext = std::move(pContext);
    pResult->hGlx = glXGetCurrentContext();
    m_contexts.push_back(pResult);
    m_bContextBound = true;
    return pResult;
}

void CWxHost::DeleteContext(GlContext* pContext)
{
    auto* pWxContext = static_cast<WxContext*>(pContext);
    const auto it = std::find(m_contexts.begin(), m_contexts.end(), pWxContext);
    if (it == m_contexts.end())
        return;
    m_contexts.erase(it);
    if (pWxContext->hGlx && pWxContext->hGlx == glXGetCurrentContext())
        if (Display* pDisplay = wxGetX11Display())
            glXMakeCurrent(pDisplay, 0, nullptr);
    delete pWxContext;
}

void CWxHost::SwapBuffers()
{
    // A canvas that never had a context current shows nothing; there is nothing to swap.
    if (m_pCanvas && m_bContextBound && m_pCanvas->GetXWindow() != 0)
        m_pCanvas->SwapBuffers();
}

void CWxHost::Invalidate()
{
    if (m_pCanvas)
        m_pCanvas->Refresh(false);
}

void CWxHost::NotifySize()
{
    if (!m_pCanvas || m_bMakingCanvas || !Delivering())
        return;
    const wxSize size = m_pCanvas->GetClientSize();
    const double s = ScaleOf(m_pCanvas);
    const int cx = ToDevice(size.x, s);
    const int cy = ToDevice(size.y, s);
    if (cx == m_nLastCx && cy == m_nLastCy)
        return;
    m_nLastCx = cx;
    m_nLastCy = cy;
    m_pCanvas->Refresh(false);
    m_pEvents->OnSize(cx, cy);
}

void CWxHost::OnCanvasSize(wxSizeEvent& event)
{
    event.Skip();
    NotifySize();
}

void CWxHost::OnCanvasPaint(wxPaintEvent& /*event*/)
{
    wxPaintDC dc(m_pCanvas); // wx requires it; it stays alive across the program's handler
    if (!Delivering())
        return;
    // Paints follow the posted tasks. GTK paints before wx's idle-time calls, so a paint that
    // finds tasks waiting gives way once: it comes back after they have run. The tasks are not
    // run from here, since a task may run a modal loop, and this is the middle of GTK's drawing.
    if (m_tasks.Pending() > 0 && !m_bPaintDeferred)
    {
        m_bPaintDeferred = true;
        ScheduleTasks();
        return;
    }
    m_bPaintDeferred = false;
    // Never a paint at a size the program has not heard of.
    NotifySize();
    if (Delivering())
        m_pEvents->OnPaint();
}

// --- input ------------------------------------------------------------------------------------

void CWxHost::OnKey(wxKeyEvent& event)
{
    const UINT nVirtKey = VirtualKeyOf(event);
    if (!Delivering() || nVirtKey == 0)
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
        m_keysPressedHere.insert(nVirtKey);
    else if (m_keysPressedHere.erase(nVirtKey) == 0)
        return;
    if (bDown)
        m_pEvents->OnKeyDown(nVirtKey, mods, 1);
    else
        m_pEvents->OnKeyUp(nVirtKey, 1);
    // Alt combinations and F10 go on to the menu bar's mnemonics, as system keys do; other keys
    // stay with the view (Tab and the arrows do not move the focus away).
    if (bDown && ((mods.bAlt && !mods.bControl) || nVirtKey == VK_F10))
        event.Skip();
}

void CWxHost::OnCanvasMouse(wxMouseEvent& event)
{
    ShowPointer();
    if (!Delivering())
        return;
    MouseAction action = MouseAction::Move;
    UINT nFlags = MouseFlags(event);
    const wxEventType type = event.GetEventType();
    // A double click is a second press: the program hears no double clicks.
    if (type == wxEVT_LEFT_DOWN || type == wxEVT_LEFT_DCLICK)
    {
        action = MouseAction::LeftDown;
        nFlags |= MK_LBUTTON;
    }
    else if (type == wxEVT_LEFT_UP)
    {
        action = MouseAction::LeftUp;
        nFlags &= ~MK_LBUTTON;
    }
    else if (type == wxEVT_RIGHT_DOWN || type == wxEVT_RIGHT_DCLICK)
    {
        action = MouseAction::RightDown;
        nFlags |= MK_RBUTTON;
    }
    else if (type == wxEVT_RIGHT_UP)
    {
        action = MouseAction::RightUp;
        nFlags &= ~MK_RBUTTON;
    }
    if ((action == MouseAction::LeftDown || action == MouseAction::RightDown) &&
        !m_pCanvas->HasFocus())
        m_pCanvas->SetFocus();
    // Relative to the canvas also during a capture, when the pointer may be far outside.
    const double s = ScaleOf(m_pCanvas);
    const wxPoint pos = event.GetPosition();
    POINT point;
    point.x = ToDevice(pos.x, s);
    point.y = ToDevice(pos.y, s);
    m_pEvents->OnMouse(action, nFlags, point);
}

void CWxHost::OnCanvasWheel(wxMouseEvent& event)
{
    if (!Delivering() || event.GetWheelAxis() != wxMOUSE_WHEEL_VERTICAL)
    {
        event.Skip();
        return;
    }
    const int nStep = event.GetWheelDelta() > 0 ? event.GetWheelDelta() : 120;
    const int nDelta = event.GetWheelRotation() * 120 / nStep;
    const double s = ScaleOf(m_pCanvas);
    const wxPoint pos = event.GetPosition();
    POINT point;
    point.x = ToDevice(pos.x, s);
    point.y = ToDevice(pos.y, s);
    m_pEvents->OnMouseWheel(MouseFlags(event), nDelta, point);
}

void CWxHost::CapturePointer()
{
    if (!m_pCanvas || m_bClosed)
        return;
    if (!m_pCanvas->HasCapture())
        m_pCanvas->CaptureMouse();
    m_bCaptured = true;
}

void CWxHost::ReleasePointer()
{
    const bool bCaptured = m_bCaptured;
    m_bCaptured = false;
    if (bCaptured && m_pCanvas && m_pCanvas->HasCapture())
        m_pCanvas->ReleaseMouse();
}

void CWxHost::OnCaptureLost(wxMouseCaptureLostEvent& /*event*/)
{
    // Another application or a grab took the mouse: the capture ends as ReleasePointer would,
    // and the events go by the pointer again.
    m_bCaptured = false;
}

void CWxHost::StartTimer(unsigned int nMs)
{
    if (m_bClosed)
        return;
    m_pTimer->Start(static_cast<int>(std::max(nMs, kMinTimerMs)), wxTIMER_CONTINUOUS);
}

void CWxHost::OnTimerTick()
{
    // In full screen the pointer leaves the presentation after a while without motion; the
    // dialogs keep theirs, and none is hidden while one is open.
    if (m_pCanvas && !m_bPointerHidden && m_pFrame->IsFullScreen() && ModalWindows().empty() &&
        MonotonicMs() - m_nLastMotionMs >= kPointerIdleMs)
    {
        m_pCanvas->SetCursor(wxCursor(wxCURSOR_BLANK));
        m_bPointerHidden = true;
    }
    if (Delivering())
        m_pEvents->OnTimer();
}

void CWxHost::ShowPointer()
{
    m_nLastMotionMs = MonotonicMs();
    if (!m_bPointerHidden || !m_pCanvas)
        return;
    m_pCanvas->SetCursor(wxNullCursor);
    m_bPointerHidden = false;
}

// --- modal windows ----------------------------------------------------------------------------

wxWindow* CWxHost::ModalParent() const
{
    if (!ModalWindows().empty())
        return ModalWindows().back();
    return m_pFrame;
}

template <typename F> auto CWxHost::Modal(F&& run) -> decltype(run())
{
    // A main window whose first showing still waits for posted tasks is shown now, before the
    // modal window: mapped after its dialog, it would take the focus and cover the dialog.
    FinishShow();
    // Keys held when a modal window opens are released into it, not into the view.
    m_keysPressedHere.clear();
    const auto result = run();
    // A close asked for while modal windows ran comes once the last of them has gone.
    if (m_bCloseWaiting && ModalWindows().empty())
    {
        m_bCloseWaiting = false;
        CloseMainWindow();
    }
    return result;
}

int CWxHost::MessageBox(const std::string& text, const std::string& caption, UINT nType)
{
    const std::string title = caption.empty() ? ToUtf8(wxTheApp->GetAppDisplayName()) : caption;
    wxWindow* pParent = ModalParent();
    return Modal([&]() { return RunMessageBox(pParent, text, title, nType); });
}

int CWxHost::FileDialog(const FileDialogRequest& request, std::string* pPath)
{
    wxWindow* pParent = ModalParent();
    std::string path;
    const int nResult = Modal([&]() { return RunFileChooser(pParent, request, &path); });
    *pPath = nResult == IDOK ? path : std::string();
    return nResult;
}

int CWxHost::ModalDialog(CDialog& dialog)
{
    wxWindow* pParent = ModalParent();
    return Modal([&]() { return RunTemplateDialog(pParent, dialog); });
}
} // namespace

std::unique_ptr<CDesktopHost> CreateWxHost(int& argc, char** argv, std::string* error)
{
    // The OpenGL driver allocates and frees some megabytes while it draws a frame. With glibc's
    // default trim threshold (raised only once a large block happens to be freed) the top of the
    // heap goes back to the system after each frame and is faulted in again during the next,
    // some 1500 page faults and 8 ms a frame at 1920 x 1080. A fixed threshold keeps it.
    UseProgramHeapSetting();
    std::string ignored;
    std::string& err = error ? *error : ignored;
    static bool s_bStarted = false;
    if (s_bStarted)
    {
        err = "the desktop host has been started already";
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
    // The caption of the message boxes until the program names itself (OpenSettings).
    wxTheApp->SetAppDisplayName("Halvren");
    // Toolkit messages go to standard error rather than into message boxes of their own.
    delete wxLog::SetActiveTarget(new wxLogStderr);
    return std::make_unique<CWxHost>();
}
