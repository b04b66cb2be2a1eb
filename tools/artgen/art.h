/*
 * What the generator's drawing functions share: the job of one picture (its
 * file, pixel size and look) and the drawing entry points of icons.cpp and
 * scenery.cpp. A drawing function gets the pen and the picture's box in
 * design units: the longer side of every picture is 100 units long.
 */
#pragma once

#include "canvas.h"

#include <string>

namespace artgen {

struct Job {
    std::string path;   // relative to the resource folder
    std::string folder; // "graphics/theme0", "graphics/theme50/moonphases", "" for the top level
    std::string name;   // file name without the extension
    int width = 0, height = 0;
    Look look = Look::Classic;
};

struct Box {
    double w = 100, h = 100;
    double cx() const { return w / 2; }
    double cy() const { return h / 2; }
    double small() const { return w < h ? w : h; }
};

// A rectangle in design units.
struct Rect {
    double x = 0, y = 0, w = 0, h = 0;
};
// The largest rectangle of the given width/height ratio inside r, centred,
// after a margin of the given share of the smaller side.
Rect fit(Rect r, double aspect, double margin = 0.06);
inline Rect whole(Box b) {
    return {0, 0, b.w, b.h};
}

// Draws an icon or control picture; false when the name is not one of them.
bool draw_icon(const Job& job, Canvas& canvas);
// Draws a background, bar, wheel or other large picture; false when unknown.
bool draw_scenery(const Job& job, Canvas& canvas);

// The palette of the flat modern look, shared with the app's theme colours.
namespace flat {
constexpr Colour white = rgb(251, 251, 251);
constexpr Colour blue = rgb(85, 135, 162);
constexpr Colour dark_blue = rgb(55, 105, 132);
constexpr Colour light_blue = rgb(126, 195, 208);
constexpr Colour cyan = rgb(151, 213, 224);
constexpr Colour yellow = rgb(246, 210, 88);
constexpr Colour dark_yellow = rgb(236, 180, 58);
constexpr Colour light_brown = rgb(209, 175, 148);
constexpr Colour brown = rgb(158, 96, 67);
constexpr Colour dark_brown = rgb(73, 53, 48);
constexpr Colour green = rgb(70, 155, 16);
constexpr Colour pink = rgb(255, 141, 141);
constexpr Colour cerise = rgb(155, 4, 126);
constexpr Colour darkest_grey = rgb(128, 128, 128);
constexpr Colour dark_grey = rgb(179, 179, 179);
constexpr Colour grey = rgb(213, 213, 213);
constexpr Colour light_grey = rgb(243, 243, 243);
constexpr Colour olive = rgb(236, 230, 187);
constexpr Colour peach = rgb(239, 206, 197);
} // namespace flat

// The colours of the classic look.
namespace classic {
constexpr Colour red = rgb(212, 36, 58);
constexpr Colour heart = rgb(226, 48, 92);
constexpr Colour rose = rgb(236, 120, 150);
constexpr Colour blue = rgb(52, 120, 210);
constexpr Colour sky = rgb(120, 190, 240);
constexpr Colour green = rgb(70, 170, 80);
constexpr Colour yellow = rgb(246, 196, 48);
constexpr Colour orange = rgb(240, 140, 40);
constexpr Colour purple = rgb(150, 80, 200);
constexpr Colour teal = rgb(30, 170, 170);
constexpr Colour cream = rgb(252, 236, 180);
constexpr Colour paper = rgb(250, 240, 200);
constexpr Colour ink = rgb(60, 40, 40);
constexpr Colour grey = rgb(150, 150, 150);
constexpr Colour dark = rgb(45, 45, 50);
constexpr Colour white = rgb(255, 255, 255);
} // namespace classic

} // namespace artgen
