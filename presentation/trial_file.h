// Trial files: plain text holding records of 103 numbers separated by white space of any kind and
// amount. Per record: the tag (a whole number), dValue1..dValue3, dRotX, dRotY, dRotZ, then x, y, z
// of the 16 original vertices and x, y, z of the 16 recovered vertices. There is no header, count
// or version, and line structure carries no meaning.
//
// The reader takes a file whole or not at all: on the first problem it reports where it is (record,
// number, offending text) and leaves the caller's list as it was. A file is read in blocks and
// parsed as they come, so that reading it costs little more memory than the list it gives. Numbers
// are read and written in the C locale whatever the user's locale.
#pragma once

#include "presentation/trial_record.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// How many numbers make one record.
constexpr int TRIAL_FILE_NUMBERS_PER_RECORD = 103;

struct TrialFileError
{
    int nRecord = 0;       // 1-based; 0 when the problem concerns the whole file
    int nNumber = 0;       // 1..103 within the record; 0 when the problem is not about one number
    std::string strToken;  // the offending text as found in the file, cut to about 40 characters
    std::string strReason; // what is wrong, as one short clause
    bool bNotOpened = false; // the file could not be opened as a regular file: nothing was read
    std::string strSystem{}; // when it could not be opened or read: the system's words alone
};

// The size of the blocks ReadTrialFile reads a file in.
constexpr std::size_t TRIAL_FILE_BLOCK_BYTES = std::size_t(256) << 10;

// What ReadTrialFile tells of the bytes of a file it accepted: hashed while they were read, so
// that the session log can name exactly the bytes that were parsed without keeping them.
struct TrialFileBytes
{
    std::uint64_t nBytes = 0;
    std::string strSha256; // lower-case hex
};

// The parser behind ParseTrialFile and ReadTrialFile. It takes the text in pieces of any size,
// cut anywhere (inside a number, at a record's end, inside white space), and gives the same
// records or the same error as ParseTrialFile on the whole text. Between pieces it keeps only the
// start of a number cut by the end of the last piece.
class CTrialFileParser
{
public:
    // nExpectedBytes is the size the whole text is expected to have (0 when unknown); with it the
    // list is reserved once, from the first record's length, instead of growing by copies.
    explicit CTrialFileParser(std::uint64_t nExpectedBytes = 0);
    // The next piece of the text. False once a problem has been found; later pieces are ignored.
    bool Feed(const char* data, std::size_t size);
    // The end of the text. On success fills *pRecords (replacing its contents) and returns true;
    // otherwise fills *pError and leaves *pRecords untouched. Call once.
    bool Finish(std::vector<TrialRecord>* pRecords, TrialFileError* pError);

private:
    // Parses text that holds only whole numbers: its end is white space or the end of the text.
    bool ParseWhole(const char* begin, const char* end, std::uint64_t nOffset);
    // Checks the record just read (m_record, m_reals), which ends nEnd bytes into the text, and
    // adds it to the list.
    bool AddRecord(std::uint64_t nEnd);
    bool Fail(int nRecord, int nNumber, std::string token, std::string reason);
    // The 1-based number of the record being read.
    int RecordNumber() const { return static_cast<int>(m_records.size()) + 1; }

    std::vector<TrialRecord> m_records;
    // The record being read: its tag, and its reals so far in file order.
    TrialRecord m_record{};
    double m_reals[TRIAL_FILE_NUMBERS_PER_RECORD - 1] = {};
    int m_nRead = 0;           // numbers read so far of the record being read
    std::string m_strCut;      // the start of a number cut by the end of the last piece
    std::uint64_t m_nFed = 0;  // bytes given so far
    std::uint64_t m_nExpected; // see the constructor
    bool m_bStarted = false;   // the start of the text has been parsed
    bool m_bFailed = false;
    TrialFileError m_error;
};

// Parses a whole trial file held in memory. On success fills *pRecords (replacing its contents) and
// returns true; on failure returns false, fills *pError and leaves *pRecords untouched.
//
// Refused: a file with no numbers; a token that is not a decimal number (no "nan", "inf", hex or
// locale-dependent forms); a tag that is not a whole number or does not fit 32 bits; a real whose
// magnitude no double can hold (it would read as infinity, or as 0 although it is not 0; values
// below the normal range that a double still holds are kept, so that every file FormatTrialFile
// writes reads back); a record cut short by the end of the file; and a record one of whose objects
// cannot be fitted to the screen (geometry/image_fit.h): its image (the original in its start
// orientation, the recovered one as stored) has neither width nor height or a size too large to
// compute, or, scaled to any screen from 1 cm to 100 m across, it would not come out at a finite
// size above 0 within the range that can be drawn.
bool ParseTrialFile(std::string_view text, std::vector<TrialRecord>* pRecords,
                    TrialFileError* pError);

// Reads the file at 'path' in blocks of nBlockBytes and parses it as ParseTrialFile does the whole
// text. A file that cannot be opened or read gives nRecord 0 and a reason that includes the
// system's description of the failure; reading stops at the first problem of the text. For a good
// file, *pBytes (when given) receives its size and SHA-256.
bool ReadTrialFile(const std::string& path, std::vector<TrialRecord>* pRecords,
                   TrialFileError* pError, TrialFileBytes* pBytes = nullptr,
                   std::size_t nBlockBytes = TRIAL_FILE_BLOCK_BYTES);

// One line such as "record 3, number 17 ('1.2.3'): not a number". Control characters of the token
// are shown as \xNN so that the line stays one line.
std::string DescribeTrialFileError(const TrialFileError& error);
// The same line prefixed by the file's path: "trials.tvl: record 3, number 17 ('1.2.3'): ...".
std::string DescribeTrialFileError(const std::string& path, const TrialFileError& error);
// The message box of a file that cannot be installed: "cannot open - PATH" (nothing could be
// read) or "cannot read - PATH", then on a line of its own what is wrong, said once.
std::string DescribeTrialFileRefusal(const std::string& path, const TrialFileError& error);

// Writes records in the trial-file format, one record per line, each number as the shortest text
// that reads back to the identical double.
std::string FormatTrialFile(const std::vector<TrialRecord>& records);
