/*
 * The opening chain through the app itself: the headless pelun runs the
 * driver script tests/scenarios/served/calendar_opening.pls against a
 * loopback server that plays the app's server (its configuration names an
 * information page; its news is a pop-up news). Afterwards the server's log
 * and the app's database tell what was asked and what was stored.
 */
#include "support/fake_server.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr const char* k_news_path = "/!extras/pelunx_infobartext.php";

std::string read_file(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A device-wide preference of the app's database, "" when absent.
std::string device_pref(const fs::path& db_file, const std::string& key) {
    sqlite3* db = nullptr;
    std::string value;
    if (sqlite3_open_v2(db_file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE CAST(userid AS INTEGER) = 0 AND pref = ?",
                               -1, &st, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(st) == SQLITE_ROW)
                value = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return value;
}

struct AppRun {
    int status = -1;
    std::string out, err;
};

// Runs the headless app in dir on the script, with that server.
AppRun run_pelun(const fs::path& dir, const fs::path& script, const std::string& server) {
    const fs::path out_file = dir / "stdout.txt", err_file = dir / "stderr.txt";
    std::vector<std::string> args = {
        PELUN_BINARY, "--headless",       "--script", script.string(), "--docs", (dir / "docs").string(),
        "--now",      "2026-01-15 10:00", "--server", server};
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    // Analytics hits go to a closed port; shots land in dir.
    std::vector<std::string> env = {"PELUN_ANALYTICS_URL=http://127.0.0.1:9/collect", "TZ=Europe/Berlin"};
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
    const fs::path previous = fs::current_path();
    fs::current_path(dir);
    pid_t pid = 0;
    AppRun run;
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
    run.out = read_file(out_file);
    run.err = read_file(err_file);
    return run;
}

std::vector<std::string> query_keys(const std::string& query) {
    std::vector<std::string> keys;
    std::istringstream in(query);
    std::string part;
    while (std::getline(in, part, '&'))
        keys.push_back(part.substr(0, part.find('=')));
    return keys;
}

TEST(OpeningScenario, TheChainWalksAgainstTheLoopbackServer) {
    testsupport::FakeServer server;
    server.route("GET", "/!extras/plxconfig.php",
                 testsupport::FakeResponse{200,
                                           R"({"fsInfoVer": 3, "fsInfoURL": ")" + server.base_url() +
                                               R"(/info.html", "t_and_c": {"version": 0}})",
                                           {},
                                           0,
                                           "",
                                           false});
    server.route("GET", "/info.html",
                 testsupport::FakeResponse{
                     200,
                     "<html><head><title>What is new</title></head><body><p>Our new look</p></body></html>",
                     {{"Content-Type", "text/html"}},
                     0,
                     "",
                     false});
    server.route("GET", k_news_path,
                 testsupport::FakeResponse{
                     200, "77*Please rate us*popup:https://example.org/rate*r1", {}, 0, "", false});

    const fs::path dir = fs::current_path() / "calendar-opening-run";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path script = fs::path(PELUN_SOURCE_DIR) / "tests/scenarios/served/calendar_opening.pls";
    const AppRun run = run_pelun(dir, script, server.base_url());
    ASSERT_EQ(run.status, 0) << run.out << run.err;

    // One news request: none at the first start, none again within the hour.
    std::vector<testsupport::FakeRequest> news;
    for (const auto& r : server.requests())
        if (r.path == k_news_path)
            news.push_back(r);
    ASSERT_EQ(news.size(), 1u) << run.out;
    EXPECT_EQ(query_keys(news[0].query), (std::vector<std::string>{"al", "wp", "uid", "t", "av", "pv"}));
    EXPECT_NE(news[0].query.find("&wp=0&"), std::string::npos) << "Android sends platform code 0";

    const fs::path db = dir / "docs" / "pelun.db";
    EXPECT_EQ(device_pref(db, "!libn!"), "77");
    EXPECT_EQ(device_pref(db, "!linf-r1!"), "1");
    EXPECT_EQ(device_pref(db, "!fsInfoVer!"), "3");
    EXPECT_EQ(device_pref(db, "!fs!"), "0");
    // The location pop-up of the second build was answered.
    EXPECT_EQ(device_pref(db, "!locreq!"), "1");
    EXPECT_EQ(device_pref(db, "!locint!"), "28");
    EXPECT_TRUE(fs::exists(dir / "opening-info-page.png"));
    EXPECT_TRUE(fs::exists(dir / "opening-popup-news.png"));
}

} // namespace
