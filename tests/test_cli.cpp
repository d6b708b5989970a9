// The program's command line, run as a user runs it: help, usage errors, --check, --script and
// --render, with their output, files and exit codes.
#include "cli_support.h"
#include "frame_probe.h"
#include "platform/headless/png_writer.h"
#include "presentation/setup_file.h"
#include "presentation/trial_file.h"
#include "scenes/data/built_in_trials.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <sys/stat.h>

namespace
{
using cli::RunHalvren;
using cli::RunResult;
using cli::Slurp;
using cli::TempDir;
using cli::TextOfPng;

// Gives the text of a valid trial file holding the first n built-in trials, so the tests need no
// sample files. n must not exceed the length of the built-in table, because the range is copied
// without a check. Several tests cut or extend this text to make broken files.
std::string Trials(int n)
{
    std::vector<TrialRecord> records(BUILT_IN_TRIALS, BUILT_IN_TRIALS + n);
    return FormatTrialFile(records);
}

TEST(CommandLine, HelpVersionAndUsageErrors)
{
    TempDir t;
    const RunResult help = RunHalvren({"--help"}, t);
    EXPECT_EQ(help.nExit, 0);
    EXPECT_NE(help.strOut.find("Usage: halvren"), std::string::npos);
    // rfind with position 0 can match only at the very start, so this asks that the output begins
    // with the program's name and a space; what follows is left free.
    EXPECT_EQ(RunHalvren({"--version"}, t).strOut.rfind("Halvren ", 0), 0u);
    // One bad command line and a piece of the message it must give. Only a piece is looked for, so
    // the wording around it may change without touching the table.
    struct Case
    {
        std::vector<std::string> args;
        const char* message;
    };
    // The literal with \x9B is split in two because a hex escape takes every hex digit after it:
    // written in one piece, the 31 would become part of the escape instead of text.
    const Case cases[] = {
        {{"--frobnicate"}, "unknown option '--frobnicate'"},
        {{"--backend", "gdi"}, "unknown backend 'gdi'; the backends are wx, headless."},
        {{"--size", "100"}, "--size needs WIDTHxHEIGHT"},
        {{"--seed", "-3"}, "--seed needs a whole number"},
        {{"a.hvn", "b.hvn"}, "only one document may be given"},
        {{"--script"}, "--script needs a file."},
        {{"--render"}, "--render needs a folder."},
        {{"--size", "64x48", "--render"}, "--render needs a folder."},
        {{"--open", "a.tvl", "--trials", "b.tvl"}, "--open and --trials both name the trial file"},
        {{"--turn", "2"}, "--turn makes movies of the screens that --render writes"},
        {{"--render", "/tmp", "--turn"}, "--turn needs a number of seconds from 0.1 to 600."},
        {{"--render", "/tmp", "--turn", "0"}, "from 0.1 to 600, not '0'."},
        {{"--render", "/tmp", "--turn", "2s"}, "from 0.1 to 600, not '2s'."},
        {{"--render", "/tmp", "--turn", "nan"}, "from 0.1 to 600, not 'nan'."},
        {{"--format", "svg"}, "--format says how --render writes its screens"},
        {{"--render", "/tmp", "--format"}, "--format needs png, svg or pdf."},
        {{"--render", "/tmp", "--format", "eps"}, "--format needs png, svg or pdf, not 'eps'."},
        // The argument is quoted as data: what a terminal would obey is shown as \xNN, the
        // rest as it was typed.
        {{"-\x1B[31mRED"}, "unknown option '-\\x1B[31mRED'; see halvren --help."},
        {{"--backend", "wx\r\x1B[2J"}, "unknown backend 'wx\\x0D\\x1B[2J'"},
        {{"--seed", "7\x07"}, "not '7\\x07'."},
        {{"--size", "8x8\xC2\x9B" "31m"}, "not '8x8\\xC2\\x9B31m'."}, // a C1 control, in UTF-8
        {{"a.hvn", "b\n.hvn"}, "but 'a.hvn' and 'b\\x0A.hvn' were."},
        {{"--fr\xC3\xA9quence"}, "unknown option '--fr\xC3\xA9quence'"},
        {{"--\xFF\x7F"}, "unknown option '--\\xFF\\x7F'"},
    };
    for (const Case& c : cases)
    {
        const RunResult r = RunHalvren(c.args, t);
        // Exit code 2 stands for a command line that cannot be used. The tests below expect 3 when
        // the command line is fine but a file it names cannot be taken.
        EXPECT_EQ(r.nExit, 2) << c.message;
        EXPECT_NE(r.strErr.find(c.message), std::string::npos) << r.strErr;
        // Exactly one newline also covers the argument 'b\n.hvn': if it were echoed raw, its own
        // newline would bring the count to 2.
        EXPECT_EQ(std::count(r.strErr.begin(), r.strErr.end(), '\n'), 1)
            << r.strErr; // one sentence
        // Looks for the raw bytes themselves, since finding the escaped form in the message does
        // not rule out that the argument was also printed unescaped elsewhere.
        EXPECT_EQ(std::count_if(r.strErr.begin(), r.strErr.end(),
                                [](char ch) { return ch == '\x1B' || ch == '\r' || ch == '\x07'; }),
                  0)
            << r.strErr;
    }
}

TEST(CommandLine, CheckReportsTrialsOrWhatIsWrong)
{
    TempDir t;
    const RunResult good = RunHalvren({"--check", t.Write("good.tvl", Trials(3))}, t);
    EXPECT_EQ(good.nExit, 0);
    EXPECT_EQ(good.strOut, "3 trials\n");
    // The path is not part of the table: it is known only once the file is written, and the loop
    // checks for it separately from the place of the fault.
    struct Case
    {
        const char* name;
        std::string contents;
        const char* where;
    };
    // Each text goes wrong at a known place. The first has its leading digit replaced by 4.0, so
    // number 1 of record 1 is not a whole number. The second ends after three numbers of a third
    // record, so number 4 is the first one absent. The third breaks off 20 characters into its
    // second record, where the exact number depends on the data, so only the record is checked.
    const Case cases[] = {
        {"tag.tvl", "4.0" + Trials(1).substr(1), "record 1, number 1 ('4.0')"},
        {"cut.tvl", Trials(2) + "5 1 2", "record 3, number 4"},
        {"word.tvl", Trials(1) + Trials(1).substr(0, 20) + " inf", "record 2"},
    };
    for (const Case& c : cases)
    {
        const std::string path = t.Write(c.name, c.contents);
        const RunResult r = RunHalvren({"--check", path}, t);
        EXPECT_EQ(r.nExit, 3) << c.name;
        EXPECT_NE(r.strErr.find(path), std::string::npos) << r.strErr;
        EXPECT_NE(r.strErr.find(c.where), std::string::npos) << r.strErr;
        // The count goes to standard output and complaints to standard error, so a script reading
        // the output never gets a partial answer from a refused file.
        EXPECT_TRUE(r.strOut.empty());
    }
    const RunResult missing = RunHalvren({"--check", t.Path() + "/none.tvl"}, t);
    EXPECT_EQ(missing.nExit, 3);
    EXPECT_NE(missing.strErr.find("none.tvl"), std::string::npos);
}

// Movies, vector figures and meshes come from the media module, which a start never loads: a
// copy of the program without it still checks and shows trial files, and refuses a mesh with a
// message that names the missing module.
TEST(CommandLine, WithoutItsMediaModuleTheProgramSaysWhatIsMissing)
{
    TempDir t;
    const std::string examples = std::string(HALVREN_SOURCE_DIR) + "/examples/vase.hvx";
    // This run is the control: the same file passes with the full program, so the refusal further
    // down can only come from what the copy lacks.
    const RunResult withModule = RunHalvren({"--check", examples}, t);
    EXPECT_EQ(withModule.nExit, 0) << withModule.strErr;

    cli::RunOptions alone;
    alone.strProgram = t.Path() + "/halvren";
    // Only the executable is copied, into a folder of its own, so the module does not lie beside
    // it. The runs below mean nothing without the copy, hence ASSERT.
    ASSERT_TRUE(std::filesystem::copy_file(HALVREN_BINARY, alone.strProgram));
    const RunResult trials = RunHalvren({"--check", t.Write("good.tvl", Trials(2))}, alone);
    EXPECT_EQ(trials.nExit, 0) << trials.strErr;
    EXPECT_EQ(trials.strOut, "2 trials\n");

    const RunResult mesh = RunHalvren({"--check", examples}, alone);
    EXPECT_EQ(mesh.nExit, 3);
    EXPECT_NE(mesh.strErr.find("vase.ply"), std::string::npos) << mesh.strErr;
    EXPECT_NE(mesh.strErr.find("media module is missing"), std::string::npos) << mesh.strErr;
    EXPECT_NE(mesh.strErr.find("halvren-media.so"), std::string::npos) << mesh.strErr;

    ASSERT_EQ(mkdir((t.Path() + "/out").c_str(), 0755), 0);
    // One second is within the accepted 0.1 to 600, so the command line itself is valid and the
    // failure comes from making the movie. Only a non-zero exit code is asked for.
    const RunResult movie =
        RunHalvren({"--render", t.Path() + "/out", "--turn", "1", "--size", "64x48"}, alone);
    EXPECT_NE(movie.nExit, 0);
    EXPECT_NE(movie.strErr.find("cannot make movies"), std::string::npos) << movie.strErr;
}

TEST(CommandLine, ScriptSnapshotsAndClosesHeadless)
{
    TempDir t;
    // Key and ticks stand between the two snapshots, so the second picture has a reason to differ
    // from the first. The paths are absolute, so the pictures land in the temporary folder
    // wherever the program runs.
    const std::string script = t.Write("s.txt", "tick 2\nsnapshot " + t.Path() +
                                                    "/one.png\n"
                                                    "key enter\ntick 3\nsnapshot " +
                                                    t.Path() + "/two.png\nclose\n");
    const RunResult r = RunHalvren({"--script", script, "--size", "400x300"}, t);
    EXPECT_EQ(r.nExit, 0) << r.strErr;
    HeadlessFrame one, two;
    std::string error;
    ASSERT_TRUE(ReadPng(t.Path() + "/one.png", &one, nullptr, &error)) << error;
    ASSERT_TRUE(ReadPng(t.Path() + "/two.png", &two, nullptr, &error)) << error;
    EXPECT_EQ(one.nWidth, 400);
    EXPECT_EQ(one.nHeight, 300);
    // The right size alone would also fit an empty picture; this asks that something was drawn.
    EXPECT_FALSE(LitBox(one, 40).Empty());
    EXPECT_NE(one.rgba, two.rgba); // the objects turned between the two

    // The unknown step comes third, after a valid snapshot. That tells a script checked as a whole
    // before it starts from one that runs until it meets the fault.
    const std::string bad = t.Write("bad.txt", "tick\nsnapshot a.png\nwiggle 3\n");
    const RunResult refused = RunHalvren({"--script", bad}, t);
    EXPECT_EQ(refused.nExit, 3);
    EXPECT_NE(refused.strErr.find(bad + ":3: unknown step 'wiggle'"), std::string::npos)
        << refused.strErr;
    EXPECT_EQ(t.Files().count("a.png"), 0u); // nothing ran
}

TEST(CommandLine, ScriptSavesFromTheParametersDialogThenConfirms)
{
    TempDir t;
    const std::string cfg = t.Path() + "/talk.cfg";
    const std::string shot = t.Path() + "/after.png";
    // The file name and the dialog's answers stand before the command, so they are ready when it
    // asks for them. The typed 80 is then followed along two ways: into the saved file, and
    // through OK into the text of the snapshot.
    const std::string script = t.Write("p.txt", "file " + cfg +
                                                    "\n"
                                                    "dialog press 3 1006=80 then ok\n"
                                                    "command 32772\n"
                                                    "tick\n"
                                                    "snapshot " +
                                                    shot + "\nclose\n");
    const RunResult r = RunHalvren({"--script", script, "--size", "320x240"}, t);
    ASSERT_EQ(r.nExit, 0) << r.strErr;
    // Save wrote the field as typed; OK then handed it to the view.
    SetupValues saved;
    ASSERT_TRUE(ReadSetupFile(cfg, &saved, nullptr));
    // Exact comparison is fine here, because 80 has an exact float value.
    EXPECT_EQ(saved.fViewDistanceCm, 80.0f);
    EXPECT_EQ(TextOfPng(shot, "View distance cm"), "80");
}

TEST(CommandLine, RenderWritesEveryScreenOnce)
{
    TempDir t;
    const std::string out = t.Path() + "/all";
    ASSERT_EQ(mkdir(out.c_str(), 0755), 0);
    const RunResult r = RunHalvren({"--render", out, "--size", "320x240"}, t);
    ASSERT_EQ(r.nExit, 0) << r.strErr;
    std::set<std::string> expected = {"calibration.png", "title-1.png", "title-2.png"};
    // Trial numbers are padded to two digits, as in trial-09.png and trial-10.png, while the real
    // examples below are not. The 18 must follow the number of built-in trials.
    for (int i = 1; i <= 18; ++i)
        expected.insert((i < 10 ? "trial-0" : "trial-") + std::to_string(i) + ".png");
    for (int i = 1; i <= 6; ++i)
        expected.insert("real-" + std::to_string(i) + ".png");
    // Comparing whole sets fails on a missing file and on an extra one alike: 3 + 18 + 6 = 27
    // names.
    EXPECT_EQ(t.Files("/all"), expected);
    // Each screen shows what it should: text on the cards, drawings in the examples.
    HeadlessFrame frame;
    std::string error;
    ASSERT_TRUE(ReadPng(out + "/trial-18.png", &frame, nullptr, &error)) << error;
    EXPECT_FALSE(LitBox(frame, 100).Empty());
    EXPECT_EQ(TextOfPng(out + "/trial-18.png", "Trial"), "18 of 18");
    EXPECT_EQ(TextOfPng(out + "/calibration.png", "Calibration"), "on");
    // The counterpart of the line before: the calibration mark must not appear on a title card, or
    // its presence would say nothing.
    EXPECT_EQ(TextOfPng(out + "/title-1.png", "Calibration"), "(missing)");
}

TEST(CommandLine, RenderFollowsTheTrialsAndTheSeed)
{
    TempDir t;
    const std::string trials = t.Write("three.tvl", Trials(3));
    std::vector<std::string> pictures[2];
    // Both runs get the same arguments except for the folder they write to.
    for (int run = 0; run < 2; ++run)
    {
        const std::string out = t.Path() + "/run" + std::to_string(run);
        ASSERT_EQ(mkdir(out.c_str(), 0755), 0);
        const RunResult r = RunHalvren(
            {"--render", out, "--trials", trials, "--seed", "7", "--size", "320x240"}, t);
        ASSERT_EQ(r.nExit, 0) << r.strErr;
        for (const char* name : {"trial-01.png", "trial-02.png", "trial-03.png"})
            pictures[run].push_back(Slurp(out + "/" + name));
        // The file holds three trials, so a fourth picture would mean that the built-in ones were
        // used instead.
        EXPECT_TRUE(Slurp(out + "/trial-04.png").empty());
    }
    // Whole files are compared, byte for byte, so a picture must not carry anything that changes
    // from run to run, such as its folder or the time of writing.
    EXPECT_EQ(pictures[0], pictures[1]); // the same seed, the same sides
}
// What a file manager runs for a trial file: a file the program cannot take is shown in a
// message box and the built-in trials follow; one it can take is presented like --trials'.
TEST(CommandLine, OpenShowsWhatIsWrongInAMessageBoxAndGoesOn)
{
    TempDir t;
    const std::string bad = t.Write("bad.tvl", "1 2 3\n");
    const std::string good = t.Write("three.tvl", Trials(3));
    struct Case
    {
        std::string path;
        std::string shown; // on standard output, where a script run prints its message boxes
        const char* trial; // the first trial's "Trial" text
    };
    // The bad file holds 3 numbers of the 103 a record needs, so number 4 is the first one absent.
    // The system's own text for ENOENT is used rather than a fixed string, as its wording depends
    // on the platform.
    const Case cases[] = {
        {bad,
         "[Halvren] cannot read - " + bad +
             "\nrecord 1, number 4: the file ends after 3 of the record's 103 numbers\n",
         "1 of 18"},
        // The first line says that the file cannot be opened, the second only why.
        {t.Path() + "/none.tvl",
         "[Halvren] cannot open - " + t.Path() + "/none.tvl\n" + std::strerror(ENOENT) + "\n",
         "1 of 18"},
        {good, "", "1 of 3"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        const std::string shot = t.Path() + "/first.png";
        // The click falls in the middle of the 160 by 120 window, and the snapshot after it must
        // show the first trial.
        const std::string script = t.Write("s.txt", "rclick 80 60\nsnapshot " + shot + "\nclose\n");
        const RunResult r =
            RunHalvren({"--open", c.path, "--demo1", "--script", script, "--size", "160x120"}, t);
        EXPECT_EQ(r.nExit, 0) << r.strErr;
        // A file that is refused here is no failure of the run: the exit code stays 0, standard
        // error stays empty and the message box carries the whole report.
        EXPECT_TRUE(r.strErr.empty()) << r.strErr;
        EXPECT_EQ(r.strOut, c.shown);
        EXPECT_EQ(TextOfPng(shot, "Trial"), c.trial);
        // The first two cases expect the same text, so a picture left behind could let the second
        // pass without a snapshot of its own.
        std::remove(shot.c_str());
    }
}
TEST(CommandLine, ATrialFileGivenAsTheDocumentIsOpenedAndShown)
{
    TempDir t;
    // The upper-case ending is deliberate: a document must be known as a trial file whatever the
    // case of its extension.
    const std::string good = t.Write("three.TVL", Trials(3));
    const std::string bad = t.Write("bad.tvl", "1 2 3\n");
    const std::string shot = t.Path() + "/first.png";
    const std::string script = t.Write("s.txt", "snapshot " + shot + "\nclose\n");

    // Shown at once, without --demo1 or a right click: the file's first trial.
    RunResult r = RunHalvren({good, "--script", script, "--size", "160x120"}, t);
    EXPECT_EQ(r.nExit, 0) << r.strErr;
    EXPECT_EQ(TextOfPng(shot, "Mode"), "set-1");
    EXPECT_EQ(TextOfPng(shot, "Trial"), "1 of 3");
    // Removed so that the next run, which uses the same script, cannot be judged by this picture.
    std::remove(shot.c_str());

    // One it cannot read is reported as --open reports it, and the program goes on.
    r = RunHalvren({bad, "--script", script, "--size", "160x120"}, t);
    EXPECT_EQ(r.nExit, 0) << r.strErr;
    EXPECT_EQ(r.strOut.rfind("[Halvren] cannot read - " + bad, 0), 0u) << r.strOut;
    // The good file gave set-1 above; set-2 shows that the refused one did not switch the program
    // to its trials.
    EXPECT_EQ(TextOfPng(shot, "Mode"), "set-2");

    // Two different trial files are a contradiction in the command line, so the run ends with 2,
    // and the message speaks of the clash and not of the faulty contents of the second file.
    r = RunHalvren({good, "--trials", bad}, t);
    EXPECT_EQ(r.nExit, 2);
    EXPECT_NE(r.strErr.find("is a trial file, and --trials names another"), std::string::npos)
        << r.strErr;
}
} // namespace
