/*
 * The passcode lock's, the user settings' and the consent pop-ups' start
 * state for tests: one call that a test fixture makes instead of resetting
 * the library's singletons one by one (each library has one such function).
 */
#pragma once

namespace users {

// Puts settings, the pop-ups and the fingerprint service back to their
// start state (a new run), and removes the installed host.
void reset_for_tests();

} // namespace users
