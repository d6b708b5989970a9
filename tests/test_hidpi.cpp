// A HiDPI screen on the headless host: the same logical screen and window at content scales 1
// and 2. The view works in device pixels, so with twice the device pixels over the same
// centimetres a title's glyphs are twice as many pixels high, a trial's image-pane object spans
// the same fraction of the screen, and the mouse still lands in the drag rectangles.
#include "frame_probe.h"
#include "headless_session.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

namespace
{
constexpr int CX = 1024; // logical pixels
constexpr int CY = 768;

HeadlessOptions Scaled(double dScale)
{
    HeadlessOptions o;
    o.nScreenWidth = o.nClientWidth = CX;
    o.nScreenHeight = o.nClientHeight = CY;
    o.dContentScale = dScale;
    return o;
}

HeadlessFrame PaintNow(HeadlessSession& session)
{
    session.View()->Invalidate();
    session.Host().Pump();
    return session.Host().LastFrame();
}

struct Scene
{
    int nDeviceWidth = 0, nDeviceHeight = 0;
    GLint viewport[4] = {};
    double dCmPerPixelX = 0, dCmPerPixelY = 0;
    PixelBox title;    // the DEMO 1 card's text
    PixelBox trialTop; // trial 1's object in the image pane
};

Scene Look(double dScale)
{
    HeadlessSession session(Scaled(dScale));
    CHalvrenView* v = session.View();
    Scene scene;
    if (!v)
        return scene;
    v->m_nMode = MODE_TITLE_1;
    const HeadlessFrame card = PaintNow(session);
    scene.nDeviceWidth = card.nWidth;
    scene.nDeviceHeight = card.nHeight;
    glGetIntegerv(GL_VIEWPORT, scene.viewport);
    scene.dCmPerPixelX = v->m_dCmPerPixelX;
    scene.dCmPerPixelY = v->m_dCmPerPixelY;
    scene.title = LitBox(card, 100);

    // The right click leaves the card for the first trial. The image pane's object lies above
    // the pane's title, which starts below 42 % of the height.
    session.Host().MouseDown(CX / 2, CY / 2, true);
    session.Host().MouseUp(CX / 2, CY / 2, true);
    const HeadlessFrame trial = PaintNow(session);
    scene.trialTop = LitBox(trial, 100, 0, 0, trial.nWidth - 1, trial.nHeight * 42 / 100);
    return scene;
}

TEST(HiDpi, TrueSizeStaysTrueInDevicePixels)
{
    const Scene one = Look(1.0);
    const Scene two = Look(2.0);

    // The frame, the viewport and the pixel size are the device's.
    EXPECT_EQ(one.nDeviceWidth, CX);
    EXPECT_EQ(two.nDeviceWidth, 2 * CX);
    EXPECT_EQ(two.nDeviceHeight, 2 * CY);
    EXPECT_EQ(two.viewport[2], 2 * CX);
    EXPECT_EQ(two.viewport[3], 2 * CY);
    EXPECT_DOUBLE_EQ(two.dCmPerPixelX, one.dCmPerPixelX / 2);
    EXPECT_DOUBLE_EQ(two.dCmPerPixelY, one.dCmPerPixelY / 2);

    // The title's glyphs: twice the device pixels, about the same centre.
    ASSERT_FALSE(one.title.Empty());
    ASSERT_FALSE(two.title.Empty());
    EXPECT_NEAR(two.title.Height(), 2.0 * one.title.Height(), 2.0);
    EXPECT_NEAR(two.title.Width(), 2.0 * one.title.Width(), 2.0);
    EXPECT_NEAR(two.title.CentreX(), 2.0 * one.title.CentreX(), 2.0);

    // The trial's object in the image pane: the same share of the screen, within a line's width.
    ASSERT_FALSE(one.trialTop.Empty());
    ASSERT_FALSE(two.trialTop.Empty());
    EXPECT_GT(one.trialTop.Width(), CX / 10);
    EXPECT_NEAR(double(two.trialTop.Width()) / two.nDeviceWidth,
                double(one.trialTop.Width()) / one.nDeviceWidth, 2.0 / CX);
    EXPECT_NEAR(double(two.trialTop.Height()) / two.nDeviceHeight,
                double(one.trialTop.Height()) / one.nDeviceHeight, 2.0 / CY);
    EXPECT_NEAR(two.trialTop.CentreX() / two.nDeviceWidth,
                one.trialTop.CentreX() / one.nDeviceWidth, 1.0 / CX);
}

TEST(HiDpi, TheMouseLandsInTheDragRectanglesInDevicePixels)
{
    HeadlessSession session(Scaled(2.0));
    CHalvrenView* v = session.View();
    ASSERT_NE(v, nullptr);
    ASSERT_TRUE(v->m_bDragEnabled);
    // The centres of the lower panes, in logical pixels as the toolkit reports the pointer:
    // object 0 on the left, object 1 on the right.
    const struct
    {
        int x, y, nObject;
    } cases[] = {{CX / 4, 5 * CY / 8, 0}, {3 * CX / 4, 5 * CY / 8, 1}};
    for (const auto& c : cases)
    {
        session.Host().MouseDown(c.x, c.y);
        EXPECT_TRUE(v->m_bDragging) << "at " << c.x << ", " << c.y;
        EXPECT_EQ(v->m_nDragObject, c.nObject);
        session.Host().MouseUp(c.x, c.y);
    }
}
} // namespace
