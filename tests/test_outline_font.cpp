// Outline-font display lists: font resolution, glyph metrics in em units, and what the lists
// draw, read back from an offscreen context.
#include "platform/headless/egl_context.h"
#include "platform/outline_font.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{

// The view used for rendering: one em is kPx pixels, the pen starts kOrigin pixels right of and
// above the bottom-left corner.
constexpr int kWidth = 256;
constexpr int kHeight = 160;
// At this scale the 256 x 160 image spans 2.56 x 1.6 em. From a pen at 0.4 em there is room for
// three whole cells of 0.6 em to the right, and the tests that compare pixels draw at most two
// characters.
constexpr float kPx = 100.0f;
constexpr float kOriginX = 40.0f;
constexpr float kOriginY = 40.0f;
constexpr unsigned kCodes = 255; // character codes 0 .. 254

struct Image
{
    std::vector<unsigned char> rgba;

    // Reads one channel of a four-byte pixel, which is enough for white glyphs on black. A
    // position outside the image counts as black, so callers may probe around a box without
    // checking the bounds themselves.
    int Red(int col, int row) const
    {
        if (col < 0 || col >= kWidth || row < 0 || row >= kHeight)
            return 0;
        return rgba[(static_cast<size_t>(row) * kWidth + col) * 4];
    }
    bool Lit(int col, int row) const { return Red(col, row) > 127; }
    int CountLit() const
    {
        int n = 0;
        for (int row = 0; row < kHeight; ++row)
            for (int col = 0; col < kWidth; ++col)
                n += Lit(col, row);
        return n;
    }
};

// A glyph's black box in pixels, with rows counted from the top of the image.
struct PixelBox
{
    float left, right, top, bottom;
};

// Turns metrics into the box where the glyph should appear when its pen stands penX em right of
// the origin. The glyph origin is the box's top left corner with y upwards, while image rows run
// downwards. For a box 0.66 em tall standing on the baseline, top = 160 - (40 + 66) = 54 and
// bottom = 54 + 66 = 120, the row of the baseline.
PixelBox BoxInPixels(const GLYPHMETRICSFLOAT& m, float penX = 0)
{
    PixelBox b;
    b.left = kOriginX + kPx * (penX + m.gmfptGlyphOrigin.x);
    b.right = b.left + kPx * m.gmfBlackBoxX;
    b.top = kHeight - (kOriginY + kPx * m.gmfptGlyphOrigin.y);
    b.bottom = b.top + kPx * m.gmfBlackBoxY;
    return b;
}

struct Feedback
{
    int polygons = 0;
    int lines = 0;
    int clockwise = 0; // polygons wound clockwise in window coordinates
};

// Runs a list in feedback mode and sorts what it would rasterise. The pen is put back afterwards.
Feedback FeedbackOf(GLuint list)
{
    // The buffer has to be handed over before feedback mode is entered. Feedback reports what is
    // left after clipping and culling, so the pen must stand inside the view and culling must be
    // off if back faces are to be counted.
    std::vector<GLfloat> buffer(1 << 18);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_2D, buffer.data());
    glRenderMode(GL_FEEDBACK);
    glPushMatrix();
    glCallList(list);
    glPopMatrix();
    // Leaving feedback mode returns the number of values written, or a negative number if the
    // buffer was too small. In that case the expectation below fails and the parsing loop does not
    // run at all.
    const GLint used = glRenderMode(GL_RENDER);
    Feedback fb;
    EXPECT_GE(used, 0) << "feedback buffer overflow";
    // The buffer is a run of tokens, each followed by its own number of values, and GL_2D gives
    // two values per vertex. A wrong step for one token would make every later value be read as
    // the wrong thing.
    for (GLint i = 0; i < used;)
    {
        const GLenum token = static_cast<GLenum>(buffer[i++]);
        if (token == GL_POLYGON_TOKEN)
        {
            const int n = static_cast<int>(buffer[i++]);
            double area = 0;
            for (int k = 0; k < n; ++k)
            {
                const GLfloat* p = &buffer[i + 2 * k];
                const GLfloat* q = &buffer[i + 2 * ((k + 1) % n)];
                // Sums twice the signed area, with window y pointing up: (0,0), (1,0), (0,1) gives
                // 0 + 1 + 0 = 1, positive for counterclockwise. The small negative threshold below
                // keeps polygons squeezed to almost no area by rounding from counting as
                // clockwise.
                area += static_cast<double>(p[0]) * q[1] - static_cast<double>(q[0]) * p[1];
            }
            fb.clockwise += area < -1e-6;
            ++fb.polygons;
            i += 2 * n;
        }
        else if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN)
        {
            ++fb.lines;
            i += 4;
        }
        else if (token == GL_POINT_TOKEN || token == GL_BITMAP_TOKEN ||
                 token == GL_DRAW_PIXEL_TOKEN || token == GL_COPY_PIXEL_TOKEN)
            i += 2;
        else // GL_PASS_THROUGH_TOKEN
            i += 1;
    }
    return fb;
}

// Reads how far the pen has moved: OpenGL stores matrices by column, so elements 12 and 13 are the
// x and y translation. The projection is set up in em, so the result is in em too.
double Translation(int index)
{
    GLfloat m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    return m[12 + index];
}

class OutlineFontTest : public ::testing::Test
{
protected:
    // Creates one context and one set of lists for the whole suite. Failures are only recorded
    // here, and SetUp turns a missing or unusable context into a failure of each test.
    static void SetUpTestSuite()
    {
        std::string error;
        const CEglDisplay* display = CEglDisplay::Instance(&error);
        if (!display)
        {
            s_setupError = "no EGL display: " + error;
            return;
        }
        for (const EglConfigInfo& c : display->Configs())
        {
            // The first configuration with 8-bit red and alpha and some depth is the only one
            // tried: the loop stops there even if creating the context fails, and the error text
            // then says why.
            if (c.redBits == 8 && c.alphaBits == 8 && c.depthBits > 0)
            {
                s_ctx = CEglContext::Create(c, &error).release();
                break;
            }
        }
        if (!s_ctx || !s_ctx->MakeCurrent())
        {
            s_setupError = "no context with a depth buffer: " + error;
            return;
        }
        // Reserves one list more than there are codes. The last one stays empty, so a test can
        // check that building does not run past the end of its range.
        s_base = glGenLists(kCodes + 1);
        s_built = BuildOutlineFontLists("Courier New", 0, kCodes, s_base, s_metrics, &s_info);
    }

    static void TearDownTestSuite()
    {
        // Lists belong to their context, and TearDown released it after the last test, so it must
        // be current again before they are deleted and before the context itself goes.
        if (s_ctx && s_ctx->MakeCurrent() && s_base)
            glDeleteLists(s_base, kCodes + 1);
        delete s_ctx;
        s_ctx = nullptr;
        s_base = 0;
    }

    void SetUp() override
    {
        // Checked first because this message carries the reason recorded during the suite's
        // set-up. The context is then made current for each test, since TearDown releases it every
        // time.
        ASSERT_TRUE(s_ctx) << s_setupError;
        ASSERT_TRUE(s_ctx->MakeCurrent());
        ASSERT_TRUE(s_built);
        ASSERT_TRUE(s_ctx->PrepareTarget(kWidth, kHeight));
        glViewport(0, 0, kWidth, kHeight);
        // The tests share one context, so state changed by one would leak into the next.
        // Everything that drawing or feedback depends on is put back here, including the list base
        // that text drawing changes.
        glDisable(GL_CULL_FACE);
        glDisable(GL_LIGHTING);
        glDisable(GL_CLIP_PLANE0);
        glDisable(GL_DEPTH_TEST);
        glFrontFace(GL_CCW);
        glCullFace(GL_BACK);
        glColor3f(1, 1, 1);
        glListBase(0);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // One unit is one em, the unit of the metrics: the view is 2.56 units wide and 1.6 high.
        // The matrix mode must be back on the modelview before the pen is placed, or the pen's
        // identity would wipe out this projection.
        glOrtho(0, kWidth / kPx, 0, kHeight / kPx, -5, 5);
        glMatrixMode(GL_MODELVIEW);
        PenAtOrigin();
    }

    void TearDown() override { CEglContext::ReleaseCurrent(); }

    static void PenAtOrigin()
    {
        glLoadIdentity();
        glTranslatef(kOriginX / kPx, kOriginY / kPx, 0);
    }

    // Clears to black, runs draw, reads the image back. draw starts wherever the pen is.
    template <typename Draw> static Image Render(Draw draw)
    {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        draw();
        Image img;
        s_ctx->ReadPixels(img.rgba);
        return img;
    }

    static GLuint List(unsigned char code) { return s_base + code; }
    static const GLYPHMETRICSFLOAT& Metrics(unsigned char code) { return s_metrics[code]; }

    static CEglContext* s_ctx;
    static std::string s_setupError;
    static GLuint s_base;
    static bool s_built;
    static GLYPHMETRICSFLOAT s_metrics[kCodes];
    static OutlineFontInfo s_info;
};

CEglContext* OutlineFontTest::s_ctx = nullptr;
std::string OutlineFontTest::s_setupError;
GLuint OutlineFontTest::s_base = 0;
bool OutlineFontTest::s_built = false;
GLYPHMETRICSFLOAT OutlineFontTest::s_metrics[kCodes];
OutlineFontInfo OutlineFontTest::s_info;

// ---------------------------------------------------------------------------------------------
// Resolution

TEST(OutlineFontResolve, CourierNewResolvesToLiberationMonoRegular)
{
    OutlineFontInfo info;
    ASSERT_TRUE(ResolveOutlineFont("Courier New", &info));
    EXPECT_EQ(info.strFamily, "Liberation Mono");
    EXPECT_FALSE(info.bFallback);
    // The full stop after Regular pins the style while leaving the font's file extension open.
    EXPECT_NE(info.strFile.find("LiberationMono-Regular."), std::string::npos) << info.strFile;
}

TEST(OutlineFontResolve, UnknownFaceFallsBackToAMonospaceFace)
{
    // An empty face name must behave like an unknown one: it still resolves, but is marked as a
    // fallback.
    for (const char* face : {"No Such Face 123", ""})
    {
        SCOPED_TRACE(face);
        OutlineFontInfo info;
        ASSERT_TRUE(ResolveOutlineFont(face, &info));
        EXPECT_TRUE(info.bFallback);
        EXPECT_FALSE(info.strFile.empty());
        EXPECT_FALSE(info.strFamily.empty());
    }
}

TEST_F(OutlineFontTest, FallbackFaceIsMonospaced)
{
    // A narrow letter, two wide ones and a full stop: in a proportional face their advances would
    // differ. Each is built by its own call with a count of one, so list base + k and entry m[k]
    // belong to text[k].
    const char text[] = "iMW.";
    const GLuint base = glGenLists(4);
    GLYPHMETRICSFLOAT m[4];
    OutlineFontInfo info;
    bool ok = true;
    for (int k = 0; k < 4; ++k)
        ok = ok && BuildOutlineFontLists("No Such Face 123", static_cast<unsigned char>(text[k]), 1,
                                         base + k, &m[k], &info);
    // The lists are deleted before the result is asserted, because a failed assertion leaves the
    // test at once and would leave them behind.
    glDeleteLists(base, 4);
    ASSERT_TRUE(ok);
    EXPECT_TRUE(info.bFallback);
    EXPECT_GT(m[0].gmfCellIncX, 0.3f);
    for (int k = 1; k < 4; ++k)
        EXPECT_FLOAT_EQ(m[k].gmfCellIncX, m[0].gmfCellIncX) << text[k];
}

// ---------------------------------------------------------------------------------------------
// Lists and metrics

TEST_F(OutlineFontTest, EveryListAdvancesByItsCellIncrement)
{
    EXPECT_FALSE(s_info.bFallback);
    EXPECT_EQ(s_info.strFamily, "Liberation Mono");
    for (unsigned k = 0; k < kCodes; ++k)
    {
        // Starting from the identity makes the translation after the call equal to the advance of
        // this one list, with nothing carried over from the list before.
        glLoadIdentity();
        glCallList(s_base + k);
        EXPECT_FLOAT_EQ(Translation(0), s_metrics[k].gmfCellIncX) << "code " << k;
        EXPECT_FLOAT_EQ(Translation(1), 0) << "code " << k;
        EXPECT_EQ(s_metrics[k].gmfCellIncY, 0) << "code " << k;
    }
    // The list after the range was not compiled: it neither moves the pen nor draws.
    glLoadIdentity();
    const Image img = Render([] { glCallList(s_base + kCodes); });
    EXPECT_EQ(Translation(0), 0);
    EXPECT_EQ(img.CountLit(), 0);
}

TEST_F(OutlineFontTest, PrintableCodesAdvanceSixTenthsOfAnEm)
{
    for (unsigned code = 32; code <= 126; ++code)
        EXPECT_NEAR(s_metrics[code].gmfCellIncX, 0.6, 0.01) << "code " << code;
}

TEST_F(OutlineFontTest, BlackBoxesAreInEmUnits)
{
    // Liberation Mono's capitals stand about 0.66 em tall on the baseline; an outline left in
    // font units or 26.6 pixels would be orders of magnitude off.
    const GLYPHMETRICSFLOAT& m = Metrics('M');
    EXPECT_NEAR(m.gmfBlackBoxX, 0.47, 0.03);
    EXPECT_NEAR(m.gmfBlackBoxY, 0.66, 0.03);
    // The origin's y is the top of the box above the baseline, so origin.y minus the box height is
    // its bottom edge. For M that is about 0; for g below it is negative, the depth of the
    // descender.
    EXPECT_NEAR(m.gmfptGlyphOrigin.y, m.gmfBlackBoxY, 0.005) << "M sits on the baseline";
    EXPECT_GT(m.gmfptGlyphOrigin.x, 0);
    EXPECT_LT(m.gmfptGlyphOrigin.x + m.gmfBlackBoxX, m.gmfCellIncX) << "M fits in its cell";

    const GLYPHMETRICSFLOAT& g = Metrics('g');
    EXPECT_LT(g.gmfptGlyphOrigin.y - g.gmfBlackBoxY, -0.1) << "g descends below the baseline";
    EXPECT_LT(g.gmfptGlyphOrigin.y, m.gmfptGlyphOrigin.y) << "g is shorter than M";
}

TEST_F(OutlineFontTest, CodesWithoutGlyphsAreEmpty)
{
    struct Row
    {
        unsigned code;
        bool advances; // false for control codes
    };
    // Control codes leave the pen where it is, while the space and the five codes that code page
    // 1252 leaves undefined still take up a blank cell of normal width.
    const Row rows[] = {{0x00, false}, {0x01, false}, {0x1F, false}, {0x7F, false}, {' ', true},
                        {0x81, true},  {0x8D, true},  {0x8F, true},  {0x90, true},  {0x9D, true}};
    for (const Row& r : rows)
    {
        SCOPED_TRACE(testing::Message() << "code 0x" << std::hex << r.code);
        const GLYPHMETRICSFLOAT& m = s_metrics[r.code];
        EXPECT_EQ(m.gmfBlackBoxX, 0);
        EXPECT_EQ(m.gmfBlackBoxY, 0);
        EXPECT_EQ(m.gmfptGlyphOrigin.x, 0);
        EXPECT_EQ(m.gmfptGlyphOrigin.y, 0);
        if (r.advances)
            EXPECT_NEAR(m.gmfCellIncX, 0.6, 0.01);
        else
            EXPECT_EQ(m.gmfCellIncX, 0);
        const Feedback fb = FeedbackOf(s_base + r.code);
        EXPECT_EQ(fb.polygons + fb.lines, 0);
    }
}

TEST_F(OutlineFontTest, HighCodesFollowCodePage1252)
{
    // 0x80 is the euro sign, 0x99 the trade mark, 0x9F Y with diaeresis; read as Unicode code
    // points they would be C1 controls without glyphs. 0xE9 is e acute in both.
    for (unsigned code : {0x80u, 0x8Au, 0x99u, 0x9Fu, 0xE9u})
    {
        SCOPED_TRACE(testing::Message() << "code 0x" << std::hex << code);
        EXPECT_GT(s_metrics[code].gmfBlackBoxX, 0.1);
        EXPECT_GT(s_metrics[code].gmfBlackBoxY, 0.1);
        EXPECT_GT(FeedbackOf(s_base + code).polygons, 0);
    }
}

// ---------------------------------------------------------------------------------------------
// Rendering

TEST_F(OutlineFontTest, GlyphsFillTheirBlackBoxAndNothingElse)
{
    for (unsigned char code : {'H', 'I', 'M', 'O'})
    {
        SCOPED_TRACE(code);
        PenAtOrigin();
        const Image img = Render([&] { glCallList(List(code)); });
        const PixelBox box = BoxInPixels(Metrics(code));
        int inside = 0;
        int outside = 0;
        int nearLeft = 0, nearRight = 0, nearTop = 0, nearBottom = 0;
        for (int row = 0; row < kHeight; ++row)
        {
            for (int col = 0; col < kWidth; ++col)
            {
                if (!img.Lit(col, row))
                    continue;
                // Pixels are judged by their centres. One pixel of slack around the box allows for
                // rounding at the outline, and a lit pixel counts as touching an edge when its
                // centre lies less than two pixels inside it or beyond it.
                const float x = col + 0.5f;
                const float y = row + 0.5f;
                if (x < box.left - 1 || x > box.right + 1 || y < box.top - 1 || y > box.bottom + 1)
                {
                    ++outside;
                    continue;
                }
                ++inside;
                nearLeft += x < box.left + 2;
                nearRight += x > box.right - 2;
                nearTop += y < box.top + 2;
                nearBottom += y > box.bottom - 2;
            }
        }
        const float area = (box.right - box.left) * (box.bottom - box.top);
        EXPECT_EQ(outside, 0);
        // The bounds tell a filled outline from bare strokes and from a solid block. For an M of
        // about 47 x 66 pixels the box holds 3102, so between roughly 620 and 2482 of them must be
        // lit.
        EXPECT_GT(inside, 0.2f * area);
        EXPECT_LT(inside, 0.8f * area);
        // The glyph reaches every edge of its box.
        EXPECT_GT(nearLeft, 0);
        EXPECT_GT(nearRight, 0);
        EXPECT_GT(nearTop, 0);
        EXPECT_GT(nearBottom, 0);
    }
}

TEST_F(OutlineFontTest, CountersStayEmpty)
{
    for (unsigned char code : {'O', 'o', 'D'})
    {
        SCOPED_TRACE(code);
        PenAtOrigin();
        const Image img = Render([&] { glCallList(List(code)); });
        const PixelBox box = BoxInPixels(Metrics(code));
        const int cx = static_cast<int>((box.left + box.right) / 2);
        const int cy = static_cast<int>((box.top + box.bottom) / 2);
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                EXPECT_FALSE(img.Lit(cx + dx, cy + dy)) << dx << "," << dy;
        // Without this a blank image would pass, since the 5 x 5 block at the centre is only
        // required to be dark.
        EXPECT_GT(img.CountLit(), 0);
    }
}

TEST_F(OutlineFontTest, CallListsLaysOutText)
{
    // glCallLists adds this base to every byte of the text, so each character code selects its own
    // list and the advances add up along the line: 0.4 + 2 * 0.6 = 1.6 em after two characters.
    glListBase(s_base);
    const Image img = Render([] { glCallLists(2, GL_UNSIGNED_BYTE, "II"); });
    const GLfloat inc = Metrics('I').gmfCellIncX;
    EXPECT_NEAR(Translation(0), kOriginX / kPx + 2 * inc, 1e-5);
    EXPECT_NEAR(Translation(1), kOriginY / kPx, 1e-5);

    // One I in each cell, each at its own place.
    for (int k = 0; k < 2; ++k)
    {
        const PixelBox box = BoxInPixels(Metrics('I'), k * inc);
        const int cx = static_cast<int>((box.left + box.right) / 2);
        const int cy = static_cast<int>((box.top + box.bottom) / 2);
        EXPECT_TRUE(img.Lit(cx, cy)) << "I number " << k;
    }
}

TEST_F(OutlineFontTest, FrontFacesAreCounterClockwise)
{
    // SetUp made back faces the culled ones, so counterclockwise polygons show while GL_CCW is the
    // front and vanish once GL_CW is.
    glEnable(GL_CULL_FACE);
    struct Row
    {
        GLenum frontFace;
        bool drawn;
    };
    for (const Row& r : {Row{GL_CCW, true}, Row{GL_CW, false}})
    {
        SCOPED_TRACE(r.frontFace == GL_CCW ? "GL_CCW" : "GL_CW");
        glFrontFace(r.frontFace);
        PenAtOrigin();
        const Image img = Render([] { glCallList(List('H')); });
        EXPECT_EQ(img.CountLit() > 0, r.drawn);
    }
    glFrontFace(GL_CCW);
    // Culling must be off before the feedback runs below: a polygon wound the wrong way would
    // otherwise be dropped before it could be counted.
    glDisable(GL_CULL_FACE);

    // Every polygon of every printable glyph, not just the one drawn above.
    int polygons = 0;
    for (unsigned code = 33; code <= 126; ++code)
    {
        const Feedback fb = FeedbackOf(s_base + code);
        EXPECT_EQ(fb.clockwise, 0) << "code " << code;
        EXPECT_GT(fb.polygons, 0) << "code " << code;
        polygons += fb.polygons;
    }
    EXPECT_GT(polygons, 0);
}

// ---------------------------------------------------------------------------------------------
// Errors

TEST_F(OutlineFontTest, RejectsUnusableRequests)
{
    const GLuint base = glGenLists(2);
    GLYPHMETRICSFLOAT m[2];
    struct Row
    {
        const char* name;
        unsigned first, count, listBase;
        bool current;
        bool result;
    };
    // The wrapping rows start at the largest 32-bit value, where a count of two takes the second
    // code or list round to 0. Asking for nothing is a success, not an error.
    const Row rows[] = {
        {"list base 0", 'A', 2, 0, true, false},
        {"code range wraps", 0xFFFFFFFFu, 2, base, true, false},
        {"list range wraps", 'A', 2, 0xFFFFFFFFu, true, false},
        {"no current context", 'A', 2, base, false, false},
        {"nothing asked", 'A', 0, base, true, true},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.name);
        if (!r.current)
            CEglContext::ReleaseCurrent();
        EXPECT_EQ(BuildOutlineFontLists("Courier New", r.first, r.count, r.listBase, m, nullptr),
                  r.result);
        // The row without a context released it, and the lists can only be called to see whether
        // they are still empty once it is current again.
        ASSERT_TRUE(s_ctx->MakeCurrent());
        // Nothing was compiled into the lists.
        for (GLuint k = 0; k < 2; ++k)
        {
            glLoadIdentity();
            glCallList(base + k);
            EXPECT_EQ(Translation(0), 0);
        }
    }

    // Compiling glyphs while another list is being compiled is refused.
    const GLuint outer = glGenLists(1);
    glNewList(outer, GL_COMPILE);
    const bool nested = BuildOutlineFontLists("Courier New", 'A', 1, base, m, nullptr);
    glEndList();
    EXPECT_FALSE(nested);
    // glNewList raises GL_INVALID_OPERATION while another list is open, and the refusal must not
    // leave such an error behind.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    glDeleteLists(outer, 1);
    glDeleteLists(base, 2);
}

} // namespace

// The font the view keeps open: the same metrics at once, each list compiled only when its text
// is drawn first (an uncompiled list draws and moves nothing), and, compiled on demand or all
// after, lists that draw and advance exactly as those built in one go.
TEST_F(OutlineFontTest, GlyphsCompiledOnDemandMatchThoseBuiltAtOnce)
{
    const GLuint base = glGenLists(kCodes + 1);
    ASSERT_NE(base, 0u);
    GLYPHMETRICSFLOAT metrics[kCodes + 1] = {};
    COutlineFont font;
    ASSERT_TRUE(font.Open("Courier New", base, metrics, nullptr));
    EXPECT_FALSE(font.Complete());
    for (unsigned k = 0; k < kCodes; ++k)
    {
        // Exact equality is intended: opening the font must yield the very numbers the one-go
        // build gave, before any list has been compiled.
        EXPECT_EQ(metrics[k].gmfCellIncX, Metrics(k).gmfCellIncX) << "code " << k;
        EXPECT_EQ(metrics[k].gmfBlackBoxX, Metrics(k).gmfBlackBoxX) << "code " << k;
        EXPECT_EQ(metrics[k].gmfBlackBoxY, Metrics(k).gmfBlackBoxY) << "code " << k;
        EXPECT_EQ(metrics[k].gmfptGlyphOrigin.y, Metrics(k).gmfptGlyphOrigin.y) << "code " << k;
    }

    // Draws a text from the lists at listBase, then clears the base and returns the pen. Every
    // image therefore starts at the same place, without which the pixel comparisons below would
    // see shifted text.
    const auto draw = [](GLuint listBase, const char* text)
    {
        return Render(
            [&]
            {
                glListBase(listBase);
                glCallLists(static_cast<GLsizei>(std::strlen(text)), GL_UNSIGNED_BYTE, text);
                glListBase(0);
                PenAtOrigin();
            });
    };
    const auto same = [](const Image& a, const Image& b)
    {
        int differing = 0;
        for (int row = 0; row < kHeight; ++row)
            for (int col = 0; col < kWidth; ++col)
                differing += a.Red(col, row) != b.Red(col, row);
        return differing;
    };
    EXPECT_EQ(draw(base, "Hb").CountLit(), 0) << "nothing is compiled before it is asked for";
    font.Compile("Hb", 2);
    const Image onDemand = draw(base, "Hb");
    // Shows that something was drawn, so the comparison that follows cannot succeed on two blank
    // images.
    EXPECT_GT(onDemand.CountLit(), 100);
    EXPECT_EQ(same(onDemand, draw(s_base, "Hb")), 0);
    EXPECT_EQ(draw(base, "x").CountLit(), 0) << "a code not asked for is still empty";

    // Two of the lists are compiled already, so this also covers finishing a font that is partly
    // done.
    font.CompileAll();
    EXPECT_TRUE(font.Complete());
    for (const char* text : {"x", "Wg", "\xe9\xc4"})
        EXPECT_EQ(same(draw(base, text), draw(s_base, text)), 0) << text;
    for (unsigned k = 1; k < kCodes; ++k)
    {
        glLoadIdentity();
        glCallList(base + k);
        const double advance = Translation(0);
        glLoadIdentity();
        glCallList(List(static_cast<unsigned char>(k)));
        EXPECT_EQ(advance, Translation(0)) << "code " << k;
    }
    PenAtOrigin();
    glDeleteLists(base, kCodes + 1);
}
