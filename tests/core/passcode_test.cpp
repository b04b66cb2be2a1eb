/*
 * Tests of the passcode rule, the country check, the reminder report and the
 * consent record. The consent record goes over real HTTP to a loopback
 * server; its failure path runs against a port where nothing listens.
 */
#include "core/passcode.h"
#include "core/status.h"

#include "core/db.h"
#include "core/services.h"
#include "core/state.h"
#include "platform/device/profile.h"
#include "platform/device/settings.h"
#include "platform/net/http.h"
#include "platform/runtime/clock.h"
#include "support/closed_port.h"
#include "support/core_fixture.h"
#include "support/fake_server.h"
#include "support/shell_stub.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace core;
using testsupport::FakeRequest;
using testsupport::FakeResponse;
using testsupport::FakeServer;

namespace {

// A whole second, so that the passcode cases can add their own fraction to it; the consent test
// expects the same number back as the cb value of the query.
constexpr double k_now = 1400000000; // 2014-05-13 18:53:20 in Berlin

using testsupport::closed_port;

FakeResponse ok_response() {
    FakeResponse r;
    r.body = "OK";
    return r;
}

// The analytics client of the app shell, reduced to the hits it was given.
class RecordingAnalytics final : public AnalyticsClient {
  public:
    // Keeps the hits in the order of the calls, so a test that clears the list first can tell
    // exactly what one report sent.
    void logEvent(const nlohmann::json& record) override { hits.push_back(record); }
    std::vector<nlohmann::json> hits;
};

// Gives the tests a shell whose answers are plain fields: the stubs set in SetUp read suspendTime,
// simulator and debug at the moment core code asks, so a test changes the answer by assigning the
// field.
class StatusTest : public testsupport::CoreFixture {
  protected:
    void SetUp() override {
        CoreFixture::SetUp();
        // Device and base URL are read before a test can replace them, so that TearDown has the
        // original values to put back.
        m_device = platform::device();
        m_base = platform::network::server_base_url();
        testsupport::use_virtual_clock(k_now);
        open_database();
        // The lambdas capture this and not the values, so the stubs need no new registration when
        // a case changes a field.
        testsupport::shell_link_stub().on.suspendTime = [this] { return suspendTime; };
        testsupport::shell_link_stub().on.isSimulator = [this] { return simulator; };
        testsupport::shell_link_stub().on.isDebug = [this] { return debug; };
        testsupport::shell_link_stub().on.appversion = [] { return std::string("3.312"); };
    }

    // Requests are cancelled first, while the settings they were started under still hold; the
    // shared platform state goes back before the base fixture is torn down.
    void TearDown() override {
        platform::network::cancel_all();
        platform::network::set_server_base_url(m_base);
        platform::set_interface_language("");
        platform::set_device(m_device);
        CoreFixture::TearDown();
    }

    // The device is chosen before its tracking status is stored. A failed ASSERT in here leaves
    // only this helper, not the test that called it.
    void use_iphone_with_tracking(const char* status) {
        platform::set_device(*platform::find_profile("iphone"));
        ASSERT_TRUE(platform::store_device_setting("trackingStatus", status));
    }

    // The moment the app was left, on the same clock as now, not a length of time; empty stands
    // for a cold start.
    std::optional<double> suspendTime;
    bool simulator = false;
    bool debug = false;

  private:
    platform::DeviceProfile m_device;
    std::string m_base;
};

} // namespace

// The screen is due when a non-empty passcode is stored and the app either starts cold or was away
// long enough: 60 seconds, or 5 in the simulator. The cases sit on both sides of each limit.
TEST_F(StatusTest, PasscodeRule) {
    struct Case {
        const char* name;
        const char* passcode; // nullptr: no row
        // Seconds spent away, turned into a suspend time in the loop; nullopt leaves that time
        // empty.
        std::optional<double> away;
        bool simulator;
        bool expected;
        // How far into its second the clock stands when the app returns.
        double now_fraction = 0;
    };
    const Case cases[] = {
        {"no passcode, cold start", nullptr, std::nullopt, false, false},
        {"empty passcode, long away", "", 3600, false, false},
        {"passcode, cold start", "1234", std::nullopt, false, true},
        {"passcode, away 59 s", "1234", 59, false, false},
        {"passcode, away 60 s", "1234", 60, false, true},
        {"passcode, away an hour", "1234", 3600, false, true},
        {"simulator, away 4 s", "1234", 4, true, false},
        {"simulator, away 5 s", "1234", 5, true, true},
        // The phone's clock counts whole seconds: 59.5 s from the middle of
        // one second to the start of the one 60 seconds later count as 60,
        // the same 59.5 s from early in one second to the middle of the one
        // 59 seconds later as 59.
        {"passcode, away 59.5 s across 60 clock seconds", "1234", 59.5, false, true, 0},
        {"passcode, away 59.5 s across 59 clock seconds", "1234", 59.5, false, false, 0.6},
        {"simulator, away 4.5 s across 5 clock seconds", "1234", 4.5, true, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The fraction moves both ends of the absence. With 0.6 and 59.5 s away the app left at
        // 1399999941.1, and the whole seconds 1400000000 - 1399999941 give 59; with 0 it left at
        // 1399999940.5, and 1400000000 - 1399999940 give 60.
        const double now = k_now + c.now_fraction;
        testsupport::use_virtual_clock(now);
        // The cases share one database, so the passcode of the case before has to go; otherwise a
        // case with nullptr would still find a row.
        EXPECT_TRUE(db_deletepref(0, "!pw!"));
        if (c.passcode) {
            EXPECT_TRUE(db_insertpref(0, "!pw!", c.passcode));
        }
        simulator = c.simulator;
        suspendTime = c.away ? std::optional<double>(now - *c.away) : std::nullopt;
        // The answer has to be the same with and without the argument.
        EXPECT_EQ(shouldShowPasswordScreen("pelun"), c.expected);
        EXPECT_EQ(shouldShowPasswordScreen(), c.expected);
        // The shell asks the same rule with its own state.
        EXPECT_EQ(shouldShowPasswordScreen(suspendTime, c.simulator), c.expected);
    }
}

// The region behind the hyphen decides, not the language: de-DE passes and de-CH does not, en-GB
// passes and en-US does not. A tag without a region, an empty tag or a numeric region such as 419
// gives false, and debug turns even de-DE into false.
TEST_F(StatusTest, CountryCheck) {
    struct Case {
        const char* language;
        bool debug;
        bool expected;
    };
    const Case cases[] = {
        {"de-DE", false, true}, {"en-US", false, false}, {"en", false, false},    {"", false, false},
        {"de-DE", true, false}, {"fr-GP", false, true},  {"en-GB", false, true},  {"nl-AW", false, true},
        {"sv-AX", false, true}, {"en-GI", false, true},  {"de-CH", false, false}, {"es-419", false, false},
        {"sr-ME", false, true}, {"en-TC", false, true},  {"no-NO", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.language) + (c.debug ? " debug" : ""));
        platform::set_interface_language(c.language);
        debug = c.debug;
        EXPECT_EQ(isFromEU(), c.expected);
    }
    EXPECT_TRUE(hasInternet());
}

TEST_F(StatusTest, ReminderReport) {
    // Without the analytics client nothing is sent (and nothing breaks).
    recordNotifications();

    RecordingAnalytics ga;
    services().googleAnalytics = &ga;
    struct Case {
        const char* kinds; // nullptr: no row
        // The expected flags are the strings "true" and "false", not JSON booleans; the comparison
        // below would fail on a real boolean.
        const char* period;
        const char* ovulation;
        const char* pill;
    };
    // Each digit of the stored value switches on one kind: 1 is the period, 2 the ovulation and 6
    // the pill, so "16" reports period and pill. A missing row reports all three as off, but is
    // still reported.
    const Case cases[] = {
        {"16", "true", "false", "true"},
        {nullptr, "false", "false", "false"},
        {"2", "false", "true", "false"},
        {"123456", "true", "true", "true"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kinds ? c.kinds : "none");
        EXPECT_TRUE(db_deletepref(prefs().actuserid, "!nf!"));
        if (c.kinds) {
            EXPECT_TRUE(db_insertpref(prefs().actuserid, "!nf!", c.kinds));
        }
        // Emptied for each case, so that the count of one below proves that a single call sends a
        // single hit.
        ga.hits.clear();
        recordNotifications();
        ASSERT_EQ(ga.hits.size(), 1u);
        // The whole object is compared, so an additional or missing field fails the test too. The
        // value stays 0 whatever is switched on; the difference is only under reminders.
        const nlohmann::json expected{
            {"category", "Notifications"},
            {"action", "notifications"},
            {"label", "isSet"},
            {"value", 0},
            {"reminders", {{"period", c.period}, {"ovulation", c.ovulation}, {"pill", c.pill}}}};
        EXPECT_EQ(ga.hits[0], expected);
    }
}

// The record travels in the request headers, while the body is the same "data=null" whatever was
// accepted. Two requests are sent: one with a version and a country, one without either.
TEST_F(StatusTest, ConsentRecordHeaders) {
    FakeServer server;
    server.route("GET", k_terms_accept_path, ok_response());
    // The address comes from the running server, so it can be set only after the server is
    // constructed.
    platform::network::set_server_base_url(server.base_url());
    use_iphone_with_tracking("authorized");
    platform::set_interface_language("de-AT");

    recordTermsAcceptanceTime(3, {"I agree to the terms", "I agree to the privacy policy", "Our terms"});
    // The request is finished by the run loop, so the test has to turn it until nothing is in
    // flight before it looks at what the server received.
    ASSERT_TRUE(testsupport::run_loop_until([&] { return platform::network::in_flight() == 0; }));
    ASSERT_EQ(server.request_count(), 1u);
    // Taken as a value, so it does not depend on the server's list, which is cleared further down.
    const FakeRequest r = server.requests()[0];
    EXPECT_EQ(r.method, "GET");
    EXPECT_EQ(r.path, k_terms_accept_path);
    EXPECT_EQ(r.query, "cb=1400000000");
    EXPECT_EQ(r.body, "data=null");
    EXPECT_EQ(r.header("Content-Type"), "text/plain");
    EXPECT_EQ(r.header("id"), platform::device().advertisingId);
    EXPECT_EQ(r.header("it"), "idfa");
    EXPECT_EQ(r.header("c"), "AT");
    EXPECT_EQ(r.header("av"), "3.312");
    EXPECT_EQ(r.header("tv"), "3");
    // The texts form one compact JSON array, in the order in which they were passed.
    EXPECT_EQ(r.header("ts"), R"(["I agree to the terms","I agree to the privacy policy","Our terms"])");
    EXPECT_EQ(r.header("pr"), "1");
    EXPECT_EQ(r.header("an"), "x");
    // An answer is only logged.
    EXPECT_FALSE(db_getvaluepref(0, "!tm_ver!").has_value());

    // The consent of the backup carries no version; in the simulator the id
    // is the simulator's, and without a country the code is "00".
    server.clear_requests();
    simulator = true;
    platform::set_interface_language("en");
    recordTermsAcceptanceTime(std::nullopt, {"Back up my diary"});
    ASSERT_TRUE(testsupport::run_loop_until([&] { return platform::network::in_flight() == 0; }));
    ASSERT_EQ(server.request_count(), 1u);
    const FakeRequest b = server.requests()[0];
    EXPECT_EQ(b.header("id"), "simadvertisingId");
    EXPECT_EQ(b.header("c"), "00");
    EXPECT_EQ(b.header("tv"), "0");
    EXPECT_EQ(b.header("ts"), R"(["Back up my diary"])");
}

// Both conditions are needed: android sends nothing although its tracking is authorized, and an
// iphone sends nothing while the status is denied or not yet determined.
TEST_F(StatusTest, ConsentRecordOnlyWhereTrackingIsAllowed) {
    FakeServer server;
    server.route("GET", k_terms_accept_path, ok_response());
    platform::network::set_server_base_url(server.base_url());
    struct Case {
        const char* device;
        const char* tracking;
    };
    const Case cases[] = {{"android", "authorized"}, {"iphone", "denied"}, {"iphone", "notDetermined"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.device) + " " + c.tracking);
        platform::set_device(*platform::find_profile(c.device));
        ASSERT_TRUE(platform::store_device_setting("trackingStatus", c.tracking));
        recordTermsAcceptanceTime(2, {"text"});
        // There is no event to wait for when nothing should be sent, so the loop runs for a fixed
        // time in which a wrongly started request could show up.
        testsupport::run_loop_for(50);
        EXPECT_EQ(platform::network::in_flight(), 0u);
        EXPECT_EQ(server.request_count(), 0u);
        EXPECT_FALSE(db_getvaluepref(0, "!tm_ver!").has_value());
    }
}

TEST_F(StatusTest, ConsentRecordTellsWhatBecameOfIt) {
    // Nothing here stores a consent: a record that fails must not make the
    // consent count as given, and the callers store it themselves.
    FakeServer server;
    server.route("GET", k_terms_accept_path, ok_response());
    FakeResponse busy;
    busy.status = 500;
    busy.body = "busy";
    // The client appends the accept path to the base URL, so a base that ends in "/refusing"
    // reaches this route and one server can play both the accepting and the refusing side.
    server.route("GET", "/refusing" + std::string(k_terms_accept_path), busy);
    const std::string closed = "http://127.0.0.1:" + std::to_string(closed_port());
    struct Case {
        const char* name;
        const char* device;
        std::string base;
        std::optional<double> version;
        ConsentRecording expected;
    };
    // The android case uses the closed port on purpose: if it did try to send, the outcome would
    // be failed instead of not_sent.
    const Case cases[] = {
        {"answered", "iphone", server.base_url(), 5, ConsentRecording::recorded},
        {"refused by the server", "iphone", server.base_url() + "/refusing", 5, ConsentRecording::failed},
        {"no answer", "iphone", closed, 5, ConsentRecording::failed},
        {"no answer, no version", "iphone", closed, std::nullopt, ConsentRecording::failed},
        {"android sends nothing", "android", closed, 5, ConsentRecording::not_sent},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::set_device(*platform::find_profile(c.device));
        ASSERT_TRUE(platform::store_device_setting("trackingStatus", "authorized"));
        platform::network::set_server_base_url(c.base);
        // The stored version 4 differs from the 5 being recorded, so a write by the recording
        // itself would show up at the end of the case.
        EXPECT_TRUE(db_insertpref(0, "!tm_ver!", "4"));
        std::vector<ConsentRecording> heard;
        // The callback writes into a local vector by reference; the wait below lets the request
        // finish before that vector goes out of scope.
        recordTermsAcceptanceTime(c.version, {"I agree"}, [&](ConsentRecording r) { heard.push_back(r); });
        ASSERT_TRUE(testsupport::run_loop_until([&] { return platform::network::in_flight() == 0; }));
        // One outcome per call, also when nothing is sent: neither silence nor a second report is
        // accepted.
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_EQ(heard[0], c.expected);
        EXPECT_EQ(db_getvaluepref(0, "!tm_ver!", ""), "4");
    }
}

// The byte 0xFF cannot occur in UTF-8. It arrives as the replacement character U+FFFD, the bytes
// EF BF BD, while the rest of the text and the other text are kept, so one bad byte does not lose
// the record.
TEST_F(StatusTest, ConsentTextsThatAreNotUtf8AreSentReplaced) {
    FakeServer server;
    server.route("GET", k_terms_accept_path, ok_response());
    platform::network::set_server_base_url(server.base_url());
    use_iphone_with_tracking("authorized");
    recordTermsAcceptanceTime(1, {std::string("bad \xff byte"), "line\nbreak"});
    ASSERT_TRUE(testsupport::run_loop_until([&] { return platform::network::in_flight() == 0; }));
    ASSERT_EQ(server.request_count(), 1u);
    // The line break travels escaped inside the JSON text, never as a header break.
    EXPECT_EQ(server.requests()[0].header("ts"), "[\"bad \xEF\xBF\xBD byte\",\"line\\nbreak\"]");
}
