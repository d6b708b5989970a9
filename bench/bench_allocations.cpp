// Heap allocations per frame in steady state, on the headless host: the timer tick and the paint
// it asks for, delivered as the desktop delivers them (the timer to the application and its
// view, then the paint, the scene, the swap), in every mode with auto-rotation on.
//
// Two counts: operator new, the program's own C++ allocations (application, view, scenes; nothing
// else in the process uses it), and every malloc of the process (alloc_counter.c), which adds
// what OpenGL (Mesa) allocates while drawing. The headless swap reads the frame back into a
// buffer it keeps, so it allocates nothing once the size is known.
#include "alloc_counter.h"
#include "headless_session.h"
#include "side_by_side.h"

#include <cstdio>
#include <cstdlib>
#include <new>

namespace
{
std::uint64_t g_nNews = 0;

void* CountedNew(std::size_t size)
{
    ++g_nNews;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void* CountedNew(std::size_t size, std::align_val_t alignment)
{
    ++g_nNews;
    const std::size_t a = static_cast<std::size_t>(alignment);
    if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a))
        return p;
    throw std::bad_alloc();
}
} // namespace

// The program is single-threaded; only this thread runs C++ code that allocates.
void* operator new(std::size_t size)
{
    return CountedNew(size);
}
void* operator new[](std::size_t size)
{
    return CountedNew(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return CountedNew(size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept
{
    return operator new(size, tag);
}
void* operator new(std::size_t size, std::align_val_t a)
{
    return CountedNew(size, a);
}
void* operator new[](std::size_t size, std::align_val_t a)
{
    return CountedNew(size, a);
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept
{
    std::free(p);
}

namespace
{
struct Mode
{
    const char* name;
    int nMode;
};

const Mode MODES[] = {
    {"MODE_TITLE_1", MODE_TITLE_1},
    {"MODE_SET_1", MODE_SET_1},
    {"MODE_TITLE_2", MODE_TITLE_2},
    {"MODE_SET_2", MODE_SET_2},
};

void Enter(CHalvrenView& v, int nMode)
{
    v.m_nMode = nMode;
    if (nMode == MODE_SET_1)
    {
        v.m_nTrial = 0;
        v.SetUpTrialExample(*v.m_arrTrials[0]);
    }
    else if (nMode == MODE_SET_2)
    {
        v.m_nExample = 0;
        v.ComputeDatasetCentroids();
        v.SetUpRealExample();
    }
    v.m_bAutoRotate = true;
}

// One tick of the presentation: the timer, then the paint it invalidated.
void Frame(HeadlessSession& session, CHalvrenView& /*v*/)
{
    session.App().OnTimer();
    session.Host().Pump();
}
} // namespace

int main()
{
    const int frames = bench::Rounds(200);
    // The count does not depend on the size; the desktop runs of the table use this one.
    for (const auto& size : {std::pair<int, int>{1920, 1080}})
    {
        HeadlessOptions options;
        options.nScreenWidth = options.nClientWidth = size.first;
        options.nScreenHeight = options.nClientHeight = size.second;
        HeadlessSession session(options);
        CHalvrenView& v = *session.View();
        // The start's tail first: the outline font's glyphs that the first frame did not draw
        // are compiled a few each tick (and allocate while they are), until all are.
        int nStartTicks = 0;
        while (!v.m_outlineFont.Complete() && nStartTicks < 1000)
        {
            Frame(session, v);
            ++nStartTicks;
        }
        std::printf("the outline font's last glyphs compiled after %d ticks\n", nStartTicks);
        for (const Mode& mode : MODES)
        {
            Enter(v, mode.nMode);
            // The first frames of a mode may size buffers; steady state comes after.
            for (int i = 0; i < 5; ++i)
                Frame(session, v);
            const std::uint64_t paints0 = session.Host().PaintCount();
            const std::uint64_t news0 = g_nNews;
            const std::uint64_t mallocs0 = HalvrenBenchAllocations();
            const std::uint64_t bytes0 = HalvrenBenchAllocatedBytes();
            for (int i = 0; i < frames; ++i)
                Frame(session, v);
            const double nPaints = static_cast<double>(session.Host().PaintCount() - paints0);
            const double news = static_cast<double>(g_nNews - news0) / nPaints;
            const double mallocs =
                static_cast<double>(HalvrenBenchAllocations() - mallocs0) / nPaints;
            const double bytes =
                static_cast<double>(HalvrenBenchAllocatedBytes() - bytes0) / nPaints;
            const std::string where = std::string(mode.name) + " " + std::to_string(size.first) +
                                      "x" + std::to_string(size.second);
            std::printf("%s: %.0f paints in %d ticks; per frame %.2f operator new, %.2f malloc "
                        "(%.0f bytes)\n",
                        where.c_str(), nPaints, frames, news, mallocs, bytes);
            bench::Row("4", "operator new per frame, headless, " + where, news, "0",
                       news == 0.0 ? "yes" : "no",
                       (HalvrenBenchCountsAllocations()
                            ? bench::Format("all mallocs, OpenGL's included: %.1f per frame "
                                            "(%.0f kB); ",
                                            mallocs, bytes / 1e3)
                            : std::string()) +
                           bench::Format("%.0f frames", nPaints));
        }
    }
    return 0;
}
