// The OpenGL window: device context, pixel format, palette, rendering context, fixed GL state,
// light, material, outline font, the repaint timer, resizing and release.
#include "view/halvren_view.h"
#include "platform/outline_font.h"
#include "view/palette.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdio>

namespace
{
// The pixel-format request, held for the process and rewritten from the view's choices.
PIXELFORMATDESCRIPTOR& PixelFormatRequest()
{
    static PIXELFORMATDESCRIPTOR pfd = DefaultPixelFormatRequest();
    return pfd;
}
} // namespace

void CHalvrenView::GetPixelFormatRequest(int& nColourChoice, int& nDepthChoice, int& bDoubleBuffer)
{
    nColourChoice = 2;
    nDepthChoice = 0;
    bDoubleBuffer = 1;
}

int CHalvrenView::OnCreate()
{
    if (!SetupPixelFormat())
        return 0; // the window opens without a rendering context
    CreateRGBPalette();
    // The rendering context and the GL state follow once the window is shown (OnShown): made
    // while the window manager maps the window, they are ready by its first paint.
    m_bContextWanted = true;
    Host().StartTimer(VIEW_TIMER_MS);
    return 0;
}

void CHalvrenView::OnShown()
{
    if (!m_bContextWanted)
        return;
    m_bContextWanted = false;
    m_hRC = Host().CreateContext();
    InitGL();
}

bool CHalvrenView::SetupPixelFormat()
{
    int nColourChoice = 0;
    int nDepthChoice = 0;
    int bDoubleBuffer = 0;
    GetPixelFormatRequest(nColourChoice, nDepthChoice, bDoubleBuffer);
    PIXELFORMATDESCRIPTOR& pfd = PixelFormatRequest();
    ApplyPixelFormatRequest(pfd, nColourChoice, nDepthChoice, bDoubleBuffer);

    const int nFormat = ChooseClosestPixelFormat(Host().PixelFormats(), pfd);
    if (nFormat == 0)
    {
        Host().MessageBox("ChoosePixelFormat failed", std::string(), MB_OK);
        return false;
    }
    if (Host().SetPixelFormat(nFormat))
        return true;
    // A window whose format was fixed before can still take a context; one without a format
    // cannot, and would only ever show black frames.
    if (Host().PixelFormat() != 0)
        return true;
    Host().MessageBox("SetPixelFormat failed (no OpenGL compatible video mode)", std::string(),
                      MB_OK);
    return false;
}

void CHalvrenView::CreateRGBPalette()
{
    const std::vector<PIXELFORMATDESCRIPTOR> formats = Host().PixelFormats();
    const int nFormat = Host().PixelFormat();
    if (nFormat < 1 || nFormat > static_cast<int>(formats.size()))
        return;
    const PIXELFORMATDESCRIPTOR& pfd = formats[static_cast<std::size_t>(nFormat - 1)];
    if (!(pfd.dwFlags & PFD_NEED_PALETTE))
        return;
    // A format that needs one gets the palette of its colour bits. The displays this program
    // runs on map colours themselves, so it is kept, not realised.
    LOGPALETTE lp;
    lp.palVersion = 0x300;
    lp.palPalEntry = ComputePaletteEntries(pfd);
    m_cPalette.CreatePalette(lp);
}

void CHalvrenView::ReleaseLighting()
{
    delete[] m_pfLightingBlock;
    m_pfLightingBlock = nullptr;
    m_pfLightPosition = m_pfLightAmbient = m_pfLightDiffuse = m_pfLightSpecular = nullptr;
    m_pfMatAmbient = m_pfMatDiffuse = m_pfMatSpecular = m_pfMatShininess = nullptr;
}

void CHalvrenView::InitGL()
{
    glShadeModel(GL_SMOOTH);
    glClearColor(0.0f, 0.0f, 0.0f, 0.5f);
    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glEnable(GL_LINE_SMOOTH);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    glEnable(GL_DEPTH_TEST);
    glLineWidth(2.0f);

    // Seven four-float arrays and the one-float shininess, in one block.
    ReleaseLighting();
    static const float LIGHTING[29] = {
        5.0f, 5.0f, 50.0f, 1.0f,   // light position
        0.5f, 0.5f, 0.5f, 1.0f,    // light ambient
        0.3f, 0.3f, 0.3f, 1.0f,    // light diffuse
        0.2f, 0.2f, 0.2f, 1.0f,    // light specular
        0.5f, 0.5f, 0.5f, 1.0f,    // material ambient
        0.8f, 0.8f, 0.8f, 1.0f,    // material diffuse
        0.7f, 0.7f, 0.7f, 1.0f,    // material specular
        1.0f,                      // material shininess
    };
    m_pfLightingBlock = new float[29];
    std::copy(LIGHTING, LIGHTING + 29, m_pfLightingBlock);
    m_pfLightPosition = m_pfLightingBlock;
    m_pfLightAmbient = m_pfLightingBlock + 4;
    m_pfLightDiffuse = m_pfLightingBlock + 8;
    m_pfLightSpecular = m_pfLightingBlock + 12;
    m_pfMatAmbient = m_pfLightingBlock + 16;
    m_pfMatDiffuse = m_pfLightingBlock + 20;
    m_pfMatSpecular = m_pfLightingBlock + 24;
    m_pfMatShininess = m_pfLightingBlock + 28;

    // Set while the model-view matrix is still the identity: light 1 stays at (5, 5, 50) in
    // eye coordinates for the whole run.
    glLightfv(GL_LIGHT1, GL_POSITION, m_pfLightPosition);
    glLightfv(GL_LIGHT1, GL_AMBIENT, m_pfLightAmbient);
    glLightfv(GL_LIGHT1, GL_DIFFUSE, m_pfLightDiffuse);
    glLightfv(GL_LIGHT1, GL_SPECULAR, m_pfLightSpecular);
    glEnable(GL_LIGHT1);
    glEnable(GL_LIGHTING);

    glMaterialfv(GL_FRONT, GL_AMBIENT, m_pfMatAmbient);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, m_pfMatDiffuse);
    glMaterialfv(GL_FRONT, GL_SPECULAR, m_pfMatSpecular);
    glMaterialfv(GL_FRONT, GL_SHININESS, m_pfMatShininess);

    BuildOutlineFont();
}

void CHalvrenView::BuildOutlineFont()
{
    m_nFontListBase = glGenLists(256);
    // Glyphs 0 to 254 of "Courier New" (or its metric match) as filled outlines, one unit per
    // em; the engine needs the current context, and without one compiles nothing. The metrics
    // come now; each glyph's list is compiled when it is first drawn, and those the first frame
    // did not draw once it has been shown (OnPaint).
    m_bOutlineFontUsable =
        m_hRC != nullptr && m_outlineFont.Open("Courier New", m_nFontListBase, m_agmf, nullptr);
    // With a context but no font at all (a system without scalable fonts, or whose font
    // configuration cannot be read), the presentation still runs: it shows its objects and
    // leaves out the titles, and says so once. Without a context nothing is drawn anyway.
    if (!m_bOutlineFontUsable && m_hRC != nullptr)
        std::fputs("halvren: warning: no outline font could be loaded (neither \"Courier New\" "
                   "nor any other scalable font), so titles are not drawn.\n",
                   stderr);
}

void CHalvrenView::OnSize(UINT /*nType*/, int cx, int cy)
{
    m_nClientWidth = cx;
    m_nClientHeight = cy;
    // About the centres of the two lower panes, each over the object drawn there.
    PlaceObjectRects(CurrentSideFlag());
}

void CHalvrenView::OnDestroy()
{
    // The end of the program ends the session on the screen: by Esc or File > Exit, or by
    // the window being closed.
    RecordTrialEnded(m_pszEnding ? m_pszEnding : "closed");
    EndSession(m_pszEnding ? m_pszEnding : "closed");
    glDeleteLists(m_nFontListBase, 256);
    Host().DeleteContext(m_hRC);
    m_hRC = nullptr;
}
