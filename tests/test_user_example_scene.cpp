// The real-object examples of an examples file on the screen: the shipped example rendered by
// the program, objects at their true size in every unit, the vertex arrays against one begin/end
// pair a triangle, and the chain of examples with its keys and its end.
#include "examples_support.h"
#include "frame_probe.h"
#include "geometry_support.h"
#include "headless_session.h"
#include "trial_support.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <sys/stat.h>

using cli::RunHalvren;
using cli::RunResult;
using cli::TempDir;
using examples::Example;
using examples::SquarePly;

namespace
{
HeadlessOptions Window(int cx, int cy)
{
    HeadlessOptions o;
    o.nScreenWidth = 1024;
    o.nScreenHeight = 768;
    o.nClientWidth = cx;
    o.nClientHeight = cy;
    return o;
}

// The lit mesh: a neutral grey, never pure white.
bool IsGrey(const HeadlessFrame::Rgb& c)
{
    return std::max({c.r, c.g, c.b}) > 20 && !IsPureWhite(c) && std::abs(c.r - c.g) <= 2 &&
           std::abs(c.g - c.b) <= 2;
}

PixelBox Box(const HeadlessFrame& f, int x0, int y0, int x1, int y1,
             const std::function<bool(const HeadlessFrame::Rgb&)>& test)
{
    PixelBox box;
    box.left = x1 + 1;
    box.top = y1 + 1;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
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

using scene_test::Render;

CMatrix3 Identity()
{
    CMatrix3 m;
    m.SetAxisRotation(ROTATE_NONE, 0.0);
    return m;
}

std::string ShippedExample()
{
    return std::string(HALVREN_SOURCE_DIR) + "/examples/vase.hvx";
}
} // namespace

TEST(UserExampleScene, RenderShowsTheShippedExampleInItsThreePanes)
{
    TempDir t;
    const std::string out = t.Path() + "/all";
    ASSERT_EQ(mkdir(out.c_str(), 0755), 0);
    const RunResult r = RunHalvren({"--render", out, "--examples", ShippedExample()}, t);
    ASSERT_EQ(r.nExit, 0) << r.strErr;
    // One example: real-1 and no second, after the trials as ever.
    const auto files = t.Files("/all");
    EXPECT_EQ(files.count("real-1.png"), 1u);
    EXPECT_EQ(files.count("real-2.png"), 0u);
    EXPECT_EQ(files.count("trial-18.png"), 1u);
    EXPECT_EQ(cli::TextOfPng(out + "/real-1.png", "Example"), "1 of 1");

    HeadlessFrame f;
    std::string error;
    ASSERT_TRUE(ReadPng(out + "/real-1.png", &f, nullptr, &error)) << error;
    const int cx = f.nWidth;
    const int cy = f.nHeight;
    // The image pane above its title; the lower panes above theirs.
    const int topBottom = cy / 4 + 10;
    const PixelBox red = Box(f, cx / 4, 0, 3 * cx / 4, topBottom, IsRed);
    ASSERT_GT(red.count, 100);
    // Lit shading under the points: several grey levels.
    std::vector<int> histogram(256, 0);
    for (int y = 0; y <= topBottom; ++y)
        for (int x = cx / 4; x <= 3 * cx / 4; ++x)
            if (IsGrey(f.At(x, y)))
                ++histogram[f.At(x, y).g];
    EXPECT_GE(std::count_if(histogram.begin(), histogram.end(), [](int n) { return n >= 20; }), 4);
    // The red points lie on the drawn object: most within 2 px of it. Where the points cover
    // it, the object is seen on the same screen with the points switched off (C).
    const std::string shot = t.Path() + "/without-points.png";
    const std::string script = t.Write("s.txt", "key c\ntick 1\nsnapshot " + shot + "\nclose\n");
    const RunResult run = RunHalvren({"--examples", ShippedExample(), "--script", script}, t);
    ASSERT_EQ(run.nExit, 0) << run.strErr;
    HeadlessFrame object;
    ASSERT_TRUE(ReadPng(shot, &object, nullptr, &error)) << error;
    ASSERT_EQ(Box(object, cx / 4, 0, 3 * cx / 4, topBottom, IsRed).count, 0);
    int near = 0;
    for (int y = 0; y <= topBottom; ++y)
        for (int x = cx / 4; x <= 3 * cx / 4; ++x)
        {
            if (!IsRed(f.At(x, y)))
                continue;
            bool bNear = false;
            for (int dy = -2; dy <= 2 && !bNear; ++dy)
                for (int dx = -2; dx <= 2 && !bNear; ++dx)
                    bNear = IsGrey(
                        object.At(std::clamp(x + dx, 0, cx - 1), std::clamp(y + dy, 0, cy - 1)));
            near += bNear ? 1 : 0;
        }
    EXPECT_GE(near, red.count * 9 / 10);
    // Red spread over the object's image, not a clump: its box near the grey one's.
    const PixelBox greyTop = Box(f, cx / 4, 0, 3 * cx / 4, topBottom, IsGrey);
    EXPECT_NEAR(red.Width(), greyTop.Width(), 6);
    EXPECT_NEAR(red.Height(), greyTop.Height(), 6);

    const int lowerTop = cy / 2 - 40;
    const int lowerBottom = 5 * cy / 8 + 40;
    // Clear of the image pane's object, which reaches down beside them.
    const PixelBox mesh = Box(f, 0, lowerTop, 3 * cx / 8, lowerBottom, IsGrey);
    const PixelBox cloud = Box(f, 5 * cx / 8, lowerTop, cx - 1, lowerBottom, IsPureWhite);
    ASSERT_GT(mesh.count, 1000);
    ASSERT_GT(cloud.count, 500);
    EXPECT_LT(mesh.CentreX(), cx / 2.0);
    EXPECT_GT(cloud.CentreX(), cx / 2.0);
    // The cloud about the mesh's extent (the mesh is turned to its start, the cloud is not).
    EXPECT_NEAR(double(cloud.Height()) / mesh.Height(), 1.0, 0.25);
    EXPECT_NEAR(double(cloud.Width()) / mesh.Width(), 1.0, 0.35);
    // The cloud is centred in its pane.
    EXPECT_NEAR(cloud.CentreX(), 3 * cx / 4.0, 3.0);
}

TEST(UserExampleScene, AFlatSquareShowsAtItsTrueSizeInEveryUnit)
{
    TempDir t;
    t.Write("cloud.txt", "0 0 0\n");
    t.Write("points.txt", "0 0\n");
    const struct
    {
        const char* units;
        double perCm;
    } cases[] = {{"mm", 10.0}, {"cm", 1.0}, {"m", 0.01}};
    HeadlessSession s(Window(1600, 1200));
    CHalvrenView* v = s.View();
    ASSERT_NE(v, nullptr);
    // With the defaults, 10 cm at the object distance covers 20 cm of the screen.
    const double onScreenCm = 10.0 * v->m_fViewDistanceCm / v->m_dObjectDistanceCm;
    EXPECT_DOUBLE_EQ(onScreenCm, 20.0);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.units);
        // Far from the origin in the file: it is shown about its centroid all the same.
        const std::string square = std::string("square-") + c.units + ".ply";
        t.Write(square, SquarePly(10 * c.perCm, 7 * c.perCm, 3 * c.perCm, -4 * c.perCm));
        Open(s, t.Write(std::string(c.units) + ".hvx",
                        Example({"mesh = \"" + square + "\"", "image_points = \"points.txt\"",
                                 "cloud = \"cloud.txt\"",
                                 "units = \"" + std::string(c.units) + "\""})));
        ASSERT_TRUE(s.Host().MessageBoxes().empty()) << s.Host().MessageBoxes()[0].strText;
        const UserExample* e = v->CurrentUserExample();
        ASSERT_NE(e, nullptr);
        const HeadlessFrame f =
            Render(s, [&](CHalvrenView* view) { view->DrawUserMesh(PANE_LEFT, *e, Identity()); });
        const PixelBox box = LitBox(f, 20);
        ASSERT_FALSE(box.Empty());
        EXPECT_NEAR(box.Width(), onScreenCm / v->m_dCmPerPixelX, 1.0);
        EXPECT_NEAR(box.Height(), onScreenCm / v->m_dCmPerPixelY, 1.0);
        // Centred on the left pane's centre.
        EXPECT_NEAR(box.CentreX(), v->m_nClientWidth / 4.0, 1.0);
    }
}

TEST(UserExampleScene, VertexArraysDrawTheSamePixelsAsOneBeginEndATriangle)
{
    HeadlessSession s(Window(800, 600));
    CHalvrenView* v = s.View();
    ASSERT_NE(v, nullptr);
    Open(s, ShippedExample());
    const UserExample* e = v->CurrentUserExample();
    ASSERT_NE(e, nullptr);
    for (const CMatrix3& r :
         {Identity(), OrientationFromAngles(20, -30, 0), OrientationFromAngles(-75, 140, 33)})
    {
        const HeadlessFrame arrays =
            Render(s, [&](CHalvrenView* view) { view->DrawUserMesh(PANE_LEFT, *e, r); });
        const HeadlessFrame immediate =
            Render(s, [&](CHalvrenView* view) { view->DrawUserMeshImmediate(PANE_LEFT, *e, r); });
        EXPECT_GT(LitBox(arrays, 20).count, 1000);
        EXPECT_EQ(arrays.rgba, immediate.rgba);
    }
}

TEST(UserExampleScene, TheChainShowsTheFilesExamplesInOrderAndEndsAfterTheLast)
{
    TempDir t;
    t.Write("square.ply", SquarePly(4));
    t.Write("cloud.txt", "0 0 0\n1 1 1\n");
    t.Write("points.txt", "0 0\n5 5\n");
    const std::string lines = "mesh = \"square.ply\"\nimage_points = \"points.txt\"\n"
                              "cloud = \"cloud.txt\"\nunits = \"cm\"\n";
    const std::string path =
        t.Write("two.hvx", "[[example]]\n" + lines + "rotation = [10, 0, 0]\n" + "[[example]]\n" +
                               lines + "rotation = [0, 0, 45]\n");
    auto pSet = std::make_shared<UserExampleSet>();
    std::string error;
    ASSERT_TRUE(ReadExamplesFile(path, pSet.get(), &error)) << error;
    StartOptions start = TestStartOptions();
    start.pExamples = pSet;
    HeadlessSession s(HeadlessOptions(), {}, nullptr, start);
    CHalvrenView* v = s.View();
    ASSERT_NE(v, nullptr);
    v->m_nMode = MODE_TITLE_2;
    const auto rightClick = [&]
    {
        s.Host().MouseDown(5, 5, true);
        s.Host().MouseUp(5, 5, true);
    };
    const double angles[2][3] = {{10, 0, 0}, {0, 0, 45}};
    for (int example = 0; example < 2; ++example)
    {
        SCOPED_TRACE(example);
        rightClick();
        ASSERT_EQ(v->m_nMode, MODE_SET_2);
        ASSERT_EQ(v->m_nExample, example);
        const CMatrix3 startRot =
            OrientationFromAngles(angles[example][0], angles[example][1], angles[example][2]);
        EXPECT_TRUE(SameMatrix(v->m_matStart, startRot));
        EXPECT_TRUE(SameMatrix(v->m_matObjectRot[0], startRot));
        for (const auto& [key, value] : v->DescribeFrame())
        {
            if (key == "Example")
            {
                EXPECT_EQ(value, std::to_string(example + 1) + " of 2");
            }
        }
        // Enter turns both objects as it turns the chair; S puts them back.
        s.Host().Key(VK_RETURN);
        s.Host().Tick(3);
        EXPECT_FALSE(SameMatrix(v->m_matObjectRot[0], startRot));
        s.Host().Key(VK_PAUSE);
        s.Host().Key('S');
        EXPECT_TRUE(SameMatrix(v->m_matObjectRot[0], startRot));
    }
    ASSERT_FALSE(s.Host().QuitPosted());
    rightClick();
    EXPECT_TRUE(s.Host().QuitPosted());
}
