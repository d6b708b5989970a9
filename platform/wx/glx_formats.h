// The display's GLX framebuffer configs described as pixel-format records. Apart from the rest
// of the desktop host so that a test can read a display's formats without the toolkit.
#pragma once

#include "host/pixel_format.h"

#include <vector>

struct _XDisplay; // Xlib's Display

namespace wxhost
{
struct GlxFormat
{
    PIXELFORMATDESCRIPTOR pfd;
    int nConfigId; // GLX_FBCONFIG_ID
};
// The window-capable RGBA framebuffer configs of the display's default screen, in the order the
// display lists them; nThreads threads (this one among them) read their attributes. Empty where
// the display has no GLX 1.3.
std::vector<GlxFormat> ReadGlxFormats(_XDisplay* pDisplay, unsigned nThreads);
} // namespace wxhost
