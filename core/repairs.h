/*
 * Repairs of stored data that run at every start and after every restore,
 * so that data written by older versions of the app reach the current model:
 * the old single intercourse flag "!hs!" of a day becomes intercourse entries,
 * and day keys whose month or day is "00" get "01" there. Both are
 * idempotent: a second run changes nothing.
 *
 * The search for malformed day keys reads every row of the diary, so the
 * start-up runs it only when it can find something: when the database was
 * written by an older version (its schema version is below the repaired
 * one) or the last run did not end cleanly (its run mark is still there).
 */
#pragma once

#include <string>

namespace core {

// Turns the active user's "!hs!" flags into intercourse entries and deletes them.
void db_convertSingleToMultiSex();
// Repairs the malformed day keys: day entries of the active user, intercourse
// entries of every user (by id).
void db_removeInvalidDates();

// Whether the start-up must look for malformed day keys (see above).
bool startup_repairs_due();
// Records that the database holds no malformed day keys any more.
void note_repaired();
// Marks this run as running until the process ends normally; a run that
// crashes or is killed leaves the mark for the next start to find.
void mark_run_started();

// The repaired form of a day key: a "00" month or day becomes "01"; the year
// never changes. Keys without such a part come back unchanged.
std::string repaired_day_key(const std::string& key);

} // namespace core
