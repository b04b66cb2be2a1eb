/*
 * The ad subsystem's start state for tests: one call that a test fixture
 * makes instead of resetting the subsystem's singletons one by one (each
 * library has one such function).
 */
#pragma once

namespace ads {

// Drops every manager, web view and value of the subsystem and removes the
// installed host (a new run).
void reset_for_tests();

} // namespace ads
