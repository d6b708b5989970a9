// Pixel formats of the desktop host: the display's GLX framebuffer configs described as
// pixel-format records, and the canvas attributes that select one of them.
#include "platform/wx/wx_internal.h"

#include <algorithm>
#include <array>
#include <system_error>
#include <thread>

#include <wx/glcanvas.h>
#include <wx/utils.h>

// After the wx headers: Xlib's macros (None, Bool, Status) would upset them.
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace wxhost
{
namespace
{
int ConfigAttrib(Display* pDisplay, GLXFBConfig config, int attribute)
{
    int value = 0;
    if (glXGetFBConfigAttrib(pDisplay, config, attribute, &value) != Success)
        return 0;
    return value;
}

int LowestBit(unsigned long mask)
{
    if (mask == 0)
        return 0;
    int shift = 0;
    while ((mask & 1UL) == 0)
    {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

BYTE Clamp8(int v)
{
    return static_cast<BYTE>(v < 0 ? 0 : (v > 255 ? 255 : v));
}
} // namespace

namespace
{
// What the listing asks of every config, in this order.
constexpr int kConfigAttributes[] = {
    GLX_RENDER_TYPE,      GLX_DRAWABLE_TYPE,   GLX_X_RENDERABLE,     GLX_LEVEL,
    GLX_DOUBLEBUFFER,     GLX_STEREO,          GLX_BUFFER_SIZE,      GLX_RED_SIZE,
    GLX_GREEN_SIZE,       GLX_BLUE_SIZE,       GLX_ALPHA_SIZE,       GLX_ACCUM_RED_SIZE,
    GLX_ACCUM_GREEN_SIZE, GLX_ACCUM_BLUE_SIZE, GLX_ACCUM_ALPHA_SIZE, GLX_DEPTH_SIZE,
    GLX_STENCIL_SIZE,     GLX_AUX_BUFFERS,     GLX_FBCONFIG_ID};
constexpr std::size_t kAttributeCount = sizeof(kConfigAttributes) / sizeof(kConfigAttributes[0]);
enum : std::size_t
{
    A_RENDER_TYPE,
    A_DRAWABLE_TYPE,
    A_X_RENDERABLE,
    A_LEVEL,
    A_DOUBLEBUFFER,
    A_STEREO,
    A_BUFFER_SIZE,
    A_RED,
    A_GREEN,
    A_BLUE,
    A_ALPHA,
    A_ACCUM_RED,
    A_ACCUM_GREEN,
    A_ACCUM_BLUE,
    A_ACCUM_ALPHA,
    A_DEPTH,
    A_STENCIL,
    A_AUX,
    A_FBCONFIG_ID
};
using ConfigValues = std::array<int, kAttributeCount>;

bool UsableForWindows(const ConfigValues& v)
{
    return (v[A_RENDER_TYPE] & GLX_RGBA_BIT) && (v[A_DRAWABLE_TYPE] & GLX_WINDOW_BIT) &&
           v[A_X_RENDERABLE] == True && v[A_LEVEL] == 0;
}

void ReadConfig(Display* pDisplay, GLXFBConfig config, ConfigValues& v)
{
    // The four that decide whether the config is listed at all come first; a config that is
    // not listed needs no more.
    for (std::size_t a = 0; a < kAttributeCount; ++a)
    {
        v[a] = ConfigAttrib(pDisplay, config, kConfigAttributes[a]);
        if (a == A_LEVEL && !UsableForWindows(v))
            return;
    }
}

// Reads every config's attributes. Mesa finds the config of each call by walking its list of
// them, so asking each of a software renderer's hundreds of configs for each attribute costs
// time that grows with the square of their number (about 50 ms at start on llvmpipe, a sixth of
// the start-up). The calls only read what glXGetFBConfigs fetched, without a request to the X
// server or a change to the display, so they are spread over a few threads; each config's
// values land in its own slot, and the list is then made in the configs' order as before.
std::vector<ConfigValues> ReadConfigs(Display* pDisplay, const GLXFBConfig* pConfigs,
                                      std::size_t nConfigs, unsigned nThreadsWanted)
{
    std::vector<ConfigValues> values(nConfigs, ConfigValues{});
    auto readEvery = [&](std::size_t first, std::size_t step)
    {
        for (std::size_t i = first; i < nConfigs; i += step)
            ReadConfig(pDisplay, pConfigs[i], values[i]);
    };
    // A config's calls cost more the further down the list it is, so each thread takes every
    // n-th config rather than a block.
    // A thread is worth its start only for a few dozen configs.
    const std::size_t nThreads =
        std::max<std::size_t>(1, std::min<std::size_t>(nThreadsWanted, nConfigs / 32));
    std::vector<std::thread> threads;
    std::size_t nStarted = 1;
    try
    {
        for (; nStarted < nThreads; ++nStarted)
            threads.emplace_back(readEvery, nStarted, nThreads);
    }
    catch (const std::system_error&)
    {
        // No thread to be had: this thread reads the share of those that did not start.
    }
    readEvery(0, nThreads);
    for (std::size_t t = nStarted; t < nThreads; ++t)
        readEvery(t, nThreads);
    for (std::thread& thread : threads)
        thread.join();
    return values;
}
} // namespace

std::vector<GlxFormat> ListGlxFormats()
{
    if (wxGetDisplayInfo().type != wxDisplayX11)
        return {};
    Display* pDisplay = wxGetX11Display();
    if (!pDisplay)
        return {};
    return ReadGlxFormats(pDisplay,
                          std::min(8u, std::max(1u, std::thread::hardware_concurrency())));
}

std::vector<GlxFormat> ReadGlxFormats(Display* pDisplay, unsigned nThreads)
{
    std::vector<GlxFormat> formats;
    int nErrorBase = 0;
    int nEventBase = 0;
    int nMajor = 0;
    int nMinor = 0;
    if (!glXQueryExtension(pDisplay, &nErrorBase, &nEventBase) ||
        !glXQueryVersion(pDisplay, &nMajor, &nMinor) || (nMajor == 1 && nMinor < 3))
        return formats;

    int nConfigs = 0;
    GLXFBConfig* pConfigs = glXGetFBConfigs(pDisplay, DefaultScreen(pDisplay), &nConfigs);
    if (!pConfigs)
        return formats;
    const std::vector<ConfigValues> values = ReadConfigs(
        pDisplay, pConfigs, static_cast<std::size_t>(nConfigs < 0 ? 0 : nConfigs), nThreads);
    for (std::size_t i = 0; i < values.size(); ++i)
    {
        const ConfigValues& v = values[i];
        if (!UsableForWindows(v))
            continue;
        XVisualInfo* pVisual = glXGetVisualFromFBConfig(pDisplay, pConfigs[i]);
        if (!pVisual)
            continue;

        PIXELFORMATDESCRIPTOR pfd{};
        pfd.nSize = sizeof(PIXELFORMATDESCRIPTOR);
        pfd.nVersion = 1;
        pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL;
        if (v[A_DOUBLEBUFFER])
            pfd.dwFlags |= PFD_DOUBLEBUFFER;
        if (v[A_STEREO])
            pfd.dwFlags |= PFD_STEREO;
        pfd.iPixelType = PFD_TYPE_RGBA;
        pfd.cColorBits = Clamp8(v[A_BUFFER_SIZE]);
        const int nRed = v[A_RED];
        const int nGreen = v[A_GREEN];
        const int nBlue = v[A_BLUE];
        const int nAlpha = v[A_ALPHA];
        pfd.cRedBits = Clamp8(nRed);
        pfd.cGreenBits = Clamp8(nGreen);
        pfd.cBlueBits = Clamp8(nBlue);
        pfd.cAlphaBits = Clamp8(nAlpha);
        // Shifts as the visual lays the channels out; alpha sits above the colour channels.
        const int nRedShift = LowestBit(pVisual->red_mask);
        const int nGreenShift = LowestBit(pVisual->green_mask);
        const int nBlueShift = LowestBit(pVisual->blue_mask);
        pfd.cRedShift = Clamp8(nRedShift);
        pfd.cGreenShift = Clamp8(nGreenShift);
        pfd.cBlueShift = Clamp8(nBlueShift);
        int nTop = nRedShift + nRed;
        if (nGreenShift + nGreen > nTop)
            nTop = nGreenShift + nGreen;
        if (nBlueShift + nBlue > nTop)
            nTop = nBlueShift + nBlue;
        pfd.cAlphaShift = nAlpha > 0 ? Clamp8(nTop) : 0;
        pfd.cAccumRedBits = Clamp8(v[A_ACCUM_RED]);
        pfd.cAccumGreenBits = Clamp8(v[A_ACCUM_GREEN]);
        pfd.cAccumBlueBits = Clamp8(v[A_ACCUM_BLUE]);
        pfd.cAccumAlphaBits = Clamp8(v[A_ACCUM_ALPHA]);
        pfd.cAccumBits =
            Clamp8(v[A_ACCUM_RED] + v[A_ACCUM_GREEN] + v[A_ACCUM_BLUE] + v[A_ACCUM_ALPHA]);
        pfd.cDepthBits = Clamp8(v[A_DEPTH]);
        pfd.cStencilBits = Clamp8(v[A_STENCIL]);
        pfd.cAuxBuffers = Clamp8(v[A_AUX]);
        pfd.iLayerType = PFD_MAIN_PLANE;
        XFree(pVisual);

        formats.push_back({pfd, v[A_FBCONFIG_ID]});
    }
    XFree(pConfigs);
    return formats;
}

void BuildCanvasAttributes(const GlxFormat& format, wxGLAttributes& attrs)
{
    const PIXELFORMATDESCRIPTOR& pfd = format.pfd;
    attrs.Reset();
    attrs.RGBA().MinRGBA(pfd.cRedBits, pfd.cGreenBits, pfd.cBlueBits, pfd.cAlphaBits);
    attrs.Depth(pfd.cDepthBits);
    if (pfd.cStencilBits > 0)
        attrs.Stencil(pfd.cStencilBits);
    if (pfd.dwFlags & PFD_DOUBLEBUFFER)
        attrs.DoubleBuffer();
    // The config's id pins the choice to this very config: GLX then ignores the other
    // attributes, which only say what the config is.
    attrs.AddAttribute(GLX_FBCONFIG_ID);
    attrs.AddAttribute(format.nConfigId);
    attrs.EndList();
}
} // namespace wxhost
