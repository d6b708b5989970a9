// The recovery-example scene: one frame of a trial list's example. The top pane ("2D Image")
// shows the original object in its start orientation, the two lower panes the original and the
// recovered object as the viewer turns them, on the sides the trial's side flag chooses; the
// titles stay where they are whatever the sides. Lighting is off, so the white edge strips and
// the black occluders of the display objects show as a flat hidden-line drawing. Every vertex is
// turned on the processor; the model-view matrix only holds the objects' distance.
#include "geometry/display_object.h"
#include "view/halvren_view.h"

#include <GL/gl.h>

#include <cstdio>

namespace
{
// Viewport, true-to-size frustum and model-view of an object pane whose content lies dDepth
// centimetres in front of the eye. The viewport has the client area's size and is shifted so that
// the pane's centre falls where the pane belongs, as the titles' panes are; OpenGL clips what
// reaches past the window.
void SetUpObjectPane(const CHalvrenView& view, int nSlot, double dDepth)
{
    const int w = view.m_nClientWidth;
    const int h = view.m_nClientHeight;
    int x0 = 0;
    int y0 = 0;
    switch (nSlot)
    {
    case PANE_TOP:
        y0 = h / 4;
        break;
    case PANE_LEFT:
        x0 = -(w / 4);
        y0 = -(h / 8);
        break;
    case PANE_RIGHT:
        x0 = w / 4;
        y0 = -(h / 8);
        break;
    default:
        break;
    }
    glViewport(x0, y0, w, h);

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    const double a = w * view.m_dCmPerPixelX / (2.0 * view.m_fViewDistanceCm);
    const double b = h * view.m_dCmPerPixelY / (2.0 * view.m_fViewDistanceCm);
    glFrustum(-a, a, -b, b, 1.0, 1000.0);

    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslated(0.0, 0.0, -dDepth);
}
} // namespace

void CHalvrenView::DrawRecoveryExampleScene()
{
    // Flat colours for the whole frame; the real-object scene turns the light on again.
    glDisable(GL_LIGHTING);

    // A non-zero side flag puts the original object on the left. A trial number outside the
    // list has no flag; it reads as the standard sides rather than past the end of the flags.
    const bool bHasFlag =
        m_pnSideFlags && m_nTrial >= 0 && static_cast<std::size_t>(m_nTrial) < m_arrTrials.size();
    const bool bOriginalLeft = !bHasFlag || m_pnSideFlags[m_nTrial] != 0;

    if (m_pOriginalMesh)
    {
        DrawDisplayObject(m_pOriginalMesh, PANE_TOP, m_matStart);
        DrawDisplayObject(m_pOriginalMesh, bOriginalLeft ? PANE_LEFT : PANE_RIGHT,
                          m_matObjectRot[0]);
    }
    if (m_pRecoveredMesh)
        DrawDisplayObject(m_pRecoveredMesh, bOriginalLeft ? PANE_RIGHT : PANE_LEFT,
                          m_matObjectRot[1]);

    // The trial list is numbered in groups of six: object number and view number.
    char title[64];
    std::snprintf(title, sizeof title, "Original Object %d-%d", m_nTrial / 6 + 1, m_nTrial % 6 + 1);
    SetupPane(PANE_RIGHT, "Recovered Object");
    SetupPane(PANE_LEFT, title);
    SetupPane(PANE_TOP, "2D Image");
}

void CHalvrenView::DrawDisplayObject(CDisplayObject* pObject, int nSlot, CMatrix3 matRotation)
{
    if (!pObject)
        return;
    SetUpObjectPane(*this, nSlot, m_dObjectDistanceCm);
    glColor3f(1.0f, 1.0f, 1.0f);

    // The object turns about the model origin; normals are turned as stored, not normalised.
    for (const CPrimitiveNode* pNode = pObject->m_pNext; pNode; pNode = pNode->m_pNext)
    {
        const CPrimitive* pPrimitive = pNode->m_pPrimitive;
        if (!pPrimitive)
            continue;
        glBegin(static_cast<GLenum>(pPrimitive->m_nMode));
        glColor3f(static_cast<float>(pPrimitive->m_vColour.x),
                  static_cast<float>(pPrimitive->m_vColour.y),
                  static_cast<float>(pPrimitive->m_vColour.z));
        const CVector3 n = matRotation * pPrimitive->m_vNormal;
        glNormal3d(n.x, n.y, n.z);
        const CVertexNode* pVertex = pPrimitive->m_pVertexHead;
        for (pVertex = pVertex ? pVertex->m_pNext : nullptr; pVertex; pVertex = pVertex->m_pNext)
        {
            const CVector3 v = matRotation * pVertex->m_v;
            glVertex3d(v.x, v.y, v.z);
        }
        glEnd();
    }
}
