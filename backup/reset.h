/*
 * The backup module's start state for tests: one call that a test fixture makes instead
 * of resetting the library's singletons one by one (each library has one
 * such function).
 */
#pragma once

namespace backup {

// Forgets the backup file the module holds, what it passed on and the
// restore's observer.
void reset_for_tests();

} // namespace backup
