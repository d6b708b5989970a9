// Reading a file that the user picked: only a regular file is read, and a pipe, a device or a
// folder is refused before anything is read from it, without waiting for a pipe's writer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct RegularFileError
{
    enum Kind
    {
        None,
        CannotOpen, // no such file, no permission, or not a regular file
        CannotRead, // opened, but a read failed
        TooLarge,   // larger than the limit (only when the limit refuses)
    };
    Kind kind = None;
    std::string strDetail;    // the system's reason, or what the file is instead
    std::uint64_t nBytes = 0; // TooLarge: the size found, or the limit when the file grew past it
    bool bAtLeast = false;    // TooLarge: nBytes is the limit that was passed while reading
};

// What to do with a file longer than nMaxBytes: refuse it, or read its first nMaxBytes.
enum class LongerFile
{
    Refuse,
    ReadTheStart,
};

// Opens the file at 'path' for reading, without waiting for a pipe's writer, and only when it is
// a regular file: its descriptor (close-on-exec, blocking again), or -1 with *pError filled in
// (CannotOpen).
int OpenRegularFile(const std::string& path, RegularFileError* pError);

// Why a file of the type in 'mode' (a stat st_mode) is neither read nor written, in the words
// of the messages: the system's text for a folder, "it is a pipe, not a regular file", ...; ""
// for a regular file.
std::string NotARegularFile(unsigned int mode);

// Reads the file at 'path' into *pBytes. Returns false with *pError filled in otherwise, and
// then leaves *pBytes as it was.
bool ReadRegularFile(const std::string& path, std::size_t nMaxBytes, LongerFile longer,
                     std::string* pBytes, RegularFileError* pError);
