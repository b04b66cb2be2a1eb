/*
 * Runs of the headless app itself for tests that play the app's server on
 * the loopback address: the pelun program of the build on a driver script,
 * in a folder of the test's own (its documents folder "docs" inside it),
 * with the runner's start time and the given server, and afterwards what it
 * stored in its database.
 */
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

struct AppRun {
    int status = -1;
    std::string out, err;
};

// Runs the app in dir on the script (its screenshots land in dir), with
// analytics hits, the community server and the Facebook page at a closed
// port, as the scenario runner has them. More options may follow, and
// settings of the environment ("PELUN_COMMUNITY_URL=...") that replace those.
AppRun run_pelun(const std::filesystem::path& dir, const std::filesystem::path& script,
                 const std::string& server, const std::vector<std::string>& more = {},
                 const std::vector<std::string>& environment = {});

// A preference of that user ("0" device-wide) in a database file, "" when absent.
std::string stored_pref(const std::filesystem::path& db_file, const std::string& user,
                        const std::string& key);

// Runs SQL statements on a database file; false with the error in why.
bool run_sql(const std::filesystem::path& db_file, const std::string& sql, std::string& why);

} // namespace testsupport
