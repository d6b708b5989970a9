// Pixel formats of the desktop host: the display's GLX framebuffer configs described as
// pixel-format records, and the canvas attributes that select one of them.
#include "platform/wx/wx_internal.h"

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

std::vector<GlxFormat> ListGlxFormats()
{
    std::vector<GlxFormat> formats;
    if (wxGetDisplayInfo().type != wxDisplayX11)
        return formats;
    Display* pDisplay = wxGetX11Display();
    if (!pDisplay)
        return formats;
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
    for (int i = 0; i < nConfigs; ++i)
    {
        const GLXFBConfig config = pConfigs[i];
        if (!(ConfigAttrib(pDisplay, config, GLX_RENDER_TYPE) & GLX_RGBA_BIT) ||
            !(ConfigAttrib(pDisplay, config, GLX_DRAWABLE_TYPE) & GLX_WINDOW_BIT) ||
            ConfigAttrib(pDisplay, config, GLX_X_RENDERABLE) != True ||
            ConfigAttrib(pDisplay, config, GLX_LEVEL) != 0)
            continue;
        XVisualInfo* pVisual = glXGetVisualFromFBConfig(pDisplay, config);
        if (!pVisual)
            continue;

        PIXELFORMATDESCRIPTOR pfd{};
        pfd.nSize = sizeof(PIXELFORMATDESCRIPTOR);
        pfd.nVersion = 1;
        pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL;
        if (ConfigAttrib(pDisplay, config, GLX_DOUBLEBUFFER))
            pfd.dwFlags |= PFD_DOUBLEBUFFER;
        if (ConfigAttrib(pDisplay, config, GLX_STEREO))
            pfd.dwFlags |= PFD_STEREO;
        pfd.iPixelType = PFD_TYPE_RGBA;
        pfd.cColorBits = Clamp8(ConfigAttrib(pDisplay, config, GLX_BUFFER_SIZE));
        const int nRed = ConfigAttrib(pDisplay, config, GLX_RED_SIZE);
        const int nGreen = ConfigAttrib(pDisplay, config, GLX_GREEN_SIZE);
        const int nBlue = ConfigAttrib(pDisplay, config, GLX_BLUE_SIZE);
        const int nAlpha = ConfigAttrib(pDisplay, config, GLX_ALPHA_SIZE);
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
        const int nAccumRed = ConfigAttrib(pDisplay, config, GLX_ACCUM_RED_SIZE);
        const int nAccumGreen = ConfigAttrib(pDisplay, config, GLX_ACCUM_GREEN_SIZE);
        const int nAccumBlue = ConfigAttrib(pDisplay, config, GLX_ACCUM_BLUE_SIZE);
        const int nAccumAlpha = ConfigAttrib(pDisplay, config, GLX_ACCUM_ALPHA_SIZE);
        pfd.cAccumRedBits = Clamp8(nAccumRed);
        pfd.cAccumGreenBits = Clamp8(nAccumGreen);
        pfd.cAccumBlueBits = Clamp8(nAccumBlue);
        pfd.cAccumAlphaBits = Clamp8(nAccumAlpha);
        pfd.cAccumBits = Clamp8(nAccumRed + nAccumGreen + nAccumBlue + nAccumAlpha);
        pfd.cDepthBits = Clamp8(ConfigAttrib(pDisplay, config, GLX_DEPTH_SIZE));
        pfd.cStencilBits = Clamp8(ConfigAttrib(pDisplay, config, GLX_STENCIL_SIZE));
        pfd.cAuxBuffers = Clamp8(ConfigAttrib(pDisplay, config, GLX_AUX_BUFFERS));
        pfd.iLayerType = PFD_MAIN_PLANE;
        XFree(pVisual);

        formats.push_back({pfd, ConfigAttrib(pDisplay, config, GLX_FBCONFIG_ID)});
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
