/*
 * Runs of the headless app (see app_run.h).
 */
#include "support/app_run.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

// Starts the app as a child process with a fixed command line and a controlled environment, waits
// for it to end and returns its exit status and output. Both output streams go through files in
// the run's folder, which are read back once the child is gone. The two database helpers open the
// app's SQLite file with a connection of their own for each call, so they hold no state between
// calls.
extern char** environ;

namespace fs = std::filesystem;

namespace testsupport {

namespace {

// Yields an empty string when the file cannot be opened, so a run that wrote nothing and a missing
// file look the same.
std::string read_all(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

// Blocks until the child ends. The status stays at -1 when the app could not be started or was
// ended by a signal; otherwise it is the exit code.
AppRun run_pelun(const fs::path& dir, const fs::path& script, const std::string& server,
                 const std::vector<std::string>& more, const std::vector<std::string>& environment) {
    const fs::path out_file = dir / "stdout.txt", err_file = dir / "stderr.txt";
    std::vector<std::string> args = {
        PELUN_BINARY, "--headless",       "--script", script.string(), "--docs", (dir / "docs").string(),
        "--now",      "2026-01-15 10:00", "--server", server};
    args.insert(args.end(), more.begin(), more.end());
    // These pointers refer into the strings of args, so args must not change from here until the
    // spawn; the list has to end with a null pointer.
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    // Nothing of a run leaves the machine: analytics hits, the community
    // server and the Facebook page go to a closed port unless the test
    // names its own.
    std::vector<std::string> env = environment;
    for (const char* fallback :
         {"PELUN_ANALYTICS_URL=http://127.0.0.1:9/collect", "PELUN_COMMUNITY_URL=http://127.0.0.1:9",
          "PELUN_FACEBOOK_URL=http://127.0.0.1:9/facebook", "TZ=Europe/Berlin"}) {
        // The name keeps its equals sign, so "TZ=Europe/Berlin" gives "TZ=" and cannot match a
        // longer variable name that merely begins with TZ.
        const std::string name = std::string(fallback).substr(0, std::string(fallback).find('=') + 1);
        bool given = false;
        for (const auto& e : env)
            given = given || e.rfind(name, 0) == 0;
        if (!given)
            env.emplace_back(fallback);
    }
    // The rest of the environment is inherited, but PELUN_ and TZ entries of the calling shell are
    // dropped: they would make results depend on the machine and could duplicate the entries set
    // above.
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("PELUN_", 0) != 0 && std::string(*e).rfind("TZ=", 0) != 0)
            env.emplace_back(*e);
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The child inherits the working directory, so it is switched around the spawn and put back on
    // success and failure alike. It belongs to the whole process, so runs must not be started from
    // several threads at once.
    const fs::path previous = fs::current_path();
    fs::current_path(dir);
    pid_t pid = 0;
    AppRun run;
    // posix_spawn returns the error number itself, zero meaning success, and takes argv[0] as a
    // path without searching PATH.
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    fs::current_path(previous);
    if (rc != 0) {
        run.err = "could not start the app";
        return run;
    }
    int wstatus = 0;
    if (::waitpid(pid, &wstatus, 0) == pid && WIFEXITED(wstatus))
        run.status = WEXITSTATUS(wstatus);
    // Reading waits until after waitpid, when the app has finished writing.
    run.out = read_all(out_file);
    run.err = read_all(err_file);
    return run;
}

// Opens read-only, so a missing file is not created; any failure gives an empty string, as does a
// NULL value. The user must be numeric, since std::stoll throws otherwise.
std::string stored_pref(const fs::path& db_file, const std::string& user, const std::string& key) {
    sqlite3* db = nullptr;
    std::string value;
    if (sqlite3_open_v2(db_file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE CAST(userid AS INTEGER) = ? AND pref = ?",
                               -1, &st, nullptr) == SQLITE_OK) {
            sqlite3_bind_int64(st, 1, std::stoll(user));
            sqlite3_bind_text(st, 2, key.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_text(st, 0))
                value = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return value;
}

// Without the create flag a missing file is an error rather than a new empty database. Execution
// stops at the first failing statement, and why is left untouched on success.
bool run_sql(const fs::path& db_file, const std::string& sql, std::string& why) {
    sqlite3* db = nullptr;
    bool ok = sqlite3_open_v2(db_file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
    char* error = nullptr;
    if (ok)
        ok = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) == SQLITE_OK;
    // The message is copied before the handle is closed, because sqlite3_errmsg points into memory
    // owned by the connection.
    if (!ok)
        why = error ? error : (db ? sqlite3_errmsg(db) : "cannot open the database");
    sqlite3_free(error);
    sqlite3_close(db);
    return ok;
}

} // namespace testsupport
