// The recovery-example scene on the headless host, as a person sees it: the fitted image's
// size, white edges with the hidden ones removed, the trial's number in the left title, the side
// flag's swap of the objects under fixed titles, missing display objects, and the GL state that
// drawing a display object leaves.
#include "frame_probe.h"
#include "geometry/display_object.h"
#include "geometry/mesh_builder.h"
#include "headless_session.h"
#include "presentation/trial_record.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace
{
constexpr int CX = 1024;
constexpr int CY = 768;

struct Region
{
    int x0, y0, x1, y1; // inclusive, client pixels, y downwards
};

int Brightest(const HeadlessFrame& f, int x, int y)
{
    const auto c = f.At(x, y);
    return std::max({c.r, c.g, c.b});
}

// Pixels of 'a' in region r that differ by more than 'tol' in any channel from the pixels of 'b'
// (dx, dy) away.
int CountDifferent(const HeadlessFrame& a, const Region& r, const HeadlessFrame& b, int dx = 0,
                   int dy = 0, int tol = 8)
{
    int n = 0;
    for (int y = r.y0; y <= r.y1; ++y)
        for (int x = r.x0; x <= r.x1; ++x)
        {
            const auto p = a.At(x, y);
            const auto q = b.At(x + dx, y + dy);
            if (std::abs(p.r - q.r) > tol || std::abs(p.g - q.g) > tol || std::abs(p.b - q.b) > tol)
                ++n;
        }
    return n;
}

class RecoveryScene : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(v, nullptr);
        ASSERT_EQ(v->m_nClientWidth, CX);
        ASSERT_EQ(v->m_nClientHeight, CY);
        ASSERT_EQ(v->m_arrTrials.size(), 18u);
        // Where the titles stand: 5 cm below their pane's centre at true size.
        const double pxPerCm = 1.0 / v->m_dCmPerPixelY;
        const int topBase = static_cast<int>(CY / 4 + 5 * pxPerCm);
        const int lowBase = static_cast<int>(5 * CY / 8 + 5 * pxPerCm);
        const int cap = static_cast<int>(1.2 * pxPerCm);
        const int descent = static_cast<int>(0.4 * pxPerCm);
        m_topPane = {0, 0, CX - 1, topBase - cap - 4};
        // The lower objects may reach up beside the image pane's title.
        m_topTitle = {CX / 2 - 7 * CX / 64, topBase - cap, CX / 2 + 7 * CX / 64, topBase + descent};
        m_leftPane = {0, topBase + descent + 4, CX / 2 - 1, lowBase - cap - 4};
        m_rightPane = {CX / 2, m_leftPane.y0, CX - 1, m_leftPane.y1};
        m_leftTitle = {0, lowBase - cap, CX / 2 - 1, lowBase + descent};
        m_rightTitle = {CX / 2, lowBase - cap, CX - 1, lowBase + descent};
    }

    // The set-up of a recovery example, as the presentation makes it.
    void SetUpTrial(int k, int nSideFlag = 1)
    {
        const TrialRecord& rec = *v->m_arrTrials[k];
        v->m_nMode = MODE_SET_1;
        v->m_nTrial = k;
        v->FitExampleObjects(rec);
        v->m_matStart = OrientationFromAngles(rec.dRotX, rec.dRotY, rec.dRotZ);
        v->m_matObjectRot[0] = v->m_matStart;
        v->m_matObjectRot[1].SetAxisRotation(ROTATE_NONE, 0);
        v->m_pnSideFlags[k] = nSideFlag;
    }

    // One frame as the paint handler makes it, with 'draw' in place of the mode's drawing.
    template <typename Draw> HeadlessFrame Render(Draw draw)
    {
        glLoadIdentity();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        draw();
        v->Host().SwapBuffers();
        return m_session.Host().LastFrame();
    }
    HeadlessFrame Paint()
    {
        return Render([this] { v->DrawRecoveryExampleScene(); });
    }

    HeadlessSession m_session;
    CHalvrenView* v = m_session.View();
    Region m_topPane{}, m_topTitle{}, m_leftPane{}, m_rightPane{}, m_leftTitle{}, m_rightTitle{};
};

PixelBox Lit(const HeadlessFrame& f, const Region& r, int threshold = 60)
{
    return LitBox(f, threshold, r.x0, r.y0, r.x1, r.y1);
}

TEST_F(RecoveryScene, ImagePaneObjectSpansAQuarterOfTheScreen)
{
    // The client area is the whole screen here; a fitted image spans (100 / 50) / 8 of it in
    // the tighter axis. Perspective and the two-pixel lines add a few pixels.
    const double quarterW = CX / 4.0, quarterH = CY / 4.0;
    const double tol = 6;
    for (int k = 0; k < 18; ++k)
    {
        SCOPED_TRACE(testing::Message() << "trial " << k);
        SetUpTrial(k);
        const PixelBox box = Lit(Paint(), m_topPane);
        ASSERT_FALSE(box.Empty());
        EXPECT_GT(box.top, 0); // nothing reaches the window's edge
        EXPECT_LE(box.Width(), quarterW + tol);
        EXPECT_LE(box.Height(), quarterH + tol);
        EXPECT_TRUE(std::fabs(box.Width() - quarterW) <= tol ||
                    std::fabs(box.Height() - quarterH) <= tol)
            << box.Width() << " x " << box.Height();
    }
}

TEST_F(RecoveryScene, EdgesAreWhiteAndHiddenEdgesRemoved)
{
    SetUpTrial(0);
    glEnable(GL_LIGHTING); // as the real-object scene leaves it
    const HeadlessFrame scene = Paint();
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));

    // White lines on black: every lit pixel is a grey, the brightest full white.
    int brightest = 0;
    for (int y = 0; y < CY; ++y)
        for (int x = 0; x < CX; ++x)
        {
            const auto c = scene.At(x, y);
            ASSERT_LE(std::abs(c.r - c.g) + std::abs(c.g - c.b), 2) << x << "," << y;
            brightest = std::max(brightest, c.r);
        }
    EXPECT_EQ(brightest, 255);

    // The same edges without their occluders: a wireframe that shows the hidden edges too.
    CDisplayObject wire;
    CPrimitiveNode* tail = &wire;
    for (const CPrimitiveNode* n = v->m_pOriginalMesh->m_pNext; n; n = n->m_pNext)
    {
        const CPrimitive* p = n->m_pPrimitive;
        if (p->m_nMode != GL_LINE_STRIP)
            continue;
        const CVertexNode* a = p->m_pVertexHead->m_pNext;
        tail =
            AppendEdgeStrip(tail, a->m_v, a->m_pNext->m_v, a->m_pNext->m_pNext->m_v, p->m_vColour);
    }
    ASSERT_EQ(wire.PrimitiveCount(), 28);
    const HeadlessFrame wireFrame =
        Render([&] { v->DrawDisplayObject(&wire, PANE_TOP, v->m_matStart); });
    const HeadlessFrame hidden =
        Render([&] { v->DrawDisplayObject(v->m_pOriginalMesh, PANE_TOP, v->m_matStart); });

    // The outline is the same: the silhouette's edges are never hidden.
    const PixelBox wireBox = Lit(wireFrame, m_topPane);
    const PixelBox hiddenBox = Lit(hidden, m_topPane);
    EXPECT_NEAR(hiddenBox.left, wireBox.left, 1);
    EXPECT_NEAR(hiddenBox.right, wireBox.right, 1);
    EXPECT_NEAR(hiddenBox.top, wireBox.top, 1);
    EXPECT_NEAR(hiddenBox.bottom, wireBox.bottom, 1);
    // The front edges stay: nearly all of the drawing's lit pixels are wireframe pixels.
    int lit = 0, litInWire = 0;
    // Points of the wireframe's edges far (4 pixels) from any edge the drawing shows: there a
    // hidden edge crosses the object's black body.
    int hiddenProbes = 0, hiddenDark = 0;
    const Region& r = m_topPane;
    for (int y = r.y0 + 4; y <= r.y1 - 4; ++y)
        for (int x = r.x0 + 4; x <= r.x1 - 4; ++x)
        {
            if (Brightest(hidden, x, y) > 128)
            {
                ++lit;
                litInWire += Brightest(wireFrame, x, y) > 40;
            }
            if (Brightest(wireFrame, x, y) < 200)
                continue;
            bool nearShown = false;
            for (int dy = -4; dy <= 4 && !nearShown; ++dy)
                for (int dx = -4; dx <= 4 && !nearShown; ++dx)
                    nearShown = Brightest(hidden, x + dx, y + dy) > 128 &&
                                Brightest(wireFrame, x + dx, y + dy) > 128 && (dx || dy) &&
                                std::abs(dx) + std::abs(dy) <= 1;
            if (nearShown)
                continue;
            ++hiddenProbes;
            hiddenDark += Brightest(hidden, x, y) < 40;
        }
    EXPECT_GT(lit, 500);
    EXPECT_GE(litInWire, lit * 99 / 100);
    EXPECT_GT(hiddenProbes, 100) << "trial 0 seen from its start orientation hides edges";
    EXPECT_GE(hiddenDark, hiddenProbes * 9 / 10);
    // And the scene's image pane is exactly that hidden-line drawing.
    EXPECT_LE(CountDifferent(scene, m_topPane, hidden), 0);
}

TEST_F(RecoveryScene, LeftTitleNumbersTheTrialInGroupsOfSix)
{
    struct Case
    {
        int trial;
        const char* title;
        const char* wrong;
    };
    const Case cases[] = {
        {0, "Original Object 1-1", "Original Object 1-2"},
        {5, "Original Object 1-6", "Original Object 1-5"},
        {6, "Original Object 2-1", "Original Object 1-7"},
        {17, "Original Object 3-6", "Original Object 3-5"},
    };
    const double pxPerCm = 1.0 / v->m_dCmPerPixelX;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.title);
        SetUpTrial(c.trial);
        const HeadlessFrame scene = Paint();
        // The text spans its advances: a monospaced font, so its length shows in its width.
        const PixelBox box = Lit(scene, m_leftTitle, 100);
        ASSERT_FALSE(box.Empty());
        double advances = 0;
        for (const char* p = c.title; *p; ++p)
            advances += v->m_agmf[static_cast<unsigned char>(*p)].gmfCellIncX * pxPerCm;
        const double oneChar = advances / std::string(c.title).size();
        EXPECT_LE(box.Width(), advances + 2);
        EXPECT_GT(box.Width(), advances - oneChar);
        EXPECT_NEAR(box.CentreX(), CX / 4.0, oneChar / 2);
        // And it is that text: the same pixels as the title drawn alone, not its neighbour's.
        const HeadlessFrame alone = Render([&] { v->SetupPane(PANE_LEFT, c.title); });
        const HeadlessFrame other = Render([&] { v->SetupPane(PANE_LEFT, c.wrong); });
        EXPECT_EQ(CountDifferent(scene, m_leftTitle, alone), 0);
        EXPECT_GT(CountDifferent(scene, m_leftTitle, other), 20);
    }
}

// Whether region r of 'a' shows the same drawing as 'b' shows (dx, dy) away. The same lines in
// viewports an exact number of pixels apart are rasterised alike but for a few smoothed edge
// pixels; a different drawing differs in most of its pixels.
int PercentDifferent(const HeadlessFrame& a, const Region& r, const HeadlessFrame& b, int dx = 0,
                     int dy = 0)
{
    const int lit = std::max(Lit(a, r, 0).count, 1);
    return 100 * CountDifferent(a, r, b, dx, dy) / lit;
}

TEST_F(RecoveryScene, SideFlagSwapsTheObjectsAndLeavesTheTitles)
{
    // The original object's pane shows what the image pane shows while both have the start
    // orientation, (W/4, 5H/8 - H/4) = (256, 288) pixels away. The recovered object is turned so
    // that it looks different.
    const int dxLeft = -CX / 4, dxRight = CX / 4, dy = 5 * CY / 8 - CY / 4;
    struct Case
    {
        const char* name;
        int trial, flag;
        bool originalLeft;
    };
    const Case cases[] = {
        {"flag 1", 3, 1, true},
        {"flag 0", 3, 0, false},
        {"flag 2", 3, 2, true},
    };
    HeadlessFrame standard;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetUpTrial(c.trial, c.flag);
        v->m_matObjectRot[1].SetAxisRotation(ROTATE_Y, 90);
        const HeadlessFrame f = Paint();
        ASSERT_FALSE(Lit(f, m_leftPane).Empty());
        ASSERT_FALSE(Lit(f, m_rightPane).Empty());
        const PixelBox image = Lit(f, m_topPane, 0);
        const Region around = {image.left - 3, image.top - 3, image.right + 3, image.bottom + 3};
        const int left = PercentDifferent(f, around, f, dxLeft, dy);
        const int right = PercentDifferent(f, around, f, dxRight, dy);
        EXPECT_LT(c.originalLeft ? left : right, 5);
        EXPECT_GT(c.originalLeft ? right : left, 50);
        if (c.flag == 1)
        {
            standard = f;
            continue;
        }
        // Titles and image pane stay as they were; the lower objects trade places.
        EXPECT_EQ(CountDifferent(f, m_leftTitle, standard), 0);
        EXPECT_EQ(CountDifferent(f, m_rightTitle, standard), 0);
        EXPECT_EQ(CountDifferent(f, m_topTitle, standard), 0);
        EXPECT_EQ(CountDifferent(f, m_topPane, standard), 0);
        const int swappedLeft = PercentDifferent(f, m_leftPane, standard, CX / 2, 0);
        const int swappedRight = PercentDifferent(f, m_rightPane, standard, -CX / 2, 0);
        const int sameLeft = PercentDifferent(f, m_leftPane, standard);
        const int sameRight = PercentDifferent(f, m_rightPane, standard);
        EXPECT_LT(c.originalLeft ? sameLeft : swappedLeft, 5);
        EXPECT_LT(c.originalLeft ? sameRight : swappedRight, 5);
        EXPECT_GT(c.originalLeft ? swappedLeft : sameLeft, 50);
    }
}

TEST_F(RecoveryScene, TrialOutsideTheListDrawsTheStandardSides)
{
    SetUpTrial(17, 1);
    v->m_matObjectRot[1].SetAxisRotation(ROTATE_Y, 90);
    const HeadlessFrame standard = Paint();
    for (int k = 0; k < 18; ++k)
        v->m_pnSideFlags[k] = 0;
    v->m_nTrial = 18; // one past the end, as after the last example
    const HeadlessFrame past = Paint();
    EXPECT_EQ(CountDifferent(past, m_leftPane, standard), 0);
    EXPECT_EQ(CountDifferent(past, m_rightPane, standard), 0);
}

TEST_F(RecoveryScene, MissingDisplayObjectLeavesItsPaneEmptyAndItsTitle)
{
    SetUpTrial(2);
    const HeadlessFrame full = Paint();
    CDisplayObject* const original = v->m_pOriginalMesh;
    CDisplayObject* const recovered = v->m_pRecoveredMesh;
    struct Case
    {
        const char* name;
        bool original, recovered;
    };
    const Case cases[] = {
        {"no original", false, true},
        {"no recovered", true, false},
        {"neither", false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        v->m_pOriginalMesh = c.original ? original : nullptr;
        v->m_pRecoveredMesh = c.recovered ? recovered : nullptr;
        const HeadlessFrame f = Paint();
        EXPECT_EQ(Lit(f, m_topPane, 0).Empty(), !c.original);
        EXPECT_EQ(Lit(f, m_leftPane, 0).Empty(), !c.original);
        EXPECT_EQ(Lit(f, m_rightPane, 0).Empty(), !c.recovered);
        if (c.original)
        {
            EXPECT_EQ(CountDifferent(f, m_leftPane, full), 0);
        }
        if (c.recovered)
        {
            EXPECT_EQ(CountDifferent(f, m_rightPane, full), 0);
        }
        for (const Region& title : {m_topTitle, m_leftTitle, m_rightTitle})
        {
            EXPECT_FALSE(Lit(f, title, 100).Empty());
            EXPECT_EQ(CountDifferent(f, title, full), 0);
        }
    }
    v->m_pOriginalMesh = original;
    v->m_pRecoveredMesh = recovered;
}

// A display object of one red triangle round (2, 0, 0) and one green line strip round (0, -2, 0),
// in centimetres at the objects' distance.
void MakeMarkers(CDisplayObject& object)
{
    const CVector3 t[3] = {{1.5, -0.5, 0}, {2.5, -0.5, 0}, {2.0, 0.5, 0}};
    CPrimitiveNode* tail = &object;
    tail->m_pNext = new CPrimitiveNode;
    tail = tail->m_pNext;
    tail->m_pPrimitive = CPrimitive::Create(GL_TRIANGLES, {1, 0, 0}, {0, 0, 3}, t, 3);
    AppendEdgeStrip(tail, {-0.5, -2, 0}, {0.5, -2, 0}, {0.5, -2.5, 0}, {0, 1, 0});
}

TEST_F(RecoveryScene, EachPrimitiveShowsItsOwnFlatColour)
{
    SetUpTrial(0);
    v->m_matStart.SetAxisRotation(ROTATE_NONE, 0);
    CDisplayObject* const original = v->m_pOriginalMesh;
    CDisplayObject markers;
    MakeMarkers(markers);
    v->m_pOriginalMesh = &markers;
    glEnable(GL_LIGHTING);
    const HeadlessFrame f = Paint();
    v->m_pOriginalMesh = original;
    // In the image pane, a centimetre at 50 cm spans two on the screen.
    const double pxPerCm = 2.0 / v->m_dCmPerPixelX;
    const int cx = CX / 2, cy = CY / 4;
    const auto red = f.At(cx + static_cast<int>(2 * pxPerCm), cy);
    EXPECT_EQ(red.r, 255);
    EXPECT_EQ(red.g, 0);
    EXPECT_EQ(red.b, 0);
    const PixelBox green =
        LitBox(f, 128, cx - static_cast<int>(pxPerCm), cy, cx + static_cast<int>(pxPerCm),
               cy + static_cast<int>(3 * pxPerCm));
    ASSERT_FALSE(green.Empty());
    const auto g = f.At(green.left + green.Width() / 2, green.top);
    EXPECT_EQ(g.r, 0);
    EXPECT_GT(g.g, 128);
    EXPECT_EQ(g.b, 0);
}

TEST_F(RecoveryScene, DisplayObjectIsTurnedOnTheProcessorInItsPane)
{
    SetUpTrial(0);
    CDisplayObject markers;
    MakeMarkers(markers);
    struct Case
    {
        int slot, x, y;
    };
    const Case cases[] = {
        {PANE_TOP, 0, CY / 4},
        {PANE_LEFT, -(CX / 4), -(CY / 8)},
        {PANE_RIGHT, CX / 4, -(CY / 8)},
        {PANE_TITLE, 0, 0},
        {5, 0, 0},
    };
    CMatrix3 quarter;
    quarter.SetAxisRotation(ROTATE_Z, 90);
    const double pxPerCm = 2.0 / v->m_dCmPerPixelX;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "slot " << c.slot);
        glDisable(GL_LIGHTING);
        const HeadlessFrame f = Render([&] { v->DrawDisplayObject(&markers, c.slot, quarter); });
        GLint vp[4];
        glGetIntegerv(GL_VIEWPORT, vp);
        EXPECT_EQ(vp[0], c.x);
        EXPECT_EQ(vp[1], c.y);
        EXPECT_EQ(vp[2], CX);
        EXPECT_EQ(vp[3], CY);
        EXPECT_FALSE(glIsEnabled(GL_LIGHTING)); // left as found
        // Only the objects' distance is in the model-view matrix.
        double m[16];
        glGetDoublev(GL_MODELVIEW_MATRIX, m);
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(m[i], i == 14 ? -v->m_dObjectDistanceCm : (i % 5 == 0 ? 1 : 0), 1e-9);
        // The last normal sent is the strip's, turned as stored: its length is not one.
        const CVector3 n = quarter * markers.m_pNext->m_pNext->m_pPrimitive->m_vNormal;
        float current[3];
        glGetFloatv(GL_CURRENT_NORMAL, current);
        EXPECT_NEAR(current[0], n.x, 1e-5);
        EXPECT_NEAR(current[1], n.y, 1e-5);
        EXPECT_NEAR(current[2], n.z, 1e-5);
        // The red triangle, 2 cm right of the model origin, is turned to 2 cm above it.
        const int px = CX / 2 + c.x;
        const int py = CY - (CY / 2 + c.y);
        const auto above = f.At(px, py - static_cast<int>(2 * pxPerCm));
        EXPECT_EQ(above.r, 255);
        EXPECT_EQ(above.g, 0);
        const auto right = f.At(px + static_cast<int>(2 * pxPerCm), py);
        EXPECT_EQ(right.r, 0);
    }
    // Lighting stays on when it was on.
    glEnable(GL_LIGHTING);
    v->DrawDisplayObject(&markers, PANE_TOP, quarter);
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    // Nothing to draw: an empty display object, no display object.
    CDisplayObject empty;
    glDisable(GL_LIGHTING);
    EXPECT_TRUE(
        LitBox(Render([&] { v->DrawDisplayObject(&empty, PANE_TOP, quarter); }), 0).Empty());
    EXPECT_TRUE(
        LitBox(Render([&] { v->DrawDisplayObject(nullptr, PANE_TOP, quarter); }), 0).Empty());
}
} // namespace
