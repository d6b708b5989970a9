// What the two paint benchmarks share: a whole program on the headless host at a given size,
// the panes set up as the scenes set them up, and the side-by-side run of a scene's paint
// against a bare loop that sends the same, already transformed vertices.
//
// Both paints of a pair start from a cleared frame and end with glFinish, so the figures include
// OpenGL's own work (llvmpipe on this backend: the rasterising dominates) but not the copy of the
// frame out of the framebuffer, which the headless host's swap makes and the desktop's does
// not. Both draw the same titles through the same outline-font lists.
#pragma once

#include "alloc_counter.h"
#include "headless_session.h"
#include "side_by_side.h"

#include <GL/gl.h>
#include <sys/resource.h>

#include <cstdio>
#include <functional>
#include <string>

namespace bench
{

inline HeadlessOptions Window(int cx, int cy)
{
    HeadlessOptions o;
    o.nScreenWidth = o.nClientWidth = cx;
    o.nScreenHeight = o.nClientHeight = cy;
    return o;
}

inline void ClearFrame()
{
    glLoadIdentity();
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Runs a scene's paint and the bare loop side by side and prints two rows: their ratio, and the
// scene's paint as a share of the 100 ms timer tick that asks for each frame.
inline void ComparePaint(const std::string& id, const std::string& mode, int cx, int cy,
                         const std::function<void()>& drawScene,
                         const std::function<void()>& drawBare, double aim, int rounds)
{
    const auto paint = [](const std::function<void()>& draw)
    {
        return [pDraw = &draw]()
        {
            ClearFrame();
            (*pDraw)();
            glFinish();
        };
    };
    const Interleaved t = RunInterleaved(rounds, 10, {paint(drawScene), paint(drawBare)});
    // Heap allocations of one frame of each, OpenGL's included: the same for both shows that
    // the driver's come from the calls both make, not from the scene's own work.
    const auto allocations = [](const std::function<void()>& run)
    {
        const std::uint64_t before = HalvrenBenchAllocations();
        run();
        return HalvrenBenchAllocations() - before;
    };
    const std::uint64_t sceneAllocs = allocations(paint(drawScene));
    const std::uint64_t bareAllocs = allocations(paint(drawBare));
    const std::string allocs = HalvrenBenchCountsAllocations()
                                   ? Format("; mallocs a frame: scene %llu, bare %llu",
                                            static_cast<unsigned long long>(sceneAllocs),
                                            static_cast<unsigned long long>(bareAllocs))
                                   : std::string();
    // Page faults a frame: memory that the heap gives back to the system after a frame and
    // takes again during the next shows here.
    const auto faults = [](const std::function<void()>& run)
    {
        constexpr int FRAMES = 20;
        rusage before, after;
        getrusage(RUSAGE_SELF, &before);
        for (int i = 0; i < FRAMES; ++i)
            run();
        getrusage(RUSAGE_SELF, &after);
        return static_cast<double>(after.ru_minflt - before.ru_minflt) / FRAMES;
    };
    const std::string pageFaults = Format("; page faults a frame: scene %.0f, bare %.0f",
                                          faults(paint(drawScene)), faults(paint(drawBare)));
    const double scene = t.MedianOf(0), bare = t.MedianOf(1);
    const double ratio = scene / bare;
    // The drawing thread's own processor time: the scene's work and the driver's front end
    // (vertex handling, one draw per glBegin/glEnd), without the rasterising threads.
    const double sceneCpu = t.ThreadMedianOf(0), bareCpu = t.ThreadMedianOf(1);
    const auto q = t.RatioQuartiles(0, 1);
    const std::string size = std::to_string(cx) + "x" + std::to_string(cy);
    std::printf("%s %s: scene %.2f ms, bare loop %.2f ms (medians of %d frames each), "
                "ratio %.3f, round-by-round ratio quartiles %.3f..%.3f; drawing thread's "
                "processor time %.2f and %.2f ms, ratio %.3f\n",
                mode.c_str(), size.c_str(), 1e3 * scene, 1e3 * bare, rounds, ratio, q.first,
                q.second, 1e3 * sceneCpu, 1e3 * bareCpu, sceneCpu / bareCpu);
    Row(id, mode + " paint " + size + ": scene / bare loop", ratio,
        aim > 0 ? Format("<= %.2f", aim) : "-", aim > 0 ? Meets(ratio, aim, true) : "-",
        Format("scene %.2f ms, bare %.2f ms; per-frame ratios %.2f..%.2f (quartiles); "
               "%d frames each",
               1e3 * scene, 1e3 * bare, q.first, q.second, rounds) +
            allocs + pageFaults);
    Row(id, mode + " paint " + size + ": scene / bare loop, drawing thread's processor time",
        sceneCpu / bareCpu, "-", "-",
        Format("scene %.2f ms, bare %.2f ms: our own work %.2f ms a frame", 1e3 * sceneCpu,
               1e3 * bareCpu, 1e3 * (sceneCpu - bareCpu)));
    Row(id, mode + " paint " + size + ": share of the 100 ms tick", scene / 0.1, "-", "-",
        Format("%.2f ms of 100 ms", 1e3 * scene));
}

} // namespace bench
