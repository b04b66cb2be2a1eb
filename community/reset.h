/*
 * The community's start state for tests: one call that a test fixture makes instead
 * of resetting the library's singletons one by one (each library has one
 * such function).
 */
#pragma once

namespace community {

// Forgets the account's callbacks and the key kept in memory, removes the
// installed host and reads its settings afresh when next asked.
void reset_for_tests();

} // namespace community
