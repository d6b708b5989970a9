/* A probe loaded into a desktop program with LD_PRELOAD, so that the program itself stays as it
 * is: it wraps a few library functions and writes a line to the file named by
 * HALVREN_PROBE_LOG each time one of them is called, with the time (CLOCK_MONOTONIC, in ns) and
 * the number of heap allocations made so far (alloc_counter.c, linked in):
 *
 *   main <t> <allocations>                       the program's main() is entered
 *   enter <function> <t> <allocations>           the first calls of the start-up's landmarks:
 *   leave <function> <t> <allocations>             the toolkit's start, the first GLX calls,
 *                                                  the font's libraries, the windows' mapping
 *   clear <t>                                    every glClear (a paint begins)
 *   swap <n> <t_before> <t_after> <allocations> <width> <height> <news>
 *                                                every glXSwapBuffers; the window's size is
 *                                                asked for on the first swaps only (it takes a
 *                                                round trip to the X server); <news> counts the
 *                                                calls of C++'s operator new so far
 *
 * Without HALVREN_PROBE_LOG the wrappers only pass the calls on. Lines are written with one
 * write() each and formatted without the heap, so the probe adds no allocation of its own. */
#define _GNU_SOURCE
#include "alloc_counter.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

/* How many calls of each landmark function are written, and on how many swaps the window's size
 * is asked for. */
#define LANDMARK_CALLS 8
#define SIZED_SWAPS 200

static int g_fd = -1;

static unsigned long long Now(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (unsigned long long)ts.tv_sec * 1000000000ull + (unsigned long long)ts.tv_nsec;
}

static void WriteLine(const char* line)
{
    if (g_fd < 0)
        return;
    const size_t n = strlen(line);
    /* One write per line: lines from different threads never interleave. */
    if (write(g_fd, line, n) != (ssize_t)n)
    {
        /* Nothing sensible to do: the reader sees a short log. */
    }
}

__attribute__((constructor)) static void OpenLog(void)
{
    const char* path = getenv("HALVREN_PROBE_LOG");
    if (path && *path)
        g_fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
    /* A process the program starts must not write into (or truncate) this program's log. */
    unsetenv("HALVREN_PROBE_LOG");
}

static void Landmark(const char* what, const char* name, int* pCalls)
{
    if (g_fd < 0 || *pCalls >= LANDMARK_CALLS)
        return;
    char line[160];
    snprintf(line, sizeof line, "%s %s %llu %llu\n", what, name, Now(),
             (unsigned long long)HalvrenBenchAllocations());
    WriteLine(line);
}

static void* Next(const char* name)
{
    void* p = dlsym(RTLD_NEXT, name);
    if (!p)
    {
        fprintf(stderr, "halvren probe: %s not found\n", name);
        abort();
    }
    return p;
}

/* A wrapper that stamps its first calls on the way in and out. */
#define LANDMARK(ret, name, params, args)                                                          \
    ret name params                                                                                \
    {                                                                                              \
        typedef ret(*Fn) params;                                                                   \
        static Fn real;                                                                            \
        static int calls;                                                                          \
        if (!real)                                                                                 \
            real = (Fn)Next(#name);                                                                \
        Landmark("enter", #name, &calls);                                                          \
        ret result = real args;                                                                    \
        Landmark("leave", #name, &calls);                                                          \
        ++calls;                                                                                   \
        return result;                                                                             \
    }

#define LANDMARK_VOID(name, params, args)                                                          \
    void name params                                                                               \
    {                                                                                              \
        typedef void(*Fn) params;                                                                  \
        static Fn real;                                                                            \
        static int calls;                                                                          \
        if (!real)                                                                                 \
            real = (Fn)Next(#name);                                                                \
        Landmark("enter", #name, &calls);                                                          \
        real args;                                                                                 \
        Landmark("leave", #name, &calls);                                                          \
        ++calls;                                                                                   \
    }

/* The toolkit's start (wxWidgets calls it from wxEntryStart). */
LANDMARK(int, gtk_init_check, (int* argc, char*** argv), (argc, argv))
/* GLX: the first calls load the OpenGL driver; the first making-current ends the context's
 * set-up. Types are left opaque: only pointers and XIDs pass through. */
LANDMARK(int, glXQueryExtension, (void* dpy, int* error, int* event), (dpy, error, event))
LANDMARK(int, glXQueryVersion, (void* dpy, int* major, int* minor), (dpy, major, minor))
LANDMARK(void*, glXGetFBConfigs, (void* dpy, int screen, int* n), (dpy, screen, n))
LANDMARK(void*, glXChooseFBConfig, (void* dpy, int screen, const int* attribs, int* n),
         (dpy, screen, attribs, n))
LANDMARK(int, glXMakeCurrent, (void* dpy, unsigned long drawable, void* context),
         (dpy, drawable, context))
LANDMARK(int, glXMakeContextCurrent,
         (void* dpy, unsigned long draw, unsigned long read, void* context),
         (dpy, draw, read, context))
/* The outline font: fontconfig, FreeType, the GLU tessellator. */
LANDMARK(int, FcInit, (void), ())
LANDMARK(int, FT_Init_FreeType, (void** library), (library))
LANDMARK(void*, gluNewTess, (void), ())
LANDMARK_VOID(gluDeleteTess, (void* tess), (tess))
/* GDK maps a top-level window, after its children, when the program shows it. */
LANDMARK(int, XMapWindow, (void* dpy, unsigned long window), (dpy, window))
/* Every paint begins with a clear: its time, against the swap's, tells the drawing from the
 * waiting, and the first one is the start of the first paint. */
void glClear(unsigned int mask)
{
    typedef void (*Fn)(unsigned int);
    static Fn real;
    if (!real)
        real = (Fn)Next("glClear");
    if (g_fd >= 0)
    {
        char line[64];
        snprintf(line, sizeof line, "clear %llu\n", Now());
        WriteLine(line);
    }
    real(mask);
}

/* C++'s operator new, counted apart from malloc: the program and wxWidgets allocate with it,
 * the X libraries, GTK and the OpenGL driver (all C) do not. Each form passes the call on to
 * libstdc++'s own. */
static uint64_t g_nNews;

#define COUNTED_NEW(name, params, args)                                                            \
    void* name params                                                                              \
    {                                                                                              \
        typedef void*(*Fn)params;                                                                  \
        static Fn real;                                                                            \
        if (!real)                                                                                 \
            real = (Fn)Next(#name);                                                                \
        __atomic_fetch_add(&g_nNews, 1, __ATOMIC_RELAXED);                                         \
        return real args;                                                                          \
    }

/* new(size_t), new[](size_t), their nothrow forms, and the aligned forms. */
COUNTED_NEW(_Znwm, (size_t size), (size))
COUNTED_NEW(_Znam, (size_t size), (size))
COUNTED_NEW(_ZnwmRKSt9nothrow_t, (size_t size, const void* tag), (size, tag))
COUNTED_NEW(_ZnamRKSt9nothrow_t, (size_t size, const void* tag), (size, tag))
COUNTED_NEW(_ZnwmSt11align_val_t, (size_t size, size_t alignment), (size, alignment))
COUNTED_NEW(_ZnamSt11align_val_t, (size_t size, size_t alignment), (size, alignment))

typedef int (*GetGeometryFn)(void* dpy, unsigned long drawable, unsigned long* root, int* x, int* y,
                             unsigned int* width, unsigned int* height, unsigned int* border,
                             unsigned int* depth);

void glXSwapBuffers(void* dpy, unsigned long drawable)
{
    typedef void (*Fn)(void*, unsigned long);
    static Fn real;
    static GetGeometryFn getGeometry;
    static unsigned long long swaps;
    if (!real)
    {
        real = (Fn)Next("glXSwapBuffers");
        getGeometry = (GetGeometryFn)dlsym(RTLD_DEFAULT, "XGetGeometry");
    }
    if (g_fd < 0)
    {
        real(dpy, drawable);
        return;
    }
    unsigned int width = 0, height = 0;
    if (swaps < SIZED_SWAPS && getGeometry)
    {
        unsigned long root = 0;
        int x = 0, y = 0;
        unsigned int border = 0, depth = 0;
        getGeometry(dpy, drawable, &root, &x, &y, &width, &height, &border, &depth);
    }
    const unsigned long long before = Now();
    real(dpy, drawable);
    const unsigned long long after = Now();
    char line[160];
    snprintf(line, sizeof line, "swap %llu %llu %llu %llu %u %u %llu\n", ++swaps, before, after,
             (unsigned long long)HalvrenBenchAllocations(), width, height,
             (unsigned long long)__atomic_load_n(&g_nNews, __ATOMIC_RELAXED));
    WriteLine(line);
}

/* main() is reached through the C library's start routine: wrapping it stamps the moment the
 * program's own code begins, after the loader has mapped and relocated every library. */
typedef int (*MainFn)(int, char**, char**);
static MainFn g_realMain;

static int StampedMain(int argc, char** argv, char** envp)
{
    char line[96];
    snprintf(line, sizeof line, "main %llu %llu\n", Now(),
             (unsigned long long)HalvrenBenchAllocations());
    WriteLine(line);
    return g_realMain(argc, argv, envp);
}

int __libc_start_main(MainFn main, int argc, char** argv, void (*init)(void), void (*fini)(void),
                      void (*rtldFini)(void), void* stackEnd)
{
    typedef int (*Fn)(MainFn, int, char**, void (*)(void), void (*)(void), void (*)(void), void*);
    Fn real = (Fn)Next("__libc_start_main");
    g_realMain = main;
    return real(StampedMain, argc, argv, init, fini, rtldFini, stackEnd);
}
