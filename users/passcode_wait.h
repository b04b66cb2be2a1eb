/*
 * The wait between wrong passcodes at the lock screen. Five wrong passcodes
 * in a row are free; after that each further try must wait, 30 seconds after
 * the fifth and twice as long after each further wrong one, at most an
 * hour. The count and the time of the next allowed try are kept in a small
 * file of the documents folder, so that a restart does not end the wait;
 * the file holds no passcode, and the stored passcode itself is untouched.
 * A correct passcode or fingerprint ends the count.
 */
#pragma once

namespace users::passcode_wait {

inline constexpr int k_free_tries = 5;
inline constexpr double k_first_wait_seconds = 30;
inline constexpr double k_longest_wait_seconds = 3600;
inline constexpr const char* k_file = "passcode-wait.json";

// The wait that follows the given number of wrong passcodes in a row.
double wait_after(int failures);

// Wrong passcodes in a row so far.
int failures();

// Seconds until the next try may be made at the time now; 0 when it may be
// made at once. A clock that was set back never makes the wait longer than
// the one that the count gives.
double remaining(double now);

// Counts a wrong passcode typed at the time now and returns the wait that
// follows it (0 while the tries are free).
double record_wrong(double now);

// A correct passcode or fingerprint: the count starts again.
void record_unlock();

} // namespace users::passcode_wait
