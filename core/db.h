/*
 * The app database "pelun.db" in the documents folder and the operations
 * on its four tables: day entries (`data`), preferences (`prefs`), users
 * (`users`) and intercourse entries (`multisex`). Every column but the
 * integer key `id` is untyped and every value is written and bound as text,
 * so user ids ("0", "1") and day keys compare as the texts they are. Day and
 * intercourse operations work on the rows of the active user `actuserid`.
 *
 * Every write tells its caller whether it was stored: false when the
 * database refused it (a read-only or full disk, a file that could not be
 * opened), so that a screen can say so and keep what was typed instead of
 * going on as if it had been saved. A read that finds nothing returns its
 * fallback. Every write marks the change flag `anychangebeforeautobackup`
 * that the automatic backup looks at, except storing "!ri!" or "!re!" and
 * deleting "!li!".
 *
 * A "pelun.db" that is not a database, or is damaged, is never deleted or
 * overwritten: it is moved aside under a name with the time in it, a fresh
 * database takes its place, and a notice waits for the app shell to tell the
 * user once.
 */
#pragma once

#include "core/sqlite.h"
#include "core/value.h"
#include "platform/device/files.h"

#include <optional>
#include <string>
#include <string_view>

namespace core {

// A damaged database file that was found when the database was opened.
struct DamagedDatabase {
    bool pending = false; // the user has not been told yet
    bool moved = false;   // the file was moved aside (else it is untouched and unused)
    std::string original; // full path of "pelun.db"
    std::string moved_to; // full path of the file kept aside
};

struct Store {
    // The open connection to "pelun.db" (the module value `db`). Screens run
    // their own read queries through it, with bound parameters.
    sql::Connection db;
    // The change flag for the automatic backup: 0 at start, 1 after a counted write.
    int anychangebeforeautobackup = 0;
    DamagedDatabase damaged;
    // Another program held "pelun.db" locked when it was opened: the
    // connection stays closed for this run, so that no read waits for the
    // lock and nothing is written beside the other program.
    bool held_elsewhere = false;
};

Store& store();
// The open connection, for the screens' own queries.
inline sql::Connection& db() {
    return store().db;
}

// The full path of "pelun.db".
std::string database_path();

// What made the latest failed call on the open connection fail, in the terms
// a user can be told (a full disk, a file or folder the app may not write).
platform::FileFault db_write_fault();

// Hands over the notice of a damaged database once: the first call after
// the damage was found returns it, later calls return nothing.
std::optional<DamagedDatabase> take_damaged_database_notice();
// Checks the open diary in full and, when it is sound and settled, notes its
// digest, so that the next opening of the same bytes needs no check. Runs
// by itself when the process ends normally.
void note_sound_diary();

// Database life cycle.
// Opens (creating when missing) "pelun.db" and creates the missing tables;
// unless noDefaults is "yes" it adds the device-wide active user "1" and the
// user "Default User" when they are missing.
// deleteFirst "1" replaces "pelun.db" by a new, empty database instead. The
// new file is made beside the old one and then takes its name in one step,
// so the diary is never left without a database: when the old file cannot
// be replaced (a read-only folder, a file the system protects), it stays as
// it was and open, and the call returns false.
[[nodiscard]] bool newdb(std::string_view deleteFirst = "0", std::string_view noDefaults = "");
// Deletes every day entry of every user.
[[nodiscard]] bool cleandb();

// Users.
std::string db_getusername(const TextValue& userId);
std::string db_getactualuserid();
[[nodiscard]] bool db_setactualuserid(const TextValue& userId);
// The id of the new user; 0 when it could not be stored.
[[nodiscard]] long long db_insertUser(const std::string& name);
long long db_existsUsername(const std::string& name);
[[nodiscard]] bool db_renameUser(const TextValue& userId, const std::string& name);
[[nodiscard]] bool db_deleteUser(const TextValue& userId);

// Day entries of the active user.
int db_ifset(const TextValue& day, const TextValue& kind);
int db_ifdaydata(const TextValue& day);
std::optional<std::string> db_getvalue(const TextValue& day, const TextValue& kind);
std::string db_getvalue(const TextValue& day, const TextValue& kind, const TextValue& fallback);
[[nodiscard]] bool db_insert(const TextValue& day, const TextValue& kind, const TextValue& value);
[[nodiscard]] bool db_delete(const TextValue& day, const TextValue& kind);
std::string db_getoldestdate(const TextValue& fallback);
std::string db_templowhigh(const TextValue& which);
std::string db_weightlowhigh(const TextValue& which);
std::string db_templatest(const TextValue& day);
std::string db_weightlatest(const TextValue& day);

// Intercourse entries. isUpdate 1: the row with that id gets the values (its
// day too unless day is ""); otherwise a new row of the active user.
[[nodiscard]] bool db_insert_multisex(const TextValue& day, const TextValue& comment,
                                      const TextValue& isProtected, const TextValue& orgasm,
                                      const TextValue& length, const TextValue& other, int isUpdate = 0,
                                      const TextValue& id = 0);
[[nodiscard]] bool db_deletemultisex(const TextValue& day, const TextValue& id);
long long db_count_multisex(const TextValue& day);

// Preferences: userId 0 (or "0") for device-wide values, else a user id.
int db_ifsetpref(const TextValue& userId, const TextValue& key);
std::string db_getvaluepref(const TextValue& userId, const TextValue& key, const TextValue& fallback);
std::optional<std::string> db_getvaluepref(const TextValue& userId, const TextValue& key);
[[nodiscard]] bool db_insertpref(const TextValue& userId, const TextValue& key, const TextValue& value);
[[nodiscard]] bool db_deletepref(const TextValue& userId, const TextValue& key);

// Sets the change flag (every counted write does).
void mark_user_data_changed();

// Takes the answer of a write whose value only records when something was
// last shown, asked, counted or changed (an ad, a pop-up, a notice, the
// backup's change flag): a refused write lets it come again sooner, and
// nothing the user entered or chose is lost, so the user is not told.
inline void bookkeeping(bool stored) {
    (void)stored;
}

} // namespace core
