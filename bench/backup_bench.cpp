/*
 * Benchmarks of the backup module against a real "pelun.db" holding the
 * generator's 20-year diary: writing the backup file, and restoring it
 * (validation and the replacement of the database) beside a bare SQLite
 * insert of the same rows in one transaction, measured in the same run so
 * that the ratio of the two means something on any machine.
 */
#include "backup/backup.h"
#include "core/db.h"
#include "core/prefs.h"
#include "core/state.h"
#include "platform/device/files.h"
#include "support/diary_generator.h"
#include "support/host_stubs.h"

#include "support/goals.h"
#include "support/require.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The rows of the four tables as the bare insert gets them: every column as text.
struct TableRows {
    const char* insert;
    std::vector<std::vector<std::string>> rows;
};

class Diary {
  public:
    Diary() {
        setenv("TZ", "Europe/Berlin", 1);
        tzset();
        std::random_device rd;
        m_folder = fs::temp_directory_path() / ("pelun-backup-bench-" + std::to_string(rd()));
        fs::create_directories(m_folder);
        platform::set_folders(platform::folders().resource, m_folder.string(), (m_folder / "tmp").string());
        core::store() = core::Store{};
        core::prefs() = core::Prefs{};
        benchsupport::require(core::newdb("0"), "newdb");
        core::prefs().actuserid = core::db_getactualuserid();
        benchsupport::require(core::setbasicprefs(), "setbasicprefs");
        benchsupport::DiaryOptions options;
        options.years = 20;
        stats = benchsupport::write_diary(options);
        // The backup module asks the app shell through its host; the
        // benchmark runs the module alone, with the tests' stand-in.
        testsupport::backup_host().install();
        backup::install();
        benchsupport::require(backup::wzbackup().create_dbxml().ok, "create_dbxml");
        std::string text;
        benchsupport::require(
            platform::read_file("pelunbackup_email.pel", platform::Folder::Documents, text).ok, "read_file");
        file_bytes = text.size();
        benchsupport::require(platform::write_file("imported.xml", platform::Folder::Documents, text).ok,
                              "write_file");
        read_rows();
    }
    ~Diary() {
        core::store() = core::Store{};
        std::error_code ec;
        fs::remove_all(m_folder, ec);
    }

    // The same rows inserted with the plainest SQLite code: one transaction,
    // the tables emptied, one prepared insert per table.
    void bare_insert() const {
        sqlite3* db = core::db().handle();
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        for (const char* table :
             {"DELETE FROM data", "DELETE FROM prefs", "DELETE FROM users", "DELETE FROM multisex"})
            sqlite3_exec(db, table, nullptr, nullptr, nullptr);
        for (const TableRows& t : tables) {
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(db, t.insert, -1, &st, nullptr);
            for (const auto& row : t.rows) {
                for (std::size_t i = 0; i < row.size(); ++i)
                    sqlite3_bind_text(st, static_cast<int>(i + 1), row[i].data(),
                                      static_cast<int>(row[i].size()), SQLITE_STATIC);
                sqlite3_step(st);
                sqlite3_reset(st);
            }
            sqlite3_finalize(st);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }

    benchsupport::DiaryStats stats;
    std::size_t file_bytes = 0;
    std::vector<TableRows> tables;
    long long total_rows = 0;

  private:
    void read_rows() {
        tables = {{"INSERT INTO data (id, userid, day, kind, value) VALUES (?, ?, ?, ?, ?)", {}},
                  {"INSERT INTO multisex (id, userid, day, comment, protected, orgasm, length, other) "
                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                   {}},
                  {"INSERT INTO prefs (id, userid, pref, value) VALUES (?, ?, ?, ?)", {}},
                  {"INSERT INTO users (id, username, other) VALUES (?, ?, ?)", {}}};
        const char* selects[] = {
            "SELECT id, userid, day, kind, value FROM data ORDER BY id",
            "SELECT id, userid, day, comment, protected, orgasm, length, other FROM multisex "
            "ORDER BY id",
            "SELECT id, userid, pref, value FROM prefs ORDER BY id",
            "SELECT id, username, other FROM users ORDER BY id"};
        for (std::size_t t = 0; t < tables.size(); ++t) {
            core::sql::Statement st = core::db().prepare(selects[t]);
            while (st.step()) {
                std::vector<std::string> row;
                for (int i = 0; i < st.column_count(); ++i)
                    row.push_back(st.text(i));
                tables[t].rows.push_back(std::move(row));
                ++total_rows;
            }
        }
    }

    fs::path m_folder;
};

Diary& diary() {
    static Diary d;
    return d;
}

double ms_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void BM_WriteBackupFile(benchmark::State& state) {
    Diary& d = diary();
    for (auto _ : state)
        benchsupport::require(backup::wzbackup().create_dbxml().ok, "create_dbxml");
    state.counters["rows"] = static_cast<double>(d.total_rows);
    state.counters["file_kB"] = static_cast<double>(d.file_bytes) / 1024.0;
}
BENCHMARK(BM_WriteBackupFile)->Unit(benchmark::kMillisecond);

// The restore as the channels run it: validation of "imported.xml" and the
// replacement of the database. Each turn also times the bare insert of the
// same rows, and reports it and the ratio as counters.
void BM_RestoreBackup(benchmark::State& state) {
    Diary& d = diary();
    double restore_ms = 0;
    double bare_ms = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        const int complete = backup::wzbackup().check_imported();
        const bool replaced = complete == 1 && backup::wzbackup().create_newdb();
        const double one = ms_since(start);
        if (!replaced)
            state.SkipWithError("the restore failed");
        state.SetIterationTime(one / 1000.0);
        restore_ms += one;

        start = std::chrono::steady_clock::now();
        d.bare_insert();
        bare_ms += ms_since(start);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["restore_ms"] = restore_ms / n;
    state.counters["bare_insert_ms"] = bare_ms / n;
    state.counters["ratio"] = bare_ms > 0 ? restore_ms / bare_ms : 0;
    state.counters["rows"] = static_cast<double>(d.total_rows);
    benchsupport::note_below("restore of the 20-year backup, times a bare insert of its rows",
                             state.counters["ratio"], "x", 2);
}
BENCHMARK(BM_RestoreBackup)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
