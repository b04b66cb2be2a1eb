/*
 * The ad configuration request against a loopback server: the exact
 * addresses, the location branch and its fix, the 5-s fallback, answers and
 * failures, and the partner switch list that a fix starts.
 */
#include "ads/adrequest.h"

#include "ads/adconfig.h"
#include "ads/geoservices.h"
#include "ads/ironsource_manager.h"
#include "ads/location_partners.h"
#include "ads_fixture.h"
#include "platform/device/files.h"
#include "platform/device/permissions.h"
#include "platform/device/settings.h"
#include "platform/net/http.h"
#include "support/fake_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using nlohmann::json;
using testsupport::FakeResponse;

namespace {

// Runs the ad request, and the partner list request tied to it, against a local HTTP server while
// timers follow a virtual clock. A test sets permissions, user region and server replies, starts
// checkadnetwork, and then uses settle_io for real network traffic and advance for the one-second
// and five-second timers. The results show in the server's request list, the shared ad globals,
// the count of start steps and the calls recorded by the host hooks.
const std::string k_path = "/!extras/pelun_adnetwork_all.php";

FakeResponse reply(int status, std::string body, double delay_ms = 0) {
    FakeResponse r;
    r.status = status;
    r.body = std::move(body);
    r.delay_ms = delay_ms;
    return r;
}

class AdRequest : public testsupport::AdsFixture {
  protected:
    void SetUp() override {
        AdsFixture::SetUp();
        platform::reset_location_state();
        // From here on requests go to this test's own server; the log is emptied so that a test
        // can compare its entries by position.
        platform::network::set_server_base_url(server.base_url());
        platform::network::clear_request_log();
        auto& host = testsupport::ad_host().on;
        // The hooks read and write members of the test, so switching eu in the middle of a test
        // works without installing them again.
        host.isFromEU = [this] { return eu; };
        host.small_server_calls = [this] { ++small_calls; };
        // Notes only whether a latitude came along, which is enough to tell a fix from a timeout.
        host.generateMASData = [this](std::optional<double> lat, std::optional<double>) {
            mas.push_back(lat ? "position" : "none");
        };
        host.days_since_install = [] { return 10.0; };
        server.route("GET", k_path, reply(200, "5*90*0*600*5"));
        server.route("GET", "/!extras/logPlug.php", reply(200, "{\"a\": {\"xm\": \"1\"}}"));
        ads::globals().splashHidden = true;
        // This reads the cache, still missing here, into memory. Failed requests later go back to
        // that record, so a file saved by a test afterwards does not change what they restore.
        ads::apply_cache_at_start();
        // A later start: without "!fs!" every start counts as the first.
        EXPECT_TRUE(core::db_insertpref(0, "!fs!", "0"));
    }
    void TearDown() override {
        // Requests are cancelled while the server, the hooks and the members that their callbacks
        // could reach still exist.
        platform::network::cancel_all();
        platform::reset_location_state();
        AdsFixture::TearDown();
    }
    // Runs the loop at the current virtual time until done() holds (real time).
    bool pump_until(const std::function<bool()>& done, double real_ms = 5000) {
        // The deadline runs on the real clock because sockets need real time. Virtual time stands
        // still meanwhile, so waiting here cannot set off the one-second or five-second timer.
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<int>(real_ms));
        while (std::chrono::steady_clock::now() < until) {
            platform::Runtime::get().step();
            if (done())
                return true;
            // A short real pause leaves the server time to answer without spinning the processor.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    }
    void settle_io() {
        // One step runs before the first check, so work already queued gets its turn. The result
        // is dropped: after five seconds this returns even with requests open, and the checks that
        // follow have to notice it.
        pump_until([] { return platform::network::in_flight() == 0; });
    }
    std::vector<testsupport::FakeRequest> requests_to(const std::string& path) {
        std::vector<testsupport::FakeRequest> out;
        // Keeps the order of arrival and returns copies, so a later clear_requests does not touch
        // a list already taken.
        for (auto& r : server.requests())
            if (r.path == path)
                out.push_back(r);
        return out;
    }
    void grant_location() {
        // A failed ASSERT leaves only this helper, not the calling test.
        ASSERT_TRUE(platform::store_device_setting("grantedPermissions", json::array({"Location"})));
    }

    testsupport::FakeServer server;
    bool eu = false;
    int small_calls = 0;
    std::vector<std::string> mas;
};

TEST_F(AdRequest, AddressesCarryTheExactQuery) {
    struct Case {
        const char* device;
        const char* user; // the active user's name
        std::string query;
    };
    // The a parameter equals k_test_epoch, which the virtual clock shows as long as no test
    // advances it.
    const std::string a = "a=1768467600";
    // The tablet differs from both phones only in wp=2. With the special user name, testads=true
    // takes the place of av and wp.
    const Case cases[] = {
        {"android", nullptr, a + "&av=3.312&wp=3&locdata="},
        {"iphone", nullptr, a + "&av=3.312&wp=3&locdata="},
        {"ipad", nullptr, a + "&av=3.312&wp=2&locdata="},
        {"android", "dizuzer", a + "&testads=true&locdata="},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.device) + (c.user ? " dizuzer" : ""));
        server.clear_requests();
        platform::set_device(*platform::find_profile(c.device));
        // A denied permission keeps an iPhone or iPad from waiting for a fix, so settle_io alone
        // is enough to see the request.
        ASSERT_TRUE(platform::store_device_setting("locationPermission", "denied"));
        if (c.user) {
            EXPECT_TRUE(core::db_renameUser(core::db_getactualuserid(), c.user));
        }
        ads::checkadnetwork(ads::RequestKind::start);
        settle_io();
        auto sent = requests_to(k_path);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].method, "GET");
        EXPECT_EQ(sent[0].query, c.query);
        // The name is put back so that the test user stays an ordinary one for whatever follows.
        if (c.user) {
            EXPECT_TRUE(core::db_renameUser(core::db_getactualuserid(), "Default User"));
        }
    }
}

TEST_F(AdRequest, FirstStartSendsAtOnceAndAsksForThePopup) {
    // A fresh installation has no "!fs!" yet: its default "1" makes the first start.
    EXPECT_TRUE(core::db_deletepref(0, "!fs!"));
    ads::checkadnetwork(ads::RequestKind::start);
    EXPECT_EQ(ads::globals().shouldShowLocationPopup, "1");
    // Checked before any loop step: the request is already on its way when checkadnetwork returns.
    EXPECT_EQ(platform::network::in_flight(), 1u);
    settle_io();
    EXPECT_EQ(requests_to(k_path).size(), 1u);
    EXPECT_EQ(small_calls, 1);

    // The flag is cleared by hand so that the resume call can be shown not to set it again,
    // although it still sends a request.
    ads::globals().shouldShowLocationPopup.reset();
    ads::checkadnetwork(ads::RequestKind::resume);
    EXPECT_FALSE(ads::globals().shouldShowLocationPopup.has_value());
    settle_io();
    EXPECT_EQ(requests_to(k_path).size(), 2u);
}

TEST_F(AdRequest, EuropeanUsersAreNeverAskedForAFix) {
    eu = true;
    grant_location();
    // A leftover popup flag and a granted permission are set up together: for a European user the
    // flag is cleared, the request goes out without waiting for a fix, and the partner list is not
    // fetched.
    ads::globals().shouldShowLocationPopup = "1";
    ads::checkadnetwork(ads::RequestKind::start);
    EXPECT_FALSE(ads::globals().shouldShowLocationPopup.has_value());
    settle_io();
    EXPECT_EQ(requests_to(k_path).size(), 1u);
    EXPECT_TRUE(requests_to("/!extras/logPlug.php").empty());
}

TEST_F(AdRequest, GrantedLocationWaitsForTheFixAndStartsThePartnersFirst) {
    grant_location();
    ads::checkadnetwork(ads::RequestKind::start);
    settle_io();
    // With the permission granted, the request is held back even though the network is idle.
    EXPECT_TRUE(requests_to(k_path).empty());
    // Half a second stays below the one-second limit, so the fix still arrives in time.
    advance(500);
    platform::deliver_location({52.5, 13.4, 12});
    settle_io();
    // The partner services were asked before the request went out.
    const auto sent = platform::network::request_log();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], "GET " + server.base_url() + "/!extras/logPlug.php");
    EXPECT_EQ(sent[1], "GET " + server.base_url() + k_path + "?a=1768467600&av=3.312&wp=3&locdata=");
    EXPECT_EQ(server.requests().size(), 2u);
    EXPECT_EQ(ads::globals().latitude, 52.5);
    EXPECT_EQ(mas, std::vector<std::string>{"position"});
    // The switch list turned X-Mode on.
    EXPECT_TRUE(ads::xmodeManager().started());
}

TEST_F(AdRequest, NoFixWithinOneSecondSendsWithoutPosition) {
    grant_location();
    ads::checkadnetwork(ads::RequestKind::start);
    // 990 ms is just short of the limit and 990 + 20 = 1010 ms just past it, which pins the wait
    // to about one second from both sides.
    advance(990);
    settle_io();
    EXPECT_TRUE(requests_to(k_path).empty());
    advance(20);
    settle_io();
    EXPECT_EQ(requests_to(k_path).size(), 1u);
    EXPECT_TRUE(requests_to("/!extras/logPlug.php").empty());
    // The host hook still runs after the timeout, only without a position.
    EXPECT_EQ(mas, std::vector<std::string>{"none"});
}

TEST_F(AdRequest, LocationErrorSendsWithoutPartners) {
    grant_location();
    ads::checkadnetwork(ads::RequestKind::start);
    // The error ends the wait at once: the clock is not advanced, yet the request goes out.
    platform::deny_location();
    settle_io();
    EXPECT_EQ(requests_to(k_path).size(), 1u);
    EXPECT_TRUE(requests_to("/!extras/logPlug.php").empty());
}

TEST_F(AdRequest, SuspendedByThePermissionDialogSendsNothing) {
    ads::globals().suspendedByPermissionRequest = true;
    // The counter runs on across calls, so tests compare it with a value taken beforehand.
    const int steps = ads::ad_start_steps();
    ads::checkadnetwork(ads::RequestKind::resume);
    settle_io();
    // Six seconds pass both the limit for a fix and the five-second fallback; neither may send a
    // request or run the start step while the dialog holds things up. The small server call is
    // still made.
    advance(6000);
    EXPECT_TRUE(server.requests().empty());
    EXPECT_EQ(small_calls, 1);
    EXPECT_EQ(ads::ad_start_steps(), steps);
}

TEST_F(AdRequest, IosPermissionStates) {
    platform::set_device(*platform::find_profile("iphone"));
    struct Case {
        const char* state;
        bool popup;
        bool waits;
    };
    // Only the undetermined state asks for the popup, and it sends at once, as a denied one does.
    // Only the granted state waits for a fix.
    const Case cases[] = {{"undetermined", true, false}, {"granted", false, true}, {"denied", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        server.clear_requests();
        ads::globals().shouldShowLocationPopup.reset();
        if (std::string(c.state) == "undetermined")
            ASSERT_TRUE(platform::store_device_setting("locationPermission", nullptr));
        else
            ASSERT_TRUE(platform::store_device_setting("locationPermission", c.state));
        ads::checkadnetwork(ads::RequestKind::start);
        settle_io();
        EXPECT_EQ(ads::globals().shouldShowLocationPopup.has_value(), c.popup);
        EXPECT_EQ(requests_to(k_path).empty(), c.waits);
        // This lets the granted case run into its limit. The other two must still show exactly one
        // request, so the timer does not send a second.
        advance(1100);
        settle_io();
        EXPECT_EQ(requests_to(k_path).size(), 1u);
    }
}

TEST_F(AdRequest, AnswerAppliesStartsIronSourceAndShowsTheBanner) {
    EXPECT_TRUE(core::db_insertpref(0, "!fs!", "0"));
    server.route("GET", k_path, reply(200, "5*90*0*300*5*1"));
    const int steps = ads::ad_start_steps();
    ads::checkadnetwork(ads::RequestKind::start);
    settle_io();
    EXPECT_EQ(ads::globals().interstitial, json("300"));
    EXPECT_EQ(ads::globals().showcambridgeresearch, "1");
    EXPECT_EQ(ads::netDataManager::load(), "5*90*0*300*5*1");
    EXPECT_TRUE(ads::ironSourceManager().initRequested());
    EXPECT_EQ(ads::ad_start_steps(), steps + 1);
    advance(6000); // the 5-s timer was cancelled
    EXPECT_EQ(ads::ad_start_steps(), steps + 1);
    EXPECT_TRUE(platform::sdk::ironsource_sdk().placeholder_shown("banner"));
}

TEST_F(AdRequest, LateAnswerRunsTheStartStepTwice) {
    // The server holds the answer back for 400 ms of real time, while the five virtual seconds
    // below pass almost at once, so the fallback comes first.
    server.route("GET", k_path, reply(200, "5*90*0*120*5", 400));
    const int steps = ads::ad_start_steps();
    ads::checkadnetwork(ads::RequestKind::start);
    advance(5000);
    EXPECT_EQ(ads::ad_start_steps(), steps + 1);
    EXPECT_EQ(ads::globals().interstitial, json("600")); // still the cached values
    // Waiting in real time now lets the answer in. It is applied although the fallback has run,
    // and the start step runs a second time.
    settle_io();
    EXPECT_EQ(ads::ad_start_steps(), steps + 2);
    EXPECT_EQ(ads::globals().interstitial, json("120"));
}

TEST_F(AdRequest, FailuresApplyTheCacheAgain) {
    struct Case {
        const char* name;
        FakeResponse response;
    };
    // The 500 reply carries a well-formed record with 100 minutes, which shows that the status
    // decides and the body is ignored.
    const Case cases[] = {{"server error", reply(500, "5*90*0*100*5")},
                          {"no input file", reply(200, "No input file specified.\n")},
                          {"not found", reply(404, "")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.route("GET", k_path, c.response);
        // Both values are set anew in each round, because the round before has already returned
        // them to the cached state and a missing reset would go unnoticed.
        ads::globals().usenetwork = "2";
        ads::globals().interstitial2 = 30.0;
        const int steps = ads::ad_start_steps();
        ads::checkadnetwork(ads::RequestKind::start);
        settle_io();
        EXPECT_EQ(ads::globals().usenetwork, ""); // the record read at start (no cache file)
        EXPECT_EQ(ads::globals().interstitial2, json("0"));
        EXPECT_EQ(ads::ad_start_steps(), steps + 1);
        EXPECT_TRUE(ads::ironSourceManager().initRequested());
    }
}

TEST_F(AdRequest, InvalidAnswerIsNotCachedButTheStartStepRuns) {
    ads::netDataManager::save("5*90*0*600*5*old");
    // The status is 200 but field 3 is no number. Unlike a failed request, this leaves ironSource
    // without an init request, while the start step still runs.
    server.route("GET", k_path, reply(200, "5*90*zero*600*5"));
    const int steps = ads::ad_start_steps();
    ads::checkadnetwork(ads::RequestKind::start);
    settle_io();
    EXPECT_EQ(ads::netDataManager::load(), "5*90*0*600*5*old");
    EXPECT_EQ(ads::ad_start_steps(), steps + 1);
    EXPECT_FALSE(ads::ironSourceManager().initRequested());
}

TEST_F(AdRequest, TestAdsReplaceTheBody) {
    // The request is still sent; the text set here then takes the place of the server's
    // "5*90*0*600*5" and is cached like a real answer.
    ads::globals().testads = "6*30*0*0*5";
    ads::checkadnetwork(ads::RequestKind::start);
    settle_io();
    EXPECT_EQ(ads::globals().usenetwork, "6");
    EXPECT_EQ(ads::netDataManager::load(), "6*30*0*0*5");
}

TEST_F(AdRequest, AdvertisingIdFallsBackToTheInstallationId) {
    EXPECT_TRUE(core::db_insertpref(0, "!rnd_id!", "abcd-1234"));
    ads::globals().advertisingId = "";
    ads::checkadnetwork(ads::RequestKind::start);
    // The replacement id is in place as soon as checkadnetwork returns, so no settle_io is needed.
    EXPECT_EQ(ads::globals().advertisingId, "abcd-1234");
}

TEST_F(AdRequest, StartStepReplacesUnitIds) {
    ads::globals().adid_banner = "BAN";
    ads::globals().adid_interstitial = "INT";
    ads::globals().usenetwork = "5";
    // Calling the step directly shows its copying alone: the banner id reaches the banner entries
    // for several networks and platforms, and the interstitial id the "_int_" entry.
    ads::ad_start_step();
    EXPECT_EQ(ads::globals().unit_ids["admob_iphone"], "BAN");
    EXPECT_EQ(ads::globals().unit_ids["inmobi_android2"], "BAN");
    EXPECT_EQ(ads::globals().unit_ids["vungle_int_iphone"], "INT");
    EXPECT_EQ(ads::globals().admob_banner, "BAN");
}

// Reuses the whole request set-up, including the server and its routes, under a test suite name of
// its own.
class GeoServices : public AdRequest {};

TEST_F(GeoServices, SwitchListStartsXModeOnTheRightPlatform) {
    struct Case {
        const char* device;
        const char* body;
        bool starts;
    };
    // Android reads the "a" object and the iPhone the "i" object. The "xm" entry switches on as
    // the text "1" or as a number such as 2, but not as 0 or "yes", and the other keys do not
    // start X-Mode.
    const Case cases[] = {
        {"android", "{\"a\": {\"xm\": \"1\"}, \"i\": {\"xm\": 0}}", true},
        {"iphone", "{\"a\": {\"xm\": \"1\"}, \"i\": {\"xm\": 0}}", false},
        {"android", "{\"a\": {\"un\": 1, \"ne\": 1, \"pl\": 1, \"cu\": 1}}", false},
        {"android", "{\"a\": {\"xm\": \"yes\"}}", false},
        {"iphone", "{\"i\": {\"xm\": 2}}", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.device) + " " + c.body);
        // X-Mode stays started once a case has started it, so each case needs a fresh state.
        ads::reset_location_partners();
        platform::set_device(*platform::find_profile(c.device));
        server.route("GET", "/!extras/logPlug.php", reply(200, c.body));
        ads::initialiseGeoServices(true);
        settle_io();
        EXPECT_EQ(ads::xmodeManager().started(), c.starts);
        std::string stored;
        ASSERT_TRUE(platform::read_file(ads::k_logplug_file, platform::Folder::Documents, stored));
        // The file keeps the body as it was received, even when nothing was started from it.
        EXPECT_EQ(stored, c.body);
    }
}

TEST_F(GeoServices, NonJsonAnswerFallsBackToTheCache) {
    server.route("GET", "/!extras/logPlug.php", reply(200, "No input file specified.\n"));
    ads::initialiseGeoServices(true);
    settle_io();
    EXPECT_FALSE(ads::xmodeManager().started()); // no cache: nothing starts
    // The server still answers with the plain message, so what starts X-Mode in the second call
    // can only be this cached list.
    ads::remotePluginManager::save("{\"a\": {\"xm\": 1}}");
    ads::initialiseGeoServices(true);
    settle_io();
    EXPECT_TRUE(ads::xmodeManager().started());
    std::string stored;
    ASSERT_TRUE(platform::read_file(ads::k_logplug_file, platform::Folder::Documents, stored));
    // An answer that is no JSON must not overwrite the cached list.
    EXPECT_EQ(stored, "{\"a\": {\"xm\": 1}}");
}

TEST_F(GeoServices, NothingIsSentInEuropeOrWithoutLocation) {
    // The first call is stopped by the region although location is allowed, the second by the
    // false argument although the region is fine, so each condition is tested alone.
    eu = true;
    ads::initialiseGeoServices(true);
    eu = false;
    ads::initialiseGeoServices(false);
    settle_io();
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(GeoServices, CacheLoadForms) {
    // This has to come before the first save: a missing file gives an empty text, whereas a file
    // holding an array gives an empty object.
    EXPECT_EQ(ads::remotePluginManager::load(), json(""));
    ads::remotePluginManager::save("[1,2]");
    EXPECT_EQ(ads::remotePluginManager::load(), json::object());
    ads::remotePluginManager::save("");
    EXPECT_EQ(ads::remotePluginManager::load(), json::object());
}

} // namespace
