/*
 * The settings screens' start state for tests: one call that a test fixture
 * makes instead of resetting the library's singletons one by one (each
 * library has one such function). It has a name of its own because
 * reset.h is the reset screen's.
 */
#pragma once

namespace settings {

// Puts the values that the theme screens hand each other back to their
// start (a new run).
void reset_for_tests();

} // namespace settings
