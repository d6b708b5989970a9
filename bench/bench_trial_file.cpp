// Reading a large trial file: 100 000 records (the 18 built-in trials over and over, written by
// FormatTrialFile, so every real has its full precision), read side by side by
//   - the program's reader, ParseTrialFile, over the text in memory;
//   - a bare std::from_chars loop over the same bytes that only converts the numbers: what the
//     C++ library's conversion alone costs, with no checks and no list (the reader converts
//     plain decimals itself, so it may come out faster);
//   - a straightforward fscanf reader ("%d" then 102 times "%lf" a record, over the same bytes
//     through fmemopen): what a reader built on the platform's stream input would do;
//   - ReadTrialFile on the same text written to a file, to show what the file's reading adds.
// Then the peak resident memory of reading that file: a fresh process (this program again, with
// --peak) reads it with ReadTrialFile, and what its peak (VmHWM) rises above its resident memory
// before the read is set against the size of the list it produces.
#include "presentation/trial_file.h"
#include "scenes/data/built_in_trials.h"
#include "side_by_side.h"

#include <unistd.h>

#include <climits>
#include <cstring>
#include <fstream>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
constexpr int RECORD_COUNT = 100000;

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Converts every number (the first of each record as an integer, the others as doubles) and
// returns their sum so that the work cannot be dropped.
double FromCharsLoop(const std::string& text, long* pNumbers)
{
    const char* p = text.data();
    const char* const end = p + text.size();
    double sum = 0.0;
    long n = 0;
    for (;;)
    {
        while (p != end && IsSpace(*p))
            ++p;
        if (p == end)
            break;
        if (n % TRIAL_FILE_NUMBERS_PER_RECORD == 0)
        {
            int tag = 0;
            p = std::from_chars(p, end, tag).ptr;
            sum += tag;
        }
        else
        {
            double value = 0.0;
            // from_chars takes no leading '+'; FormatTrialFile writes none.
            p = std::from_chars(p, end, value).ptr;
            sum += value;
        }
        ++n;
    }
    *pNumbers = n;
    return sum;
}

// The 102 reals of a record in file order.
std::vector<double*> Fields(TrialRecord& r)
{
    std::vector<double*> f = {&r.dValue1, &r.dValue2, &r.dValue3, &r.dRotX, &r.dRotY, &r.dRotZ};
    for (CVector3* list : {r.vOriginal, r.vRecovered})
        for (int i = 0; i < TRIAL_VERTEX_COUNT; ++i)
            for (double* c : {&list[i].x, &list[i].y, &list[i].z})
                f.push_back(c);
    return f;
}

std::size_t FscanfReader(std::string& text, std::vector<TrialRecord>* pRecords)
{
    pRecords->clear();
    std::FILE* f = fmemopen(text.data(), text.size(), "r");
    if (!f)
        return 0;
    for (;;)
    {
        TrialRecord r{};
        if (std::fscanf(f, "%d", &r.nTag) != 1)
            break;
        for (double* field : Fields(r))
            if (std::fscanf(f, "%lf", field) != 1)
                break;
        pRecords->push_back(r);
    }
    std::fclose(f);
    return pRecords->size();
}
// A kB figure of /proc/self/status ("VmRSS", "VmHWM"), or -1.
long StatusKb(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::size_t n = std::strlen(field);
    while (std::getline(status, line))
        if (line.compare(0, n, field) == 0 && line.size() > n && line[n] == ':')
            return std::atol(line.c_str() + n + 1);
    return -1;
}

// The child: reads the file and prints "before peak listBytes records" (kB, kB, bytes).
int ReadForPeak(const char* path)
{
    const long before = StatusKb("VmRSS");
    std::vector<TrialRecord> records;
    TrialFileError error;
    if (!ReadTrialFile(path, &records, &error))
    {
        std::fprintf(stderr, "halvren bench: %s\n", DescribeTrialFileError(error).c_str());
        return 1;
    }
    std::printf("%ld %ld %zu %zu\n", before, StatusKb("VmHWM"),
                records.size() * sizeof(TrialRecord), records.size());
    return 0;
}

// Runs the child 'runs' times and prints the row: the median rise of the peak over the resident
// memory before the read, against the list's size.
bool PeakRow(const char* path, int runs)
{
    char self[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return false;
    self[n] = '\0';
    std::vector<double> rises, befores, peaks;
    double listBytes = 0;
    for (int i = 0; i < runs; ++i)
    {
        const std::string command = std::string("'") + self + "' --peak '" + path + "'";
        std::FILE* child = popen(command.c_str(), "r");
        long before = 0, peak = 0;
        std::size_t bytes = 0, count = 0;
        const bool bRead =
            child && std::fscanf(child, "%ld %ld %zu %zu", &before, &peak, &bytes, &count) == 4;
        if (child)
            pclose(child);
        if (!bRead || count != RECORD_COUNT)
            return false;
        rises.push_back(1024.0 * static_cast<double>(peak - before));
        befores.push_back(static_cast<double>(before) / 1024.0);
        peaks.push_back(static_cast<double>(peak) / 1024.0);
        listBytes = static_cast<double>(bytes);
    }
    const double rise = bench::Median(rises);
    bench::Row("2", "trial file: peak resident memory of the read above start-up / list size",
               rise / listBytes, "<= 1.20", bench::Meets(rise / listBytes, 1.2, true),
               bench::Format("peak %.1f MiB, %.1f MiB before the read (a fresh process), "
                             "list %.1f MiB (%d records of %zu bytes); medians of %d reads",
                             bench::Median(peaks), bench::Median(befores), listBytes / 1048576.0,
                             RECORD_COUNT, sizeof(TrialRecord), runs));
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--peak") == 0)
        return ReadForPeak(argv[2]);

    std::vector<TrialRecord> source;
    source.reserve(RECORD_COUNT);
    for (int i = 0; i < RECORD_COUNT; ++i)
        source.push_back(BUILT_IN_TRIALS[i % BUILT_IN_TRIAL_COUNT]);
    std::string text = FormatTrialFile(source);
    source.clear();
    const double megabytes = static_cast<double>(text.size()) / 1e6;

    char path[] = "/tmp/halvren-bench-trials-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0 || write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
    {
        std::perror("halvren bench: cannot write the trial file");
        return 1;
    }
    close(fd);

    std::vector<TrialRecord> ours, scanned, fromFile;
    TrialFileError error;
    long numbers = 0;
    bool bOk = true;
    const bench::Interleaved t =
        bench::RunInterleaved(bench::Rounds(7), 1,
                              {
                                  [&]() { bench::KeepAlive(FromCharsLoop(text, &numbers)); },
                                  [&]() { bOk = ParseTrialFile(text, &ours, &error) && bOk; },
                                  [&]() { FscanfReader(text, &scanned); },
                                  [&]() { bOk = ReadTrialFile(path, &fromFile, &error) && bOk; },
                              });
    const bool bPeak = PeakRow(path, std::getenv("HALVREN_BENCH_QUICK") ? 1 : 3);
    std::remove(path);
    if (!bPeak)
    {
        std::fprintf(stderr, "halvren bench: the reading for the peak memory failed\n");
        return 1;
    }

    if (!bOk || ours.size() != RECORD_COUNT || scanned.size() != RECORD_COUNT ||
        fromFile.size() != RECORD_COUNT ||
        numbers != 1L * RECORD_COUNT * TRIAL_FILE_NUMBERS_PER_RECORD)
    {
        std::fprintf(stderr,
                     "halvren bench: the readers disagree (%zu, %zu, %zu records, %ld "
                     "numbers): %s\n",
                     ours.size(), scanned.size(), fromFile.size(), numbers,
                     DescribeTrialFileError(error).c_str());
        return 1;
    }

    const double limit = t.MedianOf(0), parse = t.MedianOf(1), scanf = t.MedianOf(2),
                 file = t.MedianOf(3);
    std::printf("trial file: %d records, %.1f MB, %ld numbers; medians of %zu rounds:\n"
                "  from_chars loop %.0f ms (%.0f MB/s)\n  ParseTrialFile %.0f ms (%.0f MB/s)\n"
                "  fscanf reader %.0f ms (%.0f MB/s)\n  ReadTrialFile %.0f ms (%.0f MB/s)\n",
                RECORD_COUNT, megabytes, numbers, t.seconds[0].size(), 1e3 * limit,
                megabytes / limit, 1e3 * parse, megabytes / parse, 1e3 * scanf, megabytes / scanf,
                1e3 * file, megabytes / file);
    const std::string sizes = bench::Format("%d records, %.0f MB; ", RECORD_COUNT, megabytes);
    bench::Row("2", "trial file: our reader / from_chars loop (throughput)", limit / parse,
               ">= 0.60", bench::Meets(limit / parse, 0.6, false),
               sizes + bench::Format("ours %.0f MB/s, from_chars loop %.0f MB/s", megabytes / parse,
                                     megabytes / limit));
    bench::Row("2", "trial file: our reader / fscanf reader (throughput)", scanf / parse, ">= 3",
               bench::Meets(scanf / parse, 3.0, false),
               sizes + bench::Format("ours %.0f MB/s, fscanf %.0f MB/s", megabytes / parse,
                                     megabytes / scanf));
    bench::Row("2", "trial file: ReadTrialFile (from a file) / ParseTrialFile", file / parse, "-",
               "-",
               bench::Format("%.0f ms against %.0f ms; the file is in the page cache", 1e3 * file,
                             1e3 * parse));
    return 0;
}
