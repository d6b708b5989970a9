// An hour of presentation without a display: 36 000 timer ticks of a recovery example turning
// by itself, a drag every 300 ticks, and 1 000 File > Opens, good and refused files in turn.
// The memory stays flat, nothing leaks (the sanitizer build checks that at exit), and the two
// rotation matrices stay finite rotations: they are only ever multiplied, never made orthonormal
// again, so their rounding drift is measured and reported.
//
// The view paints every tick through the real scene and OpenGL, on a client area of 160 x 120.
// Even so the hour takes over a minute (the cost is in the software renderer's work per pane,
// not in pixels), so it runs on its own rather than with every build: the test is skipped unless
// HALVREN_SOAK is set, which the CTest test "soak" does (ctest -C soak -L soak; .ci/run runs it
// in the normal and in the sanitizer build, where LeakSanitizer checks that nothing leaked).
// The figures go to standard output and into the test's XML properties.
#include "cli_support.h"
#include "headless_session.h"
#include "presentation/start_options.h"
#include "presentation/subject_dialog.h"
#include "presentation/trial_file.h"
#include "presentation/trial_record.h"
#include "scenes/data/built_in_trials.h"

#include <gtest/gtest.h>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define HALVREN_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HALVREN_UNDER_ASAN 1
#endif
#endif

namespace
{
constexpr int TICKS = 36000;           // an hour of 100 ms ticks
constexpr int OPENS = 1000;            // File > Opens, every TICKS / OPENS ticks
constexpr int DRAG_EVERY = 300;        // ticks between drags
constexpr int WARM_UP_OPENS = 20;      // the memory is first measured after these
constexpr int CHECKPOINT_TICKS = 6000; // the drift is sampled every ten minutes

// This process's resident memory, in KiB.
long ResidentKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return 0;
}

// Bytes the C heap has handed out and not had back.
long HeapInUse()
{
    return static_cast<long>(mallinfo2().uordblks);
}

// How far R is from a rotation: the largest element of R^T R - I, and |det R - 1|.
struct Drift
{
    double dOrthonormal = 0.0;
    double dDeterminant = 0.0;
};

Drift DriftOf(const CMatrix3& r)
{
    Drift d;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
        {
            double dot = 0.0;
            for (int k = 0; k < 3; ++k)
                dot += r.m[k][i] * r.m[k][j];
            d.dOrthonormal = std::max(d.dOrthonormal, std::fabs(dot - (i == j ? 1.0 : 0.0)));
        }
    const double det = r.m[0][0] * (r.m[1][1] * r.m[2][2] - r.m[1][2] * r.m[2][1]) -
                       r.m[0][1] * (r.m[1][0] * r.m[2][2] - r.m[1][2] * r.m[2][0]) +
                       r.m[0][2] * (r.m[1][0] * r.m[2][1] - r.m[1][1] * r.m[2][0]);
    d.dDeterminant = std::fabs(det - 1.0);
    return d;
}

bool Finite(const CMatrix3& r)
{
    for (const auto& row : r.m)
        for (double x : row)
            if (!std::isfinite(x))
                return false;
    return true;
}

// A left drag of 15 pixels right and 10 down from the centre of object nObject's rectangle.
void Drag(CHeadlessHost& b, const CHalvrenView& v, int nObject)
{
    const RECT& rc = v.m_rcObject[nObject];
    const int x = (rc.left + rc.right) / 2;
    const int y = (rc.top + rc.bottom) / 2;
    b.MouseDown(x, y);
    for (int k = 1; k <= 5; ++k)
        b.MouseMove(x + 3 * k, y + 2 * k);
    b.MouseUp(x + 15, y + 10);
}

TEST(Soak, AnHourOfPresentationWithAThousandOpens)
{
    if (!std::getenv("HALVREN_SOAK"))
        GTEST_SKIP() << "the hour-long soak runs on its own: ctest -C soak -L soak";
    cli::TempDir t;
    const std::string good =
        t.Write("good.tvl",
                FormatTrialFile(std::vector<TrialRecord>(BUILT_IN_TRIALS, BUILT_IN_TRIALS + 3)));
    const std::string goodText = FormatTrialFile({BUILT_IN_TRIALS[4]});
    const std::vector<std::string> refused = {
        t.Write("cut.tvl", goodText.substr(0, goodText.rfind(' '))),
        t.Write("word.tvl", goodText + "4 nan"), t.Path() + "/missing.tvl",
        t.Path(), // a folder
    };

    struct Reset
    {
        ~Reset() { TestStartOptions() = StartOptions(); }
    } reset;
    TestStartOptions().bDemo1 = true;
    // Every good file begins a recorded session. Syncing its rows to a disk would make the soak
    // a benchmark of the disk, so the sessions go to memory where the machine has a tmpfs.
    struct SessionFolder
    {
        std::string path;
        SessionFolder()
        {
            char shm[] = "/dev/shm/halvren-soak-XXXXXX";
            path = mkdtemp(shm) ? shm : "";
        }
        ~SessionFolder()
        {
            if (!path.empty())
                std::system(("rm -rf '" + path + "'").c_str());
        }
    } sessions;
    TestStartOptions().strDataFolder =
        sessions.path.empty() ? t.Path() + "/sessions" : sessions.path;
    HeadlessOptions o;
    o.nScreenWidth = o.nClientWidth = 160;
    o.nScreenHeight = o.nClientHeight = 120;
    HeadlessSession s(o);
    CHeadlessHost& b = s.Host();
    CHalvrenView* v = s.View();
    ASSERT_NE(v, nullptr);

    // From the first card into the first example of the built-in list, turning.
    b.MouseDown(80, 60, true);
    b.MouseUp(80, 60, true);
    ASSERT_EQ(v->m_nMode, MODE_SET_1);
    b.Key(VK_RETURN);
    ASSERT_TRUE(v->m_bAutoRotate);

    const auto paintsBefore = b.PaintCount();
    long nRssStart = 0, nHeapStart = 0;
    Drift worst[2];
    std::string checkpoints;
    int nTick = 0;
    int nRefusals = 0;
    for (int nOpen = 0; nOpen < OPENS; ++nOpen)
    {
        for (int k = 0; k < TICKS / OPENS; ++k)
        {
            b.Tick();
            if (++nTick % DRAG_EVERY == 0)
                Drag(b, *v, (nTick / DRAG_EVERY) % 2);
            if (nTick % CHECKPOINT_TICKS == 0)
            {
                char line[160];
                const Drift d0 = DriftOf(v->m_matObjectRot[0]);
                const Drift d1 = DriftOf(v->m_matObjectRot[1]);
                std::snprintf(line, sizeof line,
                              "  tick %5d: |R^T R - I| %.3g and %.3g, |det R - 1| %.3g and "
                              "%.3g, RSS %ld KiB\n",
                              nTick, d0.dOrthonormal, d1.dOrthonormal, d0.dDeterminant,
                              d1.dDeterminant, ResidentKb());
                checkpoints += line;
            }
        }
        const std::size_t nBoxes = b.MessageBoxes().size();
        if (nOpen % 2 == 0)
        {
            b.QueueDialogAnswer(
                [](CDialog& dialog, CDialogControls& controls)
                {
                    controls.SetText(IDC_SUBJECT_ID, "soak");
                    dialog.OnDialogCommand(IDC_SUBJECT_OK);
                });
            b.QueueFileAnswer(good);
        }
        else
            b.QueueFileAnswer(refused[static_cast<std::size_t>(nOpen / 2) % refused.size()]);
        // The drift check follows one pair of rotations through the whole hour: what a good
        // file's first trial sets back to its start is carried over the opening.
        const CMatrix3 rotations[2] = {v->m_matObjectRot[0], v->m_matObjectRot[1]};
        b.Command(ID_FILE_OPEN);
        ASSERT_EQ(v->m_nMode, MODE_SET_1);
        if (nOpen % 2 == 0)
        {
            ASSERT_EQ(b.MessageBoxes().size(), nBoxes) << "open " << nOpen;
            ASSERT_EQ(v->m_arrTrials.size(), 3u);
            // The file's first trial is shown standing still; Enter sets it turning again.
            ASSERT_EQ(v->m_nTrial, 0);
            ASSERT_FALSE(v->m_bAutoRotate);
            b.Key(VK_RETURN);
            v->m_matObjectRot[0] = rotations[0];
            v->m_matObjectRot[1] = rotations[1];
        }
        else
        {
            // A refused file changes nothing: the objects go on turning.
            ASSERT_EQ(b.MessageBoxes().size(), nBoxes + 1) << "open " << nOpen;
            ++nRefusals;
        }
        ASSERT_TRUE(v->m_bAutoRotate);
        if (nOpen + 1 == WARM_UP_OPENS)
        {
            nRssStart = ResidentKb();
            nHeapStart = HeapInUse();
        }
        for (int i = 0; i < 2; ++i)
        {
            ASSERT_TRUE(Finite(v->m_matObjectRot[i])) << "after tick " << nTick;
            const Drift d = DriftOf(v->m_matObjectRot[i]);
            worst[i].dOrthonormal = std::max(worst[i].dOrthonormal, d.dOrthonormal);
            worst[i].dDeterminant = std::max(worst[i].dDeterminant, d.dDeterminant);
        }
    }
    const long nRssEnd = ResidentKb();
    const long nHeapEnd = HeapInUse();
    EXPECT_EQ(nTick, TICKS);
    EXPECT_EQ(nRefusals, OPENS / 2);
    // One session (a table and its facts) for every good file; the last one is still open.
    std::size_t nSessionFiles = 0;
    if (DIR* d = opendir(TestStartOptions().strDataFolder.c_str()))
    {
        while (dirent* e = readdir(d))
            nSessionFiles += e->d_name[0] != '.';
        closedir(d);
    }
    EXPECT_EQ(nSessionFiles, static_cast<std::size_t>(OPENS));
    EXPECT_GE(b.PaintCount() - paintsBefore, static_cast<std::uint64_t>(TICKS));
    EXPECT_TRUE(b.LastFrame().bHasPixels);

    // Still rotations: after an hour of products, the drift is far below anything a viewer
    // could see (a part in a billion).
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_LT(worst[i].dOrthonormal, 1e-9) << "object " << i;
        EXPECT_LT(worst[i].dDeterminant, 1e-9) << "object " << i;
    }

    std::printf("soak: %d ticks, %d opens (%d refused), %llu paints\n"
                "  resident memory %ld KiB after %d opens, %ld KiB at the end (%+ld KiB)\n"
                "  heap in use %ld bytes after %d opens, %ld at the end (%+ld)\n"
                "  largest drift from a rotation: |R^T R - I| %.3g and %.3g, |det R - 1| %.3g "
                "and %.3g\n%s",
                nTick, OPENS, nRefusals,
                static_cast<unsigned long long>(b.PaintCount() - paintsBefore), nRssStart,
                WARM_UP_OPENS, nRssEnd, nRssEnd - nRssStart, nHeapStart, WARM_UP_OPENS, nHeapEnd,
                nHeapEnd - nHeapStart, worst[0].dOrthonormal, worst[1].dOrthonormal,
                worst[0].dDeterminant, worst[1].dDeterminant, checkpoints.c_str());
    RecordProperty("rss_start_kib", std::to_string(nRssStart));
    RecordProperty("rss_end_kib", std::to_string(nRssEnd));
    RecordProperty("heap_start_bytes", std::to_string(nHeapStart));
    RecordProperty("heap_end_bytes", std::to_string(nHeapEnd));

#ifndef HALVREN_UNDER_ASAN
    // Flat. What the hour adds by right is the host's own record of the 1 000 file dialogs,
    // 500 message boxes and 500 subject dialogs it was asked for (some 350 kB), and the software
    // renderer holds a buffer of 1 MiB at some ticks and not at others. A leak of 100 bytes a
    // paint would add 3.6 MB. Smaller leaks are LeakSanitizer's to find (the sanitizer build
    // runs this test too, without these two checks: its allocator keeps freed memory a while).
    EXPECT_LT(nHeapEnd - nHeapStart, 4L << 20) << "the heap grew";
    EXPECT_LT(nRssEnd - nRssStart, 16L << 10) << "resident memory grew (KiB)";
#endif
}
} // namespace
