// Outline-font glyphs as OpenGL display lists: the text of the view's titles. A face name
// is resolved through fontconfig, the glyph outlines of its regular upright style are read with
// FreeType, flattened and tessellated into filled polygons one unit per em, and compiled into
// display lists that each end by advancing the pen by the glyph's cell increment.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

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

struct OutlineFontInfo
{
    std::string strFile;    // font file the glyphs come from
    std::string strFamily;  // its family name
    bool bFallback = false; // true when the requested face was not found and a monospace face
                            // stands in for it
};

// Resolves faceName, regular weight and upright, through fontconfig. Metric-compatible aliases
// count as the face itself ("Courier New" resolves to Liberation Mono on a stock Debian system).
// When the system has neither the face nor such an alias, a monospace face stands in
// (bFallback); an empty face name gets that monospace face too. Returns false only when no
// scalable font file at all can be loaded.
bool ResolveOutlineFont(const std::string& faceName, OutlineFontInfo* info);

// Compiles display lists listBase + k for the character codes first + k (k = 0 .. count - 1) of
// the face ResolveOutlineFont picks and fills metrics[k] (metrics may be null). Needs a current
// OpenGL context that is not compiling a display list.
//
// Character codes are Windows ANSI (code page 1252) bytes. Coordinates are in em units: one em is
// 1.0, the baseline is y = 0 and the pen starts at x = 0. Each list draws its glyph as filled
// polygons (independent GL_TRIANGLES only, so the lists also replay safely in feedback and
// selection mode) in the z = 0 plane with normal (0, 0, 1), wound counter-clockwise seen from +z,
// and then translates by (gmfCellIncX, gmfCellIncY, 0), so glCallLists lays out a line of text.
// Curves are flattened to within 1/2000 em.
//
// metrics: gmfBlackBoxX/Y are the width and height of the exact bounding box of the outline,
// gmfptGlyphOrigin its top-left corner relative to the pen, gmfCellIncX the advance and
// gmfCellIncY 0.
//
// Codes without a character or glyph compile to lists with no geometry that still advance the
// pen: control codes (0x00-0x1F, 0x7F) by 0, codes code page 1252 leaves undefined or that the
// font has no glyph for (and codes above 0xFF) by the advance of the font's missing-glyph
// symbol. Their black box is empty (0 x 0 at the origin).
//
// Returns false, with every list created empty and the metrics zeroed, when no font can be
// loaded; false without touching any list when there is no current context, listBase is 0 or the
// ranges overflow.
bool BuildOutlineFontLists(const std::string& faceName, unsigned first, unsigned count,
                           unsigned listBase, GLYPHMETRICSFLOAT* metrics, OutlineFontInfo* info);

// A face kept open so that its glyphs are compiled into display lists as they are first drawn:
// a start compiles the few glyphs its first frame shows, and the rest a few at a time once that
// frame is on the screen (tessellating all of them takes some 20 ms). The lists are those
// BuildOutlineFontLists makes for codes 0 to 254, list listBase + code for each code; list 255
// stays empty.
class COutlineFont
{
public:
    static constexpr unsigned CODES = 255;

    COutlineFont();
    ~COutlineFont();
    COutlineFont(const COutlineFont&) = delete;
    COutlineFont& operator=(const COutlineFont&) = delete;

    // Resolves and opens faceName as BuildOutlineFontLists does and fills metrics[0 .. 254];
    // compiles no glyph yet. Needs a current context that is not compiling a list. False when
    // no font can be loaded (every list then compiled empty, the metrics zeroed) or there is
    // no context.
    bool Open(const std::string& faceName, unsigned listBase, GLYPHMETRICSFLOAT* metrics,
              OutlineFontInfo* info);
    // Compiles the lists of the codes in the text that are not compiled yet.
    void Compile(const char* pszText, std::size_t nLength);
    // Compiles every list not compiled yet and lets the face go.
    void CompileAll();
    // Compiles up to nCount of the lists not compiled yet, in code order; the last lets the
    // face go.
    void CompileSome(unsigned nCount);
    // Whether every list is compiled (or the font was never opened).
    bool Complete() const;

private:
    void CompileCode(unsigned code);
    struct Impl;
    std::unique_ptr<Impl> m_p;
};
