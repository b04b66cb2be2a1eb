/*
 * Where a link that the app hands to the system ends up. The phone (the
 * headless app stands in for it) has a program for every link the app
 * makes: its browser, its mail app and its store. The desktop window hands
 * http, https and mailto links to the desktop's own programs and has none
 * for any other scheme, such as a store link (market://).
 */
#pragma once

#include <optional>
#include <string>

namespace platform::native {

enum class UrlTarget { phone, desktop_program, nothing };
UrlTarget url_target(const std::string& url);

// True when links are handed on as the desktop window does: in a run on the
// real clock, unless set otherwise (tests of the desktop's behaviour set it
// on; nothing brings back the rule of the clock).
bool desktop_links();
void set_desktop_links(std::optional<bool> on);

} // namespace platform::native
