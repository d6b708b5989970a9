// Files that no one should hand the program, handed to it through every real path that reads
// one: File > Open on the view, --check, --trials, the parameters dialog's Load and --setup. One
// table holds them all, each with what the trial reader and what the setup reader must make of
// it: refused with a message that says what is wrong (and where), changing nothing; or taken, as
// a few of them are files like any other. Nothing may hang (a pipe with no writer), nor read a
// gigabyte to refuse it.
//
// The gigabyte of digits is a sparse file (digits at both ends, a hole between): a trial file of
// more than 256 MiB is refused by its size before a byte of it is read, so the hole is never
// looked at, costs no disk, and the test shows by the program's resident memory that nothing was
// read. Long runs of digits that are read are the 16 MiB line and the 10 000-digit numbers.
#include "app/resource.h"
#include "cli_support.h"
#include "headless_session.h"
#include "presentation/parameters_dialog.h"
#include "presentation/subject_dialog.h"
#include "presentation/trial_file.h"
#include "presentation/trial_record.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace
{
using cli::RunHalvren;
using cli::RunOptions;
using cli::RunResult;
using cli::TempDir;

// --- the files ------------------------------------------------------------------------------

// A record the trial reader takes: the tag, then number n (2..103) written as "n.25", so that
// both objects run along a diagonal and have a size on screen.
std::vector<std::string> Record(int nTag)
{
    std::vector<std::string> numbers{std::to_string(nTag)};
    for (int n = 2; n <= 103; ++n)
        numbers.push_back(std::to_string(n) + ".25");
    return numbers;
}

// nRecords records with tags 1, 2, ..., number nNumber of record nRecord (both 1-based) replaced
// by 'text' when nRecord is not 0; 'separator' between numbers, 'end' after the last.
std::string Records(int nRecords, const std::string& separator = " ",
                    const std::string& end = "\n", int nRecord = 0, int nNumber = 0,
                    const std::string& text = std::string())
{
    std::string out;
    for (int r = 1; r <= nRecords; ++r)
    {
        std::vector<std::string> numbers = Record(r);
        if (r == nRecord)
            numbers[static_cast<std::size_t>(nNumber - 1)] = text;
        for (const std::string& number : numbers)
        {
            if (!out.empty())
                out += separator;
            out += number;
        }
    }
    return out + end;
}

// nRecords records as Records writes them, numbers nFirst, nFirst + nStep, ... up to nLast of
// record nRecord written "n.25" followed by 'exponent'.
std::string RecordsScaled(int nRecords, int nRecord, int nFirst, int nLast, int nStep,
                          const std::string& exponent)
{
    std::string out;
    for (int r = 1; r <= nRecords; ++r)
    {
        std::vector<std::string> numbers = Record(r);
        if (r == nRecord)
            for (int n = nFirst; n <= nLast; n += nStep)
                numbers[static_cast<std::size_t>(n - 1)] += exponent;
        for (const std::string& number : numbers)
            out += (out.empty() ? "" : " ") + number;
    }
    return out + "\n";
}

// Two records, number 2 of the second replaced by 'second' and starting nBefore bytes before the
// end of the first block the trial reader reads (white space fills the gap); with nBefore 0, the
// first record's line end is the block's last byte instead.
std::string AtBlockEnd(const std::string& second, std::size_t nBefore)
{
    const std::string first = Records(1, " ", "");
    std::string text = Records(2, " ", "\n", 2, 2, second);
    if (nBefore == 0)
        return std::string(TRIAL_FILE_BLOCK_BYTES - first.size() - 1, ' ') +
               text.insert(first.size(), "\n");
    return text.insert(first.size(), TRIAL_FILE_BLOCK_BYTES - nBefore - first.size() - 3, ' ');
}

// The first 102 numbers of a record: one short.
std::string CutRecord()
{
    const std::string whole = Records(1, " ", "");
    return whole.substr(0, whole.rfind(' '));
}

// Bytes of no format at all, the same every run; the first is not white space.
std::string Garbage(std::size_t nBytes)
{
    std::string bytes;
    std::uint32_t x = 12345;
    for (std::size_t i = 0; i < nBytes; ++i)
    {
        x = x * 1103515245u + 12345u;
        bytes.push_back(static_cast<char>(i == 0 ? 0xFF : (x >> 16) & 0xFF));
    }
    return bytes;
}

// 60 bytes of setup data, worked out here from the values' bit patterns (this machine is
// little-endian, as the format is): version 1, six doubles, two floats.
std::string SetupBytes(std::uint64_t widthBits, std::uint32_t comparisonBits = 0x3F400000u,
                       std::uint32_t distanceBits = 0x42A00000u /* 80.0 */,
                       std::uint64_t probeBits = 0x3FF0000000000000ull /* 1.0 */)
{
    static_assert(sizeof(double) == 8 && sizeof(float) == 4, "IEEE sizes");
    const std::uint64_t doubles[6] = {
        widthBits,
        0x403E000000000000ull, // 30.0
        0x3FA999999999999Aull, // 0.05
        0x3FC999999999999Aull, // 0.2
        0x3FE0000000000000ull, // 0.5
        probeBits,
    };
    const std::uint32_t floats[2] = {distanceBits, comparisonBits};
    std::string data = std::string("\x01\x00\x00\x00", 4);
    for (std::uint64_t bits : doubles)
        for (int i = 0; i < 8; ++i)
            data.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
    for (std::uint32_t bits : floats)
        for (int i = 0; i < 4; ++i)
            data.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
    return data;
}
constexpr std::uint64_t WIDTH_40 = 0x4044000000000000ull;
constexpr std::uint32_t COMPARISON_075 = 0x3F400000u;
constexpr std::uint64_t BITS_1E308 = 0x7FE1CCF385EBC8A0ull;
constexpr std::uint64_t BITS_1E200 = 0x6974E718D7D7625Aull;
constexpr std::uint32_t BITS_1E_30F = 0x0DA24260u;
constexpr std::uint64_t SMALLEST_DOUBLE = 1; // 4.94065645841247e-324
// 40.000000000000227: its lowest bytes are 0x0D 0x41, a 0x0D that stands for itself.
constexpr std::uint64_t WIDTH_LONE_CR = 0x404400000000410Dull;

double DoubleOfBits(std::uint64_t bits)
{
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

enum class Made
{
    Contents,   // a regular file holding 'contents'
    Missing,    // nothing at the path
    Folder,     // a folder
    Fifo,       // a named pipe that no one writes to
    Sparse,     // a gigabyte: digits at both ends, a hole between
    Unreadable, // 'contents' without read permission
};

// The setup reader's refusal of a file whose first four bytes are not the int32 1.
const char* const SETUP_VERSION = "its first four bytes give version";

struct HostileFile
{
    const char* name;
    Made made;
    std::string contents;
    std::string fileName;
    // What the trial reader's message must hold; empty: the file is taken, with nTrials trials.
    std::vector<std::string> trialSaid;
    int nTrials;
    // What the setup reader's message must hold; empty: the file is taken, with this screen width.
    std::vector<std::string> setupSaid;
    double dSetupWidth;
};

// A name with spaces, non-ASCII letters, a line end and the conversions of a format string.
const std::string AWKWARD = "with spaces \xC3\x84\xC3\x96\xC3\xBC \xC3\xB1\n%s%n";

std::vector<HostileFile> HostileFiles()
{
    const std::string noEntry = std::strerror(ENOENT);
    const std::string isFolder = std::strerror(EISDIR);
    const std::string binaryTag = "record 1, number 1 ('\\x01\\x00\\x00\\x00";
    return {
        {"empty", Made::Contents, "", "empty", {"the file is empty"}, 0,
         {"it holds 0 bytes of data"}, 0},
        {"only white space", Made::Contents, " \t\n\r\n\f\v ", "blank",
         {"only white space"}, 0, {SETUP_VERSION}, 0},
        {"4096 bytes of binary garbage", Made::Contents, Garbage(4096), "garbage",
         {"record 1, number 1 ('\\xFF", "the tag"}, 0, {SETUP_VERSION}, 0},
        {"a NUL byte in a number", Made::Contents,
         Records(1, " ", "\n", 1, 17, std::string("1.2\0" "3", 5)), "nul.tvl",
         {"record 1, number 17 ('1.2\\x003')", "not a number"}, 0, {SETUP_VERSION}, 0},
        {"a gigabyte of digits on one line", Made::Sparse, "", "giga.tvl",
         {"the file holds 1073741824 bytes", "at most"}, 0, {SETUP_VERSION}, 0},
        {"16 MiB of digits on one line", Made::Contents, "1 " + std::string(16 << 20, '7'),
         "digits.tvl", {"record 1, number 2 ('77777777", "out of the range of a double"}, 0,
         {SETUP_VERSION}, 0},
        {"a number of 10 000 digits, too large", Made::Contents,
         Records(1, " ", "\n", 1, 5, "1" + std::string(9999, '0')), "big.tvl",
         {"record 1, number 5 ('10000000", "out of the range of a double"}, 0, {SETUP_VERSION},
         0},
        {"a number of 10 000 digits that a double holds", Made::Contents,
         Records(1, " ", "\n", 1, 2, "0." + std::string(9998, '3')), "third.tvl", {}, 1,
         {SETUP_VERSION}, 0},
        {"1e400", Made::Contents, Records(1, " ", "\n", 1, 40, "1e400"), "1e400.tvl",
         {"record 1, number 40 ('1e400')", "out of the range of a double"}, 0, {SETUP_VERSION},
         0},
        {"-1e400", Made::Contents, Records(2, " ", "\n", 2, 41, "-1e400"), "-1e400.tvl",
         {"record 2, number 41 ('-1e400')", "out of the range of a double"}, 0, {SETUP_VERSION},
         0},
        {"nan, at an awkward path", Made::Contents, Records(1, " ", "\n", 1, 17, "nan"),
         "nan " + AWKWARD + ".tvl", {"record 1, number 17 ('nan')", "not a number"}, 0,
         {SETUP_VERSION}, 0},
        {"inf", Made::Contents, Records(1, " ", "\n", 1, 17, "inf"), "inf.tvl",
         {"record 1, number 17 ('inf')", "not a number"}, 0, {SETUP_VERSION}, 0},
        {"0x1p3", Made::Contents, Records(1, " ", "\n", 1, 17, "0x1p3"), "hex.tvl",
         {"record 1, number 17 ('0x1p3')", "not a number"}, 0, {SETUP_VERSION}, 0},
        {"a tag 4.0", Made::Contents, Records(1, " ", "\n", 1, 1, "4.0"), "tag.tvl",
         {"record 1, number 1 ('4.0')", "whole number"}, 0, {SETUP_VERSION}, 0},
        {"a record cut short by one number", Made::Contents, CutRecord(), "cut.tvl",
         {"record 1, number 103", "ends after 102"}, 0, {SETUP_VERSION}, 0},
        // Numbers and a record's end at the end of the first block the trial reader reads.
        {"a number cut by the end of a block", Made::Contents, AtBlockEnd("2.25", 2),
         "cut-number.tvl", {}, 2, {SETUP_VERSION}, 0},
        {"1e400 cut by the end of a block after 1e4", Made::Contents, AtBlockEnd("1e400", 3),
         "cut-1e400.tvl", {"record 2, number 2 ('1e400')", "out of the range of a double"}, 0,
         {SETUP_VERSION}, 0},
        {"a record ending at the end of a block", Made::Contents, AtBlockEnd("2.25", 0),
         "block-end.tvl", {}, 2, {SETUP_VERSION}, 0},
        {"10 000 good records with one bad number in the middle", Made::Contents,
         Records(10000, " ", "\n", 5000, 50, "5x0"), "many.tvl",
         {"record 5000, number 50 ('5x0')", "not a number"}, 0, {SETUP_VERSION}, 0},
        {"CR-only line ends", Made::Contents, Records(3, "\r", "\r"), "cr.tvl", {}, 3,
         {SETUP_VERSION}, 0},
        {"CRLF line ends", Made::Contents, Records(3, "\r\n", "\r\n"), "crlf.tvl", {}, 3,
         {SETUP_VERSION}, 0},
        // Records whose objects no screen could show at a finite size above 0.
        {"an original object 4.5e-309 across", Made::Contents, RecordsScaled(1, 1, 8, 55, 1, "e-310"),
         "tiny.tvl", {"record 1: the original object's image", "too small to be scaled"}, 0,
         {SETUP_VERSION}, 0},
        {"a recovered object 1e31 deep", Made::Contents, RecordsScaled(2, 2, 58, 103, 3, "e30"),
         "deep.tvl", {"record 2: the recovered object lies too far from the origin"}, 0,
         {SETUP_VERSION}, 0},
        {"a UTF-8 byte-order mark", Made::Contents, "\xEF\xBB\xBF" + Records(1), "bom.tvl",
         {"byte-order mark"}, 0, {SETUP_VERSION}, 0},
        {"a folder", Made::Folder, "", "folder", {isFolder}, 0, {isFolder}, 0},
        {"a FIFO with no writer", Made::Fifo, "", "fifo", {"it is a pipe, not a regular file"},
         0, {"it is a pipe, not a regular file"}, 0},
        {"nothing at an awkward path", Made::Missing, "", "missing " + AWKWARD, {noEntry}, 0,
         {noEntry}, 0},
        {"a good trial file at an awkward path", Made::Contents, Records(3), "good " + AWKWARD,
         {}, 3, {SETUP_VERSION}, 0},
        // Setup files, of 0 bytes (above), 59, 60, 61 and 4096 bytes (also the garbage above).
        {"59 bytes", Made::Contents, SetupBytes(WIDTH_40).substr(0, 59), "59.cfg", {binaryTag},
         0, {"it holds 59 bytes of data, and a setup file holds 60"}, 0},
        {"60 bytes, at an awkward path", Made::Contents, SetupBytes(WIDTH_40),
         "60 " + AWKWARD + ".cfg", {binaryTag}, 0, {}, 40.0},
        // What follows the 60 data bytes is not read, as in a file of any other program's
        // making that starts with them.
        {"61 bytes", Made::Contents, SetupBytes(WIDTH_40) + "X", "61.cfg", {binaryTag}, 0, {},
         40.0},
        {"4096 bytes that start with a setup", Made::Contents,
         SetupBytes(WIDTH_40) + Garbage(4096 - 60), "4096.cfg", {binaryTag}, 0, {}, 40.0},
        {"a lone 0x0D before a byte that is not 0x0A", Made::Contents,
         SetupBytes(WIDTH_LONE_CR), "cr.cfg", {binaryTag}, 0, {}, DoubleOfBits(WIDTH_LONE_CR)},
        {"a 0x0D at the very end", Made::Contents, SetupBytes(WIDTH_40, 0x0D3F4000u),
         "end.cfg", {binaryTag}, 0, {}, 40.0},
        // Set-ups whose derived numbers the display could not use.
        {"a screen of 1e308 cm seen from 1e-30 cm", Made::Contents,
         SetupBytes(BITS_1E308, COMPARISON_075, BITS_1E_30F), "vast.cfg", {binaryTag}, 0,
         {"its screen width is 1e+308 cm, which is too large for a view distance of 1e-30 cm"}, 0},
        {"a screen 5e-324 cm wide", Made::Contents, SetupBytes(SMALLEST_DOUBLE), "tiny.cfg",
         {binaryTag}, 0, {"its screen width is 4.94065645841247e-324 cm, which is too small"}, 0},
        {"a probe of 1e200 cm", Made::Contents,
         SetupBytes(WIDTH_40, COMPARISON_075, 0x42A00000u, BITS_1E200), "probe.cfg", {binaryTag},
         0, {"its probe length is 1e+200 cm, which is too long"}, 0},
    };
}

HostileFile UnreadableFile()
{
    return {"a file without read permission", Made::Unreadable, Records(2), "locked.tvl",
            {std::strerror(EACCES)}, 0, {std::strerror(EACCES)}, 0};
}

// Makes the file of 'c' in 't' and returns its path.
std::string Make(const TempDir& t, const HostileFile& c)
{
    const std::string path = t.Path() + "/" + c.fileName;
    switch (c.made)
    {
    case Made::Contents:
    case Made::Unreadable:
        std::ofstream(path, std::ios::binary) << c.contents;
        if (c.made == Made::Unreadable)
            chmod(path.c_str(), 0);
        break;
    case Made::Missing:
        break;
    case Made::Folder:
        mkdir(path.c_str(), 0755);
        break;
    case Made::Fifo:
        mkfifo(path.c_str(), 0644);
        break;
    case Made::Sparse:
    {
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const std::string digits(64 << 10, '7');
        constexpr off_t GIGABYTE = off_t{1} << 30;
        const bool bOk =
            fd >= 0 && write(fd, digits.data(), digits.size()) == ssize_t(digits.size()) &&
            pwrite(fd, digits.data(), digits.size(), GIGABYTE - off_t(digits.size())) ==
                ssize_t(digits.size());
        if (fd >= 0)
            close(fd);
        EXPECT_TRUE(bOk) << "the sparse file could not be made";
        break;
    }
    }
    return path;
}

bool OpensNothing(Made made)
{
    return made == Made::Missing || made == Made::Folder || made == Made::Fifo ||
           made == Made::Unreadable;
}

// --- what a message must be -----------------------------------------------------------------

// A path as standard error shows it: control characters as \xNN.
std::string Escaped(const std::string& path)
{
    std::string shown;
    for (const char c : path)
    {
        const auto byte = static_cast<unsigned char>(c);
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%02X", byte);
        shown += byte < 0x20 || byte == 0x7F ? std::string(hex) : std::string(1, c);
    }
    return shown;
}

// One line of well-formed UTF-8 without control characters, so that it reads as one line and
// a toolkit that takes UTF-8 shows all of it.
::testing::AssertionResult ReadableLine(const std::string& line)
{
    for (std::size_t i = 0; i < line.size();)
    {
        const auto lead = static_cast<unsigned char>(line[i]);
        const std::size_t n = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        if (lead < 0x20 || lead == 0x7F || (lead >= 0x80 && lead < 0xC2) || lead > 0xF4 ||
            i + n > line.size())
            return ::testing::AssertionFailure() << "byte " << i << " of '" << line << "'";
        for (std::size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(line[i + k]) & 0xC0) != 0x80)
                return ::testing::AssertionFailure() << "byte " << i + k << " of '" << line << "'";
        i += n;
    }
    return ::testing::AssertionSuccess();
}

void ExpectHolds(const std::string& text, const std::vector<std::string>& parts)
{
    for (const std::string& part : parts)
        EXPECT_NE(text.find(part), std::string::npos) << "'" << part << "' is not in:\n" << text;
}

// A refusal on standard error: one line, "halvren: PATH: what is wrong", and nothing else.
void ExpectRefusedOnTheCommandLine(const RunResult& r, const std::string& path,
                                   const std::vector<std::string>& said)
{
    EXPECT_FALSE(r.bTimedOut) << "the program hung";
    EXPECT_EQ(r.nExit, 3) << r.strErr;
    EXPECT_TRUE(r.strOut.empty()) << r.strOut;
    const std::string start = "halvren: " + Escaped(path) + ": ";
    EXPECT_EQ(r.strErr.rfind(start, 0), 0u) << r.strErr;
    ASSERT_FALSE(r.strErr.empty());
    EXPECT_EQ(r.strErr.find('\n'), r.strErr.size() - 1) << r.strErr;
    EXPECT_TRUE(ReadableLine(r.strErr.substr(0, r.strErr.size() - 1)));
    ExpectHolds(r.strErr, said);
}

// A refusal in a message box: 'start' (which says that the file could not be taken), then what
// is wrong, in one readable line that does not say again that the file could not be taken.
void ExpectRefusedInABox(const MessageBoxRecord& box, const std::string& start,
                         const std::vector<std::string>& said)
{
    EXPECT_EQ(box.strText.rfind(start, 0), 0u) << box.strText;
    EXPECT_EQ(box.strCaption, "Halvren");
    EXPECT_EQ(box.nType, static_cast<UINT>(MB_OK));
    const std::string why = box.strText.substr(std::min(start.size(), box.strText.size()));
    EXPECT_FALSE(why.empty());
    EXPECT_TRUE(ReadableLine(why));
    for (const char* again : {"cannot open", "cannot read", "cannot load"})
        EXPECT_EQ(why.find(again), std::string::npos) << "said twice: " << box.strText;
    ExpectHolds(why, said);
}

// File > Open's box: "cannot open - PATH" or "cannot read - PATH", then on the next line why.
std::string TrialBoxStart(const std::string& path, bool bOpensNothing)
{
    return (bOpensNothing ? "cannot open - " : "cannot read - ") + path + "\n";
}

// Load's box: "cannot load PATH: " and why.
std::string LoadBoxStart(const std::string& path)
{
    return "cannot load " + path + ": ";
}

// The resident-memory high-water mark of this process, in KiB.
long PeakRssKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return 0;
}

// Reading a gigabyte, or even one copy of it, would show in the memory of the reader.
constexpr long READ_NOTHING_OF_A_GIGABYTE_KB = 512 << 10;

// --- the trial reader's paths ---------------------------------------------------------------

struct TrialState
{
    std::vector<const TrialRecord*> trials;
    const std::int32_t* pFlags;
    std::vector<std::int32_t> flags;
    std::int32_t nTrial, nMode;
    std::string strSubject;
    bool bRandomSides, bLoading, bDragEnabled;
    bool operator==(const TrialState& o) const
    {
        return trials == o.trials && pFlags == o.pFlags && flags == o.flags &&
               nTrial == o.nTrial && nMode == o.nMode && strSubject == o.strSubject &&
               bRandomSides == o.bRandomSides && bLoading == o.bLoading &&
               bDragEnabled == o.bDragEnabled;
    }
};

TrialState TrialStateOf(const CHalvrenView& v)
{
    return {v.m_arrTrials,
            v.m_pnSideFlags,
            std::vector<std::int32_t>(v.m_pnSideFlags, v.m_pnSideFlags + v.m_arrTrials.size()),
            v.m_nTrial,
            v.m_nMode,
            v.m_strSubject,
            v.m_bRandomSides,
            v.m_bLoading,
            v.m_bDragEnabled};
}

DialogAnswer Subject(const std::string& id)
{
    return [id](CDialog& dialog, CDialogControls& controls)
    {
        controls.SetText(IDC_SUBJECT_ID, id);
        controls.SetCheck(IDC_RANDOM_POSITION, 0);
        dialog.OnDialogCommand(IDC_SUBJECT_OK);
    };
}

void OpenTrialFile(HeadlessSession& s, const std::string& path)
{
    s.Host().QueueFileAnswer(path);
    s.Host().Command(ID_FILE_OPEN);
}

void TrialFilesThroughEveryPath(const std::vector<HostileFile>& files)
{
    TempDir t;
    const std::string close = t.Write("close.script", "close\n");
    HeadlessSession s(HeadlessOptions{160, 120, 160, 120});
    CHalvrenView* v = s.View();
    ASSERT_NE(v, nullptr);
    // A state worth keeping: a file of two trials, the second on show.
    s.Host().QueueDialogAnswer(Subject("kept"));
    OpenTrialFile(s, t.Write("two.tvl", Records(2)));
    ASSERT_EQ(v->m_arrTrials.size(), 2u);
    v->m_nTrial = 1;

    for (const HostileFile& c : files)
    {
        SCOPED_TRACE(c.name);
        const std::string path = Make(t, c);
        const bool bAccepted = c.trialSaid.empty();

        // File > Open on the view.
        const TrialState before = TrialStateOf(*v);
        const std::size_t nBoxes = s.Host().MessageBoxes().size();
        const std::size_t nDialogs = s.Host().DialogsShown().size();
        const long nPeakBefore = PeakRssKb();
        if (bAccepted)
            s.Host().QueueDialogAnswer(Subject(c.name));
        OpenTrialFile(s, path);
        if (c.made == Made::Sparse)
        {
            EXPECT_LT(PeakRssKb() - nPeakBefore, READ_NOTHING_OF_A_GIGABYTE_KB);
        }
        if (bAccepted)
        {
            EXPECT_EQ(s.Host().MessageBoxes().size(), nBoxes);
            ASSERT_EQ(v->m_arrTrials.size(), static_cast<std::size_t>(c.nTrials));
            for (int i = 0; i < c.nTrials; ++i)
                EXPECT_EQ(v->m_arrTrials[static_cast<std::size_t>(i)]->nTag, i + 1);
            EXPECT_EQ(v->m_strSubject, c.name);
            EXPECT_EQ(v->m_nTrial, 0);
        }
        else
        {
            ASSERT_EQ(s.Host().MessageBoxes().size(), nBoxes + 1);
            ExpectRefusedInABox(s.Host().MessageBoxes().back(),
                                TrialBoxStart(path, OpensNothing(c.made)), c.trialSaid);
            EXPECT_TRUE(TrialStateOf(*v) == before) << "a refused file changed the trial list";
            EXPECT_EQ(s.Host().DialogsShown().size(), nDialogs) << "no subject dialog";
        }

        // --check and --trials.
        const RunResult check = RunHalvren({"--check", path}, RunOptions());
        const RunResult trials =
            RunHalvren({"--trials", path, "--script", close, "--size", "64x48"}, RunOptions());
        if (c.made == Made::Sparse)
        {
            EXPECT_LT(check.nMaxRssKb, READ_NOTHING_OF_A_GIGABYTE_KB);
        }
        if (bAccepted)
        {
            EXPECT_EQ(check.nExit, 0) << check.strErr;
            EXPECT_EQ(check.strOut, std::to_string(c.nTrials) + (c.nTrials == 1 ? " trial\n"
                                                                                 : " trials\n"));
            EXPECT_EQ(trials.nExit, 0) << trials.strErr;
            EXPECT_TRUE(trials.strOut.empty()) << trials.strOut; // no message box
        }
        else
        {
            ExpectRefusedOnTheCommandLine(check, path, c.trialSaid);
            ExpectRefusedOnTheCommandLine(trials, path, c.trialSaid);
        }
    }
}

// --- the setup reader's paths ---------------------------------------------------------------

std::string Shown(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.15g", value);
    return text;
}

struct SetupState
{
    double w, h, edge, angle, radius, pxX, pxY, tipX, tipY, tipZ;
    float dist, cmp;
    bool operator==(const SetupState& o) const
    {
        return std::memcmp(this, &o, sizeof *this) == 0;
    }
};

SetupState SetupStateOf(const CHalvrenView& v)
{
    return {v.m_dScreenWidthCm, v.m_dScreenHeightCm, v.m_dEdgeAdjStepCm, v.m_dAngleAdjStepDeg,
         v.m_dProbeRadiusCm, v.m_dCmPerPixelX,    v.m_dCmPerPixelY,   v.m_vProbeTip.x,
         v.m_vProbeTip.y,    v.m_vProbeTip.z,     v.m_fViewDistanceCm, v.m_fComparisonSize};
}

void SetupFilesThroughEveryPath(const std::vector<HostileFile>& files)
{
    TempDir t;
    const std::string close = t.Write("close.script", "close\n");
    HeadlessSession s(HeadlessOptions{160, 120, 160, 120});
    CHalvrenView* v = s.View();
    ASSERT_NE(v, nullptr);

    for (const HostileFile& c : files)
    {
        SCOPED_TRACE(c.name);
        const std::string path = Make(t, c);
        const bool bAccepted = c.setupSaid.empty();

        // The parameters dialog's Load, on fields one of which the user has just typed; the
        // dialog is then left with Cancel, so the view keeps its values whatever was loaded.
        const SetupState before = SetupStateOf(*v);
        const std::size_t nBoxes = s.Host().MessageBoxes().size();
        std::map<int, std::string> fieldsBefore, fieldsAfter;
        s.Host().QueueFileAnswer(path);
        s.Host().QueueDialogAnswer(
            [&](CDialog& dialog, CDialogControls& controls)
            {
                controls.SetText(IDC_PROBE_RADIUS, "0.7");
                for (int id = IDC_SCREEN_WIDTH; id <= IDC_COMPARISON_SIZE; ++id)
                    fieldsBefore[id] = controls.GetText(id);
                dialog.OnDialogCommand(IDC_SETUP_LOAD);
                for (int id = IDC_SCREEN_WIDTH; id <= IDC_COMPARISON_SIZE; ++id)
                    fieldsAfter[id] = controls.GetText(id);
                dialog.OnDialogCommand(IDCANCEL);
            });
        s.Host().Command(ID_PARAMETERS);
        EXPECT_TRUE(SetupStateOf(*v) == before);
        if (bAccepted)
        {
            EXPECT_EQ(s.Host().MessageBoxes().size(), nBoxes);
            EXPECT_EQ(fieldsAfter[IDC_SCREEN_WIDTH], Shown(c.dSetupWidth));
            EXPECT_EQ(fieldsAfter[IDC_PROBE_RADIUS], "0.5"); // the file's, not the typed 0.7
        }
        else
        {
            ASSERT_EQ(s.Host().MessageBoxes().size(), nBoxes + 1);
            const MessageBoxRecord& box = s.Host().MessageBoxes().back();
            if (c.setupSaid[0] == SETUP_VERSION)
            {
                EXPECT_EQ(box.strText, "Different version!");
            }
            else
                ExpectRefusedInABox(box, LoadBoxStart(path), c.setupSaid);
            EXPECT_EQ(fieldsAfter, fieldsBefore) << "a refused file changed the fields";
        }

        // --setup.
        const RunResult r =
            RunHalvren({"--setup", path, "--script", close, "--size", "64x48"}, RunOptions());
        if (bAccepted)
        {
            EXPECT_EQ(r.nExit, 0) << r.strErr;
        }
        else
            ExpectRefusedOnTheCommandLine(r, path, c.setupSaid);
    }
}

TEST(HostileFiles, TrialReaderThroughOpenCheckAndTrials)
{
    TrialFilesThroughEveryPath(HostileFiles());
}

TEST(HostileFiles, SetupReaderThroughLoadAndSetup)
{
    SetupFilesThroughEveryPath(HostileFiles());
}

TEST(HostileFiles, AFileWithoutReadPermission)
{
    // Permission bits do not stop root, so the case is real only for another user.
    if (geteuid() == 0)
        GTEST_SKIP() << "running as root, who reads a file without read permission all the same";
    TrialFilesThroughEveryPath({UnreadableFile()});
    SetupFilesThroughEveryPath({UnreadableFile()});
}
} // namespace
