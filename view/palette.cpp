/*
 * Turns the view's colour, depth and buffering choices into a pixel-format request, and a chosen
 * RGB format into palette entries. For the entries, each index is split into its three bit fields,
 * each field is looked up in a ramp, and fixed system colours may then overwrite some slots.
 * CPalette just holds the result in memory.
 */
#include "view/palette.h"

namespace
{
const BYTE RAMP_1[2] = {0, 255};
const BYTE RAMP_2[4] = {0, 85, 170, 255};
const BYTE RAMP_3[8] = {0, 36, 73, 109, 146, 182, 219, 255};

struct SystemColour
{
    int index;
    BYTE r, g, b;
};

// The system's reserved colours keep their places in a 3-3-2 palette.
const SystemColour SYSTEM_COLOURS[12] = {
    {3, 128, 0, 0},     {24, 0, 128, 0},     {27, 128, 128, 0},   {64, 0, 0, 128},
    {67, 128, 0, 128},  {88, 0, 128, 128},   {173, 192, 192, 192}, {181, 192, 220, 192},
    {236, 166, 202, 240}, {247, 255, 251, 240}, {164, 160, 160, 164}, {91, 128, 128, 128},
};
} // namespace

PIXELFORMATDESCRIPTOR DefaultPixelFormatRequest()
{
    PIXELFORMATDESCRIPTOR pfd{};
    pfd.nSize = sizeof(PIXELFORMATDESCRIPTOR);
    pfd.nVersion = 1;
    pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    pfd.iPixelType = PFD_TYPE_RGBA;
    pfd.cColorBits = 24;
    pfd.cDepthBits = 16;
    pfd.iLayerType = PFD_MAIN_PLANE;
    return pfd;
}

void ApplyPixelFormatRequest(PIXELFORMATDESCRIPTOR& pfd, int nColourChoice, int nDepthChoice,
                             int bDoubleBuffer)
{
    // Assigned, not or-ed: the view passes the same descriptor on each call, so a double-buffer
    // bit set earlier must not survive.
    pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL;
    if (bDoubleBuffer != 0)
        pfd.dwFlags |= PFD_DOUBLEBUFFER;
    if (nColourChoice >= 0 && nColourChoice <= 3)
        pfd.cColorBits = 32;
    if (nDepthChoice == 0 || nDepthChoice == 1)
        pfd.cDepthBits = 32;
}

BYTE PaletteComponent(unsigned index, int bits, int shift)
{
    // Keeps the masked value inside its ramp, whose length is 2^bits.
    if (bits < 1 || bits > 3)
        return 0;
    // Index 173 in a 3-3-2 format gives red 5, green 5 and blue 2, so 182, 182, 170.
    const unsigned value = (index >> shift) & ((1u << bits) - 1u);
    switch (bits)
    {
    case 1:
        return RAMP_1[value];
    case 2:
        return RAMP_2[value];
    default:
        return RAMP_3[value];
    }
}

std::vector<PALETTEENTRY> ComputePaletteEntries(const PIXELFORMATDESCRIPTOR& pfd)
{
    // Palettes exist for formats of at most 8 colour bits; anything wider has none.
    if (pfd.cColorBits == 0 || pfd.cColorBits > 8)
        return {};
    const unsigned n = 1u << pfd.cColorBits;
    std::vector<PALETTEENTRY> entries(n);
    for (unsigned i = 0; i < n; ++i)
    {
        entries[i].peRed = PaletteComponent(i, pfd.cRedBits, pfd.cRedShift);
        entries[i].peGreen = PaletteComponent(i, pfd.cGreenBits, pfd.cGreenShift);
        entries[i].peBlue = PaletteComponent(i, pfd.cBlueBits, pfd.cBlueShift);
        entries[i].peFlags = 0;
    }
    // The fixed slots suit this bit layout only, and the highest, 247, needs all 256 entries.
    if (pfd.cColorBits == 8 && pfd.cRedBits == 3 && pfd.cRedShift == 0 && pfd.cGreenBits == 3 &&
        pfd.cGreenShift == 3 && pfd.cBlueBits == 2 && pfd.cBlueShift == 6)
    {
        for (const SystemColour& c : SYSTEM_COLOURS)
            entries[static_cast<std::size_t>(c.index)] = PALETTEENTRY{c.r, c.g, c.b, 0};
    }
    return entries;
}

BOOL CPalette::CreatePalette(const LOGPALETTE& lp)
{
    DeleteObject();
    // A copy, so the caller's list may go afterwards. An empty list still counts as created,
    // because IsEmpty reads the flag.
    m_entries = lp.palPalEntry;
    m_bCreated = true;
    return TRUE;
}

void CPalette::DeleteObject()
{
    m_entries.clear();
    m_bCreated = false;
}
