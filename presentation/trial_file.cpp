#include "presentation/trial_file.h"

#include "geometry/matrix3.h"
#include "geometry/vector3.h"
#include "platform/printable.h"
#include "platform/regular_file.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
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

struct ImageSize
{
    double dWidth;
    double dHeight;
};

// Width and height of the x-y bounding box, found as the fitting of an example finds them: start
// from the first point and widen on strictly smaller or larger values.
ImageSize MeasureImage(const CVector3 (&points)[TRIAL_VERTEX_COUNT])
{
    double minX = points[0].x;
    double maxX = points[0].x;
    double minY = points[0].y;
    double maxY = points[0].y;
    for (int i = 1; i < TRIAL_VERTEX_COUNT; ++i)
    {
        if (points[i].x < minX)
            minX = points[i].x;
        if (points[i].x > maxX)
            maxX = points[i].x;
        if (points[i].y < minY)
            minY = points[i].y;
        if (points[i].y > maxY)
            maxY = points[i].y;
    }
    return {maxX - minX, maxY - minY};
}

// The original object as it first appears: centred on its mean and turned by the start orientation.
ImageSize MeasureOriginalImage(const TrialRecord& record)
{
    const CMatrix3 turn = OrientationFromAngles(record.dRotX, record.dRotY, record.dRotZ);
    CVector3 sum;
    for (const CVector3& v : record.vOriginal)
        sum = sum + v;
    const CVector3 centre = sum / static_cast<double>(TRIAL_VERTEX_COUNT);
    CVector3 turned[TRIAL_VERTEX_COUNT];
    for (int i = 0; i < TRIAL_VERTEX_COUNT; ++i)
        turned[i] = turn * (record.vOriginal[i] - centre);
    return MeasureImage(turned);
}

// An object is fitted to the screen by the larger of its width and height; with neither, or with a
// size the arithmetic could not even measure, it has no scale.
const char* CheckImage(const ImageSize& size, const char* tooLarge, const char* pointLike)
{
    if (!std::isfinite(size.dWidth) || !std::isfinite(size.dHeight))
        return tooLarge;
    if (size.dWidth == 0.0 && size.dHeight == 0.0)
        return pointLike;
    return nullptr;
}

const char* CheckObjects(const TrialRecord& record)
{
    if (const char* reason =
            CheckImage(MeasureOriginalImage(record), "the original object is too large to measure",
                       "the original object has neither width nor height in its start "
                       "orientation, so it cannot be scaled to the screen"))
        return reason;
    return CheckImage(MeasureImage(record.vRecovered),
                      "the recovered object is too large to measure",
                      "the recovered object has neither width nor height, so it cannot be "
                      "scaled to the screen");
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

bool ParseTrialFile(std::string_view text, std::vector<TrialRecord>* pRecords,
                    TrialFileError* pError)
{
    // An editor may put a byte-order mark in front of UTF-8 text; named here because as a token
    // it would show as nothing at all.
    if (text.substr(0, 3) == UTF8_BOM)
        return Fail(pError, 0, 0, std::string(),
                    "the file starts with a UTF-8 byte-order mark (the bytes EF BB BF); a trial "
                    "file holds only numbers and white space");
    std::vector<TrialRecord> records;
    TrialRecord* pRecord = nullptr; // the record being read, always records.back()
    int nRead = 0;                  // numbers read so far of the current record
    const char* p = text.data();
    const char* const end = p + text.size();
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
                return Fail(pError, nRecord, nNumber, CutToken(token, TokenEnd(token, end)),
                            "the tag, the first number of a record, must be a whole number");
            p = result.ptr;
            if (result.ec != std::errc())
                return Fail(pError, nRecord, nNumber, CutToken(token, p),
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
                return Fail(pError, nRecord, nNumber, CutToken(token, TokenEnd(token, end)),
                            "not a number");
            p = result.ptr;
            if (result.ec != std::errc())
                return Fail(pError, nRecord, nNumber, CutToken(token, p),
                            "out of the range of a double (too large, or so small that it "
                            "would read as 0)");
        }
        nRead = nNumber;
        if (nRead == TRIAL_FILE_NUMBERS_PER_RECORD)
        {
            if (const char* reason = CheckObjects(*pRecord))
                return Fail(pError, nRecord, 0, std::string(), reason);
            nRead = 0;
            // The first record's length tells how many the file holds, give or take the
            // spread of number lengths: room for them and an eighth more, so that a long file
            // is not copied as the list grows. At most 128 Ki records (about 100 MB) are
            // reserved ahead: a short first record in front of a large file that turns out
            // not to be a trial file must not claim a gigabyte; past that the list grows.
            if (nRecord == 1)
            {
                constexpr std::size_t MAX_RESERVED = std::size_t(1) << 17;
                const std::size_t nFirst = static_cast<std::size_t>(p - text.data());
                const std::size_t nGuess = text.size() / nFirst;
                records.reserve(std::min(nGuess + nGuess / 8 + 1, MAX_RESERVED));
            }
        }
    }
    if (nRead != 0)
    {
        return Fail(pError, static_cast<int>(records.size()), nRead + 1, std::string(),
                    "the file ends after " + std::to_string(nRead) + " of the record's " +
                        std::to_string(TRIAL_FILE_NUMBERS_PER_RECORD) + " numbers");
    }
    if (records.empty())
        return Fail(pError, 0, 0, std::string(),
                    text.empty() ? "the file is empty"
                                 : "the file holds only white space, no numbers");
    *pRecords = std::move(records);
    return true;
}

bool ReadTrialFile(const std::string& path, std::vector<TrialRecord>* pRecords,
                   TrialFileError* pError)
{
    std::string text;
    RegularFileError error;
    if (!ReadRegularFile(path, TRIAL_FILE_MAX_BYTES, LongerFile::Refuse, &text, &error))
    {
        switch (error.kind)
        {
        case RegularFileError::TooLarge:
            return Fail(pError, 0, 0, std::string(),
                        "the file holds " + std::string(error.bAtLeast ? "more than " : "") +
                            std::to_string(error.nBytes) +
                            " bytes, and a trial file may hold at most " +
                            std::to_string(TRIAL_FILE_MAX_BYTES) + " (" +
                            std::to_string(TRIAL_FILE_MAX_BYTES >> 20) + " MiB)");
        case RegularFileError::CannotRead:
            return FailBySystem(pError, true, error.strDetail);
        default:
            return FailBySystem(pError, false, error.strDetail);
        }
    }
    return ParseTrialFile(text, pRecords, pError);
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
