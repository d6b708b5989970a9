#include "contracts.h"

#include "geometry/image_fit.h"
#include "presentation/setup_file.h"
#include "platform/sha256.h"
#include "presentation/trial_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace
{

[[noreturn]] void Broken(const char* reader, const std::string& what)
{
    std::fprintf(stderr, "halvren fuzz: the %s reader broke its promise: %s\n", reader,
                 what.c_str());
    std::abort();
}

std::uint64_t BitsOf(double value)
{
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

std::uint32_t BitsOf(float value)
{
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// --- trial files ---------------------------------------------------------------------------

bool IsFileSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// The file's numbers as the format defines them: runs of anything but white space.
std::vector<std::string_view> SplitTokens(std::string_view text)
{
    std::vector<std::string_view> tokens;
    std::size_t i = 0;
    while (i < text.size())
    {
        while (i < text.size() && IsFileSpace(text[i]))
            ++i;
        const std::size_t start = i;
        while (i < text.size() && !IsFileSpace(text[i]))
            ++i;
        if (i > start)
            tokens.push_back(text.substr(start, i - start));
    }
    return tokens;
}

// Number n (2..103) of a record, in file order, read through the field names.
double RealOf(const TrialRecord& record, int n)
{
    const double head[6] = {record.dValue1, record.dValue2, record.dValue3,
                            record.dRotX,   record.dRotY,   record.dRotZ};
    if (n <= 7)
        return head[n - 2];
    const int k = n - 8;
    const CVector3& v = k < 48 ? record.vOriginal[k / 3] : record.vRecovered[(k - 48) / 3];
    const double xyz[3] = {v.x, v.y, v.z};
    return xyz[k % 3];
}

// Which number of a record differs from the other's, bit for bit; 0 when none does.
int FirstDifference(const TrialRecord& a, const TrialRecord& b)
{
    if (a.nTag != b.nTag)
        return 1;
    for (int n = 2; n <= TRIAL_FILE_NUMBERS_PER_RECORD; ++n)
        if (BitsOf(RealOf(a, n)) != BitsOf(RealOf(b, n)))
            return n;
    return 0;
}

// One line a person can read and a toolkit that takes UTF-8 shows whole: well-formed UTF-8
// (decoded here on its own, not by the reader's code), no control characters, no byte-order
// mark. Returns what is wrong, or an empty text.
std::string LineProblem(const std::string& line)
{
    const auto* p = reinterpret_cast<const unsigned char*>(line.data());
    const auto* const end = p + line.size();
    while (p < end)
    {
        unsigned code = *p;
        int nMore = 0;
        if (code < 0x80)
            nMore = 0;
        else if ((code & 0xE0) == 0xC0)
            nMore = 1, code &= 0x1F;
        else if ((code & 0xF0) == 0xE0)
            nMore = 2, code &= 0x0F;
        else if ((code & 0xF8) == 0xF0)
            nMore = 3, code &= 0x07;
        else
            return "a byte that cannot start a UTF-8 character";
        if (end - p <= nMore)
            return "a UTF-8 character cut off at the end";
        for (int i = 1; i <= nMore; ++i)
        {
            if ((p[i] & 0xC0) != 0x80)
                return "a UTF-8 character with a bad continuation byte";
            code = (code << 6) | (p[i] & 0x3F);
        }
        static const unsigned SMALLEST[4] = {0, 0x80, 0x800, 0x10000};
        if (code < SMALLEST[nMore] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return "an overlong or impossible UTF-8 character";
        if (code < 0x20 || code == 0x7F)
            return "a control character";
        if (code == 0xFEFF)
            return "an invisible byte-order mark";
        p += nMore + 1;
    }
    return std::string();
}

TrialRecord TrialSentinel()
{
    TrialRecord record{};
    record.nTag = 12345;
    record.dValue1 = 0.5;
    record.vRecovered[15].z = -7.25;
    return record;
}

void CheckRefusedTrialFile(std::string_view text, const std::vector<TrialRecord>& records,
                           const TrialFileError& error)
{
    const TrialRecord sentinel = TrialSentinel();
    if (records.size() != 1 || FirstDifference(records[0], sentinel) != 0)
        Broken("trial-file", "a refused file changed the caller's list");
    if (error.strReason.empty())
        Broken("trial-file", "a refusal without a reason");
    if (error.nRecord < 0 || error.nNumber < 0 || error.nNumber > TRIAL_FILE_NUMBERS_PER_RECORD)
        Broken("trial-file", "a refusal at record " + std::to_string(error.nRecord) +
                                 ", number " + std::to_string(error.nNumber));
    if (error.nRecord == 0 && (error.nNumber != 0 || !error.strToken.empty()))
        Broken("trial-file", "a refusal of the whole file that names a number or token");

    const std::vector<std::string_view> tokens = SplitTokens(text);
    if (error.nRecord > 0)
    {
        // The place lies inside the file, or just after its last number when a record is cut.
        const std::size_t place =
            static_cast<std::size_t>(error.nRecord - 1) * TRIAL_FILE_NUMBERS_PER_RECORD +
            static_cast<std::size_t>(error.nNumber > 0 ? error.nNumber - 1 : 0);
        if (place > tokens.size())
            Broken("trial-file", "record " + std::to_string(error.nRecord) + ", number " +
                                     std::to_string(error.nNumber) + " is beyond the file's " +
                                     std::to_string(tokens.size()) + " numbers");
        if (!error.strToken.empty())
        {
            // The token shown is the one at that place, or its first part followed by "...".
            std::string_view shown = error.strToken;
            const bool bCut = shown.size() > 3 && shown.substr(shown.size() - 3) == "...";
            if (bCut)
                shown.remove_suffix(3);
            const bool bFound =
                place < tokens.size() &&
                (bCut ? tokens[place].substr(0, shown.size()) == shown : tokens[place] == shown);
            if (!bFound || shown.size() > 40)
                Broken("trial-file", "the token shown, '" + error.strToken +
                                         "', is not the one at the place named");
        }
    }
    const std::string line = DescribeTrialFileError(error);
    const std::string problem = LineProblem(line);
    if (!problem.empty())
        Broken("trial-file", "the description holds " + problem);
    if (line.size() < error.strReason.size() ||
        line.compare(line.size() - error.strReason.size(), std::string::npos, error.strReason) != 0)
        Broken("trial-file", "the description does not end with the reason");
}

void CheckAcceptedTrialFile(std::string_view text, const std::vector<TrialRecord>& records)
{
    const std::vector<std::string_view> tokens = SplitTokens(text);
    if (records.empty() || tokens.size() != records.size() * TRIAL_FILE_NUMBERS_PER_RECORD)
        Broken("trial-file", "an accepted file of " + std::to_string(tokens.size()) +
                                 " numbers gave " + std::to_string(records.size()) + " records");
    // Every number is what the C library reads from its text (this process runs in the C
    // locale), and the text is a number as a whole.
    for (std::size_t i = 0; i < tokens.size(); ++i)
    {
        const TrialRecord& record = records[i / TRIAL_FILE_NUMBERS_PER_RECORD];
        const int n = static_cast<int>(i % TRIAL_FILE_NUMBERS_PER_RECORD) + 1;
        const std::string token(tokens[i]);
        char* end = nullptr;
        if (n == 1)
        {
            const long long tag = std::strtoll(token.c_str(), &end, 10);
            if (*end != '\0' || tag != record.nTag)
                Broken("trial-file", "the tag '" + token + "' was read as " +
                                         std::to_string(record.nTag));
            continue;
        }
        const double value = std::strtod(token.c_str(), &end);
        const double got = RealOf(record, n);
        if (*end != '\0' || BitsOf(value) != BitsOf(got) || !std::isfinite(got))
            Broken("trial-file", "number " + std::to_string(n) + " '" + token + "' was read as " +
                                     std::to_string(got));
    }
    // Every record can be drawn: fitted to a small, the usual and a large screen, each object
    // takes the fit's own scale, and every fitted coordinate is a finite float.
    for (std::size_t r = 0; r < records.size(); ++r)
    {
        double extents[2][4];
        MeasureImageExtents(records[r], extents[0], extents[1]);
        const CVector3(*const objects[2])[TRIAL_VERTEX_COUNT] = {&records[r].vOriginal,
                                                                 &records[r].vRecovered};
        static const double SCREENS[3][2] = {{1.0, 1.0}, {28.7, 21.6}, {1e4, 1e4}};
        for (const double(&screen)[2] : SCREENS)
            for (int k = 0; k < 2; ++k)
            {
                const double scale = FitScale(extents[k], screen[0], screen[1]);
                bool bFinite = IsDrawableScale(scale, *objects[k]);
                for (const CVector3& v : *objects[k])
                    for (const double c : {v.x, v.y, v.z})
                        bFinite = bFinite && std::isfinite(static_cast<float>(c * scale));
                if (!bFinite)
                    Broken("trial-file", "record " + std::to_string(r + 1) +
                                             " was accepted, but its " +
                                             (k == 0 ? "original" : "recovered") +
                                             " object fitted to a screen of " +
                                             std::to_string(screen[0]) + " cm cannot be drawn");
            }
    }

    // Written out and read again, every record comes back bit for bit.
    std::vector<TrialRecord> again;
    TrialFileError error;
    if (!ParseTrialFile(FormatTrialFile(records), &again, &error))
        Broken("trial-file", "what FormatTrialFile wrote was refused: " +
                                 DescribeTrialFileError(error));
    if (again.size() != records.size())
        Broken("trial-file", "a round trip changed the number of records");
    for (std::size_t r = 0; r < records.size(); ++r)
        if (const int n = FirstDifference(again[r], records[r]))
            Broken("trial-file", "a round trip changed record " + std::to_string(r + 1) +
                                     ", number " + std::to_string(n));
}

// --- setup files ---------------------------------------------------------------------------

constexpr unsigned char LF = 0x0A;
constexpr unsigned char CR = 0x0D;

// The data bytes of a file as text mode reads them, worked out here on its own: a 0x0D that is
// followed by a 0x0A is dropped, every other byte is kept.
std::string DataOf(const std::string& disk)
{
    std::string data;
    for (std::size_t i = 0; i < disk.size(); ++i)
        if (!(static_cast<unsigned char>(disk[i]) == CR && i + 1 < disk.size() &&
              static_cast<unsigned char>(disk[i + 1]) == LF))
            data.push_back(disk[i]);
    return data;
}

template <typename T> T LittleEndian(const std::string& data, std::size_t offset)
{
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i)
        bits |= std::uint64_t{static_cast<unsigned char>(data[offset + i])} << (8 * i);
    T value;
    if constexpr (sizeof(T) == 8)
        std::memcpy(&value, &bits, 8);
    else
    {
        const auto low = static_cast<std::uint32_t>(bits);
        std::memcpy(&value, &low, 4);
    }
    return value;
}

// The eight values at their offsets, widened to double, in file order.
void ValuesAt(const std::string& data, double out[8])
{
    for (int i = 0; i < 6; ++i)
        out[i] = LittleEndian<double>(data, 4 + 8 * static_cast<std::size_t>(i));
    out[6] = LittleEndian<float>(data, 52);
    out[7] = LittleEndian<float>(data, 56);
}

bool SameBits(const SetupValues& a, const SetupValues& b)
{
    return BitsOf(a.dScreenWidthCm) == BitsOf(b.dScreenWidthCm) &&
           BitsOf(a.dScreenHeightCm) == BitsOf(b.dScreenHeightCm) &&
           BitsOf(a.dEdgeAdjStepCm) == BitsOf(b.dEdgeAdjStepCm) &&
           BitsOf(a.dAngleAdjStepDeg) == BitsOf(b.dAngleAdjStepDeg) &&
           BitsOf(a.dProbeRadiusCm) == BitsOf(b.dProbeRadiusCm) &&
           BitsOf(a.dProbeLengthCm) == BitsOf(b.dProbeLengthCm) &&
           BitsOf(a.fViewDistanceCm) == BitsOf(b.fViewDistanceCm) &&
           BitsOf(a.fComparisonSize) == BitsOf(b.fComparisonSize);
}

bool SameError(const SetupFileError& a, const SetupFileError& b)
{
    return a.kind == b.kind && a.nDataBytes == b.nDataBytes && a.nVersion == b.nVersion &&
           a.nValue == b.nValue && BitsOf(a.dValue) == BitsOf(b.dValue);
}

SetupValues SetupSentinel()
{
    SetupValues v;
    v.dScreenWidthCm = 12.5;
    v.dScreenHeightCm = 9.75;
    v.dEdgeAdjStepCm = -3.0;
    v.dAngleAdjStepDeg = 1e-300;
    v.dProbeRadiusCm = 0.0;
    v.dProbeLengthCm = 2.0;
    v.fViewDistanceCm = 55.5f;
    v.fComparisonSize = -0.25f;
    return v;
}

// Whether value i (file order) can be used on its own: finite; for the screen's width and height
// and the view distance more than 0; for the screen's width and height a pixel of a screen 32767
// pixels across more than 0 cm; for the probe's length, a length that its tip gives back (the
// root of the sum of its squares, with room for a direction a little off its length, finite and
// not 0 unless the length is).
bool ValueCanBeUsed(int i, double value)
{
    if (!std::isfinite(value))
        return false;
    if ((i == 0 || i == 1 || i == 6) && !(value > 0.0))
        return false;
    if ((i == 0 || i == 1) && !(value / 32767.0 > 0.0))
        return false;
    const double again = std::sqrt(2.0 * value * value);
    return i != 5 || (std::isfinite(again) && (value == 0.0 || again > 0.0));
}

// Whether the display can draw with the eight values (file order) on every screen and window of
// 1 to 32767 pixels, worked out here as the view works it out: each value on its own, and the
// frustum that OpenGL holds in floats (at the near plane, 1 cm: its width finite, more than 0,
// and 2 / width finite).
bool DisplayCanUse(const double all[8])
{
    for (int i = 0; i < 8; ++i)
        if (!ValueCanBeUsed(i, all[i]))
            return false;
    const double distance = all[6];
    for (int i = 0; i < 2; ++i)
    {
        for (const double halfWidth : {(32767.0 * all[i]) * (1.0 / (2.0 * distance)),
                                       (1.0 * (all[i] / 32767.0)) * (1.0 / (2.0 * distance))})
        {
            const float width = 2.0f * static_cast<float>(halfWidth);
            if (!(width > 0.0f) || !std::isfinite(width) || !std::isfinite(2.0f / width))
                return false;
        }
    }
    return true;
}

void CheckRefusedSetupFile(const std::string& data, const SetupValues& values,
                           const SetupFileError& error)
{
    if (!SameBits(values, SetupSentinel()))
        Broken("setup-file", "a refused file changed the caller's values");
    if (DescribeSetupFileError(error).empty())
        Broken("setup-file", "a refusal without a reason");
    const bool bVersionRead = data.size() >= 4;
    const std::int32_t version = bVersionRead ? LittleEndian<std::int32_t>(data, 0) : 0;
    switch (error.kind)
    {
    case SetupFileError::Version:
        if (!bVersionRead || version == SETUP_FILE_VERSION || error.nVersion != version)
            Broken("setup-file", "a refusal for version " + std::to_string(error.nVersion) +
                                     " of a file that gives " + std::to_string(version));
        return;
    case SetupFileError::Short:
        if (data.size() >= SETUP_DATA_BYTES || error.nDataBytes != data.size() ||
            (bVersionRead && version != SETUP_FILE_VERSION))
            Broken("setup-file", "a refusal for " + std::to_string(error.nDataBytes) +
                                     " data bytes of a file that holds " +
                                     std::to_string(data.size()));
        return;
    case SetupFileError::BadValue:
    {
        if (data.size() < SETUP_DATA_BYTES || version != SETUP_FILE_VERSION || error.nValue < 0 ||
            error.nValue >= SETUP_VALUE_COUNT)
            Broken("setup-file", "a refusal for a value of a file that is not whole");
        double all[8];
        ValuesAt(data, all);
        if (BitsOf(all[error.nValue]) != BitsOf(error.dValue))
            Broken("setup-file", "a refusal that names value " + std::to_string(error.nValue) +
                                     " as another number than the file holds");
        // The first value that cannot be used on its own is the one named; when there is none,
        // the values together must give something the display cannot use.
        int nFirstBad = -1;
        for (int i = 0; i < 8 && nFirstBad < 0; ++i)
            if (!ValueCanBeUsed(i, all[i]))
                nFirstBad = i;
        if (nFirstBad >= 0 && nFirstBad != error.nValue)
            Broken("setup-file", "a refusal that names value " + std::to_string(error.nValue) +
                                     " when the first bad one is " + std::to_string(nFirstBad));
        if (nFirstBad < 0 && DisplayCanUse(all))
            Broken("setup-file", "a refusal of values the display can use: " +
                                     DescribeSetupFileError(error));
        return;
    }
    default:
        Broken("setup-file", "a refusal of bytes in memory as a file-system failure");
    }
}

void CheckAcceptedSetupFile(const std::string& data, const SetupValues& values)
{
    if (data.size() < SETUP_DATA_BYTES || LittleEndian<std::int32_t>(data, 0) != SETUP_FILE_VERSION)
        Broken("setup-file", "a file of " + std::to_string(data.size()) +
                                 " data bytes or of another version was accepted");
    double all[8];
    ValuesAt(data, all);
    if (!DisplayCanUse(all))
        Broken("setup-file", "accepted values the display cannot use");
    SetupFileError error;
    // What was taken is exactly what the 60 data bytes hold.
    if (EncodeSetupData(values) != data.substr(0, SETUP_DATA_BYTES))
        Broken("setup-file", "the values taken are not the file's 60 data bytes");
    // Written and read again, the values come back bit for bit.
    SetupValues again;
    if (!DecodeSetupFile(EncodeSetupFile(values), &again, &error) || !SameBits(again, values))
        Broken("setup-file", "a round trip did not give back the same values");
}

// A file in memory that the readers can open by name, rewritten for every input.
struct MemoryFile
{
    int fd = -1;
    std::string path;
};

const MemoryFile& TheMemoryFile()
{
    static const MemoryFile file = []()
    {
        MemoryFile f;
        f.fd = ::memfd_create("halvren-fuzz-setup", MFD_CLOEXEC);
        if (f.fd < 0)
            Broken("setup-file", "no memory file for the file-reading check");
        f.path = "/proc/self/fd/" + std::to_string(f.fd);
        return f;
    }();
    return file;
}

void CheckReadFromFile(const std::string& disk, bool bAccepted, const SetupValues& values,
                       const SetupFileError& error)
{
    const MemoryFile& file = TheMemoryFile();
    if (::ftruncate(file.fd, 0) != 0 ||
        ::pwrite(file.fd, disk.data(), disk.size(), 0) != static_cast<ssize_t>(disk.size()))
        Broken("setup-file", "the memory file could not be written");
    const std::string& path = file.path;
    SetupValues fromFile = SetupSentinel();
    SetupFileError fileError;
    const bool bFileAccepted = ReadSetupFile(path, &fromFile, &fileError);
    if (bFileAccepted != bAccepted || !SameBits(fromFile, values) ||
        (!bAccepted && !SameError(fileError, error)))
        Broken("setup-file", "reading the bytes from a file (" +
                                 DescribeSetupFileError(fileError) +
                                 ") differs from decoding them in memory (" +
                                 DescribeSetupFileError(error) + ")");
}

// One reading of a trial file against the reading of the whole text in memory: the same answer,
// the same records bit for bit, or the same error.
void CheckSameTrialOutcome(const char* how, bool bAccepted, const std::vector<TrialRecord>& records,
                           const TrialFileError& error, bool bWholeAccepted,
                           const std::vector<TrialRecord>& whole, const TrialFileError& wholeError)
{
    const std::string said = std::string(how) + " gave ";
    if (bAccepted != bWholeAccepted)
        Broken("trial-file",
               said +
                   (bAccepted ? "records" : "a refusal (" + DescribeTrialFileError(error) + ")") +
                   ", the whole text in memory " +
                   (bWholeAccepted ? "records"
                                   : "a refusal (" + DescribeTrialFileError(wholeError) + ")"));
    if (!bAccepted)
    {
        if (error.nRecord != wholeError.nRecord || error.nNumber != wholeError.nNumber ||
            error.strToken != wholeError.strToken || error.strReason != wholeError.strReason)
            Broken("trial-file", said + "'" + DescribeTrialFileError(error) +
                                     "', the whole text in memory '" +
                                     DescribeTrialFileError(wholeError) + "'");
        return;
    }
    if (records.size() != whole.size())
        Broken("trial-file", said + std::to_string(records.size()) + " records, the whole text " +
                                 std::to_string(whole.size()));
    for (std::size_t i = 0; i < records.size(); ++i)
        if (FirstDifference(records[i], whole[i]) != 0)
            Broken("trial-file", said + "another record " + std::to_string(i + 1));
}

// The text cut into pieces: every piece 'nPiece' bytes, or (nPiece 0) two pieces cut at 'nCut'.
bool ParseInPieces(std::string_view text, std::size_t nPiece, std::size_t nCut,
                   std::vector<TrialRecord>* pRecords, TrialFileError* pError)
{
    CTrialFileParser parser(text.size());
    if (nPiece == 0)
    {
        parser.Feed(text.data(), nCut);
        parser.Feed(text.data() + nCut, text.size() - nCut);
    }
    else
    {
        for (std::size_t i = 0; i < text.size(); i += nPiece)
            parser.Feed(text.data() + i, std::min(nPiece, text.size() - i));
    }
    return parser.Finish(pRecords, pError);
}

// The same text read in pieces, cut anywhere (inside a number, at a record's end, inside white
// space), and from a file in small blocks, hashed as it is read.
void CheckTrialFileInPieces(std::string_view text, bool bAccepted,
                            const std::vector<TrialRecord>& whole, const TrialFileError& error)
{
    const auto check = [&](const std::string& how, std::size_t nPiece, std::size_t nCut)
    {
        std::vector<TrialRecord> records{TrialSentinel()};
        TrialFileError pieceError;
        const bool bPieces = ParseInPieces(text, nPiece, nCut, &records, &pieceError);
        CheckSameTrialOutcome(how.c_str(), bPieces, records, pieceError, bAccepted, whole, error);
    };
    check("reading byte by byte", 1, 0);
    const std::size_t nVaried = 2 + text.size() % 61;
    check("reading in pieces of " + std::to_string(nVaried) + " bytes", nVaried, 0);
    // Byte by byte cuts at every place at once; a spread of single cuts adds pieces that hold
    // both whole numbers and a cut one.
    const std::size_t nStep = 1 + text.size() / 16;
    for (std::size_t nCut = 0; nCut <= text.size(); nCut += nStep)
        check("reading in two pieces cut at byte " + std::to_string(nCut), 0, nCut);

    const MemoryFile& file = TheMemoryFile();
    if (::ftruncate(file.fd, 0) != 0 ||
        ::pwrite(file.fd, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size()))
        Broken("trial-file", "the memory file could not be written");
    std::vector<TrialRecord> records{TrialSentinel()};
    TrialFileError fileError;
    TrialFileBytes bytes;
    const std::size_t nBlock = 1 + text.size() % 97;
    const bool bFile = ReadTrialFile(file.path, &records, &fileError, &bytes, nBlock);
    CheckSameTrialOutcome(
        ("reading a file in blocks of " + std::to_string(nBlock) + " bytes").c_str(), bFile,
        records, fileError, bAccepted, whole, error);
    if (bFile)
    {
        CSha256 hash;
        hash.Update(text.data(), text.size());
        if (bytes.nBytes != text.size() || bytes.strSha256 != hash.FinishHex())
            Broken("trial-file", "the size or hash of the bytes read is not that of the file");
    }
}

} // namespace

void CheckTrialFileContract(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<TrialRecord> records{TrialSentinel()};
    TrialFileError error;
    const bool bAccepted = ParseTrialFile(text, &records, &error);
    if (bAccepted)
        CheckAcceptedTrialFile(text, records);
    else
        CheckRefusedTrialFile(text, records, error);
    CheckTrialFileInPieces(text, bAccepted, records, error);
}

void CheckSetupFileContract(const std::uint8_t* data, std::size_t size)
{
    const std::string disk(reinterpret_cast<const char*>(data), size);
    // The translation undoes itself, whatever the bytes.
    if (FromTextModeBytes(ToTextModeBytes(disk)) != disk || FromTextModeBytes(disk) != DataOf(disk))
        Broken("setup-file", "the line-end translation does not undo itself");

    const std::string bytes = DataOf(disk);
    SetupValues values = SetupSentinel();
    SetupFileError error;
    const bool bAccepted = DecodeSetupFile(disk, &values, &error);
    if (bAccepted)
        CheckAcceptedSetupFile(bytes, values);
    else
        CheckRefusedSetupFile(bytes, values, error);
    CheckReadFromFile(disk, bAccepted, values, error);
}
