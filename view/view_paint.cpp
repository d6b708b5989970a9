// Frame composition: every paint clears the frame, lets the current mode draw its panes and
// swaps the buffers. A pane is the whole client area with its viewport origin shifted so that
// the pane's centre lies where the pane belongs, seen through a frustum that is true to
// physical size: a drawing at the screen's distance appears at its real size in centimetres.
#include "view/halvren_view.h"

#include <GL/gl.h>

#include <cstring>

#include "platform/numbers.h"
#include "presentation/setup_file.h"

void CHalvrenView::OnPaint()
{
    glLoadIdentity();
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (m_bCalibrating)
        DrawCalibrationScreen();
    else if (!m_bLoading)
    {
        switch (m_nMode)
        {
        case MODE_TITLE_1:
            DrawTitleCard1();
            break;
        case MODE_TITLE_2:
            DrawTitleCard2();
            break;
        case MODE_SET_2:
            DrawRealObjectScene();
            break;
        case MODE_SET_1:
            DrawRecoveryExampleScene();
            break;
        default:
            break;
        }
    }
    // The presentation's own frame is what a screenshot keeps; the help goes over it after.
    if (m_nScreenshotsPending > 0)
        TakePendingScreenshot();
    if (m_bHelpShown)
        DrawHelpOverlay();
    Host().SwapBuffers();
    m_bFrameShown = true;
}

namespace
{
// Where the viewport's lower-left corner goes so that the pane's centre lies where the pane
// belongs. Integer divisions truncate toward zero.
// The title slot is unshifted here; SetupPane draws title cards in the top pane's place.
POINT PaneOrigin(int nSlot, int cx, int cy)
{
    switch (nSlot)
    {
    case PANE_TOP:
        return POINT{0, cy / 4};
    case PANE_LEFT:
        return POINT{-(cx / 4), -(cy / 8)};
    case PANE_RIGHT:
        return POINT{cx / 4, -(cy / 8)};
    default:
        return POINT{0, 0};
    }
}
} // namespace

// The frustum spans the physical client area at the screen's distance, so a drawing placed at
// z = -m_fViewDistanceCm appears at its real size.
void CHalvrenView::SetupObjectPane(int nSlot, double dDepth)
{
    const int cx = m_nClientWidth;
    const int cy = m_nClientHeight;
    const POINT origin = PaneOrigin(nSlot, cx, cy);
    glViewport(origin.x, origin.y, cx, cy);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The set-up check (CheckSetupValues) holds these to what OpenGL can take.
    const double w = FrustumHalfExtent(cx, m_dCmPerPixelX, m_fViewDistanceCm);
    const double h = FrustumHalfExtent(cy, m_dCmPerPixelY, m_fViewDistanceCm);
    glFrustum(-w, w, -h, h, 1.0, 1000.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslated(0.0, 0.0, -dDepth);
}

void CHalvrenView::SetupPane(int nSlot, const char* pszTitle)
{
    // A title pane is an object pane at 100 cm, with the title slot shifted like the top pane.
    SetupObjectPane(nSlot == PANE_TITLE ? PANE_TOP : nSlot, 100.0);
    glColor3f(1.0f, 1.0f, 1.0f);
    DrawOutlineText(0.0f, -5.0f, 0.0f, pszTitle);
}

void CHalvrenView::DrawOutlineText(float x, float y, float z, const char* pszText)
{
    if (m_onVectorText)
    {
        float advance = 0.0f;
        for (const char* p = pszText ? pszText : ""; *p; ++p)
            advance += m_agmf[static_cast<unsigned char>(*p)].gmfCellIncX;
        glDisable(GL_LIGHTING);
        glTranslatef(x - advance / 2, y, z);
        m_onVectorText(pszText ? pszText : "");
        glTranslatef(-x + advance / 2, -y, -z);
        return;
    }
    // Lists without glyphs would draw nothing; the text is left out as a whole.
    if (!m_bOutlineFontUsable)
        return;
    char text[256];
    std::size_t length = 0;
    if (pszText)
    {
        length = std::strlen(pszText);
        if (length > 255)
            length = 255;
        std::memcpy(text, pszText, length);
    }
    text[length] = '\0';

    float width = 0.0f;
    for (std::size_t i = 0; i < length; ++i)
        width += m_agmf[static_cast<unsigned char>(text[i])].gmfCellIncX;

    // Text is flat white, unlit: the light a scene left on would shade its glyphs grey, and the
    // same card would change colour with what was drawn before it. Scenes switch the light on
    // again where they need it.
    glDisable(GL_LIGHTING);
    glTranslatef(x - width / 2, y, z);
    m_outlineFont.Compile(text, length);
    glPushAttrib(GL_LIST_BIT);
    glListBase(m_nFontListBase);
    glCallLists(static_cast<GLsizei>(length), GL_UNSIGNED_BYTE, text);
    glPopAttrib();
    // Each glyph's list moved the origin by its cell increment, along x by 'width' in all;
    // this undoes both translations without a matrix push.
    glTranslatef(-x - width / 2, -y, -z);
}

void CHalvrenView::DrawTitleCard1()
{
    SetupPane(PANE_TITLE, "DEMO 1");
}

void CHalvrenView::DrawTitleCard2()
{
    SetupPane(PANE_TITLE, "Demo 2");
}

std::vector<std::pair<std::string, std::string>> CHalvrenView::DescribeFrame() const
{
    const auto pair = [](double a, double b)
    { return FormatNumber(a, 15) + " " + FormatNumber(b, 15); };
    static const char* const MODE_NAMES[] = {"title-1", "set-1", "title-2", "set-2"};
    std::vector<std::pair<std::string, std::string>> values = {
        {"Software", std::string("Halvren ") + HALVREN_VERSION},
        {"Screen cm", pair(m_dScreenWidthCm, m_dScreenHeightCm)},
        {"Screen pixels", pair(Host().ScreenWidth(), Host().ScreenHeight())},
        {"Client pixels", pair(m_nClientWidth, m_nClientHeight)},
        {"View distance cm", FormatNumber(m_fViewDistanceCm, 6)},
        {"Object distance cm", FormatNumber(m_dObjectDistanceCm, 15)},
        {"Mode", m_nMode >= 0 && m_nMode <= 3 ? MODE_NAMES[m_nMode] : std::to_string(m_nMode)},
    };
    if (m_bCalibrating)
        values.emplace_back("Calibration", "on");
    if (m_nMode == MODE_SET_1)
        values.emplace_back("Trial", std::to_string(m_nTrial + 1) + " of " +
                                         std::to_string(m_arrTrials.size()));
    if (m_nMode == MODE_SET_2)
        values.emplace_back("Example", std::to_string(m_nExample + 1) + " of " +
                                           std::to_string(RealExampleCount()));
    return values;
}
