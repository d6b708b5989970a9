// Between right clicks: the timer turns both objects when auto-rotation is on and asks for a
// repaint on every tick; a left-button drag turns one object; keys switch auto-rotation and the
// image pane's layers, restore the start orientation or close the window.
#include "app/resource.h"
#include "view/halvren_view.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double AUTO_ROTATE_STEP_DEG = 5.0;
}

void CHalvrenView::OnTimer(UINT /*nIDEvent*/)
{
    // The glyphs no frame has drawn yet, a few each tick once a frame has been shown: the start
    // does not wait for them, no tick stops the program for long, and a later text rarely
    // waits for its glyphs.
    if (m_bFrameShown && !m_outlineFont.Complete())
        m_outlineFont.CompileSome(GLYPHS_PER_TICK);
    if ((m_nMode == MODE_SET_1 || m_nMode == MODE_SET_2) && m_bAutoRotate)
    {
        CMatrix3 rz, ry, rx;
        rz.SetAxisRotation(ROTATE_Z, AUTO_ROTATE_STEP_DEG);
        ry.SetAxisRotation(ROTATE_Y, AUTO_ROTATE_STEP_DEG);
        rx.SetAxisRotation(ROTATE_X, AUTO_ROTATE_STEP_DEG);
        const CMatrix3 step = rz * ry * rx;
        if (m_bDragging)
        {
            CMatrix3& other = m_matObjectRot[1 - m_nDragObject];
            other = step * other;
        }
        else
        {
            m_matObjectRot[0] = step * m_matObjectRot[0];
            m_matObjectRot[1] = step * m_matObjectRot[1];
            if (m_bSessionTrialOpen)
                m_sessionRow.nAutoRotateMs += VIEW_TIMER_MS;
        }
    }
    Host().Invalidate();
}

void CHalvrenView::AutoRotateBy(double dTicks)
{
    if (!((m_nMode == MODE_SET_1 || m_nMode == MODE_SET_2) && m_bAutoRotate))
        return;
    CMatrix3 rz, ry, rx;
    rz.SetAxisRotation(ROTATE_Z, AUTO_ROTATE_STEP_DEG);
    ry.SetAxisRotation(ROTATE_Y, AUTO_ROTATE_STEP_DEG);
    rx.SetAxisRotation(ROTATE_X, AUTO_ROTATE_STEP_DEG);
    const CMatrix3 s = rz * ry * rx;
    // The tick's rotation as an axis and an angle, the angle scaled (Rodrigues' formula).
    const double dAngle =
        std::acos(std::clamp((s.m[0][0] + s.m[1][1] + s.m[2][2] - 1.0) / 2.0, -1.0, 1.0));
    double ax = s.m[2][1] - s.m[1][2];
    double ay = s.m[0][2] - s.m[2][0];
    double az = s.m[1][0] - s.m[0][1];
    const double dNorm = std::sqrt(ax * ax + ay * ay + az * az);
    if (dNorm <= 0.0)
        return;
    ax /= dNorm;
    ay /= dNorm;
    az /= dNorm;
    const double a = dAngle * dTicks;
    const double c = std::cos(a);
    const double sn = std::sin(a);
    const double t = 1.0 - c;
    const CMatrix3 step(t * ax * ax + c, t * ax * ay - sn * az, t * ax * az + sn * ay,
                        t * ax * ay + sn * az, t * ay * ay + c, t * ay * az - sn * ax,
                        t * ax * az - sn * ay, t * ay * az + sn * ax, t * az * az + c);
    m_matObjectRot[0] = step * m_matObjectRot[0];
    m_matObjectRot[1] = step * m_matObjectRot[1];
    Host().Invalidate();
}

void CHalvrenView::OnLButtonDown(UINT /*nFlags*/, POINT point)
{
    if (!m_bDragEnabled)
        return;
    int nObject = 0;
    if (PtInRect(&m_rcObject[0], point))
        nObject = 0;
    else if (PtInRect(&m_rcObject[1], point))
        nObject = 1;
    else
        return;
    m_ptDragLast = point;
    m_bDragging = true;
    Host().CapturePointer();
    m_nDragObject = nObject;
}

void CHalvrenView::OnMouseMove(UINT /*nFlags*/, POINT point)
{
    if (m_bDragging)
    {
        // One degree per pixel: across turns about y, down turns about x.
        const int dx = point.x - m_ptDragLast.x;
        const int dy = point.y - m_ptDragLast.y;
        CMatrix3 ry, rx;
        ry.SetAxisRotation(ROTATE_Y, dx);
        rx.SetAxisRotation(ROTATE_X, dy);
        CMatrix3& rotation = m_matObjectRot[m_nDragObject];
        const CMatrix3 turn = ry * rx;
        rotation = turn * rotation;
        if (m_bSessionTrialOpen)
            m_sessionRow.dDragDeg[m_nDragObject] += RotationAngleDeg(turn);
        m_ptDragLast = point;
    }
}

void CHalvrenView::OnLButtonUp(UINT /*nFlags*/, POINT /*point*/)
{
    if (m_bDragging)
        m_bDragging = false;
    Host().ReleasePointer();
}

void CHalvrenView::OnKeyUp(UINT nChar, UINT /*nRepCnt*/, UINT /*nFlags*/)
{
    switch (nChar)
    {
    case VK_ESCAPE:
        // Esc first takes the help overlay away; only without it does it end the program.
        if (m_bHelpShown)
        {
            m_bHelpShown = false;
            Invalidate();
            break;
        }
        m_pszEnding = "exit";
        Host().CloseMainWindow();
        break;
    case VK_RETURN:
        m_bAutoRotate = true;
        break;
    case VK_PAUSE:
        m_bAutoRotate = false;
        break;
    case 'I':
        m_bShowImageObject = !m_bShowImageObject;
        m_sessionRow.nKeyI += m_bSessionTrialOpen ? 1 : 0;
        break;
    case 'C':
        m_bShowPoints = !m_bShowPoints;
        m_sessionRow.nKeyC += m_bSessionTrialOpen ? 1 : 0;
        break;
    case 'S':
        RestoreStartOrientation();
        m_sessionRow.nKeyS += m_bSessionTrialOpen ? 1 : 0;
        break;
    default:
        break;
    }
}

void CHalvrenView::OnKeyDown(UINT /*nChar*/, UINT /*nRepCnt*/, UINT /*nFlags*/)
{
    // Keys act when they are released.
}

BOOL CHalvrenView::OnMouseWheel(UINT /*nFlags*/, short /*zDelta*/, POINT /*point*/)
{
    // The wheel has no function in the view.
    return TRUE;
}

void CHalvrenView::OnFullScreen()
{
    Host().SetFullScreen(true);
}
