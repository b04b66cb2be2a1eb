/*
 * The wait between wrong passcodes at the lock screen. Five wrong passcodes
 * in a row are free; after that each further try must wait, 30 seconds after
 * the fifth and twice as long after each further wrong one, at most an
 * hour. A correct passcode or fingerprint ends the count.
 *
 * The wait counts in the app's own running time (the runtime's monotonic
 * clock), never in the device's clock, so setting the clock on ends
 * nothing. The count and the time still to wait are kept in the app's
 * database, where the passcode itself is kept, in a table of their own
 * that no backup carries and no restore replaces; a new start of the app
 * waits what was left, however long it was away. The record is written
 * with its table at the first look at the lock and never removed, so a
 * record that is damaged, or missing from its table, or that was changed
 * while wrong tries were counted, means the longest wait: no edit
 * shortens a wait. The record holds no passcode.
 *
 * Earlier versions kept the count in "passcode-wait.json" in the documents
 * folder: a start that finds no record takes that file over once and
 * removes it.
 */
#pragma once

namespace users::passcode_wait {

inline constexpr int k_free_tries = 5;
inline constexpr double k_first_wait_seconds = 30;
inline constexpr double k_longest_wait_seconds = 3600;
inline constexpr const char* k_table = "passcodewait";
inline constexpr const char* k_file = "passcode-wait.json";

// The wait that follows the given number of wrong passcodes in a row.
double wait_after(int failures);

// Wrong passcodes in a row so far.
int failures();

// Seconds until the next try may be made; 0 when it may be made at once.
// While a wait runs, the time still to wait is kept for the next start.
double remaining();

// Counts a wrong passcode and returns the wait that follows it (0 while
// the tries are free).
double record_wrong();

// A correct passcode or fingerprint: the count starts again.
void record_unlock();

// Forgets what this run of the app knows, as a new start does (the record
// stays); tests use it between runs in one process.
void forget_run();

} // namespace users::passcode_wait
