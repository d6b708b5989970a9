// The desktop's pixel formats, read from a real X server's GLX configs: the list is the same
// whether one thread reads the configs' attributes or several, and each format describes the
// config whose id it carries, in the order the display lists them.
#include "platform/wx/glx_formats.h"

#include <gtest/gtest.h>

#include <GL/glx.h>
#include <X11/Xlib.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// An Xvfb of its own for the test, on a display number it picks itself.
class CXvfb
{
public:
    CXvfb()
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0)
        {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            std::freopen("/dev/null", "w", stderr);
            // -noreset: a client of another test that comes and goes must not make the server
            // reset under this one.
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "640x480x24",
                   "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        // The server writes its number and the newline in two writes: the pipe stays open until
        // the newline is in, as closing it early kills the server on the second write (SIGPIPE).
        std::string number;
        char c = 0;
        while (m_pid > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        if (c == '\n' && !number.empty())
            m_name = ":" + number;
    }
    ~CXvfb()
    {
        if (m_pid > 0)
        {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    const std::string& Name() const { return m_name; }

private:
    pid_t m_pid = -1;
    std::string m_name;
};

int Attrib(Display* pDisplay, GLXFBConfig config, int attribute)
{
    int value = -1;
    EXPECT_EQ(glXGetFBConfigAttrib(pDisplay, config, attribute, &value), Success);
    return value;
}

TEST(GlxFormats, ThreadsReadTheSameListAsOneAndEachFormatDescribesItsConfig)
{
    CXvfb server;
    if (server.Name().empty())
        GTEST_SKIP() << "Xvfb could not be started";
    // The server names its display only once it accepts connections.
    Display* pDisplay = XOpenDisplay(server.Name().c_str());
    ASSERT_NE(pDisplay, nullptr) << "no connection to the test's X server " << server.Name();

    const std::vector<wxhost::GlxFormat> one = wxhost::ReadGlxFormats(pDisplay, 1);
    ASSERT_FALSE(one.empty());

    // What the display says of its configs, read here one call at a time.
    int nConfigs = 0;
    GLXFBConfig* pConfigs = glXGetFBConfigs(pDisplay, DefaultScreen(pDisplay), &nConfigs);
    ASSERT_NE(pConfigs, nullptr);
    std::vector<GLXFBConfig> usable;
    for (int i = 0; i < nConfigs; ++i)
        if ((Attrib(pDisplay, pConfigs[i], GLX_RENDER_TYPE) & GLX_RGBA_BIT) &&
            (Attrib(pDisplay, pConfigs[i], GLX_DRAWABLE_TYPE) & GLX_WINDOW_BIT) &&
            Attrib(pDisplay, pConfigs[i], GLX_X_RENDERABLE) == True &&
            Attrib(pDisplay, pConfigs[i], GLX_LEVEL) == 0)
            usable.push_back(pConfigs[i]);
    // Enough configs that the listing below really is spread over its threads.
    EXPECT_GE(usable.size(), 64u) << "a software renderer lists hundreds";
    ASSERT_EQ(one.size(), usable.size());
    for (std::size_t i = 0; i < usable.size(); ++i)
    {
        SCOPED_TRACE("format " + std::to_string(i + 1));
        const PIXELFORMATDESCRIPTOR& pfd = one[i].pfd;
        EXPECT_EQ(one[i].nConfigId, Attrib(pDisplay, usable[i], GLX_FBCONFIG_ID));
        EXPECT_EQ(pfd.cDepthBits, Attrib(pDisplay, usable[i], GLX_DEPTH_SIZE));
        EXPECT_EQ(pfd.cStencilBits, Attrib(pDisplay, usable[i], GLX_STENCIL_SIZE));
        EXPECT_EQ(pfd.cAlphaBits, Attrib(pDisplay, usable[i], GLX_ALPHA_SIZE));
        EXPECT_EQ(pfd.cAccumRedBits, Attrib(pDisplay, usable[i], GLX_ACCUM_RED_SIZE));
        EXPECT_EQ((pfd.dwFlags & PFD_DOUBLEBUFFER) != 0,
                  Attrib(pDisplay, usable[i], GLX_DOUBLEBUFFER) != 0);
    }
    XFree(pConfigs);

    for (unsigned nThreads : {2u, 3u, 8u})
    {
        SCOPED_TRACE(std::to_string(nThreads) + " threads");
        const std::vector<wxhost::GlxFormat> many = wxhost::ReadGlxFormats(pDisplay, nThreads);
        ASSERT_EQ(many.size(), one.size());
        for (std::size_t i = 0; i < one.size(); ++i)
        {
            EXPECT_EQ(many[i].nConfigId, one[i].nConfigId) << "format " << i + 1;
            EXPECT_EQ(std::memcmp(&many[i].pfd, &one[i].pfd, sizeof one[i].pfd), 0)
                << "format " << i + 1;
        }
    }
    XCloseDisplay(pDisplay);
}
} // namespace
