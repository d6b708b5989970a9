// Construction, defaults, commands and destruction of the view.
#include "app/resource.h"
#include "geometry/display_object.h"
#include "presentation/trial_record.h"
#include "view/halvren_view.h"

CHalvrenView::CHalvrenView(CHost& host, StartOptions options)
    : m_pHost(&host), m_startOptions(std::move(options))
{
    m_pUserExamples = m_startOptions.pExamples;
}

CHalvrenView::~CHalvrenView()
{
    ReleaseDisplayObjects();
    ClearTrials();
    delete[] m_pnSideFlags;
    m_pnSideFlags = nullptr;
    ReleaseLighting();
}

bool CHalvrenView::OnCmdMsg(UINT nID)
{
    switch (nID)
    {
    case ID_FILE_OPEN:
        OnFileOpen();
        return true;
    case ID_FULL_SCREEN:
        OnFullScreen();
        return true;
    case ID_PARAMETERS:
        OnParameters();
        return true;
    case ID_HELP_KEYS:
        OnHelpKeys();
        return true;
    case ID_SCREENSHOT:
        OnScreenshot();
        return true;
    case ID_APP_EXIT:
        // Noted for the session record; the application carries the command out.
        m_pszEnding = "exit";
        return false;
    default:
        return false;
    }
}

void CHalvrenView::InitProbe()
{
    m_dProbeRadiusCm = 0.5;
    m_vProbeBase.Set(0.0, 0.0, 0.0);
    m_vProbeTip.Set(0.0, 1.0, 0.0);
}

void CHalvrenView::ReleaseDisplayObjects()
{
    delete m_pOriginalMesh;
    m_pOriginalMesh = nullptr;
    delete m_pRecoveredMesh;
    m_pRecoveredMesh = nullptr;
}

void CHalvrenView::OnInitialUpdate()
{
    Host().Invalidate();

    // A new document leaves the trial list on the screen, and with it its session.
    RecordTrialEnded("new");
    EndSession("new");

    // The physical screen starts at the same size whatever the monitor; a pixel's size comes
    // from the whole screen's resolution, not from the window's.
    m_dScreenWidthCm = 28.7;
    m_dScreenHeightCm = 21.6;
    m_dCmPerPixelX = 28.7 / Host().ScreenWidth();
    m_dCmPerPixelY = 21.6 / Host().ScreenHeight();

    InitProbe();

    m_bLoading = false;
    m_dEdgeAdjStepCm = 0.05;
    m_dAngleAdjStepDeg = 0.2;
    m_bDragging = false;

    m_fViewDistanceCm = 100.0f;
    m_fComparisonSize = 0.75f;

    ClearTrials();

    m_dObjectDistanceCm = 50.0;
    delete[] m_pnSideFlags;
    m_pnSideFlags = nullptr;

    ReleaseDisplayObjects();
    m_pOriginalMesh = new CDisplayObject;
    m_pRecoveredMesh = new CDisplayObject;

    m_bDragEnabled = false;

    // The start state: the first real-object example.
    m_nMode = MODE_SET_2;
    m_nExample = 0;
    ComputeDatasetCentroids();
    SetUpRealExample();

    m_bAutoRotate = false;
    m_bShowImageObject = true;
    m_bShowPoints = true;

    SeedSideFlags();
    // The presentation starts once this handler and the frame's start-up have returned.
    Host().Post([this] { OnStartPresentation(); });
}

