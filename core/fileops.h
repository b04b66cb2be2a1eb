/*
 * Small file and network operations that several screens share: a picture
 * of the screen saved as a JPEG file, the removal of the temporary backup
 * files, the test whether a file exists, and a probe of the app's server
 * that tells the user when there is no connection. All work in the app's
 * documents folder and keep no state.
 */
#pragma once

#include <string>

namespace core {

// The backup file written for mail and uploads, and an incoming backup.
inline constexpr const char* k_backup_mail_file = "pelunbackup_email.pel";
inline constexpr const char* k_imported_file = "imported.xml";

// Captures the whole content area at the device's full resolution and saves
// it as a JPEG of quality 0.7 under fileName (relative to the documents
// folder), after making sure that the folder "Images" exists. A capture that
// cannot be saved leaves no file; nothing is reported.
void screenshot(const std::string& fileName);

// Deletes "pelunbackup_email.pel" and "imported.xml" from the documents
// folder; a missing file is no error.
void remove_backupfiles();

// Removes what an earlier run of the app left half-done in the documents
// folder (and its "Images" and "Outbox" folders), as a start does before
// anything else uses them: the temporary files of writes and downloads that
// an end of the app cut off, a new database that never took the diary's
// place, and the two backup files, the whole diary in plain text, which
// only a running screen or transfer needs. The temporary file of a write
// that another running process still makes stays.
void remove_leftovers();

// True when the documents folder holds a file of that (relative) name that
// can be opened for reading.
bool fileexists(const std::string& name);

// Sends a GET to the root of the app's server with the query a = now in
// epoch seconds. When it ends with a network error, an alert tells the user
// (`lg_chat_network`, `lg_chat_network2`, one button `lg_ok`); an answer
// with any status counts as reachable. Returns at once.
void checkforinternet();

} // namespace core
