// The real-object examples of an examples file: the user's mesh lit, at its real size, turned
// about its centroid; the image points in red on the image plane; the recovered cloud in white,
// centred. A mesh may hold millions of triangles, so it goes to OpenGL as vertex arrays loaded
// once, with its turn in the model-view matrix, not vertex by vertex through the processor.
#include "scenes/data/real_datasets.h"
#include "view/halvren_view.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace
{
// The near and far planes of SetupObjectPane's frustum, in cm from the eye.
constexpr double FRUSTUM_NEAR_CM = 1.0;
constexpr double FRUSTUM_FAR_CM = 1000.0;

// The rotation after the pane's translation: OpenGL's matrices are column-major.
void MultRotation(const CMatrix3& r)
{
    const GLdouble m[16] = {r.m[0][0], r.m[1][0], r.m[2][0], 0.0,       r.m[0][1], r.m[1][1],
                            r.m[2][1], 0.0,       r.m[0][2], r.m[1][2], r.m[2][2], 0.0,
                            0.0,       0.0,       0.0,       1.0};
    glMultMatrixd(m);
}
} // namespace

void CHalvrenView::DrawUserMesh(int nSlot, const UserExample& example, CMatrix3 matRotation)
{
    glEnable(GL_LIGHTING);
    SetupObjectPane(nSlot, m_dObjectDistanceCm);
    MultRotation(matRotation);
    glColor3f(1.0f, 1.0f, 1.0f);
    // Each triangle takes the colour lit at its last vertex, which carries its normal: the
    // vertices are shared, and each is lit once for all the triangles that meet there.
    glShadeModel(GL_FLAT);
    // A closed surface seen from outside (wholly between the frustum's near and far planes)
    // hides every triangle that turns its inner side to the eye behind one that turns its
    // outer side: those need no drawing.
    const double d = m_dObjectDistanceCm;
    const bool bCull = example.nSolid != 0 && d - example.fRadius > FRUSTUM_NEAR_CM &&
                       d + example.fRadius < FRUSTUM_FAR_CM;
    if (bCull)
    {
        glFrontFace(GL_CCW);
        glCullFace(example.nSolid > 0 ? GL_BACK : GL_FRONT);
        glEnable(GL_CULL_FACE);
    }
    const std::vector<std::uint32_t>& indices =
        bCull ? FacingTriangles(example, matRotation) : example.arrIndices;
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, example.arrPositions.data());
    glNormalPointer(GL_FLOAT, 0, example.arrNormals.data());
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_INT,
                   indices.data());
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisable(GL_CULL_FACE);
    glShadeModel(GL_SMOOTH);
}

const std::vector<std::uint32_t>& CHalvrenView::FacingTriangles(const UserExample& example,
                                                                const CMatrix3& matRotation)
{
    // The triangles that culling would keep, found here so that the driver neither lights the
    // vertices of the others nor sets them up: about half of a closed solid's. A triangle turns
    // its counter-clockwise side to the eye when its normal (the one its last vertex carries)
    // points to the eye from that vertex; the eye, at the origin of eye space, is at
    // d * (third row of the rotation) in the mesh's own space, where v_eye = R v - (0, 0, d).
    // Triangles within a small angle of edge-on are left for OpenGL's culling to decide, so the
    // triangles drawn are exactly those culling draws.
    const double d = m_dObjectDistanceCm;
    const double ex = d * matRotation.m[2][0];
    const double ey = d * matRotation.m[2][1];
    const double ez = d * matRotation.m[2][2];
    const double dMargin = 1e-3 * (d + example.fRadius);
    const bool bKeepFront = example.nSolid > 0;
    const std::vector<std::uint32_t>& all = example.arrIndices;
    const float* p = example.arrPositions.data();
    const float* n = example.arrNormals.data();
    std::vector<std::uint32_t>& kept = m_arrFacingIndices;
    // Cleared, the capacity stays: no allocation after the first frame.
    kept.clear();
    kept.reserve(all.size());
    for (std::size_t i = 0; i + 2 < all.size(); i += 3)
    {
        const std::size_t v = 3 * static_cast<std::size_t>(all[i + 2]);
        const double s =
            n[v] * (ex - p[v]) + n[v + 1] * (ey - p[v + 1]) + n[v + 2] * (ez - p[v + 2]);
        const bool bDrop = bKeepFront ? s < -dMargin : s > dMargin;
        if (bDrop)
            continue;
        kept.insert(kept.end(), {all[i], all[i + 1], all[i + 2]});
    }
    return kept;
}

void CHalvrenView::DrawUserImageMesh(const UserExample& example)
{
    if (!CFramePicture::FrameCanKeep())
    {
        m_userImageMesh.Forget();
        DrawUserMesh(PANE_TOP, example, m_matStart);
        return;
    }
    // Everything the pane's pixels and depths depend on: the frame, the set-up, the example
    // (by its address in its set, which the picture knows when freed) and its start
    // orientation, which the image pane keeps.
    std::vector<double> key = {double(m_nClientWidth),
                               double(m_nClientHeight),
                               m_dCmPerPixelX,
                               m_dCmPerPixelY,
                               double(m_fViewDistanceCm),
                               m_dObjectDistanceCm,
                               double(reinterpret_cast<std::uintptr_t>(&example))};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            key.push_back(m_matStart.m[i][j]);
    if (!m_userImageMesh.Holds(key, m_pUserExamples))
        m_userImageMesh.Take(key, m_pUserExamples, m_nClientWidth, m_nClientHeight,
                             [&] { DrawUserMesh(PANE_TOP, example, m_matStart); });
    m_userImageMesh.Put();
}

void CHalvrenView::DrawUserMeshImmediate(int nSlot, const UserExample& example,
                                         CMatrix3 matRotation)
{
    glEnable(GL_LIGHTING);
    SetupObjectPane(nSlot, m_dObjectDistanceCm);
    MultRotation(matRotation);
    glColor3f(1.0f, 1.0f, 1.0f);
    glShadeModel(GL_FLAT);
    const float* p = example.arrPositions.data();
    const float* n = example.arrNormals.data();
    const std::uint32_t* i = example.arrIndices.data();
    for (std::size_t t = 0; t < example.nTriangles; ++t, i += 3)
    {
        // The triangle's normal at every corner.
        glBegin(GL_TRIANGLES);
        glNormal3fv(n + 3 * i[2]);
        for (int k = 0; k < 3; ++k)
            glVertex3fv(p + 3 * i[k]);
        glEnd();
    }
    glShadeModel(GL_SMOOTH);
}

void CHalvrenView::DrawUserImagePoints(int nSlot, const UserExample& example)
{
    // The image plane of the built-in examples: a quarter of the object distance, in front of
    // the mesh drawn in the same pane.
    SetupObjectPane(nSlot, 0.25 * m_dObjectDistanceCm);
    glDisable(GL_LIGHTING);
    glColor3f(1.0f, 0.0f, 0.0f);
    glPointSize(RECOVERED_POINT_SIZE);
    const double x0 = m_dUserImageOffset[0];
    const double y0 = m_dUserImageOffset[1];
    const double sx = m_dUserImageScale[0];
    const double sy = m_dUserImageScale[1];
    const std::vector<double>& points = example.arrImagePoints;
    glBegin(GL_POINTS);
    // Image rows grow downward.
    for (std::size_t i = 0; i + 1 < points.size(); i += 2)
        glVertex3d(x0 + sx * points[i], y0 - sy * points[i + 1], 0.0);
    glEnd();
    glEnable(GL_LIGHTING);
}

void CHalvrenView::DrawUserCloud(int nSlot, const UserExample& example, CMatrix3 matRotation)
{
    SetupObjectPane(nSlot, m_dObjectDistanceCm);
    MultRotation(matRotation);
    glDisable(GL_LIGHTING);
    glColor3f(1.0f, 1.0f, 1.0f);
    glPointSize(RECOVERED_POINT_SIZE);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, example.arrCloud.data());
    glDrawArrays(GL_POINTS, 0, static_cast<GLsizei>(example.arrCloud.size() / 3));
    glDisableClientState(GL_VERTEX_ARRAY);
    glEnable(GL_LIGHTING);
}

void CHalvrenView::UserImagePlacement(const UserExample& example, double offset[2],
                                      double scale[2]) const
{
    if (example.bImagePlaced)
    {
        offset[0] = example.dImageOffset[0];
        offset[1] = example.dImageOffset[1];
        scale[0] = example.dImageScale[0];
        scale[1] = example.dImageScale[1];
        return;
    }
    // The box of the mesh's image on the image plane: each vertex in the start orientation, seen
    // from the eye, where its line of sight crosses the plane.
    const double d = m_dObjectDistanceCm;
    const double plane = 0.25 * d;
    const double inf = std::numeric_limits<double>::infinity();
    double box[4] = {inf, inf, -inf, -inf};
    const std::vector<float>& v = example.arrPositions;
    for (std::size_t i = 0; i + 2 < v.size(); i += 3)
    {
        const CVector3 q = m_matStart * CVector3(v[i], v[i + 1], v[i + 2]);
        const double depth = d - q.z;
        if (depth <= 0.0)
            continue;
        const double x = q.x * plane / depth;
        const double y = q.y * plane / depth;
        box[0] = std::min(box[0], x);
        box[1] = std::min(box[1], y);
        box[2] = std::max(box[2], x);
        box[3] = std::max(box[3], y);
    }
    const std::vector<double>& p = example.arrImagePoints;
    double pix[4] = {inf, inf, -inf, -inf};
    for (std::size_t i = 0; i + 1 < p.size(); i += 2)
    {
        pix[0] = std::min(pix[0], p[i]);
        pix[1] = std::min(pix[1], p[i + 1]);
        pix[2] = std::max(pix[2], p[i]);
        pix[3] = std::max(pix[3], p[i + 1]);
    }
    if (!(box[2] >= box[0]) || !(pix[2] >= pix[0]))
    {
        offset[0] = offset[1] = 0.0;
        scale[0] = scale[1] = 0.0;
        return;
    }
    // Each point stands for a whole pixel: the pixels' box, from the first one's left edge to
    // the last one's right edge, is fitted to the mesh's, and a point lies at its pixel's centre.
    const double sx = (box[2] - box[0]) / (pix[2] + 1.0 - pix[0]);
    const double sy = (box[3] - box[1]) / (pix[3] + 1.0 - pix[1]);
    scale[0] = sx;
    scale[1] = sy;
    offset[0] = box[0] + sx * (0.5 - pix[0]);
    offset[1] = box[3] + sy * (pix[1] - 0.5);
}
