/*
 * The title of the onboarding screens under the flat modern theme: the
 * navigation bar is made with the title and hidden, and its title text sits
 * on a plate over the left third of the bar. These screens have no way back,
 * so the plate carries no back arrow.
 */
#pragma once

#include "platform/display/display.h"

#include <functional>
#include <string>

namespace community {

struct TitlePlate {
    platform::ObjectPtr bar; // the hidden navigation bar
    platform::ShapePtr plate;
    platform::TextPtr title;
};

// Adds the hidden bar, the plate and the title to the group.
TitlePlate add_title_plate(platform::Group& view, const std::string& title);

// A touch handler that acts when a touch ends on the object and swallows
// every phase of the touches it gets.
void on_release(platform::DisplayObject& object, std::function<void()> action);

} // namespace community
