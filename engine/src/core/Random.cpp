/*
 * Supplies random numbers from one shared Mersenne Twister, which can be reseeded to repeat a
 * sequence.
 */
#include "engine/core/Random.h"

#include <ctime>
#include <random>

namespace eng {

namespace {
std::mt19937& engine() {
    static std::mt19937 e(static_cast<uint32_t>(std::time(nullptr)));
    return e;
}
uint32_t g_seed = static_cast<uint32_t>(std::time(nullptr));
}  // namespace

void seedRandom(uint32_t seed) {
    g_seed = seed;
    engine().seed(seed);
}
void seedRandomFromClock() { seedRandom(static_cast<uint32_t>(std::time(nullptr))); }
uint32_t randomSeed() { return g_seed; }
// Dropping one of 32 bits keeps the result non-negative.
int randomInt() { return static_cast<int>(engine()() >> 1); }
// A float holds 24 bits exactly, so the largest result is 16777215/16777216, below 1.
float random01() { return static_cast<float>(engine()() >> 8) / 16777216.f; }

}  // namespace eng
