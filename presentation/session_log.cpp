/*
 * Keeps one session on disk as a growing table of trials and a small document of facts. Begin
 * reserves both names, writes the table's header and a first set of facts with no end; AppendRow
 * then adds rows through AppendWhole, and End writes the facts once more and closes. The open .csv
 * descriptor is the session's state: without it AppendRow and End return false and write nothing.
 * The .json has no descriptor held open, as WriteFacts rewrites it whole by its path from the
 * facts kept since Begin.
 */
#include "presentation/session_log.h"

#include "platform/safe_write.h"
#include "platform/sha256.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Seventeen columns, in the order in which AppendRow joins its fields; a column added or moved
// here has to be added or moved there too.
constexpr const char* CSV_HEADER =
    "subject,session_trial,record,tag,value1,value2,value3,original_side,shown_ms,left_ms,"
    "auto_rotate_ms,drag_original_deg,drag_recovered_deg,key_i,key_c,key_s,end\n";

std::string Reason(int nErrno)
{
    return std::strerror(nErrno);
}

// The shortest text that reads back as the same double.
std::string Exact(double value)
{
    // The shortest form of a double takes at most 24 characters, so the conversion cannot run out
    // of room. It ignores the locale: 0.1 gives "0.1" and never "0,1", which would split the CSV
    // field in two.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// Writes all of 'text' at the end of fd and syncs it. On a short write the file is cut back to
// where it was, so that it never ends in half a line.
bool AppendWhole(int fd, const std::string& text, std::string* pError)
{
    // Seeks on every call, both to learn where a failed row must be cut off and because cutting
    // the file leaves the descriptor's position beyond the new end.
    const off_t start = ::lseek(fd, 0, SEEK_END);
    if (start < 0)
    {
        *pError = Reason(errno);
        return false;
    }
    if (!WriteAllTo(fd, text))
    {
        *pError = Reason(errno);
        // The write's reason is stored before this call, which may set errno itself.
        if (::ftruncate(fd, start) != 0)
            *pError += " (and the unfinished row could not be taken out again)";
        return false;
    }
    if (::fsync(fd) != 0)
    {
        *pError = Reason(errno);
        return false;
    }
    return true;
}

// Makes 'folder' and its missing parents, as mkdir -p does.
bool MakeFolders(const std::string& folder, std::string* pError)
{
    std::string path;
    std::size_t pos = 0;
    // For "/a/b" the passes give "", "/a" and "/a/b"; the empty one, before the leading slash, is
    // skipped. An empty folder makes nothing and fails at the stat below.
    while (pos <= folder.size())
    {
        const std::size_t slash = folder.find('/', pos);
        const std::size_t end = slash == std::string::npos ? folder.size() : slash;
        path = folder.substr(0, end);
        pos = end + 1;
        if (path.empty())
            continue;
        // EEXIST is also what a plain file of that name gives, so it passes here and the check
        // after the loop decides.
        if (::mkdir(path.c_str(), 0777) != 0 && errno != EEXIST)
        {
            *pError = Reason(errno);
            return false;
        }
    }
    struct stat st
    {
    };
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    {
        *pError = "it is not a folder";
        return false;
    }
    return true;
}

} // namespace

CSessionLog::~CSessionLog()
{
    Close();
}

void CSessionLog::Close()
{
    if (m_nCsv >= 0)
        ::close(m_nCsv);
    // Makes a second call harmless: the destructor runs Close after End has done so, and by then
    // the number could belong to another open file.
    m_nCsv = -1;
}

std::string CSessionLog::FileStem(const std::string& subject)
{
    std::string stem;
    for (const char c : subject)
    {
        if (stem.size() == 64)
            break;
        // Plain ranges, so the locale has no say. A '/' or '.' becomes '_' too, which keeps the
        // name to one path component: "a/b.c" gives "a_b_c". Different subjects can share a stem;
        // the .json keeps the subject as typed.
        const bool bKept = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '_';
        stem += bKept ? c : '_';
    }
    return stem.empty() ? "anonymous" : stem;
}

std::string CSessionLog::CsvField(const std::string& text)
{
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (const char c : text)
    {
        // A quote inside is doubled: say "hi" becomes "say ""hi""".
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

std::string CSessionLog::IsoTime(std::time_t t)
{
    std::tm local{};
    localtime_r(&t, &local);
    char text[40];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S%z", &local);
    // strftime writes the offset as +0100; ISO 8601's extended form has +01:00.
    std::string shown = text;
    if (shown.size() >= 5)
        shown.insert(shown.size() - 2, ":");
    return shown;
}

bool CSessionLog::Begin(const std::string& folder, const SessionFacts& facts, std::string* pError)
{
    // A log used again drops its earlier file here without recording an end; that takes a call of
    // End first.
    Close();
    m_facts = facts;
    std::string reason;
    if (!MakeFolders(folder, &reason))
    {
        *pError = "cannot make the folder: " + reason;
        return false;
    }
    std::tm local{};
    localtime_r(&facts.tStart, &local);
    char when[32];
    std::strftime(when, sizeof when, "%Y-%m-%d_%H%M%S", &local);
    const std::string base = folder + "/" + FileStem(facts.strSubject) + "_" + when;

    // The first name of which neither file exists; both are created exclusively, so a file
    // another program made a moment ago is never opened.
    for (int n = 1; n < 10000; ++n)
    {
        const std::string stem = n == 1 ? base : base + "-" + std::to_string(n);
        const std::string csv = stem + ".csv";
        const std::string json = stem + ".json";
        const int fdCsv = ::open(csv.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fdCsv < 0)
        {
            if (errno == EEXIST)
                continue;
            *pError = "cannot write in the folder: " + Reason(errno);
            return false;
        }
        const int fdJson = ::open(json.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fdJson < 0)
        {
            // Saved because close and unlink may change errno before it is tested.
            const int nErrno = errno;
            ::close(fdCsv);
            ::unlink(csv.c_str());
            // The .csv name was free but its .json was taken. The new .csv is gone again, and the
            // next number is tried for both, so a pair always shares one stem.
            if (nErrno == EEXIST)
                continue;
            *pError = "cannot write in the folder: " + Reason(nErrno);
            return false;
        }
        ::close(fdJson);
        // The paths must be set before WriteFacts, which finds the .json by m_strJsonPath. The
        // empty 'how' passed below marks the session as running, so one cut short leaves "end" and
        // "ended_by" null.
        m_nCsv = fdCsv;
        m_strCsvPath = csv;
        m_strJsonPath = json;
        if (!AppendWhole(m_nCsv, CSV_HEADER, &reason) || !WriteFacts(std::string(), 0, &reason))
        {
            *pError = "cannot write in the folder: " + reason;
            Close();
            ::unlink(csv.c_str());
            ::unlink(json.c_str());
            m_strCsvPath.clear();
            m_strJsonPath.clear();
            return false;
        }
        return true;
    }
    *pError = "every name for this subject and second is taken";
    return false;
}

bool CSessionLog::AppendRow(const SessionTrialRow& row, std::string* pError)
{
    if (!IsOpen())
        return false;
    // The row is built whole and handed over in one piece, so that a failed write can be undone as
    // a unit. Only the two free texts need CsvField; numbers and left/right hold no comma or
    // quote.
    std::string line = CsvField(m_facts.strSubject) + ',';
    line += std::to_string(row.nSessionTrial) + ',' + std::to_string(row.nRecord) + ',';
    line += std::to_string(row.nTag) + ',' + Exact(row.dValue1) + ',' + Exact(row.dValue2) + ',' +
            Exact(row.dValue3) + ',';
    line += std::string(row.bOriginalLeft ? "left" : "right") + ',';
    line += std::to_string(row.nShownMs) + ',' + std::to_string(row.nLeftMs) + ',' +
            std::to_string(row.nAutoRotateMs) + ',';
    line += Exact(row.dDragDeg[0]) + ',' + Exact(row.dDragDeg[1]) + ',';
    line += std::to_string(row.nKeyI) + ',' + std::to_string(row.nKeyC) + ',' +
            std::to_string(row.nKeyS) + ',';
    line += CsvField(row.strEnd) + "\n";
    return AppendWhole(m_nCsv, line, pError);
}

bool CSessionLog::End(const std::string& how, std::time_t tEnd, std::string* pError)
{
    if (!IsOpen())
        return false;
    const bool bWritten = WriteFacts(how, tEnd, pError);
    // Closes even when the facts could not be written. The paths stay set, and EndSession names
    // the .json in its message from them.
    Close();
    return bWritten;
}

bool CSessionLog::WriteFacts(const std::string& how, std::time_t tEnd, std::string* pError)
{
    using json = nlohmann::ordered_json;
    const SessionFacts& f = m_facts;
    // The ordered type keeps the keys in the order given here. A list of pairs that each start
    // with a string becomes an object, while two plain numbers become an array, as in [1920, 1080]
    // for the pixels.
    json facts = {
        {"program", {{"name", "Halvren"}, {"version", HALVREN_VERSION}}},
        {"start", IsoTime(f.tStart)},
        {"subject", f.strSubject},
        {"random_sides", f.bRandomSides},
        {"seed", f.nSeed},
        {"trial_file",
         {{"path", f.strTrialFile},
          {"bytes", f.nTrialFileBytes},
          {"sha256", f.strTrialFileSha256},
          {"trials", f.nTrials}}},
        {"setup",
         {{"screen_width_cm", f.setup.dScreenWidthCm},
          {"screen_height_cm", f.setup.dScreenHeightCm},
          {"view_distance_cm", f.setup.fViewDistanceCm},
          {"edge_step_cm", f.setup.dEdgeAdjStepCm},
          {"angle_step_deg", f.setup.dAngleAdjStepDeg},
          {"probe_radius_cm", f.setup.dProbeRadiusCm},
          {"probe_length_cm", f.setup.dProbeLengthCm},
          {"comparison_size", f.setup.fComparisonSize}}},
        {"screen_pixels", {f.nScreenWidth, f.nScreenHeight}},
        {"window_pixels", {f.nWindowWidth, f.nWindowHeight}},
        {"monitor", f.strMonitor},
        {"end", how.empty() ? json(nullptr) : json(IsoTime(tEnd))},
        {"ended_by", how.empty() ? json(nullptr) : json(how)},
    };
    // Text that is not UTF-8 (a subject typed in another encoding, a path) is kept with the
    // invalid bytes replaced rather than refused.
    const std::string text = facts.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
    SafeWriteError error;
    if (WriteFileSafely(m_strJsonPath, text, &error))
        return true;
    *pError = error.strDetail;
    return false;
}

std::string DefaultSessionFolder()
{
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    // A relative or empty value is passed over as if unset.
    if (dataHome && dataHome[0] == '/')
        return std::string(dataHome) + "/Halvren/sessions";
    const char* home = std::getenv("HOME");
    // With HOME unset or empty the folder is relative to the working directory.
    return std::string(home && *home ? home : ".") + "/.local/share/Halvren/sessions";
}

std::string Sha256Hex(const std::string& bytes)
{
    CSha256 hash;
    hash.Update(bytes.data(), bytes.size());
    return hash.FinishHex();
}
