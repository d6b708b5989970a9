// Side-by-side timing for the benchmarks: variants of one piece of work run interleaved, round
// after round, so that whatever the machine does meanwhile (other processes, frequency changes,
// a warm or cold cache) falls on all of them alike. Each round runs every variant once, starting
// with a different one each round. The figures are medians of the rounds, and a comparison is
// the ratio of two medians: one absolute figure from a noisy machine means little, a ratio
// measured this way is stable.
//
// Every benchmark prints the rows of the summary table as lines that begin with "ROW":
//   ROW <tab> id <tab> what <tab> ratio <tab> aim <tab> met <tab> detail
// scripts/bench collects them into the table; everything else a benchmark prints is detail.
#pragma once

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <time.h>

#include "platform/heap_setting.h"

namespace bench
{

// Every benchmark runs under the heap setting of the desktop program (CreateWxHost sets it as
// the program starts), before main: the driver's per-frame allocations then behave as they do
// in the program that ships.
inline const bool HEAP_SET = (UseProgramHeapSetting(), true);

inline double NowSeconds()
{
    using Clock = std::chrono::steady_clock;
    return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

// Processor time of the calling thread alone: what a piece of work costs this thread, whatever
// other threads (the OpenGL driver's rasterisers, other processes) do meanwhile.
inline double ThreadSeconds()
{
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
}

// The value below which a fraction p (0..1) of the samples lie, interpolating between ranks.
inline double Percentile(std::vector<double> samples, double p)
{
    if (samples.empty())
        return std::nan("");
    std::sort(samples.begin(), samples.end());
    const double rank = p * static_cast<double>(samples.size() - 1);
    const std::size_t lo = static_cast<std::size_t>(std::floor(rank));
    const std::size_t hi = std::min(lo + 1, samples.size() - 1);
    const double t = rank - static_cast<double>(lo);
    return samples[lo] * (1.0 - t) + samples[hi] * t;
}

inline double Median(const std::vector<double>& samples)
{
    return Percentile(samples, 0.5);
}

// Seconds per run of each variant, one sample per round: elapsed time, and the processor time
// of the thread that ran it.
struct Interleaved
{
    std::vector<std::vector<double>> seconds;       // [variant][round]
    std::vector<std::vector<double>> threadSeconds; // [variant][round]

    double MedianOf(std::size_t variant) const { return Median(seconds[variant]); }
    double ThreadMedianOf(std::size_t variant) const { return Median(threadSeconds[variant]); }
    // The median of variant a over the median of variant b.
    double Ratio(std::size_t a, std::size_t b) const { return MedianOf(a) / MedianOf(b); }
    // Quartiles of the round-by-round ratio a/b: how far the ratio itself scatters.
    std::pair<double, double> RatioQuartiles(std::size_t a, std::size_t b) const
    {
        std::vector<double> r;
        for (std::size_t i = 0; i < seconds[a].size(); ++i)
            r.push_back(seconds[a][i] / seconds[b][i]);
        return {Percentile(r, 0.25), Percentile(r, 0.75)};
    }
};

// Runs 'warmup' untimed rounds, then 'rounds' timed ones, of every variant.
inline Interleaved RunInterleaved(int rounds, int warmup,
                                  const std::vector<std::function<void()>>& variants)
{
    const std::size_t n = variants.size();
    Interleaved result;
    result.seconds.assign(n, std::vector<double>());
    result.threadSeconds.assign(n, std::vector<double>());
    for (int r = 0; r < warmup + rounds; ++r)
    {
        for (std::size_t k = 0; k < n; ++k)
        {
            const std::size_t v = (static_cast<std::size_t>(r) + k) % n;
            const double c0 = ThreadSeconds();
            const double t0 = NowSeconds();
            variants[v]();
            const double t1 = NowSeconds();
            const double c1 = ThreadSeconds();
            if (r >= warmup)
            {
                result.seconds[v].push_back(t1 - t0);
                result.threadSeconds[v].push_back(c1 - c0);
            }
        }
    }
    return result;
}

// Keeps the compiler from dropping a computation whose result nothing reads.
template <typename T> inline void KeepAlive(const T& value)
{
    asm volatile("" : : "r,m"(value) : "memory");
}

inline std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
inline std::string Format(const char* format, ...)
{
    char buffer[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

// Whether 'ratio' meets an aim: at most 'limit' when bAtMost, at least 'limit' otherwise.
inline const char* Meets(double ratio, double limit, bool bAtMost)
{
    if (!std::isfinite(ratio))
        return "?";
    return (bAtMost ? ratio <= limit : ratio >= limit) ? "yes" : "no";
}

// One row of the summary table. 'aim' is "-" and 'met' is "-" for a row that only informs.
inline void Row(const std::string& id, const std::string& what, double ratio,
                const std::string& aim, const std::string& met, const std::string& detail)
{
    std::printf("ROW\t%s\t%s\t%.3f\t%s\t%s\t%s\n", id.c_str(), what.c_str(), ratio, aim.c_str(),
                met.c_str(), detail.c_str());
    std::fflush(stdout);
}

// How many rounds to run: the default, or fewer when HALVREN_BENCH_QUICK is set (a smoke run
// that checks the benchmarks work, with figures too coarse to quote).
inline int Rounds(int nDefault)
{
    const char* quick = std::getenv("HALVREN_BENCH_QUICK");
    if (quick && *quick && *quick != '0')
        return std::max(3, nDefault / 10);
    return nDefault;
}

} // namespace bench
