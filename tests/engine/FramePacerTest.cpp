// Game frames from real time on every kind of display.
#include <gtest/gtest.h>

#include <random>

#include "engine/platform/FramePacer.h"

using eng::FramePacer;

TEST(FramePacing, OneFramePerSixtiethOfASecondOnEveryDisplay) {
    struct Case {
        const char* what;
        double refresh;  // display frames per second; 0: vsync off
        double jitter;   // seconds of noise on each display frame
    };
    const Case cases[] = {{"60 Hz", 60, 0.0003},
                          {"75 Hz", 75, 0.0002},
                          {"120 Hz", 120, 0.0002},
                          {"144 Hz", 144, 0.0002},
                          {"vsync off", 0, 0}};
    for (const Case& c : cases) {
        FramePacer pacer;
        std::mt19937 rng(5);
        std::uniform_real_distribution<double> noise(-c.jitter, c.jitter), busy(0.0005, 0.003);
        double clock = 0;
        long frames = 0;
        int mostAtOnce = 0, emptyDisplays = 0;
        const double seconds = 20;
        while (clock < seconds) {
            double dt = c.refresh > 0 ? 1.0 / c.refresh + noise(rng) : busy(rng);
            clock += dt;
            int n = pacer.advance(dt);
            frames += n;
            mostAtOnce = std::max(mostAtOnce, n);
            if (n == 0) ++emptyDisplays;
        }
        EXPECT_NEAR(double(frames), seconds * 60, 1.0) << c.what;    // no drift over 20 s
        EXPECT_LE(mostAtOnce, 1) << c.what;                          // never two frames for one display frame
        if (c.refresh == 60) EXPECT_EQ(emptyDisplays, 0) << c.what;  // jitter does not skip a frame
    }
}

TEST(FramePacing, AStallSkipsTimeInsteadOfCatchingUp) {
    FramePacer pacer;
    for (int i = 0; i < 10; ++i) pacer.advance(1.0 / 60);
    EXPECT_EQ(pacer.advance(2.0), 1);  // two seconds lost: one frame, not 120
    EXPECT_EQ(pacer.advance(1.0 / 60), 1);
    EXPECT_EQ(pacer.advance(0.2), 12);  // below the limit the time is made up
    EXPECT_EQ(pacer.advance(-1), 0);    // a clock going back changes nothing
}
