// The desktop program under X (scripts/bench starts Xvfb and a window manager), side by side with
// halvren_bench_minimal, the least a wxWidgets program must do to show a full-screen OpenGL
// window. Both run with the probe (halvren_bench_probe, LD_PRELOAD) that stamps the start-up's
// landmarks and every buffer swap, so the program is measured as it is built. Runs alternate
// between the two programs, so that both meet the same machine.
//
//   start-up   time from exec to the first frame, and to the first full-screen frame, with the
//              steps in between (libraries, toolkit, OpenGL context, font, first paint)
//   long runs  after start-up, Enter (auto-rotation in Halvren; ignored by the baseline, which
//              repaints on its own 100 ms timer), then a window of N seconds: frames painted,
//              intervals between swaps, allocations per frame, and resident memory at the end
//
// Usage: bench_desktop --halvren BIN --minimal BIN --probe SO [--screen WxH] [--starts N]
//        [--long-runs N] [--seconds S] [--work DIR]
#include "side_by_side.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace
{
struct Options
{
    std::string halvren, minimal, probe, work = "/tmp";
    int width = 1920, height = 1080;
    int starts = 8, longRuns = 3;
    double seconds = 10.0;
};

std::uint64_t NowNs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::uint64_t>(ts.tv_sec) * 1000000000ull +
           static_cast<std::uint64_t>(ts.tv_nsec);
}

void Sleep(double seconds)
{
    timespec ts;
    ts.tv_sec = static_cast<time_t>(seconds);
    ts.tv_nsec = static_cast<long>((seconds - static_cast<double>(ts.tv_sec)) * 1e9);
    nanosleep(&ts, nullptr);
}

// --- the probe's log ---------------------------------------------------------------------------

struct Mark
{
    std::string what, name; // "enter"/"leave" and a function, or "main"
    std::uint64_t t = 0, allocs = 0;
};

struct Swap
{
    std::uint64_t n = 0, before = 0, after = 0, allocs = 0;
    unsigned width = 0, height = 0;
    std::uint64_t news = 0;
};

struct ProbeLog
{
    std::vector<Mark> marks;
    std::vector<Swap> swaps;
    std::vector<std::uint64_t> clears;

    // The first mark of a kind among the given functions, 0 when there is none.
    std::uint64_t First(const std::string& what, const std::vector<std::string>& names) const
    {
        std::uint64_t t = 0;
        for (const Mark& m : marks)
            if (m.what == what && std::find(names.begin(), names.end(), m.name) != names.end())
                if (t == 0 || m.t < t)
                    t = m.t;
        return t;
    }
    // The last such mark before 'limit'.
    std::uint64_t LastBefore(const std::string& what, const std::string& name,
                             std::uint64_t limit) const
    {
        std::uint64_t t = 0;
        for (const Mark& m : marks)
            if (m.what == what && m.name == name && m.t < limit && m.t > t)
                t = m.t;
        return t;
    }
    const Swap* FirstSwapOfSize(unsigned w, unsigned h) const
    {
        for (const Swap& s : swaps)
            if (s.width == w && s.height == h)
                return &s;
        return nullptr;
    }
};

ProbeLog ReadLog(const std::string& path)
{
    ProbeLog log;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line))
    {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        if (kind == "swap")
        {
            Swap s;
            if (words >> s.n >> s.before >> s.after >> s.allocs >> s.width >> s.height >> s.news)
                log.swaps.push_back(s);
        }
        else if (kind == "clear")
        {
            std::uint64_t t = 0;
            if (words >> t)
                log.clears.push_back(t);
        }
        else if (kind == "main")
        {
            Mark m;
            m.what = m.name = "main";
            if (words >> m.t >> m.allocs)
                log.marks.push_back(m);
        }
        else if (kind == "enter" || kind == "leave")
        {
            Mark m;
            m.what = kind;
            if (words >> m.name >> m.t >> m.allocs)
                log.marks.push_back(m);
        }
    }
    return log;
}

// --- the programs ------------------------------------------------------------------------------

struct Program
{
    std::string name;       // as the table names it
    std::string windowName; // the title xdotool finds it by (a regular expression)
    std::vector<std::string> argv;
};

struct Child
{
    pid_t pid = -1;
    std::uint64_t t0 = 0; // just before fork and exec
    std::string log;
};

Child Launch(const Options& o, const Program& program, const std::string& tag)
{
    Child c;
    c.log = o.work + "/" + tag + ".log";
    const std::string out = o.work + "/" + tag + ".out";
    std::remove(c.log.c_str());
    c.t0 = NowNs();
    c.pid = fork();
    if (c.pid == 0)
    {
        setenv("LD_PRELOAD", o.probe.c_str(), 1);
        setenv("HALVREN_PROBE_LOG", c.log.c_str(), 1);
        const int fdIn = open("/dev/null", O_RDONLY);
        const int fdOut = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fdIn >= 0)
            dup2(fdIn, 0);
        if (fdOut >= 0)
        {
            dup2(fdOut, 1);
            dup2(fdOut, 2);
        }
        std::vector<char*> args;
        for (const std::string& a : program.argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    return c;
}

// Whether the child has ended; an ended child is reaped and forgotten, so that no signal can
// reach another process that got its id since.
bool Exited(Child& c)
{
    if (c.pid <= 0)
        return true;
    int status = 0;
    if (waitpid(c.pid, &status, WNOHANG) != c.pid)
        return false;
    c.pid = -1;
    return true;
}

void Stop(Child& c)
{
    if (Exited(c))
        return;
    kill(c.pid, SIGTERM);
    for (int i = 0; i < 500; ++i)
    {
        if (Exited(c))
            return;
        Sleep(0.01);
    }
    kill(c.pid, SIGKILL);
    waitpid(c.pid, nullptr, 0);
    c.pid = -1;
}

bool WaitUntil(const std::function<bool()>& condition, double timeout)
{
    const std::uint64_t deadline = NowNs() + static_cast<std::uint64_t>(timeout * 1e9);
    while (NowNs() < deadline)
    {
        if (condition())
            return true;
        Sleep(0.005);
    }
    return condition();
}

// Minor page faults of a running process so far.
double MinorFaults(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Field 10; the command name (field 2) may hold spaces, so count from its closing bracket.
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos)
        return 0;
    std::istringstream fields(stat.substr(close + 1));
    std::string field;
    for (int i = 3; i <= 10 && fields >> field; ++i)
    {
    }
    return std::atof(field.c_str());
}

// VmHWM (peak) and VmRSS (now) of a running process, in kB.
std::pair<double, double> ResidentMemory(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    double hwm = 0, rss = 0;
    while (std::getline(in, line))
    {
        if (line.rfind("VmHWM:", 0) == 0)
            hwm = std::atof(line.c_str() + 6);
        else if (line.rfind("VmRSS:", 0) == 0)
            rss = std::atof(line.c_str() + 6);
    }
    return {hwm, rss};
}

// Resident memory of a running process by where it lives, in kB: the OpenGL driver's code
// (LLVM, which compiles the driver's shaders, and the driver itself), the heap, the program's
// own file, other anonymous memory, and the other libraries and files.
std::map<std::string, double> ResidentByKind(pid_t pid, const std::string& program)
{
    std::map<std::string, double> kb;
    std::ifstream in("/proc/" + std::to_string(pid) + "/smaps");
    std::string line, kind = "other";
    while (std::getline(in, line))
    {
        unsigned long long from = 0, to = 0;
        char path[4096] = "";
        if (std::sscanf(line.c_str(), "%llx-%llx %*s %*s %*s %*s %4095s", &from, &to, path) >= 2 &&
            line.find(':') != 4 && line.compare(0, 4, "Rss:") != 0)
        {
            const std::string p = path;
            if (p.find("libLLVM") != std::string::npos || p.find("_dri.so") != std::string::npos)
                kind = "OpenGL driver code";
            else if (p == "[heap]")
                kind = "heap";
            else if (p == program)
                kind = "program file";
            else if (p.empty())
                kind = "other anonymous";
            else
                kind = "libraries and files";
        }
        else if (line.compare(0, 4, "Rss:") == 0)
            kb[kind] += std::atof(line.c_str() + 4);
    }
    return kb;
}

std::string Shell(const std::string& command)
{
    std::string out;
    if (std::FILE* p = popen(command.c_str(), "r"))
    {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, p))
            out += buffer;
        pclose(p);
    }
    return out;
}

// Activates the program's window and presses Enter in it, as a person would. The key goes in a
// second command: chained after a window search, xdotool would send it as a synthetic event to
// that window, which GTK ignores.
bool PressEnter(const Program& program)
{
    const std::string command = "timeout 15 xdotool search --sync --onlyvisible --name '" +
                                program.windowName +
                                "' windowactivate --sync >/dev/null 2>&1 && "
                                "timeout 5 xdotool key --clearmodifiers Return >/dev/null 2>&1; "
                                "echo $?";
    return Shell(command).rfind("0", 0) == 0;
}

// How many pixels differ between two screenshots half a second apart (-1 when unknown).
long ScreenChange(const Options& o)
{
    const std::string a = o.work + "/motion-a.png", b = o.work + "/motion-b.png";
    Shell("import -silent -window root '" + a + "' 2>/dev/null");
    Sleep(0.5);
    Shell("import -silent -window root '" + b + "' 2>/dev/null");
    const std::string n = Shell("compare -metric AE '" + a + "' '" + b + "' null: 2>&1");
    return n.empty() ? -1 : std::atol(n.c_str());
}

// --- start-up ----------------------------------------------------------------------------------

// The landmarks of one start, in ms after exec; absent ones are negative.
struct Startup
{
    std::map<std::string, double> at;
    bool bOk = false;
};

const char* const MILESTONES[] = {
    "main",        "toolkit started", "first GLX call", "driver loaded", "context current",
    "font begun",  "font built",      "window shown",   "first clear",   "first swap",
    "full screen",
};

// The step that ends at each milestone, as the table names it.
const char* StepName(const std::string& milestone, const std::string& after)
{
    if (milestone == "window shown" && after == "font begun")
        return "outline font opened (fontconfig, FreeType, metrics), frame shown";
    static const std::map<std::string, const char*> names = {
        {"main", "loading the libraries (exec to main)"},
        {"toolkit started", "toolkit start (GTK, X connection)"},
        {"first GLX call", "frame, menu and canvas until the first GLX call"},
        {"driver loaded", "OpenGL driver loaded (first config query)"},
        {"context current", "pixel formats, canvas, context made current"},
        {"font begun", "view set-up before the font"},
        {"font built", "outline font (fontconfig, FreeType, tessellation)"},
        {"window shown", "frame shown (layout, toolkit fonts, mapping)"},
        {"first clear", "until the first paint event"},
        {"first swap", "first frame drawn and swapped"},
        {"full screen", "switch to full screen and its repaint"},
    };
    const auto it = names.find(milestone);
    return it == names.end() ? "?" : it->second;
}

Startup ReadStartup(const Child& c, const ProbeLog& log, const Options& o)
{
    Startup s;
    const auto ms = [&c](std::uint64_t t)
    { return t ? (static_cast<double>(t - c.t0) / 1e6) : -1.0; };
    const Swap* full =
        log.FirstSwapOfSize(static_cast<unsigned>(o.width), static_cast<unsigned>(o.height));
    if (log.swaps.empty() || !full)
        return s;
    const std::uint64_t firstSwap = log.swaps.front().after;
    s.at["main"] = ms(log.First("main", {"main"}));
    s.at["toolkit started"] = ms(log.First("leave", {"gtk_init_check"}));
    s.at["first GLX call"] = ms(log.First(
        "enter", {"glXQueryExtension", "glXQueryVersion", "glXGetFBConfigs", "glXChooseFBConfig"}));
    s.at["driver loaded"] = ms(log.First("leave", {"glXGetFBConfigs", "glXChooseFBConfig"}));
    s.at["context current"] = ms(log.First("leave", {"glXMakeCurrent", "glXMakeContextCurrent"}));
    // The outline font is the only user of the GLU tessellator; its step begins with the first
    // call into fontconfig or FreeType after the context is current (GTK uses both as well,
    // for its own text, at other times) and ends when the last tessellator is deleted. A font
    // that compiles its glyphs as they are drawn, and the rest a few a tick after the first frame, deletes
    // its tessellator only then: its step (opening the face, the metrics) has no end of its
    // own and runs on into the frame's showing.
    const std::uint64_t current = log.First("leave", {"glXMakeCurrent", "glXMakeContextCurrent"});
    const std::uint64_t tessellated = log.LastBefore("leave", "gluDeleteTess", firstSwap);
    const std::uint64_t firstClear = log.clears.empty() ? 0 : log.clears.front();
    const std::uint64_t fontEnd = tessellated ? tessellated : firstClear;
    std::uint64_t fontBegun = 0;
    for (const Mark& m : log.marks)
        if (m.what == "enter" && (m.name == "FcInit" || m.name == "FT_Init_FreeType") &&
            m.t >= current && m.t < fontEnd && (fontBegun == 0 || m.t < fontBegun))
            fontBegun = m.t;
    if (fontBegun)
        s.at["font begun"] = ms(fontBegun);
    if (fontBegun && tessellated)
        s.at["font built"] = ms(tessellated);
    // GDK maps a top-level window after its children: the last mapping before the first paint.
    s.at["window shown"] = ms(log.LastBefore("enter", "XMapWindow", firstClear));
    s.at["first clear"] = ms(firstClear);
    s.at["first swap"] = ms(firstSwap);
    s.at["full screen"] = ms(full->after);
    s.bOk = true;
    return s;
}

struct Step
{
    std::string name, after; // the milestone that ends it, and the one before
    double ms;
};

// The steps of a start in time order: each milestone that was seen, with the time since the one
// before.
std::vector<Step> Steps(const Startup& s)
{
    std::vector<std::pair<std::string, double>> seen;
    for (const char* m : MILESTONES)
    {
        const auto it = s.at.find(m);
        if (it != s.at.end() && it->second >= 0)
            seen.emplace_back(m, it->second);
    }
    std::stable_sort(seen.begin(), seen.end(),
                     [](const auto& a, const auto& b) { return a.second < b.second; });
    std::vector<Step> steps;
    std::string before = "exec";
    double previous = 0.0;
    for (const auto& [name, at] : seen)
    {
        steps.push_back({name, before, at - previous});
        before = name;
        previous = at;
    }
    return steps;
}

// --- long runs ---------------------------------------------------------------------------------

struct LongRun
{
    bool bOk = false;
    int frames = 0;
    std::vector<double> intervalsMs; // between swaps
    std::vector<double> startsMs;    // between the starts of paints (their first glClear)
    std::vector<double> drawMs;      // from a paint's start to its swap
    std::vector<double> frameMs;     // from a paint's start to the end of its swap
    double allocsPerFrame = 0, newsPerFrame = 0, faultsPerFrame = 0;
    double hwmKb = 0, rssKb = 0;
    std::map<std::string, double> byKind;
    bool bEnter = false;
    long changedPixels = -1;
};

LongRun RunLong(const Options& o, const Program& program, const std::string& tag, bool bCheckMotion)
{
    LongRun r;
    Child c = Launch(o, program, tag);
    const unsigned w = static_cast<unsigned>(o.width), h = static_cast<unsigned>(o.height);
    const bool bUp =
        WaitUntil([&]() { return ReadLog(c.log).FirstSwapOfSize(w, h) != nullptr; }, 30.0);
    if (!bUp || Exited(c))
    {
        Stop(c);
        return r;
    }
    Sleep(1.0);
    r.bEnter = PressEnter(program);
    Sleep(0.5);
    const double faults0 = MinorFaults(c.pid);
    const std::uint64_t begin = NowNs();
    Sleep(o.seconds);
    const std::uint64_t end = NowNs();
    const double faults1 = MinorFaults(c.pid);
    const auto memory = ResidentMemory(c.pid);
    r.hwmKb = memory.first;
    r.rssKb = memory.second;
    r.byKind = ResidentByKind(c.pid, program.argv[0]);
    if (bCheckMotion)
        r.changedPixels = ScreenChange(o);
    Stop(c);

    const ProbeLog log = ReadLog(c.log);
    std::vector<Swap> inside;
    std::uint64_t previousAfter = 0, previousStart = 0;
    for (const Swap& s : log.swaps)
    {
        // The paint that this swap ends started at the first clear after the previous swap.
        std::uint64_t start = 0;
        for (const std::uint64_t t : log.clears)
            if (t > previousAfter && t <= s.before && (start == 0 || t < start))
                start = t;
        previousAfter = s.after;
        if (s.before < begin || s.before >= end)
            continue;
        inside.push_back(s);
        if (start == 0)
            continue;
        r.drawMs.push_back(static_cast<double>(s.before - start) / 1e6);
        r.frameMs.push_back(static_cast<double>(s.after - start) / 1e6);
        if (previousStart)
            r.startsMs.push_back(static_cast<double>(start - previousStart) / 1e6);
        previousStart = start;
    }
    r.frames = static_cast<int>(inside.size());
    for (std::size_t i = 1; i < inside.size(); ++i)
        r.intervalsMs.push_back(static_cast<double>(inside[i].before - inside[i - 1].before) / 1e6);
    if (inside.size() >= 2)
    {
        const double n = static_cast<double>(inside.size() - 1);
        r.allocsPerFrame = static_cast<double>(inside.back().allocs - inside.front().allocs) / n;
        r.newsPerFrame = static_cast<double>(inside.back().news - inside.front().news) / n;
        r.faultsPerFrame = (faults1 - faults0) / static_cast<double>(inside.size());
    }
    r.bOk = r.frames > 0;
    return r;
}

std::string Spread(const std::vector<double>& intervals)
{
    if (intervals.empty())
        return "no intervals";
    return bench::Format("interval median %.1f ms, p5..p95 %.1f..%.1f ms, max %.1f ms",
                         bench::Median(intervals), bench::Percentile(intervals, 0.05),
                         bench::Percentile(intervals, 0.95),
                         *std::max_element(intervals.begin(), intervals.end()));
}

bool ParseArgs(int argc, char** argv, Options* o)
{
    for (int i = 1; i + 1 < argc; i += 2)
    {
        const std::string key = argv[i], value = argv[i + 1];
        if (key == "--halvren")
            o->halvren = value;
        else if (key == "--minimal")
            o->minimal = value;
        else if (key == "--probe")
            o->probe = value;
        else if (key == "--work")
            o->work = value;
        else if (key == "--starts")
            o->starts = std::atoi(value.c_str());
        else if (key == "--long-runs")
            o->longRuns = std::atoi(value.c_str());
        else if (key == "--seconds")
            o->seconds = std::atof(value.c_str());
        else if (key == "--screen")
        {
            if (std::sscanf(value.c_str(), "%dx%d", &o->width, &o->height) != 2)
                return false;
        }
        else
            return false;
    }
    return !o->halvren.empty() && !o->minimal.empty() && !o->probe.empty();
}
} // namespace

int main(int argc, char** argv)
{
    Options o;
    if (!ParseArgs(argc, argv, &o))
    {
        std::fprintf(stderr, "usage: bench_desktop --halvren BIN --minimal BIN --probe SO "
                             "[--screen WxH] [--starts N] [--long-runs N] [--seconds S] "
                             "[--work DIR]\n");
        return 2;
    }
    if (!std::getenv("DISPLAY"))
    {
        std::fprintf(stderr, "bench_desktop: DISPLAY is not set (scripts/bench starts Xvfb)\n");
        return 2;
    }
    // Halvren keeps its settings (the recent-file list) here rather than in the user's.
    setenv("XDG_CONFIG_HOME", (o.work + "/config").c_str(), 1);

    const std::vector<Program> programs = {
        {"Halvren", "^Untitled - Halvren$", {o.halvren}},
        {"minimal", "^Halvren baseline$", {o.minimal}},
    };
    const std::vector<Program> repainting = {
        programs[0],
        {"minimal", "^Halvren baseline$", {o.minimal, "--repaint-ms", "100"}},
    };
    // The baseline drawing one primitive of each kind Halvren's frames hold, in its state: the
    // driver memory any program drawing such frames pays, for the memory rows only.
    const Program drawingKinds = {"minimal drawing one of each kind",
                                  "^Halvren baseline$",
                                  {o.minimal, "--repaint-ms", "100", "--draw-kinds"}};
    const unsigned w = static_cast<unsigned>(o.width), h = static_cast<unsigned>(o.height);

    // Start-up: one untimed start of each (page cache, font cache), then alternating starts.
    std::vector<Startup> starts[2];
    for (int round = -1; round < o.starts; ++round)
        for (int k = 0; k < 2; ++k)
        {
            const int p = round % 2 == 0 ? k : 1 - k;
            const std::string tag = "start-" + std::to_string(p) + "-" + std::to_string(round + 1);
            Child c = Launch(o, programs[p], tag);
            WaitUntil([&]() { return ReadLog(c.log).FirstSwapOfSize(w, h) != nullptr; }, 30.0);
            Stop(c);
            const Startup s = ReadStartup(c, ReadLog(c.log), o);
            if (!s.bOk)
                std::fprintf(stderr, "bench_desktop: %s showed no full-screen frame (see %s)\n",
                             programs[p].name.c_str(), c.log.c_str());
            else if (round >= 0)
                starts[p].push_back(s);
        }
    const auto medianAt = [&](int p, const std::string& m)
    {
        std::vector<double> v;
        for (const Startup& s : starts[p])
            if (s.at.count(m) && s.at.at(m) >= 0)
                v.push_back(s.at.at(m));
        return bench::Median(v);
    };
    // The median of a step over the starts, and the milestone it follows in most of them.
    const auto medianStep = [&](int p, const std::string& m, std::string* pAfter)
    {
        std::vector<double> v;
        std::map<std::string, int> afters;
        for (const Startup& s : starts[p])
            for (const Step& step : Steps(s))
                if (step.name == m)
                {
                    v.push_back(step.ms);
                    ++afters[step.after];
                }
        pAfter->clear();
        int most = 0;
        for (const auto& [after, count] : afters)
            if (count > most)
                most = count, *pAfter = after;
        return v.empty() ? -1.0 : bench::Median(v);
    };
    for (int p = 0; p < 2; ++p)
    {
        std::printf("%s start-up, medians of %zu starts (ms after exec):", programs[p].name.c_str(),
                    starts[p].size());
        for (const char* m : MILESTONES)
            if (medianAt(p, m) >= 0)
                std::printf(" %s %.1f;", m, medianAt(p, m));
        std::printf("\n");
    }
    const double fullH = medianAt(0, "full screen"), fullM = medianAt(1, "full screen");
    const double firstH = medianAt(0, "first swap"), firstM = medianAt(1, "first swap");
    const std::string n =
        bench::Format("medians of %zu and %zu starts", starts[0].size(), starts[1].size());
    bench::Row("3", "start-up to the first full-screen frame: Halvren / minimal", fullH / fullM,
               "<= 1.15", bench::Meets(fullH / fullM, 1.15, true),
               bench::Format("Halvren %.0f ms, minimal %.0f ms; %s", fullH, fullM, n.c_str()));
    bench::Row("3", "start-up to the first frame of any size: Halvren / minimal", firstH / firstM,
               "-", "-", bench::Format("Halvren %.0f ms, minimal %.0f ms", firstH, firstM));
    // Each step of Halvren's start as a share of the whole, beside the baseline's same step
    // where the baseline has it between the same two milestones.
    for (const char* m : MILESTONES)
    {
        std::string afterH, afterM;
        const double stepH = medianStep(0, m, &afterH), stepM = medianStep(1, m, &afterM);
        if (stepH < 0)
            continue;
        std::string minimal = "the minimal program has no such step";
        if (stepM >= 0 && afterM == afterH)
            minimal = bench::Format("minimal %.0f ms", stepM);
        else if (stepM >= 0)
            minimal = "the minimal program takes it in another order";
        bench::Row("3", std::string("  share of start-up: ") + StepName(m, afterH), stepH / fullH,
                   "-", "-", bench::Format("Halvren %.0f ms; ", stepH) + minimal);
    }

    // Long runs, alternating.
    std::vector<LongRun> runs[2];
    for (int round = 0; round < o.longRuns; ++round)
        for (int k = 0; k < 2; ++k)
        {
            const int p = round % 2 == 0 ? k : 1 - k;
            const std::string tag = "long-" + std::to_string(p) + "-" + std::to_string(round);
            LongRun r = RunLong(o, repainting[p], tag, p == 0 && round == 0);
            if (!r.bOk)
                std::fprintf(stderr, "bench_desktop: the %s run %d painted nothing\n",
                             programs[p].name.c_str(), round);
            else
                runs[p].push_back(r);
        }
    if (runs[0].empty() || runs[1].empty())
        return 1;
    std::vector<LongRun> kindRuns;
    for (int round = 0; round < o.longRuns; ++round)
    {
        LongRun r = RunLong(o, drawingKinds, "long-kinds-" + std::to_string(round), false);
        if (r.bOk)
            kindRuns.push_back(r);
    }
    const auto medianOf = [&](int p, const std::function<double(const LongRun&)>& f)
    {
        std::vector<double> v;
        for (const LongRun& r : runs[p])
            v.push_back(f(r));
        return bench::Median(v);
    };
    const auto pooled = [&](int p, std::vector<double> LongRun::*samples)
    {
        std::vector<double> v;
        for (const LongRun& r : runs[p])
            v.insert(v.end(), (r.*samples).begin(), (r.*samples).end());
        return v;
    };
    const double hwm[2] = {medianOf(0, [](const LongRun& r) { return r.hwmKb; }),
                           medianOf(1, [](const LongRun& r) { return r.hwmKb; })};
    const double rss[2] = {medianOf(0, [](const LongRun& r) { return r.rssKb; }),
                           medianOf(1, [](const LongRun& r) { return r.rssKb; })};
    const double allocs[2] = {medianOf(0, [](const LongRun& r) { return r.allocsPerFrame; }),
                              medianOf(1, [](const LongRun& r) { return r.allocsPerFrame; })};
    const double news[2] = {medianOf(0, [](const LongRun& r) { return r.newsPerFrame; }),
                            medianOf(1, [](const LongRun& r) { return r.newsPerFrame; })};
    const double frames[2] = {medianOf(0, [](const LongRun& r) { return r.frames; }),
                              medianOf(1, [](const LongRun& r) { return r.frames; })};
    const std::vector<double> intervals[2] = {pooled(0, &LongRun::intervalsMs),
                                              pooled(1, &LongRun::intervalsMs)};
    const std::vector<double> paintStarts[2] = {pooled(0, &LongRun::startsMs),
                                                pooled(1, &LongRun::startsMs)};
    const std::vector<double> draws[2] = {pooled(0, &LongRun::drawMs), pooled(1, &LongRun::drawMs)};
    const std::vector<double> wholeFrames[2] = {pooled(0, &LongRun::frameMs),
                                                pooled(1, &LongRun::frameMs)};
    const double expected = o.seconds * 10.0;
    const std::string nl = bench::Format("medians of %zu and %zu runs of %.0f s", runs[0].size(),
                                         runs[1].size(), o.seconds);
    for (int p = 0; p < 2; ++p)
        std::printf("%s, %s: %.0f frames, %s; VmHWM %.1f MB, VmRSS %.1f MB; per frame %.2f "
                    "mallocs, %.2f operator new\n",
                    programs[p].name.c_str(), nl.c_str(), frames[p], Spread(intervals[p]).c_str(),
                    hwm[p] / 1024, rss[p] / 1024, allocs[p], news[p]);
    std::printf("Halvren: Enter reached the window: %s; pixels changed in half a second: %ld\n",
                runs[0].front().bEnter ? "yes" : "no", runs[0].front().changedPixels);

    bench::Row("4", "peak resident memory (VmHWM): Halvren / minimal", hwm[0] / hwm[1], "-", "-",
               bench::Format("Halvren %.1f MB, minimal %.1f MB; %s", hwm[0] / 1024, hwm[1] / 1024,
                             nl.c_str()));
    bench::Row("4", "steady resident memory (VmRSS at the end): Halvren / minimal", rss[0] / rss[1],
               "-", "-",
               bench::Format("Halvren %.1f MB, minimal %.1f MB", rss[0] / 1024, rss[1] / 1024));
    for (const char* kind :
         {"OpenGL driver code", "heap", "other anonymous", "program file", "libraries and files"})
    {
        const double h = medianOf(0, [kind](const LongRun& r)
                                  { return r.byKind.count(kind) ? r.byKind.at(kind) : 0.0; });
        const double m = medianOf(1, [kind](const LongRun& r)
                                  { return r.byKind.count(kind) ? r.byKind.at(kind) : 0.0; });
        bench::Row("4", std::string("  resident at the end: ") + kind + ", Halvren - minimal (MB)",
                   (h - m) / 1024, "-", "-",
                   bench::Format("Halvren %.1f MB, minimal %.1f MB", h / 1024, m / 1024));
    }
    // Against the baseline drawing one primitive of each kind: what is left is the memory of
    // Halvren's own frames (their many triangles) and of Halvren itself.
    if (!kindRuns.empty())
    {
        const auto kindMedian = [&](const std::function<double(const LongRun&)>& f)
        {
            std::vector<double> v;
            for (const LongRun& r : kindRuns)
                v.push_back(f(r));
            return bench::Median(v);
        };
        const double kindRss = kindMedian([](const LongRun& r) { return r.rssKb; });
        bench::Row("4",
                   "steady resident memory: Halvren / minimal drawing one primitive of each kind",
                   rss[0] / kindRss, "-", "-",
                   bench::Format("Halvren %.1f MB, that baseline %.1f MB; medians of %zu runs",
                                 rss[0] / 1024, kindRss / 1024, kindRuns.size()));
        for (const char* kind : {"OpenGL driver code", "heap", "other anonymous"})
        {
            const double h = medianOf(0, [kind](const LongRun& r)
                                      { return r.byKind.count(kind) ? r.byKind.at(kind) : 0.0; });
            const double m = kindMedian([kind](const LongRun& r)
                                        { return r.byKind.count(kind) ? r.byKind.at(kind) : 0.0; });
            bench::Row("4",
                       std::string("  resident at the end: ") + kind +
                           ", Halvren - minimal drawing one of each kind (MB)",
                       (h - m) / 1024, "-", "-",
                       bench::Format("Halvren %.1f MB, that baseline %.1f MB", h / 1024, m / 1024));
        }
    }
    const double faults[2] = {medianOf(0, [](const LongRun& r) { return r.faultsPerFrame; }),
                              medianOf(1, [](const LongRun& r) { return r.faultsPerFrame; })};
    bench::Row("4", "page faults per frame, desktop: Halvren - minimal", faults[0] - faults[1], "-",
               "-",
               bench::Format("Halvren %.0f, minimal %.0f per frame (memory the heap gives back "
                             "after a frame and takes again in the next)",
                             faults[0], faults[1]));
    bench::Row("4", "operator new per frame, desktop: Halvren - minimal", news[0] - news[1], "0",
               news[0] - news[1] <= 0.5 ? "yes" : "no",
               bench::Format("Halvren %.2f, minimal %.2f per frame (ours and wxWidgets')", news[0],
                             news[1]));
    bench::Row("4", "mallocs per frame, desktop, whole process: Halvren - minimal",
               allocs[0] - allocs[1], "-", "-",
               bench::Format("Halvren %.1f, minimal %.1f per frame (GTK, X and the OpenGL "
                             "driver included)",
                             allocs[0], allocs[1]));
    bench::Row("5",
               bench::Format("frames painted in %.0f s of auto-rotation / %.0f ticks", o.seconds,
                             expected),
               frames[0] / expected, "-", "-",
               bench::Format("Halvren %.0f frames; %s; rotating: %s", frames[0],
                             Spread(intervals[0]).c_str(),
                             runs[0].front().changedPixels > 1000 ? "yes" : "not seen"));
    bench::Row("5", "frames painted: Halvren / minimal on a 100 ms timer", frames[0] / frames[1],
               "-", "-",
               bench::Format("minimal %.0f frames; %s", frames[1], Spread(intervals[1]).c_str()));
    const auto spreadOf = [](const std::vector<double>& v)
    { return bench::Percentile(v, 0.95) - bench::Percentile(v, 0.05); };
    bench::Row("5", "swap interval spread (p95 - p5) / 100 ms tick, Halvren",
               spreadOf(intervals[0]) / 100.0, "-", "-",
               bench::Format("Halvren %.1f ms, minimal %.1f ms", spreadOf(intervals[0]),
                             spreadOf(intervals[1])));
    // The swap of a frame comes after its drawing; the drawing's own spread then shows in the
    // intervals between swaps, and the intervals between the starts of paints show the timer's
    // and the event loop's part alone.
    bench::Row("5", "desktop frame, first clear to the swap's call: share of the 100 ms tick",
               bench::Median(draws[0]) / 100.0, "-", "-",
               bench::Format("Halvren %.1f ms (median), minimal %.1f ms", bench::Median(draws[0]),
                             bench::Median(draws[1])));
    // The whole frame: the swap itself waits for the driver to finish the frame and copies it to
    // the window, which takes milliseconds at this size in the minimal program too.
    const double whole[2] = {bench::Median(wholeFrames[0]), bench::Median(wholeFrames[1])};
    bench::Row("5", "desktop frame, first clear to the swap's end: share of the 100 ms tick",
               whole[0] / 100.0, "-", "-",
               bench::Format("Halvren %.1f ms, p5..p95 %.1f..%.1f ms; minimal %.1f ms (its swap "
                             "%.1f ms); medians",
                             whole[0], bench::Percentile(wholeFrames[0], 0.05),
                             bench::Percentile(wholeFrames[0], 0.95), whole[1],
                             whole[1] - bench::Median(draws[1])));
    bench::Row("5", "desktop frame, first clear to the swap's end: Halvren - minimal (ms)",
               whole[0] - whole[1], "-", "-",
               bench::Format("Halvren %.1f ms, minimal %.1f ms (a clear and a swap of the same "
                             "window)",
                             whole[0], whole[1]));
    bench::Row("5", "paint-start interval spread (p95 - p5) / 100 ms tick, Halvren",
               spreadOf(paintStarts[0]) / 100.0, "-", "-",
               bench::Format("Halvren %.1f ms, minimal %.1f ms; drawing a frame (clear to swap) "
                             "takes Halvren %.1f ms, p5..p95 %.1f..%.1f ms",
                             spreadOf(paintStarts[0]), spreadOf(paintStarts[1]),
                             bench::Median(draws[0]), bench::Percentile(draws[0], 0.05),
                             bench::Percentile(draws[0], 0.95)));
    return 0;
}
