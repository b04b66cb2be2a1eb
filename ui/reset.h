/*
 * The widget kit's start state for tests: one call that a test fixture makes
 * instead of resetting the kit's singletons one by one (each library has
 * one such function).
 */
#pragma once

namespace ui {

// Takes the touch blocker away and puts the kit's run-time values and the
// lists' scrolling state back to their start state.
void reset_for_tests();

} // namespace ui
