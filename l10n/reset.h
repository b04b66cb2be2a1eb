/*
 * The localisation's start state for tests: one call that a test fixture
 * makes instead of resetting the library's singletons one by one (each
 * library has one such function).
 */
#pragma once

namespace l10n {

// Forgets the language texts in force and the translated option lists.
void reset_for_tests();

} // namespace l10n
