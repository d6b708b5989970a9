// Every file the program writes, written the way a user has it written: a script's snapshot,
// Save in the parameters dialog, the document's Save (Ctrl+S), and --render. Whatever is at the
// path (nothing, a link planted at a temporary name, a link to the file, a file with unusual
// permission bits, a pipe, a device, a folder, a file the user may not write) and whatever
// fails, the program either writes the file where the path leads or says why not, and leaves
// nothing else behind. Also the document given on the command line: Ctrl+S never empties a file
// that holds data, and a document that is not a regular file is refused at the start.
#include "cli_support.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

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

// How a user has the program write a file at a path: the steps of a script.
struct Writer
{
    const char* name;
    std::string (*script)(const std::string& path);
    bool bEmpty; // what it writes is empty (the document)
};

const Writer WRITERS[] = {
    {"a snapshot", [](const std::string& path) { return "tick\nsnapshot " + path + "\nclose\n"; },
     false},
    {"Save in the parameters dialog",
     [](const std::string& path)
     { return "file " + path + "\ndialog press 3 1000=33\ncommand 32772\nclose\n"; },
     false},
    {"the document's Save",
     [](const std::string& path) { return "file " + path + "\nkey ctrl+s\nclose\n"; }, true},
};

enum class Made
{
    Nothing,       // no file at the path
    LinkAtPart,    // no file, and a link at PATH.part to a file of someone else's
    LinkToFile,    // a relative symbolic link to a file (mode 0640) in the same folder
    OddBits,       // a file of mode 0604
    Fifo,          // a named pipe that no one reads
    LinkToDevNull, // a symbolic link to /dev/null
    Device,        // a character device (root only: mknod)
    Folder,        // an empty folder
    TooLarge,      // a file, and a limit on file size that the new file passes
};

struct TargetCase
{
    const char* name;
    Made made;
    std::string said; // the reason the program gives; empty: the file is written
};

std::vector<TargetCase> TargetCases()
{
    return {
        {"nothing there yet", Made::Nothing, ""},
        {"a link planted at the temporary name", Made::LinkAtPart, ""},
        {"a symbolic link to the file", Made::LinkToFile, ""},
        {"a file with permission bits 0604", Made::OddBits, ""},
        {"a FIFO", Made::Fifo, "it is a pipe, not a regular file"},
        {"a link to /dev/null", Made::LinkToDevNull,
         "it is a device or socket, not a regular file"},
        {"a character device", Made::Device, "it is a device or socket, not a regular file"},
        {"a folder", Made::Folder, std::strerror(EISDIR)},
        {"a write that passes the file size limit", Made::TooLarge, std::strerror(EFBIG)},
    };
}

struct stat StatOf(const std::string& path, bool bFollow)
{
    struct stat status = {};
    const int rc = bFollow ? stat(path.c_str(), &status) : lstat(path.c_str(), &status);
    EXPECT_EQ(rc, 0) << path << ": " << std::strerror(errno);
    return status;
}

mode_t Umask()
{
    const mode_t mask = umask(0);
    umask(mask);
    return mask;
}

TEST(FilesWritten, EveryWriterWithEveryKindOfTarget)
{
    for (const Writer& writer : WRITERS)
        for (const TargetCase& c : TargetCases())
        {
            SCOPED_TRACE(std::string(writer.name) + ", " + c.name);
            TempDir t;
            TempDir scratch; // the script lives elsewhere, so the folder's listing is the files
            const std::string path = t.Path() + "/target.dat";
            const std::string old = writer.bEmpty ? "" : "old contents";
            const std::string victim = t.Write("victim.txt", "someone else's");
            std::string real = path; // the file that the path leads to
            switch (c.made)
            {
            case Made::Nothing:
                break;
            case Made::LinkAtPart:
                ASSERT_EQ(symlink("victim.txt", (path + ".part").c_str()), 0);
                break;
            case Made::LinkToFile:
                real = t.Write("real.dat", old);
                ASSERT_EQ(chmod(real.c_str(), 0640), 0);
                ASSERT_EQ(symlink("real.dat", path.c_str()), 0);
                break;
            case Made::OddBits:
            case Made::TooLarge:
                t.Write("target.dat", old);
                ASSERT_EQ(chmod(path.c_str(), 0604), 0);
                break;
            case Made::Fifo:
                ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
                break;
            case Made::LinkToDevNull:
                ASSERT_EQ(symlink("/dev/null", path.c_str()), 0);
                break;
            case Made::Device:
                if (mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
                    continue; // only root makes devices
                break;
            case Made::Folder:
                ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
                break;
            }
            if (c.made == Made::TooLarge && writer.bEmpty)
                continue; // an empty file passes no limit
            const bool bExisted = access(path.c_str(), F_OK) == 0 || c.made == Made::LinkToFile;
            const ino_t oldInode = bExisted ? StatOf(path, true).st_ino : 0;
            const std::set<std::string> before = t.Files();

            RunOptions options;
            if (c.made == Made::TooLarge)
                options.beforeExec = []()
                {
                    // Past the limit a write fails with EFBIG instead of ending the program.
                    signal(SIGXFSZ, SIG_IGN);
                    const rlimit limit{30, 30};
                    setrlimit(RLIMIT_FSIZE, &limit);
                };
            options.nDeadlineSeconds = 20;
            const std::string script = scratch.Write("write.script", writer.script(path));
            const RunResult r = RunHalvren({"--script", script, "--size", "64x48"}, options);
            ASSERT_FALSE(r.bTimedOut) << "the program hung";
            const std::string said = r.strOut + r.strErr;

            if (c.said.empty())
            {
                EXPECT_EQ(r.nExit, 0) << said;
                EXPECT_EQ(said, "");
                const struct stat written = StatOf(real, true);
                EXPECT_TRUE(S_ISREG(written.st_mode));
                if (!writer.bEmpty)
                {
                    EXPECT_FALSE(Slurp(real).empty());
                    EXPECT_NE(Slurp(real), old);
                }
                if (bExisted)
                {
                    EXPECT_NE(written.st_ino, oldInode) << "replaced by a new file";
                }
                const mode_t bits = written.st_mode & 07777;
                if (c.made == Made::Nothing || c.made == Made::LinkAtPart)
                    EXPECT_EQ(bits, 0666 & ~Umask());
                else if (c.made == Made::LinkToFile)
                    EXPECT_EQ(bits, 0640u);
                else
                    EXPECT_EQ(bits, 0604u);
                std::set<std::string> expected = before;
                expected.insert("target.dat");
                EXPECT_EQ(t.Files(), expected) << "nothing beside the file";
            }
            else
            {
                EXPECT_NE(said.find(c.said), std::string::npos) << said;
                EXPECT_NE(said.find(path), std::string::npos) << "the message names the file";
                EXPECT_EQ(t.Files(), before) << "nothing left beside the file";
            }
            // What was at the path is what it was, unless it was a file that was written.
            EXPECT_EQ(Slurp(victim), "someone else's");
            switch (c.made)
            {
            case Made::LinkAtPart:
                EXPECT_TRUE(S_ISLNK(StatOf(path + ".part", false).st_mode));
                break;
            case Made::LinkToFile:
            case Made::LinkToDevNull:
            {
                EXPECT_TRUE(S_ISLNK(StatOf(path, false).st_mode)) << "the link is kept";
                char link[64] = {};
                EXPECT_GT(readlink(path.c_str(), link, sizeof link - 1), 0);
                EXPECT_STREQ(link, c.made == Made::LinkToFile ? "real.dat" : "/dev/null");
                if (c.made == Made::LinkToDevNull)
                {
                    EXPECT_TRUE(S_ISCHR(StatOf("/dev/null", false).st_mode));
                }
                break;
            }
            case Made::Fifo:
                EXPECT_TRUE(S_ISFIFO(StatOf(path, false).st_mode));
                break;
            case Made::Device:
                EXPECT_TRUE(S_ISCHR(StatOf(path, false).st_mode));
                break;
            case Made::Folder:
                EXPECT_TRUE(S_ISDIR(StatOf(path, false).st_mode));
                EXPECT_TRUE(t.Files("/target.dat").empty());
                break;
            case Made::TooLarge:
                EXPECT_EQ(Slurp(path), old);
                EXPECT_EQ(StatOf(path, false).st_ino, oldInode);
                break;
            case Made::Nothing:
            case Made::OddBits:
                break;
            }
        }
}

// Root writes whatever the permission bits say; CI runs this as another user (scripts/ci-full).
TEST(FilesWritten, ATargetWithoutWritePermission)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "permission bits do not stop root";
    for (const Writer& writer : WRITERS)
    {
        SCOPED_TRACE(writer.name);
        TempDir t;
        TempDir scratch;
        // A file the user may not write, and a folder in which no file may be made.
        const std::string kept = t.Write("kept.dat", "");
        ASSERT_EQ(chmod(kept.c_str(), 0444), 0);
        ASSERT_EQ(mkdir((t.Path() + "/locked").c_str(), 0555), 0);
        const std::set<std::string> before = t.Files();
        for (const std::string& path : {kept, t.Path() + "/locked/new.dat"})
        {
            SCOPED_TRACE(path);
            const std::string script = scratch.Write("write.script", writer.script(path));
            const RunResult r = RunHalvren({"--script", script, "--size", "64x48"}, RunOptions());
            const std::string said = r.strOut + r.strErr;
            EXPECT_NE(said.find(path), std::string::npos) << said;
            if (path == kept)
            {
                EXPECT_NE(said.find(std::strerror(EACCES)), std::string::npos) << said;
            }
            EXPECT_EQ(t.Files(), before);
            EXPECT_TRUE(t.Files("/locked").empty());
            EXPECT_EQ(StatOf(kept, false).st_mode & 07777, 0444u);
        }
    }
}

TEST(FilesWritten, RenderNeverWritesThroughALinkAtATemporaryName)
{
    TempDir t;
    const std::string out = t.Path() + "/out";
    ASSERT_EQ(mkdir(out.c_str(), 0755), 0);
    const std::string victim = t.Write("victim.txt", "someone else's");
    for (const char* name : {"title-1.png.part", "real-6.png.part"})
        ASSERT_EQ(symlink("../victim.txt", (out + "/" + name).c_str()), 0);
    const RunResult r = RunHalvren({"--render", out, "--size", "64x48"}, t);
    ASSERT_EQ(r.nExit, 0) << r.strErr;
    EXPECT_EQ(Slurp(victim), "someone else's");
    EXPECT_EQ(t.Files("/out").size(), 2u + 1 + 2 + 18 + 6)
        << "the links, the calibration screen and the 26 screens";
    EXPECT_EQ(cli::TextOfPng(out + "/title-1.png", "Mode"), "title-1");
}

// --- the document on the command line ---------------------------------------------------------

TEST(FilesWritten, CtrlSNeverEmptiesADocumentThatHoldsData)
{
    struct DocumentCase
    {
        const char* name;
        std::string contents;
        bool bThroughALink;
        bool bSaved;
    };
    const DocumentCase cases[] = {
        {"notes", "someone's notes\n", false, false},
        {"a trial file given by mistake", "7 1.0 0.0 0.0 30 45 0\n", false, false},
        {"a link to a file of notes", "someone's notes\n", true, false},
        {"an empty file", "", false, true},
    };
    for (const DocumentCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        TempDir t;
        TempDir scratch;
        const std::string real = t.Write("notes.hvn", c.contents);
        std::string path = real;
        if (c.bThroughALink)
        {
            path = t.Path() + "/link.hvn";
            ASSERT_EQ(symlink("notes.hvn", path.c_str()), 0);
        }
        const ino_t oldInode = StatOf(real, false).st_ino;
        const std::string script = scratch.Write("save.script", "key ctrl+s\ntick\nclose\n");
        const RunResult r = RunHalvren({"--script", script, "--size", "64x48", path}, RunOptions());
        EXPECT_EQ(r.nExit, 0) << r.strErr;
        EXPECT_EQ(Slurp(real), c.contents);
        if (c.bSaved)
        {
            EXPECT_EQ(r.strOut, "");
            EXPECT_NE(StatOf(real, false).st_ino, oldInode) << "the empty document was written";
        }
        else
        {
            EXPECT_EQ(r.strOut, "[Halvren] Not saved: " + path +
                                    " holds data, which the empty Halvren document would "
                                    "replace. The file was left as it is.\n");
            EXPECT_EQ(StatOf(real, false).st_ino, oldInode);
        }
        EXPECT_EQ(r.strErr, "");
    }
}

TEST(FilesWritten, ADocumentThatIsNotARegularFileIsRefusedAtOnce)
{
    TempDir t;
    const std::string fifo = t.Path() + "/pipe.hvn";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    const std::string device = t.Path() + "/null.hvn";
    ASSERT_EQ(symlink("/dev/null", device.c_str()), 0);
    const std::string folder = t.Path() + "/folder.hvn";
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    const struct
    {
        std::string path;
        std::string said;
    } cases[] = {
        {fifo, "it is a pipe, not a regular file"},
        {device, "it is a device or socket, not a regular file"},
        {folder, std::strerror(EISDIR)},
    };
    TempDir scratch;
    const std::string script = scratch.Write("close.script", "close\n");
    const std::string out = scratch.Path();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"--script", script, c.path},
              std::vector<std::string>{"--render", out, c.path}})
        {
            RunOptions options;
            options.nDeadlineSeconds = 10;
            const RunResult r = RunHalvren(args, options);
            ASSERT_FALSE(r.bTimedOut) << "the start hung";
            EXPECT_EQ(r.nExit, 3);
            EXPECT_EQ(r.strErr,
                      "halvren: cannot open the document '" + c.path + "': " + c.said + ".\n");
            EXPECT_EQ(r.strOut, "");
        }
    }
    EXPECT_EQ(t.Files(), (std::set<std::string>{"pipe.hvn", "null.hvn", "folder.hvn"}));
    EXPECT_EQ(scratch.Files(), (std::set<std::string>{"close.script"})) << "nothing rendered";
}
} // namespace
