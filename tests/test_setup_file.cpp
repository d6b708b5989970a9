// Setup files byte for byte: the 60 little-endian data bytes, the text-mode line-end translation
// both ways, the files that are refused and why, and writing through a temporary file that
// never leaves a half file behind.
#include "presentation/setup_file.h"

#include "cli_support.h"
#include "setup_defaults.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <set>
#include <sys/stat.h>

namespace
{

std::string Bytes(std::initializer_list<int> bytes)
{
    std::string s;
    for (int b : bytes)
        s.push_back(static_cast<char>(b));
    return s;
}

// The defaults as IEEE values, little-endian, worked out by hand: version 1, 28.7, 21.6, 0.05,
// 0.2, 0.5, 1.0 as doubles, 100 and 0.75 as floats.
const std::string DEFAULT_BYTES = Bytes({
    0x01, 0x00, 0x00, 0x00,                         // version
    0x33, 0x33, 0x33, 0x33, 0x33, 0xb3, 0x3c, 0x40, // 28.7
    0x9a, 0x99, 0x99, 0x99, 0x99, 0x99, 0x35, 0x40, // 21.6
    0x9a, 0x99, 0x99, 0x99, 0x99, 0x99, 0xa9, 0x3f, // 0.05
    0x9a, 0x99, 0x99, 0x99, 0x99, 0x99, 0xc9, 0x3f, // 0.2
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xe0, 0x3f, // 0.5
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xf0, 0x3f, // 1.0
    0x00, 0x00, 0xc8, 0x42,                         // 100.0f
    0x00, 0x00, 0x40, 0x3f,                         // 0.75f
});

double DoubleOfBits(std::uint64_t bits)
{
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

float FloatOfBits(std::uint32_t bits)
{
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// Bit for bit, so that a NaN or -0 would not pass for another value.
bool SameBits(const SetupValues& a, const SetupValues& b)
{
    return std::memcmp(&a.dScreenWidthCm, &b.dScreenWidthCm, 6 * sizeof(double)) == 0 &&
           std::memcmp(&a.fViewDistanceCm, &b.fViewDistanceCm, sizeof(float)) == 0 &&
           std::memcmp(&a.fComparisonSize, &b.fComparisonSize, sizeof(float)) == 0;
}

using cli::Slurp;
using cli::TempDir;

TEST(SetupFile, DefaultsAreTheExpectedSixtyBytes)
{
    EXPECT_EQ(EncodeSetupData(StartSetupValues()), DEFAULT_BYTES);
    EXPECT_EQ(EncodeSetupFile(StartSetupValues()), DEFAULT_BYTES); // no 0x0A to translate
    SetupValues back;
    ASSERT_TRUE(DecodeSetupFile(DEFAULT_BYTES, &back, nullptr));
    EXPECT_TRUE(SameBits(back, StartSetupValues()));
}

TEST(SetupFile, TextModeTranslatesLineFeedsOnly)
{
    struct Case
    {
        std::string data;
        std::string disk;
    };
    const Case both[] = {
        {"", ""},
        {"\n", "\r\n"},
        {"a\nb\n\n", "a\r\nb\r\n\r\n"},
        {"\r", "\r"},       // a lone 0x0D stands as it is
        {"\r\n", "\r\r\n"}, // data holding the pair itself
        {"\r\r", "\r\r"},
        {Bytes({0x1a, 0x00}), Bytes({0x1a, 0x00})},
    };
    for (const Case& c : both)
    {
        EXPECT_EQ(ToTextModeBytes(c.data), c.disk);
        EXPECT_EQ(FromTextModeBytes(c.disk), c.data);
    }
    // On reading, a 0x0A without its 0x0D and a 0x0D at the very end stand as they are.
    EXPECT_EQ(FromTextModeBytes("a\nb"), "a\nb");
    EXPECT_EQ(FromTextModeBytes("a\r"), "a\r");
    EXPECT_EQ(FromTextModeBytes("\r\r\r\n"), "\r\r\n");
}

TEST(SetupFile, LineFeedsInTheValuesLengthenTheFileAndReadBack)
{
    // Bit patterns chosen by hand: the width holds six bytes 0x0A, the probe length the pair
    // 0x0D 0x0A, the comparison size one 0x0A: eight bytes more on disk.
    SetupValues v = StartSetupValues();
    v.dScreenWidthCm = DoubleOfBits(0x40240A0A0A0A0A0Aull);
    v.dProbeLengthCm = DoubleOfBits(0x3FF0000000000A0Dull);
    v.fComparisonSize = FloatOfBits(0x3F400A00u);
    const std::string disk = EncodeSetupFile(v);
    EXPECT_EQ(disk.size(), 68u);
    EXPECT_EQ(disk.substr(0, 4), DEFAULT_BYTES.substr(0, 4));
    EXPECT_EQ(disk.substr(4, 14), Bytes({0x0d, 0x0a, 0x0d, 0x0a, 0x0d, 0x0a, 0x0d, 0x0a, 0x0d, 0x0a,
                                         0x0d, 0x0a, 0x24, 0x40}));
    SetupValues back;
    ASSERT_TRUE(DecodeSetupFile(disk, &back, nullptr));
    EXPECT_TRUE(SameBits(back, v));

    TempDir t;
    const std::string path = t.Path() + "/lf.cfg";
    ASSERT_TRUE(WriteSetupFile(path, v, nullptr));
    EXPECT_EQ(Slurp(path), disk);
    SetupValues read;
    ASSERT_TRUE(ReadSetupFile(path, &read, nullptr));
    EXPECT_TRUE(SameBits(read, v));
}

TEST(SetupFile, RefusedFilesSayWhyAndLeaveTheValues)
{
    const auto withDouble = [](int offset, double d)
    {
        std::string s = DEFAULT_BYTES;
        std::memcpy(&s[static_cast<std::size_t>(offset)], &d, sizeof d);
        return s;
    };
    const auto withFloat = [](int offset, float f)
    {
        std::string s = DEFAULT_BYTES;
        std::memcpy(&s[static_cast<std::size_t>(offset)], &f, sizeof f);
        return s;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char* name;
        std::string disk;
        SetupFileError::Kind kind;
        const char* said;
    };
    const Case cases[] = {
        {"version 2", Bytes({2, 0, 0, 0}) + DEFAULT_BYTES.substr(4), SetupFileError::Version,
         "version 2"},
        {"version -1", Bytes({0xff, 0xff, 0xff, 0xff}) + DEFAULT_BYTES.substr(4),
         SetupFileError::Version, "version -1"},
        {"59 bytes", DEFAULT_BYTES.substr(0, 59), SetupFileError::Short, "holds 59 bytes"},
        {"60 on disk, 59 of data", DEFAULT_BYTES.substr(0, 58) + "\r\n", SetupFileError::Short,
         "holds 59 bytes"},
        {"empty", "", SetupFileError::Short, "holds 0 bytes"},
        {"3 bytes", Bytes({1, 0, 0}), SetupFileError::Short, "holds 3 bytes"},
        {"width 0", withDouble(4, 0.0), SetupFileError::BadValue, "screen width is 0 cm"},
        {"width -28.7", withDouble(4, -28.7), SetupFileError::BadValue, "screen width is -28.7"},
        {"height NaN", withDouble(12, nan), SetupFileError::BadValue, "screen height is nan"},
        {"height inf", withDouble(12, inf), SetupFileError::BadValue, "screen height is inf"},
        {"edge step NaN", withDouble(20, nan), SetupFileError::BadValue, "edge adjust step"},
        {"view distance 0", withFloat(52, 0.0f), SetupFileError::BadValue, "view distance is 0"},
        {"view distance -80", withFloat(52, -80.0f), SetupFileError::BadValue,
         "view distance is -80"},
        {"comparison inf", withFloat(56, static_cast<float>(inf)), SetupFileError::BadValue,
         "comparison size"},
        // Values whose derived numbers the display could not use.
        {"width 5e-324", withDouble(4, 5e-324), SetupFileError::BadValue,
         "its screen width is 4.94065645841247e-324 cm, which is too small: a pixel of a screen "
         "32767 pixels across would be 0 cm"},
        {"width 1e308", withDouble(4, 1e308), SetupFileError::BadValue,
         "its screen width is 1e+308 cm, which is too large for a view distance of 100 cm: the "
         "panes' perspective (their frustum) would not be finite"},
        {"height 1e-300", withDouble(12, 1e-300), SetupFileError::BadValue,
         "its screen height is 1e-300 cm, which is too small for a view distance of 100 cm"},
        {"view distance 1e-37", withFloat(52, 1e-37f), SetupFileError::BadValue,
         "its screen width is 28.7 cm, which is too large for a view distance of 1e-37 cm"},
        {"probe length 1e200", withDouble(44, 1e200), SetupFileError::BadValue,
         "its probe length is 1e+200 cm, which is too long: worked out again from the probe's "
         "tip, its length would be infinite"},
        {"probe length -1e-200", withDouble(44, -1e-200), SetupFileError::BadValue,
         "its probe length is -1e-200 cm, which is too short"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetupValues values;
        values.dScreenWidthCm = 12.5; // a mark that must survive
        SetupFileError error;
        EXPECT_FALSE(DecodeSetupFile(c.disk, &values, &error));
        EXPECT_EQ(error.kind, c.kind);
        EXPECT_EQ(values.dScreenWidthCm, 12.5);
        const std::string said = DescribeSetupFileError(error);
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
    }
}

TEST(SetupFile, ValuesTheDisplayCanUseAreTaken)
{
    // Only the screen size and the view distance build the frustum; the held values may be 0 or
    // negative, and bytes after the data are not read.
    SetupValues v = StartSetupValues();
    v.dEdgeAdjStepCm = -1.0;
    v.dProbeLengthCm = 0.0;
    v.fComparisonSize = -0.5f;
    v.dScreenWidthCm = 1e-3;
    SetupValues back;
    ASSERT_TRUE(DecodeSetupFile(EncodeSetupFile(v) + "trailing", &back, nullptr));
    EXPECT_TRUE(SameBits(back, v));
}

TEST(SetupFile, WriteReplacesTheFileOnlyWhenComplete)
{
    TempDir t;
    // An older file is replaced, and a stray temporary name beside it is left alone.
    const std::string path = t.Write("a.cfg", "old contents");
    t.Write("a.cfg.part", "someone else's");
    SetupValues v = StartSetupValues();
    v.fViewDistanceCm = 80.0f;
    SetupFileError error;
    ASSERT_TRUE(WriteSetupFile(path, v, &error)) << DescribeSetupFileError(error);
    EXPECT_EQ(Slurp(path), EncodeSetupFile(v));
    EXPECT_EQ(Slurp(t.Path() + "/a.cfg.part"), "someone else's");
    EXPECT_EQ(t.Files(), (std::set<std::string>{"a.cfg", "a.cfg.part"}));

    // Writes that fail, before or after the temporary file exists, leave no file behind.
    t.Write("plain", "a regular file");
    ASSERT_EQ(mkdir((t.Path() + "/folder").c_str(), 0755), 0);
    const std::set<std::string> before = t.Files();
    for (const std::string& bad :
         {t.Path() + "/plain/x.cfg", t.Path() + "/missing/x.cfg", t.Path() + "/folder"})
    {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(WriteSetupFile(bad, v, &error));
        EXPECT_EQ(error.kind, SetupFileError::CannotWrite);
        EXPECT_FALSE(error.strDetail.empty());
        EXPECT_EQ(t.Files(), before);
    }
}

TEST(SetupFile, ValuesTheDisplayCannotUseAreNotWritten)
{
    // What is saved can be loaded: the writer refuses what the reader would refuse, and makes
    // no file.
    TempDir t;
    struct Case
    {
        const char* name;
        SetupValues values;
        int nValue;
    };
    SetupValues longProbe = StartSetupValues(), wide = StartSetupValues(),
                tiny = StartSetupValues();
    longProbe.dProbeLengthCm = 1e200;
    wide.dScreenWidthCm = 1e308;
    wide.fViewDistanceCm = 1e-30f;
    tiny.dScreenHeightCm = 5e-324;
    const Case cases[] = {{"a probe of 1e200 cm", longProbe, 5},
                          {"a screen of 1e308 cm from 1e-30 cm", wide, 0},
                          {"a screen 5e-324 cm high", tiny, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetupFileError error;
        EXPECT_FALSE(WriteSetupFile(t.Path() + "/x.cfg", c.values, &error));
        EXPECT_EQ(error.kind, SetupFileError::BadValue);
        EXPECT_EQ(error.nValue, c.nValue);
        EXPECT_TRUE(t.Files().empty());
    }
}

TEST(SetupFile, ReadOfAFileThatCannotBeOpened)
{
    TempDir t;
    for (const std::string& path : {t.Path() + "/none.cfg", t.Path()})
    {
        SCOPED_TRACE(path);
        SetupValues values;
        SetupFileError error;
        EXPECT_FALSE(ReadSetupFile(path, &values, &error));
        EXPECT_EQ(error.kind, SetupFileError::CannotOpen);
        EXPECT_NE(DescribeSetupFileError(error).find("cannot open the file: "), std::string::npos);
    }
}
} // namespace
