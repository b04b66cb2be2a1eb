/*
 * The backup screens' start state for tests: one call that a test fixture makes instead
 * of resetting the library's singletons one by one (each library has one
 * such function).
 */
#pragma once

namespace backup::screens {

// Puts the values the backup screens hand to each other, the e-mail pop-up
// and the Dropbox globals back to their start state, and removes the
// installed host.
void reset_for_tests();

} // namespace backup::screens
