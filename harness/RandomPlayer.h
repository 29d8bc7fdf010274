#pragma once
// A seeded random player for soak runs: taps the menus' buttons and anywhere else, swipes the
// stick, holds and lets go of keys, and now and then presses the back key. It draws from its own
// generator, so the game's own random draws stay as they are.

#include <cstdint>
#include <random>

class RandomPlayer {
public:
    explicit RandomPlayer(uint32_t seed) : rng_(seed) {}
    // Input for the frame about to be drawn.
    void play();

private:
    float uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng_); }
    bool chance(double p) { return std::bernoulli_distribution(p)(rng_); }

    std::mt19937 rng_;
    int touchFramesLeft = 0;
    float touchX = 0, touchY = 0, dragX = 0, dragY = 0;
    int keyFramesLeft = 0;
    int heldKey = 0;
};
