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

// Most reals of a file are plain decimals, "[-]digits[.digits]", and for those with at most 19
// digits the value is the integer of their digits, W, over 10^k, k the digits after the point.
// ReadPlainDecimal converts these itself, to the same double as from_chars (the one nearest
// W / 10^k, ties to even): W / 10^k in floating point is within an ulp or so of it, and exact
// integer comparisons of W against the midpoints to its neighbours settle which double it is.
// Everything else (an exponent, more digits, ".5", "5.", text that is no number) is left to
// the general path.
constexpr int PLAIN_DECIMAL_DIGITS = 19; // 10^19 < 2^64

constexpr std::uint64_t POW10_INTEGER[PLAIN_DECIMAL_DIGITS + 1] = {1ull,
                                                                   10ull,
                                                                   100ull,
                                                                   1000ull,
                                                                   10000ull,
                                                                   100000ull,
                                                                   1000000ull,
                                                                   10000000ull,
                                                                   100000000ull,
                                                                   1000000000ull,
                                                                   10000000000ull,
                                                                   100000000000ull,
                                                                   1000000000000ull,
                                                                   10000000000000ull,
                                                                   100000000000000ull,
                                                                   1000000000000000ull,
                                                                   10000000000000000ull,
                                                                   100000000000000000ull,
                                                                   1000000000000000000ull,
                                                                   10000000000000000000ull};
// The same powers as doubles: exact, since 10^k with k <= 22 is.
constexpr double POW10_DOUBLE[PLAIN_DECIMAL_DIGITS + 1] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,
                                                           1e7,  1e8,  1e9,  1e10, 1e11, 1e12, 1e13,
                                                           1e14, 1e15, 1e16, 1e17, 1e18, 1e19};

using UInt128 = unsigned __int128;

// The sign of W / 10^k - c * 2^t, exactly. The callers keep c * 2^t within a factor of 4 of
// W / 10^k, so that both sides, scaled by 10^k and a power of 2, stay below 2^120.
int CompareScaled(std::uint64_t w, int k, std::uint64_t c, int t)
{
    UInt128 lhs = w;
    UInt128 rhs = static_cast<UInt128>(c) * POW10_INTEGER[k];
    if (t < 0)
        lhs <<= -t;
    else
        rhs <<= t;
    return lhs < rhs ? -1 : (lhs > rhs ? 1 : 0);
}

// The double nearest w / 10^k (w > 0, k <= 19), ties to even.
double NearestQuotient(std::uint64_t w, int k)
{
    constexpr std::uint64_t HIDDEN = std::uint64_t(1) << 52;
    double value = static_cast<double>(w) / POW10_DOUBLE[k];
    // Up to 2^53 w is a double exactly, as 10^k is, and their quotient is rounded once.
    if (w <= 2 * HIDDEN)
        return value;
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    // w / 10^k lies between 1e-19 and 2^64: value is a normal double, and so are its neighbours.
    for (;;)
    {
        const std::uint64_t m = (bits & (HIDDEN - 1)) | HIDDEN;
        const int e = static_cast<int>(bits >> 52) - 1075; // value = m * 2^e
        const bool bOdd = (m & 1) != 0;
        const int up = CompareScaled(w, k, 2 * m + 1, e - 1);
        if (up > 0 || (up == 0 && bOdd))
        {
            ++bits;
            continue;
        }
        // Below the lowest value of a binade the doubles lie twice as close.
        const int down = m == HIDDEN ? CompareScaled(w, k, 4 * m - 1, e - 2)
                                     : CompareScaled(w, k, 2 * m - 1, e - 1);
        if (down < 0 || (down == 0 && bOdd))
        {
            --bits;
            continue;
        }
        break;
    }
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Whether the eight bytes at p are all digits; if so *pValue receives the number they write. Eight
// digits at a time cut the chain of multiplications that a long number costs digit by digit.
bool ReadEightDigits(const char* p, std::uint64_t* pValue)
{
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v); // the first character in the lowest byte
    // Each byte's high nibble must be 3, and adding 6 must leave it 3 (low nibble at most 9).
    if (((v & 0xF0F0F0F0F0F0F0F0ull) |
         (((v + 0x0606060606060606ull) & 0xF0F0F0F0F0F0F0F0ull) >> 4)) != 0x3333333333333333ull)
        return false;
    v -= 0x3030303030303030ull;
    v = v * 10 + (v >> 8); // pairs of digits: each 16-bit lane's low byte holds their value
    constexpr std::uint64_t MASK = 0x000000FF000000FFull;
    constexpr std::uint64_t MUL1 = 100 + (1000000ull << 32);
    constexpr std::uint64_t MUL2 = 1 + (10000ull << 32);
    *pValue = static_cast<std::uint32_t>(((v & MASK) * MUL1 + ((v >> 16) & MASK) * MUL2) >> 32);
    return true;
#else
    (void)p;
    (void)pValue;
    return false;
#endif
}

// Whether the four bytes at p are all digits; if so *pValue receives the number they write.
bool ReadFourDigits(const char* p, std::uint32_t* pValue)
{
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    std::uint32_t v;
    std::memcpy(&v, p, sizeof v);
    if (((v & 0xF0F0F0F0u) | (((v + 0x06060606u) & 0xF0F0F0F0u) >> 4)) != 0x33333333u)
        return false;
    v -= 0x30303030u;
    v = v * 10 + (v >> 8);
    *pValue = ((v & 0x00FF00FFu) * (1 + (100u << 16)) >> 16) & 0xFFFFu;
    return true;
#else
    (void)p;
    (void)pValue;
    return false;
#endif
}

// Appends the digits at p to w (modulo 2^64: the caller refuses more digits than w holds) and
// returns where they end.
inline const char* ReadDigits(const char* p, const char* const end, std::uint64_t& w)
{
    std::uint64_t eight;
    while (end - p >= 8 && ReadEightDigits(p, &eight))
    {
        w = w * 100000000u + eight;
        p += 8;
    }
    std::uint32_t four;
    if (end - p >= 4 && ReadFourDigits(p, &four))
    {
        w = w * 10000u + four;
        p += 4;
    }
    for (; p != end; ++p)
    {
        const unsigned digit = static_cast<unsigned char>(*p) - unsigned('0');
        if (digit > 9)
            break;
        w = w * 10 + digit;
    }
    return p;
}

// Reads a plain decimal at p, which white space or 'end' must follow; returns where it ends, or
// null when the general path is to read what is at p.
const char* ReadPlainDecimal(const char* p, const char* const end, double* pValue)
{
    const bool bNegative = p != end && *p == '-';
    if (bNegative)
        ++p;
    const char* const first = p;
    std::uint64_t w = 0;
    p = ReadDigits(p, end, w);
    if (p == first)
        return nullptr;
    std::ptrdiff_t nFraction = 0;
    if (p != end && *p == '.')
    {
        const char* const fraction = ++p;
        p = ReadDigits(p, end, w);
        nFraction = p - fraction;
        if (nFraction == 0)
            return nullptr;
    }
    // Leading zeros are counted too, which only leaves rare numbers to the general path.
    if (p - first - (nFraction > 0 ? 1 : 0) > PLAIN_DECIMAL_DIGITS || !EndsNumber(p, end))
        return nullptr;
    const double magnitude = w == 0 ? 0.0 : NearestQuotient(w, static_cast<int>(nFraction));
    *pValue = bNegative ? -magnitude : magnitude;
    return p;
}

// The 102 reals of a record in file order: six carried values and angles, then the two vertex
// lists coordinate by coordinate (the reader sets them out in the same order in AddRecord).
double RealField(const TrialRecord& record, int nIndex)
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
// on every screen a presentation may have. Every record of a file passes through here, so the
// words are put together only for an object that fails.
std::string CheckObject(const double extents[4], const CVector3 (&vertices)[TRIAL_VERTEX_COUNT],
                        bool bOriginal)
{
    const double width = extents[1] - extents[0];
    const double height = extents[3] - extents[2];
    const bool bMeasurable = std::isfinite(width) && std::isfinite(height);
    const bool bFlat = bMeasurable && width == 0.0 && height == 0.0;
    const FitProblem problem =
        bMeasurable && !bFlat ? CheckFit(extents, vertices) : FitProblem::None;
    if (bMeasurable && !bFlat && problem == FitProblem::None)
        return std::string();
    const std::string object = bOriginal ? "the original object" : "the recovered object";
    if (!bMeasurable)
        return object + " is too large to measure";
    if (bFlat)
        return object + " has neither width nor height" +
               (bOriginal ? " in its start orientation" : "") +
               ", so it cannot be scaled to the screen";
    const std::string image = object + "'s image" + (bOriginal ? " in its start orientation" : "") +
                              " (" + FormatNumber(width, 3) + " wide, " +
                              FormatNumber(height, 3) + " high)";
    switch (problem)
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
    int nRead = m_nRead; // numbers read so far of the record being read
    const char* p = begin;
    for (;;)
    {
        while (p != end && IsSpace(*p))
            ++p;
        if (p == end)
            break;
        const int nNumber = nRead + 1;
        const char* const token = p;
        if (nNumber == 1)
        {
            const char* const start = NumberStart(token, end, false);
            const auto result =
                start ? std::from_chars(start, end, m_record.nTag) : std::from_chars_result{};
            if (start == nullptr || result.ec == std::errc::invalid_argument ||
                !EndsNumber(result.ptr, end))
                return Fail(RecordNumber(), nNumber, CutToken(token, TokenEnd(token, end)),
                            "the tag, the first number of a record, must be a whole number");
            p = result.ptr;
            if (result.ec != std::errc())
                return Fail(RecordNumber(), nNumber, CutToken(token, p),
                            "the tag does not fit a 32-bit integer");
        }
        else
        {
            double& real = m_reals[nNumber - 2];
            const char* const start = NumberStart(token, end, true);
            if (const char* const next = start ? ReadPlainDecimal(start, end, &real) : nullptr)
                p = next;
            else
            {
                const auto result =
                    start ? std::from_chars(start, end, real, std::chars_format::general)
                          : std::from_chars_result{};
                if (start == nullptr || result.ec == std::errc::invalid_argument ||
                    !EndsNumber(result.ptr, end))
                    return Fail(RecordNumber(), nNumber, CutToken(token, TokenEnd(token, end)),
                                "not a number");
                p = result.ptr;
                if (result.ec != std::errc())
                    return Fail(RecordNumber(), nNumber, CutToken(token, p),
                                "out of the range of a double (too large, or so small that it "
                                "would read as 0)");
            }
        }
        nRead = nNumber;
        if (nRead == TRIAL_FILE_NUMBERS_PER_RECORD)
        {
            if (!AddRecord(nOffset + static_cast<std::uint64_t>(p - begin)))
                return false;
            nRead = 0;
        }
    }
    m_nRead = nRead;
    return true;
}

bool CTrialFileParser::AddRecord(std::uint64_t nEnd)
{
    // The reals come in file order; they are set out in the record once it is whole.
    TrialRecord& record = m_record;
    const double* real = m_reals;
    for (double* head : {&record.dValue1, &record.dValue2, &record.dValue3, &record.dRotX,
                         &record.dRotY, &record.dRotZ})
        *head = *real++;
    for (CVector3* list : {record.vOriginal, record.vRecovered})
        for (int i = 0; i < TRIAL_VERTEX_COUNT; ++i, real += 3)
        {
            list[i].x = real[0];
            list[i].y = real[1];
            list[i].z = real[2];
        }
    if (std::string reason = CheckObjects(record); !reason.empty())
        return Fail(RecordNumber(), 0, std::string(), std::move(reason));
    // The first record's length tells how many the text holds, give or take the spread of
    // number lengths: room for them and an eighth more, so that a long file is not copied as
    // the list grows. At most 128 Ki records (about 100 MB) are reserved ahead: a short first
    // record in front of a large file that turns out not to be a trial file must not claim a
    // gigabyte; past that the list grows.
    if (m_records.empty() && m_nExpected > 0)
    {
        constexpr std::uint64_t MAX_RESERVED = std::uint64_t(1) << 17;
        const std::uint64_t nGuess = m_nExpected / nEnd;
        m_records.reserve(
            static_cast<std::size_t>(std::min(nGuess + nGuess / 8 + 1, MAX_RESERVED)));
    }
    m_records.push_back(record);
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
        Fail(RecordNumber(), m_nRead + 1, std::string(),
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
