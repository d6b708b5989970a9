/* Counts heap allocations of the whole process: malloc and its kin are defined here and pass
 * every call on to the C library's own allocator (glibc's __libc_* entry points), so the heap is
 * the usual one and only the calls are counted. Linked into a benchmark program, or loaded into
 * another program with LD_PRELOAD (desktop_probe.c), it sees every allocation of the program and
 * of every library in it, C++'s operator new included (libstdc++'s calls malloc).
 *
 * In sanitizer builds (HALVREN_BENCH_NO_MALLOC_OVERRIDE) nothing is replaced and the counters
 * stay at 0: the sanitizer's allocator must see every call.
 *
 * glibc documents this kind of replacement: a program may define malloc, free, calloc, realloc,
 * and then also aligned_alloc, memalign, posix_memalign, pvalloc and valloc. */
#include "alloc_counter.h"

#include <errno.h>
#include <stddef.h>
#include <stdint.h>

#ifndef HALVREN_BENCH_NO_MALLOC_OVERRIDE

extern void* __libc_malloc(size_t size);
extern void* __libc_calloc(size_t count, size_t size);
extern void* __libc_realloc(void* p, size_t size);
extern void __libc_free(void* p);
extern void* __libc_memalign(size_t alignment, size_t size);
extern void* __libc_valloc(size_t size);
extern void* __libc_pvalloc(size_t size);

static uint64_t g_nAllocations;
static uint64_t g_nBytes;

static void Count(size_t size)
{
    __atomic_fetch_add(&g_nAllocations, 1, __ATOMIC_RELAXED);
    __atomic_fetch_add(&g_nBytes, (uint64_t)size, __ATOMIC_RELAXED);
}

int HalvrenBenchCountsAllocations(void)
{
    return 1;
}

uint64_t HalvrenBenchAllocations(void)
{
    return __atomic_load_n(&g_nAllocations, __ATOMIC_RELAXED);
}

uint64_t HalvrenBenchAllocatedBytes(void)
{
    return __atomic_load_n(&g_nBytes, __ATOMIC_RELAXED);
}

void* malloc(size_t size)
{
    Count(size);
    return __libc_malloc(size);
}

void* calloc(size_t count, size_t size)
{
    Count(count * size);
    return __libc_calloc(count, size);
}

void* realloc(void* p, size_t size)
{
    /* A realloc that grows or moves a block is an allocation as far as the cost goes. */
    Count(size);
    return __libc_realloc(p, size);
}

void free(void* p)
{
    __libc_free(p);
}

void* memalign(size_t alignment, size_t size)
{
    Count(size);
    return __libc_memalign(alignment, size);
}

void* aligned_alloc(size_t alignment, size_t size)
{
    Count(size);
    return __libc_memalign(alignment, size);
}

int posix_memalign(void** pResult, size_t alignment, size_t size)
{
    if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    Count(size);
    void* p = __libc_memalign(alignment, size);
    if (!p)
        return ENOMEM;
    *pResult = p;
    return 0;
}

void* valloc(size_t size)
{
    Count(size);
    return __libc_valloc(size);
}

void* pvalloc(size_t size)
{
    Count(size);
    return __libc_pvalloc(size);
}

#else
/* A sanitizer brings its own allocator, which must see every call: nothing is counted. */
int HalvrenBenchCountsAllocations(void)
{
    return 0;
}

uint64_t HalvrenBenchAllocations(void)
{
    return 0;
}

uint64_t HalvrenBenchAllocatedBytes(void)
{
    return 0;
}
#endif
