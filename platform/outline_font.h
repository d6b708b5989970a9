// Outline-font glyphs as OpenGL display lists: the engine behind wglUseFontOutlinesA. A face name
// is resolved through fontconfig, the glyph outlines are read with FreeType, flattened and
// tessellated into filled polygons (or outline loops) one unit per em, and compiled into display
// lists that each end by advancing the pen by the glyph's cell increment.
#pragma once

#include "platform/gdi.h"

#include <string>

struct OutlineFontInfo
{
    std::string strFile;    // font file the glyphs come from
    std::string strFamily;  // its family name
    bool bFallback = false; // true when the requested face was not found and a monospace face
                            // stands in for it
};

// Resolves faceName with the given weight (100..900, 0 = normal) and slant through fontconfig.
// Metric-compatible aliases count as the face itself ("Courier New" resolves to Liberation Mono
// on a stock Debian system). When the system has neither the face nor such an alias, a monospace
// face stands in (bFallback); an empty face name gets that monospace face too. Returns
// false only when no scalable font file at all can be loaded.
bool ResolveOutlineFont(const std::string& faceName, int weight, bool italic,
                        OutlineFontInfo* info);

// Compiles display lists listBase + k for the character codes first + k (k = 0 .. count - 1) and
// fills metrics[k] (metrics may be null). Needs a current OpenGL context that is not compiling a
// display list.
//
// Character codes are Windows ANSI (code page 1252) bytes. Coordinates are in em units: one em is
// 1.0, the baseline is y = 0 and the pen starts at x = 0. Each list draws its glyph and then
// translates by (gmfCellIncX, gmfCellIncY, 0), so glCallLists lays out a line of text.
//
// format WGL_FONT_POLYGONS: filled polygons (independent GL_TRIANGLES only, so the lists also
// replay safely in feedback and selection mode) in the z = 0 plane with normal (0, 0, 1), wound
// counter-clockwise seen from +z. With extrusion > 0 the glyph becomes a solid reaching back to
// z = -extrusion: a back face (normal (0, 0, -1), counter-clockwise seen from -z) and side walls
// with outward normals. format WGL_FONT_LINES: one GL_LINE_LOOP per contour at z = 0; extrusion
// is not drawn for lines.
//
// metrics: gmfBlackBoxX/Y are the width and height of the exact bounding box of the outline,
// gmfptGlyphOrigin its top-left corner relative to the pen, gmfCellIncX the advance and
// gmfCellIncY 0. When fontconfig asks for synthetic bold or slant (the family lacks the style),
// the outlines are emboldened or sheared to match, and the metrics describe the result.
//
// deviation is the largest distance, in em, between a curve and the straight segments standing
// in for it; 0 or less flattens to within 1/2000 em.
//
// Codes without a character or glyph compile to lists with no geometry that still advance the
// pen: control codes (0x00-0x1F, 0x7F) by 0, codes code page 1252 leaves undefined or that the
// font has no glyph for (and codes above 0xFF) by the advance of the font's missing-glyph
// symbol. Their black box is empty (0 x 0 at the origin).
//
// Returns false, with every list created empty and the metrics zeroed, when no font can be
// loaded; false without touching any list when there is no current context, listBase is 0 or the
// ranges overflow.
bool BuildOutlineFontLists(const std::string& faceName, int weight, bool italic, unsigned first,
                           unsigned count, unsigned listBase, float deviation, float extrusion,
                           int format, GLYPHMETRICSFLOAT* metrics, OutlineFontInfo* info);
