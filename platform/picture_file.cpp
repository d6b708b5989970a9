/*
 * Chooses a folder from the environment, the user-dirs file or a default under the home folder,
 * and puts new files on disk. The lookup helpers hand back an empty string for "no setting", so
 * the default is applied in one place. A write makes the folders first, then tries numbered names
 * until the system grants one exclusively. Data is flushed before success is reported, and a file
 * that fails part way is removed.
 */
#include "platform/picture_file.h"

#include "platform/safe_write.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// A relative HOME is ignored, since the paths built on it must be absolute; the password database
// comes next, and "/" last.
std::string HomeFolder()
{
    const char* pszHome = std::getenv("HOME");
    if (pszHome && pszHome[0] == '/')
        return pszHome;
    const passwd* pw = getpwuid(getuid());
    return pw && pw->pw_dir ? pw->pw_dir : "/";
}

// "/home/u//" becomes "/home/u", while a lone "/" stays, as removing it would leave no path.
std::string WithoutTrailingSlashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// The XDG_PICTURES_DIR value of a user-dirs file: "$HOME/..." or an absolute path, in double
// quotes. Anything else is not a setting, and empty comes back.
std::string PicturesFromUserDirs(const std::string& home)
{
    const char* pszConfig = std::getenv("XDG_CONFIG_HOME");
    const std::string config =
        pszConfig && pszConfig[0] == '/' ? std::string(pszConfig) : home + "/.config";
    std::ifstream in(config + "/user-dirs.dirs");
    std::string line;
    std::string found;
    while (std::getline(in, line))
    {
        std::size_t i = line.find_first_not_of(" \t");
        // 17 is the length of the key with its "=". A line starting with "#" fails the comparison,
        // and so does one with a space before the "=".
        if (i == std::string::npos || line.compare(i, 17, "XDG_PICTURES_DIR=") != 0)
            continue;
        std::string value = line.substr(i + 17);
        while (!value.empty() &&
               (value.back() == ' ' || value.back() == '\t' || value.back() == '\r'))
            value.pop_back();
        if (value.size() < 2 || value.front() != '"' || value.back() != '"')
            continue;
        value = value.substr(1, value.size() - 2);
        // With home "/home/u", "$HOME/Pics" becomes "/home/u/Pics". "$HOMES/x" is not expanded and
        // then fails the test for a leading slash.
        if (value.compare(0, 5, "$HOME") == 0 && (value.size() == 5 || value[5] == '/'))
            value = home + value.substr(5);
        if (!value.empty() && value[0] == '/')
            found = value; // the last line that sets it counts, as for the shell that sources it
    }
    return found;
}

bool MakeFolders(const std::string& folder, std::string* pError)
{
    std::string path;
    std::size_t pos = 0;
    while (pos != std::string::npos)
    {
        // Starting at pos + 1 skips a leading slash: "/a/b" gives "/a", then "/a/b" once no slash
        // is left.
        pos = folder.find('/', pos + 1);
        path = folder.substr(0, pos);
        if (path.empty())
            continue;
        if (mkdir(path.c_str(), 0777) != 0 && errno != EEXIST)
        {
            *pError = "cannot make the folder " + path + ": " + std::strerror(errno);
            return false;
        }
    }
    // mkdir reports EEXIST for a plain file too, so only this check proves that the path is a
    // folder. stat follows links, so a link to a folder passes.
    struct stat st;
    if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    {
        *pError = folder + " is not a folder";
        return false;
    }
    return true;
}
} // namespace

std::string PicturesFolder()
{
    const std::string home = WithoutTrailingSlashes(HomeFolder());
    std::string folder;
    const char* pszEnv = std::getenv("XDG_PICTURES_DIR");
    if (pszEnv && pszEnv[0] == '/')
        folder = pszEnv;
    else
        folder = PicturesFromUserDirs(home);
    folder = WithoutTrailingSlashes(folder);
    // Both sides have lost their trailing slashes by now, so "/home/u/" also counts as the home
    // folder.
    if (folder.empty() || folder == home)
        folder = home + "/Pictures";
    return folder;
}

bool WriteNewFile(const std::string& folder, const std::string& stem, const std::string& ext,
                  const std::string& bytes, std::string* pPath, std::string* pError)
{
    if (!MakeFolders(folder, pError))
        return false;
    for (int n = 1; n < 10000; ++n)
    {
        const std::string path =
            folder + "/" + stem + (n == 1 ? std::string() : "-" + std::to_string(n)) + ext;
        // O_EXCL makes the test for a taken name and the creation one step; a separate check
        // beforehand would leave a gap for another writer.
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0)
        {
            // Only a taken name is worth another number; other errors end the search.
            if (errno == EEXIST)
                continue;
            *pError = "cannot write in " + folder + ": " + std::strerror(errno);
            return false;
        }
        const bool bWritten = WriteAllTo(fd, bytes) && fsync(fd) == 0;
        // Saved because close may overwrite errno, and the message should give the first failure.
        const int nWriteErrno = errno;
        // close stands first in the condition so that the descriptor is released even when the
        // write failed.
        if (close(fd) != 0 || !bWritten)
        {
            *pError = "cannot write " + path + ": " + std::strerror(bWritten ? errno : nWriteErrno);
            unlink(path.c_str());
            return false;
        }
        *pPath = path;
        return true;
    }
    *pError = "every name for " + stem + ext + " in " + folder + " is taken";
    return false;
}
