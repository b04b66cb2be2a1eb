/*
 * Draws the picture that the photo scenario hands to the photo picker: a
 * small JPEG of a sky from blue to orange, a yellow sun and a green strip of
 * ground, 240 x 320 pixels. It is made at build time, so the repository
 * holds no binary test picture.
 *   scenario_testphoto FILE
 */
#include "platform/render/render.h"

#include <cmath>
#include <cstdint>
#include <iostream>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: scenario_testphoto FILE\n";
        return 2;
    }
    const int w = 240, h = 320;
    platform::Pixmap pm;
    pm.width = w;
    pm.height = h;
    pm.pixels.resize(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const double t = static_cast<double>(y) / h;
            std::uint32_t r = static_cast<std::uint32_t>(40 + 200 * t);
            std::uint32_t g = static_cast<std::uint32_t>(90 + 60 * t);
            std::uint32_t b = static_cast<std::uint32_t>(200 - 150 * t);
            if (std::hypot(x - w * 0.7, y - h * 0.3) < w * 0.15)
                r = 250, g = 220, b = 40;
            if (y > h * 0.8)
                r = 50, g = 150, b = 60;
            pm.pixels[static_cast<std::size_t>(y) * w + x] = 0xff000000u | (r << 16) | (g << 8) | b;
        }
    }
    if (!platform::write_image(pm, argv[1], platform::ImageFormat::jpeg)) {
        std::cerr << "scenario_testphoto: cannot write " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
