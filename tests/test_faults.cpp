// Faults of the machine rather than of a file: no OpenGL context to be had, no font to draw
// titles with, a setup file that cannot be written. The program says what is wrong, goes on
// with what it can do, and still closes when asked.
#include "app/resource.h"
#include "cli_support.h"
#include "frame_probe.h"
#include "headless_session.h"
#include "platform/headless/png_writer.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace
{
using cli::RunHalvren;
using cli::RunOptions;
using cli::RunResult;
using cli::Slurp;
using cli::TempDir;

// A display that has pixel formats but cannot make a rendering context on them.
class NoContextHost : public CHeadlessHost
{
public:
    explicit NoContextHost(const HeadlessOptions& options) : CHeadlessHost(options) {}
    GlContext* CreateContext() override { return nullptr; }
};

struct ContextFault
{
    const char* name;
    bool bNoFormats, bSetFails, bDescribeFails, bNoContext;
    const char* message; // the one message box, or nullptr for none
};

// Standard error captured from here on; given back when the test takes it, or when a failed
// assertion leaves the scope early, so that later tests are heard again.
class StderrCapture
{
public:
    StderrCapture() { ::testing::internal::CaptureStderr(); }
    ~StderrCapture()
    {
        if (!m_bTaken)
            ::testing::internal::GetCapturedStderr();
    }
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;
    std::string Take()
    {
        m_bTaken = true;
        return ::testing::internal::GetCapturedStderr();
    }

private:
    bool m_bTaken = false;
};

TEST(Faults, WithoutAnOpenGlContextTheWindowStillPaintsAndClosesOnEsc)
{
    const ContextFault faults[] = {
        {"no pixel format at all", true, false, false, false, "ChoosePixelFormat failed"},
        {"no format can be set or described", false, true, true, false,
         "SetPixelFormat failed (no OpenGL compatible video mode)"},
        {"a format that cannot be set", false, true, false, false,
         "SetPixelFormat failed (no OpenGL compatible video mode)"},
        {"a format, but no context on it", false, false, false, true, nullptr},
    };
    for (const ContextFault& f : faults)
    {
        SCOPED_TRACE(f.name);
        HeadlessOptions o;
        o.nScreenWidth = o.nClientWidth = 160;
        o.nScreenHeight = o.nClientHeight = 120;
        o.bNoPixelFormats = f.bNoFormats;
        o.bSetPixelFormatFails = f.bSetFails;
        o.bDescribeFailsAfterSetFails = f.bDescribeFails;
        auto host = f.bNoContext ? std::make_unique<NoContextHost>(o)
                                    : std::make_unique<CHeadlessHost>(o);
        StderrCapture capture;
        HeadlessSession s(std::move(host));
        ASSERT_TRUE(s.Started());
        CHalvrenView* v = s.View();
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->m_hRC, nullptr);

        // The messages of the failure, and no word about fonts: without a context there is
        // nothing to draw them with anyway.
        const auto& boxes = s.Host().MessageBoxes();
        if (f.message)
        {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].strText, f.message);
            EXPECT_EQ(boxes[0].nType, static_cast<UINT>(MB_OK));
        }
        else
        {
            EXPECT_TRUE(boxes.empty());
        }

        // The presentation goes on: ticks, a right click, keys; every paint swaps, with nothing
        // to show.
        s.Host().Tick(5);
        s.Host().MouseDown(80, 60, true);
        s.Host().MouseUp(80, 60, true);
        s.Host().Key(VK_RETURN);
        s.Host().Tick(5);
        const auto swaps = s.Host().SwapCount();
        v->Invalidate();
        s.Host().Pump();
        EXPECT_EQ(s.Host().SwapCount(), swaps + 1);
        EXPECT_FALSE(s.Host().LastFrame().bHasPixels);
        EXPECT_FALSE(s.Host().QuitPosted());

        // Esc closes the window as it always does.
        s.Host().Key(VK_ESCAPE);
        EXPECT_TRUE(s.Host().QuitPosted());
        const std::string said = capture.Take();
        EXPECT_EQ(said.find("font"), std::string::npos) << said;
    }
}

// Pixels lit in 'frame' (brightest channel above 40), as one flag a pixel.
std::vector<bool> Lit(const HeadlessFrame& frame)
{
    std::vector<bool> lit;
    for (int y = 0; y < frame.nHeight; ++y)
        for (int x = 0; x < frame.nWidth; ++x)
        {
            const auto c = frame.At(x, y);
            lit.push_back(std::max({c.r, c.g, c.b}) > 40);
        }
    return lit;
}

TEST(Faults, WithoutAnyFontTitlesAreLeftOutAfterOneWarning)
{
    TempDir t;
    // A font configuration that knows of no font at all.
    const std::string conf =
        t.Write("fonts.conf", "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM "
                              "\"fonts.dtd\">\n<fontconfig></fontconfig>\n");
    const std::string withFonts = t.Path() + "/with";
    const std::string without = t.Path() + "/without";
    ASSERT_EQ(mkdir(withFonts.c_str(), 0755), 0);
    ASSERT_EQ(mkdir(without.c_str(), 0755), 0);
    const RunResult normal = RunHalvren({"--render", withFonts, "--size", "320x240"}, RunOptions());
    RunOptions noFonts;
    noFonts.env = {{"FONTCONFIG_FILE", conf}};
    const RunResult bare = RunHalvren({"--render", without, "--size", "320x240"}, noFonts);
    ASSERT_EQ(normal.nExit, 0) << normal.strErr;
    ASSERT_EQ(bare.nExit, 0) << bare.strErr;

    // One warning, one line, and only when there is no font.
    EXPECT_EQ(normal.strErr.find("font"), std::string::npos) << normal.strErr;
    EXPECT_NE(bare.strErr.find("halvren: warning: no outline font"), std::string::npos)
        << bare.strErr;
    EXPECT_EQ(std::count(bare.strErr.begin(), bare.strErr.end(), '\n'), 1) << bare.strErr;

    // A title card holds only its title: nothing is left. A scene keeps every pixel of its
    // objects and loses only its pane titles.
    for (const char* name : {"title-1.png", "trial-01.png", "real-1.png"})
    {
        SCOPED_TRACE(name);
        HeadlessFrame a, b;
        std::string error;
        ASSERT_TRUE(ReadPng(withFonts + "/" + name, &a, nullptr, &error)) << error;
        ASSERT_TRUE(ReadPng(without + "/" + name, &b, nullptr, &error)) << error;
        const std::vector<bool> litA = Lit(a);
        const std::vector<bool> litB = Lit(b);
        ASSERT_EQ(litA.size(), litB.size());
        std::size_t nA = 0, nB = 0, nOnlyB = 0;
        for (std::size_t i = 0; i < litA.size(); ++i)
        {
            nA += litA[i];
            nB += litB[i];
            nOnlyB += litB[i] && !litA[i];
        }
        EXPECT_GT(nA, nB) << "the titles are gone";
        EXPECT_EQ(nOnlyB, 0u) << "nothing is drawn that the program with fonts does not draw";
        if (std::string(name) == "title-1.png")
        {
            EXPECT_EQ(nB, 0u);
        }
        else
        {
            EXPECT_GT(nB, nA / 4) << "the objects are still drawn";
        }
    }
}

struct WriteFault
{
    const char* name;
    std::string path;      // where Save writes
    rlim_t nFileSizeLimit; // RLIM_INFINITY: none
    std::string message;   // the message box
};

TEST(Faults, ASetupFileThatCannotBeWrittenLeavesNothingHalfWritten)
{
    TempDir t;
    // A setup file of the user's that a failed Save must leave as it was.
    const std::string kept = "kept.cfg";
    const std::string keptPath = t.Path() + "/" + kept;
    {
        TempDir scratch;
        const std::string script = scratch.Write("save.script", "file " + keptPath +
                                                                    "\ndialog press 3 1000=33\n"
                                                                    "command 32772\nclose\n");
        ASSERT_EQ(RunHalvren({"--script", script, "--size", "64x48"}, RunOptions()).nExit, 0);
    }
    const std::string keptBytes = Slurp(keptPath);
    ASSERT_FALSE(keptBytes.empty());
    ASSERT_EQ(mkdir((t.Path() + "/folder.cfg").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((t.Path() + "/locked").c_str(), 0555), 0);

    std::vector<WriteFault> faults = {
        {"the file may grow to 30 bytes only", keptPath, 30,
         "cannot save " + keptPath + ": " + std::strerror(EFBIG)},
        {"a folder of that name", t.Path() + "/folder.cfg", RLIM_INFINITY,
         "cannot save " + t.Path() + "/folder.cfg: " + std::strerror(EISDIR)},
        {"no such folder", t.Path() + "/none/x.cfg", RLIM_INFINITY,
         "cannot save " + t.Path() + "/none/x.cfg: " + std::strerror(ENOENT)},
    };
    // Permission bits do not stop root.
    if (geteuid() != 0)
        faults.push_back({"a folder without write permission", t.Path() + "/locked/x.cfg",
                          RLIM_INFINITY,
                          "cannot save " + t.Path() + "/locked/x.cfg: " + std::strerror(EACCES)});

    const std::set<std::string> before = t.Files();
    for (const WriteFault& f : faults)
    {
        SCOPED_TRACE(f.name);
        TempDir scratch; // the script lives elsewhere, so the folder's listing is the files
        const std::string script = scratch.Write(
            "save.script", "file " + f.path + "\ndialog press 3 1000=40\ncommand 32772\nclose\n");
        RunOptions options;
        const rlim_t nLimit = f.nFileSizeLimit;
        options.beforeExec = [nLimit]()
        {
            if (nLimit == RLIM_INFINITY)
                return;
            // Past the limit a write fails with EFBIG instead of ending the program.
            signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{nLimit, nLimit};
            setrlimit(RLIMIT_FSIZE, &limit);
        };
        const RunResult r = RunHalvren({"--script", script, "--size", "64x48"}, options);
        EXPECT_EQ(r.nExit, 0) << r.strErr;
        EXPECT_EQ(r.strOut, "[Halvren] " + f.message + "\n");
        EXPECT_EQ(t.Files(), before) << "no partial file is left beside the others";
        EXPECT_EQ(Slurp(keptPath), keptBytes) << "the file that was there is untouched";
        EXPECT_TRUE(t.Files("/folder.cfg").empty());
    }
}
} // namespace
