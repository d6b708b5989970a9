// The record of a session with a subject, as an experimenter reads it afterwards: one .csv row
// per trial shown and the session's facts in .json, read back with Python's csv and json
// modules; subject IDs that are no file names; names never reused; a killed program; a folder
// that cannot be used and a disk that fills up.
#include "cli_support.h"
#include "headless_session.h"
#include "presentation/random.h"
#include "presentation/session_log.h"
#include "presentation/start_options.h"
#include "presentation/subject_dialog.h"
#include "presentation/trial_file.h"
#include "scenes/data/built_in_trials.h"
#include "trial_support.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <functional>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>

namespace
{
using cli::RunHalvren;
using cli::Slurp;
using cli::TempDir;
using nlohmann::json;

// What Python's csv and json modules read from a session's two files: the rows as lists of
// fields and the facts, handed back as one JSON document.
json ReadWithPython(const std::string& csvPath, const std::string& jsonPath)
{
    // newline='' leaves line ends to the csv module, which a quoted field such as "two\nlines"
    // needs to come back unchanged. DictReader takes the column names from the header line, and
    // every field arrives as text, which is why the tests compare rows with strings.
    const std::string program = "import csv, json, sys\n"
                                "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                                "    rows = list(csv.DictReader(f))\n"
                                "with open(sys.argv[2], encoding='utf-8') as f:\n"
                                "    facts = json.load(f)\n"
                                "print(json.dumps({'rows': rows, 'facts': facts}))\n";
    // The reader script and its output get a folder of their own, so the listings of the folder
    // under test don't change.
    TempDir t;
    const std::string script = t.Write("read.py", program);
    const std::string out = t.Path() + "/out.json";
    // Standard error goes into the same file, so when Python fails its traceback comes back under
    // "error" and appears in the test's message.
    const std::string command =
        "python3 '" + script + "' '" + csvPath + "' '" + jsonPath + "' > '" + out + "' 2>&1";
    if (std::system(command.c_str()) != 0)
        return json{{"error", Slurp(out)}};
    // With exceptions off, output that is no JSON gives a discarded value in place of a throw.
    // contains("rows") is then false, and the callers stop at that check.
    return json::parse(Slurp(out), nullptr, false);
}

// The path of the one file in 'folder' whose name ends with 'suffix'.
std::string OnlyFile(const TempDir& t, const std::string& sub, const std::string& suffix)
{
    // Stays empty when nothing matches. From the second match on it is a text that is no path, so
    // a stray extra file makes the later read fail instead of being passed over.
    std::string found;
    for (const std::string& name : t.Files(sub))
        if (name.size() > suffix.size() &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            found = found.empty() ? t.Path() + sub + "/" + name : "(more than one)";
    return found;
}

TEST(SessionLog, AScriptedSessionHasOneRowPerTrialThatPythonReads)
{
    TempDir t;
    const std::string trials = t.Write("lab.tvl", TrialsText(3, 100));
    const std::string data = t.Path() + "/data";
    // The first object's rectangle is over the left pane when the trial's flag is non-zero,
    // over the right one otherwise; the drag is in the left pane at (80, 100) of 320 x 240.
    const std::string script = t.Write("s.txt",
                                       "dialog press 1001 1000=S01 1002:on\n"
                                       "tick 2\n"
                                       "press 80 150\nmove 110 150\nrelease 110 150\n"
                                       "key enter\ntick 5\nkey pause\n"
                                       "key i\nkey c\nkey c\nkey s\n"
                                       "rclick 5 5\ntick 3\n"
                                       "rclick 5 5\n"
                                       "rclick 5 5\n" // the Demo 2 card ends the session
                                       "rclick 5 5\ntick\nclose\n");
    const cli::RunResult r = RunHalvren({"--script", script, "--trials", trials, "--seed", "7",
                                         "--data", data, "--size", "320x240"},
                                        t);
    ASSERT_EQ(r.nExit, 0) << r.strErr;
    const json read = ReadWithPython(OnlyFile(t, "/data", ".csv"), OnlyFile(t, "/data", ".json"));
    ASSERT_FALSE(read.contains("error")) << read.dump();
    ASSERT_TRUE(read.contains("rows")) << read.dump();

    // The sides that --seed 7 gives.
    SeedSideRandom(7);
    bool bLeft[3];
    // In whole numbers, a draw of 16383 gives 32766 / 32767 = 0 and one of 16384 gives 32768 /
    // 32767 = 1, so the flag splits the range in half.
    for (bool& b : bLeft)
        b = NextSideRandom() * 2 / 32767 != 0;

    const json& rows = read["rows"];
    ASSERT_EQ(rows.size(), 3u);
    // All members are text because that is how the csv module hands fields over. The shown and
    // left times count from the session's start, not from the trial's, so one row's left time is
    // the next row's shown time.
    struct Want
    {
        const char* record;
        const char* tag;
        const char* shown;
        const char* left;
        const char* autoRotate;
        const char* i;
        const char* c;
        const char* s;
    };
    // Only the first trial got keys: Enter to Pause spans 5 ticks, hence 500, and then came one i,
    // two c and one s. The zeros below show that the counts start afresh with each trial.
    const Want want[] = {
        {"1", "100", "0", "700", "500", "1", "2", "1"},
        {"2", "101", "700", "1000", "0", "0", "0", "0"},
        {"3", "102", "1000", "1000", "0", "0", "0", "0"},
    };
    for (std::size_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(testing::Message() << "row " << i + 1);
        const json& row = rows[i];
        EXPECT_EQ(row["subject"], "S01");
        EXPECT_EQ(row["session_trial"], std::to_string(i + 1));
        EXPECT_EQ(row["record"], want[i].record);
        EXPECT_EQ(row["tag"], want[i].tag);
        EXPECT_EQ(row["original_side"], bLeft[i] ? "left" : "right");
        EXPECT_EQ(row["shown_ms"], want[i].shown);
        EXPECT_EQ(row["left_ms"], want[i].left);
        EXPECT_EQ(row["auto_rotate_ms"], want[i].autoRotate);
        EXPECT_EQ(row["key_i"], want[i].i);
        EXPECT_EQ(row["key_c"], want[i].c);
        EXPECT_EQ(row["key_s"], want[i].s);
        EXPECT_EQ(row["end"], "next");
    }
    // 30 pixels across: 30 degrees, on the object under the left pane.
    const std::string dragged = bLeft[0] ? "drag_original_deg" : "drag_recovered_deg";
    const std::string still = bLeft[0] ? "drag_recovered_deg" : "drag_original_deg";
    // The angle is computed and printed as a decimal, hence a tolerance; an object that was never
    // dragged must read exactly "0".
    EXPECT_NEAR(std::stod(rows[0][dragged].get<std::string>()), 30.0, 1e-6);
    EXPECT_EQ(rows[0][still], "0");
    EXPECT_EQ(rows[1][dragged], "0");

    const json& facts = read["facts"];
    EXPECT_EQ(facts["subject"], "S01");
    EXPECT_EQ(facts["random_sides"], true);
    EXPECT_EQ(facts["seed"], 7);
    EXPECT_EQ(facts["ended_by"], "demo2");
    EXPECT_EQ(facts["program"]["version"], HALVREN_VERSION);
    EXPECT_EQ(facts["trial_file"]["path"], trials);
    // Size and hash are worked out again from the bytes on disk, so the record ties the session to
    // the very trials that were shown.
    EXPECT_EQ(facts["trial_file"]["bytes"], Slurp(trials).size());
    EXPECT_EQ(facts["trial_file"]["sha256"], Sha256Hex(Slurp(trials)));
    EXPECT_EQ(facts["trial_file"]["trials"], 3);
    EXPECT_EQ(facts["setup"]["screen_width_cm"], 28.7);
    EXPECT_EQ(facts["setup"]["view_distance_cm"], 100.0);
    EXPECT_EQ(facts["window_pixels"], json::array({320, 240}));
    // Local time with its offset, as "2026-12-18T10:15:30+01:00".
    const std::string start = facts["start"];
    // Date and time take 19 characters and the offset 6. The length is asserted first because the
    // lines below index into the text: 10 is the T, 22 the colon within the offset.
    ASSERT_EQ(start.size(), 25u) << start;
    EXPECT_EQ(start[10], 'T');
    EXPECT_EQ(start[22], ':');
    EXPECT_TRUE(facts["end"].is_string());
}

// Sets the data folder for one scope and afterwards puts all start options back to their defaults,
// including others the test has changed. Declare it before the HeadlessSession: locals are
// destroyed in reverse order, so the options then hold until the session has closed.
struct DataFolder
{
    explicit DataFolder(const std::string& folder) { TestStartOptions().strDataFolder = folder; }
    ~DataFolder() { TestStartOptions() = StartOptions(); }
};

TEST(SessionLog, SubjectIdsAreDataInTheFilesAndNeverPaths)
{
    struct Case
    {
        std::string id;
        std::string stem; // the file name up to the time
    };
    // Each character that could matter in a path becomes one underscore: "../../evil" has six
    // before its first letter, which gives six underscores. An empty ID is named anonymous and 300
    // characters are cut to 64, but only in the file name; the rows and facts keep the ID as
    // typed.
    const Case cases[] = {
        {"s01", "s01_"},
        {"../../evil", "______evil_"},
        {"a/b", "a_b_"},
        {"a,b \"c\"", "a_b__c__"},
        {"two\nlines", "two_lines_"},
        {"", "anonymous_"},
        {std::string(300, 'x'), std::string(64, 'x') + "_"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.id);
        TempDir t;
        const std::string trials = t.Write("lab.tvl", TrialsText(2, 100));
        // Neither "in" nor "sessions" exists yet, so the program has to make both levels.
        DataFolder data(t.Path() + "/in/sessions");
        {
            // The inner block ends the session before the files are read. Its destruction is what
            // closes the program and writes the last row, with "closed" as its end.
            HeadlessSession s;
            // The answer has to be queued before the file is opened, because the subject dialog
            // comes up during Open.
            s.Host().QueueDialogAnswer(Subject(c.id, false));
            Open(s, trials);
            ASSERT_TRUE(s.Host().MessageBoxes().empty());
        }
        // Nothing beside the folder: the two files are in it.
        EXPECT_EQ(t.Files(), (std::set<std::string>{"in", "lab.tvl"}));
        EXPECT_EQ(t.Files("/in"), std::set<std::string>{"sessions"});
        const std::set<std::string> files = t.Files("/in/sessions");
        ASSERT_EQ(files.size(), 2u);
        for (const std::string& name : files)
            EXPECT_EQ(name.rfind(c.stem, 0), 0u) << name;
        const json read = ReadWithPython(OnlyFile(t, "/in/sessions", ".csv"),
                                         OnlyFile(t, "/in/sessions", ".json"));
        ASSERT_TRUE(read.contains("rows")) << read.dump();
        ASSERT_EQ(read["rows"].size(), 1u); // the first trial, left as the program closed
        EXPECT_EQ(read["rows"][0]["subject"], c.id);
        EXPECT_EQ(read["rows"][0]["end"], "closed");
        EXPECT_EQ(read["facts"]["subject"], c.id);
    }
}

TEST(SessionLog, EveryWayOfLeavingTheListEndsTheSessionByName)
{
    struct Case
    {
        const char* name;
        // Performs one way of leaving while the second trial is on the screen. Only the case that
        // opens another file uses 'other'.
        std::function<void(HeadlessSession&, const std::string& other)> leave;
        const char* rowEnd; // how the trial on the screen ended
        const char* end;    // how the session ended
    };
    // The row's end and the session's end differ in the first case alone: a right click on the
    // last trial is "next" for the trial, while the card it leads to ends the session as "demo2".
    const Case cases[] = {
        {"the Demo 2 card", [](HeadlessSession& s, const std::string&) { RightClick(s); }, "next",
         "demo2"},
        {"another file",
         [](HeadlessSession& s, const std::string& other)
         {
             s.Host().QueueDialogAnswer(Subject("next subject", false));
             Open(s, other);
         },
         "open", "open"},
        {"Ctrl+N",
         [](HeadlessSession& s, const std::string&) {
             s.Host().KeyDown('N', KeyModifiers{false, true, false});
         },
         "new", "new"},
        {"Esc", [](HeadlessSession& s, const std::string&) { s.Host().Key(VK_ESCAPE); }, "exit",
         "exit"},
        {"File > Exit",
         [](HeadlessSession& s, const std::string&) { s.Host().Command(ID_APP_EXIT); }, "exit",
         "exit"},
        {"the close box",
         [](HeadlessSession& s, const std::string&) { s.Host().CloseMainWindow(); }, "closed",
         "closed"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TempDir t;
        // With two trials, one right click leaves the last one showing, and a further one reaches
        // the Demo 2 card.
        const std::string trials = t.Write("lab.tvl", TrialsText(2, 100));
        const std::string other = t.Write("other.tvl", TrialsText(1, 200));
        DataFolder data(t.Path() + "/data");
        {
            HeadlessSession s;
            s.Host().QueueDialogAnswer(Subject("s04", false));
            Open(s, trials);
            RightClick(s); // the first trial left by a right click, the second on the screen
            c.leave(s, other);
            s.Host().Pump();
        }
        // The first session is the one named after s04.
        std::string csv, json;
        // Opening another file can start a second session in the same folder, so the files are
        // picked by subject; OnlyFile would find more than one.
        for (const std::string& name : t.Files("/data"))
            if (name.rfind("s04_", 0) == 0)
                (name.find(".csv") != std::string::npos ? csv : json) = t.Path() + "/data/" + name;
        const nlohmann::json read = ReadWithPython(csv, json);
        ASSERT_TRUE(read.contains("rows")) << read.dump();
        ASSERT_EQ(read["rows"].size(), 2u);
        EXPECT_EQ(read["rows"][0]["end"], "next");
        EXPECT_EQ(read["rows"][1]["record"], "2");
        EXPECT_EQ(read["rows"][1]["end"], std::string(c.rowEnd));
        EXPECT_EQ(read["facts"]["ended_by"], std::string(c.end));
    }
}

TEST(SessionLog, ANameThatIsTakenIsNeverOverwritten)
{
    TempDir t;
    SessionFacts facts;
    // Both sessions get the same subject and the same fixed start, so they want the same file
    // name. The expected name is formed with the local time zone, as the program's is.
    facts.strSubject = "s01";
    facts.tStart = 1798000000;
    std::tm local{};
    localtime_r(&facts.tStart, &local);
    char when[32];
    std::strftime(when, sizeof when, "%Y-%m-%d_%H%M%S", &local);
    const std::string stem = t.Path() + "/s01_" + when;
    // An earlier session's table, and a lone facts file of another.
    const std::string earlier = "subject,session_trial\ns01,1\n";
    t.Write(std::string("s01_") + when + ".csv", earlier);
    // A table and its facts share one number, so a lone -2.json is enough to rule out -2 for both.
    t.Write(std::string("s01_") + when + "-2.json", "{}");

    // Two sessions in the same second, as two programs started together would have.
    CSessionLog first, second;
    std::string error;
    ASSERT_TRUE(first.Begin(t.Path(), facts, &error)) << error;
    // The first session has not ended yet; its names count as taken from Begin on.
    ASSERT_TRUE(second.Begin(t.Path(), facts, &error)) << error;
    EXPECT_EQ(first.CsvPath(), stem + "-3.csv");
    EXPECT_EQ(second.CsvPath(), stem + "-4.csv");
    EXPECT_EQ(second.JsonPath(), stem + "-4.json");
    EXPECT_EQ(Slurp(stem + ".csv"), earlier);
    EXPECT_EQ(Slurp(stem + "-2.json"), "{}");
    // The search for a free number must not leave an empty table behind at a number it gave up.
    EXPECT_FALSE(std::ifstream(stem + "-2.csv").good());
    EXPECT_TRUE(first.End("exit", facts.tStart + 5, &error)) << error;
    EXPECT_TRUE(second.End("exit", facts.tStart + 5, &error)) << error;
    // The earlier table, the lone facts file and two files from each of the two sessions: 1 + 1 +
    // 4.
    EXPECT_EQ(t.Files().size(), 6u); // no temporary file left behind
}

TEST(SessionLog, AKilledProgramLeavesEveryFinishedRowWhole)
{
    TempDir t;
    const std::string trials = t.Write("lab.tvl", TrialsText(5, 100));
    const std::string data = t.Path() + "/data";
    // Two trials left, the third on the screen for a very long time.
    const std::string script = t.Write(
        "s.txt", "dialog press 1001 1000=K1\nrclick 5 5\nrclick 5 5\ntick 100000000\nclose\n");
    // These strings own the text that argv points into, so they must live until posix_spawn has
    // returned.
    const std::string args[] = {HALVREN_BINARY, "--script", script,   "--trials", trials,
                                "--data",       data,       "--size", "64x48"};
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    // The argument list has to end with a null pointer; that is how its length is found.
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawn returns the error number itself, so 0 means the program was started.
    ASSERT_EQ(posix_spawn(&pid, HALVREN_BINARY, nullptr, nullptr, argv.data(), environ), 0);

    std::string csv;
    // Waits up to 600 x 50 ms, or 30 seconds, for three line ends: the header and two rows. The
    // file is looked up anew each time because it does not exist until the session has begun.
    for (int i = 0; i < 600; ++i)
    {
        csv = OnlyFile(t, "/data", ".csv");
        const std::string text = csv.empty() ? std::string() : Slurp(csv);
        if (std::count(text.begin(), text.end(), '\n') >= 3)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // SIGKILL cannot be caught, so the program gets no chance to finish a row or flush anything:
    // what is read below had already been written.
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    // Had the program ended by itself, the kill would have changed nothing and the status would
    // show a normal exit. The test would then prove nothing about being killed.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the program ended before it was killed";

    const std::string text = Slurp(csv);
    ASSERT_FALSE(text.empty());
    // A last character other than a line end would mean a row cut off in the middle.
    EXPECT_EQ(text.back(), '\n');
    const json read = ReadWithPython(csv, OnlyFile(t, "/data", ".json"));
    ASSERT_TRUE(read.contains("rows")) << read.dump();
    ASSERT_EQ(read["rows"].size(), 2u);
    for (std::size_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ(read["rows"][i]["record"], std::to_string(i + 1));
        EXPECT_EQ(read["rows"][i]["end"], "next");
    }
    // The facts of a session that never ended: written at its start, with no end.
    EXPECT_EQ(read["facts"]["subject"], "K1");
    EXPECT_TRUE(read["facts"]["ended_by"].is_null());
}

TEST(SessionLog, AFolderThatCannotBeUsedIsSaidAndThePresentationGoesOn)
{
    TempDir t;
    const std::string trials = t.Write("lab.tvl", TrialsText(2, 100));
    t.Write("plain-file", "not a folder");
    const std::string locked = t.Path() + "/locked";
    // Mode 0555 lets the folder be read and entered but allows nothing to be created in it.
    mkdir(locked.c_str(), 0555);
    struct Case
    {
        const char* name;
        std::string folder;
        bool bNoLog;
        const char* reason; // nullptr: no message
    };
    const Case cases[] = {
        {"below a file", t.Path() + "/plain-file/sessions", false, std::strerror(ENOTDIR)},
        {"without write permission", locked, false, std::strerror(EACCES)},
        {"--no-log", t.Path() + "/unused", true, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (c.reason && std::string(c.name) == "without write permission" && geteuid() == 0)
        {
            std::puts("skipped as root, who writes there all the same: without write permission");
            continue;
        }
        DataFolder data(c.folder);
        // Set after DataFolder, whose destructor also resets it, and before the session starts.
        TestStartOptions().bNoLog = c.bNoLog;
        HeadlessSession s;
        s.Host().QueueDialogAnswer(Subject("s02", false));
        testing::internal::CaptureStderr();
        Open(s, trials);
        const std::string said = testing::internal::GetCapturedStderr();
        // A reference, not a copy, so the count at the end of the loop also sees any box that
        // appears after the next trial.
        const auto& boxes = s.Host().MessageBoxes();
        if (c.reason)
        {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_NE(boxes[0].strText.find(c.folder), std::string::npos) << boxes[0].strText;
            EXPECT_NE(boxes[0].strText.find(c.reason), std::string::npos) << boxes[0].strText;
            EXPECT_NE(said.find("not recorded"), std::string::npos) << said;
        }
        else
        {
            EXPECT_TRUE(boxes.empty());
            EXPECT_TRUE(said.empty()) << said;
        }
        // The presentation goes on with the file's trials, unrecorded.
        CHalvrenView* v = s.View();
        EXPECT_EQ(v->m_nMode, MODE_SET_1);
        EXPECT_EQ(v->m_arrTrials.size(), 2u);
        // Leaving a trial is where a row would be written. With no record open this must go
        // through without a second message.
        s.Host().MouseDown(5, 5, true);
        s.Host().MouseUp(5, 5, true);
        EXPECT_EQ(v->m_nTrial, 1);
        EXPECT_EQ(boxes.size(), c.reason ? 1u : 0u);
    }
    // A refused folder gets no leftovers, and with --no-log the data folder is not even made.
    EXPECT_TRUE(t.Files("/locked").empty());
    EXPECT_EQ(t.Files().count("unused"), 0u);
}

TEST(SessionLog, AWriteThatFailsLaterIsSaidOnceAndKeepsTheRows)
{
    TempDir t;
    const std::string trials = t.Write("lab.tvl", TrialsText(4, 100));
    DataFolder data(t.Path() + "/data");
    HeadlessSession s;
    s.Host().QueueDialogAnswer(Subject("s03", false));
    Open(s, trials);
    s.Host().MouseDown(5, 5, true); // the first trial's row is written
    s.Host().MouseUp(5, 5, true);
    const std::string csv = OnlyFile(t, "/data", ".csv");
    const std::string before = Slurp(csv);
    // The header and one row. This text is what must still be there, unchanged, after the failed
    // writes.
    ASSERT_EQ(std::count(before.begin(), before.end(), '\n'), 2);

    // The disk is full a few bytes into the next row.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit tight = old;
    // Twenty bytes past the present end, less than a row needs, so a write can begin and then fail
    // partway. Only the soft limit is lowered, since a process without privileges could not raise
    // the hard one again.
    tight.rlim_cur = before.size() + 20;
    setrlimit(RLIMIT_FSIZE, &tight);
    testing::internal::CaptureStderr();
    // Two trials are left while writing fails, so a message for each failure would show up as a
    // second box.
    for (int i = 0; i < 2; ++i)
    {
        s.Host().MouseDown(5, 5, true);
        s.Host().MouseUp(5, 5, true);
    }
    const std::string said = testing::internal::GetCapturedStderr();
    // The limit holds for every file this process writes, and a failing ASSERT returns from the
    // test at once. Limit and signal are therefore put back before anything is checked.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, SIG_DFL);

    ASSERT_EQ(s.Host().MessageBoxes().size(), 1u);
    EXPECT_NE(s.Host().MessageBoxes()[0].strText.find(csv), std::string::npos);
    EXPECT_NE(s.Host().MessageBoxes()[0].strText.find(std::strerror(EFBIG)), std::string::npos)
        << s.Host().MessageBoxes()[0].strText;
    EXPECT_NE(said.find("cannot write"), std::string::npos) << said;
    EXPECT_EQ(Slurp(csv), before); // the rows written stay, and no half row follows them
    // Three right clicks in all, so the presentation has reached the fourth trial, index 3, in
    // spite of the failed writes.
    EXPECT_EQ(s.View()->m_nTrial, 3);
}
} // namespace
