// The real-object mode with a user's mesh of a million triangles (an examples file's): the
// scene as the program paints it, the mesh sent as vertex arrays in both mesh panes (shared
// vertices, flat shading, one glDrawElements a pane), against the same scene with the mesh sent
// in immediate mode, one glBegin/glEnd pair a triangle with its normal at every corner. A second
// row gives the paint as a share of the 100 ms tick that asks for each frame; the detail counts
// the pixels in which the two frames differ (read back with glReadPixels).
#include "geometry/flat_mesh.h"
#include "paint_comparison.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>

namespace
{
// A sphere of 500 rings of 1000 quads, two triangles each, 5 cm across, its radius rippled by
// a hundredth so that no two triangles lie in one plane, as on a scanned object (a smooth
// sphere's quads are flat and would share their vertices' normals); a small cloud and a ring of
// image points.
std::shared_ptr<UserExampleSet> MillionTriangles()
{
    constexpr int RINGS = 500;
    constexpr int SEGMENTS = 1000;
    constexpr double R = 2.5;
    const double pi = std::acos(-1.0);
    auto set = std::make_shared<UserExampleSet>(1);
    UserExample& e = (*set)[0];
    // Closed: the poles one point each, the last meridian the first.
    const auto at = [&](int i, int j)
    {
        if (i == 0 || i == RINGS)
            return CVector3(0.0, i == 0 ? R : -R, 0.0);
        const double a = pi * i / RINGS, b = 2 * pi * (j % SEGMENTS) / SEGMENTS;
        const double r = R * (1.0 + 0.01 * std::sin(37.0 * a) * std::sin(23.0 * b));
        return CVector3(r * std::sin(a) * std::cos(b), r * std::cos(a),
                        r * std::sin(a) * std::sin(b));
    };
    std::vector<float> corners, normals;
    const auto add = [&](const CVector3& p0, const CVector3& p1, const CVector3& p2)
    {
        CVector3 n = (p1 - p0).Cross(p2 - p1);
        n = n.Length() > 0 ? n.Normalized() : CVector3(0, 0, 1);
        for (const CVector3* p : {&p0, &p1, &p2})
            corners.insert(corners.end(), {float(p->x), float(p->y), float(p->z)});
        normals.insert(normals.end(), {float(n.x), float(n.y), float(n.z)});
    };
    corners.reserve(std::size_t(RINGS) * SEGMENTS * 18);
    normals.reserve(std::size_t(RINGS) * SEGMENTS * 6);
    for (int i = 0; i < RINGS; ++i)
        for (int j = 0; j < SEGMENTS; ++j)
        {
            add(at(i, j), at(i + 1, j), at(i + 1, j + 1));
            add(at(i, j), at(i + 1, j + 1), at(i, j + 1));
        }
    e.nTriangles = normals.size() / 3;
    const auto start = std::chrono::steady_clock::now();
    FlatShadedMesh mesh = BuildFlatShadedMesh(corners, normals);
    std::printf("shared vertices built in %.0f ms\n",
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count());
    SetExampleMesh(&e, std::move(mesh));
    for (int k = 0; k < 4000; ++k)
    {
        const CVector3 p = at(k % RINGS, (k * 37) % SEGMENTS);
        e.arrCloud.insert(e.arrCloud.end(), {float(p.x), float(p.y), float(p.z)});
        e.arrImagePoints.insert(e.arrImagePoints.end(),
                                {100 + 90 * std::cos(k * 0.0016), 100 + 90 * std::sin(k * 0.0016)});
    }
    e.matStart = OrientationFromAngles(30, -20, 0);
    return set;
}

// The scene's OpenGL calls, but the two mesh panes in immediate mode.
void DrawImmediate(CHalvrenView& v, const UserExample& e)
{
    glEnable(GL_LIGHTING);
    v.DrawUserMeshImmediate(PANE_TOP, e, v.m_matStart);
    v.DrawUserImagePoints(PANE_TOP, e);
    v.DrawUserMeshImmediate(PANE_LEFT, e, v.m_matObjectRot[0]);
    v.DrawUserCloud(PANE_RIGHT, e, v.m_matObjectRot[1]);
    v.SetupPane(PANE_RIGHT, "Recovered Object");
    v.SetupPane(PANE_LEFT, "Original Object");
    v.SetupPane(PANE_TOP, "2D Image");
}
} // namespace

int main()
{
    // An immediate-mode frame of two million triangles takes seconds on a software renderer.
    const int rounds = bench::Rounds(30);
    HeadlessSession session(bench::Window(1920, 1080));
    CHalvrenView& v = *session.View();
    const auto set = MillionTriangles();
    v.m_pUserExamples = set;
    v.m_nMode = MODE_SET_2;
    v.m_nExample = 0;
    v.SetUpRealExample();
    v.m_bShowImageObject = true;
    v.m_bShowPoints = true;
    const UserExample& e = (*set)[0];
    const auto paint = [](std::function<void()> draw)
    {
        return [draw]()
        {
            bench::ClearFrame();
            draw();
            glFinish();
        };
    };
    const bench::Interleaved t = bench::RunInterleaved(
        rounds, 2,
        {paint([&v] { v.DrawRealObjectScene(); }), paint([&v, &e] { DrawImmediate(v, e); })});
    const double arrays = t.MedianOf(0), immediate = t.MedianOf(1);
    // The pixels of one frame each.
    const auto pixels = [&](const std::function<void()>& draw)
    {
        bench::ClearFrame();
        draw();
        std::vector<unsigned char> rgba(std::size_t(1920) * 1080 * 4);
        glReadPixels(0, 0, 1920, 1080, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        return rgba;
    };
    const std::vector<unsigned char> a = pixels([&v] { v.DrawRealObjectScene(); });
    const std::vector<unsigned char> b = pixels([&v, &e] { DrawImmediate(v, e); });
    long apart = 0;
    for (std::size_t i = 0; i < a.size(); i += 4)
        apart += std::memcmp(&a[i], &b[i], 4) != 0 ? 1 : 0;
    const auto q = t.RatioQuartiles(0, 1);
    std::printf("user mesh of %zu triangles (%zu vertices), 1920x1080: vertex arrays %.2f ms, "
                "immediate mode %.2f ms (medians of %d frames each), ratio %.4f, quartiles "
                "%.4f..%.4f; %ld pixels apart\n",
                e.nTriangles, e.arrPositions.size() / 3, 1e3 * arrays, 1e3 * immediate, rounds,
                arrays / immediate, q.first, q.second, apart);
    const std::string what = "MODE_SET_2 paint 1920x1080, a user's mesh of 1 M triangles";
    bench::Row("1", what + ": vertex arrays / immediate mode", arrays / immediate, "<= 0.50",
               bench::Meets(arrays / immediate, 0.5, true),
               bench::Format("arrays %.1f ms, immediate %.1f ms; per-frame ratios %.3f..%.3f "
                             "(quartiles); %d frames each; %ld pixels apart",
                             1e3 * arrays, 1e3 * immediate, q.first, q.second, rounds, apart));
    bench::Row("1", what + ": share of the 100 ms tick", arrays / 0.1, "<= 1.00",
               bench::Meets(arrays / 0.1, 1.0, true),
               bench::Format("%.1f ms of 100 ms", 1e3 * arrays));
    return 0;
}
