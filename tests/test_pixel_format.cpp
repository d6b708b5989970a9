// The pixel-format request, the choice among offered formats, and logical-palette entries.
#include "view/palette.h"

#include <gtest/gtest.h>

namespace
{
struct RequestCase
{
    int nColour, nDepth, bDouble;
    DWORD dwFlags;
    int nColourBits, nDepthBits;
};

TEST(PixelFormatRequest, ChoicesRewriteTheRequest)
{
    const RequestCase cases[] = {
        {2, 0, 1, 0x25, 32, 32}, // what the view asks for
        {0, 1, 1, 0x25, 32, 32},
        {3, 0, 1, 0x25, 32, 32},
        {4, 0, 1, 0x25, 24, 32}, // colour choice 4 or more keeps 24
        {9, 0, 1, 0x25, 24, 32},
        {-1, 0, 1, 0x25, 24, 32},
        {2, 2, 1, 0x25, 32, 16}, // depth choice 2 or more keeps 16
        {2, -1, 1, 0x25, 32, 16},
        {2, 0, 0, 0x24, 32, 32}, // no double buffer
    };
    for (const RequestCase& c : cases)
    {
        PIXELFORMATDESCRIPTOR pfd = DefaultPixelFormatRequest();
        ApplyPixelFormatRequest(pfd, c.nColour, c.nDepth, c.bDouble);
        SCOPED_TRACE(testing::Message() << "choices " << c.nColour << ", " << c.nDepth << ", " << c.bDouble);
        EXPECT_EQ(pfd.dwFlags, c.dwFlags);
        EXPECT_EQ(pfd.cColorBits, c.nColourBits);
        EXPECT_EQ(pfd.cDepthBits, c.nDepthBits);
        EXPECT_EQ(pfd.iPixelType, PFD_TYPE_RGBA);
        EXPECT_EQ(pfd.nSize, 40);
        EXPECT_EQ(pfd.nVersion, 1);
    }
}

PIXELFORMATDESCRIPTOR Format(DWORD flags, int colour, int depth, int alpha = 0)
{
    PIXELFORMATDESCRIPTOR f{};
    f.nSize = 40;
    f.nVersion = 1;
    f.dwFlags = flags;
    f.iPixelType = PFD_TYPE_RGBA;
    f.cColorBits = static_cast<BYTE>(colour);
    f.cAlphaBits = static_cast<BYTE>(alpha);
    f.cDepthBits = static_cast<BYTE>(depth);
    return f;
}

TEST(ChoosePixelFormat, PicksTheClosestFormatThatCanDrawOpenGL)
{
    constexpr DWORD GL_WINDOW = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL;
    PIXELFORMATDESCRIPTOR request = DefaultPixelFormatRequest();
    ApplyPixelFormatRequest(request, 2, 0, 1);

    const std::vector<PIXELFORMATDESCRIPTOR> offered = {
        Format(GL_WINDOW, 24, 16),                           // 1: single buffered
        Format(GL_WINDOW | PFD_DOUBLEBUFFER, 16, 16),         // 2: too few bits
        Format(PFD_DRAW_TO_WINDOW | PFD_DOUBLEBUFFER, 32, 32), // 3: no OpenGL
        Format(GL_WINDOW | PFD_DOUBLEBUFFER, 32, 24, 8),      // 4: depth short of 32
        Format(GL_WINDOW | PFD_DOUBLEBUFFER, 32, 32, 8),      // 5: exact
    };
    EXPECT_EQ(ChooseClosestPixelFormat(offered, request), 5);

    // Without the exact one, a little less depth beats no double buffer or no OpenGL.
    const std::vector<PIXELFORMATDESCRIPTOR> noExact(offered.begin(), offered.begin() + 4);
    EXPECT_EQ(ChooseClosestPixelFormat(noExact, request), 4);

    // More bits than asked for are fine; the first of equals wins.
    const std::vector<PIXELFORMATDESCRIPTOR> generous = {
        Format(GL_WINDOW | PFD_DOUBLEBUFFER, 32, 24), Format(GL_WINDOW | PFD_DOUBLEBUFFER, 32, 24)};
    PIXELFORMATDESCRIPTOR modest = DefaultPixelFormatRequest(); // 24 colour, 16 depth
    EXPECT_EQ(ChooseClosestPixelFormat(generous, modest), 1);

    // Nothing that draws OpenGL into a window: no format.
    const std::vector<PIXELFORMATDESCRIPTOR> none = {offered[2]};
    EXPECT_EQ(ChooseClosestPixelFormat(none, request), 0);
    EXPECT_EQ(ChooseClosestPixelFormat({}, request), 0);
}

TEST(Palette, RampsFollowTheBitCount)
{
    const std::vector<BYTE> ramp1{0, 255};
    const std::vector<BYTE> ramp2{0, 85, 170, 255};
    const std::vector<BYTE> ramp3{0, 36, 73, 109, 146, 182, 219, 255};
    const std::vector<BYTE>* ramps[] = {&ramp1, &ramp2, &ramp3};
    for (int bits = 1; bits <= 3; ++bits)
    {
        const auto& ramp = *ramps[bits - 1];
        for (unsigned k = 0; k < ramp.size(); ++k)
        {
            EXPECT_EQ(PaletteComponent(k, bits, 0), ramp[k]) << bits << " bits, value " << k;
            // The value is taken from the field at its shift, other bits masked off.
            EXPECT_EQ(PaletteComponent((k << 3) | 0x7u, bits, 3), ramp[k]);
        }
    }
    EXPECT_EQ(PaletteComponent(5, 0, 0), 0);
    EXPECT_EQ(PaletteComponent(5, 4, 0), 0);
}

PIXELFORMATDESCRIPTOR PaletteFormat(int r, int rs, int g, int gs, int b, int bs)
{
    PIXELFORMATDESCRIPTOR f = Format(PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_NEED_PALETTE, 8, 16);
    f.cRedBits = static_cast<BYTE>(r);
    f.cRedShift = static_cast<BYTE>(rs);
    f.cGreenBits = static_cast<BYTE>(g);
    f.cGreenShift = static_cast<BYTE>(gs);
    f.cBlueBits = static_cast<BYTE>(b);
    f.cBlueShift = static_cast<BYTE>(bs);
    return f;
}

struct EntryCase
{
    int index;
    int r, g, b;
};

TEST(Palette, ThreeThreeTwoKeepsTheSystemColours)
{
    const auto entries = ComputePaletteEntries(PaletteFormat(3, 0, 3, 3, 2, 6));
    ASSERT_EQ(entries.size(), 256u);
    const EntryCase cases[] = {
        {0, 0, 0, 0},        {255, 255, 255, 255}, {7, 255, 0, 0},     {56, 0, 255, 0},
        {192, 0, 0, 255},    {3, 128, 0, 0},       {24, 0, 128, 0},    {27, 128, 128, 0},
        {64, 0, 0, 128},     {67, 128, 0, 128},    {88, 0, 128, 128},  {173, 192, 192, 192},
        {181, 192, 220, 192}, {236, 166, 202, 240}, {247, 255, 251, 240}, {164, 160, 160, 164},
        {91, 128, 128, 128}, {4, 146, 0, 0},       {100, 146, 146, 85},
    };
    for (const EntryCase& c : cases)
    {
        const PALETTEENTRY& e = entries[static_cast<std::size_t>(c.index)];
        EXPECT_EQ(e.peRed, c.r) << "entry " << c.index;
        EXPECT_EQ(e.peGreen, c.g) << "entry " << c.index;
        EXPECT_EQ(e.peBlue, c.b) << "entry " << c.index;
        EXPECT_EQ(e.peFlags, 0);
    }
}

TEST(Palette, OtherLayoutsGetRampColoursOnly)
{
    // Blue in the low bits: entry 3 is ramp blue, not the system's dark red.
    const auto swapped = ComputePaletteEntries(PaletteFormat(3, 5, 3, 2, 2, 0));
    ASSERT_EQ(swapped.size(), 256u);
    EXPECT_EQ(swapped[3].peRed, 0);
    EXPECT_EQ(swapped[3].peBlue, 255);
    // 3-3-2 at the right shifts, but in a format that is not 8 bits deep: 2^7 ramp entries.
    PIXELFORMATDESCRIPTOR seven = PaletteFormat(3, 0, 3, 3, 1, 6);
    seven.cColorBits = 7;
    const auto small = ComputePaletteEntries(seven);
    ASSERT_EQ(small.size(), 128u);
    EXPECT_EQ(small[3].peRed, 109);
    // Wide formats have no palette at all.
    EXPECT_TRUE(ComputePaletteEntries(Format(PFD_DRAW_TO_WINDOW, 32, 24)).empty());
}
} // namespace
