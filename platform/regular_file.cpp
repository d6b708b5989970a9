/*
 * Opens a file without blocking, checks its type on the open descriptor, and reads it in chunks up
 * to a limit. Checking the descriptor rather than the path means that the file examined is the one
 * read, even if the name is changed meanwhile. Errors go into one struct, which opening resets
 * first.
 */
#include "platform/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace
{
// Returns false so that a caller can fail in one statement. It leaves nBytes and bAtLeast alone,
// so those may be set before the call.
bool Fail(RegularFileError* pError, RegularFileError::Kind kind, std::string detail)
{
    pError->kind = kind;
    pError->strDetail = std::move(detail);
    return false;
}
} // namespace

std::string NotARegularFile(unsigned int mode)
{
    if (S_ISREG(mode))
        return std::string();
    if (S_ISDIR(mode))
        return std::strerror(EISDIR);
    return S_ISFIFO(mode) ? "it is a pipe, not a regular file"
                          : "it is a device or socket, not a regular file";
}

int OpenRegularFile(const std::string& path, RegularFileError* pError)
{
    *pError = RegularFileError();
    // Opened without waiting: a pipe with no writer would otherwise block here for good.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
    {
        Fail(pError, RegularFileError::CannotOpen, std::strerror(errno));
        return -1;
    }
    struct stat status;
    std::string refusal;
    if (::fstat(fd, &status) != 0)
        refusal = std::strerror(errno);
    else
        refusal = NotARegularFile(status.st_mode);
    if (!refusal.empty())
    {
        ::close(fd);
        Fail(pError, RegularFileError::CannotOpen, std::move(refusal));
        return -1;
    }
    // O_NONBLOCK was needed only for the open; the other status flags are kept. If the flags
    // cannot be read, the descriptor is still returned.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags != -1)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

bool ReadRegularFile(const std::string& path, std::size_t nMaxBytes, LongerFile longer,
                     std::string* pBytes, RegularFileError* pError)
{
    const int fd = OpenRegularFile(path, pError);
    if (fd < 0)
        return false;
    // Closes the descriptor on every return below, including the failures.
    struct FileCloser
    {
        int fd;
        ~FileCloser() { ::close(fd); }
    } closer{fd};

    struct stat status;
    if (::fstat(fd, &status) != 0)
        return Fail(pError, RegularFileError::CannotOpen, std::strerror(errno));
    const std::uint64_t nSize = static_cast<std::uint64_t>(status.st_size);
    // Refuses by the reported size before reading anything; the check in the loop covers a file
    // that turns out longer.
    if (longer == LongerFile::Refuse && nSize > nMaxBytes)
    {
        pError->nBytes = nSize;
        return Fail(pError, RegularFileError::TooLarge, std::string());
    }
    // Read to the end, whatever the size said (a file may grow while it is read, and some report
    // a size of 0), but never beyond the limit.
    std::string bytes;
    // Reserves no more than the limit, however large the reported size.
    bytes.reserve(static_cast<std::size_t>(nSize < nMaxBytes ? nSize : nMaxBytes));
    char chunk[65536];
    // With Refuse the loop goes on at the limit, because only one more read tells a file that ends
    // there from a longer one. With ReadTheStart it stops there.
    while (bytes.size() < nMaxBytes || longer == LongerFile::Refuse)
    {
        // With ReadTheStart and a limit of 100000, full reads ask for 65536 bytes and then 34464.
        const std::size_t nWant =
            longer == LongerFile::Refuse || nMaxBytes - bytes.size() > sizeof chunk
                ? sizeof chunk
                : nMaxBytes - bytes.size();
        const ssize_t nGot = ::read(fd, chunk, nWant);
        // A signal interrupted the read before any data arrived, so it is repeated.
        if (nGot < 0 && errno == EINTR)
            continue;
        if (nGot < 0)
            return Fail(pError, RegularFileError::CannotRead, std::strerror(errno));
        if (nGot == 0)
            break;
        // Reached only with Refuse, since the other mode never asks for more than is left. The
        // full size is unknown here, so the limit is reported as a lower bound.
        if (bytes.size() + static_cast<std::size_t>(nGot) > nMaxBytes)
        {
            pError->nBytes = nMaxBytes;
            pError->bAtLeast = true;
            return Fail(pError, RegularFileError::TooLarge, std::string());
        }
        bytes.append(chunk, static_cast<std::size_t>(nGot));
    }
    *pBytes = std::move(bytes);
    return true;
}
