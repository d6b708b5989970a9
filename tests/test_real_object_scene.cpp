// The real-object scene on the headless host, judged by what a person sees: the lit chair and
// the red image points in the top pane, the turned chair on the left, the white recovered cloud
// on the right, the titles; the GL state the scene leaves; and the datasets measured against
// each other on rendered frames (image points on the drawn contours, each cloud covering the
// left pane's chair).
#include "frame_probe.h"
#include "geometry_support.h"
#include "headless_session.h"
#include "platform/headless/png_writer.h"
#include "scenes/data/real_datasets.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace
{
HeadlessOptions Window(int cx, int cy, int screenX = 1024, int screenY = 768)
{
    HeadlessOptions o;
    o.nScreenWidth = screenX;
    o.nScreenHeight = screenY;
    o.nClientWidth = cx;
    o.nClientHeight = cy;
    return o;
}

bool IsLit(const HeadlessFrame::Rgb& c)
{
    return std::max({c.r, c.g, c.b}) > 20;
}
// The lit chair: a neutral grey from the grey light and material, never pure white.
bool IsGrey(const HeadlessFrame::Rgb& c)
{
    return IsLit(c) && !IsPureWhite(c) && std::abs(c.r - c.g) <= 2 && std::abs(c.g - c.b) <= 2;
}

struct Region
{
    int x0, y0, x1, y1; // inclusive
};

int Count(const HeadlessFrame& f, const Region& r,
          const std::function<bool(const HeadlessFrame::Rgb&)>& test)
{
    int n = 0;
    for (int y = r.y0; y <= r.y1; ++y)
        for (int x = r.x0; x <= r.x1; ++x)
            if (test(f.At(x, y)))
                ++n;
    return n;
}

PixelBox Box(const HeadlessFrame& f, const Region& r,
             const std::function<bool(const HeadlessFrame::Rgb&)>& test)
{
    PixelBox box;
    box.left = r.x1 + 1;
    box.top = r.y1 + 1;
    for (int y = r.y0; y <= r.y1; ++y)
        for (int x = r.x0; x <= r.x1; ++x)
            if (test(f.At(x, y)))
            {
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
                ++box.count;
            }
    return box.count ? box : PixelBox{};
}

// Grey levels that cover a fair number of pixels: a lit, shaded solid shows several.
int GreyLevels(const HeadlessFrame& f, const Region& r)
{
    std::vector<int> histogram(256, 0);
    for (int y = r.y0; y <= r.y1; ++y)
        for (int x = r.x0; x <= r.x1; ++x)
            if (IsGrey(f.At(x, y)))
                ++histogram[f.At(x, y).g];
    return static_cast<int>(
        std::count_if(histogram.begin(), histogram.end(), [](int n) { return n >= 20; }));
}

CMatrix3 Axis(int axis, double degrees)
{
    CMatrix3 m;
    m.SetAxisRotation(axis, degrees);
    return m;
}

using scene_test::Render;

HeadlessFrame RenderScene(HeadlessSession& session)
{
    return Render(session, [](CHalvrenView* v) { v->DrawRealObjectScene(); });
}

// Writes the frame where a failing test can be looked at.
void Keep(const HeadlessFrame& frame, const std::string& name)
{
    std::string error;
    WritePng(testing::TempDir() + name + ".png", frame, {}, &error);
}

// A real example on a real view. The window is larger than the screen it is measured by, so that
// the panes' contents lie well apart and each can be judged on its own.
class RealObjectScene : public testing::Test
{
protected:
    explicit RealObjectScene(const HeadlessOptions& options = Window(1600, 1200))
        : session(options), v(session.View())
    {
    }
    void SetUp() override
    {
        ASSERT_NE(v, nullptr);
        v->m_nMode = MODE_SET_2;
        Enter(0);
    }
    void Enter(int example)
    {
        v->m_nExample = example;
        v->ComputeDatasetCentroids();
        v->SetUpRealExample();
        v->m_bShowImageObject = true;
        v->m_bShowPoints = true;
    }
    int Cx() const { return v->m_nClientWidth; }
    int Cy() const { return v->m_nClientHeight; }
    // Where the titles stand: 5 cm (at the screen's distance) below each pane's centre.
    int TitleBaseline(int paneCentreY) const
    {
        return paneCentreY + static_cast<int>(std::lround(5.0 / v->m_dCmPerPixelY));
    }
    int Cm(double cm) const { return static_cast<int>(std::lround(cm / v->m_dCmPerPixelY)); }
    // The top pane down to just below its title, and the two lower panes above their titles.
    Region Top() const { return {Cx() / 4, 0, 3 * Cx() / 4, TitleBaseline(Cy() / 4) + Cm(0.5)}; }
    Region TopAboveTitle() const { return {Cx() / 4, 0, 3 * Cx() / 4, TitleTop(Cy() / 4) - 2}; }
    Region Left() const { return {0, Cy() / 2, Cx() / 2 - 1, TitleTop(5 * Cy() / 8) - 2}; }
    Region Right() const { return {Cx() / 2, Cy() / 2, Cx() - 1, TitleTop(5 * Cy() / 8) - 2}; }
    int TitleTop(int paneCentreY) const { return TitleBaseline(paneCentreY) - Cm(1.0); }

    HeadlessSession session;
    CHalvrenView* v;
};

TEST_F(RealObjectScene, ShowsTheLitChairRedPointsTurnedChairAndWhiteCloud)
{
    const HeadlessFrame frame = RenderScene(session);
    // Top pane: the shaded chair with the red points of its image over it.
    EXPECT_GE(GreyLevels(frame, TopAboveTitle()), 4);
    EXPECT_GT(Count(frame, Top(), IsRed), 1000);
    // Left pane: the lit chair, no points.
    EXPECT_GE(GreyLevels(frame, Left()), 4);
    EXPECT_EQ(Count(frame, Left(), IsRed), 0);
    // Right pane: white points only, unlit.
    const int nWhite = Count(frame, Right(), IsPureWhite);
    EXPECT_GT(nWhite, 1000);
    EXPECT_EQ(Count(frame, Right(), IsLit), nWhite);
    if (HasFailure())
        Keep(frame, "real_object_scene");
}

TEST_F(RealObjectScene, ImagePaneLayersFollowTheirFlags)
{
    struct Case
    {
        bool bObject, bPoints;
    };
    const Case cases[] = {{true, true}, {true, false}, {false, true}, {false, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "object " << c.bObject << ", points " << c.bPoints);
        v->m_bShowImageObject = c.bObject;
        v->m_bShowPoints = c.bPoints;
        const HeadlessFrame frame = RenderScene(session);
        EXPECT_EQ(GreyLevels(frame, TopAboveTitle()) >= 4, c.bObject);
        EXPECT_EQ(Count(frame, Top(), IsRed) > 1000, c.bPoints);
        if (!c.bObject)
        {
            // Nothing grey above the title: with the points alone, only red points.
            EXPECT_EQ(Count(frame, TopAboveTitle(), IsLit), Count(frame, TopAboveTitle(), IsRed));
        }
        if (!c.bObject && !c.bPoints)
        {
            // Only the title is left, centred below the pane's centre.
            const PixelBox title = Box(frame, Top(), IsLit);
            ASSERT_FALSE(title.Empty());
            EXPECT_GE(title.top, TitleTop(Cy() / 4) - 2);
            EXPECT_NEAR(title.CentreX(), Cx() / 2.0, 3.0);
        }
        // The lower panes do not depend on the image pane's flags.
        EXPECT_GE(GreyLevels(frame, Left()), 4);
        EXPECT_GT(Count(frame, Right(), IsPureWhite), 1000);
    }
}

TEST_F(RealObjectScene, LeftPaneTurnsWhileTheImagePaneKeepsTheStart)
{
    // Twice as far, the chair stays clear of the titles, so its pictures can be compared whole.
    v->m_dObjectDistanceCm = 100.0;
    v->m_bShowPoints = false;
    const HeadlessFrame start = RenderScene(session);
    // At the start both panes show the chair in the same orientation: the left pane's picture is
    // the top pane's moved by the difference of the two viewports.
    const PixelBox top = Box(start, TopAboveTitle(), IsGrey);
    const PixelBox left = Box(start, Left(), IsGrey);
    ASSERT_FALSE(top.Empty());
    ASSERT_FALSE(left.Empty());
    EXPECT_NEAR(left.left - top.left, -(Cx() / 4), 1);
    EXPECT_NEAR(left.right - top.right, -(Cx() / 4), 1);
    EXPECT_NEAR(left.top - top.top, Cy() / 4 + Cy() / 8, 1);

    v->m_matObjectRot[0] = Axis(ROTATE_Y, 90.0) * v->m_matStart;
    const HeadlessFrame turned = RenderScene(session);
    const PixelBox topAfter = Box(turned, TopAboveTitle(), IsGrey);
    const PixelBox leftAfter = Box(turned, Left(), IsGrey);
    EXPECT_EQ(topAfter.left, top.left);
    EXPECT_EQ(topAfter.right, top.right);
    EXPECT_EQ(topAfter.count, top.count);
    EXPECT_GT(std::abs(leftAfter.Width() - left.Width()) + std::abs(leftAfter.count - left.count),
              20);
}

TEST_F(RealObjectScene, RecoveredCloudTurnsWithTheSecondRotation)
{
    const PixelBox still = Box(RenderScene(session), Right(), IsPureWhite);
    v->m_matObjectRot[1] = Axis(ROTATE_Y, 90.0);
    const PixelBox turned = Box(RenderScene(session), Right(), IsPureWhite);
    ASSERT_FALSE(still.Empty());
    ASSERT_FALSE(turned.Empty());
    EXPECT_GT(std::abs(turned.Width() - still.Width()), 10);
    // The cloud is centred on the pane's centre whatever its rotation.
    EXPECT_NEAR((still.left + still.right) / 2.0, 3 * Cx() / 4.0, Cm(1.0));
    EXPECT_NEAR((turned.left + turned.right) / 2.0, 3 * Cx() / 4.0, Cm(1.0));
}

TEST_F(RealObjectScene, ImagePointsHaveTheCloudsSizeFromTheFirstFrame)
{
    v->m_bShowImageObject = false;
    // A fresh context's point size, as in the first frame of the run.
    glPointSize(1.0f);
    const int nFirst = Count(RenderScene(session), TopAboveTitle(), IsRed);
    GLfloat size = 0.0f;
    glGetFloatv(GL_POINT_SIZE, &size);
    EXPECT_EQ(size, RECOVERED_POINT_SIZE);
    const int nLater = Count(RenderScene(session), TopAboveTitle(), IsRed);
    EXPECT_GT(nFirst, 1000);
    EXPECT_EQ(nFirst, nLater);
}

TEST_F(RealObjectScene, ExampleOutsideTheSixDrawsNoPoints)
{
    for (int example : {-1, 6, 7})
    {
        SCOPED_TRACE(testing::Message() << "example " << example);
        v->m_nExample = example;
        const HeadlessFrame frame = RenderScene(session);
        EXPECT_EQ(Count(frame, Top(), IsRed), 0);
        EXPECT_EQ(Count(frame, Right(), IsLit), 0);
        // The chair and the titles are drawn as usual.
        EXPECT_GE(GreyLevels(frame, TopAboveTitle()), 4);
        EXPECT_GE(GreyLevels(frame, Left()), 4);
        EXPECT_FALSE(
            LitBox(frame, 20, Cx() / 2, TitleTop(5 * Cy() / 8), Cx() - 1, Cy() - 1).Empty());
    }
}

TEST_F(RealObjectScene, TitlesInTheirPanesLastTheImagePane)
{
    // The chair far away, small, so that it keeps clear of the titles; no points.
    v->m_dObjectDistanceCm = 400.0;
    v->m_nExample = REAL_EXAMPLE_COUNT;
    const HeadlessFrame frame = RenderScene(session);
    struct Title
    {
        const char* text;
        int centreX, centreY;
    };
    const Title titles[] = {{"Recovered Object", 3 * Cx() / 4, 5 * Cy() / 8},
                            {"Original Object", Cx() / 4, 5 * Cy() / 8},
                            {"2D Image", Cx() / 2, Cy() / 4}};
    for (const Title& t : titles)
    {
        SCOPED_TRACE(t.text);
        const int baseline = TitleBaseline(t.centreY);
        float advance = 0.0f;
        for (const char* p = t.text; *p; ++p)
            advance += v->m_agmf[static_cast<unsigned char>(*p)].gmfCellIncX;
        // Each text on its own line, centred on its pane, as wide as its glyphs make it.
        const PixelBox inPane = LitBox(frame, 20, t.centreX - Cx() / 4 + 1, baseline - Cm(1.0),
                                       t.centreX + Cx() / 4 - 1, baseline + Cm(0.4));
        ASSERT_FALSE(inPane.Empty());
        EXPECT_NEAR(inPane.CentreX(), t.centreX, 3.0);
        EXPECT_LT(inPane.Width(), advance / v->m_dCmPerPixelX);
        EXPECT_GT(inPane.Width(), 0.8 * advance / v->m_dCmPerPixelX);
    }
    // The image pane's title comes last: the frame ends with that pane's set-up.
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 0);
    EXPECT_EQ(viewport[1], Cy() / 4);
}

TEST_F(RealObjectScene, EachRoutineSetsItsPaneAndDepth)
{
    struct Case
    {
        const char* name;
        std::function<void(CHalvrenView*)> draw;
        int slot;
        double depth; // in object distances
    };
    const CMatrix3 identity = Axis(ROTATE_NONE, 0.0);
    const Case cases[] = {
        {"mesh top", [&](CHalvrenView* w) { w->DrawRealObjectMesh(PANE_TOP, identity); }, PANE_TOP,
         1.0},
        {"mesh left", [&](CHalvrenView* w) { w->DrawRealObjectMesh(PANE_LEFT, identity); },
         PANE_LEFT, 1.0},
        {"image points", [](CHalvrenView* w) { w->DrawImagePoints(PANE_TOP); }, PANE_TOP, 0.25},
        {"cloud right", [&](CHalvrenView* w) { w->DrawRecoveredPoints(PANE_RIGHT, identity); },
         PANE_RIGHT, 1.0},
        {"cloud unknown slot", [&](CHalvrenView* w) { w->DrawRecoveredPoints(5, identity); }, 5,
         1.0},
    };
    struct Shift
    {
        int slot, x, y;
    };
    const Shift shifts[] = {{PANE_TOP, 0, Cy() / 4},
                            {PANE_LEFT, -(Cx() / 4), -(Cy() / 8)},
                            {PANE_RIGHT, Cx() / 4, -(Cy() / 8)},
                            {5, 0, 0}};
    v->m_dObjectDistanceCm = 60.0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        glDisable(GL_LIGHTING);
        Render(session, c.draw);
        GLint viewport[4] = {};
        glGetIntegerv(GL_VIEWPORT, viewport);
        for (const Shift& s : shifts)
            if (s.slot == c.slot)
            {
                EXPECT_EQ(viewport[0], s.x);
                EXPECT_EQ(viewport[1], s.y);
            }
        EXPECT_EQ(viewport[2], Cx());
        EXPECT_EQ(viewport[3], Cy());
        // Only the translation along -z is in the model-view matrix.
        double m[16];
        glGetDoublev(GL_MODELVIEW_MATRIX, m);
        for (int i = 0; i < 16; ++i)
        {
            const double want = i == 14 ? -c.depth * 60.0 : (i % 5 == 0 ? 1.0 : 0.0);
            EXPECT_NEAR(m[i], want, 1e-9) << "element " << i;
        }
        // The true-to-size frustum.
        glGetDoublev(GL_PROJECTION_MATRIX, m);
        const double a = Cx() * v->m_dCmPerPixelX / (2.0 * v->m_fViewDistanceCm);
        const double b = Cy() * v->m_dCmPerPixelY / (2.0 * v->m_fViewDistanceCm);
        EXPECT_NEAR(m[0], 1.0 / a, 1e-6 / a);
        EXPECT_NEAR(m[5], 1.0 / b, 1e-6 / b);
        // Every routine leaves lighting on, whatever it found.
        EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    }
}

TEST_F(RealObjectScene, BothPointSetsTakeTheCloudsPointSize)
{
    glPointSize(5.0f);
    Render(session, [](CHalvrenView* w) { w->DrawImagePoints(PANE_TOP); });
    GLfloat size = 0.0f;
    glGetFloatv(GL_POINT_SIZE, &size);
    EXPECT_EQ(size, RECOVERED_POINT_SIZE);
    glPointSize(5.0f);
    Render(session,
           [](CHalvrenView* w) { w->DrawRecoveredPoints(PANE_RIGHT, w->m_matObjectRot[1]); });
    glGetFloatv(GL_POINT_SIZE, &size);
    EXPECT_EQ(size, RECOVERED_POINT_SIZE);
    // After a whole frame: the cloud's point size, and lighting off, since the titles are
    // drawn last and unlit.
    RenderScene(session);
    glGetFloatv(GL_POINT_SIZE, &size);
    EXPECT_EQ(size, RECOVERED_POINT_SIZE);
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
}

TEST_F(RealObjectScene, CentroidsAreTheMeansOfTheTablesAsStored)
{
    CVector3 sum;
    for (int i = 0; i < REAL_OBJECT_VERTEX_COUNT; ++i)
        sum = sum + CVector3(REAL_OBJECT_VERTICES[i][0], REAL_OBJECT_VERTICES[i][1],
                             REAL_OBJECT_VERTICES[i][2]);
    const CVector3 mesh = sum * (1.0 / REAL_OBJECT_VERTEX_COUNT);
    EXPECT_NEAR(v->m_vRealObjectCentroid.x, mesh.x, 1e-12);
    EXPECT_NEAR(v->m_vRealObjectCentroid.y, mesh.y, 1e-12);
    EXPECT_NEAR(v->m_vRealObjectCentroid.z, mesh.z, 1e-12);
    for (int u = 0; u < REAL_EXAMPLE_COUNT; ++u)
    {
        CVector3 s;
        for (int i = 0; i < RECOVERED_POINT_COUNTS[u]; ++i)
            s = s + CVector3(RECOVERED_POINT_SETS[u][i][0], RECOVERED_POINT_SETS[u][i][1],
                             RECOVERED_POINT_SETS[u][i][2]);
        const CVector3 mean = s * (1.0 / RECOVERED_POINT_COUNTS[u]);
        // No mirroring here, not even for the sets stored mirrored: all lie around z = -20.
        EXPECT_NEAR(v->m_vRecoveredCentroid[u].x, mean.x, 1e-9) << "set " << u;
        EXPECT_NEAR(v->m_vRecoveredCentroid[u].y, mean.y, 1e-9) << "set " << u;
        EXPECT_NEAR(v->m_vRecoveredCentroid[u].z, mean.z, 1e-9) << "set " << u;
    }
}

TEST_F(RealObjectScene, EachExampleStartsFromItsOwnRotation)
{
    for (int u : {3, 5, 0})
    {
        v->m_matObjectRot[0] = Axis(ROTATE_X, 33.0);
        v->m_matObjectRot[1] = Axis(ROTATE_Z, 12.0);
        v->m_nExample = u;
        v->SetUpRealExample();
        EXPECT_TRUE(SameMatrix(v->m_matStart, REAL_EXAMPLE_ROTATIONS[u])) << "example " << u;
        EXPECT_TRUE(SameMatrix(v->m_matObjectRot[0], REAL_EXAMPLE_ROTATIONS[u]));
        EXPECT_TRUE(SameMatrix(v->m_matObjectRot[1], Axis(ROTATE_NONE, 0.0)));
    }
    // Past the sixth example nothing is set up: the rotations stay as they are.
    v->m_nExample = REAL_EXAMPLE_COUNT;
    v->m_matObjectRot[0] = Axis(ROTATE_X, 33.0);
    v->SetUpRealExample();
    EXPECT_TRUE(SameMatrix(v->m_matObjectRot[0], Axis(ROTATE_X, 33.0)));
}

// --- the datasets against each other, on rendered frames --------------------------------------

class RealObjectDatasets : public RealObjectScene
{
protected:
    RealObjectDatasets() : RealObjectScene(Window(1024, 768)) {}
};

// Chebyshev distance of every pixel to the nearest pixel where the drawn chair shows an edge:
// its outline against the background, or a step in shading between two neighbours (the edges
// between faces and the places where one part meets or hides another).
std::vector<int> DistanceToEdges(const HeadlessFrame& f)
{
    const int w = f.nWidth, h = f.nHeight;
    const auto grey = [&](int x, int y) { return f.At(x, y).g; };
    std::vector<int> dist(static_cast<std::size_t>(w) * h, 1 << 20);
    std::vector<int> queue;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            if (!IsLit(f.At(x, y)))
                continue;
            bool bEdge = false;
            for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
            {
                const HeadlessFrame::Rgb n = f.At(x + dx, y + dy);
                if (!IsLit(n) || std::abs(n.g - grey(x, y)) >= 8)
                    bEdge = true;
            }
            if (bEdge)
            {
                dist[y * w + x] = 0;
                queue.push_back(y * w + x);
            }
        }
    for (std::size_t k = 0; k < queue.size(); ++k)
    {
        const int p = queue[k], x = p % w, y = p / w;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
            {
                const int nx = x + dx, ny = y + dy;
                if (nx < 0 || ny < 0 || nx >= w || ny >= h)
                    continue;
                const int q = ny * w + nx;
                if (dist[q] > dist[p] + 1)
                {
                    dist[q] = dist[p] + 1;
                    queue.push_back(q);
                }
            }
    }
    return dist;
}

// The share of the red pixels that lie within two pixels of an edge, when moved by (dx, dy).
double ShareNearEdges(const HeadlessFrame& points, const std::vector<int>& dist, int dx, int dy)
{
    int n = 0, near = 0;
    for (int y = 0; y < points.nHeight; ++y)
        for (int x = 0; x < points.nWidth; ++x)
            if (IsRed(points.At(x, y)))
            {
                ++n;
                const int mx = x + dx, my = y + dy;
                if (mx >= 0 && my >= 0 && mx < points.nWidth && my < points.nHeight &&
                    dist[my * points.nWidth + mx] <= 2)
                    ++near;
            }
    return n ? static_cast<double>(near) / n : 0.0;
}

TEST_F(RealObjectDatasets, ImagePointsLieOnTheDrawnChairsContours)
{
    const Region all = {0, 0, Cx() - 1, Cy() - 1};
    for (int u = 0; u < REAL_EXAMPLE_COUNT; ++u)
    {
        SCOPED_TRACE(testing::Message() << "example " << u);
        Enter(u);
        const HeadlessFrame mesh = Render(session, [](CHalvrenView* w)
                                          { w->DrawRealObjectMesh(PANE_TOP, w->m_matStart); });
        glPointSize(1.0f);
        const HeadlessFrame points =
            Render(session, [](CHalvrenView* w) { w->DrawImagePoints(PANE_TOP); });
        const std::vector<int> dist = DistanceToEdges(mesh);
        const double share = ShareNearEdges(points, dist, 0, 0);
        EXPECT_GE(share, 0.95);
        // The measure tells points on the contours from points a few pixels off them.
        EXPECT_LT(ShareNearEdges(points, dist, 6, 4), 0.8);
        // The outermost points are the outline's.
        const PixelBox chair = Box(mesh, all, IsLit);
        const PixelBox red = Box(points, all, IsRed);
        EXPECT_NEAR(red.left, chair.left, 2);
        EXPECT_NEAR(red.right, chair.right, 2);
        EXPECT_NEAR(red.top, chair.top, 2);
        EXPECT_NEAR(red.bottom, chair.bottom, 2);
        if (HasFailure())
        {
            Keep(mesh, "real_image_mesh_" + std::to_string(u));
            Keep(points, "real_image_points_" + std::to_string(u));
        }
    }
}

// The recovered cloud, drawn at the identity, against the left pane's chair at its start: both
// relative to their pane's centre.
TEST_F(RealObjectDatasets, EachCloudCoversTheLeftPanesChair)
{
    const Region all = {0, 0, Cx() - 1, Cy() - 1};
    const CMatrix3 identity = Axis(ROTATE_NONE, 0.0);
    for (int u = 0; u < REAL_EXAMPLE_COUNT; ++u)
    {
        SCOPED_TRACE(testing::Message() << "example " << u);
        Enter(u);
        const PixelBox chair = Box(Render(session, [](CHalvrenView* w)
                                          { w->DrawRealObjectMesh(PANE_LEFT, w->m_matStart); }),
                                   all, IsLit);
        const PixelBox cloud = Box(
            Render(session, [&](CHalvrenView* w) { w->DrawRecoveredPoints(PANE_RIGHT, identity); }),
            all, IsPureWhite);
        ASSERT_FALSE(chair.Empty());
        ASSERT_FALSE(cloud.Empty());
        const double size = std::max(chair.Width(), chair.Height());
        EXPECT_NEAR(cloud.Width(), chair.Width(), 0.1 * chair.Width());
        EXPECT_NEAR(cloud.Height(), chair.Height(), 0.1 * chair.Height());
        // Pane centres lie half the client width apart.
        EXPECT_NEAR(cloud.CentreX() - Cx() / 2.0, chair.CentreX(), 0.1 * size);
        EXPECT_NEAR((cloud.top + cloud.bottom) / 2.0, (chair.top + chair.bottom) / 2.0, 0.1 * size);
    }
}

// The largest share of the cloud's pixels that fall on (within 3 pixels of) the chair's, over
// the placements of the cloud near the one that lines up the two boxes. The cloud holds only
// what the image showed, so its box can be smaller than the chair's: the placement is searched.
double CloudOnChair(const HeadlessFrame& chairFrame, const HeadlessFrame& cloudFrame)
{
    const int w = chairFrame.nWidth, h = chairFrame.nHeight;
    const Region all = {0, 0, w - 1, h - 1};
    std::vector<char> near(static_cast<std::size_t>(w) * h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (IsLit(chairFrame.At(x, y)))
                for (int ny = std::max(0, y - 3); ny <= std::min(h - 1, y + 3); ++ny)
                    for (int nx = std::max(0, x - 3); nx <= std::min(w - 1, x + 3); ++nx)
                        near[ny * w + nx] = 1;
    std::vector<std::pair<int, int>> cloud;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (IsPureWhite(cloudFrame.At(x, y)))
                cloud.emplace_back(x, y);
    if (cloud.empty())
        return 0.0;
    const auto share = [&](int dx, int dy)
    {
        int on = 0;
        for (const auto& [x, y] : cloud)
        {
            const int mx = x + dx, my = y + dy;
            on += mx >= 0 && my >= 0 && mx < w && my < h && near[my * w + mx];
        }
        return static_cast<double>(on) / cloud.size();
    };
    const PixelBox chair = Box(chairFrame, all, IsLit);
    const PixelBox box = Box(cloudFrame, all, IsPureWhite);
    const int dx0 = static_cast<int>(std::lround(chair.CentreX() - box.CentreX()));
    const int dy0 = (chair.top + chair.bottom - box.top - box.bottom) / 2;
    int bestX = dx0, bestY = dy0;
    double best = share(dx0, dy0);
    for (int step : {4, 1})
    {
        const int cx = bestX, cy = bestY, reach = step == 4 ? 48 : 3;
        for (int dy = cy - reach; dy <= cy + reach; dy += step)
            for (int dx = cx - reach; dx <= cx + reach; dx += step)
            {
                const double s = share(dx, dy);
                if (s > best)
                {
                    best = s;
                    bestX = dx;
                    bestY = dy;
                }
            }
    }
    return best;
}

// Turned a quarter about the vertical, a cloud shows its depth across the screen: it must match
// the chair turned the same way, not the chair turned the other way (its mirror image), whatever
// sign conventions the set is stored with.
TEST_F(RealObjectDatasets, EachCloudsDepthRunsAsTheChairs)
{
    for (int u = 0; u < REAL_EXAMPLE_COUNT; ++u)
    {
        SCOPED_TRACE(testing::Message() << "example " << u);
        Enter(u);
        const CMatrix3 quarter = Axis(ROTATE_Y, 90.0);
        const CMatrix3 back = Axis(ROTATE_Y, -90.0);
        const HeadlessFrame cloud =
            Render(session, [&](CHalvrenView* w) { w->DrawRecoveredPoints(PANE_RIGHT, quarter); });
        const HeadlessFrame same =
            Render(session, [&](CHalvrenView* w)
                   { w->DrawRealObjectMesh(PANE_LEFT, quarter * w->m_matStart); });
        const HeadlessFrame mirrored =
            Render(session, [&](CHalvrenView* w)
                   { w->DrawRealObjectMesh(PANE_LEFT, back * w->m_matStart); });
        const double onSame = CloudOnChair(same, cloud);
        EXPECT_GT(onSame, 0.9);
        EXPECT_GT(onSame, CloudOnChair(mirrored, cloud) + 0.15);
    }
}

// --- start-up -------------------------------------------------------------------------------

// The program opens on the first real example: the view's initial update enters it, and the first
// paint shows it.
TEST(RealObjectStartUp, OpensOnTheFirstRealExample)
{
    HeadlessSession session(Window(1600, 1200));
    CHalvrenView* v = session.View();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->m_nMode, MODE_SET_2);
    EXPECT_EQ(v->m_nExample, 0);
    EXPECT_TRUE(SameMatrix(v->m_matStart, REAL_EXAMPLE_ROTATIONS[0]));
    EXPECT_TRUE(SameMatrix(v->m_matObjectRot[0], REAL_EXAMPLE_ROTATIONS[0]));
    EXPECT_TRUE(SameMatrix(v->m_matObjectRot[1], Axis(ROTATE_NONE, 0.0)));
    EXPECT_LT(v->m_vRealObjectCentroid.z, -20.0); // computed, not left at the origin

    // The first frame painted is example 0, its image points as large as in every later frame,
    // although no cloud was drawn before them.
    const HeadlessFrame first = session.Host().LastFrame();
    ASSERT_TRUE(first.bHasPixels);
    const Region top = {0, 0, 1599, 450};
    const int nFirst = Count(first, top, IsRed);
    EXPECT_GT(nFirst, 1000);
    v->Invalidate();
    session.Host().Pump();
    EXPECT_EQ(Count(session.Host().LastFrame(), top, IsRed), nFirst);
    EXPECT_GT(Count(session.Host().LastFrame(), {800, 600, 1599, 880}, IsPureWhite), 1000);
}
} // namespace
