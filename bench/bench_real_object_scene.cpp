// The paint of the real-object mode (MODE_SET_2), the heaviest of the program: two passes over
// the chair's triangles (image pane and left pane), each turned, shrunk and given a face normal on
// the processor, plus the image points and the recovered cloud, all in immediate mode. Beside
// it, a bare loop that sends the same vertices, already transformed, through the same panes with
// the same state changes and titles: the ratio says what the per-frame processor work costs on
// top of what OpenGL must do anyway.
#include "paint_comparison.h"
#include "scenes/data/real_datasets.h"

#include <vector>

namespace
{
// What the scene sends, computed once: per triangle a normal and three vertices for each of the
// two mesh panes, and the vertices of the image points and of the cloud.
struct Prepared
{
    std::vector<CVector3> topMesh, leftMesh; // normal, then three vertices, per triangle
    std::vector<CVector3> imagePoints, cloud;
};

std::vector<CVector3> TransformMesh(const CHalvrenView& v, const CMatrix3& r)
{
    std::vector<CVector3> out;
    out.reserve(4 * REAL_OBJECT_TRIANGLE_COUNT);
    const CVector3 ctr = v.m_vRealObjectCentroid;
    for (int t = 0; t < REAL_OBJECT_TRIANGLE_COUNT; ++t)
    {
        CVector3 p[3];
        for (int k = 0; k < 3; ++k)
        {
            const double* q = REAL_OBJECT_VERTICES[REAL_OBJECT_TRIANGLES[t][k]];
            p[k].Set(q[0], q[1], q[2]);
        }
        out.push_back(r * (p[1] - p[0]).Cross(p[2] - p[1]).Normalized());
        for (const CVector3& q : p)
            out.push_back((r * (q - ctr)) * REAL_OBJECT_DISPLAY_SCALE + ctr);
    }
    return out;
}

// Example 0 at the orientation the view holds: its cloud has its centred depth negated, and the
// cloud's matrix is the identity, so that is all there is to its transform.
Prepared Prepare(const CHalvrenView& v)
{
    Prepared p;
    p.topMesh = TransformMesh(v, v.m_matStart);
    p.leftMesh = TransformMesh(v, v.m_matObjectRot[0]);
    for (int i = 0; i < IMAGE_POINT_COUNTS[0]; ++i)
        p.imagePoints.emplace_back(IMAGE_OFFSET_X[0] + IMAGE_SCALE_X[0] * IMAGE_POINT_SETS[0][i][0],
                                   IMAGE_OFFSET_Y[0] - IMAGE_SCALE_Y[0] * IMAGE_POINT_SETS[0][i][1],
                                   0.0);
    const CVector3 ctr = v.m_vRecoveredCentroid[0];
    for (int i = 0; i < RECOVERED_POINT_COUNTS[0]; ++i)
    {
        const double* q = RECOVERED_POINT_SETS[0][i];
        CVector3 d = CVector3(q[0], q[1], q[2]) - ctr;
        d.z = -d.z;
        p.cloud.push_back(d * RECOVERED_DISPLAY_SCALE);
    }
    return p;
}

void SendMesh(const std::vector<CVector3>& mesh)
{
    for (std::size_t i = 0; i < mesh.size(); i += 4)
    {
        glBegin(GL_POLYGON);
        glNormal3d(mesh[i].x, mesh[i].y, mesh[i].z);
        glVertex3d(mesh[i + 1].x, mesh[i + 1].y, mesh[i + 1].z);
        glVertex3d(mesh[i + 2].x, mesh[i + 2].y, mesh[i + 2].z);
        glVertex3d(mesh[i + 3].x, mesh[i + 3].y, mesh[i + 3].z);
        glEnd();
    }
}

void SendPoints(const std::vector<CVector3>& points)
{
    glBegin(GL_POINTS);
    for (const CVector3& p : points)
        glVertex3d(p.x, p.y, p.z);
    glEnd();
}

// The scene's OpenGL calls one for one, redundant state changes included, with the vertices
// taken from the prepared arrays.
void DrawPrepared(CHalvrenView& v, const Prepared& p)
{
    const double d = v.m_dObjectDistanceCm;
    glEnable(GL_LIGHTING);
    v.SetupObjectPane(PANE_TOP, d);
    glColor3f(1.0f, 1.0f, 1.0f);
    SendMesh(p.topMesh);
    v.SetupObjectPane(PANE_TOP, 0.25 * d);
    glDisable(GL_LIGHTING);
    glColor3f(1.0f, 0.0f, 0.0f);
    SendPoints(p.imagePoints);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHTING);
    v.SetupObjectPane(PANE_LEFT, d);
    glColor3f(1.0f, 1.0f, 1.0f);
    SendMesh(p.leftMesh);
    v.SetupObjectPane(PANE_RIGHT, d);
    glColor3f(1.0f, 1.0f, 1.0f);
    glPointSize(RECOVERED_POINT_SIZE);
    glDisable(GL_LIGHTING);
    SendPoints(p.cloud);
    glEnable(GL_LIGHTING);
    v.SetupPane(PANE_RIGHT, "Recovered Object");
    v.SetupPane(PANE_LEFT, "Original Object");
    v.SetupPane(PANE_TOP, "2D Image");
}

const std::pair<int, int> SIZES[] = {{1024, 768}, {1920, 1080}};
} // namespace

int main()
{
    const int rounds = bench::Rounds(250);
    for (const auto& size : SIZES)
    {
        HeadlessSession session(bench::Window(size.first, size.second));
        CHalvrenView& v = *session.View();
        // Real example 0 as the program starts on it, with both layers of the image pane shown.
        v.m_nMode = MODE_SET_2;
        v.m_nExample = 0;
        v.ComputeDatasetCentroids();
        v.SetUpRealExample();
        v.m_bShowImageObject = true;
        v.m_bShowPoints = true;
        const Prepared p = Prepare(v);
        bench::ComparePaint(
            "1", "MODE_SET_2", size.first, size.second, [&v]() { v.DrawRealObjectScene(); },
            [&v, &p]() { DrawPrepared(v, p); }, 1.15, rounds);
    }
    return 0;
}
