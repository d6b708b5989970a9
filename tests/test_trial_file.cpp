// Tests of the trial-file reader and writer: layouts of white space, the number grammar, every
// refusal with the place it reports, round trips at full precision, a large file, reading from
// disk in blocks of any size, the error lines, and independence from the user's locale.
#include "presentation/session_log.h"
#include "presentation/trial_file.h"
#include "scenes/data/built_in_trials.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <cfloat>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace
{

using Tokens = std::vector<std::string>;

// Number n (1..103) of a record, read through the field names, so that the field order is checked
// independently of the reader. Number 1, the tag, is widened to double.
double FieldOf(const TrialRecord& record, int n)
{
    const double head[7] = {static_cast<double>(record.nTag),
                            record.dValue1,
                            record.dValue2,
                            record.dValue3,
                            record.dRotX,
                            record.dRotY,
                            record.dRotZ};
    if (n <= 7)
        return head[n - 1];
    const int k = n - 8;
    const CVector3& v = k < 48 ? record.vOriginal[k / 3] : record.vRecovered[(k - 48) / 3];
    const double xyz[3] = {v.x, v.y, v.z};
    return xyz[k % 3];
}

std::uint64_t Bits(double value)
{
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// True when both records hold the same tag and bit-identical reals (so -0 differs from 0).
::testing::AssertionResult SameRecord(const TrialRecord& actual, const TrialRecord& expected)
{
    if (actual.nTag != expected.nTag)
        return ::testing::AssertionFailure()
               << "tag " << actual.nTag << " instead of " << expected.nTag;
    for (int n = 2; n <= TRIAL_FILE_NUMBERS_PER_RECORD; ++n)
    {
        if (Bits(FieldOf(actual, n)) != Bits(FieldOf(expected, n)))
            return ::testing::AssertionFailure() << "number " << n << " is " << FieldOf(actual, n)
                                                 << " instead of " << FieldOf(expected, n);
    }
    return ::testing::AssertionSuccess();
}

// A valid record as text: the tag, then number n (2..103) written as "n.25". The original object
// thus runs along a diagonal and has an extent in every orientation; the recovered one too.
Tokens Record(int nTag)
{
    Tokens tokens{std::to_string(nTag)};
    for (int n = 2; n <= TRIAL_FILE_NUMBERS_PER_RECORD; ++n)
        tokens.push_back(std::to_string(n) + ".25");
    return tokens;
}

Tokens With(Tokens tokens, int n, const std::string& text)
{
    tokens[n - 1] = text;
    return tokens;
}

Tokens Head(Tokens tokens, int nCount)
{
    tokens.resize(nCount);
    return tokens;
}

// Replaces the rotation angles and one vertex list; vertex i becomes (x, y, z) of 'vertex(i)'.
template <typename Vertex>
Tokens WithObject(Tokens tokens, bool bRecovered, const std::string& rotation, Vertex vertex)
{
    for (int n = 5; n <= 7; ++n)
        tokens[n - 1] = rotation;
    for (int i = 0; i < TRIAL_VERTEX_COUNT; ++i)
    {
        const Tokens xyz = vertex(i);
        for (int c = 0; c < 3; ++c)
            tokens[(bRecovered ? 55 : 7) + 3 * i + c] = xyz[c];
    }
    return tokens;
}

// Vertex lists of special shapes, vertex i as text.
// On the z axis: no width and no height unless turned.
Tokens AlongZ(int i)
{
    return {"1", "2", std::to_string(i)};
}
// On a line parallel to y: no width but a height.
Tokens AlongY(int i)
{
    return {"1", std::to_string(i), "0"};
}
// All in one point.
Tokens OnePoint(int)
{
    return {"0.1", "0.1", "0.1"};
}
// Coordinates whose sum overflows.
Tokens Huge(int i)
{
    return {"1e308", std::to_string(i), "0"};
}
// An image of 1.5e-308 x 3e-309: no screen's share can be divided by it.
Tokens Tiny(int i)
{
    return {std::to_string(i) + "e-309", std::to_string(i % 4) + "e-309", "0"};
}
// An image of 1.5e-298 x 3e-299: small, but a screen's share can be divided by it.
Tokens Small(int i)
{
    return {std::to_string(i) + "e-299", std::to_string(i % 4) + "e-299", "0"};
}
// An image 3e307 wide: eight times that is no double.
Tokens Vast(int i)
{
    return {i % 2 ? "1.5e307" : "-1.5e307", std::to_string(i), "0"};
}
// An image of 3 x 3 at a depth of 'z': scaled to the screen, z goes with it.
template <const char* z> Tokens Deep(int i)
{
    return {std::to_string(i % 4), std::to_string(i / 4), z};
}
constexpr char FAR_OUT[] = "1e20";
constexpr char DEEP[] = "1e12";

struct Sample
{
    int nRecord; // 0-based index into the result
    int nNumber; // 1..103
    double value;
};

struct ParseCase
{
    std::string name;
    std::vector<Tokens> records; // the file's numbers, record by record
    std::string separator = " "; // written between any two numbers
    std::string before;          // written before the first number
    std::string after = "\n";    // written after the last number
    bool bAccepted = true;
    int nRecord = 0; // where a refusal is reported
    int nNumber = 0;
    std::string token;
    std::string said;            // a part of the refusal's reason, when it matters
    std::vector<Sample> samples; // values an accepted file must hold exactly
};

std::string TextOf(const ParseCase& c)
{
    std::string text = c.before;
    bool bFirst = true;
    for (const Tokens& record : c.records)
    {
        for (const std::string& token : record)
        {
            if (!bFirst)
                text += c.separator;
            text += token;
            bFirst = false;
        }
    }
    return text + c.after;
}

ParseCase Accept(std::string name, std::vector<Tokens> records)
{
    ParseCase c;
    c.name = std::move(name);
    c.records = std::move(records);
    return c;
}

ParseCase Refuse(std::string name, std::vector<Tokens> records, int nRecord, int nNumber,
                 std::string token = std::string())
{
    ParseCase c = Accept(std::move(name), std::move(records));
    c.bAccepted = false;
    c.nRecord = nRecord;
    c.nNumber = nNumber;
    c.token = std::move(token);
    return c;
}

ParseCase Saying(ParseCase c, std::string said)
{
    c.said = std::move(said);
    return c;
}

ParseCase Laid(ParseCase c, std::string separator, std::string before, std::string after)
{
    c.separator = std::move(separator);
    c.before = std::move(before);
    c.after = std::move(after);
    return c;
}

std::vector<ParseCase> ParseCases()
{
    const std::vector<Tokens> three = {Record(1), Record(2), Record(3)};
    std::vector<ParseCase> cases = {
        Laid(Accept("one record without a final line end", {Record(4)}), " ", "", ""),
        Accept("one record with a final line end", {Record(4)}),
        Laid(Accept("three records on one line", three), " ", "", ""),
        Laid(Accept("one number per line", three), "\n", "", "\n"),
        Laid(Accept("CRLF line ends", three), "\r\n", "", "\r\n"),
        Laid(Accept("tabs", three), "\t", "\t", "\t"),
        Laid(Accept("every kind of white space, much of it", three), " \t\n\r\f\v  ", "\n\n \r\n",
             "\f\v\n\n"),
        Accept("whole-number tags",
               {With(Record(0), 1, "-7"), With(Record(0), 1, "+7"), With(Record(0), 1, "007"),
                With(Record(0), 1, "2147483647"), With(Record(0), 1, "-2147483648")}),
        Refuse("empty file", {}, 0, 0),
        Laid(Refuse("white space only", {}, 0, 0), " \t", "\r\n\n", "\f\v"),
        Refuse("cut short in the second record", {Record(1), Head(Record(2), 57)}, 2, 58),
        Laid(Refuse("a single number", {Head(Record(1), 1)}, 1, 2), " ", "", ""),
        Refuse("original on the z axis, unturned", {WithObject(Record(1), false, "0", AlongZ)}, 1,
               0),
        Accept("original on the z axis, turned about x",
               {With(WithObject(Record(1), false, "0", AlongZ), 5, "90")}),
        Refuse("original object a single point, turned",
               {WithObject(Record(1), false, "33", OnePoint)}, 1, 0),
        Accept("original with no width but a height", {WithObject(Record(1), false, "0", AlongY)}),
        Refuse("recovered on the z axis, whatever the angles",
               {Record(1), WithObject(Record(2), true, "90", AlongZ)}, 2, 0),
        Refuse("original too large to measure", {WithObject(Record(1), false, "0", Huge)}, 1, 0),
        // Objects that measure, but that no screen could show at a finite size above 0.
        Saying(Refuse("original 1e-308 across", {WithObject(Record(1), false, "0", Tiny)}, 1, 0),
               "the original object's image in its start orientation (1.5e-308 wide, 3e-309 "
               "high) is too small to be scaled to the screen"),
        Accept("original 1e-298 across, turned", {WithObject(Record(1), false, "30", Small)}),
        Saying(Refuse("recovered 1e-308 across, in the second record",
                      {Record(1), WithObject(Record(2), true, "0", Tiny)}, 2, 0),
               "the recovered object's image (1.5e-308 wide, 3e-309 high) is too small"),
        Saying(Refuse("recovered 3e307 wide", {WithObject(Record(1), true, "0", Vast)}, 1, 0),
               "the recovered object's image (3e+307 wide, 15 high) is too large to be scaled"),
        Saying(Refuse("recovered 3 across at a depth of 1e20",
                      {WithObject(Record(1), true, "0", Deep<FAR_OUT>)}, 1, 0),
               "the recovered object lies too far from the origin for the size of its image"),
        Accept("recovered 3 across at a depth of 1e12",
               {WithObject(Record(1), true, "0", Deep<DEEP>)}),
        Refuse("the first fault in file order is reported",
               {Record(1), WithObject(Record(2), true, "0", AlongZ), With(Record(3), 9, "x")}, 2,
               0),
    };

    // Signs, points and exponents in every accepted form. Numbers 2..4 are the carried values,
    // which can hold the largest magnitudes of the double range (a vertex that large could not be
    // scaled to the screen); the z coordinates of recovered vertices (58, 61, ...) do not enter
    // the extents, so they can hold the smallest.
    ParseCase forms = Accept("accepted forms of reals", {});
    Tokens record = With(With(With(Record(-7), 2, "+1.5"), 3, "-.5e-3"), 4, "1E+2");
    const char* extremes[] = {"1.",
                              "5.e-1",
                              "-0",
                              "0e999",
                              "0.000e-99999",
                              "1e-310",
                              "4.9406564584124654e-324",
                              "-2.5E-07",
                              "+.75E+1"};
    int n = 58;
    for (const char* text : extremes)
    {
        record = With(record, n, text);
        n += 3;
    }
    const Tokens large = With(With(With(Record(8), 2, "1.7976931348623157e308"), 3,
                                   "12345678901234567890123456789012345678901"),
                              4, "-1.7976931348623157E+308");
    forms.records = {record, large};
    forms.samples = {{0, 1, -7.0},   {0, 2, 1.5},     {0, 3, -0.0005},
                     {0, 4, 100.0},  {0, 58, 1.0},    {0, 61, 0.5},
                     {0, 64, -0.0},  {0, 73, 1e-310}, {0, 76, 4.9406564584124654e-324},
                     {1, 2, DBL_MAX}, {1, 4, -DBL_MAX}};
    cases.push_back(forms);

    // Tokens that are not numbers, in the middle of the second record.
    for (const char* text :
         {"nan",  "NaN", "-nan", "inf",   "-inf",  "infinity", "0x1p3",  "0x10", "1e",
          "1e+",  "e5",  ".e5",  "--1",   "+-1",   "-",        "+",      ".",    "1.2.3",
          "1..5", "1,5", "1.5x", "1e5.5", "1e1e1", "\xC2\xBD", "0.5\x01"})
        cases.push_back(Refuse(std::string("not a number: ") + text,
                               {Record(1), With(Record(2), 17, text)}, 2, 17, text));

    // Reals that no double can hold.
    for (const char* text : {"1e400", "-1e400", "1.7976931348623159e308", "1e-400", "-2e-324",
                             "1e99999999999999999999", "1e-99999999999999999999"})
        cases.push_back(
            Refuse(std::string("out of range: ") + text, {With(Record(1), 40, text)}, 1, 40, text));

    // Tags that are not 32-bit whole numbers. Taking "4.0" as 4 would shift every later number.
    for (const char* text : {"4.0", "4.", "4e1", "12x", "+-4", "x", "2147483648", "-2147483649",
                             "99999999999999999999"})
        cases.push_back(Refuse(std::string("bad tag: ") + text,
                               {Record(1), With(Record(2), 1, text)}, 2, 1, text));
    return cases;
}

// A list the reader must leave alone when it refuses a file.
std::vector<TrialRecord> Sentinel()
{
    TrialRecord record{};
    record.nTag = 12345;
    return {record};
}

} // namespace

TEST(TrialFileParse, TableOfInputs)
{
    for (const ParseCase& c : ParseCases())
    {
        SCOPED_TRACE(c.name);
        std::vector<TrialRecord> records = Sentinel();
        TrialFileError error;
        const bool bAccepted = ParseTrialFile(TextOf(c), &records, &error);
        ASSERT_EQ(bAccepted, c.bAccepted) << DescribeTrialFileError(error);
        if (!bAccepted)
        {
            EXPECT_EQ(error.nRecord, c.nRecord) << DescribeTrialFileError(error);
            EXPECT_EQ(error.nNumber, c.nNumber) << DescribeTrialFileError(error);
            EXPECT_EQ(error.strToken, c.token);
            EXPECT_FALSE(error.strReason.empty());
            EXPECT_NE(error.strReason.find(c.said), std::string::npos) << error.strReason;
            ASSERT_EQ(records.size(), 1u);
            EXPECT_EQ(records[0].nTag, 12345) << "a refused file must leave the list as it was";
            continue;
        }
        ASSERT_EQ(records.size(), c.records.size());
        // Every number against the C library's own conversion of the same text.
        for (std::size_t r = 0; r < records.size(); ++r)
        {
            EXPECT_EQ(records[r].nTag, std::strtol(c.records[r][0].c_str(), nullptr, 10));
            for (int n = 2; n <= TRIAL_FILE_NUMBERS_PER_RECORD; ++n)
            {
                const std::string& text = c.records[r][n - 1];
                EXPECT_EQ(Bits(FieldOf(records[r], n)), Bits(std::strtod(text.c_str(), nullptr)))
                    << "record " << r + 1 << ", number " << n << " '" << text << "'";
            }
        }
        for (const Sample& s : c.samples)
        {
            EXPECT_EQ(Bits(FieldOf(records[s.nRecord], s.nNumber)), Bits(s.value))
                << "number " << s.nNumber << " reads as " << FieldOf(records[s.nRecord], s.nNumber);
        }
    }
}

TEST(TrialFileParse, RoundTripIsBitIdentical)
{
    std::vector<TrialRecord> records(BUILT_IN_TRIALS, BUILT_IN_TRIALS + BUILT_IN_TRIAL_COUNT);
    // Awkward values where they do not disturb the objects' extents.
    TrialRecord awkward = BUILT_IN_TRIALS[5];
    awkward.nTag = std::numeric_limits<std::int32_t>::min();
    awkward.dValue1 = DBL_MAX;
    awkward.dValue2 = std::numeric_limits<double>::denorm_min();
    awkward.dValue3 = -0.0;
    awkward.dRotX = 0.1 + 0.2;
    awkward.dRotY = 1.0 / 3.0;
    awkward.dRotZ = -DBL_MIN;
    awkward.vRecovered[3].z = 1e-300;
    awkward.vOriginal[7].x = std::nextafter(awkward.vOriginal[7].x, 1.0);
    records.push_back(awkward);
    awkward.nTag = std::numeric_limits<std::int32_t>::max();
    awkward.dValue1 = -DBL_MAX;
    records.push_back(awkward);

    std::vector<TrialRecord> back;
    TrialFileError error;
    ASSERT_TRUE(ParseTrialFile(FormatTrialFile(records), &back, &error))
        << DescribeTrialFileError(error);
    ASSERT_EQ(back.size(), records.size());
    for (std::size_t i = 0; i < records.size(); ++i)
        EXPECT_TRUE(SameRecord(back[i], records[i])) << "record " << i + 1;
}

TEST(TrialFileParse, HundredThousandRecords)
{
    constexpr std::size_t COUNT = 100000;
    std::vector<TrialRecord> records;
    records.reserve(COUNT);
    for (std::size_t i = 0; i < COUNT; ++i)
    {
        records.push_back(BUILT_IN_TRIALS[i % BUILT_IN_TRIAL_COUNT]);
        records.back().nTag = static_cast<std::int32_t>(i); // so a lost or repeated record shows
    }
    const std::string text = FormatTrialFile(records);

    std::vector<TrialRecord> back;
    TrialFileError error;
    ASSERT_TRUE(ParseTrialFile(text, &back, &error)) << DescribeTrialFileError(error);
    ASSERT_EQ(back.size(), COUNT);
    std::size_t nDifferent = 0;
    for (std::size_t i = 0; i < COUNT; ++i)
    {
        if (!SameRecord(back[i], records[i]))
            ++nDifferent;
    }
    EXPECT_EQ(nDifferent, 0u);
}

TEST(TrialFileRead, ReadsAFileFromDisk)
{
    const std::string path = ::testing::TempDir() + "trial_file_read.tvl";
    const std::string text = FormatTrialFile({BUILT_IN_TRIALS[0], BUILT_IN_TRIALS[17]});
    {
        std::ofstream file(path, std::ios::binary);
        file << text;
    }
    std::vector<TrialRecord> records;
    TrialFileError error;
    ASSERT_TRUE(ReadTrialFile(path, &records, &error)) << DescribeTrialFileError(path, error);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_TRUE(SameRecord(records[0], BUILT_IN_TRIALS[0]));
    EXPECT_TRUE(SameRecord(records[1], BUILT_IN_TRIALS[17]));
    std::remove(path.c_str());
}

TEST(TrialFileRead, UnreadableFilesAreReportedWithTheSystemsReason)
{
    struct Case
    {
        const char* name;
        std::string path;
        int nErrno;
    };
    const Case cases[] = {
        {"missing file", ::testing::TempDir() + "no_such_trial_file.tvl", ENOENT},
        {"a folder", ::testing::TempDir(), EISDIR},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<TrialRecord> records = Sentinel();
        TrialFileError error;
        ASSERT_FALSE(ReadTrialFile(c.path, &records, &error));
        EXPECT_EQ(error.nRecord, 0);
        EXPECT_NE(error.strReason.find(std::strerror(c.nErrno)), std::string::npos)
            << error.strReason;
        EXPECT_EQ(DescribeTrialFileError(c.path, error), c.path + ": " + error.strReason);
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].nTag, 12345);
    }
}

namespace
{

// Writes 'text' to a file of the test's own and returns its path.
std::string WriteTrialFile(const std::string& name, const std::string& text)
{
    const std::string path = ::testing::TempDir() + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// Reading a file in blocks of any size gives what parsing the whole text gives: the same records
// bit for bit, or the same error at the same place; and the size and hash of what was read.
void ExpectSameAsWhole(const std::string& text, const std::string& path, std::size_t nBlock)
{
    SCOPED_TRACE("blocks of " + std::to_string(nBlock) + " bytes");
    std::vector<TrialRecord> whole = Sentinel();
    TrialFileError wholeError;
    const bool bWhole = ParseTrialFile(text, &whole, &wholeError);

    std::vector<TrialRecord> records = Sentinel();
    TrialFileError error;
    TrialFileBytes bytes;
    const bool bRead = ReadTrialFile(path, &records, &error, &bytes, nBlock);
    ASSERT_EQ(bRead, bWhole) << DescribeTrialFileError(error) << " / "
                             << DescribeTrialFileError(wholeError);
    if (!bRead)
    {
        EXPECT_EQ(DescribeTrialFileError(error), DescribeTrialFileError(wholeError));
        EXPECT_EQ(error.nRecord, wholeError.nRecord);
        EXPECT_EQ(error.nNumber, wholeError.nNumber);
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].nTag, 12345) << "a refused file must leave the list as it was";
        return;
    }
    ASSERT_EQ(records.size(), whole.size());
    for (std::size_t i = 0; i < records.size(); ++i)
        EXPECT_TRUE(SameRecord(records[i], whole[i])) << "record " << i + 1;
    EXPECT_EQ(bytes.nBytes, text.size());
    EXPECT_EQ(bytes.strSha256, Sha256Hex(text));
}

} // namespace

TEST(TrialFileRead, EveryInputReadInBlocksOfAnySize)
{
    for (const ParseCase& c : ParseCases())
    {
        SCOPED_TRACE(c.name);
        const std::string text = TextOf(c);
        const std::string path = WriteTrialFile("trial_file_blocks.tvl", text);
        for (std::size_t nBlock : {std::size_t(1), std::size_t(2), std::size_t(3), std::size_t(7),
                                   std::size_t(64), std::size_t(1000), TRIAL_FILE_BLOCK_BYTES})
            ExpectSameAsWhole(text, path, nBlock);
        std::remove(path.c_str());
    }
}

TEST(TrialFileRead, BlockBoundaries)
{
    const std::string one = FormatTrialFile({BUILT_IN_TRIALS[2]});
    const std::string two = FormatTrialFile({BUILT_IN_TRIALS[3]});
    // Where the second record's second number starts: "TAG NUMBER ...".
    const std::size_t nSecond = one.size() + two.find(' ') + 1;
    std::string outOfRange = one + two;
    outOfRange.replace(nSecond, two.find(' ', two.find(' ') + 1) - two.find(' ') - 1, "1e400");
    struct Case
    {
        const char* name;
        std::string text;
        std::size_t nBlock;
    };
    const Case cases[] = {
        // The first record's line end is the last byte of the first block; then without it,
        // the last digit of the record the last byte.
        {"a record ending exactly at a block's end", one + two, one.size()},
        {"a record's last digit at a block's end", one.substr(0, one.size() - 1) + " " + two,
         one.size() - 1},
        {"a number cut after its first character", one + two, nSecond + 1},
        {"a number cut before its last character", one + two, nSecond + 4},
        {"a number cut across several blocks", one + two, 3},
        // Taken as far as the cut, "1e4" would be a number and "00" the next.
        {"an out-of-range number cut after its exponent's first digit", outOfRange, nSecond + 3},
        {"white space cut between blocks", one + "\r\n \t" + two, one.size() + 1},
        {"a byte-order mark cut into bytes", "\xEF\xBB\xBF" + one, 1},
        {"a byte-order mark cut after two bytes", "\xEF\xBB\xBF" + one, 2},
        {"a record cut short at a block's end", one + two.substr(0, two.rfind(' ')),
         one.size() + two.rfind(' ')},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = WriteTrialFile("trial_file_boundary.tvl", c.text);
        ExpectSameAsWhole(c.text, path, c.nBlock);
        std::remove(path.c_str());
    }

    // The pieces a caller hands the parser may be cut anywhere too: at every byte of two records.
    const std::string text = one + two;
    std::vector<TrialRecord> whole;
    TrialFileError error;
    ASSERT_TRUE(ParseTrialFile(text, &whole, &error)) << DescribeTrialFileError(error);
    for (std::size_t nCut = 0; nCut <= text.size(); ++nCut)
    {
        CTrialFileParser parser(text.size());
        parser.Feed(text.data(), nCut);
        parser.Feed(text.data() + nCut, text.size() - nCut);
        std::vector<TrialRecord> records;
        ASSERT_TRUE(parser.Finish(&records, &error))
            << "cut at byte " << nCut << ": " << DescribeTrialFileError(error);
        ASSERT_EQ(records.size(), 2u) << "cut at byte " << nCut;
        EXPECT_TRUE(SameRecord(records[0], whole[0]) && SameRecord(records[1], whole[1]))
            << "cut at byte " << nCut;
    }
}

namespace
{

// The decimal text of w with a point put 'nFraction' digits from its end ("125", 2: "1.25").
std::string WithPoint(std::uint64_t w, int nFraction)
{
    std::string digits = std::to_string(w);
    if (nFraction == 0)
        return digits;
    if (digits.size() <= static_cast<std::size_t>(nFraction))
        digits.insert(0, static_cast<std::size_t>(nFraction) + 1 - digits.size(), '0');
    digits.insert(digits.size() - static_cast<std::size_t>(nFraction), ".");
    return digits;
}

// Reals that put the conversion of plain decimals ("[-]digits[.digits]") to the test: lengths
// around 4, 8, 16 and 19 digits, leading and trailing zeros, the limits of exactly held
// integers, the forms left to the general conversion, and text that is no number.
std::vector<std::string> TrickyReals()
{
    std::vector<std::string> tokens = {
        "0", "-0", "0.0", "-0.0", "00", "007.50", "+0.5", "+5", "1", "9", "10", "0.1", "0.2", "0.3",
        "-0.3867", "1234", "12345", "12345678", "123456789", "1.2345678", "1234567.8", "0.12345678",
        "12345678.87654321", "3.509196868415859", "-0.18137447774440582", "9007199254740991",
        "9007199254740992", "9007199254740993", "9007199254740995", "9007199254740993.0",
        "900719925474099.3", "18014398509481985", "18014398509481986", "18014398509481987",
        "9999999999999999999", "-9999999999999999999", "10000000000000000000",
        "18446744073709551615", "18446744073709551616", "1844674407370955161.5",
        "184467440737095516.15", "0.9999999999999999999", "0.0000000000000000001",
        "0.00000000000000000001", "0000000000000000000001", "00000000000000000000.5",
        "1.7976931348623157", "2.2250738585072014", "4.9406564584124654", "123456789012345678.9",
        // 1 + 2^-53, the midpoint above 1, lies between the next two; 1 - 2^-54, the midpoint
        // below it (where the doubles lie twice as close), between the two after.
        "1.000000000000000111", "1.000000000000000112", "0.9999999999999999444",
        "0.9999999999999999445", "1.00000000000000011102230246251565404236316680908203125",
        "0.99999999999999994448884876874217297881841659545898437500",
        // Left to the general conversion, or refused by it.
        "5e-1", "1.5e10", "1.5E+10", "-2.5e-07", ".5", "-.5", "5.", "-5.", "1.2.3", "12x", "1.5x",
        "-", "--1", "+-1", "1..2", "0x10", "1,5", "\xD9\xA1"};
    // Exact midpoints between two neighbouring doubles, which go to the even one, and the
    // numbers a last digit either side: (2m + 1) * 2^t above 2^53, and (2m + 1) * 5^j / 10^j.
    for (const std::uint64_t m : {std::uint64_t(1) << 52, (std::uint64_t(1) << 52) + 1,
                                  (std::uint64_t(1) << 52) + 2, (std::uint64_t(1) << 53) - 1,
                                  std::uint64_t(6004799503160661), std::uint64_t(7205759403792794)})
    {
        for (int t = 0; t <= 9; ++t)
            for (const int d : {-1, 0, 1})
                tokens.push_back(WithPoint(((2 * m + 1) << t) + d, 0));
        std::uint64_t scaled = 2 * m + 1;
        for (int j = 1; j <= 3; ++j)
        {
            scaled *= 5;
            for (const int d : {-1, 0, 1})
                tokens.push_back(WithPoint(scaled + d, j));
        }
    }
    // Below 2^53 * 2^t the doubles lie 2^t apart, 2^(t - 1) below it: the midpoint there.
    for (int t = 1; t <= 9; ++t)
        for (const int d : {-1, 0, 1})
            tokens.push_back(WithPoint((((std::uint64_t(1) << 54) - 1) << (t - 1)) + d, 0));
    return tokens;
}

// What the reader must make of a real: the C++ library's general conversion of the whole token
// (after a leading '+', which the file allows and from_chars does not), or a refusal.
bool GeneralConversion(const std::string& token, double* pValue)
{
    const char* first = token.data();
    const char* const last = first + token.size();
    if (first != last && *first == '+' && last - first > 1 && first[1] != '-')
        ++first;
    const auto result = std::from_chars(first, last, *pValue, std::chars_format::general);
    return result.ec == std::errc() && result.ptr == last && first != last &&
           (std::isdigit(static_cast<unsigned char>(*first)) || *first == '-' || *first == '.');
}

// A record whose second number, the first carried value, is 'token'.
std::string RecordText(const std::string& token)
{
    Tokens tokens = With(Record(1), 2, token);
    std::string text;
    for (const std::string& t : tokens)
        text += t + " ";
    return text;
}

::testing::AssertionResult ReadsAsGeneral(const std::string& token, bool bAccepted,
                                          const std::vector<TrialRecord>& records,
                                          const TrialFileError& error)
{
    double expected = 0.0;
    const bool bExpected = GeneralConversion(token, &expected);
    if (bAccepted != bExpected)
        return ::testing::AssertionFailure()
               << "'" << token << "' " << (bAccepted ? "accepted" : "refused") << " ("
               << DescribeTrialFileError(error) << ")";
    if (!bAccepted)
    {
        if (error.nRecord != 1 || error.nNumber != 2 || error.strToken != token)
            return ::testing::AssertionFailure()
                   << "'" << token << "': " << DescribeTrialFileError(error);
        return ::testing::AssertionSuccess();
    }
    if (records.size() != 1)
        return ::testing::AssertionFailure()
               << "'" << token << "': " << records.size() << " records instead of 1";
    if (Bits(records[0].dValue1) != Bits(expected))
        return ::testing::AssertionFailure() << "'" << token << "' reads as " << std::hexfloat
                                             << records[0].dValue1 << " instead of " << expected;
    return ::testing::AssertionSuccess();
}

} // namespace

// The reader converts the most common reals itself; whatever it reads must be what the general
// conversion reads from the same text, bit for bit, also when the text comes in two pieces cut
// anywhere inside the number.
TEST(TrialFileParse, RealsReadAsTheGeneralConversionReadsThem)
{
    for (const std::string& token : TrickyReals())
    {
        const std::string text = RecordText(token);
        std::vector<TrialRecord> records;
        TrialFileError error;
        const bool bAccepted = ParseTrialFile(text, &records, &error);
        EXPECT_TRUE(ReadsAsGeneral(token, bAccepted, records, error));
        // The token starts after the tag and a space; cut before each of its bytes and after it.
        for (std::size_t nCut = 2; nCut <= 2 + token.size(); ++nCut)
        {
            CTrialFileParser parser(text.size());
            parser.Feed(text.data(), nCut);
            parser.Feed(text.data() + nCut, text.size() - nCut);
            std::vector<TrialRecord> pieces;
            const bool bPieces = parser.Finish(&pieces, &error);
            EXPECT_TRUE(ReadsAsGeneral(token, bPieces, pieces, error)) << "cut at byte " << nCut;
        }
    }

    // Many more, at random (the same each run): digit strings of every length up to 22 with a
    // point anywhere or none, runs of 0 and 9, and doubles written in full without an exponent.
    std::mt19937_64 random(20261219);
    for (int i = 0; i < 20000; ++i)
    {
        std::string token = random() % 2 ? "-" : "";
        const int nDigits = 1 + static_cast<int>(random() % 22);
        const int nPoint = static_cast<int>(random() % (nDigits + 1));
        const int nKind = static_cast<int>(random() % 4);
        for (int d = 0; d < nDigits; ++d)
        {
            if (d == nPoint && d > 0)
                token += '.';
            const bool bRun = (nKind == 1 && d < nDigits / 2) || (nKind == 2 && d > nDigits / 2);
            token += bRun ? (nKind == 1 || random() % 2 ? '0' : '9')
                          : static_cast<char>('0' + random() % 10);
        }
        if (nKind == 3)
        {
            const double value = std::ldexp(static_cast<double>(random() >> 11),
                                            static_cast<int>(random() % 100) - 100);
            char buffer[400];
            const auto result =
                std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
            token = (random() % 2 ? "-" : "") + std::string(buffer, result.ptr);
        }
        std::vector<TrialRecord> records;
        TrialFileError error;
        const bool bAccepted = ParseTrialFile(RecordText(token), &records, &error);
        EXPECT_TRUE(ReadsAsGeneral(token, bAccepted, records, error));
    }
}

TEST(TrialFileErrors, DescriptionsAreOneLine)
{
    struct Case
    {
        TrialFileError error;
        const char* expected;
    };
    const Case cases[] = {
        {{3, 17, "1.2.3", "not a number"}, "record 3, number 17 ('1.2.3'): not a number"},
        {{2, 58, "", "the file ends early"}, "record 2, number 58: the file ends early"},
        {{5, 0, "", "the object is flat"}, "record 5: the object is flat"},
        {{0, 0, "", "the file holds no numbers"}, "the file holds no numbers"},
        {{1, 9, "0.5\x01\x7F", "not a number"},
         "record 1, number 9 ('0.5\\x01\\x7F'): not a number"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(DescribeTrialFileError(c.error), c.expected);
        EXPECT_EQ(DescribeTrialFileError("dir/t.tvl", c.error),
                  std::string("dir/t.tvl: ") + c.expected);
    }
}

TEST(TrialFileErrors, LongTokensAreCutWithoutSplittingCharacters)
{
    const std::string ascii(100, '7');
    std::string accented(31, 'x'); // a two-byte character would straddle byte 40
    for (int i = 0; i < 10; ++i)
        accented += "\xC3\xA9";
    struct Case
    {
        std::string token;
        std::string expected;
    };
    const Case cases[] = {
        {ascii + "x", ascii.substr(0, 40) + "..."},
        {accented, accented.substr(0, 39) + "..."},
    };
    for (const Case& c : cases)
    {
        std::vector<TrialRecord> records;
        TrialFileError error;
        ASSERT_FALSE(ParseTrialFile("1 " + c.token, &records, &error));
        EXPECT_EQ(error.nNumber, 2);
        EXPECT_EQ(error.strToken, c.expected);
    }
}

TEST(TrialFileLocale, PointDecimalsUnderACommaLocale)
{
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr)
        GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed";
    struct Restore
    {
        std::string name;
        ~Restore() { std::setlocale(LC_ALL, name.c_str()); }
    } restore{previous};
    ASSERT_STREQ(std::localeconv()->decimal_point, ",") << "the locale should use a comma";

    std::vector<TrialRecord> records;
    TrialFileError error;
    std::string text = "4 0.5";
    for (int n = 3; n <= TRIAL_FILE_NUMBERS_PER_RECORD; ++n)
        text += " " + std::to_string(n) + ".5";
    ASSERT_TRUE(ParseTrialFile(text, &records, &error)) << DescribeTrialFileError(error);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].dValue1, 0.5);
    EXPECT_EQ(records[0].vRecovered[15].z, 103.5);

    const std::string written = FormatTrialFile(records);
    EXPECT_NE(written.find(" 0.5 "), std::string::npos) << written;
    EXPECT_EQ(written.find(','), std::string::npos) << written;
}
