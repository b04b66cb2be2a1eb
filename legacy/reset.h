/*
 * The older calendars' start state for tests: one call that a test fixture
 * makes instead of resetting the library's singletons one by one (each
 * library has one such function).
 */
#pragma once

namespace legacy {

// Removes the host that the composition root installs (a new run, before
// the root installs it again).
void reset_for_tests();

} // namespace legacy
