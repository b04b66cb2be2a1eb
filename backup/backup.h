/*
 * The backup module (global handle `wzbackup`): writes the whole database
 * into the XML backup file "pelunbackup_email.pel", tells whether an incoming
 * file "imported.xml" is such a backup, and replaces the database by a valid
 * one. It also reads the older Android backup form, which it adds as a new
 * user, and the theme text of the app's server, which becomes the colours of
 * the individual theme.
 *
 * An incoming file is untrusted: the reader survives any bytes, and a restore
 * builds the new database inside one transaction that replaces the old rows
 * only when it is complete, so a damaged file, a full disk or a crash half-way
 * leaves the old diary as it was.
 */
#pragma once

#include "core/backup_transport.h"
#include "core/xml.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace backup {

// What a restore takes. A file larger than a diary of many years is refused
// whole. Ids, user ids, days, kinds, keys and flags are short by nature: a
// file with a longer one is no backup of this app and is refused whole. The
// user's own texts (an entry's value such as a note, an intercourse comment,
// a setting's value, a user name) keep everything up to their bound; a
// longer one is cut there, at a character's end, and the user is told.
inline constexpr std::uintmax_t k_max_backup_file = 64u << 20;
inline constexpr std::size_t k_max_short_field = 256;
inline constexpr std::size_t k_max_text_field = core::k_restored_text_bound;

// The globals of the module that the channels read.
struct BackupState {
    // The date element of the last file that `check_imported` read.
    std::string lastreadbackup_date;
    // The user name found by the last successful `check_androidpelun`.
    std::string androidusername;
};

BackupState& state();

class BackupModule final : public core::BackupFileModule {
  public:
    // Writes "pelunbackup_email.pel"; mode "noprivatedata" writes the
    // anonymous form, any other mode writes everything. A write that fails
    // (a full disk) removes the file of an earlier write, so that no caller
    // sends that older copy in its place.
    platform::FileResult create_dbxml(std::string_view mode = "",
                                      std::string_view installation_id = {}) override;
    // 1 when "imported.xml" is a complete backup, else 0. It reads the file
    // a piece at a time and keeps no tree of it. Complete means: the end mark, every row readable (a
    // whole-number id, not used twice in its table), at least one user and the device-wide active user "!au!"
    // naming one of them. A file that fails any of these is refused whole, so a restore never installs a
    // diary without a user or loses rows on the way.
    int check_imported() override;
    // Replaces the database by the file of the last check, only when that
    // check passed and the file is unchanged since, reading it once more and
    // inserting each row as it comes, and sets the device-wide preferences given in
    // the same transaction. True when the new database is in place; false
    // (and the old database untouched) when no check passed just before, or
    // the database refused the replacement. The channels restore through
    // core::install_checked_backup, which says what to set.
    bool create_newdb(const core::DevicePrefs& set_after = {}) override;
    // The texts that the last restore or import cut to their bound, one
    // description each ("the note of 2014-01-03"); empty when nothing was cut.
    std::vector<std::string> cut_by_last_restore() const override { return m_cut; }

    // 1 when "imported.xml" is an older Android backup; keeps its tree and
    // sets the user name.
    int check_androidpelun();
    // Adds the kept older Android backup as a new user, only when the last
    // check was an Android check that passed.
    void create_newdb_fromandroid();
    // Stores the colours of a theme text for the active user, all eleven in
    // one transaction, and makes them the start colours. False, with the
    // stored colours and the start colours as they were, when the text does
    // not parse or the database refused the colours.
    bool create_newtheme(std::string_view text);

    // The number as text with exactly that many decimals.
    static std::string add_zeros(double number, int places);
    // add_zeros of celsius x 1.8 + 32 with two places.
    static std::string celsius_to_fahrenheit(double celsius);

    // Forgets the kept tree and the module globals (as when the module loads).
    void reset();

  private:
    // False (with a log line) when "imported.xml" is larger than any backup.
    bool fits_as_incoming_file() const;

    // What the last check found the kept tree to be; a restore runs only for
    // a tree that passed its own check, never for one refused later or a
    // tree of the other form.
    enum class Passed { nothing, backup, android };

    // The size and time of "imported.xml" when its check passed.
    struct FileStamp {
        std::uintmax_t size = 0;
        std::filesystem::file_time_type modified;
        bool operator==(const FileStamp&) const = default;
    };
    static std::optional<FileStamp> stamp_of_imported_file();

    core::xml::XmlParser m_parser = core::xml::newParser();
    // The older form's tree; a backup is read from its file each time.
    std::optional<core::xml::XmlNode> m_tree;
    std::optional<FileStamp> m_checked_file;
    Passed m_passed = Passed::nothing;
    std::string m_username;
    std::vector<std::string> m_cut;
};

// The length of the longest start of a text, at most `limit` bytes, that
// ends between two characters of UTF-8 (a text that is no UTF-8 is cut at
// the limit).
std::size_t utf8_length_within(std::string_view text, std::size_t limit);

// The module object (handle `wzbackup`).
BackupModule& wzbackup();

// Loads the module: connects it to the core library's backup transport.
void install();

// The whole backup text of the current database, as `create_dbxml` writes it
// (without storing the write time): for the benchmark and the golden test.
// PrivateData::leave_out is the anonymous form of the statistics upload. It
// keeps the layout and every row the statistics read, and leaves out what
// names the user or was written by the user: the notes, the rows of the
// accounts, the passcode and the own symptom names are not written, the
// comments of the intercourse entries are empty, the users are named
// "User 1", "User 2" in the order of their ids, and the "!rnd_id!" row
// carries installation_id when one is given in place of the device's.
enum class PrivateData { keep, leave_out };
std::string backup_text(const std::string& write_time, PrivateData mode,
                        std::string_view installation_id = {});

// Called after each row a restore inserted, with the number of rows so far.
// Lets a test stop a restore half-way; empty in the app.
void set_restore_observer(std::function<void(std::size_t rows)> observer);

} // namespace backup
