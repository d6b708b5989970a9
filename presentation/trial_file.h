// Trial files: plain text holding records of 103 numbers separated by white space of any kind and
// amount. Per record: the tag (a whole number), dValue1..dValue3, dRotX, dRotY, dRotZ, then x, y, z
// of the 16 original vertices and x, y, z of the 16 recovered vertices. There is no header, count
// or version, and line structure carries no meaning.
//
// The reader takes a file whole or not at all: on the first problem it reports where it is (record,
// number, offending text) and leaves the caller's list as it was. Numbers are read and written in
// the C locale whatever the user's locale.
#pragma once

#include "presentation/trial_record.h"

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

// Reads the whole file at 'path' and parses it as ParseTrialFile does. A file that cannot be opened
// or read gives nRecord 0 and a reason that includes the system's description of the failure.
// A good file's bytes are handed back in *pBytes when it is given.
bool ReadTrialFile(const std::string& path, std::vector<TrialRecord>* pRecords,
                   TrialFileError* pError, std::string* pBytes = nullptr);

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
