/*
 * The reminders' start state for tests: one call that a test fixture makes instead
 * of resetting the library's singletons one by one (each library has one
 * such function).
 */
#pragma once

namespace reminders {

// Closes the reminders' pop-ups, forgets the partner reminder layer and
// reads the partner layer's build settings afresh when next asked.
void reset_for_tests();

} // namespace reminders
