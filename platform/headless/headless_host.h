// The headless host: no display at all, for tests, scripts and --render.
//
// Implements: one main window as a plain record with the client size the caller sets; an EGL
// surfaceless OpenGL context drawing into a framebuffer object of that size; SwapBuffers copies
// the frame out (read back as RGBA, written as PNG by png_writer.h); posted tasks, paints and the
// timer delivered when the caller pumps or ticks (time is virtual: a tick is 100 ms); mouse, key,
// menu, dropped-file and close-box input from the caller; message boxes recorded (and echoed if
// asked); modal dialogs and file dialogs answered by callbacks the caller queues; settings kept
// in memory; a content scale, as on a HiDPI desktop (the caller speaks logical pixels and the
// program sees device pixels); faults injected into the pixel-format set-up.
// Lacks: real time, window-manager decorations, menus drawn on screen, palettes (no format needs
// one), pointer capture outside the window (there is no outside).
#pragma once

#include "host/dialog.h"
#include "host/host.h"
#include "platform/settings_store.h"
#include "platform/task_queue.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct HeadlessOptions
{
    // Sizes in logical pixels. The screen and client sizes, mouse positions and SetClientSize
    // and SetScreenSize are logical; the host turns them into device pixels (logical x
    // dContentScale, rounded), which is what the program gets from OnSize and ScreenWidth, and
    // what the frame buffer and LastFrame() hold, as a toolkit does on a HiDPI screen.
    int nScreenWidth = 1024;
    int nScreenHeight = 768;
    int nClientWidth = 1024;
    int nClientHeight = 768;
    double dContentScale = 1.0;     // device pixels per logical pixel
    bool bEchoMessageBoxes = false; // print each message box to standard output
    // Fault injection, for the failure paths of pixel-format set-up.
    bool bNoPixelFormats = false;             // the display offers no format at all
    bool bSetPixelFormatFails = false;        // fixing a format on a window fails
    bool bDescribeFailsAfterSetFails = false; // and the display then describes none
    // The desktop's monitors (logical pixels). None: one monitor, "headless", of the screen's size,
    // that claims no physical size. Given, the screen is the primary one's (or the first's) until
    // SetMonitor picks another.
    std::vector<MonitorInfo> monitors{};
};

struct HeadlessFrame
{
    int nWidth = 0;
    int nHeight = 0;
    std::vector<std::uint8_t> rgba; // rows top-down, 4 bytes a pixel
    bool bHasPixels = false;        // false when the window had no rendering context
    std::uint64_t nSerial = 0;      // counts swaps

    // Colour of client pixel (x, y), y downwards as in the window.
    struct Rgb
    {
        int r, g, b;
    };
    Rgb At(int x, int y) const;
};

struct MessageBoxRecord
{
    std::string strText;
    std::string strCaption;
    UINT nType;
};

// Answers the next modal dialog: set fields through the controls, then press buttons with
// CDialog::OnDialogCommand. A dialog still open afterwards ends as if Esc had been pressed.
using DialogAnswer = std::function<void(CDialog& dialog, CDialogControls& controls)>;

class CHeadlessHost : public CHost
{
public:
    explicit CHeadlessHost(const HeadlessOptions& options = HeadlessOptions());
    ~CHeadlessHost() override;
    CHeadlessHost(const CHeadlessHost&) = delete;
    CHeadlessHost& operator=(const CHeadlessHost&) = delete;

    // Settings kept in memory for this run.
    std::unique_ptr<CSettingsStore> OpenSettings(const std::string& company,
                                                 const std::string& appName);
    // Delivers the main window's events to 'events' from now on (null: to nobody).
    void Attach(CHostEvents* pEvents) { m_pEvents = pEvents; }
    // Attaches 'events', runs 'start' and pumps, then hands control to the driver (a script
    // player or the renderer) if there is one. Returns the exit code: 1 when 'start' fails.
    int Run(CHostEvents& events, const std::function<bool()>& start);

    // --- driving it -----------------------------------------------------------------------
    // Runs posted tasks and then paints, until nothing is left to do.
    void Pump();
    // Advances virtual time by nTicks x 100 ms, firing the timer when due, pumping after each.
    void Tick(int nTicks = 1);
    // Input to the main window (logical client pixels), each followed by Pump().
    void MouseDown(int x, int y, bool bRight = false);
    void MouseMove(int x, int y);
    void MouseUp(int x, int y, bool bRight = false);
    void MouseWheel(int nDelta, int x, int y);
    void KeyDown(UINT nVirtKey, const KeyModifiers& mods = KeyModifiers());
    void KeyUp(UINT nVirtKey, const KeyModifiers& mods = KeyModifiers());
    void Key(UINT nVirtKey, const KeyModifiers& mods = KeyModifiers()); // press and release
    void Command(UINT nID);                                             // a menu choice
    // Files dropped on the main window (their paths), followed by Pump().
    void DropFiles(const std::vector<std::string>& paths);
    void PressCloseBox();                                               // the close box
    void SetClientSize(int cx, int cy);
    void SetScreenSize(int cx, int cy);
    // Ends the run with this code (the first call decides).
    void Quit(int nExitCode);

    // --- what it shows ----------------------------------------------------------------------
    const HeadlessFrame& LastFrame() const { return m_lastFrame; }
    std::uint64_t SwapCount() const { return m_lastFrame.nSerial; }
    std::uint64_t PaintCount() const { return m_nPaints; }
    const std::vector<MessageBoxRecord>& MessageBoxes() const { return m_messageBoxes; }
    void QueueDialogAnswer(DialogAnswer answer) { m_dialogAnswers.push_back(std::move(answer)); }
    // The next file dialog gets this path (IDOK), or is cancelled when 'path' is empty.
    void QueueFileAnswer(std::string path) { m_fileAnswers.push_back(std::move(path)); }
    const std::vector<FileDialogRequest>& FileDialogs() const { return m_fileDialogs; }
    const std::vector<std::string>& DialogsShown() const { return m_dialogsShown; }
    bool QuitPosted() const { return m_bQuit; }
    int ExitCode() const { return m_nExitCode; }
    // The main window: its rectangle on the screen, whether it is shown, maximised, in full
    // screen, has its menu bar, and its title.
    RECT WindowRect() const { return m_rcWindow; }
    bool IsShown() const { return m_bShown; }
    bool IsMaximized() const { return m_bMaximized; }
    bool IsFullScreen() const { return m_bFullScreen; }
    bool HasMenuBar() const { return !m_menu.empty() && !m_bFullScreen; }
    // The menu bar's items (empty when it shows none).
    std::vector<MenuItem> MenuBar() const;
    const std::string& Title() const { return m_strTitle; }
    bool HasCapture() const { return m_bCapture; }
    // The timer's period in ms, 0 when it is not running.
    unsigned int TimerPeriod() const { return m_nTimerMs; }
    std::string GlRenderer() const;
    // Run() hands control to this driver (a script player), then returns the exit code.
    void SetDriver(std::function<void(CHeadlessHost&)> driver) { m_driver = std::move(driver); }

    // --- CHost --------------------------------------------------------------------------------
    void Post(std::function<void()> task) override;
    void Invalidate() override { m_bInvalid = true; }
    void StartTimer(unsigned int nMs) override;
    void CapturePointer() override { m_bCapture = true; }
    void ReleasePointer() override { m_bCapture = false; }
    std::vector<MonitorInfo> Monitors() const override;
    int CurrentMonitor() const override { return m_nMonitor; }
    void SetMonitor(int nIndex) override;
    int ScreenWidth() const override { return Device(m_options.nScreenWidth); }
    int ScreenHeight() const override { return Device(m_options.nScreenHeight); }
    // The virtual time that Tick advances.
    std::int64_t MonotonicMs() const override { return static_cast<std::int64_t>(m_nNowMs); }
    int MessageBox(const std::string& text, const std::string& caption, UINT nType) override;
    int FileDialog(const FileDialogRequest& request, std::string* pPath) override;
    int ModalDialog(CDialog& dialog) override;
    std::vector<PIXELFORMATDESCRIPTOR> PixelFormats() override;
    bool SetPixelFormat(int nFormat) override;
    int PixelFormat() const override { return m_nConfig + 1; }
    GlContext* CreateContext() override;
    void DeleteContext(GlContext* pContext) override;
    void SwapBuffers() override;
    void SetMenu(const std::vector<MenuItem>& menu) override { m_menu = menu; }
    void SetTitle(const std::string& title) override { m_strTitle = title; }
    void ShowMainWindow() override;
    void SetFullScreen(bool bOn) override;
    // Posted, like the close box the handler's caller would see; from outside a handler (a test
    // or a script) it takes effect at once.
    void CloseMainWindow() override;

    // Whether a rendering context is current on this thread.
    static bool HasCurrentContext();

private:
    struct Context;
    int Device(int nLogical) const; // logical pixels to device pixels
    bool PaintOne();
    // Runs a delivery to the program, counting how deep deliveries nest.
    template <typename F> void Deliver(F&& deliver);
    void Close();

    HeadlessOptions m_options;
    CHostEvents* m_pEvents = nullptr;
    CTaskQueue m_tasks;
    int m_nDepth = 0;
    bool m_bClosed = false;
    bool m_bInvalid = false;
    bool m_bShown = false;
    bool m_bMaximized = false;
    bool m_bFullScreen = false;
    int m_nMonitor = 0;                   // the monitor the window is on
    int m_nMonitorX = 0, m_nMonitorY = 0; // its origin (logical)
    bool m_bCapture = false;
    RECT m_rcWindow{};
    int m_nClientWidth = 0; // device pixels
    int m_nClientHeight = 0;
    std::vector<MenuItem> m_menu;
    std::string m_strTitle;
    unsigned int m_nTimerMs = 0;
    std::uint64_t m_nTimerDueMs = 0;
    int m_nConfig = -1; // index into the display's configs once a format is fixed
    Context* m_pContext = nullptr;
    bool m_bSetFailed = false;
    HeadlessFrame m_lastFrame;
    std::uint64_t m_nPaints = 0;
    std::uint64_t m_nNowMs = 0;
    std::vector<MessageBoxRecord> m_messageBoxes;
    std::deque<DialogAnswer> m_dialogAnswers;
    std::deque<std::string> m_fileAnswers;
    std::vector<FileDialogRequest> m_fileDialogs;
    std::vector<std::string> m_dialogsShown;
    bool m_bQuit = false;
    int m_nExitCode = 0;
    std::function<void(CHeadlessHost&)> m_driver;
    std::vector<PIXELFORMATDESCRIPTOR> m_formats;
    bool m_bFormatsListed = false;
};
