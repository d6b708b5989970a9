// The real-object scene: one frame of the six real examples. The top pane ("2D Image") shows the
// chair lit in the example's start orientation with the points of its image in red, the left
// pane ("Original Object") the lit chair as the viewer turns it, the right pane ("Recovered
// Object") the cloud recovered from the image, in white. Every vertex is turned on the processor;
// the model-view matrix only ever holds the pane's translation along -z.
#include "scenes/data/real_datasets.h"
#include "view/halvren_view.h"

#include <GL/gl.h>

namespace
{

bool IsRealExample(int nExample)
{
    return nExample >= 0 && nExample < REAL_EXAMPLE_COUNT;
}

CVector3 Point(const double (&p)[3])
{
    return CVector3(p[0], p[1], p[2]);
}
} // namespace

void CHalvrenView::DrawRealObjectScene()
{
    glEnable(GL_LIGHTING);
    if (m_pUserExamples)
    {
        // An examples file's objects, in the same panes; past its last example, none.
        if (const UserExample* pUser = CurrentUserExample())
        {
            if (m_bShowImageObject)
                DrawUserImageMesh(*pUser);
            if (m_bShowPoints)
                DrawUserImagePoints(PANE_TOP, *pUser);
            DrawUserMesh(PANE_LEFT, *pUser, m_matObjectRot[0]);
            DrawUserCloud(PANE_RIGHT, *pUser, m_matObjectRot[1]);
        }
    }
    else
    {
        if (m_bShowImageObject)
            DrawRealObjectMesh(PANE_TOP, m_matStart);
        if (m_bShowPoints)
            DrawImagePoints(PANE_TOP);
        DrawRealObjectMesh(PANE_LEFT, m_matObjectRot[0]);
        DrawRecoveredPoints(PANE_RIGHT, m_matObjectRot[1]);
    }
    // The panes of this mode never swap sides.
    SetupPane(PANE_RIGHT, "Recovered Object");
    SetupPane(PANE_LEFT, "Original Object");
    SetupPane(PANE_TOP, "2D Image");
}

void CHalvrenView::DrawRealObjectMesh(int nSlot, CMatrix3 matRotation)
{
    glEnable(GL_LIGHTING);
    SetupObjectPane(nSlot, m_dObjectDistanceCm);
    glColor3f(1.0f, 1.0f, 1.0f);

    // The chair turns and shrinks about its own centroid, which stays where the data put it.
    const CVector3 ctr = m_vRealObjectCentroid;
    const double s = REAL_OBJECT_DISPLAY_SCALE;
    for (int t = 0; t < REAL_OBJECT_TRIANGLE_COUNT; ++t)
    {
        const std::int32_t* tri = REAL_OBJECT_TRIANGLES[t];
        const CVector3 p0 = Point(REAL_OBJECT_VERTICES[tri[0]]);
        const CVector3 p1 = Point(REAL_OBJECT_VERTICES[tri[1]]);
        const CVector3 p2 = Point(REAL_OBJECT_VERTICES[tri[2]]);
        // Counter-clockwise seen from outside, so this normal points out of the part.
        const CVector3 n = matRotation * (p1 - p0).Cross(p2 - p1).Normalized();
        const CVector3 q0 = (matRotation * (p0 - ctr)) * s + ctr;
        const CVector3 q1 = (matRotation * (p1 - ctr)) * s + ctr;
        const CVector3 q2 = (matRotation * (p2 - ctr)) * s + ctr;
        glBegin(GL_POLYGON);
        glNormal3d(n.x, n.y, n.z);
        glVertex3d(q0.x, q0.y, q0.z);
        glVertex3d(q1.x, q1.y, q1.z);
        glVertex3d(q2.x, q2.y, q2.z);
        glEnd();
    }
    // Lighting stays on: the light and material of the context give the chair its shading.
}

void CHalvrenView::DrawImagePoints(int nSlot)
{
    // The image plane lies at a quarter of the object distance, in front of everything else in
    // the pane, so the chair drawn there never hides a point.
    SetupObjectPane(nSlot, 0.25 * m_dObjectDistanceCm);
    glDisable(GL_LIGHTING);
    glColor3f(1.0f, 0.0f, 0.0f);
    // The same size as the recovered cloud's points, from the first frame on.
    glPointSize(RECOVERED_POINT_SIZE);
    glBegin(GL_POINTS);
    if (IsRealExample(m_nExample))
    {
        const int u = m_nExample;
        const double(*points)[2] = IMAGE_POINT_SETS[u];
        const double x0 = IMAGE_OFFSET_X[u];
        const double y0 = IMAGE_OFFSET_Y[u];
        const double sx = IMAGE_SCALE_X[u];
        const double sy = IMAGE_SCALE_Y[u];
        // Image rows grow downward.
        for (int i = 0; i < IMAGE_POINT_COUNTS[u]; ++i)
            glVertex3d(x0 + sx * points[i][0], y0 - sy * points[i][1], 0.0);
    }
    glEnd();
    glEnable(GL_LIGHTING);
}

void CHalvrenView::DrawRecoveredPoints(int nSlot, CMatrix3 matRotation)
{
    SetupObjectPane(nSlot, m_dObjectDistanceCm);
    glColor3f(1.0f, 1.0f, 1.0f);
    glPointSize(RECOVERED_POINT_SIZE);
    glDisable(GL_LIGHTING);
    glBegin(GL_POINTS);
    if (IsRealExample(m_nExample))
    {
        const int u = m_nExample;
        // Sets 2, 3 and 4 are stored with their depth axis mirrored.
        const bool bMirrored = u >= 2 && u <= 4;
        const bool bFlip = RECOVERED_DEPTH_FLIP[u] != 0;
        const double s = RECOVERED_DISPLAY_SCALE;
        CVector3 ctr = m_vRecoveredCentroid[u];
        if (bMirrored)
            ctr.z = -ctr.z;
        const double(*points)[3] = RECOVERED_POINT_SETS[u];
        for (int i = 0; i < RECOVERED_POINT_COUNTS[u]; ++i)
        {
            CVector3 p = Point(points[i]);
            if (bMirrored)
                p.z = -p.z;
            CVector3 d = p - ctr;
            if (bFlip)
                d.z = -d.z;
            // Centred on the model origin, at half size.
            const CVector3 q = (matRotation * d) * s;
            glVertex3d(q.x, q.y, q.z);
        }
    }
    glEnd();
    glEnable(GL_LIGHTING);
}

void CHalvrenView::ComputeDatasetCentroids()
{
    CVector3 sum;
    for (int i = 0; i < REAL_OBJECT_VERTEX_COUNT; ++i)
        sum = sum + Point(REAL_OBJECT_VERTICES[i]);
    m_vRealObjectCentroid = sum * (1.0 / REAL_OBJECT_VERTEX_COUNT);

    for (int k = 0; k < REAL_EXAMPLE_COUNT; ++k)
    {
        // As stored, without undoing the mirrored depth of sets 2 to 4: the drawing mirrors the
        // centroid together with the points.
        CVector3 c;
        const double(*points)[3] = RECOVERED_POINT_SETS[k];
        for (int i = 0; i < RECOVERED_POINT_COUNTS[k]; ++i)
            c = c + Point(points[i]);
        // The guarded division leaves an empty set's centroid at (0, 0, 0).
        m_vRecoveredCentroid[k] = c / static_cast<double>(RECOVERED_POINT_COUNTS[k]);
    }
}
