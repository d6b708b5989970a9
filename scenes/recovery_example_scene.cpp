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

void CHalvrenView::DrawRecoveryExampleScene()
{
    // Flat colours for the whole frame; the real-object scene turns the light on again.
    glDisable(GL_LIGHTING);

    // A non-zero side flag puts the original object on the left.
    const bool bOriginalLeft = CurrentSideFlag() != 0;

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
    SetupObjectPane(nSlot, m_dObjectDistanceCm);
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
        if (m_onVectorLineStrip && pPrimitive->m_nMode == GL_LINE_STRIP)
        {
            // A vector figure keeps only the visible parts of an edge, as the depth test does.
            glEnd();
            CVector3 strip[16];
            int nCount = 0;
            for (pVertex = pVertex ? pVertex->m_pNext : nullptr; pVertex && nCount < 16;
                 pVertex = pVertex->m_pNext)
                strip[nCount++] = matRotation * pVertex->m_v;
            m_onVectorLineStrip(strip, nCount);
            continue;
        }
        for (pVertex = pVertex ? pVertex->m_pNext : nullptr; pVertex; pVertex = pVertex->m_pNext)
        {
            const CVector3 v = matRotation * pVertex->m_v;
            glVertex3d(v.x, v.y, v.z);
        }
        glEnd();
    }
}
