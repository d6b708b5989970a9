// Scripts for the headless host: what a line means, which lines are refused and where, and a
// script played against the real program that snapshots and closes.
#include "frame_probe.h"
#include "headless_session.h"
#include "platform/headless/png_writer.h"
#include "platform/headless/script.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <unistd.h>

namespace
{
// One script holds each form of line, and the steps are checked by their index in it. The text has
// 23 lines, but the comment and the blank line make no step, so 21 remain. A line added in the
// middle shifts every index after it.
TEST(Script, StepsMeanWhatTheySay)
{
    const std::string text = "# a comment\n"
                             "\n"
                             "tick\n"
                             "tick 5   # trailing comment\n"
                             "press 10 20\r\n"
                             "move -5 300\n"
                             "release 1 2\n"
                             "rclick 3 4\n"
                             "key ctrl+o\n"
                             "keyup Esc\n"
                             "keydown f6\n"
                             "key shift+F6\n"
                             "key 83\n"
                             "command 32772\n"
                             "command about\n"
                             "menu Exit\n"
                             "file \"/tmp/a b.tvl\"\n"
                             "file cancel\n"
                             "dialog ok 1000=\"Subject \\\"A\\\"\" 1002:off\n"
                             "dialog press 3 1006=80 then ok\n"
                             "resize 800 600\n"
                             "snapshot out.png\n"
                             "close";
    std::vector<ScriptStep> steps;
    std::string error;
    // ASSERT stops the test here, since the checks below index into steps and would read past its
    // end if parsing had failed.
    ASSERT_TRUE(ParseScript(text, "s", &steps, &error)) << error;
    ASSERT_EQ(steps.size(), 21u);
    EXPECT_EQ(steps[0].kind, ScriptStep::Tick);
    EXPECT_EQ(steps[0].a, 1);
    EXPECT_EQ(steps[0].nLine, 3);
    EXPECT_EQ(steps[1].a, 5);
    EXPECT_EQ(steps[2].kind, ScriptStep::Press);
    EXPECT_EQ(steps[2].b, 20);
    EXPECT_EQ(steps[3].a, -5);
    EXPECT_EQ(steps[5].kind, ScriptStep::RightClick);
    EXPECT_EQ(steps[6].kind, ScriptStep::Key);
    // A letter key is held as its upper-case character code, however it was written, with the
    // modifier kept apart in mods.
    EXPECT_EQ(steps[6].a, 'O');
    EXPECT_TRUE(steps[6].mods.bControl);
    EXPECT_FALSE(steps[6].mods.bShift);
    EXPECT_EQ(steps[7].kind, ScriptStep::KeyUp);
    EXPECT_EQ(steps[7].a, static_cast<int>(VK_ESCAPE));
    EXPECT_EQ(steps[8].a, static_cast<int>(VK_F6));
    EXPECT_TRUE(steps[9].mods.bShift);
    // A number after key is taken as the key code itself, not as the characters 8 and 3.
    EXPECT_EQ(steps[10].a, 83);
    EXPECT_EQ(steps[11].a, 32772);
    EXPECT_EQ(steps[12].a, static_cast<int>(ID_APP_ABOUT));
    EXPECT_EQ(steps[13].strText, "Exit");
    EXPECT_EQ(steps[14].strText, "/tmp/a b.tvl");
    // A cancelled file dialog is held as an empty path, so the empty text carries the meaning
    // here.
    EXPECT_EQ(steps[15].strText, "");
    EXPECT_EQ(steps[16].a, IDOK);
    ASSERT_EQ(steps[16].fields.size(), 2u);
    EXPECT_EQ(steps[16].fields[0].nID, 1000);
    // The C++ literal hands the parser a backslash before each inner quote; the parser drops the
    // backslash and keeps the quote.
    EXPECT_EQ(steps[16].fields[0].strText, "Subject \"A\"");
    EXPECT_TRUE(steps[16].fields[1].bCheck);
    EXPECT_EQ(steps[16].fields[1].nCheck, 0);
    // With a "then" chain, a and fields describe the first press only; the whole chain is in
    // presses.
    EXPECT_EQ(steps[17].a, 3);
    EXPECT_EQ(steps[17].fields[0].strText, "80");
    ASSERT_EQ(steps[17].presses.size(), 2u); // Save, then OK in the same dialog
    EXPECT_EQ(steps[17].presses[1].nButton, IDOK);
    EXPECT_TRUE(steps[17].presses[1].fields.empty());
    EXPECT_EQ(steps[18].kind, ScriptStep::Resize);
    EXPECT_EQ(steps[19].kind, ScriptStep::Snapshot);
    EXPECT_EQ(steps.back().kind, ScriptStep::Close);
}

TEST(Script, MalformedLinesAreRefusedWithTheirNumber)
{
    struct Case
    {
        const char* text;
        // The start of the expected message: the script's name, the line and the reason. The
        // parser may say more after it.
        const char* where;
    };
    const Case cases[] = {
        {"tick\njump 3\n", "s:2: unknown step 'jump'"},
        {"tick 0", "s:1: 'tick' needs a positive count"},
        {"tick x", "s:1: 'tick' needs a positive count"},
        {"press 10", "s:1: 'press' takes 2 arguments, not 1"},
        {"press 10 y", "s:1: 'press' needs two whole numbers"},
        {"\n\nkey hyper+q", "s:3: unknown key 'hyper+q'"},
        {"key", "s:1: 'key' takes 1 argument, not 0"},
        {"command frobnicate", "s:1: unknown command 'frobnicate'"},
        {"command 70000", "s:1: unknown command '70000'"},
        {"dialog maybe", "s:1: 'dialog' needs ok, cancel or press ID"},
        {"dialog ok 1000", "s:1: a dialog field is ID=TEXT"},
        {"dialog ok x=3", "s:1: a dialog field is ID=TEXT"},
        {"dialog press 3 then", "s:1: 'dialog' needs ok, cancel or press ID"},
        {"dialog ok then maybe", "s:1: 'dialog' needs ok, cancel or press ID, not 'maybe'"},
        {"file \"unterminated", "s:1: a quoted text is not closed"},
        {"resize 0 10", "s:1: 'resize' needs a size"},
        {"close now", "s:1: 'close' takes 0 arguments, not 1"},
    };
    for (const Case& c : cases)
    {
        std::vector<ScriptStep> steps;
        // A step put in beforehand shows whether a refused script touches the caller's list.
        steps.push_back(ScriptStep{});
        std::string error;
        EXPECT_FALSE(ParseScript(c.text, "s", &steps, &error)) << c.text;
        // rfind with position 0 can match only at the very start, so this is a prefix test.
        EXPECT_EQ(error.rfind(c.where, 0), 0u) << "got: " << error;
        EXPECT_EQ(steps.size(), 1u); // nothing replaced on failure
    }
}

std::string TempDir()
{
    // mkdtemp writes the unique name over the X's in place, so the template has to be a writable
    // array. On failure the result is an empty string, which the caller must check.
    char dir[] = "/tmp/halvren-script-XXXXXX";
    return mkdtemp(dir) ? dir : "";
}

TEST(Script, PlaysSnapshotsAndClosesTheProgram)
{
    HeadlessOptions o;
    // Screen and client area get the same size, so the picture's 640 x 480 and its "Screen pixels"
    // text can both be checked against it.
    o.nScreenWidth = o.nClientWidth = 640;
    o.nScreenHeight = o.nClientHeight = 480;
    HeadlessSession session(o);
    const std::string dir = TempDir();
    ASSERT_FALSE(dir.empty());
    // The second snapshot is of the "DEMO 1" card, after the program was put there.
    std::vector<ScriptStep> first, second;
    std::string error;
    ASSERT_TRUE(ParseScript("tick 2\nsnapshot " + dir + "/a.png\n", "s", &first, &error)) << error;
    // The tick and snapshot after close are there to be skipped: never.png must not come into
    // being.
    ASSERT_TRUE(ParseScript("tick\nsnapshot " + dir + "/b.png\nclose\ntick\nsnapshot " + dir +
                                "/never.png\n",
                            "s", &second, &error))
        << error;
    // The lambda holds the session by reference, so it may be used only while the session lives.
    const auto describe = [&session]() { return session.View()->DescribeFrame(); };
    std::ostringstream err;
    EXPECT_EQ(PlayScript(session.Host(), first, describe, err), 0) << err.str();
    session.View()->m_nMode = MODE_TITLE_1;
    // Setting the member directly draws nothing, so a repaint has to be asked for before the
    // second script takes its picture.
    session.View()->Invalidate();
    EXPECT_EQ(PlayScript(session.Host(), second, describe, err), 0) << err.str();
    // Steps left over after a close are no error: the play returned 0 and the quit was posted.
    EXPECT_TRUE(session.Host().QuitPosted());

    HeadlessFrame a, b;
    PngText text;
    ASSERT_TRUE(ReadPng(dir + "/a.png", &a, &text, &error)) << error;
    ASSERT_TRUE(ReadPng(dir + "/b.png", &b, nullptr, &error)) << error;
    EXPECT_EQ(a.nWidth, 640);
    EXPECT_EQ(a.nHeight, 480);
    EXPECT_FALSE(LitBox(a, 20).Empty());   // the first real example
    EXPECT_FALSE(LitBox(b, 100).Empty());  // the card's title
    EXPECT_FALSE(ReadPng(dir + "/never.png", &b, nullptr, &error)); // after close: not played
    const auto find = [&text](const std::string& key) {
        for (const auto& [k, v] : text)
            if (k == key)
                return v;
        // A text no real entry has, so a lost key shows up as such in the failed comparison.
        return std::string("(missing)");
    };
    EXPECT_EQ(find("Screen cm"), "28.7 21.6");
    EXPECT_EQ(find("Screen pixels"), "640 480");
    EXPECT_EQ(find("View distance cm"), "100");
    EXPECT_EQ(find("Object distance cm"), "50");
    EXPECT_EQ(find("Mode"), "set-2");
    EXPECT_EQ(find("Example"), "1 of 6");
    // rmdir removes only an empty folder, so the pictures go first.
    std::remove((dir + "/a.png").c_str());
    std::remove((dir + "/b.png").c_str());
    rmdir(dir.c_str());
}

TEST(Script, ASnapshotThatCannotBeWrittenStopsThePlay)
{
    HeadlessSession session;
    std::vector<ScriptStep> steps;
    std::string error;
    ASSERT_TRUE(ParseScript("snapshot /nonexistent-dir/x.png\nclose\n", "s", &steps, &error));
    std::ostringstream err;
    // A failed step ends the play with 1, and the message gives the script line and the step as
    // written.
    EXPECT_EQ(PlayScript(session.Host(), steps, nullptr, err), 1);
    EXPECT_NE(err.str().find("line 1: snapshot /nonexistent-dir/x.png"), std::string::npos) << err.str();
    EXPECT_FALSE(session.Host().QuitPosted()); // the close after it was not played
}
} // namespace
