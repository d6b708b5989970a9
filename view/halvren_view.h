// The one view of the program: an OpenGL window that holds the whole presentation state (mode
// and example, the trial list, the two objects' rotations, the interaction state, the physical
// display geometry) and the GL resources of the window. Its methods are defined in the source
// files of the subsystem they belong to (view/, presentation/, scenes/).
#pragma once

#include "geometry/matrix3.h"
#include "geometry/vector3.h"
#include "host/host.h"
#include "platform/outline_font.h"
#include "platform/png_file.h"
#include "presentation/examples_file.h"
#include "presentation/session_log.h"
#include "presentation/start_options.h"
#include "view/frame_picture.h"
#include "view/palette.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

struct TrialRecord;
struct SetupValues;
struct TrialFileBytes;
class CDisplayObject;

// Presentation modes.
constexpr int MODE_TITLE_1 = 0;
constexpr int MODE_SET_1 = 1;
constexpr int MODE_TITLE_2 = 2;
constexpr int MODE_SET_2 = 3;

// Pane slots of the frame layout.
constexpr int PANE_TOP = 0;
constexpr int PANE_TITLE = 3;
constexpr int PANE_LEFT = 37;
constexpr int PANE_RIGHT = 39;

constexpr UINT VIEW_TIMER_ID = 0;
constexpr UINT VIEW_TIMER_MS = 100;
// Glyphs of the outline font compiled each tick until all are, once a frame has been shown.
constexpr unsigned GLYPHS_PER_TICK = 16;

class CHalvrenView
{
public:
    // The host is the view's window and everything around it; it outlives the view.
    explicit CHalvrenView(CHost& host, StartOptions options = StartOptions());
    ~CHalvrenView();
    CHalvrenView(const CHalvrenView&) = delete;
    CHalvrenView& operator=(const CHalvrenView&) = delete;

    // The document is new (or named on the command line): the presentation starts over.
    void OnInitialUpdate();
    // The pixel format this window asks for: colour, depth and double-buffer choices.
    virtual void GetPixelFormatRequest(int& nColourChoice, int& nDepthChoice, int& bDoubleBuffer);

    // --- window set-up and life ---------------------------------------------------------------
    // The window exists: its pixel format, palette, rendering context, GL state and timer.
    int OnCreate();
    // The main window is being mapped: the rendering context, the GL state and the font.
    void OnShown();
    bool SetupPixelFormat();
    void CreateRGBPalette();
    void InitGL();
    void BuildOutlineFont();
    void OnSize(UINT nType, int cx, int cy);
    void OnDestroy();
    void OnPaint();
    void InitProbe();

    // --- frame composition ------------------------------------------------------------------
    // The title is taken as it stands, so a scene's per-frame titles cost no allocation.
    void SetupPane(int nSlot, const char* pszTitle);
    // The viewport, frustum and model-view of an object pane whose content lies dDepth cm in
    // front of the eye: the pane slots of SetupPane, except that the title slot is unshifted.
    void SetupObjectPane(int nSlot, double dDepth);
    void DrawOutlineText(float x, float y, float z, const char* pszText);
    void DrawTitleCard1();
    void DrawTitleCard2();
    // --- the presentation's steps and its input
    // ---------------------------------------------------
    void OnRButtonDown(UINT nFlags, POINT point);
    void SetUpTrialExample(const TrialRecord& record);
    void PlaceObjectRects(int nSideFlag);
    // The side flag of the example on screen: the current trial's in a trial example, else 1
    // (object 0 on the left).
    int CurrentSideFlag() const;
    // The S key: the example on screen back to how it started.
    void RestoreStartOrientation();
    void OnTimer(UINT nIDEvent);
    // Turns the objects as dTicks timer ticks of auto-rotation would (a fraction of a tick
    // turns by that fraction of the tick's rotation about the same axis), when it is on.
    void AutoRotateBy(double dTicks);
    void OnLButtonDown(UINT nFlags, POINT point);
    void OnMouseMove(UINT nFlags, POINT point);
    void OnLButtonUp(UINT nFlags, POINT point);
    void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    BOOL OnMouseWheel(UINT nFlags, short zDelta, POINT point);
    void OnFullScreen();

    // --- recovery examples: display objects, fitting, the scene --------------------------------
    bool BuildDisplayObject(CDisplayObject* pObject);
    void InsetEdgePoints(const CVector3& p1, const CVector3& p2, const CVector3& centre,
                         CVector3& o1, CVector3& o2) const;
    void FitExampleObjects(const TrialRecord& record);
    void MeasureImageExtents(const TrialRecord& record, double extentsOriginal[4],
                             double extentsRecovered[4]) const;
    void ComputeBoxCentroids();
    void DrawRecoveryExampleScene();
    void DrawDisplayObject(CDisplayObject* pObject, int nSlot, CMatrix3 matRotation);

    // --- real-object examples -----------------------------------------------------------------
    void DrawRealObjectScene();
    void DrawRealObjectMesh(int nSlot, CMatrix3 matRotation);
    void DrawImagePoints(int nSlot);
    void DrawRecoveredPoints(int nSlot, CMatrix3 matRotation);
    void ComputeDatasetCentroids();
    void SetUpRealExample();
    // How many real-object examples the chain shows: the examples file's, else the six built-in.
    int RealExampleCount() const;
    // The examples file's example on the screen, or null when the built-in ones are shown.
    const UserExample* CurrentUserExample() const;
    void DrawUserMesh(int nSlot, const UserExample& example, CMatrix3 matRotation);
    // Of a closed mesh drawn turned by matRotation, the triangles culling keeps (and those too
    // near edge-on to tell), in their order.
    const std::vector<std::uint32_t>& FacingTriangles(const UserExample& example,
                                                      const CMatrix3& matRotation);
    // The image pane's mesh, first in the frame: its picture, taken when the example or the
    // pane's set-up has changed since the last.
    void DrawUserImageMesh(const UserExample& example);
    // The same triangles, one begin/end pair each (the benchmark's and the tests' reference).
    void DrawUserMeshImmediate(int nSlot, const UserExample& example, CMatrix3 matRotation);
    void DrawUserImagePoints(int nSlot, const UserExample& example);
    void DrawUserCloud(int nSlot, const UserExample& example, CMatrix3 matRotation);
    // Where pixel (0, 0) of the image lies on the image plane and the cm a pixel, x and y: the
    // example's own placement, else the image points' box fitted to the mesh's image there.
    void UserImagePlacement(const UserExample& example, double offset[2], double scale[2]) const;
    // Reads the examples file at 'path' and, when it is good, shows its first example in place
    // of the examples before. A file that cannot be read changes nothing and says why.
    bool InstallExamplesFile(const std::string& path);

    // --- the help overlay and the screenshot key ---------------------------------------------
    // F1 or ?: the help overlay on or off. It is drawn over the frame, never into a screenshot.
    void OnHelpKeys();
    void DrawHelpOverlay();
    // The overlay's box in client pixels (y downwards), and the height of one of its lines.
    RECT HelpOverlayRect() const;
    int HelpLineHeight() const;
    // F12: the next frame, as the presentation draws it without the overlay, is saved as a PNG
    // in the pictures folder.
    void OnScreenshot();
    // In the paint, before the overlay and the swap: reads the frame back and posts its saving.
    void TakePendingScreenshot();
    // Writes the picture as NAME_YYYY-MM-DD_HHMMSS.png in the pictures folder's Halvren folder,
    // never over a file; says where on standard error, or why not in a message box.
    void SaveScreenshot(const PngPicture& picture, const PngText& text, const std::string& name);
    // The screen on show as --render names its picture, without the extension ("real-3").
    std::string ScreenName() const;
    bool m_bHelpShown = false;
    // While a vector figure of the frame is made: each title goes here as text (the pen at its
    // start, one model unit an em) instead of being drawn as glyphs.
    std::function<void(const char* pszText)> m_onVectorText;
    // And each line strip of a display object (its vertices turned), to be drawn as far as it is
    // not hidden in the frame on the screen, instead of being drawn whole.
    std::function<void(const CVector3* pVertices, int nCount)> m_onVectorLineStrip;
    // F12 presses not yet painted: each gets a file of its own.
    int m_nScreenshotsPending = 0;

    // The viewing geometry of the frame on screen, as named values (for snapshots).
    std::vector<std::pair<std::string, std::string>> DescribeFrame() const;
    // Posted by OnInitialUpdate: installs the trial list the presentation starts with.
    void OnStartPresentation();
    bool OnCmdMsg(UINT nID);

    // --- trial lists ------------------------------------------------------------------------
    void AppendBuiltInTrials();
    void ClearTrials();
    void MakeSideFlags();
    void StartTrialRun();
    void OnFileOpen();
    // Opens the file at 'path' as File > Open does with the file chosen: an examples file
    // (.hvx) or a trial file, read whole; a refused one changes nothing and says why.
    bool OpenFile(const std::string& path);
    // Reads the trial file at 'path' and, when it is good, installs it as File > Open does:
    // the subject dialog, the side flags, the trial run. A file that cannot be read changes
    // nothing and says why in a message box.
    bool InstallTrialFile(const std::string& path);
    // Puts the presentation on the first example of the trial list just installed.
    void ShowFirstTrial();
    // Seeds the side-flag generator from the time, or from the command line's seed; returns the
    // seed.
    unsigned int SeedSideFlags() const;

    // --- the record of a session with a subject ----------------------------------------------
    // A trial list installed with a subject begins a session (its trial file's path and bytes);
    // every trial shown is one row, ended by how it was left; the session ends when the list is.
    void BeginSession(const std::string& path, const TrialFileBytes& bytes);
    void RecordTrialShown();
    void RecordTrialEnded(const char* pszHow);
    void EndSession(const char* pszHow);

    // --- the physical set-up -----------------------------------------------------------------
    // ID_PARAMETERS: the parameters dialog on the current values; its OK hands them back.
    void OnParameters();
    // The eight values of the set-up in use, as the parameters dialog shows them.
    SetupValues CurrentSetup() const;
    // Takes the eight values as the dialog's OK hands them over: the screen size in cm, the
    // steps and the probe radius; the probe tip moved along the probe's direction to the new
    // length; the view distance and comparison size; the size of a screen pixel from the new
    // screen size and the screen's resolution, read again. The panes follow at the next paint.
    void ApplyParameters(const SetupValues& values);

    // --- the calibration screen --------------------------------------------------------------
    // F2 (or --calibrate) begins it over the screen the presentation is on; Enter ends it keeping
    // the set-up the arrow keys made, Esc restoring the one it began with.
    void BeginCalibration();
    void EndCalibration(bool bKeep);
    bool Calibrating() const { return m_bCalibrating; }
    // Keys before the accelerators: true when the calibration took the key.
    bool OnCalibrationKeyDown(UINT nVirtKey, const KeyModifiers& mods);
    bool OnCalibrationKeyUp(UINT nVirtKey);
    void DrawCalibrationScreen();
    // The monitor the presentation is on, in 'monitors' (null when none is known).
    const MonitorInfo* MonitorInUse(std::vector<MonitorInfo>& monitors) const;
    // One line on standard error when the set-up differs from the size the monitor reports, or
    // its pixels are not square; said again only when that changes.
    void ReportSetupAgainstMonitor();
    std::string m_strSetupNote;
    bool m_bCalibrating = false;
    SetupValues m_calibrationStart;

    // --- state (in declaration order) -----------------------------------------------------------
    std::vector<const TrialRecord*> m_arrTrials;
    CDisplayObject* m_pOriginalMesh = nullptr;
    CDisplayObject* m_pRecoveredMesh = nullptr;
    bool m_bShowImageObject = false;
    bool m_bShowPoints = false;
    double m_dObjectDistanceCm = 0.0;
    CVector3 m_vWork[16];
    CVector3 m_vWorkCentroid[3];
    double m_dEdgeInsetCm = 0.0;
    std::int32_t m_nTrial = 0;
    std::int32_t* m_pnSideFlags = nullptr;
    CMatrix3 m_matObjectRot[2];
    RECT m_rcObject[2];
    CMatrix3 m_matStart;
    std::int32_t m_nDragObject = 0;
    bool m_bDragEnabled = false;
    bool m_bAutoRotate = false;
    std::int32_t m_nClientWidth = 0;
    std::int32_t m_nClientHeight = 0;
    double m_dScreenWidthCm = 0.0;
    double m_dScreenHeightCm = 0.0;
    double m_dCmPerPixelX = 0.0;
    double m_dCmPerPixelY = 0.0;
    double m_dProbeRadiusCm = 0.0;
    CVector3 m_vProbeBase;
    CVector3 m_vProbeTip;
    POINT m_ptDragLast;
    unsigned int m_nFontListBase = 0;
    GLYPHMETRICSFLOAT m_agmf[256] = {};
    // The face the lists are compiled from, open until the last of them is compiled.
    COutlineFont m_outlineFont;
    bool m_bFrameShown = false; // a frame has been swapped
    // Whether the font lists hold glyphs. Without any font to build them from, text is skipped
    // (after one warning) and everything else is drawn.
    bool m_bOutlineFontUsable = false;
    std::string m_strSubject;
    bool m_bLoading = false;
    double m_dEdgeAdjStepCm = 0.0;
    double m_dAngleAdjStepDeg = 0.0;
    bool m_bDragging = false;
    float m_fViewDistanceCm = 0.0f;
    float m_fComparisonSize = 0.0f;
    bool m_bRandomSides = false;
    // Set once the presentation's first start has taken the command line's trial file.
    bool m_bStartOptionsTaken = false;
    // The seed that the side flags of the current list were drawn from.
    unsigned int m_nSideSeed = 0;
    // The session being recorded (null when none), the row of the trial on the screen, and how
    // the program is about to end (Esc and File > Exit: "exit"; otherwise the window was closed).
    std::unique_ptr<CSessionLog> m_pSessionLog;
    SessionTrialRow m_sessionRow;
    bool m_bSessionTrialOpen = false;
    std::int64_t m_nSessionStartMs = 0;
    int m_nSessionTrials = 0;
    const char* m_pszEnding = nullptr;
    std::int32_t m_nExample = 0;
    CVector3 m_vRealObjectCentroid;
    CVector3 m_vRecoveredCentroid[6];
    float* m_pfLightPosition = nullptr;
    float* m_pfLightAmbient = nullptr;
    float* m_pfLightDiffuse = nullptr;
    float* m_pfLightSpecular = nullptr;
    float* m_pfMatAmbient = nullptr;
    float* m_pfMatDiffuse = nullptr;
    float* m_pfMatSpecular = nullptr;
    float* m_pfMatShininess = nullptr;
    std::int32_t m_nMode = 0;
    CPalette m_cPalette;
    GlContext* m_hRC = nullptr;
    // A pixel format is set and the context waits for the window's showing.
    bool m_bContextWanted = false;
    // The real-object examples of an examples file in place of the built-in ones (null: none).
    std::shared_ptr<const UserExampleSet> m_pUserExamples;
    CFramePicture m_userImageMesh;
    // The triangles of a closed user mesh that face the eye in the frame being drawn.
    std::vector<std::uint32_t> m_arrFacingIndices;
    // Where the image of the user's example on the screen lies (see UserImagePlacement).
    double m_dUserImageOffset[2] = {0.0, 0.0};
    double m_dUserImageScale[2] = {1.0, 1.0};

    // What the view asks of the program around it: its window, the screen, dialogs, OpenGL.
    CHost& Host() const { return *m_pHost; }
    // Asks for a paint of the whole view.
    void Invalidate() { m_pHost->Invalidate(); }
    // How this run started (the command line's seed, trial file, data folder ...).
    const StartOptions& Options() const { return m_startOptions; }

private:
    void ReleaseLighting();
    void ReleaseDisplayObjects();
    // The eight lighting arrays live in one block owned by the view.
    float* m_pfLightingBlock = nullptr;
    CHost* m_pHost;
    StartOptions m_startOptions;
};
