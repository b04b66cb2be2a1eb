/*
 * The shared look of the value joystick and the slider.
 */
#include "ui/knoblook.h"

#include "platform/render/render.h"
#include "ui/kit.h"

namespace ui {

using namespace platform;

// The arrows are not tied to the knob by the display, so this has to be called after each direct
// change of its position. They stand one knob width to the left of its centre.
void KnobLook::place_arrows() {
    double x = knob->x - knob->width();
    upper_arrow->x = x;
    lower_arrow->x = x;
    upper_arrow->y = upper_arrow_y(knob->y);
    lower_arrow->y = lower_arrow_y(knob->y);
}

namespace {

// A label wins over an icon when both are given. With neither there is no mark and the result is
// null, so the marks of a finished look must be checked before use.
ObjectPtr end_mark(Group& group, const std::string& label, const std::string& icon, double icon_w,
                   double icon_h, double x, double y) {
    ObjectPtr mark;
    if (!label.empty()) {
        TextOptions t;
        t.text = label;
        t.font = system_font;
        t.fontSize = 50;
        mark = Display::newText(&group, t);
    } else if (!icon.empty()) {
        auto img = Display::newImageRect(&group, theme50_folder() + icon, Folder::Resource, icon_w, icon_h);
        // Only the picture needs the correction for the stretched canvas; a text mark keeps its
        // scale.
        img->yScale = unstretch_scale();
        mark = img;
    } else {
        return nullptr;
    }
    fill_with(*mark, derir().sliderMinMaxText);
    // Anchored at the left edge, so marks of different widths line up on the side facing the knob.
    mark->anchorX = 0;
    mark->x = x;
    mark->y = y;
    return mark;
}

} // namespace

KnobLook build_knob_look(Group& group, double width, double height, double knob_y, const EndMarks& marks) {
    KnobLook look;
    // The track is centred on the group's origin, so the knob's y runs from minus half the height
    // to plus half, the same range to which the joystick clamps it.
    look.track = Display::newRect(&group, -width / 2, -height / 2, width, height);
    fill_with(*look.track, derir().sliderLineBG);

    // Knob and outline grow with the track: a width of 10 gives a radius of 60 and an outline of
    // 10.
    look.knob = Display::newCircle(&group, 0, knob_y, 6 * width);
    look.knob->strokeWidth = width;
    fill_with(*look.knob, derir().sliderDotFill);
    look.knob->stroke = rgba(derir().sliderDotStroke);
    look.knob->yScale = unstretch_scale();

    auto arrow = [&](double rotation) {
        auto img = Display::newImageRect(&group, theme50_folder() + "cal_arrow.png", Folder::Resource,
                                         KnobLook::arrow_w, KnobLook::arrow_h);
        fill_with(*img, derir().sliderArrows);
        // The arrows are turned by a quarter, which puts the picture's own x axis upright on the
        // screen. That is why the vertical correction goes to xScale here and to yScale on the
        // knob.
        img->xScale = unstretch_scale();
        img->rotation = rotation;
        return img;
    };
    look.upper_arrow = arrow(90);
    look.lower_arrow = arrow(-90);
    // Needs the knob and both arrows in place; it puts the arrows beside the starting position,
    // which need not be the centre.
    look.place_arrows();

    // The marks start one knob width to the right of the centre, opposite the arrows, so the knob
    // can pass them at either end of the track.
    double mark_x = look.knob->x + look.knob->width();
    look.top_mark =
        end_mark(group, marks.topString, marks.topIcon, marks.topIconW, marks.topIconH, mark_x, -height / 2);
    look.bottom_mark = end_mark(group, marks.bottomStr, marks.bottomIcon, marks.bottomIconW,
                                marks.bottomIconH, mark_x, height / 2);
    return look;
}

} // namespace ui
