// Writing a file that the program makes (snapshots, rendered screens, the document, setup files,
// the settings), the writing counterpart of regular_file.h.
//
// The bytes go to a temporary file created exclusively (never one that exists already, so a link
// planted at some name is never followed) in the folder of the file they are meant for; it is
// written, flushed to disk and renamed over that file, so a reader sees the old file or the whole
// new one, and a write that fails leaves nothing behind: the old file stays as it was and the
// temporary file is removed.
//
// - A path that is a symbolic link writes the file that the link points to and keeps the link.
// - A file saved over keeps its permission bits (and its owner and group, where the user may set
//   them); a new file gets the bits an ordinary create would give it (0666 less the umask).
// - A target that is not a regular file (a folder, a pipe, a device) is refused, never replaced;
//   so is one that the user may not write, as writing it in place would be (root writes
//   whatever the bits say, as it would in place).
#pragma once

#include <string>

struct SafeWriteError
{
    enum Kind
    {
        None,
        Refused,      // the target is not a regular file, or the user may not write it
        CannotCreate, // no file could be made in the target's folder (none there, no permission)
        CannotWrite,  // writing, flushing or putting the new file in place failed
    };
    Kind kind = None;
    std::string strDetail; // the system's reason ("Permission denied"), or what the target is
};

// Writes all of 'bytes' to the open file fd, going on after interrupted and short writes. False
// with errno set when a write fails (EIO for a write that took nothing).
bool WriteAllTo(int fd, const std::string& bytes);

// Writes 'bytes' as the file at 'path'. False with *pError filled in otherwise; nothing at or
// beside 'path' has then changed.
bool WriteFileSafely(const std::string& path, const std::string& bytes, SafeWriteError* pError);

// The same write in steps, for bytes that come in pieces or from a library that writes to a path
// of its own: Begin checks the target and makes the temporary file beside it, the bytes go to
// Fd() or TempPath(), and Commit flushes it and puts it in place. A file not committed (Abandon,
// a failed Commit, the object's end) is removed, and nothing at the target has changed.
class CSafeFile
{
public:
    CSafeFile() = default;
    ~CSafeFile();
    CSafeFile(const CSafeFile&) = delete;
    CSafeFile& operator=(const CSafeFile&) = delete;

    bool Begin(const std::string& path, SafeWriteError* pError);
    int Fd() const { return m_fd; }
    const std::string& TempPath() const { return m_strTemp; }
    bool Commit(SafeWriteError* pError);
    void Abandon();

private:
    int m_fd = -1;
    std::string m_strTemp;
    std::string m_strTarget;
    std::string m_strFolder;
};
