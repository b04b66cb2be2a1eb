/*
 * The app database: opening and creating "pelun.db", keeping a damaged file
 * aside, and the read and write operations on the four tables.
 */
#include "core/db.h"

#include "core/dates.h"
#include "core/keys.h"
#include "core/state.h"
#include "platform/device/files.h"

#include <libdeflate.h>
#include <sqlite3.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <vector>

namespace fs = std::filesystem;

namespace core {

namespace {

const char* const db_file_name = "pelun.db";

// The companion files SQLite keeps beside a database; a hot journal left
// beside a fresh file would be applied to it, so they move with the file.
const char* const companion_suffixes[] = {"-journal", "-wal", "-shm"};

const std::string& user() {
    return prefs().actuserid;
}

// Schema. The indexes only speed up the lookups by user, kind and day; they
// change no stored value.
const char* const create_data =
    "CREATE TABLE IF NOT EXISTS data (id INTEGER PRIMARY KEY, userid, day, kind, value)";
const char* const create_data_index =
    "CREATE INDEX IF NOT EXISTS data_userid_kind_day ON data (userid, kind, day)";
const char* const create_prefs =
    "CREATE TABLE IF NOT EXISTS prefs (id INTEGER PRIMARY KEY, userid, pref, value)";
const char* const create_prefs_index = "CREATE INDEX IF NOT EXISTS prefs_userid_pref ON prefs (userid, pref)";
const char* const create_users = "CREATE TABLE IF NOT EXISTS users (id INTEGER PRIMARY KEY, username, other)";
const char* const create_multisex =
    "CREATE TABLE IF NOT EXISTS multisex (id INTEGER PRIMARY KEY, userid, day, "
    "comment, protected, orgasm, length, other)";
const char* const create_multisex_index =
    "CREATE INDEX IF NOT EXISTS multisex_userid_day ON multisex (userid, day)";

enum class Soundness { Sound, Damaged, Unknown };

bool is_damage_code(int code) {
    return code == SQLITE_NOTADB || code == SQLITE_CORRUPT;
}

enum class Check { full, schema_only };

// Reads the file's structure, or with schema_only just its schema (whether
// the file can be read now at all). Only the answers "not a database" and
// "damaged" count as damage; a busy or unreadable file is left alone.
Soundness check_database(const sql::Connection& conn, Check check = Check::full) {
    sql::Statement st =
        conn.prepare(check == Check::full ? "PRAGMA quick_check(1)" : "SELECT count(*) FROM sqlite_master");
    if (!st)
        return is_damage_code(conn.last_error_code()) ? Soundness::Damaged : Soundness::Unknown;
    if (!st.step())
        return is_damage_code(conn.last_error_code()) ? Soundness::Damaged : Soundness::Unknown;
    return check == Check::schema_only || st.text(0) == "ok" ? Soundness::Sound : Soundness::Damaged;
}

// The digest of a whole file (its length and two checksums of its bytes),
// "" when it cannot be read.
std::string file_digest(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    std::vector<char> buffer(1 << 16);
    std::uint32_t crc = 0, adler = 1;
    unsigned long long length = 0;
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        const auto got = static_cast<std::size_t>(in.gcount());
        crc = libdeflate_crc32(crc, buffer.data(), got);
        adler = libdeflate_adler32(adler, buffer.data(), got);
        length += got;
    }
    if (!in.eof())
        return {};
    return std::to_string(length) + " " + std::to_string(crc) + " " + std::to_string(adler);
}

// The note of a diary found sound when the app last ended normally: the
// digest of the file as it was left. A file that is byte for byte the same
// at the next start needs no check of its structure again; any change to it
// while the app was closed, or a journal beside it, brings the full check.
std::string sound_note_path(const std::string& path) {
    return (fs::path(path).parent_path() / ".pelun-checked").string();
}

bool has_companions(const std::string& path) {
    std::error_code ec;
    for (const char* suffix : companion_suffixes)
        if (fs::exists(path + suffix, ec) || ec)
            return true;
    return false;
}

bool left_sound(const std::string& path) {
    // No note is the usual case after a first start or an unclean end, and
    // not worth a line in the log.
    const std::string note = sound_note_path(path);
    std::error_code ec;
    if (!fs::exists(note, ec))
        return false;
    std::string noted;
    if (!platform::read_file_at(note, noted) || noted.empty() || has_companions(path))
        return false;
    return noted == file_digest(path) + "\n";
}

std::string time_stamp_for_name() {
    std::time_t t = static_cast<std::time_t>(now_seconds());
    std::tm lt{};
    localtime_r(&t, &lt);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &lt);
    return buf;
}

// Moves the damaged file and its companions to a name that no file holds
// yet. Returns the new path, or "" when the file could not be moved.
std::string move_aside(const std::string& path) {
    fs::path original(path);
    std::string stem = original.stem().string(); // "pelun"
    std::string base = stem + "-damaged-" + time_stamp_for_name();
    fs::path target;
    for (int n = 1;; ++n) {
        std::string name = base;
        if (n > 1)
            name.append("-").append(std::to_string(n));
        name += original.extension().string();
        target = original.parent_path() / name;
        std::error_code ec;
        bool taken = fs::exists(target, ec);
        for (const char* suffix : companion_suffixes)
            taken = taken || fs::exists(target.string() + suffix, ec);
        if (!taken)
            break;
    }
    std::error_code ec;
    fs::rename(original, target, ec);
    if (ec)
        return {};
    for (const char* suffix : companion_suffixes) {
        std::error_code cec;
        if (fs::exists(path + suffix, cec))
            fs::rename(path + suffix, target.string() + suffix, cec);
    }
    return target.string();
}

// A file that does not begin with the SQLite header is not a database. It is
// recognised before SQLite opens it, because SQLite would otherwise treat a
// journal beside it as its own and roll it back or delete it.
bool lacks_database_header(const std::string& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec))
        return false;
    const auto size = fs::file_size(path, ec);
    if (ec || size == 0)
        return false; // an empty file is a new, empty database
    static const char magic[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f',
                                   'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
    char head[16] = {};
    std::ifstream in(path, std::ios::binary);
    if (!in.read(head, sizeof head))
        return true;
    return std::memcmp(head, magic, sizeof magic) != 0;
}

void open_checked(Store& s, const std::string& path) {
    s.held_elsewhere = false;
    if (!lacks_database_header(path)) {
        if (!s.db.open(path))
            return;
        // The diary is checked in full when the process ends normally (the
        // store outlives the handler), so that the next start can skip the
        // check of a file left as it was.
        static const bool noted_at_exit = std::atexit(note_sound_diary) == 0;
        (void)noted_at_exit;
        const Soundness sound = check_database(s.db, left_sound(path) ? Check::schema_only : Check::full);
        if (sound == Soundness::Unknown &&
            (s.db.last_error_code() == SQLITE_BUSY || s.db.last_error_code() == SQLITE_LOCKED)) {
            core_log("The database " + path + " is held by another program: " + s.db.error());
            s.held_elsewhere = true;
            s.db.close();
            return;
        }
        if (sound != Soundness::Damaged)
            return;
        s.db.close();
    }
    DamagedDatabase notice;
    notice.pending = true;
    notice.original = path;
    notice.moved_to = move_aside(path);
    notice.moved = !notice.moved_to.empty();
    s.damaged = notice;
    core_log("The database " + path + " is damaged" +
             (notice.moved ? "; it was kept as " + notice.moved_to + " and a new one was made."
                           : " and could not be moved aside; it is left untouched."));
    if (notice.moved)
        s.db.open(path);
}

void remove_database_files(const std::string& path) {
    std::error_code ec;
    fs::remove(path, ec);
    for (const char* suffix : companion_suffixes)
        fs::remove(path + suffix, ec);
}

// The four tables and, unless told otherwise, the active user and the first
// user. Every statement runs, also after one failed; true when all ran.
bool create_tables(const sql::Connection& c, bool defaults) {
    bool ok = true;
    auto step = [&ok](bool done) { ok = done && ok; };
    step(c.exec(create_data));
    step(c.exec(create_data_index));
    step(c.exec(create_prefs));
    step(c.exec(create_prefs_index));
    if (defaults &&
        !c.scalar("SELECT 1 FROM prefs WHERE userid = ? AND pref = ? LIMIT 1", {"0", core::keys::au}))
        step(c.run("INSERT INTO prefs (userid, pref, value) VALUES (?, ?, ?)", {"0", core::keys::au, "1"}));
    step(c.exec(create_users));
    if (defaults && !c.scalar("SELECT 1 FROM users WHERE id >= 1 LIMIT 1"))
        step(c.run("INSERT INTO users (username, other) VALUES (?, ?)", {"Default User", ""}));
    step(c.exec(create_multisex));
    step(c.exec(create_multisex_index));
    return ok;
}

// Makes a new database beside "pelun.db" and lets it take the old file's
// name. The old file goes only through that rename, which either happens
// whole or not at all. False when the old file is still in place.
bool replace_database(Store& s, const std::string& path, bool defaults) {
    const std::string fresh = path + "-new";
    remove_database_files(fresh);
    bool made = false;
    {
        sql::Connection c;
        made = c.open(fresh) && create_tables(c, defaults);
        if (!made)
            core_log("A new database could not be made: " + (c.is_open() ? c.error() : fresh));
    }
    if (!made) {
        remove_database_files(fresh);
        return false;
    }
    s.db.close();
    std::error_code ec;
    fs::rename(fresh, path, ec);
    if (ec) {
        core_log("The database " + path + " could not be replaced: " + ec.message());
        remove_database_files(fresh);
        return false;
    }
    // Journals of the old file must not be applied to the new one.
    for (const char* suffix : companion_suffixes) {
        std::error_code cec;
        fs::remove(path + suffix, cec);
    }
    return true;
}

// The value of the first row of a per-user day entry of one kind.
std::optional<std::string> data_value(const std::string& day, const std::string& kind) {
    return db().scalar("SELECT value FROM data WHERE userid = ? AND day = ? AND kind = ? ORDER BY id LIMIT 1",
                       {user(), day, kind});
}

std::string lowhigh(const char* kind, const TextValue& which) {
    const char* sql =
        which.str() == "1"
            ? "SELECT value FROM data WHERE userid = ? AND kind = ? ORDER BY CAST(value AS REAL) "
              "ASC, id LIMIT 1"
            : "SELECT value FROM data WHERE userid = ? AND kind = ? ORDER BY CAST(value AS REAL) "
              "DESC, id LIMIT 1";
    return db().scalar(sql, {user(), kind}).value_or("");
}

std::string latest_before(const char* kind, const TextValue& day) {
    if (auto v = db().scalar("SELECT value FROM data WHERE userid = ? AND kind = ? AND day < ? "
                             "ORDER BY day DESC, id LIMIT 1",
                             {user(), kind, day}))
        return *v;
    return db()
        .scalar("SELECT value FROM data WHERE userid = ? AND kind = ? ORDER BY day DESC, id LIMIT 1",
                {user(), kind})
        .value_or("");
}

} // namespace

Store& store() {
    static Store s;
    return s;
}

platform::FileFault db_write_fault() {
    switch (db().last_write_failure_code()) {
    case SQLITE_FULL:
        return platform::FileFault::no_space;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_CANTOPEN:
    case SQLITE_AUTH:
        return platform::FileFault::no_permission;
    default:
        return platform::FileFault::other;
    }
}

std::string database_path() {
    return platform::path_for_file(db_file_name, platform::Folder::Documents);
}

void note_sound_diary() {
    Store& s = store();
    if (!s.db.is_open())
        return;
    const std::string path = s.db.path();
    std::error_code ec;
    fs::remove(sound_note_path(path), ec);
    if (!sqlite3_get_autocommit(s.db.handle()) || check_database(s.db) != Soundness::Sound ||
        has_companions(path))
        return;
    const std::string digest = file_digest(path);
    if (!digest.empty() && !platform::write_file_at(sound_note_path(path), digest + "\n", 0600,
                                                    platform::MissingFolders::refuse))
        fs::remove(sound_note_path(path), ec);
}

std::optional<DamagedDatabase> take_damaged_database_notice() {
    auto& d = store().damaged;
    if (!d.pending)
        return std::nullopt;
    DamagedDatabase notice = d;
    d.pending = false;
    return notice;
}

void mark_user_data_changed() {
    store().anychangebeforeautobackup = 1;
}

bool newdb(std::string_view deleteFirst, std::string_view noDefaults) {
    Store& s = store();
    const std::string path = database_path();
    const bool defaults = noDefaults != "yes";
    bool replaced = true;
    if (deleteFirst == "1")
        replaced = replace_database(s, path, defaults);
    if (!s.db.is_open() || s.db.path() != path)
        open_checked(s, path);
    create_tables(s.db, defaults);
    return replaced && s.db.is_open();
}

bool cleandb() {
    const bool ok = db().exec("DELETE FROM data");
    mark_user_data_changed();
    return ok;
}

std::string db_getusername(const TextValue& userId) {
    return db().scalar("SELECT username FROM users WHERE id = ? LIMIT 1", {userId}).value_or("");
}

std::string db_getactualuserid() {
    return db()
        .scalar("SELECT value FROM prefs WHERE userid = ? AND pref = ? ORDER BY id LIMIT 1",
                {"0", core::keys::au})
        .value_or("");
}

bool db_setactualuserid(const TextValue& userId) {
    const bool ok =
        db().run("UPDATE prefs SET value = ? WHERE userid = ? AND pref = ?", {userId, "0", core::keys::au});
    mark_user_data_changed();
    return ok;
}

long long db_insertUser(const std::string& name) {
    const bool ok = db().run("INSERT INTO users (username, other) VALUES (?, ?)", {name, ""});
    mark_user_data_changed();
    return ok ? db_existsUsername(name) : 0;
}

long long db_existsUsername(const std::string& name) {
    auto id = db().scalar("SELECT id FROM users WHERE username = ? ORDER BY id LIMIT 1", {name});
    return id ? static_cast<long long>(to_number(*id).value_or(0)) : 0;
}

bool db_renameUser(const TextValue& userId, const std::string& name) {
    const bool ok = db().run("UPDATE users SET username = ? WHERE id = ?", {name, userId});
    mark_user_data_changed();
    return ok;
}

bool db_deleteUser(const TextValue& userId) {
    bool ok = db().run("DELETE FROM data WHERE userid = ?", {userId});
    ok = db().run("DELETE FROM multisex WHERE userid = ?", {userId}) && ok;
    ok = db().run("DELETE FROM prefs WHERE userid = ?", {userId}) && ok;
    ok = db().run("DELETE FROM users WHERE id = ?", {userId}) && ok;
    mark_user_data_changed();
    return ok;
}

int db_ifset(const TextValue& day, const TextValue& kind) {
    return db().scalar("SELECT 1 FROM data WHERE userid = ? AND day = ? AND kind = ? LIMIT 1",
                       {user(), day, kind})
               ? 1
               : 0;
}

int db_ifdaydata(const TextValue& day) {
    return db().scalar("SELECT 1 FROM data WHERE userid = ? AND day = ? LIMIT 1", {user(), day}) ? 1 : 0;
}

std::optional<std::string> db_getvalue(const TextValue& day, const TextValue& kind) {
    return data_value(day, kind);
}

std::string db_getvalue(const TextValue& day, const TextValue& kind, const TextValue& fallback) {
    return data_value(day, kind).value_or(fallback.str());
}

bool db_insert(const TextValue& day, const TextValue& kind, const TextValue& value) {
    auto& c = db();
    bool ok = false;
    if (c.scalar("SELECT 1 FROM data WHERE userid = ? AND day = ? AND kind = ? LIMIT 1", {user(), day, kind}))
        ok = c.run("UPDATE data SET value = ? WHERE userid = ? AND day = ? AND kind = ?",
                   {value, user(), day, kind});
    else
        ok = c.run("INSERT INTO data (userid, day, kind, value) VALUES (?, ?, ?, ?)",
                   {user(), day, kind, value});
    mark_user_data_changed();
    return ok;
}

bool db_delete(const TextValue& day, const TextValue& kind) {
    const bool ok =
        db().run("DELETE FROM data WHERE userid = ? AND day = ? AND kind = ?", {user(), day, kind});
    mark_user_data_changed();
    return ok;
}

std::string db_getoldestdate(const TextValue& fallback) {
    return db().scalar("SELECT MIN(day) FROM data WHERE userid = ?", {user()}).value_or(fallback.str());
}

std::string db_templowhigh(const TextValue& which) {
    return lowhigh(core::keys::ba, which);
}

std::string db_weightlowhigh(const TextValue& which) {
    return lowhigh(core::keys::we, which);
}

std::string db_templatest(const TextValue& day) {
    return latest_before(core::keys::ba, day);
}

std::string db_weightlatest(const TextValue& day) {
    return latest_before(core::keys::we, day);
}

bool db_insert_multisex(const TextValue& day, const TextValue& comment, const TextValue& isProtected,
                        const TextValue& orgasm, const TextValue& length, const TextValue& other,
                        int isUpdate, const TextValue& id) {
    auto& c = db();
    bool ok = false;
    if (isUpdate == 1) {
        if (day.str().empty())
            ok = c.run(
                "UPDATE multisex SET comment = ?, protected = ?, orgasm = ?, length = ?, other = ? WHERE "
                "id = ?",
                {comment, isProtected, orgasm, length, other, id});
        else
            ok = c.run(
                "UPDATE multisex SET day = ?, comment = ?, protected = ?, orgasm = ?, length = ?, other = ? "
                "WHERE id = ?",
                {day, comment, isProtected, orgasm, length, other, id});
    } else {
        ok = c.run("INSERT INTO multisex (userid, day, comment, protected, orgasm, length, other) "
                   "VALUES (?, ?, ?, ?, ?, ?, ?)",
                   {user(), day, comment, isProtected, orgasm, length, other});
    }
    mark_user_data_changed();
    return ok;
}

bool db_deletemultisex(const TextValue& day, const TextValue& id) {
    const bool ok =
        db().run("DELETE FROM multisex WHERE userid = ? AND day = ? AND id = ?", {user(), day, id});
    mark_user_data_changed();
    return ok;
}

long long db_count_multisex(const TextValue& day) {
    auto v = db().scalar("SELECT MAX(id) FROM multisex WHERE userid = ? AND day = ?", {user(), day});
    return v ? static_cast<long long>(to_number(*v).value_or(0)) : 0;
}

int db_ifsetpref(const TextValue& userId, const TextValue& key) {
    return db().scalar("SELECT 1 FROM prefs WHERE userid = ? AND pref = ? LIMIT 1", {userId, key}) ? 1 : 0;
}

std::optional<std::string> db_getvaluepref(const TextValue& userId, const TextValue& key) {
    return db().scalar("SELECT value FROM prefs WHERE userid = ? AND pref = ? ORDER BY id LIMIT 1",
                       {userId, key});
}

std::string db_getvaluepref(const TextValue& userId, const TextValue& key, const TextValue& fallback) {
    return db_getvaluepref(userId, key).value_or(fallback.str());
}

bool db_insertpref(const TextValue& userId, const TextValue& key, const TextValue& value) {
    auto& c = db();
    bool ok = false;
    if (c.scalar("SELECT 1 FROM prefs WHERE userid = ? AND pref = ? LIMIT 1", {userId, key}))
        ok = c.run("UPDATE prefs SET value = ? WHERE userid = ? AND pref = ?", {value, userId, key});
    else
        ok = c.run("INSERT INTO prefs (userid, pref, value) VALUES (?, ?, ?)", {userId, key, value});
    // The ad timers are not user data: the backup need not run for them.
    if (key.str() != core::keys::ri && key.str() != core::keys::re)
        mark_user_data_changed();
    return ok;
}

bool db_deletepref(const TextValue& userId, const TextValue& key) {
    const bool ok = db().run("DELETE FROM prefs WHERE userid = ? AND pref = ?", {userId, key});
    // The history list's temporary filter is not user data.
    if (key.str() != core::keys::li)
        mark_user_data_changed();
    return ok;
}

} // namespace core
