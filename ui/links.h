/*
 * Links that a screen hands to the system, with a word where the user
 * would otherwise see nothing happen.
 */
#pragma once

#include <string>

namespace ui {

// Hands the URL to the system. In the desktop window a page that opens in
// the desktop's browser is told so, and a link that the desktop has no
// program for (a store link) is told that it cannot be opened there; on the
// phone the system's own program shows, and nothing more is said.
void open_link(const std::string& url);

} // namespace ui
