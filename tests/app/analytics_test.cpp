/*
 * The analytics clients: the client id and its file, the fields of
 * Measurement Protocol hits as a loopback server receives them, the Firebase
 * and Amplitude managers over their SDK stand-ins, and the monthly and daily
 * activity pings with their schedules.
 */
#include "app/analytics.h"

#include "app/logger.h"
#include "app/reset.h"
#include "core/db.h"
#include "platform/device/profile.h"
#include "platform/net/http.h"
#include "platform/reset.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/runtime.h"
#include "platform/sdk/analytics.h"
#include "support/core_fixture.h"
#include "support/fake_server.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

namespace fs = std::filesystem;
using nlohmann::json;
using testsupport::FakeResponse;
using testsupport::FakeServer;

namespace {

// 2026-01-15 09:00:00 UTC, 10:00 in Berlin.
constexpr double k_start_epoch = 1768467600;

// A missing or unreadable file gives an empty string, since reading from a failed stream ends at
// once. Binary mode keeps the bytes as they are on disk.
std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Opening truncates, so the old content is gone even when the text is empty. The stream closes on
// return, which puts the text in the file before a client reads it.
void write_text(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// The query of a request as name -> decoded value.
std::map<std::string, std::string> parse_query(const std::string& query) {
    std::map<std::string, std::string> out;
    std::size_t start = 0;
    // "<=" lets an empty query pass through once, where its empty pair is skipped. The loop ends
    // because start moves one past the last pair: for "a=1" end is 3 and start becomes 4, beyond
    // the size of 3.
    while (start <= query.size()) {
        std::size_t end = query.find('&', start);
        if (end == std::string::npos)
            end = query.size();
        const std::string pair = query.substr(start, end - start);
        const auto eq = pair.find('=');
        std::string value;
        // A name without "=" is kept with an empty value; substr(0, npos) further down then takes
        // the whole pair as the name.
        const std::string raw = eq == std::string::npos ? "" : pair.substr(eq + 1);
        for (std::size_t i = 0; i < raw.size(); ++i) {
            // The bound makes sure that two digits follow: in "%2d" i is 0 and 2 < 3 holds, while
            // a cut-off "%2" is copied as it stands. A "+" is not turned into a space, as the
            // client writes spaces as %20. Text that is not hex after "%" makes stoi() throw.
            if (raw[i] == '%' && i + 2 < raw.size()) {
                value += static_cast<char>(std::stoi(raw.substr(i + 1, 2), nullptr, 16));
                i += 2;
            } else {
                value += raw[i];
            }
        }
        if (!pair.empty())
            out[pair.substr(0, eq)] = value;
        start = end + 1;
    }
    return out;
}

// Turns the ordered parameter list into a map for lookups. A map alone would hide a parameter sent
// twice, so a repeat is reported first; the check is not fatal and the later value stays.
std::map<std::string, std::string> as_map(const app::HitParams& hit) {
    std::map<std::string, std::string> out;
    for (const auto& [name, value] : hit) {
        EXPECT_FALSE(out.count(name)) << "parameter twice: " << name;
        out[name] = value;
    }
    return out;
}

void set_clock(double epoch) {
    testsupport::use_virtual_clock(epoch);
}

class AnalyticsTest : public testsupport::CoreFixture {
  protected:
    // The order matters: the device is saved before the Android profile replaces it, and the
    // server address is read and replaced after the platform reset, so the reset cannot undo the
    // loopback address. The app reset comes last, when clock, device, language and server already
    // stand as the tests expect them.
    void SetUp() override {
        CoreFixture::SetUp();
        open_database();
        set_clock(k_start_epoch);
        m_saved_device = platform::device();
        platform::set_device(*platform::find_profile("android"));
        platform::set_interface_language("de-DE");
        platform::network::cancel_all();
        platform::reset_for_tests();
        m_saved_base = platform::network::server_base_url();
        platform::network::set_server_base_url(m_server.base_url());
        m_server.route("GET", "/collect", FakeResponse{});
        m_server.route("POST", app::k_mau_path, FakeResponse{});
        m_server.route("POST", app::k_dau_path, FakeResponse{});
        app::reset_for_tests();
        app::set_console_route(app::ConsoleRoute::silent);
    }
    // Requests are cancelled first, while the loopback server still exists: m_server is a member
    // and goes after TearDown(). The saved address and device are put back after the resets so
    // that the resets cannot overwrite them.
    void TearDown() override {
        platform::network::cancel_all();
        app::reset_for_tests();
        platform::reset_for_tests();
        platform::set_interface_language("");
        platform::network::set_server_base_url(m_saved_base);
        platform::set_device(m_saved_device);
        CoreFixture::TearDown();
    }

    // The returned reference belongs to the app, not to the test. Tests that call
    // reset_analytics_clients() come back here for a new one. Without the changed collect_url,
    // hits would go to the host given at creation.
    app::GoogleAnalytics& make_client() {
        auto& ga =
            app::create_googleAnalytics("UA-1234-5", 1, app::k_ga_host, "PelunX", "3.312", "com.kervo.pelun");
        ga.collect_url = m_server.base_url() + "/collect";
        return ga;
    }

    // Runs the loop until the server has seen the given number of requests in total, or 5000 ms
    // have passed. On a timeout it returns what has arrived, so callers compare the size before
    // they use an entry. It does not wait for surplus requests.
    std::vector<testsupport::FakeRequest> wait_for(std::size_t count) {
        testsupport::run_loop_until([&] { return m_server.request_count() >= count; }, 5000);
        return m_server.requests();
    }

    // Changes a copy of the profile, so the stored one stays as it is for later tests. Tests call
    // this before they build a client where the device matters from the start.
    void use_profile(const char* name, const char* environment = "device") {
        auto p = *platform::find_profile(name);
        p.environment = environment;
        platform::set_device(p);
    }

    fs::path client_file() const { return fs::path(documents()) / "GAGUID.json"; }

    FakeServer m_server;

  private:
    platform::DeviceProfile m_saved_device;
    std::string m_saved_base;
};

// ---- Client id ------------------------------------------------------------------

TEST_F(AnalyticsTest, ClientIdsHaveTheirShapeAndUseEveryCharacter) {
    // Fifteen characters: six letters and the digits 1 to 9, with no 0.
    const std::string alphabet = "ABCDEF123456789";
    std::set<char> seen;
    std::set<std::string> ids;
    // 300 ids with 32 random characters make 9600 draws from 15 characters, so one that never
    // turns up points to a wrong range and not to chance.
    for (int n = 0; n < 300; ++n) {
        const std::string id = app::make_client_id();
        ASSERT_EQ(id.size(), 36u);
        for (std::size_t i = 0; i < id.size(); ++i) {
            // Groups of 8, 4, 4, 4 and 12 characters put the hyphens at 8, 13, 18 and 23.
            if (i == 8 || i == 13 || i == 18 || i == 23) {
                EXPECT_EQ(id[i], '-') << id;
            } else {
                EXPECT_NE(alphabet.find(id[i]), std::string::npos) << id;
                seen.insert(id[i]);
            }
        }
        ids.insert(id);
    }
    EXPECT_EQ(seen.size(), alphabet.size());
    // The clock stands still: a generator seeded from it would repeat itself.
    EXPECT_EQ(ids.size(), 300u);
}

TEST_F(AnalyticsTest, FirstStartSavesTheClientIdAndTheNextStartReusesIt) {
    EXPECT_FALSE(fs::exists(client_file()));
    const std::string cid = make_client().cid();
    ASSERT_TRUE(fs::exists(client_file()));
    EXPECT_EQ(json::parse(read_text(client_file())), json::array({cid}));

    // Dropping the clients in memory stands for a restart: the id can then come back from the file
    // alone.
    app::reset_analytics_clients();
    EXPECT_EQ(make_client().cid(), cid);
}

TEST_F(AnalyticsTest, DamagedClientFileGivesANewIdSavedOverIt) {
    struct Case {
        const char* text;
        bool kept;
    };
    // The id is kept when the file is an array whose first element is non-empty text; further
    // elements do no harm. A number, empty text, an object or text that does not parse leads to a
    // new id.
    const std::vector<Case> cases = {
        {R"(["AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE"])", true},
        {R"(["AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE","extra"])", true},
        {"[]", false},
        {"{}", false},
        {"not json at all", false},
        {"", false},
        {"[5]", false},
        {R"([""])", false},
        {R"({"cid":"AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE"})", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The client of the case before has to go first, or its id would answer in place of the
        // file's content.
        app::reset_analytics_clients();
        write_text(client_file(), c.text);
        const std::string cid = make_client().cid();
        if (c.kept) {
            EXPECT_EQ(cid, "AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE");
        } else {
            EXPECT_EQ(cid.size(), 36u);
            EXPECT_EQ(json::parse(read_text(client_file())), json::array({cid}));
        }
    }
}

// ---- Hits -------------------------------------------------------------------------

TEST_F(AnalyticsTest, HitReachesTheServerWithEveryField) {
    auto& ga = make_client();
    // Three days and 10 seconds before the clock's time, so whole days are counted: 259210 / 86400
    // is just over 3 and cd17 becomes "3".
    ga.first_start_time = [] { return json(k_start_epoch - 3 * 86400 - 10); };
    // Creating the client also registers it with the core services. The hit below goes through
    // that pointer, the way other parts of the app reach it.
    ASSERT_EQ(core::services().googleAnalytics, &ga);
    core::services().googleAnalytics->logEvent(
        {{"category", "Theme"}, {"label", "CurrentTheme"}, {"action", 19}, {"value", 19}});

    const auto reqs = wait_for(1);
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0].method, "GET");
    EXPECT_EQ(reqs[0].path, "/collect");
    EXPECT_EQ(reqs[0].body, "");
    const auto q = parse_query(reqs[0].query);
    const std::map<std::string, std::string> expected_fixed = {
        {"v", "1"},         {"tid", "UA-1234-5"}, {"cid", ga.cid()}, {"aid", "com.kervo.pelun"},
        {"t", "event"},     {"ec", "Theme"},      {"ea", "19"},      {"el", "CurrentTheme"},
        {"ev", "19"},       {"an", "PelunX"},     {"av", "3.312"},   {"ul", "de-DE"},
        {"cd1", "Android"}, {"cd17", "3"},
    };
    for (const auto& [name, value] : expected_fixed) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(q.count(name));
        EXPECT_EQ(q.at(name), value);
    }
    const auto& dev = platform::device();
    EXPECT_EQ(q.at("sr"), std::to_string(dev.pixelWidth) + "x" + std::to_string(dev.pixelHeight));
    ASSERT_TRUE(q.count("z"));
    // z differs from hit to hit, so its range is checked instead of a value; both ends are
    // allowed.
    const int z = std::stoi(q.at("z"));
    EXPECT_GE(z, 1000);
    EXPECT_LE(z, 100000);
    EXPECT_FALSE(q.count("uid"));
    EXPECT_FALSE(q.count("domain"));

    // Hyphens and points travel encoded.
    EXPECT_NE(reqs[0].query.find("av=3%2e312"), std::string::npos);
    // The raw query is searched because parse_query() would undo the encoding. The first hyphen of
    // the id follows its first 8 characters, and this client writes hex in lower case.
    EXPECT_NE(reqs[0].query.find("cid=" + ga.cid().substr(0, 8) + "%2d"), std::string::npos);
}

TEST_F(AnalyticsTest, HitFieldsFollowTheRecord) {
    struct Case {
        const char* name;
        const char* profile;
        json record;
        json first_start; // null: no first-start time installed
        std::map<std::string, std::string> present;
        std::vector<std::string> absent;
    };
    // The cases list what must be there and what must not; other fields go unchecked. A custom
    // dimension becomes "true" for any value used here, even false, 1 or "x", and wins over the
    // platform or a reminder in the same slot. Null counts as missing, while 0 and empty text
    // count as present.
    const std::vector<Case> cases = {
        {"missing action and category",
         "android",
         json::object(),
         nullptr,
         {{"t", "event"}, {"ea", "action"}},
         {"ec", "el", "ev", "cd", "cd17"}},
        {"value 0 and empty label count as present",
         "android",
         {{"category", "Location"}, {"label", ""}, {"value", 0}},
         nullptr,
         {{"el", ""}, {"ev", "0"}},
         {}},
        {"screen view",
         "android",
         {{"hitType", "screenview"},
          {"category", "Scene"},
          {"action", "pelun-chday"},
          {"screen", "pelun-chday"}},
         nullptr,
         {{"t", "screenview"}, {"ec", "Scene"}, {"ea", "pelun-chday"}, {"cd", "pelun-chday"}},
         {}},
        {"reminders become dimensions 2 to 4",
         "iphone",
         {{"reminders", {{"period", "true"}, {"ovulation", "false"}, {"pill", "true"}}}},
         nullptr,
         {{"cd1", "iOS"}, {"cd2", "true"}, {"cd3", "false"}, {"cd4", "true"}},
         {}},
        {"partial reminders",
         "android",
         {{"reminders", {{"pill", "true"}}}},
         nullptr,
         {{"cd4", "true"}},
         {"cd2", "cd3"}},
        {"custom dimension overwrites the platform",
         "iphone",
         {{"customDimension1", false}, {"customDimension16", 1}},
         nullptr,
         {{"cd1", "true"}, {"cd16", "true"}},
         {"cd13"}},
        {"custom dimension overwrites a reminder",
         "android",
         {{"reminders", {{"period", "false"}}}, {"customDimension2", "x"}},
         nullptr,
         {{"cd2", "true"}},
         {}},
        {"a null field is absent",
         "android",
         {{"label", nullptr}, {"customDimension5", nullptr}},
         nullptr,
         {},
         {"el", "cd5"}},
        {"pass-through parameters",
         "android",
         {{"sc", "start"}, {"exd", "boom"}},
         nullptr,
         {{"sc", "start"}, {"exd", "boom"}},
         {}},
        {"first day since install", "android", json::object(), k_start_epoch - 100, {{"cd17", "0"}}, {}},
        {"first-start time as numeric text",
         "android",
         json::object(),
         core::number_text(k_start_epoch - 40 * 86400),
         {{"cd17", "40"}},
         {}},
        {"first-start time not a number", "android", json::object(), "0x", {}, {"cd17"}},
        {"first-start time as a record", "android", json::object(), json::object(), {}, {"cd17"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new client for each case, since a first_start_time installed by one case would
        // otherwise carry over to the next.
        app::reset_analytics_clients();
        use_profile(c.profile);
        auto& ga = make_client();
        if (!c.first_start.is_null()) {
            // The lambda keeps its own copy, so it does not depend on the loop variable when
            // build_hit() calls it.
            const json fst = c.first_start;
            ga.first_start_time = [fst] { return fst; };
        }
        const auto hit = as_map(ga.build_hit(c.record));
        for (const auto& [name, value] : c.present) {
            SCOPED_TRACE(name);
            ASSERT_TRUE(hit.count(name));
            EXPECT_EQ(hit.at(name), value);
        }
        for (const auto& name : c.absent)
            EXPECT_FALSE(hit.count(name)) << name;
    }
}

// cd1 is filled from the platform for Android and iOS. On macOS it stays out, yet the slot is
// still open to a custom dimension.
TEST_F(AnalyticsTest, OtherPlatformsSendNoPlatformDimension) {
    auto other = platform::device();
    other.platform = "macos";
    platform::set_device(other);
    auto& ga = make_client();
    EXPECT_FALSE(as_map(ga.build_hit(json::object())).count("cd1"));
    EXPECT_EQ(as_map(ga.build_hit({{"customDimension1", true}})).at("cd1"), "true");
}

TEST_F(AnalyticsTest, PercentEncodingKeepsOnlyLettersDigitsAndUnderscore) {
    EXPECT_EQ(app::percent_encode("Az09_"), "Az09_");
    EXPECT_EQ(app::percent_encode("a-b.c d&e=f"), "a%2db%2ec%20d%26e%3df");
    // Encoding works on bytes: the two UTF-8 bytes of one letter give two escapes.
    EXPECT_EQ(app::percent_encode("\xc3\xa4"), "%c3%a4");
    EXPECT_EQ(app::build_query({{"a", "1"}, {"b", "x y"}}), "a=1&b=x%20y");
}

TEST_F(AnalyticsTest, SimulatorWritesTheHitToTheLogInsteadOfSendingIt) {
    use_profile("iphone", "simulator");
    // SetUp() silences the console, so the route has to be opened again before anything can be
    // captured. Capturing starts after the client exists, which keeps output from its creation out
    // of the text.
    app::set_console_route(app::ConsoleRoute::platform);
    auto& ga = make_client();
    testing::internal::CaptureStderr();
    ga.logEvent({{"category", "Calendar"}, {"action", "today"}});
    const std::string out = testing::internal::GetCapturedStderr();
    ASSERT_EQ(out.rfind("Google Analytics: ", 0), 0u) << out;
    // What follows the prefix must be a single JSON record, as parse() throws on anything left
    // over. The log line therefore carries the same fields as a hit.
    const json record = json::parse(out.substr(std::string("Google Analytics: ").size()));
    EXPECT_EQ(record["ec"], "Calendar");
    EXPECT_EQ(record["cid"], ga.cid());
    // An absence needs time to be believed: the loop runs for 100 ms so that a request sent by
    // mistake could still reach the server.
    testsupport::run_loop_for(100);
    EXPECT_EQ(m_server.request_count(), 0u);
}

TEST_F(AnalyticsTest, FailedHitsAreDroppedSilently) {
    // An error answer must not disturb later hits: both reach the server. "skiplistener" is an
    // instruction to the app and must not travel as a parameter.
    m_server.route("GET", "/collect", FakeResponse{500, "<html>error</html>", {}, 0, "", false});
    auto& ga = make_client();
    ga.logEvent({{"category", "A"}});
    ga.logEvent({{"category", "B"}, {"skiplistener", true}});
    const auto reqs = wait_for(2);
    EXPECT_EQ(reqs.size(), 2u);
    for (const auto& r : reqs)
        EXPECT_FALSE(parse_query(r.query).count("skiplistener"));

    // No server at all.
    {
        // The server ends with this block, so its address stays in collect_url with nobody
        // listening. The third hit then fails to connect, and the check is that the request still
        // finishes.
        FakeServer gone;
        ga.collect_url = gone.base_url() + "/collect";
    }
    ga.logEvent({{"category", "C"}});
    EXPECT_TRUE(testsupport::run_loop_until([] { return platform::network::in_flight() == 0; }, 5000));
}

// ---- Firebase and Amplitude -------------------------------------------------------

TEST_F(AnalyticsTest, FirebaseEventsCarryThePlatform) {
    auto& fa = app::firebaseAnalyticsManager();
    fa.logEvent("before_init", {{"a", 1}});
    EXPECT_TRUE(platform::sdk::analytics_records().empty());

    fa.init();
    EXPECT_EQ(core::services().firebaseAnalyticsManager, &fa);
    fa.logEvent("location_request", {{"action", "accepted"}, {"id", 0}});
    fa.logEvent("calendar_button_press");
    // Of the four calls after init() this one leaves no record, as it has no name. Parameters that
    // are not an object are dropped while the event stays, which is why records[2] is "odd_params"
    // with the platform alone.
    fa.logEvent("", {{"a", 1}});
    fa.logEvent("odd_params", json::array({1, 2}));

    const auto& records = platform::sdk::analytics_records();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].sdk, "firebase");
    EXPECT_EQ(records[0].name, "location_request");
    EXPECT_EQ(records[0].params, (json{{"action", "accepted"}, {"id", 0}, {"platform", "android"}}));
    EXPECT_EQ(records[1].params, (json{{"platform", "android"}}));
    EXPECT_EQ(records[2].params, (json{{"platform", "android"}}));
}

TEST_F(AnalyticsTest, FirebaseIsSilentWithoutItsPluginAndLogsInTheSimulator) {
    auto xcode = platform::device();
    // On this architecture init() leaves the manager uninitialised, and the event after it is
    // neither recorded nor an error.
    xcode.architecture = "x86_64";
    platform::set_device(xcode);
    app::firebaseAnalyticsManager().init();
    app::firebaseAnalyticsManager().logEvent("x");
    EXPECT_FALSE(app::firebaseAnalyticsManager().initialised());
    EXPECT_TRUE(platform::sdk::analytics_records().empty());

    // The manager is shared, so its state from the first half is cleared before the simulator is
    // tried. There the event goes to the log with the platform added, and the SDK records stay
    // empty.
    app::reset_analytics_clients();
    use_profile("iphone", "simulator");
    app::set_console_route(app::ConsoleRoute::platform);
    app::firebaseAnalyticsManager().init();
    testing::internal::CaptureStderr();
    app::firebaseAnalyticsManager().logEvent("infobar_remote_notification", {{"network", "plx_news"}});
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("infobar_remote_notification"), std::string::npos);
    EXPECT_NE(out.find("\"platform\":\"ios\""), std::string::npos);
    EXPECT_TRUE(platform::sdk::analytics_records().empty());
}

TEST_F(AnalyticsTest, AmplitudeSendsNothingWhileSwitchedOff) {
    auto& am = app::amplitudeManager();
    // The shared manager is off by default. init() still registers it as a service, so callers
    // find an object to call, but the SDK is not started.
    am.init();
    EXPECT_EQ(core::services().amplitudeManager, &am);
    am.logEvent("startup", {{"theme", "50"}});
    EXPECT_FALSE(am.started());
    EXPECT_FALSE(platform::sdk::amplitude().initialised());
    EXPECT_TRUE(platform::sdk::analytics_records().empty());
}

TEST_F(AnalyticsTest, AmplitudeWhenSwitchedOnUsesTheKeyOfTheBuild) {
    struct Case {
        app::BuildKind build;
        const char* environment;
        const char* key;
    };
    // The normal key needs both a release build and a real device; a debug build or a simulator is
    // enough for the debug key.
    const std::vector<Case> cases = {
        {app::BuildKind::release, "device", app::k_amplitude_key},
        {app::BuildKind::debug, "device", app::k_amplitude_debug_key},
        {app::BuildKind::release, "simulator", app::k_amplitude_debug_key},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // Clears the key and the records of the case before, so that app_key() can come from this
        // case alone.
        platform::sdk::reset_analytics();
        use_profile("android", c.environment);
        app::AmplitudeManager am(app::Switch::on);
        am.init(c.build);
        am.init(c.build); // acts once
        EXPECT_TRUE(am.started());
        EXPECT_EQ(platform::sdk::amplitude().app_key(), c.key);
    }
    use_profile("android");
    app::AmplitudeManager am(app::Switch::on);
    am.logEvent("early", {{"x", 1}}); // before init: dropped
    am.init();
    am.logEvent("startup", {{"theme", "50"}, {"daysSinceInstall", 3}});
    bool found = false;
    // Records are searched by name and not by position, which leaves room for others the SDK may
    // write. Unlike the Firebase manager, this one passes the parameters on without adding a
    // platform.
    for (const auto& r : platform::sdk::analytics_records()) {
        EXPECT_NE(r.name, "early");
        if (r.name == "startup") {
            found = true;
            EXPECT_EQ(r.params, (json{{"theme", "50"}, {"daysSinceInstall", 3}}));
        }
    }
    EXPECT_TRUE(found);
}

TEST_F(AnalyticsTest, FabricTakesLogLinesOnIosDevicesOnly) {
    struct Case {
        const char* profile;
        const char* environment;
        bool usable;
    };
    const Case cases[] = {
        {"iphone", "device", true},
        {"ipad", "device", true},
        {"iphone", "simulator", false},
        {"android", "device", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.profile) + " " + c.environment);
        platform::sdk::reset_analytics();
        use_profile(c.profile, c.environment);
        app::FabricManager fabric;
        EXPECT_EQ(fabric.usable(), c.usable);
        fabric.init(app::BuildKind::debug, "3.312");
        // The debug flag and version of the first call must survive: the expected lines below show
        // true and "3.312", not the values given here.
        fabric.init(app::BuildKind::release, "9.9"); // acts once
        fabric.addLog("calendar shown");
        std::vector<std::string> seen;
        for (const auto& r : platform::sdk::analytics_records())
            if (r.sdk == "fabric")
                seen.push_back(r.kind + " " + r.name + " " + r.params.dump());
        // A line is kind, name and parameters joined by spaces. The init and log records have an
        // empty name, hence the two spaces in a row.
        const std::vector<std::string> expected =
            c.usable
                ? std::vector<std::string>{"init  {\"debug\":true}", "value version {\"value\":\"3.312\"}",
                                           "log  {\"text\":\"calendar shown\"}"}
                : std::vector<std::string>{};
        EXPECT_EQ(seen, expected);
    }
}

TEST_F(AnalyticsTest, GameAnalyticsSendsDesignEventsOnceStartedAndSwitchedOn) {
    use_profile("android");
    app::GameAnalyticsManager ga("3.312");
    EXPECT_TRUE(ga.supported());
    // The build is handed over by the constructor, before init() is called.
    EXPECT_EQ(platform::sdk::game_analytics().build(), "3.312");
    ga.logEvent(app::DesignEvent{"early", 1}); // before init: dropped
    ga.enable();
    ga.init();
    EXPECT_TRUE(platform::sdk::game_analytics().initialised());
    ga.logEvent(app::DesignEvent{"calendar:open", 2});
    ga.logEvent(std::nullopt); // no record: nothing
    // Switching off and on again takes effect at once and needs no second init(). Events logged in
    // between are lost, not held back: "while off" is missing from the list even after enable().
    ga.disable();
    ga.logEvent(app::DesignEvent{"while off", 3});
    ga.enable();
    ga.logEvent(app::DesignEvent{"on again", 4});
    std::vector<std::string> events;
    for (const auto& r : platform::sdk::analytics_records())
        if (r.sdk == "gameanalytics")
            events.push_back(r.name);
    EXPECT_EQ(events, (std::vector<std::string>{"calendar:open", "on again"}));

    // A platform without a key pair: a substitute writes each call to the log.
    platform::sdk::reset_analytics();
    use_profile("android");
    auto desktop = platform::device();
    desktop.platform = "macos";
    desktop.name = "desktop";
    platform::set_device(desktop);
    app::set_console_route(app::ConsoleRoute::platform);
    // Capturing has to begin before the manager is made, because the constructor already writes
    // the configureBuild block that is looked for below.
    testing::internal::CaptureStderr();
    app::GameAnalyticsManager other("3.312");
    other.init();
    other.logEvent(app::DesignEvent{"x", 1});
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(other.supported());
    EXPECT_NE(out.find("---gameanalytics---\nconfigureBuild Non supported platform\n------------------"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("addDesignEvent x 1"), std::string::npos) << out;
    EXPECT_TRUE(platform::sdk::analytics_records().empty());
}

// ---- Activity pings ---------------------------------------------------------------

TEST_F(AnalyticsTest, LocaleCodeComesFromTheCountry) {
    struct Case {
        const char* language;
        bool from_eu;
        const char* code;
    };
    // The country part decides: US, GB and DE have codes of their own, and the rest become "eu" or
    // "other" by the from_eu answer. A bare "de" has no country, so it gives "eu" and not "de".
    const std::vector<Case> cases = {
        {"en-US", false, "us"},    {"en-GB", true, "gb"},     {"de-DE", true, "de"}, {"fr-FR", true, "eu"},
        {"fr-FR", false, "other"}, {"ja-JP", false, "other"}, {"de", true, "eu"},    {"", false, "other"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.language) + (c.from_eu ? " eu" : ""));
        platform::set_interface_language(c.language);
        app::PlxAnalyticsManager m([&] { return c.from_eu; });
        EXPECT_EQ(m.locale(), c.code);
    }
}

TEST_F(AnalyticsTest, MonthlyPingOncePerCalendarMonth) {
    struct Case {
        const char* name;
        const char* stored; // "!recmau!", nullptr for none
        bool sent;
        const char* after; // stored afterwards
    };
    // Today is 15 January 2026.
    const std::vector<Case> cases = {
        {"never sent", nullptr, true, "2026-01"},
        {"stored 0", "0", true, "2026-01"},
        {"December of last year", "2025-12", true, "2026-01"},
        {"earlier month of a year before", "2025-06", true, "2026-01"},
        {"this month", "2026-01", false, "2026-01"},
        {"a later month after a clock change", "2026-03", false, "2026-03"},
        {"a later year", "2027-01", false, "2027-01"},
        {"damaged", "junk", true, "2026-01"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts the count at zero for this case, so wait_for(1) cannot be satisfied by an earlier
        // ping.
        m_server.clear_requests();
        if (c.stored)
            EXPECT_TRUE(core::db_insertpref(0, "!recmau!", c.stored));
        else
            EXPECT_TRUE(core::db_deletepref(0, "!recmau!"));
        app::load_plxAnalyticsManager().recordMAU();
        // Checked before the loop runs, so the month has to be stored during the call and not when
        // the answer arrives.
        EXPECT_EQ(core::db_getvaluepref(0, "!recmau!", ""), c.after);
        if (c.sent) {
            const auto reqs = wait_for(1);
            ASSERT_EQ(reqs.size(), 1u);
            EXPECT_EQ(reqs[0].method, "POST");
            EXPECT_EQ(reqs[0].path, app::k_mau_path);
            EXPECT_EQ(reqs[0].header("Content-Type"), "text/plain");
            EXPECT_EQ(reqs[0].header("locale"), "de");
            EXPECT_EQ(reqs[0].header("plat"), "android");
            // The location permission belongs to the daily ping; the monthly one goes without that
            // header.
            EXPECT_FALSE(reqs[0].has_header("locperm"));
            EXPECT_EQ(reqs[0].body, "data=null");
        } else {
            testsupport::run_loop_for(50);
            EXPECT_EQ(m_server.request_count(), 0u);
        }
    }
}

TEST_F(AnalyticsTest, MonthlyPingFromDecemberToJanuary) {
    // 1735686000 is midnight in Berlin at the turn of the year, so the two clock settings lie an
    // hour on either side. The second ping follows after two hours: the calendar month counts, not
    // the time passed.
    set_clock(1735686000 - 3600); // 31 December 2024, 23:00 in Berlin
    auto& m = app::load_plxAnalyticsManager();
    m.recordMAU();
    EXPECT_EQ(core::db_getvaluepref(0, "!recmau!", ""), "2024-12");
    set_clock(1735686000 + 3600); // 1 January 2025, 01:00 in Berlin
    m.recordMAU();
    EXPECT_EQ(core::db_getvaluepref(0, "!recmau!", ""), "2025-01");
    EXPECT_EQ(wait_for(2).size(), 2u);
}

TEST_F(AnalyticsTest, DailyPingOncePer86400Seconds) {
    const double first = 1768514400; // 15 January 2026, 23:00 in Berlin
    struct Step {
        const char* name;
        double now;
        std::optional<app::LocationPermissionInfo> info;
        bool sent;
        const char* locperm;
    };
    // The time since the last ping counts, not the calendar day: 9 hours later it is already the
    // 16th, but nothing is sent. 86399 seconds are too few and 86400 are enough. With the clock
    // set back the difference is negative and nothing goes out. The last step is 86405 seconds
    // after the ping before it.
    const std::vector<Step> steps = {
        {"first start", first, app::LocationPermissionInfo{true, true}, true, "1"},
        {"next morning", first + 9 * 3600, app::LocationPermissionInfo{true, true}, false, nullptr},
        {"one second short", first + 86399, std::nullopt, false, nullptr},
        {"a day later, without a record", first + 86400, std::nullopt, true, "0"},
        {"clock set back", first, app::LocationPermissionInfo{true, false}, false, nullptr},
        {"two days later, no permission", first + 2 * 86400 + 5, app::LocationPermissionInfo{false, true},
         true, "0"},
    };
    // Requests are not cleared between the steps, so the count grows and the newest request is the
    // last in the list.
    std::size_t expected_requests = 0;
    double last_sent = 0;
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        set_clock(s.now);
        app::load_plxAnalyticsManager().recordLocationPermission(s.info);
        if (s.sent) {
            ++expected_requests;
            last_sent = s.now;
            const auto reqs = wait_for(expected_requests);
            ASSERT_EQ(reqs.size(), expected_requests);
            const auto& r = reqs.back();
            EXPECT_EQ(r.method, "POST");
            EXPECT_EQ(r.path, app::k_dau_path);
            EXPECT_EQ(r.header("Content-Type"), "text/plain");
            EXPECT_EQ(r.header("locale"), "de");
            EXPECT_EQ(r.header("locperm"), s.locperm);
            EXPECT_EQ(r.header("plat"), "android");
            EXPECT_EQ(r.body, "data=null");
        } else {
            testsupport::run_loop_for(50);
            EXPECT_EQ(m_server.request_count(), expected_requests);
        }
        // The stored time moves with a ping and stays put otherwise. If a skipped step moved it,
        // frequent starts would push the next ping ahead without end.
        EXPECT_EQ(core::db_getvaluepref(0, "!recdau!", ""), core::number_text(last_sent));
    }
}

TEST_F(AnalyticsTest, FirstStartSendsBothPings) {
    auto& m = app::load_plxAnalyticsManager();
    m.recordMAU();
    m.recordLocationPermission();
    const auto reqs = wait_for(2);
    // The two pings are separate requests and may arrive in either order, so their paths are
    // compared as a set.
    std::set<std::string> paths;
    for (const auto& r : reqs)
        paths.insert(r.path);
    EXPECT_EQ(paths, (std::set<std::string>{app::k_mau_path, app::k_dau_path}));
}

TEST_F(AnalyticsTest, FailedPingsAreNotSentAgain) {
    m_server.route("POST", app::k_mau_path, FakeResponse{500, "<html>down</html>", {}, 0, "", false});
    auto& m = app::load_plxAnalyticsManager();
    m.recordMAU();
    EXPECT_EQ(wait_for(1).size(), 1u);
    // The month was stored by the first call although the server answered with an error, so this
    // second call does nothing.
    m.recordMAU();
    testsupport::run_loop_for(50);
    EXPECT_EQ(m_server.request_count(), 1u);

    std::string closed;
    {
        // As this server ends with the block, the saved address leads nowhere, and the daily ping
        // below cannot connect.
        FakeServer gone;
        closed = gone.base_url();
    }
    platform::network::set_server_base_url(closed);
    m.recordLocationPermission();
    // The time is stored even though no server could be reached, so the next attempt waits a full
    // 86400 seconds. The wait afterwards confirms that the failed request comes to an end.
    EXPECT_NE(core::db_getvaluepref(0, "!recdau!", "0"), "0");
    EXPECT_TRUE(testsupport::run_loop_until([] { return platform::network::in_flight() == 0; }, 5000));
}

TEST_F(AnalyticsTest, SimulatorMovesTheScheduleWithoutSending) {
    // Both preferences must move exactly as on a device, which lets the schedule be watched in the
    // simulator while the server sees no request.
    use_profile("iphone", "simulator");
    auto& m = app::load_plxAnalyticsManager();
    m.recordMAU();
    m.recordLocationPermission({{true, true}});
    EXPECT_EQ(core::db_getvaluepref(0, "!recmau!", ""), "2026-01");
    EXPECT_EQ(core::db_getvaluepref(0, "!recdau!", ""), core::number_text(k_start_epoch));
    testsupport::run_loop_for(100);
    EXPECT_EQ(m_server.request_count(), 0u);
}

} // namespace
