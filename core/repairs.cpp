/*
 * The start-up repairs of old intercourse flags and malformed day keys.
 */
#include "core/repairs.h"

#include "core/db.h"
#include "core/keys.h"
#include "core/state.h"
#include "platform/device/files.h"

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace core {

namespace {

// The schema version (SQLite's user_version) of a database in which the
// day keys have been repaired. Older versions of the app left it at 0.
constexpr long long k_repaired_version = 1;

std::string run_mark_path() {
    return platform::path_for_file(".pelun-running", platform::Folder::Documents);
}

// The mark of this run, removed when the process ends normally.
std::string& own_run_mark() {
    static std::string path;
    return path;
}

void remove_run_mark() {
    std::error_code ec;
    if (!own_run_mark().empty())
        std::filesystem::remove(own_run_mark(), ec);
}

} // namespace

bool startup_repairs_due() {
    std::error_code ec;
    if (std::filesystem::exists(run_mark_path(), ec))
        return true;
    auto version = db().scalar("PRAGMA user_version");
    return !version || std::atoll(version->c_str()) < k_repaired_version;
}

void note_repaired() {
    auto version = db().scalar("PRAGMA user_version");
    if (version && std::atoll(version->c_str()) < k_repaired_version)
        db().exec("PRAGMA user_version = " + std::to_string(k_repaired_version));
}

void mark_run_started() {
    // The path is made before the handler is registered, so that it is
    // still there when the handler runs at exit.
    own_run_mark() = run_mark_path();
    static const bool registered = std::atexit(remove_run_mark) == 0;
    (void)registered;
    if (const platform::FileResult marked = platform::write_file_at(own_run_mark(), ""); !marked)
        core_log("The run's mark could not be written: " + marked.message);
}

std::string repaired_day_key(const std::string& key) {
    std::string out = key;
    // The day: the last two characters.
    if (out.size() >= 2 && out.compare(out.size() - 2, 2, "00") == 0)
        out.replace(out.size() - 2, 2, "01");
    // The month: the two characters before the last hyphen.
    const auto hyphen = key.rfind('-');
    if (hyphen != std::string::npos && hyphen >= 2 && key.compare(hyphen - 2, 2, "00") == 0)
        out.replace(hyphen - 2, 2, "01");
    return out;
}

void db_convertSingleToMultiSex() {
    const std::string& u = prefs().actuserid;
    std::vector<std::pair<std::string, std::string>> flags;
    {
        auto st = db().prepare("SELECT day, value FROM data WHERE userid = ? AND kind = ? ORDER BY id");
        st.bind_all({u, core::keys::hs});
        while (st.step())
            flags.emplace_back(st.text(0), st.text(1));
    }
    // Nothing to convert: no write (the look-up follows an index).
    if (flags.empty())
        return;
    std::vector<std::string> converted;
    for (const auto& [day, value] : flags)
        if (db_insert_multisex(day, "", value == "p" ? "1" : "0", 0, 0, 0, 0, 0))
            converted.push_back(day);
    // Deleting the converted flags is not a change of user data of its own.
    // A flag whose entry the database refused stays, so that the next start
    // converts it and nothing the user recorded is lost.
    if (converted.size() == flags.size()) {
        db().run("DELETE FROM data WHERE userid = ? AND kind = ?", {u, core::keys::hs});
        return;
    }
    for (const std::string& day : converted)
        db().run("DELETE FROM data WHERE userid = ? AND day = ? AND kind = ?", {u, day, core::keys::hs});
}

void db_removeInvalidDates() {
    const std::string& u = prefs().actuserid;
    // Day entries: every user's malformed keys are found, the active user's are moved.
    std::vector<std::pair<std::string, std::string>> entries;
    {
        auto st = db().prepare("SELECT day, kind FROM data WHERE instr(day, ?) > 0 ORDER BY id");
        st.bind_all({"-00"});
        while (st.step())
            entries.emplace_back(st.text(0), st.text(1));
    }
    for (const auto& [day, kind] : entries) {
        const std::string fixed = repaired_day_key(day);
        if (fixed != day)
            db().run("UPDATE data SET day = ? WHERE userid = ? AND day = ? AND kind = ?",
                     {fixed, u, day, kind});
    }

    // Intercourse entries of every user, by id.
    struct Entry {
        std::string id, day, comment, isProtected, orgasm;
    };
    std::vector<Entry> sex;
    {
        auto st =
            db().prepare("SELECT id, day, comment, protected, orgasm FROM multisex WHERE instr(day, ?) > 0 "
                         "ORDER BY id");
        st.bind_all({"-00"});
        while (st.step())
            sex.push_back({st.text(0), st.text(1), st.column_is_null(2) ? "" : st.text(2),
                           st.column_is_null(3) ? "0" : st.text(3), st.column_is_null(4) ? "0" : st.text(4)});
    }
    for (const auto& e : sex) {
        const std::string fixed = repaired_day_key(e.day);
        if (fixed == e.day)
            continue;
        db().run("UPDATE multisex SET day = ?, comment = ?, protected = ?, orgasm = ?, length = ?, other = ? "
                 "WHERE id = ?",
                 {fixed, e.comment, e.isProtected, e.orgasm, "0", "0", e.id});
    }
}

} // namespace core
