/*
 * The core library's start state for tests: one call that a test fixture
 * makes instead of resetting the library's singletons one by one (each
 * library has one such function).
 */
#pragma once

namespace core {

// Closes the database connection and puts the store (change flag 0), the
// preference mirrors, the run-time globals, the theme colours, the service
// table and the backup transport back to their start state, and removes the
// link to the shell and the transport's host and backup module.
void reset_for_tests();

} // namespace core
