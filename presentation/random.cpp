#include "presentation/random.h"

#include <cstdint>

namespace
{
std::uint32_t g_state = 1;
}

void SeedSideRandom(unsigned int nSeed) { g_state = nSeed; }

int NextSideRandom()
{
    // The classic 32-bit congruential step; bits 16..30 are the well-mixed ones.
    g_state = g_state * 214013u + 2531011u;
    return static_cast<int>((g_state >> 16) & 0x7FFFu);
}
