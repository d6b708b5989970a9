// Installing trial lists through the view on the headless host: the built-in set at start,
// File > Open with its file dialog and subject dialog, refusals that change nothing, side flags.
#include "headless_session.h"
#include "trial_support.h"
#include "presentation/start_options.h"
#include "presentation/subject_dialog.h"
#include "presentation/random.h"
#include "presentation/trial_file.h"
#include "scenes/data/built_in_trials.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <unistd.h>

namespace
{
// Holds one file on disk for the lifetime of the object. The path is handed out by Path() and
// stops existing when the object goes out of scope, so a TempFile has to outlive each Open that
// reads it.
class TempFile
{
public:
    explicit TempFile(const std::string& contents)
    {
        // mkstemps overwrites the X characters in place, so this must be a writable array and not
        // a pointer to a literal. The 4 passed with it is the length of the ".tvl" suffix that has
        // to stay unchanged after them.
        char path[] = "/tmp/halvren-trials-XXXXXX.tvl";
        const int fd = mkstemps(path, 4);
        m_path = path;
        // The descriptor only serves to reserve the unique name. The text is written through a
        // stream that opens the same path again.
        if (fd >= 0)
            close(fd);
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the contents are on disk before the constructor returns. Binary mode keeps the bytes
        // exactly as the test gave them.
        std::ofstream(m_path, std::ios::binary) << contents;
    }
    ~TempFile() { std::remove(m_path.c_str()); }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

TEST(TrialList, StartUpInstallsTheBuiltInSet)
{
    HeadlessSession s;
    CHalvrenView* v = s.View();
    ASSERT_NE(v, nullptr);
    ASSERT_EQ(v->m_arrTrials.size(), 18u);
    // The comparison is between addresses: the view's list points straight at the static records
    // and holds no copies of them.
    for (int i = 0; i < 18; ++i)
        EXPECT_EQ(v->m_arrTrials[static_cast<std::size_t>(i)], &BUILT_IN_TRIALS[i]);
    EXPECT_EQ(v->m_strSubject, "anonymous");
    EXPECT_FALSE(v->m_bRandomSides);
    // Fatal on purpose, because the loop after it reads through the pointer.
    ASSERT_NE(v->m_pnSideFlags, nullptr);
    for (int i = 0; i < 18; ++i)
        EXPECT_EQ(v->m_pnSideFlags[i], 1);
    EXPECT_EQ(v->m_nTrial, 0);
    EXPECT_TRUE(v->m_bDragEnabled);
    EXPECT_TRUE(s.Host().DialogsShown().empty()); // no subject dialog for the built-in set
}

TEST(TrialList, OpenAGoodFileReplacesTheList)
{
    HeadlessSession s;
    CHalvrenView* v = s.View();
    // A start-up session already has trial 0, so a nonzero value is planted to make the reset to 0
    // visible after the open.
    v->m_nTrial = 5;
    const int mode = v->m_nMode;
    TempFile file(TrialsText(3));
    // Filled in by the queued answer, which runs while the subject dialog is up inside Open. It
    // records the loading flag at that moment, when the test itself has no control.
    bool bLoadingWhileAsked = false;
    // Queued before Open because the dialog is asked and answered within that call. The answer
    // works the controls as a user would: it types an ID, clears the check box and presses the OK
    // button.
    s.Host().QueueDialogAnswer([&](CDialog& dialog, CDialogControls& controls) {
        bLoadingWhileAsked = v->m_bLoading;
        controls.SetText(IDC_SUBJECT_ID, "S07");
        controls.SetCheck(IDC_RANDOM_POSITION, 0);
        dialog.OnDialogCommand(IDC_SUBJECT_OK);
    });
    Open(s, file.Path());
    ASSERT_EQ(s.Host().FileDialogs().size(), 1u);
    const FileDialogRequest& request = s.Host().FileDialogs()[0];
    EXPECT_TRUE(request.bOpen);
    EXPECT_EQ(request.strDefExt, "tvl");
    EXPECT_EQ(request.strFilter, "Torvale (*.tvl)|*.tvl|Halvren examples (*.hvx)|*.hvx|All Files (*.*)|*.*||");
    EXPECT_EQ(request.dwFlags, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT);
    ASSERT_EQ(v->m_arrTrials.size(), 3u);
    // The generated records are tagged from 1000 upwards, so index 2 of a three-record file
    // carries 1002. This shows that the order in the file is kept.
    EXPECT_EQ(v->m_arrTrials[2]->nTag, 1002);
    EXPECT_DOUBLE_EQ(v->m_arrTrials[1]->vOriginal[5].x, BUILT_IN_TRIALS[1].vOriginal[5].x);
    EXPECT_TRUE(bLoadingWhileAsked);
    EXPECT_FALSE(v->m_bLoading);
    EXPECT_EQ(v->m_strSubject, "S07");
    EXPECT_FALSE(v->m_bRandomSides);
    EXPECT_EQ(v->m_nTrial, 0);
    // Checks the test's own premise: if the session had already been in this mode, the next
    // expectation would prove nothing about the open.
    EXPECT_NE(mode, MODE_SET_1);
    EXPECT_EQ(v->m_nMode, MODE_SET_1); // the file's first trial is on the screen
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(v->m_pnSideFlags[i], 1);
    EXPECT_TRUE(v->m_bDragEnabled);
    EXPECT_TRUE(s.Host().IsFullScreen());

    // A second file frees the first's records; the built-in ones were never freed.
    TempFile second(TrialsText(2));
    s.Host().QueueDialogAnswer(Subject("S08", false));
    Open(s, second.Path());
    ASSERT_EQ(v->m_arrTrials.size(), 2u);
    EXPECT_EQ(v->m_strSubject, "S08");
    EXPECT_EQ(BUILT_IN_TRIALS[0].nTag, 4); // still there and intact
}

struct RefusalCase
{
    const char* name;
    std::string contents; // empty name: the path does not exist
    // Only the beginning of the message is fixed here; the path is looked for separately, since a
    // temporary file's name differs on each run.
    const char* messageStart;
};

TEST(TrialList, AFileThatCannotBeUsedChangesNothing)
{
    // Two of the rows hold complete records before the damage, so they show that a file is taken
    // as a whole or not at all: the good records at its front must not reach the list.
    const RefusalCase cases[] = {
        {"missing", "", "cannot open - /tmp/halvren-no-such-dir/none.tvl"},
        {"malformed", TrialsText(2) + " 5 1.0 x", "cannot read - "},
        {"cut short", TrialsText(1) + " 7 1 2 3", "cannot read - "},
        {"empty", "  \n", "cannot read - "},
    };
    for (const RefusalCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        HeadlessSession s;
        CHalvrenView* v = s.View();
        // Nonzero, so that a refusal which still reset the trial number would be noticed.
        v->m_nTrial = 4;
        const std::vector<const TrialRecord*> before = v->m_arrTrials;
        // The address is kept, not the values. Even a new array with identical flags would count
        // as a change.
        const std::int32_t* pFlags = v->m_pnSideFlags;
        TempFile file(c.contents);
        // The row's name, not its empty contents, selects the path that does not exist. The
        // temporary file is created for that row too and simply goes unused.
        const std::string path =
            std::string(c.name) == "missing" ? "/tmp/halvren-no-such-dir/none.tvl" : file.Path();
        Open(s, path);
        ASSERT_EQ(s.Host().MessageBoxes().size(), 1u);
        const std::string& text = s.Host().MessageBoxes()[0].strText;
        // rfind with start position 0 can match only at the very beginning, so this is a prefix
        // test that returns 0 on success and npos otherwise.
        EXPECT_EQ(text.rfind(c.messageStart, 0), 0u) << text;
        EXPECT_NE(text.find(path), std::string::npos) << text;
        EXPECT_EQ(s.Host().MessageBoxes()[0].strCaption, "Halvren");
        // Only these two files fail partway through their data, so only their messages are
        // expected to speak of a record.
        if (std::string(c.name) == "malformed" || std::string(c.name) == "cut short")
        {
            EXPECT_NE(text.find("record"), std::string::npos) << text;
        }
        EXPECT_EQ(v->m_arrTrials, before);
        EXPECT_EQ(v->m_pnSideFlags, pFlags);
        EXPECT_EQ(v->m_nTrial, 4);
        EXPECT_EQ(v->m_strSubject, "anonymous");
        EXPECT_TRUE(s.Host().DialogsShown().empty()); // no subject dialog
    }
}

TEST(TrialList, CancelledFileDialogChangesNothing)
{
    HeadlessSession s;
    CHalvrenView* v = s.View();
    const auto before = v->m_arrTrials;
    Open(s, ""); // cancel
    EXPECT_EQ(v->m_arrTrials, before);
    EXPECT_TRUE(s.Host().MessageBoxes().empty());
}

TEST(TrialList, SubjectDialogEndings)
{
    struct Case
    {
        const char* name;
        // A null answer means nothing is queued for the dialog, which stands for closing it
        // without pressing a button.
        DialogAnswer answer;
        const char* subject;
        bool bRandom;
    };
    // The Esc row types an ID and clears the check box before cancelling, so it shows that both
    // entries are thrown away. An empty ID confirmed with OK is kept as empty and does not turn
    // into "anonymous".
    const Case cases[] = {
        {"OK with an empty edit", Subject("", false), "", false},
        {"Enter ends as OK", Subject("P1", true, IDOK), "P1", true},
        {"Esc gives anonymous and random sides", Subject("typed", false, IDCANCEL), "anonymous", true},
        {"no answer (closed)", nullptr, "anonymous", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        HeadlessSession s;
        TempFile file(TrialsText(2));
        if (c.answer)
            s.Host().QueueDialogAnswer(c.answer);
        Open(s, file.Path());
        ASSERT_EQ(s.Host().DialogsShown().size(), 1u);
        EXPECT_EQ(s.Host().DialogsShown()[0], "Dialog");
        EXPECT_EQ(s.View()->m_strSubject, c.subject);
        EXPECT_EQ(s.View()->m_bRandomSides, c.bRandom);
    }
}

TEST(TrialList, RandomSidesFollowTheSeed)
{
    TempFile file(TrialsText(200));
    std::vector<int> first;
    for (int run = 0; run < 2; ++run)
    {
        // Set before the session is constructed, and set again in each pass because the options
        // are put back to their defaults at the end of it.
        TestStartOptions().bSeedGiven = true;
        TestStartOptions().nSeed = 12345;
        HeadlessSession s;
        s.Host().QueueDialogAnswer(Subject("R", true));
        Open(s, file.Path());
        CHalvrenView* v = s.View();
        ASSERT_EQ(v->m_arrTrials.size(), 200u);
        int zeros = 0;
        // Copied out because the array belongs to the view, which is gone when this pass ends,
        // while the flags are still needed for comparison in the next one.
        std::vector<int> flags(v->m_pnSideFlags, v->m_pnSideFlags + 200);
        for (int f : flags)
            zeros += f == 0;
        // For 200 fair draws about 100 zeros are expected with a standard deviation near 7, so the
        // accepted range of 71 to 129 is roughly four deviations either way. The fixed seed keeps
        // the count the same on each run.
        EXPECT_GT(zeros, 70);
        EXPECT_LT(zeros, 130);
        if (run == 0)
            first = flags;
        else
            EXPECT_EQ(flags, first); // the same seed gives the same sides
        TestStartOptions() = StartOptions();
    }
    // Unchecked: every flag is 1.
    HeadlessSession s;
    s.Host().QueueDialogAnswer(Subject("R", false));
    Open(s, file.Path());
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(s.View()->m_pnSideFlags[i], 1);
}

TEST(TrialList, TrialsFileAtStartIsInstalledLikeOpen)
{
    TempFile file(TrialsText(3));
    struct Reset
    {
        // Declared before the session, so it is destroyed after it, and it also runs when a fatal
        // assertion leaves the test early. Without it the file name would leak into the tests that
        // follow.
        ~Reset() { TestStartOptions() = StartOptions(); }
    } reset;
    TestStartOptions().strTrialsFile = file.Path();
    // The subject dialog comes up while the session is being constructed, so its answer has to be
    // queued through this hook; queueing it on the finished session would be too late.
    HeadlessSession s(HeadlessOptions(), {},
                      [](CHeadlessHost& b) { b.QueueDialogAnswer(Subject("cmdline", false)); });
    ASSERT_EQ(s.View()->m_arrTrials.size(), 3u);
    EXPECT_EQ(s.View()->m_arrTrials[0]->nTag, 1000);
    EXPECT_EQ(s.View()->m_strSubject, "cmdline");
    EXPECT_FALSE(s.View()->m_bRandomSides);
    ASSERT_EQ(s.Host().DialogsShown().size(), 1u);
    EXPECT_TRUE(s.View()->m_bDragEnabled);
}

// The start options are shared by all tests in the process. An instance at the top of a test
// restores the defaults on every way out, fatal assertions included.
struct ResetStartOptions
{
    ~ResetStartOptions() { TestStartOptions() = StartOptions(); }
};

// A seed whose first side flag puts the original object on the right, so that a file's first
// trial shows its sides swapped.
unsigned int SeedWithFirstTrialSwapped()
{
    for (unsigned int seed = 1;; ++seed)
    {
        // Seeding afresh for each candidate makes the next draw the first of its sequence, which
        // is the one that decides the side of trial 0.
        SeedSideRandom(seed);
        // Integer division splits the draws: 16383 * 2 / 32767 is 0, while 16384 * 2 / 32767 is 1.
        // A result of 0 is the swapped side.
        if (NextSideRandom() * 2 / 32767 == 0)
            return seed;
    }
}

std::vector<std::uint8_t> Repainted(HeadlessSession& s)
{
    // Forces a new paint and lets the host process it, so the pixels returned belong to the
    // present state and not to an earlier frame.
    s.View()->Invalidate();
    s.Host().Pump();
    return s.Host().LastFrame().rgba;
}

std::string FrameValue(const CHalvrenView* v, const std::string& name)
{
    // A linear search by name. An unknown name yields an empty string, so a comparison with an
    // expected value fails cleanly.
    for (const auto& [key, value] : v->DescribeFrame())
        if (key == name)
            return value;
    return std::string();
}

TEST(TrialList, AnOpenedFileShowsItsFirstTrialFromAnyScreen)
{
    ResetStartOptions reset;
    TempFile file(TrialsText(3));
    TestStartOptions().bSeedGiven = true;
    TestStartOptions().nSeed = SeedWithFirstTrialSwapped();

    // What the first trial looks like when reached the way that always worked: the file at
    // start, the "DEMO 1" card, one right click.
    std::vector<std::uint8_t> expected;
    {
        TestStartOptions().strTrialsFile = file.Path();
        TestStartOptions().bDemo1 = true;
        HeadlessSession s(HeadlessOptions(), {},
                          [](CHeadlessHost& b) { b.QueueDialogAnswer(Subject("S1", true)); });
        ASSERT_EQ(s.View()->m_nMode, MODE_TITLE_1);
        RightClick(s);
        ASSERT_EQ(s.View()->m_nMode, MODE_SET_1);
        // Confirms that the seed found above really swaps the first trial in a full session.
        ASSERT_EQ(s.View()->m_pnSideFlags[0], 0);
        expected = Repainted(s);
        // From here on the sessions must start plainly and get the file through Open. The seed
        // stays set, so that they draw the same sides as the reference frame.
        TestStartOptions().strTrialsFile.clear();
        TestStartOptions().bDemo1 = false;
    }

    struct Screen
    {
        const char* name;
        std::function<void(HeadlessSession&)> reach;
    };
    const Screen screens[] = {
        {"the first real example, as after a plain start", [](HeadlessSession&) {}},
        {"the DEMO 1 card", [](HeadlessSession& s) { s.View()->m_nMode = MODE_TITLE_1; }},
        {"a built-in trial, turned and dragged, with swapped sides",
         [](HeadlessSession& s) {
             // From the card the first click shows trial 1, so six clicks reach trial 6, whose
             // flag is at index 5. The rectangles are placed again after the flag is changed by
             // hand.
             s.View()->m_nMode = MODE_TITLE_1;
             for (int i = 0; i < 6; ++i)
                 RightClick(s);
             s.View()->m_pnSideFlags[5] = 0;
             s.View()->PlaceObjectRects(0);
             s.Host().Key(VK_RETURN);
             s.Host().Tick(3);
         }},
        {"the Demo 2 card",
         [](HeadlessSession& s) {
             s.View()->m_nMode = MODE_TITLE_1;
             // Eighteen clicks walk through the built-in trials and the nineteenth leaves the last
             // one for the next card.
             for (int i = 0; i < 19; ++i)
                 RightClick(s);
         }},
        {"the fourth real example",
         [](HeadlessSession& s) {
             // A plain start already shows the first example, so three clicks lead to the fourth.
             for (int i = 0; i < 3; ++i)
                 RightClick(s);
         }},
    };
    for (const Screen& screen : screens)
    {
        SCOPED_TRACE(screen.name);
        HeadlessSession s;
        CHalvrenView* v = s.View();
        screen.reach(s);
        s.Host().QueueDialogAnswer(Subject("S1", true));
        Open(s, file.Path());
        ASSERT_EQ(v->m_arrTrials.size(), 3u);
        EXPECT_EQ(v->m_nMode, MODE_SET_1);
        EXPECT_EQ(FrameValue(v, "Trial"), "1 of 3");
        EXPECT_FALSE(v->m_bAutoRotate);
        // Swapped sides: the original object's rectangle is the right pane's.
        const int w = v->m_nClientWidth;
        const int h = v->m_nClientHeight;
        // Each rectangle is 200 pixels square around the centre of its pane. In a client area of
        // 800 by 600 the right one would span x 500 to 700 and the left one x 100 to 300, both
        // with y from 275 to 475.
        EXPECT_EQ(v->m_rcObject[0], (RECT{3 * w / 4 - 100, 5 * h / 8 - 100, 3 * w / 4 + 100,
                                          5 * h / 8 + 100}));
        EXPECT_EQ(v->m_rcObject[1],
                  (RECT{w / 4 - 100, 5 * h / 8 - 100, w / 4 + 100, 5 * h / 8 + 100}));
        // The very frame that the first trial shows when reached from the card.
        EXPECT_TRUE(Repainted(s) == expected);
        // The next right click shows the second record, not the third.
        RightClick(s);
        EXPECT_EQ(FrameValue(v, "Trial"), "2 of 3");
    }
}

TEST(TrialList, AFileAtStartShowsItsFirstTrialUnlessTheRunStartsAtTheCard)
{
    ResetStartOptions reset;
    TempFile file(TrialsText(2));
    for (const bool bDemo1 : {false, true})
    {
        SCOPED_TRACE(bDemo1 ? "--demo1" : "plain");
        TestStartOptions().strTrialsFile = file.Path();
        TestStartOptions().bDemo1 = bDemo1;
        HeadlessSession s(HeadlessOptions(), {},
                          [](CHeadlessHost& b) { b.QueueDialogAnswer(Subject("S2", false)); });
        CHalvrenView* v = s.View();
        // Only the card needs a click to reach the first trial; in the plain run an extra click
        // would already move on to the second.
        if (bDemo1)
        {
            EXPECT_EQ(v->m_nMode, MODE_TITLE_1);
            RightClick(s);
        }
        EXPECT_EQ(v->m_nMode, MODE_SET_1);
        EXPECT_EQ(FrameValue(v, "Trial"), "1 of 2");
        // On from there through the chain: the second trial, then the "Demo 2" card.
        RightClick(s);
        EXPECT_EQ(FrameValue(v, "Trial"), "2 of 2");
        RightClick(s);
        EXPECT_EQ(v->m_nMode, MODE_TITLE_2);
    }
}

TEST(TrialList, NewDocumentStartsAgainFromTheBuiltInTrials)
{
    ResetStartOptions reset;
    TempFile file(TrialsText(2));
    TestStartOptions().strTrialsFile = file.Path();
    HeadlessSession s(HeadlessOptions(), {},
                      [](CHeadlessHost& b) { b.QueueDialogAnswer(Subject("S3", true)); });
    CHalvrenView* v = s.View();
    ASSERT_EQ(v->m_arrTrials.size(), 2u);
    ASSERT_EQ(s.Host().DialogsShown().size(), 1u);

    s.Host().KeyDown('N', KeyModifiers{false, true, false}); // Ctrl+N
    s.Host().Pump();
    ASSERT_EQ(v->m_arrTrials.size(), 18u);
    EXPECT_EQ(v->m_arrTrials[0], &BUILT_IN_TRIALS[0]);
    // The count is still the one from start-up, which shows that the new document did not ask
    // again.
    EXPECT_EQ(s.Host().DialogsShown().size(), 1u); // no second subject dialog
    EXPECT_EQ(v->m_strSubject, "anonymous");
    EXPECT_FALSE(v->m_bRandomSides);
    // The start options still name the file at this point, yet the new document goes to the first
    // real example and not to a trial from that file.
    EXPECT_EQ(v->m_nMode, MODE_SET_2);
    EXPECT_EQ(v->m_nExample, 0);
}

TEST(SubjectDialog, TemplateAndDefaults)
{
    const DialogTemplate& t = SubjectDialogTemplate();
    EXPECT_EQ(t.nID, 130u);
    EXPECT_EQ(t.strCaption, "Dialog");
    EXPECT_EQ(t.cx, 212);
    EXPECT_EQ(t.cy, 68);
    ASSERT_EQ(t.controls.size(), 4u);
    EXPECT_EQ(t.controls[0].nID, IDC_SUBJECT_ID);
    EXPECT_EQ(t.controls[0].kind, DialogControlKind::Edit);
    EXPECT_EQ(t.controls[1].strText, "Subject ID:");
    EXPECT_EQ(t.controls[2].kind, DialogControlKind::PushButton); // not the default button
    EXPECT_EQ(t.controls[2].nID, IDC_SUBJECT_OK);
    EXPECT_EQ(t.controls[3].strText, "Random Position");
    // No session is needed, since the dialog is only constructed and never run. The two values
    // checked are therefore those set by its constructor, before any user input.
    CHeadlessHost host;
    CSubIDDlg dlg(&host);
    EXPECT_EQ(dlg.m_strSubjectId, "");
    EXPECT_EQ(dlg.m_bRandomPosition, TRUE);
}
} // namespace
