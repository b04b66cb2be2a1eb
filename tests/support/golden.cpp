/*
 * Golden pictures (see golden.h).
 */
#include "support/golden.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>

namespace testsupport {

namespace {

// Compares two pictures pixel by pixel and fails the running test when they drift too far apart.
// Each pixel is first turned back into plain colour, then its largest channel difference feeds two
// figures that are judged after the loop. In update mode the new picture is written first and then
// read back through the same checks.
struct Rgb {
    int r = 0, g = 0, b = 0;
};

// The unpremultiplied colour of one pixel.
Rgb colour_at(const platform::Pixmap& pm, int x, int y) {
    const std::uint32_t p = pm.pixels[std::size_t(y) * pm.width + x];
    const int a = int(p >> 24);
    // With alpha 128, a stored channel of 64 gives 127.5, rounded to 128; alpha 0 gives 0 instead
    // of a division by zero.
    auto un = [a](std::uint32_t c) { return a ? int(std::lround(c * 255.0 / a)) : 0; };
    return {un((p >> 16) & 0xff), un((p >> 8) & 0xff), un(p & 0xff)};
}

} // namespace

void expect_close_to_golden(const platform::Pixmap& got, const std::string& golden_path) {
    if (const char* update = std::getenv("PELUN_UPDATE_GOLDEN"); update && std::string(update) == "1") {
        std::filesystem::create_directories(std::filesystem::path(golden_path).parent_path());
        ASSERT_TRUE(platform::write_image(got, golden_path, platform::ImageFormat::png));
    }
    const platform::Pixmap want = platform::read_image(golden_path);
    ASSERT_FALSE(want.pixels.empty())
        << "no golden picture at " << golden_path << " (run with PELUN_UPDATE_GOLDEN=1 to write it)";
    // The loop indexes both pictures with the same x and y, so unequal sizes must end the function
    // here.
    ASSERT_EQ(got.width, want.width);
    ASSERT_EQ(got.height, want.height);
    long long differing = 0;
    double total = 0;
    for (int y = 0; y < got.height; ++y)
        for (int x = 0; x < got.width; ++x) {
            const Rgb a = colour_at(got, x, y), b = colour_at(want, x, y);
            const int d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
            total += d;
            differing += d > 48;
        }
    const double n = double(got.width) * got.height;
    // Of 100 by 100 pixels, 39 clearly different ones pass and 40 fail; the mean below catches a
    // faint shift that stays under the per-pixel threshold.
    EXPECT_LT(differing / n, 0.004) << differing << " pixels differ clearly from " << golden_path;
    EXPECT_LT(total / n, 1.5) << golden_path;
}

} // namespace testsupport
