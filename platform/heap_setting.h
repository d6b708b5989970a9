// The heap setting the desktop program runs under, shared with the benchmarks so that the headless
// figures are taken under the same allocator behaviour as the program that ships.
#pragma once

#include <malloc.h>

// Fixes glibc's trim threshold at 64 MiB. The OpenGL driver allocates and frees some megabytes
// while it draws a frame; with glibc's default threshold (raised only once a large block happens
// to be freed) the top of the heap goes back to the system after each frame and is faulted in
// again during the next.
inline void UseProgramHeapSetting()
{
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
}
