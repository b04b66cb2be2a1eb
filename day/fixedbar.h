/*
 * The title bar of the day scenes that keep the classic pictures whatever
 * the theme: the bar picture "graphics/theme0/navBar.png" at two and a half
 * times its size, a white bold title and fixed pictures for the back and
 * trash controls. The older day screen, the pregnancy-week page and the
 * temperature picker variant draw it instead of the theme's bar.
 */
#pragma once

#include "platform/display/display.h"

#include <functional>
#include <string>

namespace day {

struct FixedBarOptions {
    std::string title;
    std::string backImage; // at the left end
    std::function<void()> onBack;
    std::string trashImage; // at the right end; none when empty
    std::function<void()> onTrash;
    // A tap on the bar itself; without one the bar swallows the tap.
    std::function<void()> onBarTap;
};

struct FixedBar {
    platform::GroupPtr bar;
    platform::TextPtr title;
    platform::GroupPtr back;
    platform::GroupPtr trash;
};

FixedBar add_fixed_bar(platform::Group& view, const FixedBarOptions& options);

} // namespace day
