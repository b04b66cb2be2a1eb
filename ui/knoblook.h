/*
 * The look that the value joystick and the slider share: a vertical track,
 * a round knob, two arrows beside the knob and optional labels or icons at
 * the two ends of the track, all in the colour roles of the flat modern
 * theme.
 */
#pragma once

#include "platform/display/display.h"

#include <string>

namespace ui {

struct EndMarks {
    std::string topString, bottomStr;
    std::string topIcon, bottomIcon;
    double topIconW = 64, topIconH = 64, bottomIconW = 64, bottomIconH = 64;
};

struct KnobLook {
    platform::ShapePtr track;
    platform::ShapePtr knob;
    platform::ImagePtr upper_arrow, lower_arrow;
    platform::ObjectPtr top_mark, bottom_mark; // label or icon, when given
    static constexpr double arrow_w = 31, arrow_h = 34.5;
    // Where the arrows stand for a knob at knob_y.
    double upper_arrow_y(double knob_y) const { return knob_y - 0.6 * arrow_h; }
    double lower_arrow_y(double knob_y) const { return knob_y + 0.6 * arrow_h; }
    void place_arrows();
};

// Builds the track, then (with with_fill) the filled bar, the knob at knob_y,
// the arrows and the end marks into group, whose origin is the track's centre.
KnobLook build_knob_look(platform::Group& group, double width, double height, double knob_y,
                         const EndMarks& marks);

} // namespace ui
