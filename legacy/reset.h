/*
 * The older calendars' start state for tests: one call that a test fixture
 * makes instead of resetting the library's singletons one by one (each
 * library has one such function).
 */
#pragma once

namespace legacy {

// Empties the hooks that the composition root wires in (a new run, before
// the root installs them again).
void reset_for_tests();

} // namespace legacy
