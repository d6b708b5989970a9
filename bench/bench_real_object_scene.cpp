// The paint of the real-object mode (MODE_SET_2), the heaviest of the program: two passes over
// the chair's triangles (image pane and left pane), each turned, shrunk and given a face normal on
// the processor, plus the image points and the recovered cloud, all in immediate mode. Beside
// it, a bare loop that sends the same vertices, already transformed, through the same panes with
// the same state changes and titles: the ratio says what the per-frame processor work costs on
// top of what OpenGL must do anyway.
//
// That floor is the price of the call pattern: one glBegin/glEnd pair per triangle. Two more
// variants draw the same frame with the meshes sent otherwise, to show what the pattern costs:
// vertex arrays (one glDrawArrays a pane) and display lists compiled once. Their pixels are
// compared with the bare loop's.
#include "paint_comparison.h"
#include "scenes/data/real_datasets.h"

#include <cstdio>
#include <cstring>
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

// A mesh as vertex arrays: three positions and three copies of the face normal per triangle.
struct MeshArrays
{
    std::vector<double> positions, normals;
};

MeshArrays ArraysOf(const std::vector<CVector3>& mesh)
{
    MeshArrays a;
    for (std::size_t i = 0; i < mesh.size(); i += 4)
        for (int k = 1; k <= 3; ++k)
        {
            a.positions.insert(a.positions.end(), {mesh[i + k].x, mesh[i + k].y, mesh[i + k].z});
            a.normals.insert(a.normals.end(), {mesh[i].x, mesh[i].y, mesh[i].z});
        }
    return a;
}

void SendArrays(const MeshArrays& a)
{
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glVertexPointer(3, GL_DOUBLE, 0, a.positions.data());
    glNormalPointer(GL_DOUBLE, 0, a.normals.data());
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(a.positions.size() / 3));
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
}

// The scene's OpenGL calls one for one, redundant state changes included, with the vertices
// taken from the prepared arrays; the meshes go through sendTop and sendLeft.
template <typename SendTop, typename SendLeft>
void DrawPreparedWith(CHalvrenView& v, const Prepared& p, SendTop sendTop, SendLeft sendLeft)
{
    const double d = v.m_dObjectDistanceCm;
    glEnable(GL_LIGHTING);
    v.SetupObjectPane(PANE_TOP, d);
    glColor3f(1.0f, 1.0f, 1.0f);
    sendTop();
    v.SetupObjectPane(PANE_TOP, 0.25 * d);
    glDisable(GL_LIGHTING);
    glColor3f(1.0f, 0.0f, 0.0f);
    SendPoints(p.imagePoints);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHTING);
    v.SetupObjectPane(PANE_LEFT, d);
    glColor3f(1.0f, 1.0f, 1.0f);
    sendLeft();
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

void DrawPrepared(CHalvrenView& v, const Prepared& p)
{
    DrawPreparedWith(
        v, p, [&p]() { SendMesh(p.topMesh); }, [&p]() { SendMesh(p.leftMesh); });
}

// The frame a paint leaves, read back.
std::vector<unsigned char> FrameOf(int cx, int cy, const std::function<void()>& draw)
{
    bench::ClearFrame();
    draw();
    glFinish();
    std::vector<unsigned char> pixels(static_cast<std::size_t>(cx) * cy * 4);
    glReadPixels(0, 0, cx, cy, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

long DifferentPixels(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b)
{
    long n = 0;
    for (std::size_t i = 0; i + 4 <= a.size(); i += 4)
        n += std::memcmp(&a[i], &b[i], 4) != 0;
    return n;
}

// The bare loop against the same frame with its meshes as vertex arrays and as display lists.
void CompareCallPatterns(CHalvrenView& v, const Prepared& p, int cx, int cy, int rounds)
{
    const MeshArrays top = ArraysOf(p.topMesh), left = ArraysOf(p.leftMesh);
    const GLuint lists = glGenLists(2);
    glNewList(lists, GL_COMPILE);
    SendMesh(p.topMesh);
    glEndList();
    glNewList(lists + 1, GL_COMPILE);
    SendMesh(p.leftMesh);
    glEndList();
    const std::function<void()> draws[3] = {
        [&]() { DrawPrepared(v, p); },
        [&]()
        {
            DrawPreparedWith(
                v, p, [&]() { SendArrays(top); }, [&]() { SendArrays(left); });
        },
        [&]()
        {
            DrawPreparedWith(
                v, p, [&]() { glCallList(lists); }, [&]() { glCallList(lists + 1); });
        },
    };
    const auto paint = [](const std::function<void()>& draw)
    {
        return [pDraw = &draw]()
        {
            bench::ClearFrame();
            (*pDraw)();
            glFinish();
        };
    };
    const bench::Interleaved t =
        bench::RunInterleaved(rounds, 10, {paint(draws[0]), paint(draws[1]), paint(draws[2])});
    const std::vector<unsigned char> bare = FrameOf(cx, cy, draws[0]);
    const long differ[2] = {DifferentPixels(bare, FrameOf(cx, cy, draws[1])),
                            DifferentPixels(bare, FrameOf(cx, cy, draws[2]))};
    glDeleteLists(lists, 2);
    // The pairs of a frame, counted from what is sent: one per triangle of each mesh pane, one
    // for each point batch (the titles' glyphs are display lists in every variant).
    const std::size_t triangles = p.topMesh.size() / 4 + p.leftMesh.size() / 4;
    const std::size_t pairs = triangles + 2;
    const std::string size = std::to_string(cx) + "x" + std::to_string(cy);
    const char* const names[2] = {"vertex arrays", "display lists"};
    for (int k = 0; k < 2; ++k)
    {
        const auto q = t.RatioQuartiles(static_cast<std::size_t>(k + 1), 0);
        bench::Row("1",
                   std::string("MODE_SET_2 paint ") + size + ": " + names[k] +
                       " / bare loop (one begin/end pair per triangle)",
                   t.Ratio(static_cast<std::size_t>(k + 1), 0), "-", "-",
                   bench::Format("%.2f ms against %.2f ms; quartiles %.2f..%.2f; %ld of %d pixels "
                                 "differ; the bare loop's %zu begin/end pairs a frame (%zu "
                                 "triangles in two panes, 2 point batches)",
                                 1e3 * t.MedianOf(static_cast<std::size_t>(k + 1)),
                                 1e3 * t.MedianOf(0), q.first, q.second, differ[k], cx * cy, pairs,
                                 triangles));
    }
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
        CompareCallPatterns(v, p, size.first, size.second, rounds / 2);
    }
    return 0;
}
