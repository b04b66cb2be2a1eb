/*
 * What the settings screens draw alike: the banner strip at the foot of the
 * list screens, subtitles shortened to the room they have, the image folder
 * of the look in force and the resume rule of the screens that rebuild
 * themselves after a restore from the app's server.
 */
#pragma once

#include "platform/display/display.h"

#include <string>

namespace settings {

// True in the flat modern look (theme 50).
bool modern();
// "graphics/theme50/" in the modern look, "graphics/theme0/" in the others.
std::string image_folder();
// The icon of a row: the modern look's file where the two looks differ.
std::string look_image(const std::string& classic, const std::string& modern_file);

// The strip of the banner's height at the bottom of the visible area that
// keeps the place of the banner ad; the classic looks show the faint ad
// placeholder on it.
void add_banner_strip(platform::Group& view);

// Shortens a text from its end, one character at a time, until it is no
// wider than room, and then ends it in "...". A text that fits stays whole.
void shorten_to_fit(platform::TextObject& text, double room);

} // namespace settings
