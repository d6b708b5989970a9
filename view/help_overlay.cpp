// The help overlay: the keys and mouse actions in a half-transparent box over the frame, drawn
// after the presentation's own picture and before the swap. Its size follows the screen's
// height in pixels (about 2 % a line), not the physical set-up, so it reads the same whatever
// screen size and view distance the presentation is true to.
#include "view/halvren_view.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
struct HelpLine
{
    const char* pszInput;
    const char* pszAction;
};

const HelpLine HELP_LINES[] = {
    {"Right click", "next screen (after the last one: quit)"},
    {"Left drag", "turn the object under the pointer"},
    {"Enter", "turn both lower objects"},
    {"Pause", "stop turning"},
    {"I", "image pane's object on or off"},
    {"C", "image pane's red points on or off"},
    {"S", "back to the start orientation"},
    {"Ctrl+O", "open a trial file"},
    {"Ctrl+N", "start again from the defaults"},
    {"F2", "calibration: rulers to check the set-up"},
    {"F12", "save this screen as a picture"},
    {"F1 or ?", "show or hide this help"},
    {"Esc", "hide this help; without it: quit"},
};
constexpr int HELP_LINE_COUNT = static_cast<int>(sizeof(HELP_LINES) / sizeof(HELP_LINES[0]));
// Characters between the input column's start and the action column's.
constexpr int HELP_INPUT_COLUMN = 13;
// The heading, a blank line, the lines.
constexpr int HELP_ROWS = HELP_LINE_COUNT + 2;
const char HELP_HEADING[] = "Keys and the mouse";
// The em size of the text, as a share of the line height.
constexpr double HELP_EM_PER_LINE = 0.8;
} // namespace

int CHalvrenView::HelpLineHeight() const
{
    // About 2 % of the screen's height, at least 12 pixels, and small enough for the box to fit
    // in the window.
    const int nScreen = std::max(Host().ScreenHeight(), m_nClientHeight);
    int nLine = std::max(12, static_cast<int>(std::lround(nScreen * 0.02)));
    const int nFit = (m_nClientHeight - 2) / (HELP_ROWS + 2);
    return std::max(1, std::min(nLine, nFit));
}

RECT CHalvrenView::HelpOverlayRect() const
{
    const int nLine = HelpLineHeight();
    // The font is monospace; the widest text sets the box's width.
    float fWidest = 0.0f;
    const float fAdvance = m_agmf['M'].gmfCellIncX > 0.0f ? m_agmf['M'].gmfCellIncX : 0.6f;
    for (const HelpLine& line : HELP_LINES)
        fWidest =
            std::max(fWidest, static_cast<float>(HELP_INPUT_COLUMN + std::strlen(line.pszAction)));
    const double dEm = nLine * HELP_EM_PER_LINE;
    const int nPad = nLine;
    int nWidth = static_cast<int>(std::ceil(fWidest * fAdvance * dEm)) + 2 * nPad;
    int nHeight = HELP_ROWS * nLine + 2 * nPad;
    nWidth = std::min(nWidth, m_nClientWidth);
    nHeight = std::min(nHeight, m_nClientHeight);
    RECT rc;
    rc.left = (m_nClientWidth - nWidth) / 2;
    rc.top = (m_nClientHeight - nHeight) / 2;
    rc.right = rc.left + nWidth;
    rc.bottom = rc.top + nHeight;
    return rc;
}

void CHalvrenView::DrawHelpOverlay()
{
    const int cx = m_nClientWidth;
    const int cy = m_nClientHeight;
    if (cx <= 0 || cy <= 0)
        return;
    const RECT rc = HelpOverlayRect();
    const int nLine = HelpLineHeight();
    const float fEm = static_cast<float>(nLine * HELP_EM_PER_LINE);
    const float fAdvance = m_agmf['M'].gmfCellIncX > 0.0f ? m_agmf['M'].gmfCellIncX : 0.6f;

    // Everything the overlay changes is given back, so the next frame is drawn as without it.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // Client pixels, y downwards, pixel centres on half units.
    glOrtho(0.0, cx, cy, 0.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glViewport(0, 0, cx, cy);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glDisable(GL_POLYGON_SMOOTH);
    glEnable(GL_SCISSOR_TEST);
    glScissor(rc.left, cy - rc.bottom, rc.right - rc.left, rc.bottom - rc.top);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    // The box: dark blue-grey, so that it shows over the black background too, and
    // half-transparent, so the objects show through it.
    glColor4f(0.12f, 0.14f, 0.22f, 0.8f);
    glBegin(GL_QUADS);
    glVertex2i(rc.left, rc.top);
    glVertex2i(rc.right, rc.top);
    glVertex2i(rc.right, rc.bottom);
    glVertex2i(rc.left, rc.bottom);
    glEnd();

    if (m_bOutlineFontUsable)
    {
        const auto text = [&](float x, int nRow, const char* psz)
        {
            // Baselines sit a fifth of a line above each row's bottom.
            const float y = static_cast<float>(rc.top + nLine + (nRow + 1) * nLine) -
                            0.25f * static_cast<float>(nLine);
            glPushMatrix();
            glTranslatef(x, y, 0.0f);
            // The glyphs are drawn upwards from the baseline in em units.
            glScalef(fEm, -fEm, 1.0f);
            m_outlineFont.Compile(psz, std::strlen(psz));
            glListBase(m_nFontListBase);
            glCallLists(static_cast<GLsizei>(std::strlen(psz)), GL_UNSIGNED_BYTE, psz);
            glPopMatrix();
        };
        const float x0 = static_cast<float>(rc.left + nLine);
        const float x1 = x0 + HELP_INPUT_COLUMN * fAdvance * fEm;
        glColor4f(1.0f, 1.0f, 0.6f, 1.0f);
        text(x0, 0, HELP_HEADING);
        for (int i = 0; i < HELP_LINE_COUNT; ++i)
        {
            glColor4f(1.0f, 1.0f, 0.6f, 1.0f);
            text(x0, i + 2, HELP_LINES[i].pszInput);
            glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
            text(x1, i + 2, HELP_LINES[i].pszAction);
        }
    }

    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopAttrib();
}

void CHalvrenView::OnHelpKeys()
{
    m_bHelpShown = !m_bHelpShown;
    Invalidate();
}
