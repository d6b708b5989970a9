// The side-flag generator: uniform integers 0 .. 32767 from a linear congruential sequence,
// seeded once per new document.
#pragma once

void SeedSideRandom(unsigned int nSeed);
int NextSideRandom();
