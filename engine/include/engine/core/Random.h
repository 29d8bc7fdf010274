#pragma once
// The process's pseudo-random generator: seeded from the clock at start-up, reseeded by tests
// and replays so that a run can be repeated exactly.

#include <cstdint>

namespace eng {

void seedRandom(uint32_t seed);
void seedRandomFromClock();
uint32_t randomSeed();
// A non-negative number in [0, 2^31 - 1]; callers reduce it with a modulo.
int randomInt();
// A float in [0, 1).
float random01();

}  // namespace eng
