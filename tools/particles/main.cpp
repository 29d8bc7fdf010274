// particles: draws the small pictures that the particle files (assets/*.plist) emit.
//   particles OUT_DIR      -> OUT_DIR/dot.png, spark.png, smoke.png, flame.png, drop.png
// Every picture is white with its shape in the alpha channel (smoke carries a little shading),
// so each particle file colours them as it likes. Same code, same bytes.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "PngWriter.h"

namespace {

// Smooth value noise on a wrapped grid: repeatable, no library.
double hashNoise(int x, int y, int seed) {
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + uint32_t(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return double(h ^ (h >> 16)) / 4294967295.0;
}

double valueNoise(double x, double y, int seed) {
    int xi = int(std::floor(x)), yi = int(std::floor(y));
    double fx = x - xi, fy = y - yi;
    fx = fx * fx * (3 - 2 * fx);
    fy = fy * fy * (3 - 2 * fy);
    double a = hashNoise(xi, yi, seed), b = hashNoise(xi + 1, yi, seed);
    double c = hashNoise(xi, yi + 1, seed), d = hashNoise(xi + 1, yi + 1, seed);
    return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

// Calls `shade(u, v)` with u, v in -1..1 (v up) at each pixel centre; it returns (brightness, alpha).
bool draw(const std::string& path, int size, const std::function<std::pair<double, double>(double, double)>& shade) {
    std::vector<uint8_t> rgba(size_t(size) * size_t(size) * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            double u = (x + 0.5) / size * 2 - 1, v = 1 - (y + 0.5) / size * 2;
            auto [light, alpha] = shade(u, v);
            uint8_t* p = &rgba[(size_t(y) * size_t(size) + size_t(x)) * 4];
            p[0] = p[1] = p[2] = uint8_t(std::lround(std::clamp(light, 0.0, 1.0) * 255));
            p[3] = uint8_t(std::lround(std::clamp(alpha, 0.0, 1.0) * 255));
        }
    return tools::writePng(path, size, size, rgba);
}

double smooth(double edge0, double edge1, double x) {
    double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: particles OUT_DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    bool ok = true;

    // A soft round glow: the general spark of fireworks.
    ok &= draw(dir + "/dot.png", 32, [](double u, double v) {
        double r = std::sqrt(u * u + v * v);
        return std::pair{1.0, std::exp(-r * r * 5.0) * (1 - smooth(0.85, 1.0, r))};
    });

    // A four-pointed star with a hot core: the bursts.
    ok &= draw(dir + "/spark.png", 32, [](double u, double v) {
        double r = std::sqrt(u * u + v * v);
        double core = std::exp(-r * r * 18.0);
        double rays = std::exp(-std::fabs(u) * 14.0) * std::exp(-std::fabs(v) * 2.5) +
                      std::exp(-std::fabs(v) * 14.0) * std::exp(-std::fabs(u) * 2.5);
        return std::pair{1.0, std::min(1.0, core + 0.8 * rays) * (1 - smooth(0.9, 1.0, r))};
    });

    // A lumpy puff with darker folds: smoke and foam.
    ok &= draw(dir + "/smoke.png", 64, [](double u, double v) {
        double r = std::sqrt(u * u + v * v);
        double n = 0.55 * valueNoise(u * 3 + 7, v * 3 + 3, 1) + 0.3 * valueNoise(u * 6 + 1, v * 6 + 9, 2) +
                   0.15 * valueNoise(u * 12, v * 12, 3);
        double body = 1 - smooth(0.35 + 0.4 * n, 1.0, r);
        return std::pair{0.75 + 0.25 * n, body * (0.55 + 0.45 * n)};
    });

    // A flame tongue: a round belly at the bottom drawn out to a point at the top.
    ok &= draw(dir + "/flame.png", 64, [](double u, double v) {
        const double belly = 0.55, centre = -0.3;
        double width = v > centre ? belly * std::sqrt(std::clamp((1.0 - v) / (1.0 - centre), 0.0, 1.0))
                                  : std::sqrt(std::max(0.0, belly * belly - (v - centre) * (v - centre)));
        double across = std::fabs(u) / std::max(width, 1e-3);
        double a = std::exp(-across * across * 2.5) * (1 - smooth(0.6, 1.0, v)) * smooth(-0.9, -0.55, v);
        return std::pair{1.0, a};
    });

    // A water drop with a bright rim on one side.
    ok &= draw(dir + "/drop.png", 16, [](double u, double v) {
        double r = std::sqrt(u * u + v * v);
        double highlight = std::exp(-((u + 0.35) * (u + 0.35) + (v - 0.35) * (v - 0.35)) * 12);
        return std::pair{0.8 + 0.2 * highlight, 1 - smooth(0.6, 0.95, r)};
    });

    if (!ok) return 1;
    std::printf("particles: 5 pictures in %s\n", dir.c_str());
    return 0;
}
