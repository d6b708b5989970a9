// Construction, defaults, message map and destruction of the view.
#include "app/halvren_doc.h"
#include "app/resource.h"
#include "geometry/display_object.h"
#include "platform/window_host.h"
#include "presentation/trial_record.h"
#include "view/halvren_view.h"

IMPLEMENT_DYNCREATE(CHalvrenView)

namespace
{
POINT PointOf(LPARAM lParam) { return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }
} // namespace

CHalvrenView::CHalvrenView() : m_pHost(std::make_unique<CWindowHost>(this)) {}

CHalvrenView::~CHalvrenView()
{
    ReleaseDisplayObjects();
    ClearTrials();
    delete[] m_pnSideFlags;
    m_pnSideFlags = nullptr;
    ReleaseLighting();
}

CHalvrenDoc* CHalvrenView::GetDocument() const
{
    return static_cast<CHalvrenDoc*>(CView::GetDocument());
}

BOOL CHalvrenView::PreCreateWindow(CREATESTRUCT& cs) { return CView::PreCreateWindow(cs); }

void CHalvrenView::OnDraw(CDC* /*pDC*/)
{
    // Everything is drawn by the paint handler with OpenGL.
}

bool CHalvrenView::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    switch (message)
    {
    case WM_CREATE:
        *pResult = OnCreate(reinterpret_cast<LPCREATESTRUCT>(lParam));
        return true;
    case WM_SIZE:
        Default();
        OnSize(static_cast<UINT>(wParam), LOWORD(static_cast<std::uintptr_t>(lParam)),
               HIWORD(static_cast<std::uintptr_t>(lParam)));
        *pResult = 0;
        return true;
    case WM_ERASEBKGND:
        *pResult = OnEraseBkgnd(nullptr);
        return true;
    case WM_PAINT:
        // The paint validates the window, whatever it draws.
        GetBackend()->BeginPaint(this);
        OnPaint();
        GetBackend()->EndPaint(this);
        *pResult = 0;
        return true;
    case WM_DESTROY:
        OnDestroy();
        *pResult = 0;
        return true;
    case WM_TIMER:
        OnTimer(static_cast<UINT>(wParam));
        *pResult = 0;
        return true;
    case WM_RBUTTONDOWN:
        OnRButtonDown(static_cast<UINT>(wParam), PointOf(lParam));
        *pResult = 0;
        return true;
    case WM_LBUTTONDOWN:
        OnLButtonDown(static_cast<UINT>(wParam), PointOf(lParam));
        *pResult = 0;
        return true;
    case WM_MOUSEMOVE:
        OnMouseMove(static_cast<UINT>(wParam), PointOf(lParam));
        *pResult = 0;
        return true;
    case WM_LBUTTONUP:
        OnLButtonUp(static_cast<UINT>(wParam), PointOf(lParam));
        *pResult = 0;
        return true;
    case WM_KEYUP:
        OnKeyUp(static_cast<UINT>(wParam), LOWORD(static_cast<std::uintptr_t>(lParam)),
                HIWORD(static_cast<std::uintptr_t>(lParam)));
        *pResult = 0;
        return true;
    case WM_KEYDOWN:
        OnKeyDown(static_cast<UINT>(wParam), LOWORD(static_cast<std::uintptr_t>(lParam)),
                  HIWORD(static_cast<std::uintptr_t>(lParam)));
        *pResult = 0;
        return true;
    case WM_MOUSEWHEEL:
        *pResult = OnMouseWheel(LOWORD(wParam), static_cast<short>(HIWORD(wParam)), PointOf(lParam));
        return true;
    default:
        return CView::OnWndMsg(message, wParam, lParam, pResult);
    }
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
    case ID_APP_EXIT:
        // Noted for the session record; the application carries the command out.
        m_pszEnding = "exit";
        return false;
    default:
        return CView::OnCmdMsg(nID);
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
    CView::OnInitialUpdate();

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

