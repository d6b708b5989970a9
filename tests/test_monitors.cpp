// The desktop's monitors: which one the presentation is on, the true-size arithmetic on that
// monitor's pixels, and the command line's list and choice of them.
#include "app/command_line.h"
#include "app/monitor_list.h"
#include "app/resource.h"
#include "headless_session.h"
#include "presentation/calibration.h"
#include "presentation/parameters_dialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace
{
// Simulated monitor layouts are fed to headless sessions and to the plain functions that list,
// choose and judge monitors. Monitors are identified in two ways: the host and the results use
// indices from 0, while the command line and the settings use numbers from 1. Session tests set up
// the host first, let the session start on it, then read the view's centimetres per pixel or
// answer a dialog. The default picture size of 28.7 x 21.6 cm underlies the expected scales, and
// physical monitor sizes are given in millimetres.
MonitorInfo Monitor(const char* pszName, int x, int y, int w, int h, int mmW, int mmH,
                    bool bPrimary)
{
    MonitorInfo m;
    m.strName = pszName;
    m.nX = x;
    m.nY = y;
    m.nWidth = w;
    m.nHeight = h;
    m.nWidthMm = mmW;
    m.nHeightMm = mmH;
    m.bPrimary = bPrimary;
    return m;
}

// A laptop panel to the left of a projector that is the primary monitor.
HeadlessOptions TwoMonitors()
{
    HeadlessOptions o;
    o.nClientWidth = 800;
    o.nClientHeight = 600;
    // The primary monitor is deliberately second, so code that simply took index 0 would be
    // caught. The panel covers x from 0 to 1279 and the projector begins at 1280.
    o.monitors = {Monitor("panel", 0, 0, 1280, 1024, 338, 270, false),
                  Monitor("projector", 1280, 0, 1920, 1080, 527, 296, true)};
    return o;
}
} // namespace

TEST(Monitors, ThePresentationStartsOnThePrimaryAndItsPixelsMakeTheCentimetres)
{
    HeadlessSession session(TwoMonitors());
    ASSERT_TRUE(session.Started());
    CHeadlessHost& host = session.Host();
    EXPECT_EQ(host.CurrentMonitor(), 1);
    EXPECT_EQ(host.ScreenWidth(), 1920);
    EXPECT_EQ(host.ScreenHeight(), 1080);
    // The start goes full screen: over the primary monitor, not the desktop's corner.
    const RECT r = host.WindowRect();
    EXPECT_EQ(r.left, 1280);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right - r.left, 1920);
    EXPECT_EQ(r.bottom - r.top, 1080);
    CHalvrenView* v = session.View();
    ASSERT_NE(v, nullptr);
    // The scale is the set width over the monitor's pixels, not the 800 x 600 client area.
    // Vertically, 21.6 / 1080 gives 0.02 cm per pixel.
    EXPECT_DOUBLE_EQ(v->m_dCmPerPixelX, 28.7 / 1920);
    EXPECT_DOUBLE_EQ(v->m_dCmPerPixelY, 21.6 / 1080);
}

TEST(Monitors, AChosenMonitorIsTheScreenFromThenOn)
{
    auto pHost = std::make_unique<CHeadlessHost>(TwoMonitors());
    // The choice is made before the session takes the host, so the start itself has to honour it
    // instead of going to the primary.
    pHost->SetMonitor(0);
    HeadlessSession session(std::move(pHost));
    ASSERT_TRUE(session.Started());
    CHeadlessHost& host = session.Host();
    EXPECT_EQ(host.CurrentMonitor(), 0);
    EXPECT_EQ(host.WindowRect().left, 0);
    EXPECT_EQ(host.WindowRect().right, 1280);
    CHalvrenView* v = session.View();
    ASSERT_NE(v, nullptr);
    // The same 21.6 cm now spreads over the panel's 1024 rows, about 0.0211 cm per pixel.
    EXPECT_DOUBLE_EQ(v->m_dCmPerPixelY, 21.6 / 1024);
    // A monitor that is not there changes nothing.
    host.SetMonitor(2);
    // Index 2 is one past the last monitor and -1 lies below the first; both leave the panel
    // chosen.
    host.SetMonitor(-1);
    EXPECT_EQ(host.CurrentMonitor(), 0);
    EXPECT_EQ(host.ScreenWidth(), 1280);
}

TEST(Monitors, TheListShowsEachMonitorAndTheChoiceNamesThemWhenWrong)
{
    const std::vector<MonitorInfo> list = {
        Monitor("DP-1", 0, 0, 1280, 1024, 338, 270, true),
        Monitor("HDMI\x1b[2J", 1280, -200, 1920, 1080, 0, 0, false)};
    // The second entry covers the awkward cases: a negative offset keeps its own sign, zero
    // millimetres read as unknown, and the escape character in the name is printed as visible
    // text.
    EXPECT_EQ(FormatMonitorList(list), "1  1280x1024 at +0+0  338 x 270 mm  DP-1  primary\n"
                                       "2  1920x1080 at +1280-200  size unknown  HDMI\\x1B[2J\n");

    std::string error;
    // The typed number is one more than the index returned, so 1 gives 0 and 2 gives 1.
    EXPECT_EQ(ChooseMonitor(list, 1, &error), 0);
    EXPECT_EQ(ChooseMonitor(list, 2, &error), 1);
    // Just below the range, just above it and far outside. Each gives -1 and an error that quotes
    // the number and lists the monitors to pick from.
    for (const int n : {0, 3, 99})
    {
        error.clear();
        EXPECT_EQ(ChooseMonitor(list, n, &error), -1) << n;
        EXPECT_NE(error.find("--monitor " + std::to_string(n)), std::string::npos) << error;
        EXPECT_NE(error.find("1  1280x1024"), std::string::npos) << error;
        EXPECT_NE(error.find("2  1920x1080"), std::string::npos) << error;
    }
}

TEST(Monitors, TheCommandLineTakesAMonitorsNumberOnly)
{
    HalvrenOptions options;
    std::string error;
    ASSERT_TRUE(ParseHalvrenCommandLine({"--monitor", "2"}, &options, &error)) << error;
    EXPECT_EQ(options.nMonitor, 2);
    ASSERT_TRUE(ParseHalvrenCommandLine({"--monitors"}, &options, &error)) << error;
    EXPECT_TRUE(options.bMonitors);
    // The same options object held 2 from the parse before, so this shows that a parse starts from
    // defaults. Zero can mean no choice because "0" is refused as a number.
    EXPECT_EQ(options.nMonitor, 0);
    // Zero, a negative, a word, trailing text and an empty value; "2x" must not pass as 2.
    for (const char* pszBad : {"0", "-1", "two", "2x", ""})
    {
        error.clear();
        EXPECT_FALSE(ParseHalvrenCommandLine({"--monitor", pszBad}, &options, &error)) << pszBad;
        EXPECT_NE(error.find("--monitor needs a monitor's number"), std::string::npos) << error;
    }
    EXPECT_FALSE(ParseHalvrenCommandLine({"--monitor"}, &options, &error));
}

TEST(Monitors, ASetUpUnlikeTheReportedSizeIsSaidOnceOnStandardError)
{
    // Capturing begins before the session exists, because the message is written while it starts.
    testing::internal::CaptureStderr();
    std::string first, after;
    {
        HeadlessSession session(TwoMonitors());
        CHalvrenView* v = session.View();
        ASSERT_NE(v, nullptr);
        // The default 28.7 x 21.6 cm on the primary 1920 x 1080 monitor of 52.7 x 29.6 cm.
        first = testing::internal::GetCapturedStderr();
        // Reading the captured text ended the first capture, so a second one is needed to keep
        // later output apart.
        testing::internal::CaptureStderr();
        SetupValues values = v->CurrentSetup();
        values.dScreenWidthCm = 52.7;
        values.dScreenHeightCm = 29.6;
        v->ApplyParameters(values);
        // Applied twice, then followed by two key presses, to show that neither a repeated setup
        // nor further use brings the message back.
        v->ApplyParameters(values);
        session.Host().Key(VK_F2);
        session.Host().Key(VK_ESCAPE);
        after = testing::internal::GetCapturedStderr();
    }
    EXPECT_NE(first.find("differs from the 52.7 x 29.6 cm this monitor reports"), std::string::npos)
        << first;
    // Across, 28.7 / 1920 is about 0.0149 cm per pixel, but down, 21.6 / 1080 is 0.02.
    EXPECT_NE(first.find("not square"), std::string::npos) << first;
    // One newline means that both remarks share a single line.
    EXPECT_EQ(std::count(first.begin(), first.end(), '\n'), 1) << first;
    EXPECT_EQ(after, "");
}

TEST(Monitors, TheParametersDialogOffersTheReportedSizeAndOkTakesIt)
{
    // Both passes do the same in the dialog and differ only in the closing button, each on a fresh
    // session so that the first can't affect the second.
    for (const int button : {IDCANCEL, IDOK})
    {
        HeadlessSession session(TwoMonitors());
        CHalvrenView* v = session.View();
        ASSERT_NE(v, nullptr);
        std::string hint, width, height;
        // The answer must be queued before the command that opens the dialog. It runs inside that
        // command, so the strings it fills by reference can be checked straight afterwards.
        session.Host().QueueDialogAnswer(
            [&, button](CDialog& dialog, CDialogControls& controls)
            {
                hint = controls.GetText(IDC_REPORTED_SIZE);
                dialog.OnDialogCommand(IDC_USE_REPORTED_SIZE);
                width = controls.GetText(IDC_SCREEN_WIDTH);
                height = controls.GetText(IDC_SCREEN_HEIGHT);
                // Nothing is taken before the dialog ends.
                EXPECT_DOUBLE_EQ(v->m_dScreenWidthCm, 28.7);
                dialog.OnDialogCommand(button);
            });
        session.Host().Command(ID_PARAMETERS);
        EXPECT_EQ(hint, "this monitor reports 52.7 \u00d7 29.6 cm");
        EXPECT_EQ(width, "52.7");
        EXPECT_EQ(height, "29.6");
        EXPECT_DOUBLE_EQ(v->m_dScreenWidthCm, button == IDOK ? 52.7 : 28.7);
        EXPECT_DOUBLE_EQ(v->m_dScreenHeightCm, button == IDOK ? 29.6 : 21.6);
        // Holds for both buttons: the scale follows whichever width the view ended up with.
        EXPECT_DOUBLE_EQ(v->m_dCmPerPixelX, v->m_dScreenWidthCm / 1920);
    }
}

TEST(Monitors, OnlyAPlausibleReportedSizeIsOffered)
{
    struct Case
    {
        int w, h, mmW, mmH;
        bool bPlausible;
    };
    // Accepted sizes roughly match the mode's shape: 527 / 296 is 1.78, as is 1920 / 1080. The
    // 50000 x 28125 mm row has that shape too, so only its sheer size can rule it out.
    const Case cases[] = {
        {1920, 1080, 527, 296, true}, {1280, 1024, 338, 270, true},      {1920, 1080, 0, 0, false},
        {1024, 768, 160, 90, false}, // a 16:9 placeholder on a 4:3 mode
        {1920, 1080, 10, 10, false},  {1920, 1080, 50000, 28125, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlausibleReportedSize(Monitor("m", 0, 0, c.w, c.h, c.mmW, c.mmH, true)),
                  c.bPlausible)
            << c.mmW << " x " << c.mmH << " mm";

    // A monitor with no size: the hint says so and the button changes nothing.
    HeadlessSession session;
    std::string hint, width;
    session.Host().QueueDialogAnswer(
        [&](CDialog& dialog, CDialogControls& controls)
        {
            hint = controls.GetText(IDC_REPORTED_SIZE);
            dialog.OnDialogCommand(IDC_USE_REPORTED_SIZE);
            width = controls.GetText(IDC_SCREEN_WIDTH);
            dialog.OnDialogCommand(IDCANCEL);
        });
    session.Host().Command(ID_PARAMETERS);
    EXPECT_EQ(hint, "this monitor reports no size");
    // Still the default width, so the button left the field as it was.
    EXPECT_EQ(width, "28.7");
}

TEST(Monitors, TheSettingsCanKeepTheMonitor)
{
    // A store that holds one kept value.
    class KeptStore : public CSettingsStore
    {
    public:
        explicit KeptStore(std::string value) : m_value(std::move(value)) {}
        std::string GetString(const std::string& section, const std::string& key,
                              const std::string& def) override
        {
            // Answers for this one entry and hands back the caller's default for others, so a kept
            // number takes effect only if it is looked up under exactly this section and key.
            return section == "Display" && key == "Monitor" ? m_value : def;
        }
        bool WriteString(const std::string&, const std::string&, const std::string&) override
        {
            return false;
        }
        void DeleteEntry(const std::string&, const std::string&) override {}
        bool Flush() override { return true; }
        std::string Location() const override { return std::string(); }

    private:
        std::string m_value;
    };
    struct Case
    {
        const char* value;
        int nMonitorAfter; // index of the monitor the host is on afterwards
        bool bWarned;
    };
    // The projector (index 1) is the primary monitor the host starts on.
    const Case cases[] = {
        {"", 1, false},  {"1", 0, false},   {"2", 1, false},
        {"3", 1, true},  {"0", 1, true},    {"two", 1, true},
        {"-1", 1, true}, {"99999", 1, true}, {"1\x1b[2J", 1, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        // A new host for each case, so that the move made by "1" doesn't carry over into the next.
        CHeadlessHost host(TwoMonitors());
        ASSERT_EQ(host.CurrentMonitor(), 1);
        KeptStore store(c.value);
        std::ostringstream warnings;
        TakeKeptMonitor(host, store, warnings);
        EXPECT_EQ(host.CurrentMonitor(), c.nMonitorAfter);
        EXPECT_EQ(!warnings.str().empty(), c.bWarned) << warnings.str();
        // What the settings hold is shown as data.
        EXPECT_EQ(warnings.str().find('\x1b'), std::string::npos);
    }
}
