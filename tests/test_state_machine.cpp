// The chain of screens driven by right clicks, on the headless host: the start on the first
// real example, the six real examples and the end, the run from the "DEMO 1" card through the
// trial list, and the start orientations each example brings.
#include "frame_probe.h"
#include "geometry/display_object.h"
#include "geometry_support.h"
#include "headless_session.h"
#include "presentation/start_options.h"
#include "scenes/data/built_in_trials.h"
#include "scenes/data/real_datasets.h"

#include <gtest/gtest.h>

namespace
{
CMatrix3 Identity()
{
    CMatrix3 m;
    m.SetAxisRotation(ROTATE_NONE, 0);
    return m;
}

void RightClick(HeadlessSession& s) { s.Host().MouseDown(5, 5, true), s.Host().MouseUp(5, 5, true); }

struct Demo1
{
    Demo1() { TestStartOptions().bDemo1 = true; }
    ~Demo1() { TestStartOptions() = StartOptions(); }
};

TEST(StateMachine, StartsOnTheFirstRealExample)
{
    HeadlessSession s;
    CHalvrenView* v = s.View();
    EXPECT_EQ(v->m_nMode, MODE_SET_2);
    EXPECT_EQ(v->m_nExample, 0);
    EXPECT_TRUE(SameMatrix(v->m_matStart, REAL_EXAMPLE_ROTATIONS[0]));
    EXPECT_TRUE(SameMatrix(v->m_matObjectRot[0], REAL_EXAMPLE_ROTATIONS[0]));
    EXPECT_TRUE(SameMatrix(v->m_matObjectRot[1], Identity()));
    EXPECT_FALSE(v->m_bAutoRotate);
}

TEST(StateMachine, SixRealExamplesThenTheWindowCloses)
{
    HeadlessSession s;
    CHalvrenView* v = s.View();
    for (int example = 1; example < 6; ++example)
    {
        // Whatever happened to the objects before, each example starts from its own orientation.
        s.Host().Key(VK_RETURN);
        s.Host().Tick(3);
        s.Host().MouseDown(v->m_rcObject[0].left + 5, v->m_rcObject[0].top + 5);
        s.Host().MouseMove(v->m_rcObject[0].left + 40, v->m_rcObject[0].top + 25);
        s.Host().MouseUp(v->m_rcObject[0].left + 40, v->m_rcObject[0].top + 25);
        RightClick(s);
        EXPECT_FALSE(v->m_bAutoRotate);
        EXPECT_EQ(v->m_nMode, MODE_SET_2);
        ASSERT_EQ(v->m_nExample, example);
        const CMatrix3& start = REAL_EXAMPLE_ROTATIONS[REAL_EXAMPLE_ROTATION_INDEX[example]];
        EXPECT_TRUE(SameMatrix(v->m_matStart, start));
        EXPECT_TRUE(SameMatrix(v->m_matObjectRot[0], start));
        EXPECT_TRUE(SameMatrix(v->m_matObjectRot[1], Identity()));
    }
    ASSERT_FALSE(s.Host().QuitPosted());
    const auto swaps = s.Host().SwapCount();
    s.Host().MouseDown(5, 5, true);
    // The close request was posted and handled before another frame: nothing more is drawn.
    EXPECT_TRUE(s.Host().QuitPosted());
    EXPECT_EQ(s.Host().ExitCode(), 0);
    EXPECT_EQ(s.Host().SwapCount(), swaps);
    EXPECT_EQ(s.View(), nullptr);
}

TEST(StateMachine, FromTheFirstCardThroughTheTrialList)
{
    Demo1 demo1;
    HeadlessSession s;
    CHalvrenView* v = s.View();
    ASSERT_EQ(v->m_nMode, MODE_TITLE_1);
    const std::size_t count = v->m_arrTrials.size();
    ASSERT_EQ(count, 18u);
    for (std::size_t t = 0; t < count; ++t)
    {
        s.Host().Key(VK_RETURN);
        RightClick(s);
        EXPECT_FALSE(v->m_bAutoRotate);
        ASSERT_EQ(v->m_nMode, MODE_SET_1);
        ASSERT_EQ(v->m_nTrial, static_cast<int>(t));
        const TrialRecord& r = BUILT_IN_TRIALS[t];
        EXPECT_TRUE(SameMatrix(v->m_matStart, OrientationFromAngles(r.dRotX, r.dRotY, r.dRotZ)));
        EXPECT_TRUE(SameMatrix(v->m_matObjectRot[0], v->m_matStart));
        EXPECT_TRUE(SameMatrix(v->m_matObjectRot[1], Identity()));
        ASSERT_NE(v->m_pOriginalMesh->m_pNext, nullptr); // both objects were fitted and built
        ASSERT_NE(v->m_pRecoveredMesh->m_pNext, nullptr);
    }
    RightClick(s);
    EXPECT_EQ(v->m_nMode, MODE_TITLE_2);
    EXPECT_EQ(v->m_nTrial, 18);
    s.Host().Key(VK_RETURN);
    RightClick(s);
    EXPECT_FALSE(v->m_bAutoRotate);
    EXPECT_EQ(v->m_nMode, MODE_SET_2);
    EXPECT_EQ(v->m_nExample, 0);
    EXPECT_TRUE(SameMatrix(v->m_matObjectRot[0], REAL_EXAMPLE_ROTATIONS[0]));
}

TEST(StateMachine, TrialExamplesPlaceTheDragRectanglesBySide)
{
    Demo1 demo1;
    HeadlessOptions o;
    o.nScreenWidth = o.nClientWidth = 1023;
    o.nScreenHeight = o.nClientHeight = 767;
    HeadlessSession s(o);
    CHalvrenView* v = s.View();
    v->m_pnSideFlags[0] = 1;
    v->m_pnSideFlags[1] = 0;
    RightClick(s);
    EXPECT_EQ(v->m_rcObject[0], (RECT{155, 379, 355, 579})); // centre 255
    EXPECT_EQ(v->m_rcObject[1], (RECT{667, 379, 867, 579})); // centre 767
    RightClick(s);
    EXPECT_EQ(v->m_rcObject[0], (RECT{667, 379, 867, 579}));
    EXPECT_EQ(v->m_rcObject[1], (RECT{155, 379, 355, 579}));
}

TEST(StateMachine, SRestoresTheExampleOnScreenAsItStarted)
{
    HeadlessSession s;
    CHalvrenView* v = s.View();
    // Right after start S changes nothing on the screen.
    v->Invalidate();
    s.Host().Pump();
    const HeadlessFrame before = s.Host().LastFrame();
    s.Host().Key('S');
    v->Invalidate();
    s.Host().Pump();
    EXPECT_EQ(s.Host().LastFrame().rgba, before.rgba);
    // After turning, S brings the real example's start orientation back.
    v->m_matObjectRot[0] = Identity();
    v->m_matObjectRot[1] = REAL_EXAMPLE_ROTATIONS[3];
    s.Host().Key('S');
    EXPECT_TRUE(SameMatrix(v->m_matObjectRot[0], REAL_EXAMPLE_ROTATIONS[0]));
    EXPECT_TRUE(SameMatrix(v->m_matObjectRot[1], Identity()));
}

TEST(StateMachine, SInATrialExampleGivesBackTheTrialsOwnStart)
{
    Demo1 demo1;
    HeadlessSession s;
    CHalvrenView* v = s.View();
    for (int i = 0; i < 3; ++i)
        RightClick(s); // trial 2
    ASSERT_EQ(v->m_nTrial, 2);
    const std::vector<std::uint8_t> start = [&] {
        v->Invalidate();
        s.Host().Pump();
        return s.Host().LastFrame().rgba;
    }();
    // Turned by hand and by the timer, then S.
    s.Host().MouseDown(v->m_nClientWidth / 4, 5 * v->m_nClientHeight / 8);
    s.Host().MouseMove(v->m_nClientWidth / 4 + 40, 5 * v->m_nClientHeight / 8 + 25);
    s.Host().MouseUp(v->m_nClientWidth / 4 + 40, 5 * v->m_nClientHeight / 8 + 25);
    s.Host().Key(VK_RETURN);
    s.Host().Tick(4);
    s.Host().Key(VK_PAUSE);
    s.Host().Key('S');
    const TrialRecord& r = BUILT_IN_TRIALS[2];
    const CMatrix3 trialStart = OrientationFromAngles(r.dRotX, r.dRotY, r.dRotZ);
    EXPECT_TRUE(SameMatrix(v->m_matStart, trialStart));
    EXPECT_TRUE(SameMatrix(v->m_matObjectRot[0], trialStart));
    EXPECT_TRUE(SameMatrix(v->m_matObjectRot[1], Identity()));
    v->Invalidate();
    s.Host().Pump();
    EXPECT_TRUE(s.Host().LastFrame().rgba == start); // the trial as it first showed
}

// Whether a drag from the centre of the lower pane at 'x' turns object 0 and object 1.
std::pair<bool, bool> DragTurns(HeadlessSession& s, int x)
{
    CHalvrenView* v = s.View();
    const CMatrix3 before[2] = {v->m_matObjectRot[0], v->m_matObjectRot[1]};
    const int y = 5 * v->m_nClientHeight / 8;
    s.Host().MouseDown(x, y);
    s.Host().MouseMove(x + 30, y);
    s.Host().MouseUp(x + 30, y);
    return {!SameMatrix(v->m_matObjectRot[0], before[0]),
            !SameMatrix(v->m_matObjectRot[1], before[1])};
}

TEST(StateMachine, EachDragRectangleStaysOverTheObjectDrawnThere)
{
    Demo1 demo1;
    {
        SCOPED_TRACE("a swapped trial, resized");
        HeadlessSession s;
        CHalvrenView* v = s.View();
        v->m_pnSideFlags[0] = 0; // the original object on the right
        RightClick(s);
        s.Host().SetClientSize(900, 640);
        ASSERT_EQ(v->m_nClientWidth, 900);
        // The recovered object (1) is drawn on the left, the original (0) on the right.
        EXPECT_EQ(DragTurns(s, 900 / 4), std::make_pair(false, true));
        EXPECT_EQ(DragTurns(s, 3 * 900 / 4), std::make_pair(true, false));
    }
    {
        SCOPED_TRACE("the real examples after a swapped last trial");
        HeadlessSession s;
        CHalvrenView* v = s.View();
        v->m_pnSideFlags[17] = 0;
        for (int i = 0; i < 20; ++i)
            RightClick(s);
        ASSERT_EQ(v->m_nMode, MODE_SET_2);
        // The chair (0) on the left, its cloud (1) on the right.
        EXPECT_EQ(DragTurns(s, v->m_nClientWidth / 4), std::make_pair(true, false));
        EXPECT_EQ(DragTurns(s, 3 * v->m_nClientWidth / 4), std::make_pair(false, true));
    }
}
} // namespace
