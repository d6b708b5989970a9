// Files dropped on the window: one file opens as File > Open opens it, with the same refusals and
// messages; a drop of several files, or of nothing that names a file, opens nothing and says so;
// the calibration screen takes no drops.
#include "examples_support.h"
#include "headless_session.h"
#include "trial_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using cli::TempDir;
using examples::Example;
using examples::SquarePly;
using examples::WriteImage;

namespace
{
// What a person can tell after a file was opened: the boxes shown, the screen, and what is
// behind it.
struct Outcome
{
    std::vector<std::string> boxes;
    std::vector<std::string> dialogs;
    int nMode = 0;
    int nExample = 0;
    std::size_t nUserExamples = 0; // 0: the built-in examples
    std::vector<std::int32_t> tags;
    std::string strSubject;
    std::vector<std::uint8_t> frame;
};

Outcome OutcomeOf(HeadlessSession& s)
{
    Outcome o;
    for (const MessageBoxRecord& box : s.Host().MessageBoxes())
        o.boxes.push_back(box.strCaption + ": " + box.strText);
    o.dialogs = s.Host().DialogsShown();
    const CHalvrenView* v = s.View();
    o.nMode = v->m_nMode;
    o.nExample = v->m_nExample;
    o.nUserExamples = v->m_pUserExamples ? v->m_pUserExamples->size() : 0;
    for (const TrialRecord* pRecord : v->m_arrTrials)
        o.tags.push_back(pRecord->nTag);
    o.strSubject = v->m_strSubject;
    s.Host().Invalidate();
    s.Host().Pump();
    EXPECT_TRUE(s.Host().LastFrame().bHasPixels);
    o.frame = s.Host().LastFrame().rgba;
    return o;
}

// A small window keeps the frames cheap to compare.
HeadlessOptions Small()
{
    HeadlessOptions options;
    options.nScreenWidth = options.nClientWidth = 320;
    options.nScreenHeight = options.nClientHeight = 240;
    return options;
}

// An examples file of 'count' examples, each a flat square and three image points.
std::string ExamplesFile(const TempDir& t, const std::string& name, int count)
{
    t.Write("square.ply", SquarePly(10));
    t.Write("cloud.txt", "1 0 0\n-1 0 0\n0 1 0\n");
    WriteImage(t, "view.png", 20, 10, {{2, 3}, {17, 3}, {9, 8}});
    std::string text;
    for (int i = 0; i < count; ++i)
        text += Example({"mesh = \"square.ply\"", "image = \"view.png\"", "cloud = \"cloud.txt\"",
                         "rotation = [" + std::to_string(10 * i) + ", 0, 0]", "units = \"cm\""});
    return t.Write(name, text);
}
} // namespace

// Each kind of file, chosen in File > Open in one run and dropped on the window in another:
// the same boxes, the same dialogs, the same screen and the same list behind it. A good one
// replaces what was shown; a refused one leaves the start as it was.
TEST(DroppedFiles, OneFileOpensAsFileOpenOpensIt)
{
    TempDir t;
    ASSERT_EQ(mkdir((t.Path() + "/folder.hvx").c_str(), 0755), 0);
    const struct
    {
        const char* name;
        std::string path;
        bool bOpens;
    } cases[] = {
        {"examples", ExamplesFile(t, "two.hvx", 2), true},
        {"examples, upper case", ExamplesFile(t, "THREE.HVX", 3), true},
        {"trial file", t.Write("three.tvl", TrialsText(3)), true},
        {"examples refused", t.Write("no-mesh.hvx", "[[example]]\nunits = \"cm\"\n"), false},
        {"not TOML", t.Write("broken.hvx", "[[example]\n"), false},
        {"trial file refused", t.Write("cut.tvl", TrialsText(1) + " 7 1 2 3"), false},
        {"another kind", t.Write("picture.png", "\x89PNG\r\n\x1a\n"), false},
        {"missing", t.Path() + "/none.hvx", false},
        {"a folder", t.Path() + "/folder.hvx", false},
    };
    HeadlessSession untouched(Small());
    const Outcome start = OutcomeOf(untouched);
    ASSERT_TRUE(start.boxes.empty());

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Outcome outcomes[2];
        for (int way = 0; way < 2; ++way)
        {
            HeadlessSession s(Small());
            s.Host().QueueDialogAnswer(Subject("S1", false));
            if (way == 0)
                Open(s, c.path);
            else
                s.Host().DropFiles({c.path});
            outcomes[way] = OutcomeOf(s);
        }
        const Outcome& opened = outcomes[0];
        const Outcome& dropped = outcomes[1];
        EXPECT_EQ(dropped.boxes, opened.boxes);
        EXPECT_EQ(dropped.dialogs, opened.dialogs);
        EXPECT_EQ(dropped.nMode, opened.nMode);
        EXPECT_EQ(dropped.nExample, opened.nExample);
        EXPECT_EQ(dropped.nUserExamples, opened.nUserExamples);
        EXPECT_EQ(dropped.tags, opened.tags);
        EXPECT_EQ(dropped.strSubject, opened.strSubject);
        EXPECT_TRUE(dropped.frame == opened.frame) << "the screens differ";

        if (c.bOpens)
        {
            EXPECT_TRUE(dropped.boxes.empty()) << dropped.boxes[0];
            EXPECT_FALSE(dropped.frame == start.frame) << "the screen did not change";
        }
        else
        {
            // One box that names the file; the start as it was.
            ASSERT_EQ(dropped.boxes.size(), 1u);
            EXPECT_NE(dropped.boxes[0].find(c.path), std::string::npos) << dropped.boxes[0];
            EXPECT_TRUE(dropped.dialogs.empty());
            EXPECT_EQ(dropped.nMode, start.nMode);
            EXPECT_EQ(dropped.nUserExamples, 0u);
            EXPECT_EQ(dropped.tags, start.tags);
            EXPECT_TRUE(dropped.frame == start.frame) << "a refused file changed the screen";
        }
    }
}

// A good examples file dropped replaces the examples on the screen, and a second one replaces
// those in turn; after a refused drop, the examples last shown stay, at the example reached.
TEST(DroppedFiles, ExamplesReplacedByEachGoodFileAndKeptThroughARefusal)
{
    TempDir t;
    const std::string two = ExamplesFile(t, "two.hvx", 2);
    const std::string three = ExamplesFile(t, "three.hvx", 3);
    const std::string bad = t.Write("bad.hvx", "[[example]]\nmesh = \"none.ply\"\n");
    HeadlessSession s(Small());
    CHalvrenView* v = s.View();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->m_pUserExamples, nullptr);

    s.Host().DropFiles({two});
    ASSERT_NE(v->m_pUserExamples, nullptr);
    EXPECT_EQ(v->m_pUserExamples->size(), 2u);
    EXPECT_EQ(v->m_nMode, MODE_SET_2);
    EXPECT_EQ(v->m_nExample, 0);
    RightClick(s);
    EXPECT_EQ(v->m_nExample, 1);

    s.Host().DropFiles({three});
    ASSERT_NE(v->m_pUserExamples, nullptr);
    EXPECT_EQ(v->m_pUserExamples->size(), 3u);
    EXPECT_EQ(v->m_nExample, 0);
    RightClick(s);
    const Outcome before = OutcomeOf(s);

    s.Host().DropFiles({bad});
    ASSERT_EQ(s.Host().MessageBoxes().size(), 1u);
    const std::string& text = s.Host().MessageBoxes()[0].strText;
    EXPECT_EQ(text.rfind(bad + ": example 1: ", 0), 0u) << text;
    const Outcome after = OutcomeOf(s);
    EXPECT_EQ(after.nUserExamples, 3u);
    EXPECT_EQ(after.nExample, 1);
    EXPECT_EQ(after.nMode, before.nMode);
    EXPECT_TRUE(after.frame == before.frame) << "a refused file changed the screen";
}

// What a drop holds besides one file: nothing that names a file (a web address, which the
// desktop host leaves out), or several files. Nothing is opened, and one box says why and which
// files were left; a name's control characters are shown, not obeyed. The calibration screen
// takes no drop at all.
TEST(DroppedFiles, NoFileOrSeveralOpenNothingAndSaySo)
{
    TempDir t;
    const std::string good = ExamplesFile(t, "two.hvx", 2);
    const std::string trials = t.Write("three.tvl", TrialsText(3));
    const std::string odd = t.Write("odd\x1b[2Jname.hvx", "");
    std::vector<std::string> many;
    for (int i = 0; i < 10; ++i)
        many.push_back(good);
    const struct
    {
        const char* name;
        std::vector<std::string> paths;
        std::vector<std::string> mustSay; // in this order
    } cases[] = {
        {"no file", {}, {"names no file", "nothing was opened"}},
        {"two",
         {good, trials},
         {"one file at a time", "none of the 2 files", "'" + good + "'", "'" + trials + "'"}},
        {"a name with control characters",
         {trials, odd},
         {"none of the 2 files", "'" + t.Path() + "/odd\\x1B[2Jname.hvx'"}},
        {"ten", many, {"none of the 10 files", "'" + good + "'", "and 2 more"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        HeadlessSession s(Small());
        const Outcome start = OutcomeOf(s);
        s.Host().DropFiles(c.paths);
        const Outcome after = OutcomeOf(s);
        ASSERT_EQ(after.boxes.size(), 1u);
        std::string text = after.boxes[0];
        for (char& ch : text)
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        std::size_t at = 0;
        for (std::string words : c.mustSay)
        {
            for (char& ch : words)
                ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            at = text.find(words, at);
            ASSERT_NE(at, std::string::npos) << "'" << words << "' missing from " << after.boxes[0];
        }
        EXPECT_EQ(after.boxes[0].find('\x1b'), std::string::npos);
        EXPECT_TRUE(after.dialogs.empty());
        EXPECT_EQ(after.nMode, start.nMode);
        EXPECT_EQ(after.nUserExamples, 0u);
        EXPECT_EQ(after.tags, start.tags);
        EXPECT_TRUE(after.frame == start.frame) << "the screen changed";
    }

    HeadlessSession s(Small());
    CHalvrenView* v = s.View();
    s.Host().Key(VK_F2);
    ASSERT_TRUE(v->Calibrating());
    const Outcome calibrating = OutcomeOf(s);
    s.Host().DropFiles({good});
    s.Host().DropFiles({});
    const Outcome after = OutcomeOf(s);
    EXPECT_TRUE(after.boxes.empty());
    EXPECT_TRUE(v->Calibrating());
    EXPECT_EQ(v->m_pUserExamples, nullptr);
    EXPECT_TRUE(after.frame == calibrating.frame) << "a drop changed the calibration screen";
}
