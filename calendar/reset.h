/*
 * The month calendar's start state for tests: one call that a test fixture makes instead
 * of resetting the library's singletons one by one (each library has one
 * such function).
 */
#pragma once

namespace calendar {

// Forgets the opening chain's pending location start and removes its
// pop-ups' host.
void reset_for_tests();

} // namespace calendar
