/*
 * Small drawing helpers that the calendar's screens share: colours with
 * another opacity, a solid tint, a place by the top-left corner and the
 * bold texts of the pages.
 */
#pragma once

#include "platform/display/display.h"

#include <string>

namespace calendar {

inline platform::Rgba with_alpha(platform::Rgba c, double a) {
    c.a = a;
    return c;
}

inline void tint(platform::DisplayObject& obj, const platform::Rgba& c) {
    obj.fill = platform::Paint::solid(c);
}

// Puts an object's top-left corner at (left, top).
template <typename T> void place_top_left(T& obj, double left, double top) {
    obj->anchorX = 0;
    obj->anchorY = 0;
    obj->x = left;
    obj->y = top;
}

// A text in the app's bold system font and a colour.
platform::TextPtr bold_text(platform::Group* parent, const std::string& text, double size,
                            const platform::Rgba& colour,
                            platform::TextAlign align = platform::TextAlign::left, double width = 0);

} // namespace calendar
