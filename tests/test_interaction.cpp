// The timer, the mouse and the keys, through the view on the headless host.
#include "geometry_support.h"
#include "headless_session.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
HeadlessOptions Client(int cx, int cy)
{
    HeadlessOptions o;
    o.nScreenWidth = o.nClientWidth = cx;
    o.nScreenHeight = o.nClientHeight = cy;
    return o;
}

CMatrix3 Rot(int axis, double degrees)
{
    CMatrix3 m;
    m.SetAxisRotation(axis, degrees);
    return m;
}

CMatrix3 AutoStep() { return Rot(ROTATE_Z, 5) * Rot(ROTATE_Y, 5) * Rot(ROTATE_X, 5); }

void ExpectMatrixNear(const CMatrix3& a, const CMatrix3& b, double tol = 1e-12)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(a.m[r][c], b.m[r][c], tol) << "element " << r << "," << c;
}

class InteractionTest : public testing::Test
{
protected:
    InteractionTest() : s(Client(1024, 768)), v(s.View()) {}
    void SetUp() override
    {
        ASSERT_NE(v, nullptr);
        // Known starting rotations, distinct for the two objects.
        v->m_matObjectRot[0] = Rot(ROTATE_X, 20);
        v->m_matObjectRot[1] = Rot(ROTATE_Y, -30);
    }
    HeadlessSession s;
    CHalvrenView* v;
};

TEST_F(InteractionTest, EachTickRepaintsAndTurnsOnlyWhenAsked)
{
    const CMatrix3 r0 = v->m_matObjectRot[0];
    const auto paints = s.Host().PaintCount();
    s.Host().Tick(3);
    EXPECT_EQ(s.Host().PaintCount(), paints + 3); // one repaint per tick, in every case
    EXPECT_TRUE(SameMatrix(v->m_matObjectRot[0], r0));

    s.Host().Key(VK_RETURN);
    EXPECT_TRUE(v->m_bAutoRotate);
    s.Host().Tick();
    ExpectMatrixNear(v->m_matObjectRot[0], AutoStep() * r0);
    ExpectMatrixNear(v->m_matObjectRot[1], AutoStep() * Rot(ROTATE_Y, -30));
    s.Host().Tick(9); // ten ticks a second: 50 degrees about each axis, composed
    CMatrix3 expected = r0;
    for (int i = 0; i < 10; ++i)
        expected = AutoStep() * expected;
    ExpectMatrixNear(v->m_matObjectRot[0], expected, 1e-9);

    s.Host().Key(VK_PAUSE);
    EXPECT_FALSE(v->m_bAutoRotate);
    const CMatrix3 held = v->m_matObjectRot[0];
    s.Host().Tick(2);
    EXPECT_TRUE(SameMatrix(v->m_matObjectRot[0], held));
}

// A movie's frames between ticks: shares of a tick's step that add up to the tick's step, each
// the same turn, and nothing while auto-rotation is off.
TEST_F(InteractionTest, ThirdsOfATickAddUpToTheTick)
{
    const CMatrix3 r0 = v->m_matObjectRot[0];
    v->AutoRotateBy(1.0 / 3.0);
    EXPECT_TRUE(SameMatrix(v->m_matObjectRot[0], r0)) << "turned with auto-rotation off";
    s.Host().Key(VK_RETURN);
    v->AutoRotateBy(1.0 / 3.0);
    CMatrix3 r0t;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            r0t.m[r][c] = r0.m[c][r];
    const CMatrix3 third = v->m_matObjectRot[0] * r0t;
    EXPECT_NEAR(RotationAngleDeg(third), RotationAngleDeg(AutoStep()) / 3.0, 1e-9);
    v->AutoRotateBy(1.0 / 3.0);
    v->AutoRotateBy(1.0 / 3.0);
    ExpectMatrixNear(v->m_matObjectRot[0], AutoStep() * r0, 1e-12);
    ExpectMatrixNear(v->m_matObjectRot[1], AutoStep() * Rot(ROTATE_Y, -30), 1e-12);
}

TEST_F(InteractionTest, TitleCardsTurnNothingAndARightClickStopsTurning)
{
    v->m_nMode = MODE_TITLE_2;
    s.Host().Key(VK_RETURN);
    const CMatrix3 r0 = v->m_matObjectRot[0];
    s.Host().Tick(3);
    EXPECT_TRUE(v->m_bAutoRotate);
    EXPECT_TRUE(SameMatrix(v->m_matObjectRot[0], r0));
    s.Host().MouseDown(10, 10, true);
    EXPECT_FALSE(v->m_bAutoRotate);
}

TEST_F(InteractionTest, DragTurnsOneDegreePerPixel)
{
    struct Case
    {
        int dx, dy;
        CMatrix3 turn;
    };
    const Case cases[] = {
        {90, 0, Rot(ROTATE_Y, 90)},
        {0, 90, Rot(ROTATE_X, 90)},
        {-15, 40, Rot(ROTATE_Y, -15) * Rot(ROTATE_X, 40)},
        {0, 0, Rot(ROTATE_NONE, 0)},
    };
    // Object 0's rectangle is centred at (256, 480) in a 1024 x 768 client.
    for (const Case& c : cases)
    {
        const CMatrix3 before = v->m_matObjectRot[0];
        const CMatrix3 other = v->m_matObjectRot[1];
        s.Host().MouseDown(256, 480);
        ASSERT_TRUE(v->m_bDragging);
        EXPECT_EQ(v->m_nDragObject, 0);
        EXPECT_TRUE(s.Host().HasCapture());
        s.Host().MouseMove(256 + c.dx, 480 + c.dy);
        s.Host().MouseUp(256 + c.dx, 480 + c.dy);
        EXPECT_FALSE(v->m_bDragging);
        EXPECT_FALSE(s.Host().HasCapture());
        ExpectMatrixNear(v->m_matObjectRot[0], c.turn * before, 1e-9);
        EXPECT_TRUE(SameMatrix(v->m_matObjectRot[1], other));
    }
}

TEST_F(InteractionTest, ADragGoesOnOutsideTheWindowUntilRelease)
{
    const CMatrix3 before = v->m_matObjectRot[1];
    s.Host().MouseDown(768, 480); // object 1
    ASSERT_EQ(v->m_nDragObject, 1);
    s.Host().MouseMove(1200, 480); // past the right edge
    s.Host().MouseMove(-30, 480);  // and past the left one
    s.Host().MouseUp(-30, 480);
    ExpectMatrixNear(v->m_matObjectRot[1], Rot(ROTATE_Y, -798) * before, 1e-9);
    // After the release, moves turn nothing.
    const CMatrix3 after = v->m_matObjectRot[1];
    s.Host().MouseMove(0, 0);
    EXPECT_TRUE(SameMatrix(v->m_matObjectRot[1], after));
}

// A toolkit may fold the last moves of a drag into the release (GTK does when the program is
// busy): the drag still ends where the button came up, and a press far from the last move
// turns nothing by itself.
TEST_F(InteractionTest, ADragEndsWhereTheButtonComesUp)
{
    const CMatrix3 before = v->m_matObjectRot[0];
    s.Host().MouseMove(900, 700);
    s.Host().MouseDown(256, 480);
    EXPECT_TRUE(SameMatrix(v->m_matObjectRot[0], before));
    s.Host().MouseMove(266, 480);
    s.Host().MouseUp(296, 500); // no move reported between (266, 480) and here
    EXPECT_FALSE(v->m_bDragging);
    ExpectMatrixNear(v->m_matObjectRot[0],
                     Rot(ROTATE_Y, 30) * Rot(ROTATE_X, 20) * Rot(ROTATE_Y, 10) * before, 1e-9);
}

TEST_F(InteractionTest, ClicksOutsideBothRectanglesOrWithoutDraggingDoNothing)
{
    const CMatrix3 r0 = v->m_matObjectRot[0];
    // Right and bottom edges are outside: object 0's rectangle is [156, 356) x [380, 580).
    for (const auto& [x, y] : {std::pair{356, 480}, {256, 580}, {512, 100}, {155, 480}})
    {
        s.Host().MouseDown(x, y);
        EXPECT_FALSE(v->m_bDragging) << x << "," << y;
        s.Host().MouseMove(x + 50, y + 50);
        s.Host().MouseUp(x + 50, y + 50);
    }
    s.Host().MouseDown(156, 380); // the top-left corner is inside
    EXPECT_TRUE(v->m_bDragging);
    s.Host().MouseUp(156, 380);
    EXPECT_TRUE(SameMatrix(v->m_matObjectRot[0], r0));
    v->m_bDragEnabled = false;
    s.Host().MouseDown(256, 480);
    EXPECT_FALSE(v->m_bDragging);
}

TEST_F(InteractionTest, DuringADragOnlyTheOtherObjectAutoRotates)
{
    s.Host().Key(VK_RETURN);
    const CMatrix3 r1 = v->m_matObjectRot[1];
    const CMatrix3 r0 = v->m_matObjectRot[0];
    s.Host().MouseDown(256, 480);
    s.Host().Tick(2);
    s.Host().MouseMove(266, 480);
    s.Host().MouseUp(266, 480);
    ExpectMatrixNear(v->m_matObjectRot[0], Rot(ROTATE_Y, 10) * r0, 1e-9);
    ExpectMatrixNear(v->m_matObjectRot[1], AutoStep() * AutoStep() * r1, 1e-9);
}

TEST_F(InteractionTest, KeysToggleAndActOnRelease)
{
    EXPECT_TRUE(v->m_bShowImageObject);
    s.Host().KeyDown('I');
    EXPECT_TRUE(v->m_bShowImageObject); // nothing until the key is released
    s.Host().KeyUp('I');
    EXPECT_FALSE(v->m_bShowImageObject);
    s.Host().Key('C');
    EXPECT_FALSE(v->m_bShowPoints);
    for (int mode : {MODE_TITLE_1, MODE_SET_1, MODE_TITLE_2})
    {
        v->m_nMode = mode;
        s.Host().Key('I');
        s.Host().Key('C');
    }
    EXPECT_TRUE(v->m_bShowImageObject);
    EXPECT_TRUE(v->m_bShowPoints);
    s.Host().MouseWheel(120, 10, 10); // no action
    s.Host().Key('Q');                // no action
    EXPECT_TRUE(v->m_bShowImageObject);
}

TEST(Interaction, EscapeClosesInEveryMode)
{
    for (int mode : {MODE_TITLE_1, MODE_SET_1, MODE_TITLE_2, MODE_SET_2})
    {
        HeadlessSession session(Client(320, 240));
        session.View()->m_nMode = mode;
        session.Host().Key(VK_ESCAPE);
        EXPECT_TRUE(session.Host().QuitPosted()) << "mode " << mode;
        EXPECT_EQ(session.Host().ExitCode(), 0);
    }
}

TEST_F(InteractionTest, FullScreenCommandAsksTheFrame)
{
    s.Host().SetFullScreen(false);
    s.Host().Pump();
    ASSERT_FALSE(s.Host().IsFullScreen());
    s.Host().Command(32773);
    EXPECT_TRUE(s.Host().IsFullScreen());
}

TEST(PlaceObjectRects, SideFlagsSwapTheRectangles)
{
    HeadlessSession s(Client(1023, 767));
    CHalvrenView* v = s.View();
    v->PlaceObjectRects(1);
    EXPECT_EQ(v->m_rcObject[0], (RECT{155, 379, 355, 579}));
    EXPECT_EQ(v->m_rcObject[1], (RECT{667, 379, 867, 579}));
    v->PlaceObjectRects(0);
    EXPECT_EQ(v->m_rcObject[0], (RECT{667, 379, 867, 579}));
    EXPECT_EQ(v->m_rcObject[1], (RECT{155, 379, 355, 579}));
    v->PlaceObjectRects(2); // any non-zero flag is standard
    EXPECT_EQ(v->m_rcObject[0], (RECT{155, 379, 355, 579}));
}
} // namespace
