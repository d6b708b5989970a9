// The calibration screen: two 10 cm rulers with millimetre ticks and the outline of an ID-1 card,
// drawn true to the set-up in use so that a real ruler or card held against the screen shows
// whether the set-up is right, and the set-up as text. The arrow keys change the screen's width
// and height and the drawing follows at once; Enter keeps the new values, Esc restores the old
// ones, and either returns to the screen the presentation was on, which the calibration screen
// only covers.
#include "presentation/calibration.h"

#include "platform/numbers.h"
#include "view/halvren_view.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
constexpr double RULER_CM = 10.0;
constexpr double CARD_WIDTH_CM = 8.560;
constexpr double CARD_HEIGHT_CM = 5.398;
constexpr double MARGIN_CM = 1.5;
constexpr double STEP_CM = 0.1;
constexpr double SHIFT_STEP_CM = 1.0;

// A rectangle of whole pixels, y up: it lights the columns x0 .. x1 - 1 and rows y0 .. y1 - 1.
void FillPixels(int x0, int y0, int x1, int y1)
{
    glVertex2i(x0, y0);
    glVertex2i(x1, y0);
    glVertex2i(x1, y1);
    glVertex2i(x0, y1);
}

int Round(double v)
{
    return static_cast<int>(std::lround(v));
}

// A tick's length: a centimetre's, a half-centimetre's or a millimetre's.
double TickCm(int nMm)
{
    return nMm % 10 == 0 ? 0.5 : nMm % 5 == 0 ? 0.35 : 0.2;
}
} // namespace

CalibrationLayout LayOutCalibration(int cx, int cy, double dCmPerPixelX, double dCmPerPixelY)
{
    CalibrationLayout l;
    const double kx = 1.0 / dCmPerPixelX, ky = 1.0 / dCmPerPixelY; // pixels per cm
    l.nHorizontalX0 = Round(cx / 2.0 - RULER_CM / 2 * kx);
    l.nHorizontalX1 = l.nHorizontalX0 + Round(RULER_CM * kx);
    l.nHorizontalY = cy - 1 - Round(MARGIN_CM * ky);
    l.nVerticalX = Round(MARGIN_CM * kx);
    l.nVerticalY0 = Round(cy / 2.0 - RULER_CM / 2 * ky);
    l.nVerticalY1 = l.nVerticalY0 + Round(RULER_CM * ky);
    l.nCardX0 = Round(cx / 2.0 - CARD_WIDTH_CM / 2 * kx);
    l.nCardX1 = l.nCardX0 + Round(CARD_WIDTH_CM * kx);
    l.nCardY0 = Round(cy / 2.0 - CARD_HEIGHT_CM / 2 * ky);
    l.nCardY1 = l.nCardY0 + Round(CARD_HEIGHT_CM * ky);
    return l;
}

bool PlausibleReportedSize(const MonitorInfo& m)
{
    if (m.nWidthMm < 100 || m.nHeightMm < 100 || m.nWidthMm > 10000 || m.nHeightMm > 10000 ||
        m.nWidth <= 0 || m.nHeight <= 0)
        return false;
    const double ax = static_cast<double>(m.nWidthMm) / m.nWidth;
    const double ay = static_cast<double>(m.nHeightMm) / m.nHeight;
    return std::fabs(ax - ay) <= 0.10 * std::min(ax, ay);
}

std::string DescribeSetupAgainstMonitor(double dWidthCm, double dHeightCm, int nPixelsX,
                                        int nPixelsY, const MonitorInfo* pMonitor)
{
    std::string note;
    char line[320];
    if (pMonitor && PlausibleReportedSize(*pMonitor))
    {
        const double rw = pMonitor->nWidthMm / 10.0, rh = pMonitor->nHeightMm / 10.0;
        const bool bWidth = std::fabs(dWidthCm - rw) > 0.10 * rw;
        const bool bHeight = std::fabs(dHeightCm - rh) > 0.10 * rh;
        if (bWidth || bHeight)
        {
            std::snprintf(line, sizeof line,
                          "the set-up's screen of %.1f x %.1f cm differs from the %.1f x %.1f cm "
                          "this monitor reports by more than 10 %% in %s; measure the picture's "
                          "width and height with a ruler, or check on the calibration screen (F2)",
                          dWidthCm, dHeightCm, rw, rh,
                          bWidth && bHeight ? "width and height"
                          : bWidth          ? "width"
                                            : "height");
            note = line;
        }
    }
    if (nPixelsX > 0 && nPixelsY > 0)
    {
        const double ax = dWidthCm / nPixelsX, ay = dHeightCm / nPixelsY;
        if (std::fabs(ax - ay) > 0.02 * std::min(ax, ay))
        {
            std::snprintf(line, sizeof line,
                          "the set-up's pixels are not square: %.4f cm across and %.4f cm down "
                          "(%d x %d pixels over %.1f x %.1f cm); check the width and height on the "
                          "calibration screen (F2)",
                          ax, ay, nPixelsX, nPixelsY, dWidthCm, dHeightCm);
            note += (note.empty() ? "" : "; and ") + std::string(line);
        }
    }
    return note;
}

const MonitorInfo* CHalvrenView::MonitorInUse(std::vector<MonitorInfo>& monitors) const
{
    monitors = Host().Monitors();
    const int n = Host().CurrentMonitor();
    return n >= 0 && n < static_cast<int>(monitors.size()) ? &monitors[static_cast<std::size_t>(n)]
                                                           : nullptr;
}

void CHalvrenView::ReportSetupAgainstMonitor()
{
    std::vector<MonitorInfo> monitors;
    const MonitorInfo* pMonitor = MonitorInUse(monitors);
    const std::string note = DescribeSetupAgainstMonitor(
        m_dScreenWidthCm, m_dScreenHeightCm, Host().ScreenWidth(), Host().ScreenHeight(), pMonitor);
    // One line for each set-up that differs, not one for every path that hands the same over.
    if (note == m_strSetupNote)
        return;
    m_strSetupNote = note;
    if (!note.empty() && Options().bReportSetup)
        std::fprintf(stderr, "halvren: %s.\n", note.c_str());
}

void CHalvrenView::BeginCalibration()
{
    if (m_bCalibrating)
        return;
    m_bCalibrating = true;
    m_calibrationStart = CurrentSetup();
    Invalidate();
}

void CHalvrenView::EndCalibration(bool bKeep)
{
    if (!m_bCalibrating)
        return;
    m_bCalibrating = false;
    if (!bKeep)
        ApplyParameters(m_calibrationStart);
    ReportSetupAgainstMonitor();
    Invalidate();
}

bool CHalvrenView::OnCalibrationKeyDown(UINT nVirtKey, const KeyModifiers& mods)
{
    if (!m_bCalibrating)
    {
        if (nVirtKey != VK_F2 || mods.bShift || mods.bControl || mods.bAlt)
            return false;
        BeginCalibration();
        return true;
    }
    const double step = mods.bShift ? SHIFT_STEP_CM : STEP_CM;
    SetupValues values = CurrentSetup();
    double* pValue = nullptr;
    double sign = 1.0;
    switch (nVirtKey)
    {
    case VK_LEFT:
        pValue = &values.dScreenWidthCm;
        sign = -1.0;
        break;
    case VK_RIGHT:
        pValue = &values.dScreenWidthCm;
        break;
    case VK_DOWN:
        pValue = &values.dScreenHeightCm;
        sign = -1.0;
        break;
    case VK_UP:
        pValue = &values.dScreenHeightCm;
        break;
    default:
        // Every other key, and every command's key, waits for the calibration to end.
        return true;
    }
    // To the millimetre, so that steps add up to what the text shows; a value the set-up check
    // refuses (a screen of no width) is not taken.
    const double next = std::round((*pValue + sign * step) * 100.0) / 100.0;
    const double old = *pValue;
    *pValue = next;
    if (next > 0.0 && CheckSetupValues(values, nullptr))
        ApplyParameters(values);
    else
        *pValue = old;
    Invalidate();
    return true;
}

bool CHalvrenView::OnCalibrationKeyUp(UINT nVirtKey)
{
    // Keys act on release here as in the presentation; the release of the key that began the
    // calibration, and of every key pressed on it, goes no further.
    if (!m_bCalibrating)
        return false;
    if (nVirtKey == VK_RETURN)
        EndCalibration(true);
    else if (nVirtKey == VK_ESCAPE)
        EndCalibration(false);
    return true;
}

void CHalvrenView::DrawCalibrationScreen()
{
    const int cx = m_nClientWidth, cy = m_nClientHeight;
    const CalibrationLayout l = LayOutCalibration(cx, cy, m_dCmPerPixelX, m_dCmPerPixelY);
    const double kx = 1.0 / m_dCmPerPixelX, ky = 1.0 / m_dCmPerPixelY;

    // In whole pixels, y up, so that every edge lands on the pixel the arithmetic names.
    glViewport(0, 0, cx, cy);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, cx, 0.0, cy, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glColor3f(1.0f, 1.0f, 1.0f);
    glBegin(GL_QUADS);
    // The horizontal ruler: its line, and ticks hanging from it, the first and the last 10 cm
    // apart.
    FillPixels(l.nHorizontalX0, l.nHorizontalY, l.nHorizontalX1 + 1, l.nHorizontalY + 1);
    for (int mm = 0; mm <= 100; ++mm)
    {
        const int x = l.nHorizontalX0 + Round(mm * kx / 10.0);
        FillPixels(x, l.nHorizontalY - Round(TickCm(mm) * ky), x + 1, l.nHorizontalY);
    }
    // The vertical ruler, its ticks to the right.
    FillPixels(l.nVerticalX, l.nVerticalY0, l.nVerticalX + 1, l.nVerticalY1 + 1);
    for (int mm = 0; mm <= 100; ++mm)
    {
        const int y = l.nVerticalY0 + Round(mm * ky / 10.0);
        FillPixels(l.nVerticalX + 1, y, l.nVerticalX + 1 + Round(TickCm(mm) * kx), y + 1);
    }
    // The card's outline: its edges on the columns and rows nCardX0, nCardX1, nCardY0, nCardY1.
    FillPixels(l.nCardX0, l.nCardY0, l.nCardX1 + 1, l.nCardY0 + 1);
    FillPixels(l.nCardX0, l.nCardY1, l.nCardX1 + 1, l.nCardY1 + 1);
    FillPixels(l.nCardX0, l.nCardY0, l.nCardX0 + 1, l.nCardY1 + 1);
    FillPixels(l.nCardX1, l.nCardY0, l.nCardX1 + 1, l.nCardY1 + 1);
    glEnd();
    glEnable(GL_DEPTH_TEST);

    // The set-up as text, smaller than the titles, under the card.
    char lines[5][200];
    std::snprintf(lines[0], sizeof lines[0], "Screen %s x %s cm, viewed from %s cm",
                  FormatNumber(m_dScreenWidthCm, 6).c_str(),
                  FormatNumber(m_dScreenHeightCm, 6).c_str(),
                  FormatNumber(m_fViewDistanceCm, 6).c_str());
    std::snprintf(lines[1], sizeof lines[1], "%.5f cm per pixel across, %.5f down (%d x %d pixels)",
                  m_dCmPerPixelX, m_dCmPerPixelY, Host().ScreenWidth(), Host().ScreenHeight());
    std::vector<MonitorInfo> monitors;
    const MonitorInfo* pMonitor = MonitorInUse(monitors);
    if (pMonitor && pMonitor->nWidthMm > 0 && pMonitor->nHeightMm > 0)
        std::snprintf(lines[2], sizeof lines[2], "This monitor reports %.1f x %.1f cm (a hint)",
                      pMonitor->nWidthMm / 10.0, pMonitor->nHeightMm / 10.0);
    else
        std::snprintf(lines[2], sizeof lines[2], "This monitor reports no size");
    std::snprintf(lines[3], sizeof lines[3],
                  "Arrows: width and height by 0.1 cm, Shift 1 cm; Enter keeps, Esc restores");
    const std::string note = DescribeSetupAgainstMonitor(
        m_dScreenWidthCm, m_dScreenHeightCm, Host().ScreenWidth(), Host().ScreenHeight(), pMonitor);
    std::snprintf(lines[4], sizeof lines[4], "%s",
                  note.empty() ? ""
                               : (note.find("not square") != std::string::npos &&
                                          note.find("reports") == std::string::npos
                                      ? "Note: the pixels are not square"
                                      : "Note: the set-up differs from the reported size"));
    SetupObjectPane(PANE_TITLE, 100.0);
    glScalef(0.4f, 0.4f, 1.0f);
    glColor3f(1.0f, 1.0f, 1.0f);
    for (int i = 0; i < 5; ++i)
        DrawOutlineText(0.0f, static_cast<float>(-10.0 - 2.5 * i), 0.0f, lines[i]);
}
