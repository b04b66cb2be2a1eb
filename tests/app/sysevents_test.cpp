/*
 * The app-wide system listener on the virtual clock, the three small server
 * calls against the loopback server, the notch rule and the properties of
 * the "startup" event.
 */
#include "shell_fixture.h"

#include "app/services.h"
#include "app/startup.h"
#include "app/state.h"
#include "app/sysevents.h"
#include "core/dates.h"
#include "core/db.h"
#include "core/state.h"
#include "platform/net/http.h"
#include "platform/runtime/runtime.h"
#include "platform/sdk/crash_reporters.h"
#include "support/fake_server.h"
#include "support/shell_stub.h"

#include <gtest/gtest.h>

namespace shelltest {
namespace {

using namespace platform;
using testsupport::FakeResponse;

// The body is taken by value and moved, so a case can hand over a literal. Headers are left as
// FakeResponse sets them, so the cases differ in status and body alone.
FakeResponse answer(int status, std::string body) {
    FakeResponse r;
    r.status = status;
    r.body = std::move(body);
    return r;
}

// The stub hooks write one line per call into a shared log, so a test compares the order of the
// calls as well as which calls came. The listener under test is installed in SetUp, after the
// hooks are in place.
class SystemEventsTest : public ShellFixture {
  protected:
    void SetUp() override {
        ShellFixture::SetUp();
        testsupport::ShellStub& sv = testsupport::shell_stub();
        sv.on.hideAds = [this] { log.push_back("hideAds"); };
        sv.on.showBannerAd = [this] { log.push_back("showBannerAd"); };
        sv.on.vungleManager_newSession = [this] { log.push_back("newSession"); };
        // This line also records the resume flag and the virtual time of the call, because the
        // request comes from a timer and its moment is part of what is tested. The cast drops the
        // fraction, so the text can be compared exactly.
        sv.on.checkadnetwork = [this](bool resume) {
            log.push_back(std::string("checkadnetwork ") + (resume ? "true" : "false") + " at " +
                          std::to_string(static_cast<long long>(Runtime::get().getTimer())));
        };
        app::install_system_listener();
    }
    // Sends a system event through the runtime's own dispatch, so the installed listener is
    // reached and not called directly. The listener has finished when dispatch returns: the tests
    // look at the state on the very next line.
    static void system(const std::string& type) {
        Event e;
        e.name = "system";
        e.data["type"] = type;
        Runtime::get().dispatch(e);
    }
    std::vector<std::string> log;
};

// Each case suspends, lets the virtual clock run, resumes and then waits for the delayed network
// check. The cases share one fixture and one clock, so the expected time is worked out from the
// moment of the resume and not from zero.
TEST_F(SystemEventsTest, SuspendAndResume) {
    struct Case {
        const char* label;
        double away_ms;
        std::vector<std::string> expected;
    };
    // The limit for a new session lies above 120 s: exactly 120000 ms away gives no newSession
    // line, 121000 ms does, and it comes between hiding the ads and showing the banner again.
    const std::vector<Case> cases = {
        {"back after 30 s", 30000, {"hideAds", "showBannerAd"}},
        {"back after 120 s", 120000, {"hideAds", "showBannerAd"}},
        {"back after 121 s allows native ads again", 121000, {"hideAds", "newSession", "showBannerAd"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        log.clear();
        // Set to true in every case so that the check after the resume shows the flag being
        // cleared. With the value left from the case before, the check would pass without anything
        // happening.
        app::state().hasShownPelunScene = true;
        system("applicationSuspend");
        // The virtual clock has not moved since the event, so both readings are of the same
        // moment. The stored time is in seconds, while advance and getTimer count milliseconds.
        EXPECT_DOUBLE_EQ(*app::state().suspendTime, core::now_seconds());
        advance(c.away_ms);
        const double resumed = Runtime::get().getTimer();
        system("applicationResume");
        EXPECT_EQ(log, c.expected);
        EXPECT_FALSE(app::state().hasShownPelunScene);
        EXPECT_TRUE(app::resume_timer_pending());
        // The wait is split to pin the delay at 3000 ms: after 2999 nothing new may be in the log,
        // and the last millisecond brings the request. A resume at 30000 thus gives a check at
        // 33000.
        advance(2999);
        EXPECT_EQ(log.size(), c.expected.size());
        advance(1);
        ASSERT_EQ(log.size(), c.expected.size() + 1);
        EXPECT_EQ(log.back(),
                  "checkadnetwork true at " + std::to_string(static_cast<long long>(resumed + 3000)));
        EXPECT_FALSE(app::resume_timer_pending());
    }
}

// A second resume replaces the pending timer instead of adding one. The first, at 0, would ask at
// 3000; the second, at 1000, moves this to 4000. The clock then runs to 6000, past both moments,
// so a leftover timer would show as a second line.
TEST_F(SystemEventsTest, TwoResumesGiveOneRequestAfterTheSecond) {
    system("applicationResume");
    advance(1000);
    system("applicationResume");
    advance(5000);
    // The two resumes leave other lines in the log too, so only the network checks are picked out
    // before comparing.
    std::vector<std::string> checks;
    for (const auto& line : log)
        if (line.rfind("checkadnetwork", 0) == 0)
            checks.push_back(line);
    EXPECT_EQ(checks, std::vector<std::string>{"checkadnetwork true at 4000"});
    EXPECT_FALSE(app::state().suspendTime) << "no suspend, no time";
}

TEST_F(SystemEventsTest, ExitHidesTheAdsAndStartLeavesABreadcrumb) {
    // The reporter is initialised before the first event, since its list of breadcrumbs is what
    // the test reads. The exact comparison further down also shows that the exit event before the
    // start left no breadcrumb.
    sdk::bugsnag().init();
    system("applicationExit");
    EXPECT_EQ(log, std::vector<std::string>{"hideAds"});
    system("applicationStart");
    EXPECT_EQ(sdk::bugsnag().breadcrumbs(), std::vector<std::string>{"applicationStart event"});
    app::cancelResumeTimer(); // none pending: harmless
}

// Points the app at a loopback server for the length of one test. A test sets a route, makes the
// request, calls serve() to let the answer in and then looks at the state, the stored preference
// and the log of file logging calls.
class ServerCallsTest : public ShellFixture {
  protected:
    void SetUp() override {
        ShellFixture::SetUp();
        // The base address is global to the process. It is kept here and put back in TearDown, or
        // later tests would call a server that is gone with this fixture.
        m_saved_base = network::server_base_url();
        network::set_server_base_url(m_server.base_url());
        testsupport::shell_stub().on.startFileLogging = [this] { log.push_back("start"); };
        testsupport::shell_stub().on.stopFileLogging = [this] { log.push_back("stop"); };
    }
    void TearDown() override {
        network::set_server_base_url(m_saved_base);
        ShellFixture::TearDown();
    }
    // Lets the answer arrive: the virtual clock moves while real time passes.
    void serve() {
        // Each turn moves the clock by one frame and then asks whether a request is still under
        // way, with 5000 as the limit. A failed ASSERT in this helper ends only the helper, so the
        // checks of the calling test still run.
        ASSERT_TRUE(testsupport::run_loop_until(
            [] {
                Runtime::get().advance(Runtime::frame_ms);
                return network::in_flight() == 0;
            },
            5000));
    }
    testsupport::FakeServer m_server;
    std::string m_saved_base;
    std::vector<std::string> log;
};

TEST_F(ServerCallsTest, TheLogStatusSwitchesFileLogging) {
    struct Case {
        const char* label;
        FakeResponse answer;
        std::optional<bool> should; // shouldLogToServer afterwards; nothing: unchanged
        std::string stored;         // "!logerr!"
        std::vector<std::string> calls;
    };
    // With two fields the second one decides: "1*0" switches off although the first field is 1,
    // and "x*1" switches on although the first is no number. An answer of one field is itself the
    // switch.
    const std::vector<Case> cases = {
        {"two fields 1 and 0 switch it off", answer(200, "1*0"), false, "0", {"stop"}},
        {"one field switches it on", answer(200, "1"), true, "1", {"start"}},
        {"1 and 1", answer(200, "x*1"), true, "1", {"start"}},
        // The switch is read strictly: a line break after it is no part of
        // it, and a value that is neither 0 nor 1 keeps logging on.
        {"a line break after the switch", answer(200, "1*1\n"), true, "1", {"start"}},
        {"off with a line break", answer(200, "1*0\r\n"), false, "0", {"stop"}},
        {"an unknown value", answer(200, "1*yes"), true, "1", {"start"}},
        {"an empty second field", answer(200, "1*"), true, "1", {"start"}},
        {"a status other than 200 changes nothing", answer(500, "1*0"), std::nullopt, "<none>", {}},
        {"the PHP error page changes nothing",
         answer(200, "No input file specified.\n"),
         std::nullopt,
         "<none>",
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        log.clear();
        EXPECT_TRUE(core::db_deletepref(0, "!logerr!"));
        // The switch starts opposite to what the answer gives, so that the
        // change shows; an answer that changes nothing finds it on.
        const bool before = c.should ? !*c.should : true;
        app::state().shouldLogToServer = before;
        m_server.route("GET", "/!uploaduserdata/logErrorStatus.php", c.answer);
        app::request_log_status();
        serve();
        EXPECT_EQ(app::state().shouldLogToServer, c.should.value_or(before));
        EXPECT_EQ(core::db_getvaluepref(0, "!logerr!", "<none>"), c.stored);
        EXPECT_EQ(log, c.calls);
    }
    // The server keeps the requests of all the cases, so the last entry belongs to the last case.
    // It must be a plain GET without a query.
    auto requests = m_server.requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back().method, "GET");
    EXPECT_EQ(requests.back().query, "");
}

// An answer is taken if its status is 200 and its text reads as a number; the text is then stored
// unchanged, so " 13.0" keeps its blank. The 404 case carries a valid number to show that the
// status counts too.
TEST_F(ServerCallsTest, TheBlogVersionTakesOnlyNumbers) {
    struct Case {
        const char* label;
        FakeResponse answer;
        std::string version;
    };
    const std::vector<Case> cases = {
        {"a number", answer(200, "12"), "12"},
        {"the text is kept as it came", answer(200, " 13.0"), " 13.0"},
        {"no number", answer(200, "twelve"), "5"},
        {"an empty answer", answer(200, ""), "5"},
        {"not found", answer(404, "14"), "5"},
        {"the PHP error page", answer(200, "No input file specified.\n"), "5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        app::state().currentSubscVersion = "5";
        // State and preference both start at "5", so a refused answer that was written to just one
        // of them would be noticed.
        EXPECT_TRUE(core::db_insertpref(0, "!subver!", "5"));
        m_server.route("GET", "/!extras/getBlogVersion.php", c.answer);
        app::request_blog_version();
        serve();
        EXPECT_EQ(app::state().currentSubscVersion, c.version);
        EXPECT_EQ(core::db_getvaluepref(0, "!subver!", ""), c.version);
    }
}

TEST_F(ServerCallsTest, TheCommunityAddress) {
    struct Case {
        const char* label;
        FakeResponse answer;
        std::optional<std::string> url;
    };
    const std::vector<Case> cases = {
        {"an address", answer(200, "https://community.example/x"), "https://community.example/x"},
        {"an address with a line break", answer(200, "https://community.example/x\n"),
         "https://community.example/x"},
        {"an error page keeps it", answer(500, "see http://a.example"), "old"},
        {"a page that mentions an address clears it", answer(200, "see https://a.example today"),
         std::nullopt},
        {"plain http clears it", answer(200, "http://community.example/x"), std::nullopt},
        {"two addresses clear it", answer(200, "https://a.example/https://b.example"), std::nullopt},
        {"no address clears it", answer(200, "closed"), std::nullopt},
        {"an empty answer keeps it", answer(200, ""), "old"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        app::state().customCommunityURL = "old";
        m_server.route("GET", "/!extras/getCommunityURL.php", c.answer);
        app::request_community_url();
        serve();
        EXPECT_EQ(app::state().customCommunityURL, c.url);
    }
}

TEST_F(ServerCallsTest, ANetworkFailureChangesNothing) {
    // Nothing is expected to listen on port 1 of the loopback interface, so the connection fails
    // without leaving the machine. TearDown still restores the address saved in SetUp, not this
    // one.
    network::set_server_base_url("http://127.0.0.1:1");
    app::state().currentSubscVersion = "5";
    app::state().customCommunityURL = "old";
    app::state().shouldLogToServer = true;
    app::run_companion_requests();
    serve();
    EXPECT_EQ(app::state().currentSubscVersion, "5");
    EXPECT_EQ(app::state().customCommunityURL, std::optional<std::string>("old"));
    EXPECT_TRUE(app::state().shouldLogToServer);
    // Logging was on before the failed requests, and the failure must not start it once more.
    EXPECT_TRUE(log.empty());
}

// check_notch gets everything as arguments, so no fixture is needed.
TEST(NotchRule, WhichDevicesHaveANotch) {
    struct Case {
        std::string architecture, environment, model;
        int w, h;
        bool notch, xcode;
    };
    // The architecture is compared without regard to case, as "IPHONE12,1" shows. On x86_64 the
    // screen decides: an iPhone model of 1170 by 2532 has a notch, one of 750 by 1334 has none.
    // The same architecture with the environment "device" sets isXcode, with "simulator" it does
    // not.
    const std::vector<Case> cases = {
        {"iPhone10,3", "device", "iPhone", 1125, 2436, true, false},
        {"iPhone10,4", "device", "iPhone", 750, 1334, true, false},
        {"iPhone10,2", "device", "iPhone", 1242, 2208, false, false},
        {"iPhone9,1", "device", "iPhone", 750, 1334, false, false},
        {"iPhone13,2", "device", "iPhone", 1170, 2532, true, false},
        {"IPHONE12,1", "device", "iPhone", 828, 1792, true, false},
        {"iPhone11,8", "device", "iPhone", 828, 1792, true, false},
        {"iPad7,5", "device", "iPad", 1536, 2048, false, false},
        {"arm64-v8a", "device", "Pixel 5", 1080, 2160, false, false},
        {"x86_64", "device", "iPhone", 1170, 2532, true, true},
        {"x86_64", "simulator", "iPhone", 1170, 2532, true, false},
        {"x86_64", "simulator", "iPhone", 750, 1334, false, false},
        {"x86_64", "simulator", "iPad", 1536, 2048, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.architecture + " " + c.environment + " " + c.model);
        auto r = app::check_notch(c.architecture, c.environment, c.model, c.w, c.h);
        EXPECT_EQ(r.iphoneXFix, c.notch);
        EXPECT_EQ(r.isXcode, c.xcode);
    }
}

class StartupEventTest : public ShellFixture {};

TEST_F(StartupEventTest, PropertiesFollowTheirSources) {
    struct Case {
        const char* label;
        std::string language;
        std::string notifications;
        Json network;
        std::optional<std::string> code;
        // In the order of names[] below: flags[0] belongs to notification_period and flags[5] to
        // notification_pill.
        std::vector<bool> flags;
        Json adnetwork;
    };
    // Each digit of the notification string switches on the flag at that place: "16" sets the
    // first and the sixth, "4" the fourth, "0" none. The network falls back to "admob" for null, 0
    // and 11; other values pass through with their type, so "3" stays text and 7 stays a number.
    const std::vector<Case> cases = {
        {"English, period and pill",
         "1",
         "16",
         Json(),
         "en",
         {true, false, false, false, false, true},
         "admob"},
        {"Thai and all reminders", "30", "123456", "3", "th", {true, true, true, true, true, true}, "3"},
        {"language 31 has no code",
         "31",
         "0",
         "10",
         std::nullopt,
         {false, false, false, false, false, false},
         "10"},
        {"no language", "", "", 0, std::nullopt, {false, false, false, false, false, false}, "admob"},
        {"network 11", "2", "4", 11, "de", {false, false, false, true, false, false}, "admob"},
        {"network as number", "3", "5", 7, "ar", {false, false, false, false, true, false}, 7},
    };
    const char* const names[6] = {"notification_period",  "notification_ovulation", "notification_nuva",
                                  "notification_duedate", "notification_pregweek",  "notification_pill"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        core::prefs().actlanguage = c.language;
        core::prefs().actnotification = c.notifications;
        core::prefs().acttheme = "50";
        app::state().subscriptionEmail = "x@example.org";
        // Ten seconds more than three days: 259210 s divided by 86400 is just over 3, so whole
        // days give 3 even if the clock readings differ a little.
        app::state().firststarttime = core::now_seconds() - 3 * 86400 - 10;
        // The hook captures its own copy by value and so does not depend on the loop's variable.
        Json network = c.network;
        testsupport::shell_stub().on.premiumInterstitialNetwork = [network] { return network; };
        Json p = app::startup_event_properties();
        // A language without a code leaves the key out altogether instead of giving it an empty
        // value.
        EXPECT_EQ(p.contains("language"), c.code.has_value());
        if (c.code) {
            EXPECT_EQ(p["language"], *c.code);
        }
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(p[names[i]], c.flags[static_cast<std::size_t>(i)]) << names[i];
        EXPECT_EQ(p["adnetwork"], c.adnetwork);
        EXPECT_EQ(p["theme"], "50");
        EXPECT_EQ(p["emailSub"], true);
        EXPECT_EQ(p["daysSinceInstall"], 3);
    }
}

} // namespace
} // namespace shelltest
