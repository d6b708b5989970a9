// The help overlay (F1, ?) over a trial example and the screenshot key (F12), on the headless
// host: what the overlay changes in the frame, how big its text is, how it goes away; where the
// screenshot goes, what it holds, and what happens when it cannot be written.
#include "cli_support.h"
#include "headless_session.h"
#include "platform/picture_file.h"
#include "presentation/setup_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <regex>

namespace
{
HeadlessOptions Screen(int cx, int cy)
{
    HeadlessOptions o;
    o.nScreenWidth = o.nClientWidth = cx;
    o.nScreenHeight = o.nClientHeight = cy;
    return o;
}

// A session on the first trial example, its frame painted.
void ShowFirstTrial(HeadlessSession& s)
{
    s.View()->m_nMode = MODE_TITLE_1;
    s.Host().MouseDown(10, 10, true);
    s.Host().MouseUp(10, 10, true);
    ASSERT_EQ(s.View()->m_nMode, MODE_SET_1);
    s.Host().Tick();
}

// The same colour at every pixel (a PNG keeps no alpha).
bool SamePixels(const HeadlessFrame& a, const HeadlessFrame& b)
{
    if (a.nWidth != b.nWidth || a.nHeight != b.nHeight)
        return false;
    for (int y = 0; y < a.nHeight; ++y)
        for (int x = 0; x < a.nWidth; ++x)
        {
            const auto p = a.At(x, y);
            const auto q = b.At(x, y);
            if (p.r != q.r || p.g != q.g || p.b != q.b)
                return false;
        }
    return true;
}

bool Inside(const RECT& rc, int x, int y)
{
    return x >= rc.left && x < rc.right && y >= rc.top && y < rc.bottom;
}

// The rows of the box that hold text (a channel above 180: the box and what shows through it
// stay darker), grouped into bands of consecutive rows: one band a line of text.
struct Band
{
    int top, bottom;
};
std::vector<Band> TextBands(const HeadlessFrame& f, const RECT& rc)
{
    std::vector<Band> bands;
    bool bIn = false;
    for (int y = rc.top; y < rc.bottom; ++y)
    {
        bool bText = false;
        for (int x = rc.left; x < rc.right && !bText; ++x)
        {
            const auto c = f.At(x, y);
            bText = std::max({c.r, c.g, c.b}) > 180;
        }
        if (bText && !bIn)
            bands.push_back(Band{y, y});
        if (bText)
            bands.back().bottom = y;
        bIn = bText;
    }
    return bands;
}

// The distance between the tops of successive lines, on average.
double LinePitch(const std::vector<Band>& bands)
{
    if (bands.size() < 2)
        return 0.0;
    return static_cast<double>(bands.back().top - bands.front().top) / (bands.size() - 1);
}
} // namespace

TEST(HelpOverlay, ChangesOnlyItsBoxAndGoesAwayWithoutATrace)
{
    HeadlessSession s(Screen(1024, 768));
    ShowFirstTrial(s);
    CHalvrenView* v = s.View();
    const HeadlessFrame before = s.Host().LastFrame();
    EXPECT_FALSE(v->m_bHelpShown) << "the help showed by itself";

    struct Case
    {
        const char* pszWhat;
        UINT nShowKey;
        bool bShift;
        UINT nHideKey;
        bool bHideShift;
    };
    const Case cases[] = {
        {"F1, then F1", VK_F1, false, VK_F1, false},
        {"?, then ?", VK_OEM_2, true, VK_OEM_2, true},
        {"F1, then Esc", VK_F1, false, VK_ESCAPE, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszWhat);
        KeyModifiers show;
        show.bShift = c.bShift;
        s.Host().Key(c.nShowKey, show);
        ASSERT_TRUE(v->m_bHelpShown);
        const HeadlessFrame with = s.Host().LastFrame();
        const RECT rc = v->HelpOverlayRect();
        int nChanged = 0;
        int nOutside = 0;
        for (int y = 0; y < with.nHeight; ++y)
            for (int x = 0; x < with.nWidth; ++x)
            {
                const auto a = before.At(x, y);
                const auto b = with.At(x, y);
                if (a.r != b.r || a.g != b.g || a.b != b.b)
                {
                    ++nChanged;
                    nOutside += Inside(rc, x, y) ? 0 : 1;
                }
            }
        EXPECT_EQ(nOutside, 0) << "pixels changed outside the box";
        // The box covers its whole rectangle: over the black background, every pixel shows it.
        EXPECT_GT(nChanged, (rc.right - rc.left) * (rc.bottom - rc.top) / 2);

        KeyModifiers hide;
        hide.bShift = c.bHideShift;
        s.Host().Key(c.nHideKey, hide);
        ASSERT_NE(s.View(), nullptr) << "the key that hides the help ended the program";
        EXPECT_FALSE(s.Host().QuitPosted());
        EXPECT_FALSE(v->m_bHelpShown);
        EXPECT_TRUE(SamePixels(s.Host().LastFrame(), before)) << "the frame is not as before";
        // The timer's next frame too.
        s.Host().Tick();
        EXPECT_TRUE(SamePixels(s.Host().LastFrame(), before));
    }

    // Without the help, Esc ends the program as ever.
    s.Host().Key(VK_ESCAPE);
    EXPECT_EQ(s.View(), nullptr);
}

TEST(HelpOverlay, LinesAreAboutTwoPercentOfTheScreenWhateverTheSetUp)
{
    // Two set-ups that make the presentation's pictures differ in size, on screens of the same
    // pixels: the help's text is the same size on both. On a second screen size the lines
    // follow its height.
    struct Case
    {
        const char* pszWhat;
        int cx, cy;
        double dScreenWidthCm, dScreenHeightCm;
        float fViewDistanceCm;
    };
    const Case cases[] = {
        {"1024 x 768, the default set-up", 1024, 768, 28.7, 21.6, 100.0f},
        {"1024 x 768, a large screen seen from near", 1024, 768, 60.0, 45.0, 50.0f},
        {"1920 x 1080, a large screen seen from near", 1920, 1080, 60.0, 34.0, 50.0f},
    };
    std::vector<double> pitches;
    std::vector<RECT> boxes;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszWhat);
        HeadlessSession s(Screen(c.cx, c.cy));
        CHalvrenView* v = s.View();
        SetupValues setup = v->CurrentSetup();
        setup.dScreenWidthCm = c.dScreenWidthCm;
        setup.dScreenHeightCm = c.dScreenHeightCm;
        setup.fViewDistanceCm = c.fViewDistanceCm;
        v->ApplyParameters(setup);
        ShowFirstTrial(s);
        s.Host().Key(VK_F1);
        const RECT rc = v->HelpOverlayRect();
        const std::vector<Band> bands = TextBands(s.Host().LastFrame(), rc);
        // The heading and thirteen lines, each its own band: no line runs into the next.
        ASSERT_EQ(bands.size(), 14u);
        const double dPitch = LinePitch(bands);
        EXPECT_NEAR(dPitch, 0.02 * c.cy, 0.003 * c.cy);
        for (const Band& b : bands)
        {
            // Tall enough to read: capitals of at least 7 pixels at 768 lines.
            EXPECT_GE(b.bottom - b.top + 1, 0.009 * c.cy);
            EXPECT_LT(b.bottom - b.top + 1, dPitch);
        }
        pitches.push_back(dPitch);
        boxes.push_back(rc);
    }
    EXPECT_EQ(pitches[0], pitches[1]);
    EXPECT_EQ(boxes[0].left, boxes[1].left);
    EXPECT_EQ(boxes[0].bottom, boxes[1].bottom);
    EXPECT_GT(pitches[2], pitches[1]);
}

namespace
{
// The environment of a test of where pictures go: HOME and XDG_CONFIG_HOME in a scratch folder,
// XDG_PICTURES_DIR as given (unset when null); restored afterwards.
class PicturesEnvironment
{
public:
    PicturesEnvironment(const std::string& home, const char* pszPictures)
    {
        Save("HOME");
        Save("XDG_CONFIG_HOME");
        Save("XDG_PICTURES_DIR");
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
        if (pszPictures)
            setenv("XDG_PICTURES_DIR", pszPictures, 1);
        else
            unsetenv("XDG_PICTURES_DIR");
    }
    ~PicturesEnvironment()
    {
        for (const auto& [name, value] : m_saved)
            if (value.first)
                setenv(name.c_str(), value.second.c_str(), 1);
            else
                unsetenv(name.c_str());
    }

private:
    void Save(const char* pszName)
    {
        const char* p = std::getenv(pszName);
        m_saved.emplace_back(pszName, std::make_pair(p != nullptr, p ? std::string(p) : ""));
    }
    std::vector<std::pair<std::string, std::pair<bool, std::string>>> m_saved;
};
} // namespace

TEST(Screenshot, PicturesFolderComesFromTheUserDirs)
{
    cli::TempDir t;
    const std::string home = t.Path();
    struct Case
    {
        const char* pszWhat;
        const char* pszEnv;      // XDG_PICTURES_DIR, or null
        const char* pszUserDirs; // the user-dirs file, or null for none
        std::string expected;
    };
    const Case cases[] = {
        {"nothing set", nullptr, nullptr, home + "/Pictures"},
        {"the user-dirs file, $HOME", nullptr,
         "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
         "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
         home + "/Bilder"},
        {"the user-dirs file, absolute", nullptr, "XDG_PICTURES_DIR=\"/srv/pics/\"\n", "/srv/pics"},
        {"the home folder itself: none set", nullptr, "XDG_PICTURES_DIR=\"$HOME/\"\n",
         home + "/Pictures"},
        {"a line that is no setting", nullptr, "XDG_PICTURES_DIR=$(rm -rf ~)\n",
         home + "/Pictures"},
        {"the environment first", "/data/shots", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
         "/data/shots"},
        {"a relative environment value is not taken", "shots", nullptr, home + "/Pictures"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszWhat);
        PicturesEnvironment env(home, c.pszEnv);
        std::system(("rm -rf '" + home + "/.config'").c_str());
        if (c.pszUserDirs)
        {
            std::system(("mkdir -p '" + home + "/.config'").c_str());
            t.Write(".config/user-dirs.dirs", c.pszUserDirs);
        }
        EXPECT_EQ(PicturesFolder(), c.expected);
    }
}

TEST(Screenshot, F12SavesThePresentationsOwnFrameWithItsGeometry)
{
    cli::TempDir t;
    PicturesEnvironment env(t.Path(), nullptr);
    HeadlessSession s(Screen(800, 600));
    ShowFirstTrial(s);
    CHalvrenView* v = s.View();
    const HeadlessFrame frame = s.Host().LastFrame();
    const PngText described = v->DescribeFrame();

    // With the help up: the picture is the frame without it, and the screen keeps the help.
    s.Host().Key(VK_F1);
    const HeadlessFrame withHelp = s.Host().LastFrame();
    // Two presses before the next paint (a quick double press) still make two files.
    s.App().OnKeyDown(VK_F12, KeyModifiers(), 1);
    s.App().OnKeyDown(VK_F12, KeyModifiers(), 1);
    s.Host().Pump();
    s.Host().KeyUp(VK_F12);
    EXPECT_TRUE(v->m_bHelpShown);
    EXPECT_TRUE(SamePixels(s.Host().LastFrame(), withHelp));
    EXPECT_TRUE(s.Host().MessageBoxes().empty());

    const std::string folder = t.Path() + "/Pictures/Halvren";
    const std::set<std::string> files = t.Files("/Pictures/Halvren");
    ASSERT_EQ(files.size(), 2u) << "two presses in the same second make two files";
    const std::regex name(R"(trial-01_\d{4}-\d\d-\d\d_\d{6}(-2)?\.png)");
    for (const std::string& file : files)
    {
        SCOPED_TRACE(file);
        EXPECT_TRUE(std::regex_match(file, name));
        HeadlessFrame saved;
        PngText text;
        std::string error;
        ASSERT_TRUE(ReadPng(folder + "/" + file, &saved, &text, &error)) << error;
        EXPECT_TRUE(SamePixels(saved, frame)) << "the picture is not the frame";
        EXPECT_EQ(text, described);
    }
}

TEST(Screenshot, AFolderThatCannotBeWrittenSaysSoAndChangesNothing)
{
    cli::TempDir t;
    // The pictures "folder" is a file: no folder can be made there, whoever runs the test.
    const std::string notAFolder = t.Write("file", "keep");
    PicturesEnvironment env(t.Path(), notAFolder.c_str());
    HeadlessSession s(Screen(640, 480));
    ShowFirstTrial(s);
    s.Host().Key(VK_F12);
    ASSERT_EQ(s.Host().MessageBoxes().size(), 1u);
    EXPECT_NE(s.Host().MessageBoxes()[0].strText.find(notAFolder), std::string::npos)
        << s.Host().MessageBoxes()[0].strText;
    EXPECT_EQ(cli::Slurp(notAFolder), "keep");
    EXPECT_EQ(t.Files(), (std::set<std::string>{"file"}));
    // The program goes on.
    ASSERT_NE(s.View(), nullptr);
    s.Host().MouseDown(10, 10, true);
    s.Host().MouseUp(10, 10, true);
    EXPECT_EQ(s.View()->m_nTrial, 1);
}
