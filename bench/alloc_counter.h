/* The counters of alloc_counter.c: heap allocations (malloc, calloc, realloc and the aligned
 * forms, operator new included) made so far by the whole process, and the bytes they asked for. */
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C"
{
#endif

    /* 0 when this build counts nothing (sanitizer builds), 1 otherwise. */
    int HalvrenBenchCountsAllocations(void);
    uint64_t HalvrenBenchAllocations(void);
    uint64_t HalvrenBenchAllocatedBytes(void);

#ifdef __cplusplus
}
#endif
