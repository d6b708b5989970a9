// Headless backend: no display at all.
//
// Implements: windows as plain records with the client size the caller sets; an EGL surfaceless
// OpenGL context per view drawing into a framebuffer object of that size; SwapBuffers copies
// the frame out (read back as RGBA, written as PNG by png_writer.h); posted messages, paints and
// timers delivered when the caller pumps or ticks (time is virtual: a tick is 100 ms); mouse,
// key and command input from the caller; message boxes recorded (and echoed if asked); modal
// dialogs and file dialogs answered by callbacks the caller queues; settings kept in memory; a
// content scale, as on a HiDPI desktop: the caller speaks logical pixels and the view sees device
// pixels.
// Lacks: real time, window-manager decorations, menus drawn on screen, palettes (no format needs
// one), multiple monitors.
#pragma once

#include "platform/backend.h"
#include "platform/input.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CFrameWnd;
class CView;
class CDialogControls;

struct HeadlessOptions
{
    // Sizes in logical pixels. The screen and client sizes, mouse positions and SetClientSize
    // and SetScreenSize are logical; the backend turns them into device pixels (logical x
    // dContentScale, rounded), which is what the view gets from GetClientRect, WM_SIZE and
    // GetSystemMetrics, and what the frame buffer and LastFrame() hold, as a toolkit does on a
    // HiDPI screen.
    int nScreenWidth = 1024;
    int nScreenHeight = 768;
    int nClientWidth = 1024;
    int nClientHeight = 768;
    double dContentScale = 1.0; // device pixels per logical pixel
    bool bEchoMessageBoxes = false; // print each message box to standard output
    // Fault injection, for the failure paths of pixel-format set-up.
    bool bNoPixelFormats = false;     // the display offers no format at all
    bool bSetPixelFormatFails = false; // fixing a format on a window fails
    bool bDescribeFailsAfterSetFails = false; // and the display then describes none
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

class CHeadlessBackend : public CBackend
{
public:
    explicit CHeadlessBackend(const HeadlessOptions& options = HeadlessOptions());
    ~CHeadlessBackend() override;

    // --- driving it -----------------------------------------------------------------------
    // Delivers posted messages and then paints, until nothing is left to do.
    void Pump();
    // Advances virtual time by nTicks x 100 ms, firing due timers, pumping after each.
    void Tick(int nTicks = 1);
    // Input to the main frame's active view (logical client pixels), each followed by Pump().
    void MouseDown(int x, int y, bool bRight = false);
    void MouseMove(int x, int y);
    void MouseUp(int x, int y, bool bRight = false);
    void MouseWheel(int nDelta, int x, int y);
    void KeyDown(UINT nVirtKey, const KeyModifiers& mods = KeyModifiers());
    void KeyUp(UINT nVirtKey, const KeyModifiers& mods = KeyModifiers());
    void Key(UINT nVirtKey, const KeyModifiers& mods = KeyModifiers()); // press and release
    void Command(UINT nID);  // a menu choice on the main frame
    void CloseMainWindow();  // the close box
    void SetClientSize(int cx, int cy);
    void SetScreenSize(int cx, int cy);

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
    // A window's rectangle on the screen.
    RECT WindowRect(const CWnd* pWnd) const;
    bool HasMenuBar(const CWnd* pWnd) const;
    // Whether a frame is in full screen.
    bool IsFullScreen(const CWnd* pWnd) const;
    std::string GlRenderer() const;
    // The period of pWnd's timer nIDEvent in ms, 0 when it is not running.
    UINT TimerPeriod(const CWnd* pWnd, UINT nIDEvent) const;
    // Run() hands control to this driver (a script player), then returns the exit code.
    void SetDriver(std::function<void(CHeadlessBackend&)> driver) { m_driver = std::move(driver); }

    // --- CBackend ----------------------------------------------------------------------------
    const char* Name() const override { return "headless"; }
    // The virtual time that Tick advances.
    std::int64_t MonotonicMs() override { return static_cast<std::int64_t>(m_nNowMs); }
    std::unique_ptr<CSettingsStore> OpenSettings(const std::string& company,
                                                 const std::string& appName) override;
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
    void Validate(CWnd* pWnd) override;
    void BeginPaint(CWnd* pWnd) override;
    void EndPaint(CWnd* pWnd) override;
    void UpdateWindow(CWnd* pWnd) override;
    bool SetTimer(CWnd* pWnd, UINT nIDEvent, UINT nElapseMs) override;
    bool KillTimer(CWnd* pWnd, UINT nIDEvent) override;
    void SetCapture(CWnd* pWnd) override;
    void ReleaseCapture() override;
    void RequestDelivery() override {}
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

private:
    struct Window;
    struct Context;
    Window* Data(const CWnd* pWnd) const;
    CWnd* InputTarget() const;
    bool IsShown(const CWnd* pWnd) const;
    bool PaintOne();
    int Device(int nLogical) const; // logical pixels to device pixels

    HeadlessOptions m_options;
    std::vector<CWnd*> m_windows; // in creation order
    std::vector<Context*> m_contexts;
    Context* m_pCurrent = nullptr;
    CWnd* m_pCurrentWnd = nullptr;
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
    std::function<void(CHeadlessBackend&)> m_driver;
    mutable std::vector<PIXELFORMATDESCRIPTOR> m_formats;
    mutable bool m_bFormatsListed = false;
};
