// Drawing-surface services of the platform layer: device contexts, pixel formats, logical
// palettes, rendering contexts, the buffer swap and outline-font glyph lists. The calls keep the
// shape the view's set-up code is written against; the active backend (desktop or headless)
// answers them with the formats and contexts its display really has.
#pragma once

#include "platform/wintypes.h"

#include <string>
#include <vector>

class CWnd;

// A device context names the drawing surface of one window.
struct HDC__
{
    CWnd* pWnd = nullptr;
    struct CFont* pFont = nullptr; // the font selected into this DC, if any
};
using HDC = HDC__*;

// A rendering context; the backend derives its own kind.
struct HGLRC__
{
    virtual ~HGLRC__() = default;
};
using HGLRC = HGLRC__*;

// Pixel-format flags.
constexpr DWORD PFD_DOUBLEBUFFER = 0x00000001;
constexpr DWORD PFD_STEREO = 0x00000002;
constexpr DWORD PFD_DRAW_TO_WINDOW = 0x00000004;
constexpr DWORD PFD_DRAW_TO_BITMAP = 0x00000008;
constexpr DWORD PFD_SUPPORT_GDI = 0x00000010;
constexpr DWORD PFD_SUPPORT_OPENGL = 0x00000020;
constexpr DWORD PFD_GENERIC_FORMAT = 0x00000040;
constexpr DWORD PFD_NEED_PALETTE = 0x00000080;
constexpr DWORD PFD_NEED_SYSTEM_PALETTE = 0x00000100;
constexpr BYTE PFD_TYPE_RGBA = 0;
constexpr BYTE PFD_TYPE_COLORINDEX = 1;
constexpr BYTE PFD_MAIN_PLANE = 0;

// The 40-byte pixel-format record: what a caller asks for, and what a format offers.
struct PIXELFORMATDESCRIPTOR
{
    WORD nSize;
    WORD nVersion;
    DWORD dwFlags;
    BYTE iPixelType;
    BYTE cColorBits;
    BYTE cRedBits;
    BYTE cRedShift;
    BYTE cGreenBits;
    BYTE cGreenShift;
    BYTE cBlueBits;
    BYTE cBlueShift;
    BYTE cAlphaBits;
    BYTE cAlphaShift;
    BYTE cAccumBits;
    BYTE cAccumRedBits;
    BYTE cAccumGreenBits;
    BYTE cAccumBlueBits;
    BYTE cAccumAlphaBits;
    BYTE cDepthBits;
    BYTE cStencilBits;
    BYTE cAuxBuffers;
    BYTE iLayerType;
    BYTE bReserved;
    DWORD dwLayerMask;
    DWORD dwVisibleMask;
    DWORD dwDamageMask;
};
static_assert(sizeof(PIXELFORMATDESCRIPTOR) == 40, "pixel-format record is 40 bytes");

// Glyph metrics of one outline-font character, in em units (one em = 1.0).
struct POINTFLOAT
{
    float x;
    float y;
};
struct GLYPHMETRICSFLOAT
{
    float gmfBlackBoxX;
    float gmfBlackBoxY;
    POINTFLOAT gmfptGlyphOrigin;
    float gmfCellIncX;
    float gmfCellIncY;
};
static_assert(sizeof(GLYPHMETRICSFLOAT) == 24, "glyph metrics are six floats");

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

// Font selection. Outline glyphs come from the regular upright style of the best match the
// system's font configuration finds for the face name; the other attributes are kept for the
// caller's sake only.
constexpr int FW_NORMAL = 400;
constexpr BYTE ANSI_CHARSET = 0;
constexpr BYTE OUT_TT_PRECIS = 4;
constexpr BYTE CLIP_DEFAULT_PRECIS = 0;
constexpr BYTE ANTIALIASED_QUALITY = 4;

struct CFont
{
    int nHeight = 0;
    std::string strFaceName;

    BOOL CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight,
                    BYTE bItalic, BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet,
                    BYTE nOutPrecision, BYTE nClipPrecision, BYTE nQuality,
                    BYTE nPitchAndFamily, const char* lpszFacename);
};

// A device context object bound to a window (the client area).
class CDC
{
public:
    explicit CDC(CWnd* pWnd);
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;
    virtual ~CDC() = default;

    HDC GetSafeHdc() { return &m_dc; }
    CWnd* GetWindow() const { return m_dc.pWnd; }
    CFont* SelectObject(CFont* pFont);
    CPalette* SelectPalette(CPalette* pPalette, BOOL bForceBackground);
    UINT RealizePalette();

private:
    HDC__ m_dc;
    CPalette* m_pPalette = nullptr;
};

class CClientDC : public CDC
{
public:
    explicit CClientDC(CWnd* pWnd) : CDC(pWnd) {}
};

// Begins painting on construction and ends it on destruction; validates the window.
class CPaintDC : public CDC
{
public:
    explicit CPaintDC(CWnd* pWnd);
    ~CPaintDC() override;
};

// Pixel formats are numbered from 1; 0 means none.
int ChoosePixelFormat(HDC hdc, const PIXELFORMATDESCRIPTOR* ppfd);
BOOL SetPixelFormat(HDC hdc, int iPixelFormat, const PIXELFORMATDESCRIPTOR* ppfd);
int GetPixelFormat(HDC hdc);
// Returns the number of formats the window's display has, 0 on failure.
int DescribePixelFormat(HDC hdc, int iPixelFormat, UINT nBytes, PIXELFORMATDESCRIPTOR* ppfd);

// The format among 'formats' (numbered from 1) closest to 'request', or 0 when none can draw
// OpenGL into a window with the requested pixel type.
int ChooseClosestPixelFormat(const std::vector<PIXELFORMATDESCRIPTOR>& formats,
                             const PIXELFORMATDESCRIPTOR& request);

HGLRC wglCreateContext(HDC hdc);
BOOL wglMakeCurrent(HDC hdc, HGLRC hglrc);
HGLRC wglGetCurrentContext();
BOOL wglDeleteContext(HGLRC hglrc);
BOOL SwapBuffers(HDC hdc);

// Builds display lists listBase + 0 .. listBase + count - 1 for the character codes first ..
// first + count - 1 of the font selected into hdc, as flat filled polygons one unit per em, each
// list ending with a translation by the glyph's cell increment; fills lpgmf[0 .. count - 1].
BOOL wglUseFontOutlinesA(HDC hdc, DWORD first, DWORD count, DWORD listBase,
                         GLYPHMETRICSFLOAT* lpgmf);
