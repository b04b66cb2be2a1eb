/*
 * The core library's start state for tests: one call that a test fixture
 * makes instead of resetting the library's singletons one by one (each
 * library has one such function).
 */
#pragma once

namespace core {

// Closes the database connection and puts the store (change flag 0), the
// preference mirrors, the run-time globals, the theme colours, the service
// table, the link to the shell, the backup hooks and the backup transport
// back to their start state.
void reset_for_tests();

} // namespace core
