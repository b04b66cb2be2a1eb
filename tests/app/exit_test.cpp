/*
 * The end of the program on every screen: the pelun program, started on a
 * diary past its first start, opens each scene by a news link of the
 * calendar's info bar (as the app's server can name any scene), goes on to
 * a page of it where a case says so, and then the script ends, so the app
 * gets applicationExit and the program returns from main with that screen
 * shown. The screens hold web views, text fields, timers and shaped texts;
 * the program must take them down while all of that still exists, and end
 * with status 0 and no report of the sanitizers. The loopback community
 * server plays the app's server and the community server.
 */
#include "app/director.h"
#include "community/settings.h"
#include "root/root.h"
#include "support/app_run.h"
#include "support/fake_community.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace shelltest {
namespace {

namespace fs = std::filesystem;

struct EndCase {
    std::string name;
    std::string scene;
    // Driver lines after the scene opened.
    std::string then;
};

// Signs in on the sign-in screen, which opens the community screen on its chat.
const std::string k_sign_in = "tap 384 210\n"
                              "type \"ann@example.org\"\n"
                              "tap 384 340\n"
                              "type \"Secret123\"\n"
                              "tap \"Sign in\"\n"
                              "settle\n"
                              "wait 600\n"
                              "settle\n"
                              "expect scene pelun-community\n"
                              "expect text \"Welcome to the chat, AnnB.\"\n";

void PrintTo(const EndCase& c, std::ostream* os) {
    *os << c.name;
}

std::vector<EndCase> end_cases() {
    root::install();
    std::vector<EndCase> cases;
    for (const auto& scene : app::module_names())
        cases.push_back({scene, scene, ""});
    // Pages within screens that hold more than their first page does.
    cases.push_back({"community chat", "pelun-login", k_sign_in});
    cases.push_back(
        {"community survey", "pelun-login",
         k_sign_in + "tap \"Survey\"\nwait 200\nsettle\nexpect text \"Tell us about your cycle.\"\n"});
    cases.push_back({"community empowerment", "pelun-login",
                     k_sign_in + "tap \"Empowerment\"\nwait 200\nsettle\n"
                                 "expect text \"Thank you for subscribing\"\n"});
    cases.push_back({"backup advisor panel", "pelun-backupadvisor",
                     "tap \"Let's do it. Sounds great.\"\nwait 100\nsettle\ntap 384 312\ntype \"ann@\"\n"});
    return cases;
}

// The diary of a later start: the first start is over, the consent given,
// no full-screen ad and no location offer due, so the calendar opens plain.
bool prepare_diary(const fs::path& docs, std::string& why) {
    fs::create_directories(docs);
    std::ofstream(docs / "pelun.db").close();
    const long long now = 1768467600; // 2026-01-15 10:00 in Berlin
    return testsupport::run_sql(docs / "pelun.db",
                                "CREATE TABLE prefs (id INTEGER PRIMARY KEY, userid, pref, value);"
                                "INSERT INTO prefs (userid, pref, value) VALUES"
                                " ('0', '!fs!', '0'), ('0', '!tm_ver!', '1'),"
                                " ('0', '!ri!', '" +
                                    std::to_string(now - 3600) + "'), ('0', '!locdt!', '" +
                                    std::to_string(now) + "');",
                                why);
}

std::string test_name(const ::testing::TestParamInfo<EndCase>& info) {
    std::string name;
    for (char c : info.param.name)
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

class EndOnScreen : public ::testing::TestWithParam<EndCase> {};

TEST_P(EndOnScreen, TheProgramEndsCleanly) {
    const EndCase& c = GetParam();
    testsupport::TempFolder dir("pelun-exit");
    const fs::path root = dir.path();
    std::string why;
    ASSERT_TRUE(prepare_diary(root / "docs", why)) << why;

    const community::CommunitySettings& settings = community::settings();
    testsupport::FakeCommunityServer server(settings.salt1, settings.salt2);
    server.add_account({"ann@example.org", "Secret123", "AnnB", "2a"});
    const std::string news = "1*Open " + c.scene + "*pelun:" + c.scene + "*1\n";
    server.news = [news] { return news; };
    const fs::path script = root / "end.pls";
    std::ofstream(script) << "wait 3100\n"
                             "wait 2000\n"
                             "settle\n"
                             "expect text \"Open "
                          << c.scene
                          << "\"\n"
                             "tap 300 830\n"
                             "wait 600\n"
                             "settle\n"
                          << c.then << "print scene\n";

    const testsupport::AppRun run =
        testsupport::run_pelun(root, script, server.base_url(), {"--lang", "en-US"},
                               {"PELUN_COMMUNITY_URL=" + server.base_url(),
                                "PELUN_FACEBOOK_URL=" + server.base_url() + "/facebook"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err.find("Sanitizer"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("runtime error"), std::string::npos) << run.err;
    // The script reached its end (some scenes move on to another one at once).
    EXPECT_NE(run.out, "") << run.err;
}

INSTANTIATE_TEST_SUITE_P(EveryScreen, EndOnScreen, ::testing::ValuesIn(end_cases()), test_name);

} // namespace
} // namespace shelltest
