// The surfaceless EGL context: which context is current, the framebuffer-object target and
// reading pixels back top-down.
#include "platform/headless/egl_context.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{

// An 8-bit RGBA configuration with exactly these depth and stencil sizes, or null.
const EglConfigInfo* FindConfig(int depthBits, int stencilBits)
{
    std::string error;
    CEglDisplay* display = CEglDisplay::Instance(&error);
    // A missing display looks the same to the caller as a missing configuration, and the error
    // text is dropped. MakeDepthContext therefore asks for the display itself first.
    if (!display)
        return nullptr;
    // The loop variable must stay a reference: the address returned is that of the list's element,
    // and a copy would be gone after the return.
    for (const EglConfigInfo& c : display->Configs())
    {
        // Sizes are compared for equality, not as minimums, so a request for 24 and 0 passes over
        // a configuration with 24 depth and 8 stencil bits. The first match in list order wins.
        if (c.redBits == 8 && c.greenBits == 8 && c.blueBits == 8 && c.alphaBits == 8 &&
            c.depthBits == depthBits && c.stencilBits == stencilBits)
            return &c;
    }
    return nullptr;
}

// Gives the caller a context of its own that is not current yet; the tests call MakeCurrent before
// drawing. A failure is recorded with ADD_FAILURE, since ASSERT macros cannot be used in a
// function that returns a value, so each caller must still check for null.
std::unique_ptr<CEglContext> MakeDepthContext()
{
    std::string error;
    // Checked before FindConfig so that a machine without a display is reported as such, with its
    // reason, and not as lacking a configuration.
    if (!CEglDisplay::Instance(&error))
    {
        ADD_FAILURE() << "no surfaceless EGL display: " << error;
        return nullptr;
    }
    const EglConfigInfo* config = FindConfig(24, 0);
    if (!config)
    {
        ADD_FAILURE() << "no RGBA8 configuration with a 24-bit depth buffer";
        return nullptr;
    }
    auto ctx = CEglContext::Create(*config, &error);
    if (!ctx)
        ADD_FAILURE() << "context creation failed: " << error;
    return ctx;
}

// Asks whichever context is current. The value starts at 0 in case the query writes nothing. Use
// it only for names with a single value: GL_VIEWPORT writes four integers and would overrun the
// variable.
GLint GetInt(GLenum name)
{
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

class EglContextTest : public ::testing::Test
{
protected:
    // Runs even when a failed ASSERT leaves the test early, so no test hands a current context on
    // to the next one on this thread.
    void TearDown() override { CEglContext::ReleaseCurrent(); }
};

TEST_F(EglContextTest, DisplayListsOnlyDesktopGlConfigsWithColour)
{
    std::string error;
    CEglDisplay* display = CEglDisplay::Instance(&error);
    ASSERT_NE(display, nullptr) << error;
    // The same pointer comes back on a second call, which shows one shared display, and a null
    // error pointer is accepted once it exists.
    EXPECT_EQ(CEglDisplay::Instance(nullptr), display);
    ASSERT_FALSE(display->Configs().empty());
    for (const EglConfigInfo& c : display->Configs())
    {
        EXPECT_GT(c.configId, 0);
        EXPECT_GT(c.redBits + c.greenBits + c.blueBits, 0) << "config " << c.configId;
    }
}

TEST_F(EglContextTest, CurrentFollowsMakeCurrentAndRelease)
{
    auto ctx = MakeDepthContext();
    ASSERT_TRUE(ctx);
    EXPECT_GT(ctx->Config().depthBits, 0);

    // Released first so that the test starts from a known state, whatever creation left current.
    CEglContext::ReleaseCurrent();
    EXPECT_EQ(CEglContext::Current(), nullptr);
    // Asking GL as well as Current() shows that the driver has no context either, not just that
    // the class's own record was cleared.
    EXPECT_EQ(glGetString(GL_VERSION), nullptr);

    ASSERT_TRUE(ctx->MakeCurrent());
    EXPECT_EQ(CEglContext::Current(), ctx.get());
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    ASSERT_NE(version, nullptr);
    // The fixed-function calls in these tests, such as glBegin and glMatrixMode, exist only in a
    // compatibility profile.
    EXPECT_NE(std::strstr(version, "Compatibility"), nullptr) << version;

    CEglContext::ReleaseCurrent();
    EXPECT_EQ(CEglContext::Current(), nullptr);
}

TEST_F(EglContextTest, CurrentTellsContextsApartAndSurvivesDestroyingAnother)
{
    auto a = MakeDepthContext();
    auto b = MakeDepthContext();
    ASSERT_TRUE(a && b);

    // a owns a framebuffer, so its destructor has to switch to it and back.
    ASSERT_TRUE(a->MakeCurrent());
    EXPECT_EQ(CEglContext::Current(), a.get());
    ASSERT_TRUE(a->PrepareTarget(8, 8));
    ASSERT_TRUE(b->MakeCurrent());
    EXPECT_EQ(CEglContext::Current(), b.get());
    ASSERT_TRUE(b->PrepareTarget(4, 4));
    // Framebuffer names belong to one context, so a and b may hold the same number. That is why
    // Current() is checked beside the binding after a is destroyed.
    const GLint bFramebuffer = GetInt(GL_FRAMEBUFFER_BINDING);
    ASSERT_TRUE(a->MakeCurrent());
    EXPECT_EQ(CEglContext::Current(), a.get());
    // b has to be current when a is destroyed; otherwise the destructor would have no other
    // context to return to and the checks below would prove nothing.
    ASSERT_TRUE(b->MakeCurrent());

    a.reset();
    EXPECT_EQ(CEglContext::Current(), b.get());
    EXPECT_EQ(GetInt(GL_FRAMEBUFFER_BINDING), bFramebuffer);

    // Destroying the current context leaves none current.
    b.reset();
    EXPECT_EQ(CEglContext::Current(), nullptr);
}

TEST_F(EglContextTest, CreateRejectsUnknownConfig)
{
    EglConfigInfo bogus;
    // Listed configurations have ids above 0, so -7 can match none of them.
    bogus.configId = -7;
    std::string error;
    EXPECT_EQ(CEglContext::Create(bogus, &error), nullptr);
    EXPECT_FALSE(error.empty());
}

TEST_F(EglContextTest, PrepareTargetSizesAndLeavesViewportAlone)
{
    auto ctx = MakeDepthContext();
    ASSERT_TRUE(ctx);
    EXPECT_FALSE(ctx->PrepareTarget(16, 16)) << "not current yet";
    ASSERT_TRUE(ctx->MakeCurrent());
    // These numbers fit none of the target sizes below, so a viewport reset by PrepareTarget would
    // show at the end.
    glViewport(1, 2, 3, 4);

    struct Step
    {
        int width, height;
        bool ok;
    };
    // The order matters: a new target, the same size again, a smaller one, a refused zero width, a
    // recovery from that refusal, and a refused negative height.
    const Step steps[] = {{64, 32, true}, {64, 32, true}, {17, 5, true},
                          {0, 10, false}, {9, 3, true},   {10, -1, false}};
    for (const Step& s : steps)
    {
        SCOPED_TRACE(testing::Message() << s.width << "x" << s.height);
        EXPECT_EQ(ctx->PrepareTarget(s.width, s.height), s.ok);
        // A refused size also drops the previous target: after 17x5, the 0x10 step must report 0x0
        // and leave framebuffer 0 bound.
        const int w = s.ok ? s.width : 0;
        const int h = s.ok ? s.height : 0;
        EXPECT_EQ(ctx->TargetWidth(), w);
        EXPECT_EQ(ctx->TargetHeight(), h);
        EXPECT_EQ(GetInt(GL_FRAMEBUFFER_BINDING) != 0, s.ok);
        // Starts with three bytes, a length no step expects, so ReadPixels has to resize it each
        // time: to 340 bytes for 17x5, and to none after a refusal.
        std::vector<unsigned char> rgba(3);
        ctx->ReadPixels(rgba);
        EXPECT_EQ(rgba.size(), static_cast<size_t>(w) * h * 4);
    }
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 1);
    EXPECT_EQ(viewport[1], 2);
    EXPECT_EQ(viewport[2], 3);
    EXPECT_EQ(viewport[3], 4);
}

TEST_F(EglContextTest, DepthAndStencilFollowTheConfig)
{
    struct Row
    {
        int depth, stencil;
    };
    const Row rows[] = {{0, 0}, {16, 0}, {24, 0}, {24, 8}, {32, 0}};
    // Counts the rows that really ran. Machines offer different configurations, so absent ones are
    // skipped, but skipping all of them must not pass.
    int tested = 0;
    for (const Row& r : rows)
    {
        SCOPED_TRACE(testing::Message() << "depth " << r.depth << " stencil " << r.stencil);
        const EglConfigInfo* config = FindConfig(r.depth, r.stencil);
        if (!config)
            continue;
        std::string error;
        auto ctx = CEglContext::Create(*config, &error);
        ASSERT_TRUE(ctx) << error;
        ASSERT_TRUE(ctx->MakeCurrent());
        ASSERT_TRUE(ctx->PrepareTarget(8, 8));
        // With the framebuffer object bound, GL reports the sizes of its attachments, so this
        // checks what PrepareTarget built and not merely what the configuration promises.
        const GLint depth = GetInt(GL_DEPTH_BITS);
        if (r.depth == 32)
            EXPECT_TRUE(depth == 32 || depth == 24) << depth; // 24 when 32 cannot complete
        else
            EXPECT_EQ(depth, r.depth);
        EXPECT_EQ(GetInt(GL_STENCIL_BITS), r.stencil);
        EXPECT_EQ(GetInt(GL_RED_BITS), 8);
        EXPECT_EQ(GetInt(GL_ALPHA_BITS), 8);
        ++tested;
    }
    EXPECT_GT(tested, 0) << "none of the configurations exists";
}

TEST_F(EglContextTest, ReadPixelsPutsTheTopRowFirst)
{
    auto ctx = MakeDepthContext();
    ASSERT_TRUE(ctx);
    ASSERT_TRUE(ctx->MakeCurrent());
    const int w = 16;
    const int h = 8;
    ASSERT_TRUE(ctx->PrepareTarget(w, h));
    // PrepareTarget leaves the viewport alone, so the test must set it to cover the whole target.
    glViewport(0, 0, w, h);
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 1, 0, 1, -1, 1); // y grows upwards
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Red in the top-left quadrant only.
    glColor3f(1, 0, 0);
    // With y upwards, the quad spans x from 0 to 0.5 and y from 0.5 to 1. On 16x8 pixels that is
    // columns 0 to 7 and GL rows 4 to 7, which must come back as rows 0 to 3.
    glBegin(GL_QUADS);
    glVertex2f(0, 0.5f);
    glVertex2f(0.5f, 0.5f);
    glVertex2f(0.5f, 1);
    glVertex2f(0, 1);
    glEnd();

    std::vector<unsigned char> rgba;
    ctx->ReadPixels(rgba);
    ASSERT_EQ(rgba.size(), static_cast<size_t>(w * h * 4));
    // Counted so that a flipped image gives one failure instead of up to 128.
    int mismatches = 0;
    for (int row = 0; row < h; ++row)
    {
        for (int col = 0; col < w; ++col)
        {
            // Rows are packed without padding: row 1, column 2 starts at byte (16 + 2) * 4 = 72.
            const unsigned char* p = &rgba[(static_cast<size_t>(row) * w + col) * 4];
            const bool red = row < h / 2 && col < w / 2;
            if (p[0] != (red ? 255 : 0) || p[1] != (red ? 0 : 255) || p[2] != 0 || p[3] != 255)
                ++mismatches;
        }
    }
    EXPECT_EQ(mismatches, 0);
}

} // namespace
