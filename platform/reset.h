/*
 * The platform layer's start state for tests. Each library has one such
 * function, so that a test fixture starts and ends a test with one call per
 * library instead of resetting its singletons one by one.
 */
#pragma once

namespace platform {

// Empties the stage, closes the native views and alerts, and puts the
// notifications, the photo picker, the location state, the vendor SDK
// stand-ins and the request log back to their start state. What takes a
// value (the clock, the device profile, the folders, the server address,
// the interface language) the fixture sets itself.
void reset_for_tests();

} // namespace platform
