// The view's OpenGL window on the headless host: the context it makes, the GL state it fixes
// (read back from OpenGL itself), its outline font, its timer, its failures and its resizes.
#include "geometry/display_object.h"
#include "headless_session.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>

namespace
{
void ExpectVec4(GLenum light, GLenum pname, float a, float b, float c, float d)
{
    float v[4] = {-1, -1, -1, -1};
    glGetLightfv(light, pname, v);
    EXPECT_FLOAT_EQ(v[0], a);
    EXPECT_FLOAT_EQ(v[1], b);
    EXPECT_FLOAT_EQ(v[2], c);
    EXPECT_FLOAT_EQ(v[3], d);
}

void ExpectMaterial(GLenum pname, float a, float b, float c, float d)
{
    float v[4] = {-1, -1, -1, -1};
    glGetMaterialfv(GL_FRONT, pname, v);
    EXPECT_FLOAT_EQ(v[0], a);
    EXPECT_FLOAT_EQ(v[1], b);
    EXPECT_FLOAT_EQ(v[2], c);
    EXPECT_FLOAT_EQ(v[3], d);
}

TEST(ViewContext, CreatedViewHasItsFixedGlState)
{
    HeadlessSession session;
    ASSERT_TRUE(session.Started());
    CHalvrenView* pView = session.View();
    ASSERT_NE(pView, nullptr);
    ASSERT_NE(pView->m_hRC, nullptr);
    EXPECT_TRUE(CHeadlessHost::HasCurrentContext());
    EXPECT_NE(pView->m_hRC, nullptr);
    EXPECT_TRUE(session.Host().MessageBoxes().empty());

    const std::string version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    EXPECT_NE(version.find("Compatibility"), std::string::npos) << version;

    // The format asked for: 32 colour and 32 depth bits, double buffered.
    const std::vector<PIXELFORMATDESCRIPTOR> formats = pView->Host().PixelFormats();
    const int nFormat = pView->Host().PixelFormat();
    ASSERT_GE(nFormat, 1);
    ASSERT_LE(nFormat, static_cast<int>(formats.size()));
    const PIXELFORMATDESCRIPTOR pfd = formats[static_cast<std::size_t>(nFormat - 1)];
    EXPECT_EQ(pfd.cColorBits, 32);
    EXPECT_EQ(pfd.cDepthBits, 32);
    EXPECT_TRUE(pfd.dwFlags & PFD_DOUBLEBUFFER);
    EXPECT_FALSE(pfd.dwFlags & PFD_NEED_PALETTE);
    EXPECT_TRUE(pView->m_cPalette.IsEmpty());
    GLint depthBits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    EXPECT_GE(depthBits, 24);

    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    GLint depthFunc = 0;
    glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
    EXPECT_EQ(depthFunc, GL_LEQUAL);
    GLint shade = 0;
    glGetIntegerv(GL_SHADE_MODEL, &shade);
    EXPECT_EQ(shade, GL_SMOOTH);
    EXPECT_TRUE(glIsEnabled(GL_LINE_SMOOTH));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    GLint src = 0, dst = 0;
    glGetIntegerv(GL_BLEND_SRC, &src);
    glGetIntegerv(GL_BLEND_DST, &dst);
    EXPECT_EQ(src, GL_SRC_ALPHA);
    EXPECT_EQ(dst, GL_ONE_MINUS_SRC_ALPHA);
    float lineWidth = 0;
    glGetFloatv(GL_LINE_WIDTH, &lineWidth);
    EXPECT_FLOAT_EQ(lineWidth, 2.0f);
    GLint hint = 0;
    glGetIntegerv(GL_LINE_SMOOTH_HINT, &hint);
    EXPECT_EQ(hint, GL_NICEST);
    glGetIntegerv(GL_PERSPECTIVE_CORRECTION_HINT, &hint);
    EXPECT_EQ(hint, GL_NICEST);
    double clearDepth = 0;
    glGetDoublev(GL_DEPTH_CLEAR_VALUE, &clearDepth);
    EXPECT_DOUBLE_EQ(clearDepth, 1.0);

    // Lighting is switched on by the set-up, but the first frame's text has been drawn unlit
    // since; the scenes that shade switch it on again (checked with the real-object scene).
    EXPECT_TRUE(glIsEnabled(GL_LIGHT1));
    EXPECT_FALSE(glIsEnabled(GL_LIGHT0));
    // Set under the identity model-view: the eye-coordinate position is the one given.
    ExpectVec4(GL_LIGHT1, GL_POSITION, 5, 5, 50, 1);
    ExpectVec4(GL_LIGHT1, GL_AMBIENT, 0.5f, 0.5f, 0.5f, 1);
    ExpectVec4(GL_LIGHT1, GL_DIFFUSE, 0.3f, 0.3f, 0.3f, 1);
    ExpectVec4(GL_LIGHT1, GL_SPECULAR, 0.2f, 0.2f, 0.2f, 1);
    ExpectMaterial(GL_AMBIENT, 0.5f, 0.5f, 0.5f, 1);
    ExpectMaterial(GL_DIFFUSE, 0.8f, 0.8f, 0.8f, 1);
    ExpectMaterial(GL_SPECULAR, 0.7f, 0.7f, 0.7f, 1);
    float shininess = -1;
    glGetMaterialfv(GL_FRONT, GL_SHININESS, &shininess);
    EXPECT_FLOAT_EQ(shininess, 1.0f);
    EXPECT_FLOAT_EQ(pView->m_pfMatShininess[0], 1.0f);
    EXPECT_FLOAT_EQ(pView->m_pfLightPosition[2], 50.0f);

    EXPECT_EQ(session.Host().TimerPeriod(), 100u);
}

TEST(ViewContext, OutlineFontListsAndMetrics)
{
    HeadlessSession session;
    CHalvrenView* pView = session.View();
    ASSERT_NE(pView, nullptr);
    const GLuint base = pView->m_nFontListBase;
    ASSERT_NE(base, 0u);
    // The first frame compiled the glyphs it drew; the rest follow a few each tick.
    EXPECT_FALSE(pView->m_outlineFont.Complete());
    session.Host().Tick(static_cast<int>(COutlineFont::CODES / GLYPHS_PER_TICK) + 1);
    EXPECT_TRUE(pView->m_outlineFont.Complete());
    for (GLuint k = 0; k < 255; ++k)
        EXPECT_TRUE(glIsList(base + k)) << "list for code " << k;
    // List 255 is reserved but never filled: calling it draws and moves nothing.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glCallList(base + 255);
    float m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    EXPECT_FLOAT_EQ(m[12], 0.0f);
    // While a printable code's list moves the origin by its cell increment.
    glCallList(base + 'A');
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    EXPECT_NEAR(m[12], pView->m_agmf['A'].gmfCellIncX, 1e-6);
    for (int code = 32; code < 127; ++code)
    {
        EXPECT_NEAR(pView->m_agmf[code].gmfCellIncX, 0.6f, 0.01f) << "code " << code;
        EXPECT_FLOAT_EQ(pView->m_agmf[code].gmfCellIncY, 0.0f);
    }
    // A capital stands on the base line and is well under one em high.
    const GLYPHMETRICSFLOAT& h = pView->m_agmf['H'];
    EXPECT_GT(h.gmfBlackBoxY, 0.5f);
    EXPECT_LT(h.gmfBlackBoxY, 0.8f);
    EXPECT_NEAR(h.gmfptGlyphOrigin.y, h.gmfBlackBoxY, 0.02f);
    EXPECT_FLOAT_EQ(pView->m_agmf[255].gmfCellIncX, 0.0f);
}

TEST(ViewContext, PaintClearsToBlackAndSwaps)
{
    HeadlessSession session(HeadlessOptions{800, 600, 320, 240});
    CHalvrenView* pView = session.View();
    ASSERT_NE(pView, nullptr);
    // A mode that draws nothing, and garbage in the back buffer: the paint must clear it.
    pView->m_nMode = 99;
    glClearColor(1, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    const auto before = session.Host().SwapCount();
    pView->Invalidate();
    session.Host().Pump();
    const HeadlessFrame& frame = session.Host().LastFrame();
    EXPECT_EQ(session.Host().SwapCount(), before + 1);
    ASSERT_TRUE(frame.bHasPixels);
    EXPECT_EQ(frame.nWidth, 320);
    EXPECT_EQ(frame.nHeight, 240);
    for (const auto& [x, y] : {std::pair{0, 0}, {319, 0}, {160, 120}, {0, 239}, {319, 239}})
    {
        const auto c = frame.At(x, y);
        EXPECT_EQ(c.r + c.g + c.b, 0) << x << "," << y;
    }
}

TEST(ViewContext, DefaultsAfterInitialUpdate)
{
    // A window smaller than the screen: a pixel's size still comes from the screen.
    HeadlessSession session(HeadlessOptions{1280, 1024, 800, 600});
    CHalvrenView* v = session.View();
    ASSERT_NE(v, nullptr);
    // What the initial update itself leaves, before its posted start message is handled.
    v->OnInitialUpdate();
    EXPECT_TRUE(v->m_arrTrials.empty());
    EXPECT_DOUBLE_EQ(v->m_dScreenWidthCm, 28.7);
    EXPECT_DOUBLE_EQ(v->m_dScreenHeightCm, 21.6);
    EXPECT_DOUBLE_EQ(v->m_dCmPerPixelX, 28.7 / 1280);
    EXPECT_DOUBLE_EQ(v->m_dCmPerPixelY, 21.6 / 1024);
    EXPECT_DOUBLE_EQ(v->m_dProbeRadiusCm, 0.5);
    EXPECT_DOUBLE_EQ((v->m_vProbeTip - v->m_vProbeBase).Length(), 1.0);
    EXPECT_DOUBLE_EQ(v->m_vProbeTip.y, 1.0);
    EXPECT_FALSE(v->m_bLoading);
    EXPECT_DOUBLE_EQ(v->m_dEdgeAdjStepCm, 0.05);
    EXPECT_DOUBLE_EQ(v->m_dAngleAdjStepDeg, 0.2);
    EXPECT_FALSE(v->m_bDragging);
    EXPECT_FLOAT_EQ(v->m_fViewDistanceCm, 100.0f);
    EXPECT_FLOAT_EQ(v->m_fComparisonSize, 0.75f);
    EXPECT_DOUBLE_EQ(v->m_dObjectDistanceCm, 50.0);
    EXPECT_EQ(v->m_pnSideFlags, nullptr);
    ASSERT_NE(v->m_pOriginalMesh, nullptr);
    ASSERT_NE(v->m_pRecoveredMesh, nullptr);
    EXPECT_EQ(v->m_pOriginalMesh->m_pNext, nullptr);
    EXPECT_EQ(v->m_pRecoveredMesh->m_pPrimitive, nullptr);
    EXPECT_FALSE(v->m_bDragEnabled);
    EXPECT_EQ(v->m_nMode, MODE_SET_2);
    EXPECT_EQ(v->m_nExample, 0);
    EXPECT_FALSE(v->m_bAutoRotate);
    EXPECT_TRUE(v->m_bShowImageObject);
    EXPECT_TRUE(v->m_bShowPoints);
    EXPECT_EQ(v->m_nClientWidth, 800);
    EXPECT_EQ(v->m_nClientHeight, 600);
    // Then the start message installs the built-in trials and enables dragging.
    session.Host().Pump();
    EXPECT_EQ(v->m_arrTrials.size(), 18u);
    EXPECT_TRUE(v->m_bDragEnabled);
    EXPECT_NE(v->m_pnSideFlags, nullptr);
}

TEST(ViewContext, NewDocumentRestoresEveryDefault)
{
    HeadlessSession session;
    CHalvrenView* v = session.View();
    ASSERT_NE(v, nullptr);
    v->m_dScreenWidthCm = 40;
    v->m_fViewDistanceCm = 70;
    v->m_bAutoRotate = true;
    v->m_bShowPoints = false;
    v->m_nMode = MODE_TITLE_1;
    v->m_bLoading = true;
    v->m_vProbeTip.Set(0, 3, 0);

    // Ctrl+N through the accelerator table.
    session.Host().KeyDown('N', KeyModifiers{false, true, false});
    ASSERT_EQ(session.View(), v); // the same view
    EXPECT_DOUBLE_EQ(v->m_dScreenWidthCm, 28.7);
    EXPECT_FLOAT_EQ(v->m_fViewDistanceCm, 100.0f);
    EXPECT_FALSE(v->m_bAutoRotate);
    EXPECT_TRUE(v->m_bShowPoints);
    EXPECT_EQ(v->m_nMode, MODE_SET_2);
    EXPECT_FALSE(v->m_bLoading);
    EXPECT_DOUBLE_EQ(v->m_vProbeTip.y, 1.0);
    ASSERT_NE(v->m_pOriginalMesh, nullptr);
    EXPECT_EQ(v->m_pOriginalMesh->m_pNext, nullptr);
    // The list was emptied and filled again with the built-in set.
    EXPECT_EQ(v->m_arrTrials.size(), 18u);
    EXPECT_EQ(v->m_strSubject, "anonymous");
}

struct SizeCase
{
    int cx, cy;
    RECT left, right;
};

TEST(ViewContext, DragRectanglesFollowTheClientSize)
{
    HeadlessSession session;
    CHalvrenView* v = session.View();
    ASSERT_NE(v, nullptr);
    const SizeCase cases[] = {
        {100, 80, {-75, -50, 125, 150}, {-25, -50, 175, 150}},
        {7, 8, {1 - 100, 5 - 100, 1 + 100, 5 + 100}, {5 - 100, 5 - 100, 5 + 100, 5 + 100}},
        {1023, 767, {255 - 100, 479 - 100, 355, 579}, {767 - 100, 379, 867, 579}},
        {1000, 800, {150, 400, 350, 600}, {650, 400, 850, 600}},
    };
    for (const SizeCase& c : cases)
    {
        session.Host().SetClientSize(c.cx, c.cy);
        SCOPED_TRACE(testing::Message() << c.cx << " x " << c.cy);
        EXPECT_EQ(v->m_nClientWidth, c.cx);
        EXPECT_EQ(v->m_nClientHeight, c.cy);
        EXPECT_EQ(v->m_rcObject[0], c.left);
        EXPECT_EQ(v->m_rcObject[1], c.right);
    }
    // A resize takes effect at the next paint, at the new size.
    session.Host().SetClientSize(200, 100);
    v->Invalidate();
    session.Host().Pump();
    EXPECT_EQ(session.Host().LastFrame().nWidth, 200);
    EXPECT_EQ(session.Host().LastFrame().nHeight, 100);
}

struct FailureCase
{
    const char* name;
    bool bNoFormats, bSetFails, bDescribeFails;
    const char* message; // nullptr: none
};

TEST(ViewContext, PixelFormatFailuresLeaveAWindowWithoutContext)
{
    const FailureCase cases[] = {
        {"no format", true, false, false, "ChoosePixelFormat failed"},
        {"set and describe fail", false, true, true,
         "SetPixelFormat failed (no OpenGL compatible video mode)"},
        // A format was found, but the window could not take it: no context could work on it.
        {"set fails, describe works", false, true, false,
         "SetPixelFormat failed (no OpenGL compatible video mode)"},
    };
    for (const FailureCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        HeadlessOptions o;
        o.nClientWidth = 64;
        o.nClientHeight = 48;
        o.bNoPixelFormats = c.bNoFormats;
        o.bSetPixelFormatFails = c.bSetFails;
        o.bDescribeFailsAfterSetFails = c.bDescribeFails;
        HeadlessSession session(o);
        ASSERT_TRUE(session.Started());
        CHalvrenView* v = session.View();
        ASSERT_NE(v, nullptr);
        const auto& boxes = session.Host().MessageBoxes();
        if (c.message)
        {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].strText, c.message);
            EXPECT_EQ(boxes[0].nType, MB_OK);
            // No timer when set-up stopped early.
            EXPECT_EQ(session.Host().TimerPeriod(), 0u);
        }
        else
            EXPECT_TRUE(boxes.empty());
        EXPECT_EQ(v->m_hRC, nullptr);
        EXPECT_FALSE(CHeadlessHost::HasCurrentContext());
        // It still paints (clear and swap have no effect) and closes cleanly.
        const auto swaps = session.Host().SwapCount();
        v->Invalidate();
        session.Host().Pump();
        EXPECT_EQ(session.Host().SwapCount(), swaps + 1);
        EXPECT_FALSE(session.Host().LastFrame().bHasPixels);
        session.Host().CloseMainWindow();
        EXPECT_TRUE(session.Host().QuitPosted());
    }
}

// Looks at the display lists at the moment the view lets go of its context.
class ReleaseWatcher : public CHeadlessHost
{
public:
    GLuint nBase = 0;
    int nListsLeft = -1;
    void DeleteContext(GlContext* pContext) override
    {
        if (nBase != 0 && HasCurrentContext())
        {
            nListsLeft = 0;
            for (GLuint k = 0; k < 256; ++k)
                nListsLeft += glIsList(nBase + k) ? 1 : 0;
        }
        CHeadlessHost::DeleteContext(pContext);
    }
};

TEST(ViewContext, DestroyedViewDeletesItsListsBeforeReleasingItsContext)
{
    auto host = std::make_unique<ReleaseWatcher>();
    ReleaseWatcher* pWatcher = host.get();
    HeadlessSession session(std::move(host));
    ASSERT_NE(session.View(), nullptr);
    pWatcher->nBase = session.View()->m_nFontListBase;
    ASSERT_TRUE(glIsList(pWatcher->nBase + 'A'));
    session.Host().CloseMainWindow();
    EXPECT_EQ(pWatcher->nListsLeft, 0);
}

TEST(ViewContext, DestroyedViewReleasesItsContext)
{
    HeadlessSession session;
    ASSERT_NE(session.View(), nullptr);
    ASSERT_TRUE(CHeadlessHost::HasCurrentContext());
    session.Host().CloseMainWindow();
    EXPECT_FALSE(CHeadlessHost::HasCurrentContext());
    EXPECT_EQ(session.View(), nullptr);
    EXPECT_TRUE(session.Host().QuitPosted());
    EXPECT_EQ(session.Host().ExitCode(), 0);
}
} // namespace
