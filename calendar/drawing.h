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
// The wallpaper of the photo theme (the user's own picture, where there is
// one) and of the sunrise theme, stretched over a w by h canvas; the other
// themes have none.
void draw_wallpaper(platform::Group& view, const std::string& image_folder, double w, double h);

// The double-tap setting's count of a cell's or button's presses: a press
// is the second when it follows one on the same cell (0 for the button row
// of the month calendar, -1 for the second older calendar's) within 500 ms.
// With the setting on, only the end of a second press acts.
struct DoubleTap {
    int last_cday = 0;
    double last_press = 0;
    bool second = false;

    void began(int cday, double time);
    // True for the end of a touch that the setting lets act.
    bool acts() const;
};

platform::TextPtr bold_text(platform::Group* parent, const std::string& text, double size,
                            const platform::Rgba& colour,
                            platform::TextAlign align = platform::TextAlign::left, double width = 0);

} // namespace calendar
