// Pixel-format request and logical-palette entries, as plain functions the view's set-up uses.
#pragma once

#include "host/pixel_format.h"

#include <vector>

// Palettes.
struct PALETTEENTRY
{
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
};
struct LOGPALETTE
{
    WORD palVersion = 0x300;
    std::vector<PALETTEENTRY> palPalEntry; // palNumEntries is its size
};

class CPalette
{
public:
    CPalette() = default;
    CPalette(const CPalette&) = delete;
    CPalette& operator=(const CPalette&) = delete;
    ~CPalette() { DeleteObject(); }

    BOOL CreatePalette(const LOGPALETTE& lp);
    void DeleteObject();
    bool IsEmpty() const { return !m_bCreated; }
    const std::vector<PALETTEENTRY>& Entries() const { return m_entries; }

private:
    bool m_bCreated = false;
    std::vector<PALETTEENTRY> m_entries;
};

// The request every OpenGL window starts from: RGBA, 24 colour bits, 16 depth bits, drawing to
// a window with OpenGL support, double buffered, main plane.
PIXELFORMATDESCRIPTOR DefaultPixelFormatRequest();

// Rewrites the request from the three choices: flags from the double-buffer choice; colour
// choices 0 to 3 ask for 32 colour bits and depth choices 0 and 1 for 32 depth bits, any other
// choice keeps the descriptor's value.
void ApplyPixelFormatRequest(PIXELFORMATDESCRIPTOR& pfd, int nColourChoice, int nDepthChoice,
                             int bDoubleBuffer);

// One colour component (0..255) of pixel value 'index' for a field of 'bits' bits at 'shift':
// 255 * k / (2^bits - 1) rounded, for 1 to 3 bits; any other bit count gives 0.
BYTE PaletteComponent(unsigned index, int bits, int shift);

// The 2^cColorBits entries of a logical palette for an RGB format; the 8-bit 3-3-2 format gets
// the twelve system colours in place of the computed ones.
std::vector<PALETTEENTRY> ComputePaletteEntries(const PIXELFORMATDESCRIPTOR& pfd);
