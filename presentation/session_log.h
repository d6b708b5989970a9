// The record of a session with a subject: from the moment a trial list starts with a subject
// until the list is left, two files in the data folder, named after the subject and the start
// time (SUBJECT_YYYY-MM-DD_HHMMSS): a .json file with the session's facts, and a .csv file with
// one row for every trial shown. A file that exists already is never touched: the new pair takes
// the next free name (-2, -3 ...), created exclusively so that two programs cannot share one.
// Each row is written, flushed and synced to disk when its trial ends, so that a crash loses at
// most the trial on the screen, and a row is never left without its line end.
#pragma once

#include "presentation/setup_file.h"

#include <cstdint>
#include <ctime>
#include <string>

// What the .json file says of a session.
struct SessionFacts
{
    std::string strSubject; // as typed
    bool bRandomSides = false;
    unsigned int nSeed = 0;   // of the side flags: --seed gives the same sides again
    std::string strTrialFile; // absolute path
    std::uint64_t nTrialFileBytes = 0;
    std::string strTrialFileSha256; // lower-case hex
    std::size_t nTrials = 0;
    SetupValues setup;
    int nScreenWidth = 0, nScreenHeight = 0; // pixels
    int nWindowWidth = 0, nWindowHeight = 0; // the view's client area in pixels
    std::string strMonitor;
    std::time_t tStart = 0;
};

// One row of the .csv file: one trial shown.
struct SessionTrialRow
{
    int nSessionTrial = 0; // 1, 2 ... in the order shown
    int nRecord = 0;       // 1-based number of the record in the trial file
    std::int32_t nTag = 0;
    double dValue1 = 0.0, dValue2 = 0.0, dValue3 = 0.0;
    bool bOriginalLeft = true;
    std::int64_t nShownMs = 0, nLeftMs = 0; // since the session began
    std::int64_t nAutoRotateMs = 0;         // while both objects were turning by themselves
    double dDragDeg[2] = {0.0, 0.0};        // turned by dragging: the original, the recovered
    int nKeyI = 0, nKeyC = 0, nKeyS = 0;
    std::string strEnd; // next, open, new, exit, closed
};

class CSessionLog
{
public:
    CSessionLog() = default;
    ~CSessionLog();
    CSessionLog(const CSessionLog&) = delete;
    CSessionLog& operator=(const CSessionLog&) = delete;

    // Creates the folder (and its parents) when missing, then the two files under the first free
    // name. False, with the reason in *pError, when the folder cannot be made or written.
    bool Begin(const std::string& folder, const SessionFacts& facts, std::string* pError);
    bool IsOpen() const { return m_nCsv >= 0; }
    // Appends one whole row and syncs it to disk. On failure nothing of the row stays.
    bool AppendRow(const SessionTrialRow& row, std::string* pError);
    // Writes the facts again with the end time and how the session ended ("demo2", "open",
    // "new", "exit", "closed"), and closes the files.
    bool End(const std::string& how, std::time_t tEnd, std::string* pError);

    // The two paths of the open session ("" before Begin).
    const std::string& CsvPath() const { return m_strCsvPath; }
    const std::string& JsonPath() const { return m_strJsonPath; }

    // The subject as a file name: letters, digits, '-' and '_' kept, anything else '_' (a
    // multi-byte letter one '_' per byte), at most 64 characters; "anonymous" when empty.
    static std::string FileStem(const std::string& subject);
    // A field as RFC 4180 writes it: quoted when it holds a comma, a quote, CR or LF.
    static std::string CsvField(const std::string& text);
    // "2026-12-18T10:15:30+01:00" in the local time zone.
    static std::string IsoTime(std::time_t t);

private:
    bool WriteFacts(const std::string& how, std::time_t tEnd, std::string* pError);
    void Close();

    SessionFacts m_facts;
    int m_nCsv = -1;
    std::string m_strCsvPath;
    std::string m_strJsonPath;
};

// The folder sessions are written to without --data: $XDG_DATA_HOME/Halvren/sessions, or
// ~/.local/share/Halvren/sessions.
std::string DefaultSessionFolder();

// The SHA-256 of 'bytes' as 64 lower-case hex digits.
std::string Sha256Hex(const std::string& bytes);
