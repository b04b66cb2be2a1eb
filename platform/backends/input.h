/*
 * What both backends send into the app besides touches: keys, system events
 * and turns of the device. The headless driver and the desktop window use
 * these same functions, so a script and a person at the window reach the app
 * through the same doors.
 */
#pragma once

#include <string>

namespace platform {

// Dispatches a "key" event with keyName and phase ("down" or "up"); true when
// a listener handled it.
bool send_key(const std::string& key_name, const char* phase);

// True when an unhandled key has the platform's default of leaving the app
// (the back key of phones that have one).
bool key_leaves_app(const std::string& key_name);

// Dispatches a "system" event of the given type, such as "applicationSuspend".
void send_system(const char* type);

// Turns the device: swaps the screen's pixel size when the turn changes
// between portrait and landscape, then dispatches "orientation" (type and
// delta in degrees) and "resize".
void rotate_screen(const std::string& orientation);

bool is_landscape(const std::string& orientation);

} // namespace platform
