// Frame composition on the headless host: the paint dispatch, the panes' viewports and
// true-to-size frustums read back from OpenGL, outline text, and the title cards as a person
// sees them.
#include "frame_probe.h"
#include "headless_session.h"

#include <GL/gl.h>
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

HeadlessFrame PaintNow(HeadlessSession& session)
{
    session.View()->Invalidate();
    session.Host().Pump();
    return session.Host().LastFrame();
}

void GetMatrix(GLenum which, double m[16]) { glGetDoublev(which, m); }

TEST(FrameComposition, ViewportPerSlot)
{
    HeadlessSession session(Client(1000, 800));
    CHalvrenView* v = session.View();
    ASSERT_NE(v, nullptr);
    struct Case
    {
        int slot, x, y;
    };
    const Case cases[] = {
        {PANE_TOP, 0, 200}, {PANE_TITLE, 0, 200}, {PANE_LEFT, -250, -100},
        {PANE_RIGHT, 250, -100}, {5, 0, 0}, {-1, 0, 0},
    };
    for (const Case& c : cases)
    {
        v->SetupPane(c.slot, "x");
        GLint vp[4] = {};
        glGetIntegerv(GL_VIEWPORT, vp);
        EXPECT_EQ(vp[0], c.x) << "slot " << c.slot;
        EXPECT_EQ(vp[1], c.y) << "slot " << c.slot;
        EXPECT_EQ(vp[2], 1000);
        EXPECT_EQ(vp[3], 800);
    }
    // Odd sizes truncate.
    session.Host().SetClientSize(1001, 803);
    v->SetupPane(PANE_LEFT, "");
    GLint vp[4] = {};
    glGetIntegerv(GL_VIEWPORT, vp);
    EXPECT_EQ(vp[0], -250);
    EXPECT_EQ(vp[1], -100);
}

TEST(FrameComposition, FrustumIsTrueToPhysicalSize)
{
    HeadlessSession session(Client(1000, 800));
    CHalvrenView* v = session.View();
    v->m_dCmPerPixelX = v->m_dCmPerPixelY = 0.025;
    v->m_fViewDistanceCm = 100.0f;
    v->SetupPane(PANE_TOP, "Title");
    // glFrustum(-0.125, 0.125, -0.1, 0.1, 1, 1000), column by column.
    const double l = -0.125, r = 0.125, b = -0.1, t = 0.1, n = 1, f = 1000;
    const double expected[16] = {2 * n / (r - l), 0, 0, 0, 0, 2 * n / (t - b), 0, 0,
                                 (r + l) / (r - l), (t + b) / (t - b), -(f + n) / (f - n), -1,
                                 0, 0, -2 * f * n / (f - n), 0};
    double m[16];
    GetMatrix(GL_PROJECTION_MATRIX, m);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(m[i], expected[i], 1e-6) << "element " << i;
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    // The model-view is back at the translation by (0, 0, -100) after the title.
    GetMatrix(GL_MODELVIEW_MATRIX, m);
    for (int i = 0; i < 16; ++i)
    {
        const double want = i == 14 ? -100.0 : (i % 5 == 0 ? 1.0 : 0.0);
        EXPECT_NEAR(m[i], want, 1e-5) << "element " << i;
    }
    float colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_FLOAT_EQ(colour[0], 1.0f);
    EXPECT_FLOAT_EQ(colour[1], 1.0f);
    EXPECT_FLOAT_EQ(colour[2], 1.0f);
}

TEST(FrameComposition, OutlineTextLeavesTheModelViewAsFound)
{
    HeadlessSession session(Client(640, 480));
    CHalvrenView* v = session.View();
    const char* texts[] = {"", "DEMO 1", "Demo 2", "\xe9\xe8\xff\x80 high codes",
                           "a much longer line of text that goes on for a while"};
    for (const char* text : texts)
    {
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glTranslated(1.5, -2.0, -80.0);
        glRotated(30, 0, 1, 0);
        double before[16], after[16];
        GetMatrix(GL_MODELVIEW_MATRIX, before);
        GLint depthBefore = 0, depthAfter = 0, listBase = -1;
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthBefore);
        glListBase(7);
        v->DrawOutlineText(0.5f, -5.0f, 2.0f, text);
        GetMatrix(GL_MODELVIEW_MATRIX, after);
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthAfter);
        glGetIntegerv(GL_LIST_BASE, &listBase);
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(after[i], before[i], 1e-4) << "'" << text << "' element " << i;
        EXPECT_EQ(depthAfter, depthBefore);
        EXPECT_EQ(listBase, 7); // the list base is restored
    }
    // Text past 255 characters is cut there: it draws and leaves the matrix as found.
    const std::string longText(400, 'W');
    glLoadIdentity();
    v->DrawOutlineText(0, 0, 0, longText.c_str());
    double m[16];
    GetMatrix(GL_MODELVIEW_MATRIX, m);
    EXPECT_NEAR(m[12], 0.0, 1e-3);
}

TEST(FrameComposition, LoadingOrAnUnknownModePaintsBlack)
{
    HeadlessSession session(Client(320, 240));
    CHalvrenView* v = session.View();
    v->m_nMode = MODE_TITLE_1;
    ASSERT_FALSE(LitBox(PaintNow(session), 20).Empty()); // the card shows text
    v->m_bLoading = true;
    EXPECT_TRUE(LitBox(PaintNow(session), 0).Empty());
    v->m_bLoading = false;
    for (int mode : {-1, 4, 99})
    {
        v->m_nMode = mode;
        const HeadlessFrame frame = PaintNow(session);
        ASSERT_TRUE(frame.bHasPixels);
        EXPECT_TRUE(LitBox(frame, 0).Empty()) << "mode " << mode;
    }
}

// Where the geometry puts a title: centred, 5 cm (at the screen's distance, scaled by the
// perspective) below the point a quarter of the client height from the top.
struct TitleCase
{
    int mode;
    float viewDistance;
    const char* text;
};

TEST(FrameComposition, TitleCardsShowTheirTextTrueToSize)
{
    const int cx = 1024, cy = 768;
    HeadlessSession session(Client(cx, cy));
    CHalvrenView* v = session.View();
    const TitleCase cases[] = {
        {MODE_TITLE_1, 100.0f, "DEMO 1"},
        {MODE_TITLE_2, 100.0f, "Demo 2"},
        {MODE_TITLE_1, 50.0f, "DEMO 1"},
    };
    double heightAt100 = 0;
    for (const TitleCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.text << " at " << c.viewDistance << " cm");
        v->m_nMode = c.mode;
        v->m_fViewDistanceCm = c.viewDistance;
        const HeadlessFrame frame = PaintNow(session);
        const PixelBox box = LitBox(frame, 100);
        ASSERT_FALSE(box.Empty());
        // Scale: a centimetre at 100 cm from the eye, seen from the viewer's distance.
        const double scale = c.viewDistance / 100.0;
        const double pxPerCmY = 1.0 / v->m_dCmPerPixelY * scale;
        const double pxPerCmX = 1.0 / v->m_dCmPerPixelX * scale;
        const double baseline = cy / 4.0 + 5.0 * pxPerCmY;
        EXPECT_NEAR(box.CentreX(), cx / 2.0, 3.0);
        EXPECT_NEAR(box.bottom, baseline, 3.0);
        // Capitals stand one cap height above the base line; the text spans its advances.
        const double capHeight = v->m_agmf['D'].gmfBlackBoxY * pxPerCmY;
        EXPECT_NEAR(box.Height(), capHeight, 3.0);
        EXPECT_GT(capHeight, 0.5 * pxPerCmY); // glyphs about a centimetre high
        EXPECT_LT(capHeight, 1.0 * pxPerCmY);
        EXPECT_LT(box.Width(), 6 * 0.6 * pxPerCmX + 1);
        EXPECT_GT(box.Width(), 5 * 0.6 * pxPerCmX);
        // Nothing else is lit.
        EXPECT_TRUE(LitBox(frame, 20, 0, 0, cx - 1, box.top - 3).Empty());
        EXPECT_TRUE(LitBox(frame, 20, 0, box.bottom + 3, cx - 1, cy - 1).Empty());
        if (c.viewDistance == 100.0f && c.mode == MODE_TITLE_1)
        {
            heightAt100 = box.Height();
        }
        else if (c.viewDistance == 50.0f)
        {
            EXPECT_NEAR(box.Height(), heightAt100 * 0.5, 2.0);
        }
    }
}

// Pixels of pure white (255, 255, 255) in the band where a title centred at x = 'xCentre'
// with its base line 5 cm below the pane centre 'yCentre' stands (view distance 100 cm).
int WhiteTitlePixels(const HeadlessFrame& frame, const CHalvrenView* v, int xCentre, int yCentre)
{
    const double pxPerCm = 1.0 / v->m_dCmPerPixelY;
    const int baseline = yCentre + static_cast<int>(5.0 * pxPerCm);
    const int halfWidth = static_cast<int>(5.0 * pxPerCm);
    int n = 0;
    for (int y = baseline - static_cast<int>(1.2 * pxPerCm); y <= baseline + 3; ++y)
        for (int x = xCentre - halfWidth; x <= xCentre + halfWidth; ++x)
        {
            const auto c = frame.At(x, y);
            n += c.r == 255 && c.g == 255 && c.b == 255;
        }
    return n;
}

TEST(FrameComposition, TitlesAreWhiteOnEveryScreen)
{
    const int cx = 1024, cy = 768;
    HeadlessSession session(Client(cx, cy));
    CHalvrenView* v = session.View();
    struct Case
    {
        const char* name;
        int mode;
        int previousMode; // painted just before, so that its GL state is what the title finds
        int x, y;         // the pane centre of the title looked at
    };
    const Case cases[] = {
        {"DEMO 1 after a real example", MODE_TITLE_1, MODE_SET_2, cx / 2, cy / 4},
        {"DEMO 1 after a trial", MODE_TITLE_1, MODE_SET_1, cx / 2, cy / 4},
        {"Demo 2 after a trial", MODE_TITLE_2, MODE_SET_1, cx / 2, cy / 4},
        {"Demo 2 after a real example", MODE_TITLE_2, MODE_SET_2, cx / 2, cy / 4},
        {"a real example's 2D Image", MODE_SET_2, MODE_SET_2, cx / 2, cy / 4},
        {"a real example's Original Object", MODE_SET_2, MODE_SET_2, cx / 4, 5 * cy / 8},
        {"a trial's 2D Image", MODE_SET_1, MODE_SET_2, cx / 2, cy / 4},
    };
    // A trial set up, so that both example modes have something to show.
    v->m_nMode = MODE_TITLE_1;
    v->OnRButtonDown(0, POINT{0, 0});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        v->m_nMode = c.previousMode;
        PaintNow(session);
        v->m_nMode = c.mode;
        const HeadlessFrame frame = PaintNow(session);
        // Solid glyph interiors in full white, not the grey of a lit surface.
        EXPECT_GT(WhiteTitlePixels(frame, v, c.x, c.y), 50);
    }
}
} // namespace
