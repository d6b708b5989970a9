/*
 * Answers GDI and WGL style calls by turning a device context into its window and handing the work
 * to the active backend. A window first gets a pixel format through ChoosePixelFormat and
 * SetPixelFormat, and the chosen number is kept in its m_nPixelFormat. Creating a context or
 * binding one to the window is refused while that number is still 0. Fonts and palettes are plain
 * records that the caller owns; the device context holds only pointers to them, and the selected
 * font's face name is what outline glyph lists are later built from.
 */
#include "platform/gdi.h"

#include "platform/backend.h"
#include "platform/framework.h"
#include "platform/outline_font.h"

#include <climits>
#include <cstdlib>

// ---------------------------------------------------------------------------------------------
// Device contexts

CDC::CDC(CWnd* pWnd) { m_dc.pWnd = pWnd; }

// Hands back the earlier selection (null the first time) so the caller can restore it. The font is
// not copied, so it must outlive its selection.
CFont* CDC::SelectObject(CFont* pFont)
{
    CFont* pOld = m_dc.pFont;
    m_dc.pFont = pFont;
    return pOld;
}

CPalette* CDC::SelectPalette(CPalette* pPalette, BOOL /*bForceBackground*/)
{
    CPalette* pOld = m_pPalette;
    m_pPalette = pPalette;
    return pOld;
}

// Touches no device: the result is just the entry count of the selected palette, 0 when none is
// selected.
UINT CDC::RealizePalette()
{
    return m_pPalette ? static_cast<UINT>(m_pPalette->Entries().size()) : 0;
}

CPaintDC::CPaintDC(CWnd* pWnd) : CDC(pWnd)
{
    if (pWnd && pWnd->IsWindow())
        GetBackend()->BeginPaint(pWnd);
}

CPaintDC::~CPaintDC()
{
    // The window is tested again because it may have been destroyed while painting; EndPaint is
    // then skipped.
    CWnd* pWnd = GetWindow();
    if (pWnd && pWnd->IsWindow())
        GetBackend()->EndPaint(pWnd);
}

// Replaces earlier entries. A palette made from an empty list still counts as created, since
// IsEmpty looks at m_bCreated and not at the entries.
BOOL CPalette::CreatePalette(const LOGPALETTE& lp)
{
    DeleteObject();
    m_entries = lp.palPalEntry;
    m_bCreated = true;
    return TRUE;
}

void CPalette::DeleteObject()
{
    m_entries.clear();
    m_bCreated = false;
}

BOOL CFont::CreateFont(int height, int /*nWidth*/, int /*nEscapement*/, int /*nOrientation*/,
                       int /*nWeight*/, BYTE /*bItalic*/, BYTE /*bUnderline*/, BYTE /*cStrikeOut*/,
                       BYTE /*nCharSet*/, BYTE /*nOutPrecision*/, BYTE /*nClipPrecision*/,
                       BYTE /*nQuality*/, BYTE /*nPitchAndFamily*/, const char* lpszFacename)
{
    nHeight = height;
    // Building a std::string from a null pointer is undefined, so a missing face name becomes an
    // empty one.
    strFaceName = lpszFacename ? lpszFacename : "";
    return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Pixel formats

namespace
{
CWnd* WindowOf(HDC hdc) { return hdc ? hdc->pWnd : nullptr; }

// How far 'offered' falls from 'wanted': falling short costs far more than exceeding.
long BitsPenalty(int wanted, int offered)
{
    // Wanting 24 bits, an offer of 16 costs 8000 and an offer of 32 costs 8; an exact match costs
    // nothing.
    return offered < wanted ? 1000L * (wanted - offered) : static_cast<long>(offered - wanted);
}
} // namespace

int ChooseClosestPixelFormat(const std::vector<PIXELFORMATDESCRIPTOR>& formats,
                             const PIXELFORMATDESCRIPTOR& request)
{
    constexpr DWORD kRequired = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL;
    int best = 0;
    long bestScore = LONG_MAX;
    for (std::size_t i = 0; i < formats.size(); ++i)
    {
        const PIXELFORMATDESCRIPTOR& f = formats[i];
        // Only the required flags that the request itself sets are demanded; a request with
        // neither rejects nothing here.
        if ((f.dwFlags & request.dwFlags & kRequired) != (request.dwFlags & kRequired))
            continue;
        if (f.iPixelType != request.iPixelType)
            continue;
        long score = 0;
        const bool bWantDouble = (request.dwFlags & PFD_DOUBLEBUFFER) != 0;
        const bool bHasDouble = (f.dwFlags & PFD_DOUBLEBUFFER) != 0;
        // A double-buffer mismatch costs as much as 100 missing bits, yet does not exclude the
        // format.
        if (bWantDouble != bHasDouble)
            score += 100000;
        score += BitsPenalty(request.cColorBits, f.cColorBits);
        score += BitsPenalty(request.cDepthBits, f.cDepthBits);
        score += BitsPenalty(request.cAlphaBits, f.cAlphaBits);
        score += BitsPenalty(request.cStencilBits, f.cStencilBits);
        score += BitsPenalty(request.cAccumBits, f.cAccumBits);
        // The strict comparison keeps the earlier of two equal scores. Storing i + 1 leaves 0 free
        // to mean no match.
        if (score < bestScore)
        {
            bestScore = score;
            best = static_cast<int>(i) + 1;
        }
    }
    return best;
}

int ChoosePixelFormat(HDC hdc, const PIXELFORMATDESCRIPTOR* ppfd)
{
    CWnd* pWnd = WindowOf(hdc);
    if (!pWnd || !ppfd || !GetBackend())
        return 0;
    return ChooseClosestPixelFormat(GetBackend()->ListPixelFormats(pWnd), *ppfd);
}

BOOL SetPixelFormat(HDC hdc, int iPixelFormat, const PIXELFORMATDESCRIPTOR* /*ppfd*/)
{
    CWnd* pWnd = WindowOf(hdc);
    // A window's format can be set once; a second call fails even with the same number.
    if (!pWnd || iPixelFormat <= 0 || pWnd->m_nPixelFormat != 0)
        return FALSE;
    const auto formats = GetBackend()->ListPixelFormats(pWnd);
    if (iPixelFormat > static_cast<int>(formats.size()))
        return FALSE;
    if (!GetBackend()->SetPixelFormat(pWnd, iPixelFormat))
        return FALSE;
    // Recorded only after the backend accepts, so a failed attempt leaves 0 and may be repeated.
    pWnd->m_nPixelFormat = iPixelFormat;
    return TRUE;
}

int GetPixelFormat(HDC hdc)
{
    CWnd* pWnd = WindowOf(hdc);
    return pWnd ? pWnd->m_nPixelFormat : 0;
}

int DescribePixelFormat(HDC hdc, int iPixelFormat, UINT nBytes, PIXELFORMATDESCRIPTOR* ppfd)
{
    CWnd* pWnd = WindowOf(hdc);
    if (!pWnd)
        return 0;
    const auto formats = GetBackend()->ListPixelFormats(pWnd);
    if (iPixelFormat < 1 || iPixelFormat > static_cast<int>(formats.size()))
        return 0;
    // A null ppfd just asks for the count, but iPixelFormat must still be in range.
    if (ppfd)
    {
        if (nBytes < sizeof(PIXELFORMATDESCRIPTOR))
            return 0;
        *ppfd = formats[static_cast<std::size_t>(iPixelFormat) - 1];
    }
    return static_cast<int>(formats.size());
}

// ---------------------------------------------------------------------------------------------
// Rendering contexts

HGLRC wglCreateContext(HDC hdc)
{
    CWnd* pWnd = WindowOf(hdc);
    // A context can only be made for a window whose pixel format is fixed.
    if (!pWnd || pWnd->m_nPixelFormat == 0)
        return nullptr;
    return GetBackend()->CreateContext(pWnd);
}

BOOL wglMakeCurrent(HDC hdc, HGLRC hglrc)
{
    CBackend* pBackend = GetBackend();
    if (!pBackend)
        return FALSE;
    // Releasing comes before the window checks, so hdc may be null when hglrc is null.
    if (!hglrc)
        return pBackend->MakeCurrent(nullptr, nullptr) ? TRUE : FALSE;
    CWnd* pWnd = WindowOf(hdc);
    if (!pWnd || pWnd->m_nPixelFormat == 0)
        return FALSE;
    return pBackend->MakeCurrent(pWnd, hglrc) ? TRUE : FALSE;
}

HGLRC wglGetCurrentContext()
{
    CBackend* pBackend = GetBackend();
    return pBackend ? pBackend->GetCurrentContext() : nullptr;
}

BOOL wglDeleteContext(HGLRC hglrc)
{
    if (!hglrc)
        return FALSE;
    return GetBackend()->DeleteContext(hglrc) ? TRUE : FALSE;
}

BOOL SwapBuffers(HDC hdc)
{
    CWnd* pWnd = WindowOf(hdc);
    if (!pWnd || !pWnd->IsWindow())
        return FALSE;
    return GetBackend()->SwapBuffers(pWnd) ? TRUE : FALSE;
}

BOOL wglUseFontOutlinesA(HDC hdc, DWORD first, DWORD count, DWORD listBase,
                         GLYPHMETRICSFLOAT* lpgmf)
{
    // Display lists are created in the current rendering context, so one must be current before
    // any can be built.
    if (!hdc || !hdc->pFont || !lpgmf || !wglGetCurrentContext())
        return FALSE;
    return BuildOutlineFontLists(hdc->pFont->strFaceName, first, count, listBase, lpgmf, nullptr)
               ? TRUE
               : FALSE;
}
