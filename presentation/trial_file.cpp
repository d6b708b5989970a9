#include "presentation/trial_file.h"

#include "geometry/image_fit.h"
#include "geometry/vector3.h"
#include "platform/numbers.h"
#include "platform/printable.h"
#include "platform/regular_file.h"
#include "platform/sha256.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <system_error>
#include <utility>

namespace
{

// Longest piece of an offending token kept for the error report.
constexpr std::size_t TOKEN_REPORT_LIMIT = 40;

// The largest trial file read. A record takes about 1.3 kB at full precision, so this holds some
// 200 000 records, far more than any presentation shows; a bigger file is refused before a byte
// of it is read, so that a file picked by mistake (a disk image, a gigabyte of digits) costs
// neither the time nor the memory of reading it.
constexpr std::uint64_t TRIAL_FILE_MAX_BYTES = 256ull << 20;

// The three bytes that UTF-8 text may start with to mark its encoding.
constexpr char UTF8_BOM[] = "\xEF\xBB\xBF";

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The numbers are converted by std::from_chars, which reads the C locale's decimal forms and stops
// at the first character that does not fit. Its forms are those of the file, with two exceptions
// that are refused before converting: it takes no leading '+', and it also takes "inf", "nan" and
// their kin. So a number is accepted when [sign] is followed by a digit (or, for a real, a
// point), the conversion succeeds, and white space or the end of the text follows what it read;
// "12x", "1e" or "1.2.3" are thus refused as a whole. Hexadecimal is not read in the general
// format, so "0x1p3" stops after the "0".

// Where the conversion of a number that may carry a leading '+' must start, or null when no
// number of the file's grammar can start at 'token' (a second sign, a letter, ...).
const char* NumberStart(const char* token, const char* end, bool bReal)
{
    const char* body = token;
    if (body != end && (*body == '+' || *body == '-'))
        ++body;
    if (body == end || !(IsDigit(*body) || (bReal && *body == '.')))
        return nullptr;
    return *token == '+' ? token + 1 : token;
}

bool EndsNumber(const char* p, const char* end)
{
    return p == end || IsSpace(*p);
}

const char* TokenEnd(const char* p, const char* end)
{
    while (p != end && !IsSpace(*p))
        ++p;
    return p;
}

// The 102 reals of a record in file order: six carried values and angles, then the two vertex
// lists coordinate by coordinate. Serves both the reader (Record = TrialRecord) and the writer
// (Record = const TrialRecord).
template <typename Record> auto& RealField(Record& record, int nIndex)
{
    static constexpr double TrialRecord::*HEAD[6] = {&TrialRecord::dValue1, &TrialRecord::dValue2,
                                                     &TrialRecord::dValue3, &TrialRecord::dRotX,
                                                     &TrialRecord::dRotY,   &TrialRecord::dRotZ};
    static constexpr double CVector3::*AXIS[3] = {&CVector3::x, &CVector3::y, &CVector3::z};
    if (nIndex < 6)
        return record.*HEAD[nIndex];
    constexpr int LIST_SIZE = 3 * TRIAL_VERTEX_COUNT;
    const int nInList = (nIndex - 6) % LIST_SIZE;
    auto* list = (nIndex - 6) < LIST_SIZE ? record.vOriginal : record.vRecovered;
    return list[nInList / 3].*AXIS[nInList % 3];
}

// Why one object of a record cannot be fitted to the screen, or null. It is scaled to the screen
// by its image's extents (the original in its start orientation, the recovered object as
// stored), measured as the fitting measures them, and must come out at a finite size above 0
// on every screen a presentation may have.
std::string CheckObject(const double extents[4], const CVector3 (&vertices)[TRIAL_VERTEX_COUNT],
                        bool bOriginal)
{
    const double width = extents[1] - extents[0];
    const double height = extents[3] - extents[2];
    const std::string object = bOriginal ? "the original object" : "the recovered object";
    if (!std::isfinite(width) || !std::isfinite(height))
        return object + " is too large to measure";
    if (width == 0.0 && height == 0.0)
        return object + " has neither width nor height" +
               (bOriginal ? " in its start orientation" : "") +
               ", so it cannot be scaled to the screen";
    const std::string image = object + "'s image" + (bOriginal ? " in its start orientation" : "") +
                              " (" + FormatNumber(width, 3) + " wide, " +
                              FormatNumber(height, 3) + " high)";
    switch (CheckFit(extents, vertices))
    {
    case FitProblem::TooSmall:
        return image + " is too small to be scaled to the screen: its scale would be infinite";
    case FitProblem::TooLarge:
        return image + " is too large to be scaled to the screen: its scale would be 0";
    case FitProblem::TooFar:
        return object + " lies too far from the origin for the size of its image (" +
               FormatNumber(width, 3) + " wide, " + FormatNumber(height, 3) +
               " high): scaled to the screen, its vertices would be beyond the range that can "
               "be drawn";
    case FitProblem::None:
        break;
    }
    return std::string();
}

std::string CheckObjects(const TrialRecord& record)
{
    double extentsOriginal[4];
    double extentsRecovered[4];
    MeasureImageExtents(record, extentsOriginal, extentsRecovered);
    const std::string reason = CheckObject(extentsOriginal, record.vOriginal, true);
    return reason.empty() ? CheckObject(extentsRecovered, record.vRecovered, false) : reason;
}

std::string CutToken(const char* begin, const char* end)
{
    if (static_cast<std::size_t>(end - begin) <= TOKEN_REPORT_LIMIT)
        return std::string(begin, end);
    // Whole UTF-8 characters only, as many as fit; a byte that is not part of one counts alone
    // (it is shown escaped).
    const auto* const first = reinterpret_cast<const unsigned char*>(begin);
    const auto* const last = reinterpret_cast<const unsigned char*>(end);
    const unsigned char* cut = first;
    for (;;)
    {
        const std::size_t n = std::max<std::size_t>(1, Utf8SequenceLength(cut, last));
        if (static_cast<std::size_t>(cut - first) + n > TOKEN_REPORT_LIMIT)
            break;
        cut += n;
    }
    return std::string(begin, reinterpret_cast<const char*>(cut)) + "...";
}

bool Fail(TrialFileError* pError, int nRecord, int nNumber, std::string token, std::string reason)
{
    pError->nRecord = nRecord;
    pError->nNumber = nNumber;
    pError->strToken = std::move(token);
    pError->strReason = std::move(reason);
    pError->bNotOpened = false;
    pError->strSystem.clear();
    return false;
}

// A file that could not be opened, or is no regular file (nothing of it was read), or could not
// be read to its end.
bool FailBySystem(TrialFileError* pError, bool bOpened, const std::string& detail)
{
    Fail(pError, 0, 0, std::string(),
         (bOpened ? "cannot read the file: " : "cannot open the file: ") + detail);
    pError->bNotOpened = !bOpened;
    pError->strSystem = detail;
    return false;
}

void AppendNumber(std::string& out, double value)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

} // namespace

CTrialFileParser::CTrialFileParser(std::uint64_t nExpectedBytes) : m_nExpected(nExpectedBytes)
{
}

bool CTrialFileParser::Fail(int nRecord, int nNumber, std::string token, std::string reason)
{
    m_bFailed = true;
    m_strCut.clear();
    return ::Fail(&m_error, nRecord, nNumber, std::move(token), std::move(reason));
}

bool CTrialFileParser::Feed(const char* data, std::size_t size)
{
    if (m_bFailed)
        return false;
    const char* p = data;
    const char* const end = data + size;
    const std::uint64_t nOffset = m_nFed;
    m_nFed += size;
    if (!m_strCut.empty())
    {
        // The number cut by the last piece goes on to the first white space of this one.
        const char* const space = std::find_if(p, end, IsSpace);
        m_strCut.append(p, space);
        if (space == end)
            return true;
        const std::uint64_t nCutOffset = nOffset + static_cast<std::uint64_t>(space - p) -
                                         static_cast<std::uint64_t>(m_strCut.size());
        if (!ParseWhole(m_strCut.data(), m_strCut.data() + m_strCut.size(), nCutOffset))
            return false;
        m_strCut.clear();
        p = space;
    }
    // Whole numbers up to the last white space; what follows it may go on in the next piece.
    const char* last = end;
    while (last != p && !IsSpace(last[-1]))
        --last;
    if (last != p && !ParseWhole(p, last, nOffset + static_cast<std::uint64_t>(p - data)))
        return false;
    m_strCut.assign(last, end);
    return true;
}

bool CTrialFileParser::ParseWhole(const char* const begin, const char* const end,
                                  std::uint64_t nOffset)
{
    if (!m_bStarted)
    {
        // The text's start (nOffset 0): either followed by white space or the text's end, so a
        // mark at the start is wholly in it. An editor may put a byte-order mark in front of
        // UTF-8 text; named here because as a token it would show as nothing at all.
        m_bStarted = true;
        if (end - begin >= 3 && std::memcmp(begin, UTF8_BOM, 3) == 0)
            return Fail(0, 0, std::string(),
                        "the file starts with a UTF-8 byte-order mark (the bytes EF BB BF); a "
                        "trial file holds only numbers and white space");
    }
    std::vector<TrialRecord>& records = m_records;
    TrialRecord* pRecord = records.empty() ? nullptr : &records.back();
    int nRead = m_nRead; // numbers read so far of the current record
    const char* p = begin;
    for (;;)
    {
        while (p != end && IsSpace(*p))
            ++p;
        if (p == end)
            break;
        if (nRead == 0)
        {
            records.emplace_back();
            pRecord = &records.back();
        }
        const int nRecord = static_cast<int>(records.size());
        const int nNumber = nRead + 1;
        const char* const token = p;
        if (nNumber == 1)
        {
            const char* const start = NumberStart(token, end, false);
            const auto result =
                start ? std::from_chars(start, end, pRecord->nTag) : std::from_chars_result{};
            if (start == nullptr || result.ec == std::errc::invalid_argument ||
                !EndsNumber(result.ptr, end))
                return Fail(nRecord, nNumber, CutToken(token, TokenEnd(token, end)),
                            "the tag, the first number of a record, must be a whole number");
            p = result.ptr;
            if (result.ec != std::errc())
                return Fail(nRecord, nNumber, CutToken(token, p),
                            "the tag does not fit a 32-bit integer");
        }
        else
        {
            double& field = RealField(*pRecord, nNumber - 2);
            const char* const start = NumberStart(token, end, true);
            const auto result = start
                                    ? std::from_chars(start, end, field, std::chars_format::general)
                                    : std::from_chars_result{};
            if (start == nullptr || result.ec == std::errc::invalid_argument ||
                !EndsNumber(result.ptr, end))
                return Fail(nRecord, nNumber, CutToken(token, TokenEnd(token, end)),
                            "not a number");
            p = result.ptr;
            if (result.ec != std::errc())
                return Fail(nRecord, nNumber, CutToken(token, p),
                            "out of the range of a double (too large, or so small that it "
                            "would read as 0)");
        }
        nRead = nNumber;
        if (nRead == TRIAL_FILE_NUMBERS_PER_RECORD)
        {
            if (std::string reason = CheckObjects(*pRecord); !reason.empty())
                return Fail(nRecord, 0, std::string(), std::move(reason));
            nRead = 0;
            // The first record's length tells how many the text holds, give or take the
            // spread of number lengths: room for them and an eighth more, so that a long file
            // is not copied as the list grows. At most 128 Ki records (about 100 MB) are
            // reserved ahead: a short first record in front of a large file that turns out
            // not to be a trial file must not claim a gigabyte; past that the list grows.
            if (nRecord == 1 && m_nExpected > 0)
            {
                constexpr std::uint64_t MAX_RESERVED = std::uint64_t(1) << 17;
                const std::uint64_t nFirst = nOffset + static_cast<std::uint64_t>(p - begin);
                const std::uint64_t nGuess = m_nExpected / nFirst;
                records.reserve(
                    static_cast<std::size_t>(std::min(nGuess + nGuess / 8 + 1, MAX_RESERVED)));
                pRecord = &records.back();
            }
        }
    }
    m_nRead = nRead;
    return true;
}

bool CTrialFileParser::Finish(std::vector<TrialRecord>* pRecords, TrialFileError* pError)
{
    if (!m_bFailed && !m_strCut.empty())
    {
        // The text ends inside a number.
        const std::uint64_t nCutOffset = m_nFed - m_strCut.size();
        if (ParseWhole(m_strCut.data(), m_strCut.data() + m_strCut.size(), nCutOffset))
            m_strCut.clear();
    }
    if (!m_bFailed && m_nRead != 0)
        Fail(static_cast<int>(m_records.size()), m_nRead + 1, std::string(),
             "the file ends after " + std::to_string(m_nRead) + " of the record's " +
                 std::to_string(TRIAL_FILE_NUMBERS_PER_RECORD) + " numbers");
    if (!m_bFailed && m_records.empty())
        Fail(0, 0, std::string(),
             m_nFed == 0 ? "the file is empty" : "the file holds only white space, no numbers");
    if (m_bFailed)
    {
        *pError = m_error;
        return false;
    }
    *pRecords = std::move(m_records);
    m_records.clear();
    return true;
}

bool ParseTrialFile(std::string_view text, std::vector<TrialRecord>* pRecords,
                    TrialFileError* pError)
{
    CTrialFileParser parser(text.size());
    parser.Feed(text.data(), text.size());
    return parser.Finish(pRecords, pError);
}

bool ReadTrialFile(const std::string& path, std::vector<TrialRecord>* pRecords,
                   TrialFileError* pError, TrialFileBytes* pBytes, std::size_t nBlockBytes)
{
    RegularFileError openError;
    const int fd = OpenRegularFile(path, &openError);
    if (fd < 0)
        return FailBySystem(pError, false, openError.strDetail);
    struct FileCloser
    {
        int fd;
        ~FileCloser() { ::close(fd); }
    } closer{fd};

    struct stat status;
    if (::fstat(fd, &status) != 0)
        return FailBySystem(pError, false, std::strerror(errno));
    const std::uint64_t nSize = static_cast<std::uint64_t>(status.st_size);
    const auto tooLarge = [pError](std::uint64_t nBytes, bool bAtLeast)
    {
        return Fail(pError, 0, 0, std::string(),
                    "the file holds " + std::string(bAtLeast ? "more than " : "") +
                        std::to_string(nBytes) + " bytes, and a trial file may hold at most " +
                        std::to_string(TRIAL_FILE_MAX_BYTES) + " (" +
                        std::to_string(TRIAL_FILE_MAX_BYTES >> 20) + " MiB)");
    };
    if (nSize > TRIAL_FILE_MAX_BYTES)
        return tooLarge(nSize, false);

    // Read to the end, whatever the size said (a file may grow while it is read, and some report
    // a size of 0), but never beyond the limit; each block is hashed and parsed, then reused.
    nBlockBytes = std::max<std::size_t>(nBlockBytes, 1);
    const std::unique_ptr<char[]> block(new char[nBlockBytes]);
    CTrialFileParser parser(nSize);
    CSha256 hash;
    std::uint64_t nRead = 0;
    for (;;)
    {
        const ssize_t nGot = ::read(fd, block.get(), nBlockBytes);
        if (nGot < 0 && errno == EINTR)
            continue;
        if (nGot < 0)
            return FailBySystem(pError, true, std::strerror(errno));
        if (nGot == 0)
            break;
        if (nRead + static_cast<std::uint64_t>(nGot) > TRIAL_FILE_MAX_BYTES)
            return tooLarge(TRIAL_FILE_MAX_BYTES, true);
        nRead += static_cast<std::uint64_t>(nGot);
        if (pBytes)
            hash.Update(block.get(), static_cast<std::size_t>(nGot));
        // A text that is already refused is not read further.
        if (!parser.Feed(block.get(), static_cast<std::size_t>(nGot)))
            break;
    }
    if (!parser.Finish(pRecords, pError))
        return false;
    if (pBytes)
    {
        pBytes->nBytes = nRead;
        pBytes->strSha256 = hash.FinishHex();
    }
    return true;
}

std::string DescribeTrialFileError(const TrialFileError& error)
{
    std::string line;
    if (error.nRecord > 0)
    {
        line = "record " + std::to_string(error.nRecord);
        if (error.nNumber > 0)
            line += ", number " + std::to_string(error.nNumber);
        if (!error.strToken.empty())
        {
            line += " ('";
            AppendPrintable(line, error.strToken);
            line += "')";
        }
        line += ": ";
    }
    return line + error.strReason;
}

std::string DescribeTrialFileError(const std::string& path, const TrialFileError& error)
{
    return path + ": " + DescribeTrialFileError(error);
}

std::string DescribeTrialFileRefusal(const std::string& path, const TrialFileError& error)
{
    // The first line already says that the file could not be opened or read; the second says
    // only why.
    return (error.bNotOpened ? "cannot open - " : "cannot read - ") + path + "\n" +
           (error.strSystem.empty() ? DescribeTrialFileError(error) : error.strSystem);
}

std::string FormatTrialFile(const std::vector<TrialRecord>& records)
{
    std::string out;
    // Full-precision reals take up to 24 characters, most far fewer: about 20 a number means a
    // large file rarely needs to grow the text.
    out.reserve(records.size() * TRIAL_FILE_NUMBERS_PER_RECORD * 20);
    for (const TrialRecord& record : records)
    {
        char buffer[16];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, record.nTag);
        out.append(buffer, result.ptr);
        for (int i = 0; i < TRIAL_FILE_NUMBERS_PER_RECORD - 1; ++i)
        {
            out += ' ';
            AppendNumber(out, RealField(record, i));
        }
        out += '\n';
    }
    return out;
}
