/*
 * The start-up error guard: until the logger takes over, an unhandled error
 * leaves the breadcrumb "main unhandled error", is written as a debug line
 * and counts as handled, so the app goes on. The logger removes the guard
 * when file logging starts and registers it again when it stops.
 */
#pragma once

namespace app {

void install_startup_error_guard();
void remove_startup_error_guard();
bool startup_error_guard_installed();

} // namespace app
