/*
 * The app above the platform: what it hands the backends before launch.
 */
#pragma once

namespace app {

// Installs the app's start and query hooks into the platform: the start-up
// sequence, the scene on screen and the requests made.
void install();

} // namespace app
