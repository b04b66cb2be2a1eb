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
 * An incoming file is read as a stream of elements, a piece of the file at
 * a time, and never held as a tree: the check reads it once, and the
 * restore reads it once more, checking each row again as it inserts it.
 *
 * The restore never loses the diary: it runs in one transaction that drops
 * and recreates the four tables, inserts every row of the file and runs the
 * two start-up repairs, and it commits only when all of that worked. A file
 * that proves unfit on the way, a full disk, a refused commit or a crash
 * half-way leave the old rows, and SQLite's journal brings them back on the
 * next open.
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
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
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

// The text a field stands for, from its text as written in the file (kept
// so, so that a quote written as a character reference can be told from one
// written as itself): decoded, and for the field that loses its groups of
// four quotes without them.
void field_text(std::string_view written, bool quote_field, std::string& out) {
    if (quote_field && has_written_quote(written))
        out = core::xml::XmlParser::FromXmlString(without_quote_groups(written));
    else if (written.find('&') == std::string_view::npos)
        out.assign(written);
    else
        out = core::xml::XmlParser::FromXmlString(written);
}

// The ids of one table read so far. The writer writes them in ascending
// order, so they are kept as a sorted list while they come so, which costs
// a comparison a row; an id out of order goes to a set beside the list,
// whose ids are then all below the list's last.
class SeenIds {
  public:
    // False when the id was seen before.
    bool insert(long long id) {
        if (m_ascending.empty() || id > m_ascending.back()) {
            m_ascending.push_back(id);
            return true;
        }
        if (contains(id))
            return false;
        m_others.insert(id);
        return true;
    }
    bool contains(long long id) const {
        return std::binary_search(m_ascending.begin(), m_ascending.end(), id) || m_others.count(id) > 0;
    }
    bool empty() const { return m_ascending.empty(); }

  private:
    std::vector<long long> m_ascending;
    std::unordered_set<long long> m_others;
};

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
std::string what_was_cut(const Section& section, const std::vector<std::string>& values) {
    if (section.name == "data")
        return values[3] == core::keys::no ? "the note of " + values[2]
                                           : "the entry " + values[3] + " of " + values[2];
    if (section.name == "msex")
        return "an intercourse comment of " + values[2];
    if (section.name == "prefs")
        return "the setting " + values[2];
    return "the name of user " + values[0];
}

// Where the rows of a reading go: each complete row, and the end of each
// section. False when the database failed, which ends the storing.
class RowSink {
  public:
    virtual ~RowSink() = default;
    virtual bool row(std::size_t section, std::vector<std::string>& values, bool cut) = 0;
    virtual bool section_done(std::size_t section) = 0;
};

// A backup file read element by element as the reader reports it, with no
// tree: the date, the end mark, and every row as a restore takes it, each
// checked as it comes and handed to the sink when there is one. A row that
// the database would refuse (an id that is not a whole number, or one used
// twice in its table), a field too long for its kind, no user or no active
// user "!au!" naming one of the users make the file unfit for a restore;
// from the first such row on nothing more is stored.
class BackupReading final : public core::xml::XmlHandler {
  public:
    explicit BackupReading(RowSink* sink = nullptr) : m_sink(sink) {}

    void open(std::string_view name, std::string_view, std::size_t depth) override {
        if (depth == 1) {
            m_in_root = ++m_roots == 1;
            return;
        }
        if (!m_in_root)
            return;
        if (depth == 2) {
            m_part = Part::other;
            for (std::size_t i = 0; i < sections().size(); ++i)
                if (name == sections()[i].name) {
                    m_part = Part::section;
                    m_section = i;
                    m_values.assign(sections()[i].fields.size(), std::string());
                }
            if (name == "bdate" && !m_date) {
                m_part = Part::date;
                m_written.clear();
            } else if (name == "end") {
                m_part = Part::end;
                m_end_children = 0;
            }
            return;
        }
        if (depth != 3)
            return;
        m_field = npos;
        m_written.clear();
        if (m_part == Part::section) {
            const Section& section = sections()[m_section];
            for (std::size_t f = 0; f < section.fields.size() && m_field == npos; ++f)
                if (section.fields[f] == name)
                    m_field = f;
        } else if (m_part == Part::end && m_end_children++ == 0) {
            m_field = 0;
        }
    }

    void text(std::string_view piece, std::size_t depth) override {
        if (m_in_root && ((depth == 3 && m_field != npos) || (depth == 2 && m_part == Part::date)))
            m_written.append(piece);
    }

    void close(std::string_view, std::size_t depth) override {
        if (!m_in_root)
            return;
        if (depth == 1) {
            m_in_root = false;
        } else if (depth == 2) {
            if (m_part == Part::date)
                field_text(m_written, false, m_date.emplace());
            else if (m_part == Part::section && m_sink && !m_refusal && !m_failed)
                m_failed = !m_sink->section_done(m_section);
            m_part = Part::other;
        } else if (depth == 3 && m_field != npos) {
            if (m_part == Part::section)
                field_done();
            else if (m_part == Part::end && !m_written.empty() && !m_end_mark) {
                std::string text;
                field_text(m_written, false, text);
                m_end_mark = text == "OK";
            }
            m_field = npos;
        }
    }

    // The file held an element (the reader gives a tree for it).
    bool has_root() const { return m_roots > 0; }
    const std::optional<std::string>& date() const { return m_date; }
    bool has_end_mark() const { return m_end_mark; }
    // The sink failed (the database, not the file).
    bool failed() const { return m_failed; }

    // What makes the file unfit for a restore; nothing when every row can
    // be restored and the diary has its user.
    std::optional<std::string> refusal() const {
        if (m_refusal)
            return m_refusal;
        const SeenIds& users = m_ids[3];
        if (users.empty())
            return std::string("the file holds no user");
        if (!m_active)
            return std::string("the file names no active user");
        if (!is_whole_number(m_active->second) || !users.contains(whole_number(m_active->second)))
            return "the active user " + m_active->second + " is not among the users of the file";
        return std::nullopt;
    }

  private:
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);
    enum class Part { other, section, date, end };

    void field_done() {
        if (m_refusal)
            return;
        const Section& section = sections()[m_section];
        std::string& value = m_values[m_field];
        field_text(m_written, static_cast<int>(m_field) == section.quote_field, value);
        if (m_field == section.text_field) {
            if (value.size() > k_max_text_field) {
                value.resize(utf8_length_within(value, k_max_text_field));
                m_cut = true;
            }
        } else if (value.size() > k_max_short_field) {
            m_refusal = std::string(section.name) + " row " + std::to_string(m_rows + 1) + ": the " +
                        std::string(section.fields[m_field]) + " is longer than " +
                        std::to_string(k_max_short_field) + " bytes";
            return;
        }
        if (m_field != section.closing)
            return;
        ++m_rows;
        auto where = [&] { return std::string(section.name) + " row " + std::to_string(m_rows); };
        if (!is_whole_number(m_values[0])) {
            m_refusal = where() + ": the id \"" + m_values[0] + "\" is not a whole number";
            return;
        }
        const long long id = whole_number(m_values[0]);
        if (!m_ids[m_section].insert(id)) {
            m_refusal = where() + ": the id " + m_values[0] + " is used twice";
            return;
        }
        if (section.name == "prefs" && m_values[1] == "0" && m_values[2] == core::keys::au &&
            (!m_active || id < m_active->first))
            m_active = std::make_pair(id, m_values[3]);
        const bool cut = m_cut;
        m_cut = false;
        if (m_sink && !m_failed)
            m_failed = !m_sink->row(m_section, m_values, cut);
    }

    RowSink* m_sink;
    std::size_t m_roots = 0;
    bool m_in_root = false;
    Part m_part = Part::other;
    std::size_t m_section = 0;
    std::size_t m_field = npos;
    std::size_t m_end_children = 0;
    // The text of the field being read (or of the date), as written.
    std::string m_written;
    // The texts of the section's fields: a row takes over the text of a
    // field it lacks from the row before.
    std::vector<std::string> m_values;
    bool m_cut = false;
    std::optional<std::string> m_date;
    bool m_end_mark = false;
    std::size_t m_rows = 0;
    std::array<SeenIds, 4> m_ids;
    std::optional<std::pair<long long, std::string>> m_active; // the "!au!" row of the lowest id
    std::optional<std::string> m_refusal;
    bool m_failed = false;
};

enum class Outcome { stored, refused, failed };

// Runs a prepared insert with the texts bound in order.
Outcome insert_row(sqlite3_stmt* st, const std::vector<std::string>& values) {
    for (std::size_t i = 0; i < values.size(); ++i)
        sqlite3_bind_text(st, static_cast<int>(i + 1), values[i].data(), static_cast<int>(values[i].size()),
                          SQLITE_STATIC);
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

// The restore's work inside its transaction: the file is read once, each
// row checked and inserted as it comes. False when the file proves unfit on
// the way or the database failed, so that the caller rolls back.
class Restore final : public RowSink {
  public:
    Restore(const core::xml::XmlParser& parser, const core::DevicePrefs& set_after)
        : m_parser(parser), m_set_after(set_after) {}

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

        for (std::size_t i = 0; i < sections().size(); ++i) {
            m_inserts[i] = c.prepare(sections()[i].insert);
            if (!m_inserts[i])
                return false;
        }
        BackupReading reading(this);
        const bool read = m_parser.ScanXmlFile(imported_file, platform::Folder::Documents, reading);
        if (reading.failed())
            return false;
        // The check passed; a file that no longer does (changed since) is
        // taken back whole.
        const std::optional<std::string> why = !read || !reading.has_root() ? "it cannot be read"
                                               : !reading.has_end_mark()    ? "it has no end mark"
                                                                            : reading.refusal();
        if (why) {
            core::core_log("Backup restore: the file is refused: " + *why);
            return false;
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

    bool row(std::size_t section_index, std::vector<std::string>& values, bool cut) override {
        const Section& section = sections()[section_index];
        if (cut)
            m_cut.push_back(what_was_cut(section, values));
        if (section.name == "prefs" && values[2] == core::keys::fst) {
            m_seen_fst = true;
            const auto n = core::to_number(values[3]);
            core::set_firststarttime(n ? nlohmann::json(*n) : nlohmann::json());
        }
        // The reading refused every row the database would not take;
        // should one get here all the same, the whole restore is taken back
        // rather than a row lost.
        if (insert_row(m_inserts[section_index].handle(), values) != Outcome::stored)
            return false;
        ++m_rows;
        if (const auto& observe = restore_observer())
            observe(m_rows);
        return true;
    }

    bool section_done(std::size_t section_index) override {
        return sections()[section_index].name != "prefs" || m_seen_fst || store_first_start();
    }

    // What had to be cut to fit, one description a text.
    std::vector<std::string> take_cut() { return std::move(m_cut); }

  private:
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

    const core::xml::XmlParser& m_parser;
    const core::DevicePrefs& m_set_after;
    std::array<core::sql::Statement, 4> m_inserts;
    bool m_seen_fst = false;
    std::size_t m_rows = 0;
    std::vector<std::string> m_cut;
};

// What a check of a whole reading finds.
bool passes(const BackupReading& reading, bool read) {
    return read && reading.has_root() && reading.has_end_mark() && !reading.refusal();
}

} // namespace

bool passes_backup_check(std::string_view text) {
    BackupReading reading;
    const bool read = core::xml::newParser().ScanXmlText(text, reading);
    return passes(reading, read);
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
    m_checked_file.reset();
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
    m_checked_file.reset();
    if (!fits_as_incoming_file())
        return 0;
    const std::optional<FileStamp> stamp = stamp_of_imported_file();
    BackupReading reading;
    const bool read = m_parser.ScanXmlFile(imported_file, platform::Folder::Documents, reading);
    if (!read || !reading.has_root())
        return 0;
    state().lastreadbackup_date = reading.date().value_or("");
    if (!reading.has_end_mark())
        return 0;
    if (const auto why = reading.refusal()) {
        core::core_log("Backup check: the file is refused: " + *why);
        return 0;
    }
    m_passed = Passed::backup;
    m_checked_file = stamp;
    return 1;
}

std::optional<BackupModule::FileStamp> BackupModule::stamp_of_imported_file() {
    const std::string path = platform::path_for_file(imported_file, platform::Folder::Documents);
    std::error_code ec;
    FileStamp stamp;
    stamp.size = std::filesystem::file_size(path, ec);
    if (ec)
        return std::nullopt;
    stamp.modified = std::filesystem::last_write_time(path, ec);
    if (ec)
        return std::nullopt;
    return stamp;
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
    if (m_passed != Passed::backup) {
        core::core_log("Backup restore: no file passed the check just before; the diary is unchanged.");
        return false;
    }
    // The restore reads the file again, row by row: it must be the file
    // that was checked, not one written since.
    if (!m_checked_file || stamp_of_imported_file() != m_checked_file) {
        core::core_log("Backup restore: the file changed after its check; the diary is unchanged.");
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
    Restore restore(m_parser, set_after);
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
