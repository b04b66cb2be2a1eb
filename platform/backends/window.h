/*
 * The desktop backend: an SDL window that shows the device's screen scaled
 * to fit, takes the mouse as a finger and a few keys as the phone's keys,
 * and runs the app on the real clock.
 */
#pragma once

#include <string>

namespace platform {

// False, with a message that says how to run headless instead, when there is
// no display to open a window on.
bool window_available(std::string& why);

// Opens the window and runs the loop until the window is closed or the app
// leaves. Returns the exit status.
int run_window();

} // namespace platform
