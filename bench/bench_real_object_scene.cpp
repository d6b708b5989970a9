// The paint of the real-object mode, the heaviest of the program: two passes over the chair's
// triangles (image pane and left pane), each turned, shrunk and given a face normal on the
// processor, plus the image points and the recovered cloud, all in immediate mode. Beside it, a
// bare loop that sends the same vertices, already transformed, through the same panes: the
// difference is what the per-frame processor work costs. Both end with glFinish, so the figures
// include OpenGL's own work (llvmpipe on the headless backend) but not the copy of the frame
// out of the framebuffer.
#include "headless_session.h"
#include "scenes/data/real_datasets.h"

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace
{
HeadlessOptions Window(int cx, int cy)
{
    HeadlessOptions o;
    o.nScreenWidth = o.nClientWidth = cx;
    o.nScreenHeight = o.nClientHeight = cy;
    return o;
}

// A whole program showing real example 0.
struct Example
{
    explicit Example(int cx, int cy) : session(Window(cx, cy)), v(session.View())
    {
        v->m_nMode = MODE_SET_2;
        v->m_nExample = 0;
        v->ComputeDatasetCentroids();
        v->SetUpRealExample();
        v->m_bShowImageObject = true;
        v->m_bShowPoints = true;
    }
    HeadlessSession session;
    CHalvrenView* v;
};

void ClearFrame()
{
    glLoadIdentity();
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void PaintScene(benchmark::State& state, int cx, int cy)
{
    Example example(cx, cy);
    for (auto _ : state)
    {
        ClearFrame();
        example.v->DrawRealObjectScene();
        glFinish();
    }
    state.counters["triangles"] = 2.0 * REAL_OBJECT_TRIANGLE_COUNT;
    state.counters["points"] = IMAGE_POINT_COUNTS[0] + RECOVERED_POINT_COUNTS[0];
}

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

Prepared Prepare(const CHalvrenView& v)
{
    Prepared p;
    p.topMesh = TransformMesh(v, v.m_matStart);
    p.leftMesh = TransformMesh(v, v.m_matObjectRot[0]);
    for (int i = 0; i < IMAGE_POINT_COUNTS[0]; ++i)
        p.imagePoints.emplace_back(IMAGE_OFFSET_X[0] + IMAGE_SCALE_X[0] * IMAGE_POINT_SETS[0][i][0],
                                   IMAGE_OFFSET_Y[0] - IMAGE_SCALE_Y[0] * IMAGE_POINT_SETS[0][i][1],
                                   0.0);
    // Example 0's cloud has its centred depth negated; at the identity that is all there is.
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

void Pane(const CHalvrenView& v, int x0, int y0, double depth)
{
    const int w = v.m_nClientWidth, h = v.m_nClientHeight;
    glViewport(x0, y0, w, h);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    const double a = w * v.m_dCmPerPixelX / (2.0 * v.m_fViewDistanceCm);
    const double b = h * v.m_dCmPerPixelY / (2.0 * v.m_fViewDistanceCm);
    glFrustum(-a, a, -b, b, 1.0, 1000.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslated(0.0, 0.0, -depth);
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

void PaintPrepared(benchmark::State& state, int cx, int cy)
{
    Example example(cx, cy);
    CHalvrenView& v = *example.v;
    const Prepared p = Prepare(v);
    const int w = v.m_nClientWidth, h = v.m_nClientHeight;
    const double d = v.m_dObjectDistanceCm;
    for (auto _ : state)
    {
        ClearFrame();
        glEnable(GL_LIGHTING);
        glColor3f(1.0f, 1.0f, 1.0f);
        Pane(v, 0, h / 4, d);
        SendMesh(p.topMesh);
        Pane(v, 0, h / 4, 0.25 * d);
        glDisable(GL_LIGHTING);
        glColor3f(1.0f, 0.0f, 0.0f);
        SendPoints(p.imagePoints);
        glEnable(GL_LIGHTING);
        Pane(v, -(w / 4), -(h / 8), d);
        glColor3f(1.0f, 1.0f, 1.0f);
        SendMesh(p.leftMesh);
        Pane(v, w / 4, -(h / 8), d);
        glPointSize(RECOVERED_POINT_SIZE);
        glDisable(GL_LIGHTING);
        SendPoints(p.cloud);
        glEnable(GL_LIGHTING);
        v.SetupPane(PANE_RIGHT, "Recovered Object");
        v.SetupPane(PANE_LEFT, "Original Object");
        v.SetupPane(PANE_TOP, "2D Image");
        glFinish();
    }
}

// Prints each run as usual and keeps its time (the median of the repetitions where there are
// several), for the ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration ||
                (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median"))
                m_times[run.run_name.function_name] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> m_times;
};

const std::pair<int, int> SIZES[] = {{1024, 768}, {1920, 1080}};

std::string SizeName(const std::pair<int, int>& size)
{
    return std::to_string(size.first) + "x" + std::to_string(size.second);
}
} // namespace

int main(int argc, char** argv)
{
    for (const auto& size : SIZES)
    {
        const int cx = size.first, cy = size.second;
        benchmark::RegisterBenchmark(("RealObjectPaint/" + SizeName(size)).c_str(),
                                     [cx, cy](benchmark::State& s) { PaintScene(s, cx, cy); })
            ->Unit(benchmark::kMillisecond)
            ->Repetitions(5)
            ->ReportAggregatesOnly(true);
        benchmark::RegisterBenchmark(("PretransformedPaint/" + SizeName(size)).c_str(),
                                     [cx, cy](benchmark::State& s) { PaintPrepared(s, cx, cy); })
            ->Unit(benchmark::kMillisecond)
            ->Repetitions(5)
            ->ReportAggregatesOnly(true);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const auto& size : SIZES)
    {
        const auto scene = reporter.m_times.find("RealObjectPaint/" + SizeName(size));
        const auto bare = reporter.m_times.find("PretransformedPaint/" + SizeName(size));
        if (scene != reporter.m_times.end() && bare != reporter.m_times.end() && bare->second > 0)
            std::printf("%s: scene paint / pre-transformed paint = %.2f (medians)\n",
                        SizeName(size).c_str(), scene->second / bare->second);
    }
    benchmark::Shutdown();
    return 0;
}
