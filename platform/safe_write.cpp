#include "platform/safe_write.h"

#include "platform/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

namespace
{
// As many symbolic links as the system itself follows in one path.
constexpr int MAX_LINKS = 40;
// At most this much of the target's name goes into the temporary file's, which must stay a
// name the file system takes (255 bytes).
constexpr std::size_t MAX_NAME_PART = 200;

bool Fail(SafeWriteError* pError, SafeWriteError::Kind kind, std::string detail)
{
    pError->kind = kind;
    pError->strDetail = std::move(detail);
    return false;
}

std::string FolderOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file that a write to a path lands on: the path itself, or what its symbolic links lead to.
struct Target
{
    std::string path;
    bool bExists = false;
    struct stat status = {};
};

// Follows the symbolic links at 'path' as opening it for writing would, a relative link from
// the link's own folder. 0, or the system's error number.
int FindTarget(const std::string& path, Target* pTarget)
{
    std::string current = path;
    for (int nLinks = 0;; ++nLinks)
    {
        struct stat status;
        if (::lstat(current.c_str(), &status) != 0)
        {
            if (errno != ENOENT)
                return errno;
            // Nothing there (or a link to nothing): the file is made there.
            pTarget->path = current;
            pTarget->bExists = false;
            return 0;
        }
        if (!S_ISLNK(status.st_mode))
        {
            pTarget->path = current;
            pTarget->bExists = true;
            pTarget->status = status;
            return 0;
        }
        if (nLinks == MAX_LINKS)
            return ELOOP;
        char link[PATH_MAX + 1];
        const ssize_t n = ::readlink(current.c_str(), link, sizeof link);
        if (n < 0)
            return errno;
        if (n == 0)
            return ENOENT;
        if (static_cast<std::size_t>(n) >= sizeof link)
            return ENAMETOOLONG;
        const std::string text(link, static_cast<std::size_t>(n));
        current = text[0] == '/' ? text : FolderOf(current) + "/" + text;
    }
}

} // namespace

bool WriteAllTo(int fd, const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size())
    {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
        {
            if (n == 0)
                errno = EIO;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

CSafeFile::~CSafeFile()
{
    Abandon();
}

void CSafeFile::Abandon()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    if (!m_strTemp.empty())
        ::unlink(m_strTemp.c_str());
    m_strTemp.clear();
}

bool CSafeFile::Begin(const std::string& path, SafeWriteError* pError)
{
    SafeWriteError ignored;
    if (!pError)
        pError = &ignored;
    *pError = SafeWriteError();
    Abandon();
    if (path.empty())
        return Fail(pError, SafeWriteError::CannotCreate, std::strerror(ENOENT));

    Target target;
    if (const int nError = FindTarget(path, &target))
        return Fail(pError, SafeWriteError::CannotCreate, std::strerror(nError));
    if (target.bExists)
    {
        // A folder, a pipe or a device is never replaced by a file of ours, and a file that the
        // user may not write is not written by going round its permission bits.
        std::string refusal = NotARegularFile(target.status.st_mode);
        if (refusal.empty() && ::faccessat(AT_FDCWD, target.path.c_str(), W_OK, AT_EACCESS) != 0)
            refusal = std::strerror(errno);
        if (!refusal.empty())
            return Fail(pError, SafeWriteError::Refused, std::move(refusal));
    }

    const std::string folder = FolderOf(target.path);
    std::string temp = folder + "/." + NameOf(target.path).substr(0, MAX_NAME_PART) + ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return Fail(pError, SafeWriteError::CannotCreate, std::strerror(errno));
    m_fd = fd;
    m_strTemp = temp;
    m_strTarget = target.path;
    m_strFolder = folder;

    mode_t mode = 0;
    if (target.bExists)
    {
        // The owner and group first (changing them clears set-id bits), then the bits.
        const struct stat& old = target.status;
        if ((old.st_uid != ::geteuid() || old.st_gid != ::getegid()) &&
            ::fchown(fd, old.st_uid, old.st_gid) != 0 &&
            ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0)
        {
            // Only root gives a file away; the new file stays the user's own.
        }
        mode = old.st_mode & 07777;
    }
    else
    {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(fd, mode) != 0)
    {
        const int nError = errno;
        Abandon();
        return Fail(pError, SafeWriteError::CannotWrite, std::strerror(nError));
    }
    return true;
}

bool CSafeFile::Commit(SafeWriteError* pError)
{
    SafeWriteError ignored;
    if (!pError)
        pError = &ignored;
    *pError = SafeWriteError();
    if (m_fd < 0)
        return Fail(pError, SafeWriteError::CannotWrite, std::strerror(EBADF));
    bool bOk = ::fsync(m_fd) == 0;
    int nError = bOk ? 0 : errno;
    if (::close(m_fd) != 0 && bOk)
    {
        bOk = false;
        nError = errno;
    }
    m_fd = -1;
    if (bOk && ::rename(m_strTemp.c_str(), m_strTarget.c_str()) != 0)
    {
        bOk = false;
        nError = errno;
    }
    if (!bOk)
    {
        Abandon();
        return Fail(pError, SafeWriteError::CannotWrite, std::strerror(nError));
    }
    m_strTemp.clear();
    // The new name on disk as well, so that the file is there after a crash.
    const int dir = ::open(m_strFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0)
    {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

bool WriteFileSafely(const std::string& path, const std::string& bytes, SafeWriteError* pError)
{
    SafeWriteError ignored;
    if (!pError)
        pError = &ignored;
    CSafeFile file;
    if (!file.Begin(path, pError))
        return false;
    if (!WriteAllTo(file.Fd(), bytes))
    {
        const int nError = errno;
        file.Abandon();
        return Fail(pError, SafeWriteError::CannotWrite, std::strerror(nError));
    }
    return file.Commit(pError);
}
