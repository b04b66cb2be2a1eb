/*
 * The app above the platform: what it hands the backends before launch.
 */
#pragma once

namespace app {

// Installs the app's start and query hooks into the platform. Where the app
// shell has installed nothing yet, a plain start screen stands in.
void install();

} // namespace app
