/*
 * The title bar across the top of a screen (`navbar`) and the back button
 * of the flat modern theme (`backButton`). Under the modern theme the bar is
 * a flat rectangle in the page colour; under every other theme it is the
 * theme's bar picture as an image button. The title sits centred on it.
 */
#pragma once

#include "core/theme.h"
#include "platform/display/display.h"

#include <functional>
#include <optional>
#include <string>

namespace ui {

// What the bar's tap handler gets: where the touch ended and on what.
struct NavTap {
    double x = 0, y = 0;
    platform::ObjectPtr target;
};
using NavTapHandler = std::function<void(const NavTap&)>;

namespace navbar {

struct Bar {
    platform::ObjectPtr bar;
    platform::TextPtr title;
};

// navbar.new: adds the bar and then the title to group. Without a handler the
// bar still swallows touches and does nothing.
Bar create(platform::Group& group, const std::string& title, NavTapHandler on_tap = {});

// The older bar that a few screens keep in every theme, the modern one
// included: the theme's bar picture as an image button ("title bar") whose
// release runs on_bar, the title on it in font, in the bar's size and
// colour ("title"), and the theme's back picture ("back") 60 in from the visible
// left edge on the bar's middle, whose release runs on_back.
struct ClassicBar {
    platform::GroupPtr bar;
    platform::TextPtr title;
    platform::GroupPtr back;
};
// What a screen with an older bar of its own changes on it: the bar picture
// and its size on screen (the picture's own size 2.5 times when zero), the
// title's size (the bar's own when zero) and colour (the theme's bar text
// colour when unset), and the back picture; empty names keep the theme's.
struct ClassicLook {
    std::string bar_image;
    double bar_width = 0, bar_height = 0;
    double title_size = 0;
    std::optional<core::Colour> title_colour;
    std::string back_image;
};
ClassicBar create_classic(platform::Group& group, const std::string& title, const std::string& font,
                          std::function<bool(const platform::TouchEvent&)> on_bar,
                          std::function<bool(const platform::TouchEvent&)> on_back,
                          const ClassicLook& look = {});

// The title's text size: 32 x (pixel height / pixel width / 1.5) x unStretchScale.
double title_size();

// The add control at the right end of the bar: a large "+" in font and
// colour under the modern theme, the theme's list add button otherwise.
// Named "add"; its release runs on_add.
void add_button(platform::Group& group, const std::string& font, const core::Colour& colour,
                std::function<void()> on_add);

} // namespace navbar

namespace backButton {

// backButton.new: an arrow 10 right of and 5 below the anchor's top-left
// corner, and an invisible hit area over the anchor's area on screen whose
// release runs on_release. Sets the kit's backBtn to the arrow.
void create(platform::Group& group, const platform::DisplayObject& anchor,
            std::function<void(const platform::TouchEvent&)> on_release);

// "graphics/theme50/cal_arrow.png"
std::string arrow_image();

} // namespace backButton

} // namespace ui
