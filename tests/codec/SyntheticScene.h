#pragma once
// A camera-like scene for codec tests and benchmarks: gradients, a bright square, a disc and
// sensor noise (sigma 2.5). The seed changes the noise and the blue of the background.

#include "platform/codec/kelvadi.h"

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace codecfix {

inline kelvadi::Planes Scene(int w, int h, bool colour, unsigned seed = 1) {
    std::mt19937 gen(seed);
    std::normal_distribution<double> noise(0.0, 2.5);
    std::vector<uint8_t> bgr(static_cast<size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            double r = 40 + 150.0 * x / w, g = 60 + 120.0 * y / h, b = 90 + (seed % 7) * 10;
            if (x > w / 4 && x < w / 2 && y > h / 4 && y < h / 2) {
                r = g = b = 220;
            }
            const double dx = x - 0.7 * w, dy = y - 0.6 * h;
            if (dx * dx + dy * dy < 0.02 * w * h) {
                r = 200, g = 40, b = 30;
            }
            uint8_t* p = &bgr[(static_cast<size_t>(y) * w + x) * 3];
            const double n = noise(gen);
            p[0] = static_cast<uint8_t>(std::clamp(b + n, 0.0, 255.0));
            p[1] = static_cast<uint8_t>(std::clamp(g + n, 0.0, 255.0));
            p[2] = static_cast<uint8_t>(std::clamp(r + n, 0.0, 255.0));
        }
    }
    return kelvadi::planes_from_bgr(bgr, w, h, static_cast<size_t>(w) * 3, colour);
}

} // namespace codecfix
