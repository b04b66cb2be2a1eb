/*
 * The opening chain through the app itself: the headless pelun runs the
 * driver script tests/scenarios/served/calendar_opening.pls against a
 * loopback server that plays the app's server (its configuration names an
 * information page; its news is a pop-up news). Afterwards the server's log
 * and the app's database tell what was asked and what was stored.
 */
#include "support/app_run.h"
#include "support/fake_server.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr const char* k_news_path = "/!extras/pelunx_infobartext.php";

// A device-wide preference of the app's database, "" when absent.
std::string device_pref(const fs::path& db_file, const std::string& key) {
    return testsupport::stored_pref(db_file, "0", key);
}

using testsupport::AppRun;
using testsupport::run_pelun;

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

    const fs::path dir = testsupport::build_folder() / "calendar-opening-run";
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
