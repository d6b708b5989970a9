// The desktop's settings file is the user's: the store on it keeps the user's comments and groups,
// writes only when a setting really changed, reads the file again before writing so that two
// instances keep each other's recent files, writes through a symbolic link to its target and
// leaves nothing behind when a write fails, and never writes a file it cannot read as settings.
// The store here is the one the desktop uses, on the real wxFileConfig; the recent-file list on
// it is driven the way the application drives it.
#include "app/recent_files.h"
#include "cli_support.h"
#include "platform/wx/wx_settings.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <set>
#include <sstream>
#include <string>

namespace
{
using cli::Slurp;
using cli::TempDir;
using wxhost::OpenSettingsFile;

const char* const RECENT = "Recent File List";

struct stat StatOf(const std::string& path)
{
    struct stat status = {};
    EXPECT_EQ(lstat(path.c_str(), &status), 0) << path << ": " << std::strerror(errno);
    return status;
}

// A file that changed was replaced: a new inode (WriteFileSafely renames a new file over it).
bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_ino == b.st_ino && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
           a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

// What the application does when a document gets its path: the list as the settings hold it
// now, the path on top, written.
void AddRecentFile(CSettingsStore& store, CRecentFileList& list, const std::string& path)
{
    store.Reload();
    list.ReadList();
    list.Add(path);
    list.WriteList();
}

TEST(SettingsFile, WrittenOnlyWhenASettingReallyChanged)
{
    TempDir t;
    std::ostringstream warnings;
    // No file: nothing that changes nothing makes one, nor its folder.
    const std::string none = t.Path() + "/Halvren/Halvren.conf";
    {
        auto store = OpenSettingsFile(none, warnings);
        store->DeleteEntry(RECENT, "File1");
        EXPECT_TRUE(store->Flush());
    }
    EXPECT_EQ(t.Files(), std::set<std::string>{});

    // The same values again, and entries deleted that are not there.
    const std::string text = "[Recent File List]\nFile1 = /a.hvn\n";
    const std::string path = t.Write("Halvren.conf", text);
    const struct stat before = StatOf(path);
    {
        auto store = OpenSettingsFile(path, warnings);
        CRecentFileList list(4, store.get());
        AddRecentFile(*store, list, "/a.hvn");
        EXPECT_TRUE(store->Flush());
    }
    EXPECT_TRUE(SameFile(StatOf(path), before)) << "the file was written again";
    EXPECT_EQ(Slurp(path), text);

    // A change that someone else has made to the file meanwhile is no change either.
    {
        auto store = OpenSettingsFile(path, warnings);
        t.Write("Halvren.conf", "[Recent File List]\nFile1 = /b.hvn\n");
        const struct stat theirs = StatOf(path);
        EXPECT_TRUE(store->WriteString(RECENT, "File1", "/b.hvn"));
        EXPECT_TRUE(store->Flush());
        EXPECT_TRUE(SameFile(StatOf(path), theirs));
    }
    EXPECT_EQ(warnings.str(), "");
}

TEST(SettingsFile, TwoInstancesKeepEachOthersRecentFilesAndTheUsersOwnLines)
{
    TempDir t;
    const std::string path = t.Write("Halvren.conf", "# my notes, keep them\n"
                                                     "[Other]\n"
                                                     "colour = blue  ; and this\n"
                                                     "[Recent File List]\n"
                                                     "File1=/talks/old.hvn\n");
    std::ostringstream warnings;
    // Both started before either has stored a file.
    auto first = OpenSettingsFile(path, warnings);
    auto second = OpenSettingsFile(path, warnings);
    CRecentFileList firstList(4, first.get());
    CRecentFileList secondList(4, second.get());
    firstList.ReadList();
    secondList.ReadList();
    ASSERT_EQ(secondList.Entries(), std::vector<std::string>{"/talks/old.hvn"});

    AddRecentFile(*first, firstList, "/first \xC3\xA4.hvn");
    AddRecentFile(*second, secondList, "/second.hvn");
    EXPECT_EQ(secondList.Entries(),
              (std::vector<std::string>{"/second.hvn", "/first \xC3\xA4.hvn", "/talks/old.hvn"}));
    // The first ends: it has nothing of its own left to write.
    EXPECT_TRUE(first->Flush());
    first.reset();
    second.reset();
    EXPECT_EQ(Slurp(path), "# my notes, keep them\n"
                           "[Other]\n"
                           "colour = blue  ; and this\n"
                           "[Recent File List]\n"
                           "File1=/second.hvn\n"
                           "File2=/first \xC3\xA4.hvn\n"
                           "File3=/talks/old.hvn\n");
    EXPECT_EQ(t.Files(), std::set<std::string>{"Halvren.conf"});
    EXPECT_EQ(warnings.str(), "");
}

TEST(SettingsFile, WrittenThroughASymbolicLinkToItsTarget)
{
    TempDir t;
    ASSERT_EQ(mkdir((t.Path() + "/dotfiles").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((t.Path() + "/Halvren").c_str(), 0700), 0);
    const std::string target = t.Write("dotfiles/halvren.conf", "# shared\n[Other]\nk=v\n");
    ASSERT_EQ(chmod(target.c_str(), 0600), 0);
    const std::string path = t.Path() + "/Halvren/Halvren.conf";
    ASSERT_EQ(symlink("../dotfiles/halvren.conf", path.c_str()), 0);
    std::ostringstream warnings;
    {
        auto store = OpenSettingsFile(path, warnings);
        EXPECT_TRUE(store->WriteString(RECENT, "File1", "/a.hvn"));
        EXPECT_TRUE(store->Flush());
    }
    EXPECT_TRUE(S_ISLNK(StatOf(path).st_mode));
    EXPECT_EQ(Slurp(target), "# shared\n[Other]\nk=v\n[Recent\\ File\\ List]\nFile1=/a.hvn\n");
    EXPECT_EQ(StatOf(target).st_mode & 07777, 0600u);
    EXPECT_EQ(t.Files("/Halvren"), std::set<std::string>{"Halvren.conf"});
    EXPECT_EQ(t.Files("/dotfiles"), std::set<std::string>{"halvren.conf"});
    EXPECT_EQ(warnings.str(), "");
}

enum class Made
{
    Contents, // a regular file holding the bytes
    Folder,   // a folder
    Fifo,     // a named pipe that no one writes to
};

struct UnreadableCase
{
    const char* name;
    Made made;
    std::string bytes;
    std::string said;
};

// Opens a store on the file, uses it as a run does, and checks that the file is as it was and
// that the run was told once.
void ExpectLeftAsItIs(const TempDir& t, const std::string& path, const std::string& bytes,
                      const std::string& said)
{
    const std::set<std::string> before = t.Files();
    std::ostringstream warnings;
    {
        auto store = OpenSettingsFile(path, warnings);
        EXPECT_EQ(store->GetString(RECENT, "File1", "none"), "none");
        CRecentFileList list(4, store.get());
        list.ReadList();
        AddRecentFile(*store, list, "/a.hvn");
        // The run goes on with its settings in memory.
        EXPECT_EQ(store->GetString(RECENT, "File1", "none"), "/a.hvn");
        EXPECT_FALSE(store->Flush());
        store->Reload();
        EXPECT_TRUE(store->WriteString(RECENT, "File2", "/b.hvn"));
        EXPECT_FALSE(store->Flush());
    }
    EXPECT_EQ(t.Files(), before);
    struct stat status = {};
    ASSERT_EQ(lstat(path.c_str(), &status), 0);
    if (S_ISREG(status.st_mode))
    {
        EXPECT_EQ(Slurp(path), bytes);
    }
    const std::string text = warnings.str();
    EXPECT_EQ(text, "halvren: the settings in " + path + " cannot be read (" + said +
                        "); the file is left as it is, and no settings are saved\n");
}

TEST(SettingsFile, AFileThatCannotBeReadAsSettingsIsLeftAsItIs)
{
    const std::string notes = "# my notes\n[Other]\nkey=value\n";
    const UnreadableCase cases[] = {
        {"one byte that is not UTF-8", Made::Contents, notes + "name=caf\xE9\n",
         "it is not UTF-8 text"},
        {"a NUL byte", Made::Contents, notes + std::string("x=\0\n", 4),
         "it holds a NUL byte, which a text file does not"},
        {"more than a megabyte", Made::Contents, notes + std::string(1 << 20, '#'),
         "it is larger than the 1048576 bytes a settings file may hold"},
        {"a folder", Made::Folder, "", std::strerror(EISDIR)},
        {"a FIFO", Made::Fifo, "", "it is a pipe, not a regular file"},
    };
    for (const UnreadableCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        TempDir t;
        const std::string path = t.Path() + "/Halvren.conf";
        switch (c.made)
        {
        case Made::Contents:
            t.Write("Halvren.conf", c.bytes);
            break;
        case Made::Folder:
            ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
            break;
        case Made::Fifo:
            ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
            break;
        }
        ExpectLeftAsItIs(t, path, c.bytes, c.said);
    }
}

// Root reads and writes whatever the permission bits say; CI runs this as another user
// (scripts/ci-full).
TEST(SettingsFile, WithoutPermissionNothingIsWrittenOrLeftBehind)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "permission bits do not stop root";
    {
        SCOPED_TRACE("a file without read permission");
        TempDir t;
        const std::string path = t.Write("Halvren.conf", "# mine\n");
        ASSERT_EQ(chmod(path.c_str(), 0200), 0);
        ExpectLeftAsItIs(t, path, "", std::strerror(EACCES));
        ASSERT_EQ(chmod(path.c_str(), 0600), 0);
        EXPECT_EQ(Slurp(path), "# mine\n");
    }
    {
        SCOPED_TRACE("a folder without write permission");
        TempDir t;
        const std::string path = t.Write("Halvren.conf", "# mine\n");
        ASSERT_EQ(chmod(t.Path().c_str(), 0555), 0);
        std::ostringstream warnings;
        {
            auto store = OpenSettingsFile(path, warnings);
            EXPECT_TRUE(store->WriteString(RECENT, "File1", "/a.hvn"));
            EXPECT_FALSE(store->Flush());
            EXPECT_FALSE(store->Flush());
        }
        EXPECT_EQ(t.Files(), std::set<std::string>{"Halvren.conf"});
        EXPECT_EQ(Slurp(path), "# mine\n");
        EXPECT_EQ(warnings.str(), "halvren: cannot save the settings in " + path + ": " +
                                      std::strerror(EACCES) + "\n");
    }
}

TEST(SettingsFile, AFailedWriteLeavesNoTemporaryFile)
{
    TempDir t;
    const std::string text = "# mine\n";
    const std::string path = t.Write("Halvren.conf", text);
    // In a child of its own, since the limit holds for the whole process: a file may grow to 64
    // bytes only, and the settings need more.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0)
    {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{64, 64};
        setrlimit(RLIMIT_FSIZE, &limit);
        std::ostringstream warnings;
        auto store = OpenSettingsFile(path, warnings);
        store->WriteString(RECENT, "File1", "/" + std::string(200, 'a') + ".hvn");
        const bool bFlushed = store->Flush();
        const bool bWarned = warnings.str() == "halvren: cannot save the settings in " + path +
                                                   ": " + std::strerror(EFBIG) + "\n";
        _exit(bFlushed ? 1 : bWarned ? 0 : 2);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the write did not fail; 2: no warning said why";
    EXPECT_EQ(t.Files(), std::set<std::string>{"Halvren.conf"});
    EXPECT_EQ(Slurp(path), text);
}
} // namespace
