// The calibration screen measured in its pixels: the rulers are the longest straight lines on it
// and span 10 cm, the card outline 85.60 x 53.98 mm, at more than one set-up; the arrow keys
// change the screen's size by 0.1 cm a press (1 cm with Shift) and the drawing follows on the
// next frame; Enter keeps the change and Esc undoes it, and both return to the screen under it.
#include "frame_probe.h"
#include "headless_session.h"
#include "presentation/calibration.h"
#include "presentation/setup_file.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
bool Lit(const HeadlessFrame& f, int x, int y)
{
    const auto c = f.At(x, y);
    return std::max({c.r, c.g, c.b}) > 100;
}

// The longest run of lit pixels along a row (bAcross) or a column, no longer than nBelow.
struct Run
{
    int nLength = 0, nAt = -1, nStart = -1;
};
Run LongestRun(const HeadlessFrame& f, bool bAcross, int nBelow = 1 << 30)
{
    Run best;
    const int nLines = bAcross ? f.nHeight : f.nWidth;
    const int nAlong = bAcross ? f.nWidth : f.nHeight;
    for (int line = 0; line < nLines; ++line)
    {
        int start = -1;
        for (int i = 0; i <= nAlong; ++i)
        {
            const bool lit = i < nAlong && (bAcross ? Lit(f, i, line) : Lit(f, line, i));
            if (lit && start < 0)
                start = i;
            if (!lit && start >= 0)
            {
                const int n = i - start;
                if (n > best.nLength && n < nBelow)
                    best = Run{n, line, start};
                start = -1;
            }
        }
    }
    return best;
}

HeadlessFrame Paint(HeadlessSession& s)
{
    s.View()->Invalidate();
    s.Host().Pump();
    return s.Host().LastFrame();
}

HeadlessOptions Screen(int cx, int cy)
{
    HeadlessOptions o;
    o.nScreenWidth = o.nClientWidth = cx;
    o.nScreenHeight = o.nClientHeight = cy;
    return o;
}

// Pixels across that dCm takes on the screen in use.
double PixelsAcross(const CHalvrenView& v, double dCm)
{
    return dCm / v.m_dCmPerPixelX;
}
double PixelsDown(const CHalvrenView& v, double dCm)
{
    return dCm / v.m_dCmPerPixelY;
}

// The distances between the ends of the rulers and between the card's edges, in pixels (a line
// from column a to column b inclusive spans b - a).
struct Measured
{
    int nHorizontal = 0, nVertical = 0, nCardWidth = 0, nCardHeight = 0;
};
Measured Measure(const HeadlessFrame& f)
{
    Measured m;
    const Run h = LongestRun(f, true);
    const Run v = LongestRun(f, false);
    m.nHorizontal = h.nLength - 1;
    m.nVertical = v.nLength - 1;
    // The card's edges: the longest lines after the rulers'.
    m.nCardWidth = LongestRun(f, true, h.nLength - 5).nLength - 1;
    m.nCardHeight = LongestRun(f, false, v.nLength - 5).nLength - 1;
    return m;
}

void ExpectTrueToSetUp(const HeadlessFrame& f, const CHalvrenView& v, const char* pszWhat)
{
    const Measured m = Measure(f);
    EXPECT_NEAR(m.nHorizontal, PixelsAcross(v, 10.0), 1.0) << pszWhat;
    EXPECT_NEAR(m.nVertical, PixelsDown(v, 10.0), 1.0) << pszWhat;
    EXPECT_NEAR(m.nCardWidth, PixelsAcross(v, 8.560), 1.0) << pszWhat;
    EXPECT_NEAR(m.nCardHeight, PixelsDown(v, 5.398), 1.0) << pszWhat;
}
} // namespace

TEST(Calibration, RulersAndCardAreTrueToTwoSetUps)
{
    struct Case
    {
        int cx, cy;
        double dWidthCm, dHeightCm; // 0: the set-up the program starts with
    };
    const Case cases[] = {{1024, 768, 0, 0},
                          {1024, 768, 40.0, 21.6}, // pixels wider than high
                          {1280, 1024, 37.5, 30.0},
                          {1920, 1080, 52.7, 29.6}};
    for (const Case& c : cases)
    {
        HeadlessSession s(Screen(c.cx, c.cy));
        CHalvrenView* v = s.View();
        ASSERT_NE(v, nullptr);
        if (c.dWidthCm > 0)
        {
            SetupValues values = v->CurrentSetup();
            values.dScreenWidthCm = c.dWidthCm;
            values.dScreenHeightCm = c.dHeightCm;
            v->ApplyParameters(values);
        }
        s.Host().Key(VK_F2);
        ASSERT_TRUE(v->Calibrating());
        const std::string what = std::to_string(c.cx) + "x" + std::to_string(c.cy);
        ExpectTrueToSetUp(Paint(s), *v, what.c_str());
    }
}

TEST(Calibration, ArrowsChangeTheSizeAndTheDrawingFollows)
{
    HeadlessSession s(Screen(1024, 768));
    CHalvrenView* v = s.View();
    ASSERT_NE(v, nullptr);
    s.Host().Key(VK_F2);
    const int before = Measure(Paint(s)).nHorizontal;
    KeyModifiers shift;
    shift.bShift = true;
    struct Step
    {
        UINT vk;
        bool bShift;
        double dWidthCm, dHeightCm; // after the press
    };
    const Step steps[] = {{VK_LEFT, false, 28.6, 21.6},
                          {VK_LEFT, false, 28.5, 21.6},
                          {VK_RIGHT, true, 29.5, 21.6},
                          {VK_UP, false, 29.5, 21.7},
                          {VK_DOWN, true, 29.5, 20.7}};
    for (const Step& st : steps)
    {
        s.Host().Key(st.vk, st.bShift ? shift : KeyModifiers());
        EXPECT_DOUBLE_EQ(v->m_dScreenWidthCm, st.dWidthCm);
        EXPECT_DOUBLE_EQ(v->m_dScreenHeightCm, st.dHeightCm);
        EXPECT_DOUBLE_EQ(v->m_dCmPerPixelX, st.dWidthCm / 1024);
        ExpectTrueToSetUp(Paint(s), *v, "after an arrow");
    }
    // Narrower centimetres per pixel made the ruler fewer pixels long.
    EXPECT_LT(Measure(Paint(s)).nHorizontal, before);
    // A width the set-up cannot take is not taken.
    for (int i = 0; i < 40; ++i)
        s.Host().Key(VK_LEFT, shift);
    EXPECT_GT(v->m_dScreenWidthCm, 0.0);
    EXPECT_TRUE(CheckSetupValues(v->CurrentSetup(), nullptr));
}

TEST(Calibration, EnterKeepsAndEscRestoresOnTheScreenUnder)
{
    for (const bool bKeep : {true, false})
    {
        HeadlessSession s(Screen(1024, 768));
        CHalvrenView* v = s.View();
        ASSERT_NE(v, nullptr);
        v->m_nMode = MODE_TITLE_1;
        const HeadlessFrame card = Paint(s);
        const PixelBox title = LitBox(card, 100);
        s.Host().Key(VK_F2);
        // A right click on it does not step the presentation on.
        s.Host().MouseDown(512, 384, true);
        s.Host().MouseUp(512, 384, true);
        for (int i = 0; i < 3; ++i)
            s.Host().Key(VK_RIGHT);
        s.Host().Key(VK_UP);
        s.Host().Key(bKeep ? VK_RETURN : VK_ESCAPE);
        EXPECT_FALSE(v->Calibrating());
        EXPECT_FALSE(s.Host().QuitPosted()) << "Esc on the calibration screen closed the program";
        EXPECT_EQ(v->m_nMode, MODE_TITLE_1);
        const double w = bKeep ? 29.0 : 28.7, h = bKeep ? 21.7 : 21.6;
        EXPECT_DOUBLE_EQ(v->m_dScreenWidthCm, w) << bKeep;
        EXPECT_DOUBLE_EQ(v->m_dScreenHeightCm, h) << bKeep;
        EXPECT_DOUBLE_EQ(v->m_dCmPerPixelX, w / 1024) << bKeep;
        EXPECT_DOUBLE_EQ(v->m_dCmPerPixelY, h / 768) << bKeep;
        // The next frame is the card again, its text sized by the set-up now in use.
        const HeadlessFrame after = Paint(s);
        const PixelBox text = LitBox(after, 100);
        EXPECT_EQ(text.Empty(), false);
        if (bKeep)
            EXPECT_LT(text.Width(), title.Width());
        else
        {
            EXPECT_EQ(text.Width(), title.Width());
            EXPECT_EQ(text.Height(), title.Height());
        }
        EXPECT_LT(LongestRun(after, true).nLength, PixelsAcross(*v, 5.0));
    }
}

TEST(Calibration, TheProgramCanStartOnIt)
{
    StartOptions start;
    start.bCalibrate = true;
    start.bNoLog = true;
    HeadlessSession s(Screen(1024, 768), {}, nullptr, start);
    CHalvrenView* v = s.View();
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(v->Calibrating());
    const HeadlessFrame f = Paint(s);
    ExpectTrueToSetUp(f, *v, "at start");
    s.Host().Key(VK_ESCAPE);
    EXPECT_FALSE(v->Calibrating());
    EXPECT_FALSE(s.Host().QuitPosted());
}

TEST(Calibration, TheSetUpIsComparedWithTheMonitorsReportedSize)
{
    MonitorInfo wide;
    wide.nWidth = 1920;
    wide.nHeight = 1080;
    wide.nWidthMm = 527;
    wide.nHeightMm = 296;
    struct Case
    {
        double w, h;
        int px, py;
        const MonitorInfo* pMonitor;
        const char* pszExpect; // a part of the sentence, or "" for none
    };
    const Case cases[] = {
        {28.7, 21.6, 1920, 1080, &wide, "differs from the 52.7 x 29.6 cm"},
        {52.7, 29.6, 1920, 1080, &wide, ""},
        {50.2, 28.2, 1920, 1080, &wide, ""},             // 5 % off: within
        {52.7, 33.0, 1920, 1080, &wide, "in height"},    // 11 % off
        {28.7, 21.6, 1920, 1080, nullptr, "not square"}, // 4:3 over 16:9 pixels
        {28.7, 21.6, 1024, 768, nullptr, ""},
        {28.7, 21.6, 1024, 768, &wide, "in width and height"},
    };
    for (const Case& c : cases)
    {
        const std::string note = DescribeSetupAgainstMonitor(c.w, c.h, c.px, c.py, c.pMonitor);
        if (*c.pszExpect == '\0')
            EXPECT_EQ(note, "") << c.w << " x " << c.h;
        else
            EXPECT_NE(note.find(c.pszExpect), std::string::npos) << note;
    }
}
