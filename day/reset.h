/*
 * The day screens' start state for tests: one call that a test fixture makes instead
 * of resetting the library's singletons one by one (each library has one
 * such function).
 */
#pragma once

namespace day {

// Puts the values the day screens hand to each other and the storage
// permission check back to their start state.
void reset_for_tests();

} // namespace day
