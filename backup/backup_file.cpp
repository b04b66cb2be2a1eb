/*
 * The backup file: writing the whole database as the XML backup, validating
 * an incoming file and restoring the database from it.
 *
 * The file lists the rows of the four tables, each row with its id, in a
 * fixed line layout that the server and older versions of the app read as
 * well, so the writer produces it byte for byte: every line ends with one
 * line feed, fields stand two blanks in, and the closing `end` element is the
 * only mark of a complete file.
 *
 * The restore never loses the diary: it runs in one transaction that drops
 * and recreates the four tables, inserts every row of the kept tree and runs
 * the two start-up repairs, and it commits only when all of that worked. A
 * full disk, a refused commit or a crash half-way leave the old rows, and
 * SQLite's journal brings them back on the next open.
 */
#include "backup/backup.h"
#include "core/keys.h"

#include "backup/recognise.h"

#include "core/dates.h"
#include "core/db.h"
#include "core/repairs.h"
#include "core/state.h"
#include "core/value.h"
#include "platform/device/files.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

namespace backup {

namespace {

const char* const backup_file = "pelunbackup_email.pel";
const char* const imported_file = "imported.xml";

std::function<void(std::size_t)>& restore_observer() {
    static std::function<void(std::size_t)> observer;
    return observer;
}

// ---- Writing --------------------------------------------------------------

// True when the escaping would leave the text as it is: printable ASCII or a
// tab, without the four markup characters.
bool needs_no_escape(std::string_view text) {
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '&' || c == '<' || c == '>' || c == '"' || (c != '\t' && (c < 0x20 || c > 0x7e)))
            return false;
    }
    return true;
}

// A text of blanks and tabs alone, which the reader would drop as white
// space between tags.
bool is_blank_only(std::string_view text) {
    return !text.empty() && text.find_first_not_of(" \t") == std::string_view::npos;
}

// The escaping of the format, with two additions so that the reader gives
// every text back as it was stored, also where a rule of the reader would
// change it: a run of four or more double quotes is written as character
// references (a quote written as itself or as "&quot;" loses its groups of
// four in a note or comment, as files of earlier versions need), and a text
// of blanks and tabs alone is written as references as well. Every reader
// of the format decodes character references.
void append_escaped(std::string& out, std::string_view text) {
    if (is_blank_only(text)) {
        for (char c : text)
            out += c == '\t' ? "&#x9;" : "&#x20;";
        return;
    }
    if (needs_no_escape(text)) {
        out.append(text);
        return;
    }
    std::size_t from = 0;
    while (from < text.size()) {
        const std::size_t quote = std::min(text.find('"', from), text.size());
        out += core::xml::XmlParser::ToXmlString(text.substr(from, quote - from));
        if (quote == text.size())
            break;
        const std::size_t run_end = std::min(text.find_first_not_of('"', quote), text.size());
        const char* each = run_end - quote >= 4 ? "&#x22;" : "&quot;";
        for (std::size_t i = quote; i < run_end; ++i)
            out += each;
        from = run_end;
    }
}

std::string_view column(sqlite3_stmt* st, int i) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
    return p ? std::string_view(p, static_cast<std::size_t>(sqlite3_column_bytes(st, i)))
             : std::string_view();
}

// One field line: two blanks, the opening tag, the text, the closing tag.
// Every text field goes through the escaping: the fields that the writers
// fill with digits, day keys, storage keys and flags come out unchanged, and
// a stray markup character in them can never make the file unreadable.
void field(std::string& out, const char* tag, std::string_view text) {
    out += "  <";
    out += tag;
    out += '>';
    append_escaped(out, text);
    out += "</";
    out += tag;
    out += ">\n";
}

void id_field(std::string& out, sqlite3_stmt* st) {
    out += "  <id>";
    out += std::to_string(sqlite3_column_int64(st, 0));
    out += "</id>\n";
}

// Runs a query over a whole table in id order and hands each row to fn.
template <typename Fn> void scan(const char* sql, Fn&& fn) {
    core::sql::Statement st = core::db().prepare(sql);
    if (!st)
        return;
    while (sqlite3_step(st.handle()) == SQLITE_ROW)
        fn(st.handle());
}

// The community password and sign-in token belong to this device: they are
// kept encrypted with a key that no backup carries, so they travel in no
// backup at all, and after a restore elsewhere the user signs in again.
bool is_device_secret(std::string_view key) {
    return key == core::keys::dbpw || key == core::keys::dbtok;
}

// A user's own name for a symptom: "!syn" followed by the symptom's number.
bool is_own_symptom_name(std::string_view key) {
    if (key.size() < 6 || !key.starts_with(core::keys::syn_prefix) || !key.ends_with("!"))
        return false;
    const std::string_view number = key.substr(4, key.size() - 5);
    return std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// What the anonymous research form leaves out besides the notes: every
// row that names or opens an account of the user (the backup account, the
// passcode and its recovery address, the community login, the newsletter
// address) and the texts the user wrote (own symptom names).
bool is_private_pref(std::string_view key) {
    static constexpr std::string_view keys[] = {
        core::keys::pelbem, core::keys::pelbid, core::keys::pw,   core::keys::empw,  core::keys::dbem,
        core::keys::dbid,   core::keys::dbnn,   core::keys::dbpw, core::keys::dbtok, core::keys::subsc};
    return std::find(std::begin(keys), std::end(keys), key) != std::end(keys) || is_own_symptom_name(key);
}

std::string utc_time_text() {
    const std::time_t t = static_cast<std::time_t>(std::floor(core::now_seconds()));
    std::tm utc{};
    gmtime_r(&t, &utc);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &utc);
    return buf;
}

// ---- Restoring ------------------------------------------------------------

// Length of the quote written at a place of a text as it stands in the
// file: the character itself or the entity "&quot;"; 0 for anything else. A
// character reference to a quote is not one: the writer uses it for quotes
// that must come back as they are.
std::size_t written_quote_at(std::string_view text, std::size_t at) {
    if (text[at] == '"')
        return 1;
    static constexpr std::string_view entity = "&quot;";
    return text.compare(at, entity.size(), entity) == 0 ? entity.size() : 0;
}

// Removes every group of four written quotes in a row, taken from the left,
// from a text as it stands in the file (files of earlier versions rely on
// it; quotes written as character references stay).
std::string without_quote_groups(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        if (written_quote_at(text, at) == 0) {
            out.push_back(text[at++]);
            continue;
        }
        std::size_t count = 0;
        for (std::size_t p = at, n; p < text.size() && (n = written_quote_at(text, p)) > 0; p += n)
            ++count;
        std::size_t drop = count / 4 * 4;
        for (std::size_t n; at < text.size() && (n = written_quote_at(text, at)) > 0; at += n) {
            if (drop > 0)
                --drop;
            else
                out.append(text.substr(at, n));
        }
    }
    return out;
}

bool has_written_quote(std::string_view text) {
    return text.find('"') != std::string_view::npos || text.find("&quot;") != std::string_view::npos;
}

// One section of the file: its element name, the fields of a row in the
// order of the insert's parameters, the field whose arrival stores the row,
// the field (if any) whose text loses its groups of four quotes, and the
// field that holds the user's own text (a value, a comment, a name), the
// only one that may be long.
struct Section {
    std::string_view name;
    std::vector<std::string_view> fields;
    std::size_t closing;
    int quote_field;
    std::size_t text_field;
    const char* insert;
};

const std::array<Section, 4>& sections() {
    static const std::array<Section, 4> list = {{
        {"data",
         {"id", "userid", "day", "kind", "value"},
         4,
         4,
         4,
         "INSERT INTO data (id, userid, day, kind, value) VALUES (?, ?, ?, ?, ?)"},
        {"msex",
         {"id", "userid", "day", "comment", "protected", "orgasm", "length", "other"},
         7,
         3,
         3,
         "INSERT INTO multisex (id, userid, day, comment, protected, orgasm, length, other) "
         "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"},
        {"prefs",
         {"id", "userid", "pref", "value"},
         3,
         -1,
         3,
         "INSERT INTO prefs (id, userid, pref, value) VALUES (?, ?, ?, ?)"},
        {"user",
         {"id", "username", "other"},
         2,
         -1,
         1,
         "INSERT INTO users (id, username, other) VALUES (?, ?, ?)"},
    }};
    return list;
}

// An id as the writer writes it: decimal digits, small enough for SQLite's
// integer key.
bool is_whole_number(std::string_view text) {
    return !text.empty() && text.size() <= 18 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A whole number as is_whole_number accepts it.
long long whole_number(std::string_view text) {
    long long n = 0;
    for (char c : text)
        n = n * 10 + (c - '0');
    return n;
}

// The tree of an incoming file keeps each text as written (so that a quote
// written as a character reference can be told from one written as itself);
// this is the text a field stands for: decoded, the empty text when the
// element has none. A decoded text is kept in `decoded`, which the view
// then points into; a text without references is its own decoding.
std::string_view field_text(const core::xml::XmlNode& item, std::string& decoded) {
    if (!item.value)
        return {};
    const std::string& written = *item.value;
    if (written.find('&') == std::string::npos)
        return written;
    decoded = core::xml::XmlParser::FromXmlString(written);
    return decoded;
}

// The same for the field whose text loses its groups of four quotes.
std::string_view quoted_field_text(const core::xml::XmlNode& item, std::string& decoded) {
    if (!item.value || !has_written_quote(*item.value))
        return field_text(item, decoded);
    decoded = core::xml::XmlParser::FromXmlString(without_quote_groups(*item.value));
    return decoded;
}

// The decoded text of an element, as a copy.
std::string text_of(const core::xml::XmlNode& node) {
    std::string decoded;
    return std::string(field_text(node, decoded));
}

// The end mark: a child "end" of the root whose first child element holds
// exactly "OK".
bool has_end_mark(const core::xml::XmlNode& root) {
    for (const core::xml::XmlNode& child : root.child)
        if (child.name == "end" && !child.child.empty() && child.child.front().value &&
            text_of(child.child.front()) == "OK")
            return true;
    return false;
}

} // namespace

std::size_t utf8_length_within(std::string_view text, std::size_t limit) {
    if (text.size() <= limit)
        return text.size();
    std::size_t n = limit;
    while (n > 0 && limit - n < 4 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    return limit - n < 4 ? n : limit;
}

namespace {

// Which of the user's texts a row holds, for the message about a cut.
std::string what_was_cut(const Section& section, const std::vector<std::string_view>& values) {
    if (section.name == "data")
        return values[3] == core::keys::no
                   ? "the note of " + std::string(values[2])
                   : "the entry " + std::string(values[3]) + " of " + std::string(values[2]);
    if (section.name == "msex")
        return "an intercourse comment of " + std::string(values[2]);
    if (section.name == "prefs")
        return "the setting " + std::string(values[2]);
    return "the name of user " + std::string(values[0]);
}

// Reads the rows of the kept tree as the restore would, without storing
// them, and tells what makes the file unfit for a restore: a row the
// database would refuse (an id that is not a whole number, or one used twice
// in its table), no user, or no active user "!au!" naming one of the users.
// Nothing when every row can be restored and the diary has its user.
std::optional<std::string> unfit_for_restore(const core::xml::XmlNode& root) {
    std::array<std::unordered_set<long long>, 4> ids;
    std::optional<std::pair<long long, std::string>> active; // the "!au!" row of the lowest id
    std::size_t rows = 0;
    for (const core::xml::XmlNode& child : root.child) {
        for (std::size_t i = 0; i < sections().size(); ++i) {
            const Section& section = sections()[i];
            if (child.name != section.name)
                continue;
            // The texts stay in the tree, which outlives this walk, or in
            // the field's own decoding.
            std::vector<std::string_view> values(section.fields.size());
            std::vector<std::string> decoded(section.fields.size());
            ids[i].reserve(ids[i].size() + child.child.size() / section.fields.size());
            for (const core::xml::XmlNode& item : child.child) {
                std::size_t f = 0;
                while (f < section.fields.size() && section.fields[f] != item.name)
                    ++f;
                if (f == section.fields.size())
                    continue;
                values[f] = field_text(item, decoded[f]);
                if (f != section.text_field && values[f].size() > k_max_short_field)
                    return std::string(section.name) + " row " + std::to_string(rows + 1) + ": the " +
                           std::string(section.fields[f]) + " is longer than " +
                           std::to_string(k_max_short_field) + " bytes";
                if (f != section.closing)
                    continue;
                ++rows;
                auto where = [&] { return std::string(section.name) + " row " + std::to_string(rows); };
                if (!is_whole_number(values[0]))
                    return where() + ": the id \"" + std::string(values[0]) + "\" is not a whole number";
                const long long id = whole_number(values[0]);
                if (!ids[i].insert(id).second)
                    return where() + ": the id " + std::string(values[0]) + " is used twice";
                if (section.name == "prefs" && values[1] == "0" && values[2] == core::keys::au &&
                    (!active || id < active->first))
                    active = std::make_pair(id, std::string(values[3]));
            }
        }
    }
    const std::unordered_set<long long>& users = ids[3];
    if (users.empty())
        return std::string("the file holds no user");
    if (!active)
        return std::string("the file names no active user");
    if (!is_whole_number(active->second) || !users.count(whole_number(active->second)))
        return "the active user " + active->second + " is not among the users of the file";
    return std::nullopt;
}

enum class Outcome { stored, refused, failed };

// Runs a prepared insert with the texts bound in order.
Outcome insert_row(sqlite3_stmt* st, const std::vector<std::string_view>& values) {
    // An empty view may have no address at all, which SQLite would bind as
    // NULL; a missing field is stored as the empty text.
    for (std::size_t i = 0; i < values.size(); ++i)
        sqlite3_bind_text(st, static_cast<int>(i + 1), values[i].empty() ? "" : values[i].data(),
                          static_cast<int>(values[i].size()), SQLITE_STATIC);
    const int rc = sqlite3_step(st);
    sqlite3_reset(st);
    if (rc == SQLITE_DONE)
        return Outcome::stored;
    // An id that is not a whole number, or one already used: the row alone is refused.
    const int primary = rc & 0xff;
    if (primary == SQLITE_CONSTRAINT || primary == SQLITE_MISMATCH)
        return Outcome::refused;
    return Outcome::failed;
}

// The restore's work inside its transaction. False when the database failed
// (anything but a refused row), so that the caller rolls back.
class Restore {
  public:
    Restore(const core::xml::XmlNode& root, const core::DevicePrefs& set_after)
        : m_root(root), m_set_after(set_after) {}

    bool run() {
        core::sql::Connection& c = core::db();
        for (const char* table : {"data", "prefs", "users", "multisex"})
            if (!c.exec(std::string("DROP TABLE IF EXISTS ") + table))
                return false;
        if (!core::newdb("0", "yes"))
            return false;
        for (const char* table : {"data", "prefs", "users", "multisex"})
            if (!c.scalar("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?", {table}))
                return false;

        std::array<core::sql::Statement, 4> inserts;
        for (std::size_t i = 0; i < sections().size(); ++i) {
            inserts[i] = c.prepare(sections()[i].insert);
            if (!inserts[i])
                return false;
        }
        for (const core::xml::XmlNode& child : m_root.child) {
            for (std::size_t i = 0; i < sections().size(); ++i) {
                if (child.name != sections()[i].name)
                    continue;
                if (!read_section(sections()[i], child, inserts[i].handle()))
                    return false;
                if (sections()[i].name == "prefs" && !m_seen_fst && !store_first_start())
                    return false;
            }
        }
        core::db_convertSingleToMultiSex();
        core::db_removeInvalidDates();
        for (const auto& [key, value] : m_set_after) {
            if (!c.run("DELETE FROM prefs WHERE userid = ? AND pref = ?", {"0", key}))
                return false;
            if (value &&
                !c.run("INSERT INTO prefs (userid, pref, value) VALUES (?, ?, ?)", {"0", key, *value}))
                return false;
        }
        return true;
    }

  private:
    bool read_section(const Section& section, const core::xml::XmlNode& node, sqlite3_stmt* insert) {
        // The texts of the row's fields point into the tree or into their
        // field's own decoding, which a row takes over from the row before
        // when it lacks the field.
        std::vector<std::string_view> values(section.fields.size());
        std::vector<std::string> decoded(section.fields.size());
        bool cut = false;
        for (const core::xml::XmlNode& item : node.child) {
            std::size_t f = 0;
            while (f < section.fields.size() && section.fields[f] != item.name)
                ++f;
            if (f == section.fields.size())
                continue;
            values[f] = static_cast<int>(f) == section.quote_field ? quoted_field_text(item, decoded[f])
                                                                   : field_text(item, decoded[f]);
            if (f == section.text_field && values[f].size() > k_max_text_field) {
                std::string kept(values[f].substr(0, utf8_length_within(values[f], k_max_text_field)));
                decoded[f] = std::move(kept);
                values[f] = decoded[f];
                cut = true;
            }
            if (f != section.closing)
                continue;
            if (cut) {
                m_cut.push_back(what_was_cut(section, values));
                cut = false;
            }
            if (section.name == "prefs" && values[2] == core::keys::fst) {
                m_seen_fst = true;
                const auto n = core::to_number(values[3]);
                core::set_firststarttime(n ? nlohmann::json(*n) : nlohmann::json());
            }
            // The check refused every file with a row the database would
            // not take; should one get here all the same, the whole restore
            // is taken back rather than a row lost.
            if (insert_row(insert, values) != Outcome::stored)
                return false;
            ++m_rows;
            if (const auto& observe = restore_observer())
                observe(m_rows);
        }
        return true;
    }

    // The first-start time when the file had none: now less 5000000 seconds,
    // as the device-wide "!fst!".
    bool store_first_start() {
        const double first = std::floor(core::now_seconds()) - 5000000;
        core::set_firststarttime(first);
        const std::string value = core::number_text(first);
        core::sql::Connection& c = core::db();
        if (!c.run("UPDATE prefs SET value = ? WHERE userid = ? AND pref = ?", {value, "0", core::keys::fst}))
            return false;
        if (c.changes() == 0 &&
            !c.run("INSERT INTO prefs (userid, pref, value) VALUES (?, ?, ?)", {"0", core::keys::fst, value}))
            return false;
        core::mark_user_data_changed();
        return true;
    }

  public:
    // What had to be cut to fit, one description a text.
    std::vector<std::string> take_cut() { return std::move(m_cut); }

  private:
    const core::xml::XmlNode& m_root;
    const core::DevicePrefs& m_set_after;
    bool m_seen_fst = false;
    std::size_t m_rows = 0;
    std::vector<std::string> m_cut;
};

} // namespace

bool passes_backup_check(const core::xml::XmlNode& root) {
    return has_end_mark(root) && !unfit_for_restore(root);
}

std::string backup_text(const std::string& write_time, PrivateData mode, std::string_view installation_id) {
    const bool leave_out = mode == PrivateData::leave_out;
    std::string out;
    out.reserve(1 << 20);
    out += "<?xml version=\"1.0\"?>\n\n<pelunbackup>\n\n<bdate>";
    out += write_time;
    out += "</bdate>\n\n<data>\n";
    scan("SELECT id, userid, day, kind, value FROM data ORDER BY id", [&](sqlite3_stmt* st) {
        if (leave_out && column(st, 3) == core::keys::no)
            return;
        id_field(out, st);
        field(out, "userid", column(st, 1));
        field(out, "day", column(st, 2));
        field(out, "kind", column(st, 3));
        field(out, "value", column(st, 4));
        out += '\n';
    });
    out += "</data>\n\n\n<msex>\n";
    scan("SELECT id, userid, day, comment, protected, orgasm, length, other FROM multisex ORDER BY id",
         [&](sqlite3_stmt* st) {
             id_field(out, st);
             field(out, "userid", column(st, 1));
             field(out, "day", column(st, 2));
             out += '\n';
             // A comment is the user's own text: the anonymous form keeps
             // the entry and leaves its comment empty.
             field(out, "comment", leave_out ? std::string_view() : column(st, 3));
             field(out, "protected", column(st, 4));
             field(out, "orgasm", column(st, 5));
             out += '\n';
             field(out, "length", column(st, 6));
             out += '\n';
             field(out, "other", column(st, 7));
             out += '\n';
         });
    out += "</msex>\n\n\n<prefs>\n";
    scan("SELECT id, userid, pref, value FROM prefs ORDER BY id", [&](sqlite3_stmt* st) {
        if (is_device_secret(column(st, 2)) || (leave_out && is_private_pref(column(st, 2))))
            return;
        id_field(out, st);
        field(out, "userid", column(st, 1));
        field(out, "pref", column(st, 2));
        // The installation id would join this file to the device's other
        // requests: the anonymous form carries the one its caller made.
        const bool replace_id = leave_out && !installation_id.empty() && column(st, 2) == core::keys::rnd_id;
        field(out, "value", replace_id ? installation_id : column(st, 3));
        out += '\n';
    });
    out += "</prefs>\n\n\n<user>\n";
    int position = 0;
    scan("SELECT id, username, other FROM users ORDER BY id", [&](sqlite3_stmt* st) {
        id_field(out, st);
        // The anonymous form names the users by their place in the list.
        const std::string label = "User " + std::to_string(++position);
        field(out, "username", leave_out ? std::string_view(label) : column(st, 1));
        field(out, "other", column(st, 2));
        out += '\n';
    });
    out += "</user>\n\n\n<end>\n   <close>OK</close>\n</end>\n\n\n</pelunbackup>\n";
    return out;
}

BackupState& state() {
    static BackupState s;
    return s;
}

BackupModule& wzbackup() {
    static BackupModule module;
    return module;
}

void install() {
    core::set_backup_file_module(&wzbackup());
}

void set_restore_observer(std::function<void(std::size_t rows)> observer) {
    restore_observer() = std::move(observer);
}

void BackupModule::reset() {
    m_tree.reset();
    m_passed = Passed::nothing;
    m_username.clear();
    state() = BackupState{};
}

platform::FileResult BackupModule::create_dbxml(std::string_view mode, std::string_view installation_id) {
    const std::string time = utc_time_text();
    core::backup_globals().lastcreate_dbxml = time;
    core::bookkeeping(core::db_insertpref(0, core::keys::lbafile, time));
    const std::string text = backup_text(
        time, mode == "noprivatedata" ? PrivateData::leave_out : PrivateData::keep, installation_id);
    const platform::FileResult written = platform::write_file(backup_file, platform::Folder::Documents, text);
    if (!written) {
        core::core_log("Backup file not written: " + written.message);
        // The file of an earlier write would pass for this one; the failed
        // write's own answer tells the caller either way.
        (void)platform::remove_file(backup_file, platform::Folder::Documents);
    }
    return written;
}

int BackupModule::check_imported() {
    m_tree.reset();
    m_passed = Passed::nothing;
    if (!fits_as_incoming_file())
        return 0;
    core::xml::Loaded loaded = m_parser.loadFile(imported_file, platform::Folder::Documents,
                                                 core::xml::kLoadPlain, core::xml::TextForm::as_written);
    if (auto* node = std::get_if<core::xml::XmlNode>(&loaded))
        m_tree = std::move(*node);
    if (!m_tree)
        return 0;
    state().lastreadbackup_date.clear();
    for (const core::xml::XmlNode& child : m_tree->child) {
        if (child.name == "bdate") {
            state().lastreadbackup_date = text_of(child);
            break;
        }
    }
    if (!has_end_mark(*m_tree))
        return 0;
    if (const auto why = unfit_for_restore(*m_tree)) {
        core::core_log("Backup check: the file is refused: " + *why);
        return 0;
    }
    m_passed = Passed::backup;
    return 1;
}

bool BackupModule::fits_as_incoming_file() const {
    const auto size = platform::file_size(imported_file, platform::Folder::Documents);
    if (!size || *size <= k_max_backup_file)
        return true;
    core::core_log("Backup check: the file is refused: it holds " + std::to_string(*size) +
                   " bytes, more than " + std::to_string(k_max_backup_file));
    return false;
}

bool BackupModule::create_newdb(const core::DevicePrefs& set_after) {
    if (!m_tree || m_passed != Passed::backup) {
        core::core_log("Backup restore: no file passed the check just before; the diary is unchanged.");
        return false;
    }
    core::sql::Connection& c = core::db();
    const bool opened = c.is_open() || core::newdb("0", "yes");
    if (!opened || !c.is_open() || !c.exec("BEGIN IMMEDIATE")) {
        core::core_log("Backup restore: the database cannot be changed: " + c.error());
        return false;
    }
    // What the restore changes in memory goes back with the rows when it fails.
    const nlohmann::json first_start = core::backup_globals().firststarttime;
    const int change_flag = core::store().anychangebeforeautobackup;

    m_cut.clear();
    Restore restore(*m_tree, set_after);
    bool ok = restore.run();
    // An error such as a full disk may already have ended the transaction.
    ok = ok && sqlite3_get_autocommit(c.handle()) == 0;
    ok = ok && c.exec("COMMIT");
    if (ok) {
        m_cut = restore.take_cut();
        for (const std::string& what : m_cut)
            core::core_log("Backup restore: " + what + " was longer than " +
                           std::to_string(k_max_text_field) + " bytes and was cut to that length.");
        return true;
    }
    core::core_log("Backup restore failed, the old database is kept: " + c.error());
    if (sqlite3_get_autocommit(c.handle()) == 0)
        c.exec("ROLLBACK");
    if (core::backup_globals().firststarttime != first_start)
        core::set_firststarttime(first_start);
    core::store().anychangebeforeautobackup = change_flag;
    return false;
}

} // namespace backup
