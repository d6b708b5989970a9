// Outline-font display lists from fontconfig, FreeType and the GLU tessellator.
#include "platform/outline_font.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BBOX_H
#include FT_OUTLINE_H

#include <algorithm>
#include <array>
#include <bitset>
#include <cmath>
#include <cstring>
#include <deque>
#include <vector>

namespace
{

// Glyphs are loaded at this many pixels per em with hinting off, so FreeType's 26.6 outline
// coordinates divide by kUnitsPerEm to give em units; the grid (1/131072 em) is far finer than
// any deviation worth asking for.
constexpr int kEmPixels = 2048;
constexpr double kUnitsPerEm = 64.0 * kEmPixels;

// Flattening tolerance: the largest distance, in em, between a curve and the straight segments
// standing in for it. At the titles' sizes that is far below a pixel.
constexpr double kDeviation = 1.0 / 2000.0;
// Upper bound on the segments one curve is split into, whatever the tolerance.
constexpr int kMaxCurveSegments = 64;

// Code page 1252 characters 0x80-0x9F; 0 where the code page defines none.
constexpr unsigned short kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

enum class CodeKind
{
    Control,   // no advance
    Undefined, // no character: missing-glyph advance
    Character,
};

CodeKind ClassifyAnsi(unsigned code, unsigned* unicode)
{
    *unicode = 0;
    if (code < 0x20 || code == 0x7F)
        return CodeKind::Control;
    if (code > 0xFF)
        return CodeKind::Undefined;
    if (code >= 0x80 && code <= 0x9F)
    {
        *unicode = kCp1252High[code - 0x80];
        return *unicode ? CodeKind::Character : CodeKind::Undefined;
    }
    *unicode = code;
    return CodeKind::Character;
}

// ---------------------------------------------------------------------------------------------
// Font resolution

struct FreeTypeLibrary
{
    FT_Library lib = nullptr;
    FreeTypeLibrary()
    {
        if (FT_Init_FreeType(&lib) != 0)
            lib = nullptr;
    }
    ~FreeTypeLibrary()
    {
        if (lib)
            FT_Done_FreeType(lib);
    }
    FreeTypeLibrary(const FreeTypeLibrary&) = delete;
    FreeTypeLibrary& operator=(const FreeTypeLibrary&) = delete;
};

struct PatternPtr
{
    FcPattern* p = nullptr;
    explicit PatternPtr(FcPattern* pattern) : p(pattern) {}
    ~PatternPtr()
    {
        if (p)
            FcPatternDestroy(p);
    }
    PatternPtr(const PatternPtr&) = delete;
    PatternPtr& operator=(const PatternPtr&) = delete;
};

struct LoadedFace
{
    FT_Face face = nullptr;
    OutlineFontInfo info;

    LoadedFace() = default;
    LoadedFace(const LoadedFace&) = delete;
    LoadedFace& operator=(const LoadedFace&) = delete;
    ~LoadedFace()
    {
        if (face)
            FT_Done_Face(face);
    }
};

bool IsGenericFamily(const std::string& name)
{
    static const char* const kGeneric[] = {"monospace", "mono",    "sans-serif", "sans",  "serif",
                                           "cursive",   "fantasy", "system-ui",  "emoji", "math"};
    for (const char* g : kGeneric)
    {
        if (FcStrCmpIgnoreCase(reinterpret_cast<const FcChar8*>(g),
                               reinterpret_cast<const FcChar8*>(name.c_str())) == 0)
            return true;
    }
    return false;
}

// The family's regular upright style: the only one the titles use.
FcPattern* MakePattern(const std::string& family)
{
    FcPattern* pat = FcPatternCreate();
    if (!pat)
        return nullptr;
    if (!family.empty())
        FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pat, FC_WEIGHT, FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pat, FC_SLANT, FC_SLANT_ROMAN);
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    return pat;
}

// True when one of the match's family names is the requested family or an alias fontconfig binds
// to it strongly (the metric-compatible substitutes). Families bound weakly are the system's
// general defaults, appended for every unknown name, so matching one of those means the face
// itself is missing.
bool MatchesRequestedFamily(const FcPattern* request, const FcPattern* match)
{
    FcChar8* matched = nullptr;
    for (int m = 0; FcPatternGetString(match, FC_FAMILY, m, &matched) == FcResultMatch; ++m)
    {
        FcValue value;
        FcValueBinding binding;
        for (int r = 0;
             FcPatternGetWithBinding(request, FC_FAMILY, r, &value, &binding) == FcResultMatch; ++r)
        {
            if (binding != FcValueBindingWeak && value.type == FcTypeString &&
                FcStrCmpIgnoreCase(value.u.s, matched) == 0)
                return true;
        }
    }
    return false;
}

// Opens the font a fontconfig pattern names, keeping it only when it has scalable outlines.
bool OpenFace(FT_Library lib, const FcPattern* font, LoadedFace* out)
{
    FcChar8* file = nullptr;
    if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || !file)
        return false;
    int index = 0;
    FcPatternGetInteger(font, FC_INDEX, 0, &index);

    FT_Face face = nullptr;
    if (FT_New_Face(lib, reinterpret_cast<const char*>(file), index, &face) != 0)
        return false;
    if (!FT_IS_SCALABLE(face) ||
        FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(kEmPixels) * 64, 72, 72) != 0)
    {
        FT_Done_Face(face);
        return false;
    }
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0)
        FT_Select_Charmap(face, FT_ENCODING_MS_SYMBOL);

    if (out->face)
        FT_Done_Face(out->face);
    out->face = face;
    out->info.strFile = reinterpret_cast<const char*>(file);
    FcChar8* family = nullptr;
    out->info.strFamily = FcPatternGetString(font, FC_FAMILY, 0, &family) == FcResultMatch
                              ? reinterpret_cast<const char*>(family)
                              : std::string();
    return true;
}

bool LoadFace(FT_Library lib, const std::string& faceName, LoadedFace* out)
{
    if (!lib || !FcInit())
        return false;

    // The requested face, or a strongly bound alias of it.
    if (!faceName.empty())
    {
        PatternPtr request(MakePattern(faceName));
        if (request.p)
        {
            FcResult result = FcResultNoMatch;
            PatternPtr match(FcFontMatch(nullptr, request.p, &result));
            if (match.p &&
                (IsGenericFamily(faceName) || MatchesRequestedFamily(request.p, match.p)) &&
                OpenFace(lib, match.p, out))
            {
                out->info.bFallback = false;
                return true;
            }
        }
    }

    // A monospace face in its place: the best match first, then anything fontconfig can sort
    // into the list.
    PatternPtr mono(MakePattern("monospace"));
    if (!mono.p)
        return false;
    FcResult result = FcResultNoMatch;
    {
        PatternPtr match(FcFontMatch(nullptr, mono.p, &result));
        if (match.p && OpenFace(lib, match.p, out))
        {
            out->info.bFallback = true;
            return true;
        }
    }
    FcFontSet* set = FcFontSort(nullptr, mono.p, FcFalse, nullptr, &result);
    bool opened = false;
    for (int i = 0; set && i < set->nfont && !opened; ++i)
    {
        PatternPtr font(FcFontRenderPrepare(nullptr, mono.p, set->fonts[i]));
        opened = font.p && OpenFace(lib, font.p, out);
    }
    if (set)
        FcFontSetDestroy(set);
    out->info.bFallback = true;
    return opened;
}

// ---------------------------------------------------------------------------------------------
// Outline flattening

struct Point
{
    double x;
    double y;
};

struct Flattener
{
    double tolerance; // in outline units
    std::vector<std::vector<Point>> contours;
    Point last{0, 0};

    void Add(double x, double y)
    {
        last = {x, y};
        contours.back().push_back(last);
    }

    static int Segments(double secondDifference, double factor, double tolerance)
    {
        // A curve split into n equal parameter steps strays from its chords by at most
        // factor * |second difference| / n^2 (1/4 for quadratics, 3/4 for cubics).
        const double n = std::ceil(std::sqrt(factor * secondDifference / tolerance));
        return std::min(std::max(static_cast<int>(n), 1), kMaxCurveSegments);
    }

    static int MoveTo(const FT_Vector* to, void* user)
    {
        auto* self = static_cast<Flattener*>(user);
        self->contours.emplace_back();
        self->Add(static_cast<double>(to->x), static_cast<double>(to->y));
        return 0;
    }

    static int LineTo(const FT_Vector* to, void* user)
    {
        static_cast<Flattener*>(user)->Add(static_cast<double>(to->x), static_cast<double>(to->y));
        return 0;
    }

    static int ConicTo(const FT_Vector* control, const FT_Vector* to, void* user)
    {
        auto* self = static_cast<Flattener*>(user);
        const Point p0 = self->last;
        const Point p1{static_cast<double>(control->x), static_cast<double>(control->y)};
        const Point p2{static_cast<double>(to->x), static_cast<double>(to->y)};
        const double dd = std::hypot(p0.x - 2 * p1.x + p2.x, p0.y - 2 * p1.y + p2.y);
        const int n = Segments(dd, 0.25, self->tolerance);
        for (int i = 1; i <= n; ++i)
        {
            const double t = static_cast<double>(i) / n;
            const double u = 1 - t;
            self->Add(u * u * p0.x + 2 * u * t * p1.x + t * t * p2.x,
                      u * u * p0.y + 2 * u * t * p1.y + t * t * p2.y);
        }
        return 0;
    }

    static int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user)
    {
        auto* self = static_cast<Flattener*>(user);
        const Point p0 = self->last;
        const Point p1{static_cast<double>(c1->x), static_cast<double>(c1->y)};
        const Point p2{static_cast<double>(c2->x), static_cast<double>(c2->y)};
        const Point p3{static_cast<double>(to->x), static_cast<double>(to->y)};
        const double dd = std::max(std::hypot(p0.x - 2 * p1.x + p2.x, p0.y - 2 * p1.y + p2.y),
                                   std::hypot(p1.x - 2 * p2.x + p3.x, p1.y - 2 * p2.y + p3.y));
        const int n = Segments(dd, 0.75, self->tolerance);
        for (int i = 1; i <= n; ++i)
        {
            const double t = static_cast<double>(i) / n;
            const double u = 1 - t;
            const double a = u * u * u;
            const double b = 3 * u * u * t;
            const double c = 3 * u * t * t;
            const double d = t * t * t;
            self->Add(a * p0.x + b * p1.x + c * p2.x + d * p3.x,
                      a * p0.y + b * p1.y + c * p2.y + d * p3.y);
        }
        return 0;
    }
};

// The outline's contours as closed polylines in em units, without repeated points and without
// the closing point that repeats the first.
std::vector<std::vector<Point>> FlattenOutline(FT_Outline* outline)
{
    Flattener flat;
    flat.tolerance = kDeviation * kUnitsPerEm;
    FT_Outline_Funcs funcs;
    std::memset(&funcs, 0, sizeof funcs);
    funcs.move_to = &Flattener::MoveTo;
    funcs.line_to = &Flattener::LineTo;
    funcs.conic_to = &Flattener::ConicTo;
    funcs.cubic_to = &Flattener::CubicTo;
    if (FT_Outline_Decompose(outline, &funcs, &flat) != 0)
        return {};

    std::vector<std::vector<Point>> result;
    for (std::vector<Point>& raw : flat.contours)
    {
        std::vector<Point> pts;
        pts.reserve(raw.size());
        for (const Point& p : raw)
        {
            const Point em{p.x / kUnitsPerEm, p.y / kUnitsPerEm};
            if (pts.empty() || em.x != pts.back().x || em.y != pts.back().y)
                pts.push_back(em);
        }
        while (pts.size() > 1 && pts.back().x == pts.front().x && pts.back().y == pts.front().y)
            pts.pop_back();
        if (pts.size() >= 3)
            result.push_back(std::move(pts));
    }
    return result;
}

// ---------------------------------------------------------------------------------------------
// Tessellation into the display list being compiled

// Vertices the tessellator makes where contours cross; they must outlive the polygon.
using CombinedVertices = std::deque<std::array<GLdouble, 3>>;

void TessBegin(GLenum type, void*)
{
    glBegin(type);
}

void TessVertex(void* vertex, void*)
{
    const GLdouble* v = static_cast<const GLdouble*>(vertex);
    glVertex3d(v[0], v[1], 0.0);
}

void TessEnd(void*)
{
    glEnd();
}

void TessCombine(GLdouble coords[3], void* [4], GLfloat[4], void** out, void* data)
{
    auto* combined = static_cast<CombinedVertices*>(data);
    combined->push_back({coords[0], coords[1], coords[2]});
    *out = combined->back().data();
}

// Errors leave at worst a hole in one glyph; there is nothing better to draw instead.
void TessError(GLenum, void*) {}

// Registering an edge-flag callback makes the tessellator put out independent triangles only,
// never fans or strips. Every polygon list then holds one primitive type, which keeps the lists
// safe to replay in feedback and selection mode: Mesa's software path crashes on lists mixing
// primitive types there. The flags themselves are not needed.
void TessEdgeFlag(GLboolean, void*) {}

struct Tessellator
{
    GLUtesselator* tess = gluNewTess();

    Tessellator()
    {
        if (!tess)
            return;
        gluTessCallback(tess, GLU_TESS_BEGIN_DATA, reinterpret_cast<_GLUfuncptr>(&TessBegin));
        gluTessCallback(tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<_GLUfuncptr>(&TessVertex));
        gluTessCallback(tess, GLU_TESS_END_DATA, reinterpret_cast<_GLUfuncptr>(&TessEnd));
        gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<_GLUfuncptr>(&TessCombine));
        gluTessCallback(tess, GLU_TESS_ERROR_DATA, reinterpret_cast<_GLUfuncptr>(&TessError));
        gluTessCallback(tess, GLU_TESS_EDGE_FLAG_DATA,
                        reinterpret_cast<_GLUfuncptr>(&TessEdgeFlag));
        // Both outline conventions (clockwise TrueType outers, counter-clockwise PostScript
        // outers) give a non-zero winding number inside and zero outside.
        gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_NONZERO);
    }
    ~Tessellator()
    {
        if (tess)
            gluDeleteTess(tess);
    }
    Tessellator(const Tessellator&) = delete;
    Tessellator& operator=(const Tessellator&) = delete;

    // Emits the filled contours in the z = 0 plane. The tessellator winds every triangle it puts
    // out counter-clockwise about the normal it is given, so the normal (0, 0, 1) yields faces
    // that are front faces seen from +z.
    void Fill(const std::vector<std::vector<Point>>& contours)
    {
        // Vertex records must stay put until gluTessEndPolygon returns: sized up front.
        size_t total = 0;
        for (const auto& c : contours)
            total += c.size();
        std::vector<std::array<GLdouble, 3>> verts;
        verts.reserve(total);

        CombinedVertices combined;
        gluTessNormal(tess, 0, 0, 1);
        glNormal3d(0, 0, 1);
        gluTessBeginPolygon(tess, &combined);
        for (const auto& contour : contours)
        {
            gluTessBeginContour(tess);
            for (const Point& p : contour)
            {
                verts.push_back({p.x, p.y, 0.0});
                gluTessVertex(tess, verts.back().data(), verts.back().data());
            }
            gluTessEndContour(tess);
        }
        gluTessEndPolygon(tess);
    }
};

// ---------------------------------------------------------------------------------------------
// Glyphs

struct GlyphBuilder
{
    LoadedFace& font;
    Tessellator& tessellator;
    bool haveMissingAdvance = false;
    double missingAdvance = 0;

    // Loads glyph index into the face's slot; returns the advance in em, or a negative value
    // when the glyph cannot be loaded.
    double Load(FT_UInt index)
    {
        if (FT_Load_Glyph(font.face, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0)
            return -1;
        // linearHoriAdvance is the unrounded advance in 16.16 pixels.
        return static_cast<double>(font.face->glyph->linearHoriAdvance) / 65536.0 / kEmPixels;
    }

    double MissingAdvance()
    {
        if (!haveMissingAdvance)
        {
            missingAdvance = std::max(Load(0), 0.0);
            haveMissingAdvance = true;
        }
        return missingAdvance;
    }

    FT_UInt GlyphIndex(unsigned unicode)
    {
        if (font.face->charmap && font.face->charmap->encoding == FT_ENCODING_MS_SYMBOL)
        {
            // Symbol fonts file their characters at U+F000 + code.
            const FT_UInt index = FT_Get_Char_Index(font.face, 0xF000 + unicode);
            return index ? index : FT_Get_Char_Index(font.face, unicode);
        }
        return FT_Get_Char_Index(font.face, unicode);
    }

    // The metrics of code's glyph into *m and, when pContours is given, its flattened outline.
    void Measure(unsigned code, GLYPHMETRICSFLOAT* m, std::vector<std::vector<Point>>* pContours)
    {
        std::memset(m, 0, sizeof *m);
        unsigned unicode = 0;
        const CodeKind kind = ClassifyAnsi(code, &unicode);
        const FT_UInt index = kind == CodeKind::Character ? GlyphIndex(unicode) : 0;

        double advance = 0;
        if (kind == CodeKind::Control)
            advance = 0;
        else if (index == 0)
            advance = MissingAdvance();
        else
        {
            advance = Load(index);
            FT_GlyphSlot slot = font.face->glyph;
            if (advance < 0)
                advance = MissingAdvance();
            else if (slot->format == FT_GLYPH_FORMAT_OUTLINE && slot->outline.n_points > 0)
            {
                FT_BBox box;
                FT_Outline_Get_BBox(&slot->outline, &box);
                m->gmfBlackBoxX = static_cast<float>((box.xMax - box.xMin) / kUnitsPerEm);
                m->gmfBlackBoxY = static_cast<float>((box.yMax - box.yMin) / kUnitsPerEm);
                m->gmfptGlyphOrigin.x = static_cast<float>(box.xMin / kUnitsPerEm);
                m->gmfptGlyphOrigin.y = static_cast<float>(box.yMax / kUnitsPerEm);
                if (pContours)
                    *pContours = FlattenOutline(&slot->outline);
            }
        }
        m->gmfCellIncX = static_cast<float>(advance);
        m->gmfCellIncY = 0;
    }

    // Compiles one list: the glyph's filled outline, then the pen's advance.
    void Emit(GLuint list, const GLYPHMETRICSFLOAT& m,
              const std::vector<std::vector<Point>>& contours)
    {
        glNewList(list, GL_COMPILE);
        if (!contours.empty())
            tessellator.Fill(contours);
        glTranslatef(m.gmfCellIncX, m.gmfCellIncY, 0);
        glEndList();
    }

    // Compiles one list; the black box and advance go into *m.
    void Build(unsigned code, GLuint list, GLYPHMETRICSFLOAT* m)
    {
        std::vector<std::vector<Point>> contours;
        Measure(code, m, &contours);
        Emit(list, *m, contours);
    }
};

} // namespace

bool ResolveOutlineFont(const std::string& faceName, OutlineFontInfo* info)
{
    FreeTypeLibrary ft;
    LoadedFace font;
    const bool ok = LoadFace(ft.lib, faceName, &font);
    if (info)
        *info = ok ? font.info : OutlineFontInfo{std::string(), std::string(), true};
    return ok;
}

namespace
{
// Without a current context there is nowhere to compile into; inside another glNewList
// compiling a list is an error.
bool CanCompileLists()
{
    if (!glGetString(GL_VERSION))
        return false;
    GLint compiling = 0;
    glGetIntegerv(GL_LIST_INDEX, &compiling);
    return compiling == 0;
}
} // namespace

bool BuildOutlineFontLists(const std::string& faceName, unsigned first, unsigned count,
                           unsigned listBase, GLYPHMETRICSFLOAT* metrics, OutlineFontInfo* info)
{
    if (info)
        *info = OutlineFontInfo{std::string(), std::string(), true};
    if (count == 0)
        return true;
    if (listBase == 0 || first > ~0u - (count - 1) || listBase > ~0u - (count - 1))
        return false;
    if (!CanCompileLists())
        return false;

    FreeTypeLibrary ft;
    LoadedFace font;
    Tessellator tessellator;
    if (!LoadFace(ft.lib, faceName, &font) || !tessellator.tess)
    {
        for (unsigned k = 0; k < count; ++k)
        {
            glNewList(listBase + k, GL_COMPILE);
            glEndList();
            if (metrics)
                std::memset(&metrics[k], 0, sizeof metrics[k]);
        }
        return false;
    }
    if (info)
        *info = font.info;

    GlyphBuilder builder{font, tessellator};
    for (unsigned k = 0; k < count; ++k)
    {
        GLYPHMETRICSFLOAT scratch;
        builder.Build(first + k, listBase + k, metrics ? &metrics[k] : &scratch);
    }
    return true;
}

struct COutlineFont::Impl
{
    FreeTypeLibrary ft;
    LoadedFace font;
    Tessellator tessellator;
    GlyphBuilder builder{font, tessellator};
    unsigned nListBase = 0;
    const GLYPHMETRICSFLOAT* pMetrics = nullptr;
    std::bitset<COutlineFont::CODES> compiled;
};

COutlineFont::COutlineFont() = default;
COutlineFont::~COutlineFont() = default;

bool COutlineFont::Open(const std::string& faceName, unsigned listBase, GLYPHMETRICSFLOAT* metrics,
                        OutlineFontInfo* info)
{
    m_p.reset();
    if (info)
        *info = OutlineFontInfo{std::string(), std::string(), true};
    if (listBase == 0 || listBase > ~0u - (CODES - 1) || !CanCompileLists())
        return false;
    auto p = std::make_unique<Impl>();
    if (!LoadFace(p->ft.lib, faceName, &p->font) || !p->tessellator.tess)
    {
        for (unsigned k = 0; k < CODES; ++k)
        {
            glNewList(listBase + k, GL_COMPILE);
            glEndList();
            std::memset(&metrics[k], 0, sizeof metrics[k]);
        }
        return false;
    }
    if (info)
        *info = p->font.info;
    for (unsigned k = 0; k < CODES; ++k)
        p->builder.Measure(k, &metrics[k], nullptr);
    p->nListBase = listBase;
    p->pMetrics = metrics;
    m_p = std::move(p);
    return true;
}

void COutlineFont::CompileCode(unsigned code)
{
    if (code >= CODES || m_p->compiled.test(code))
        return;
    std::vector<std::vector<Point>> contours;
    GLYPHMETRICSFLOAT m;
    m_p->builder.Measure(code, &m, &contours);
    m_p->builder.Emit(m_p->nListBase + code, m_p->pMetrics[code], contours);
    m_p->compiled.set(code);
}

void COutlineFont::Compile(const char* pszText, std::size_t nLength)
{
    if (!m_p || !CanCompileLists())
        return;
    for (std::size_t i = 0; i < nLength; ++i)
        CompileCode(static_cast<unsigned char>(pszText[i]));
}

void COutlineFont::CompileAll()
{
    CompileSome(CODES);
}

void COutlineFont::CompileSome(unsigned nCount)
{
    if (!m_p || !CanCompileLists())
        return;
    for (unsigned k = 0; k < CODES && nCount > 0; ++k)
        if (!m_p->compiled.test(k))
        {
            CompileCode(k);
            --nCount;
        }
    // Every list is made: the face and the tessellator are not needed any more.
    if (m_p->compiled.count() == CODES)
        m_p.reset();
}

bool COutlineFont::Complete() const
{
    return !m_p;
}
