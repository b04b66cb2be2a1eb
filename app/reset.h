/*
 * The app shell's start state for tests: one call that a test fixture makes
 * instead of resetting the shell's singletons one by one (each library has
 * one such function).
 */
#pragma once

namespace app {

// Forgets a run (the start-up's listeners and parts, the scene manager, the
// run-time state) and the installed shell and configuration hosts, and puts the server
// configuration, the logger and the analytics clients back to their start
// state.
void reset_for_tests();

} // namespace app
