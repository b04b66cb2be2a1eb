/*
 * What the ad subsystem puts on the wire, seen from a real HTTP server on
 * 127.0.0.1: the ad configuration request with the daily location ping and
 * the partner switch list it sets off through the app shell's wiring, the
 * monthly ping, the web banner's redirect page and the information page.
 * The two SDK-free ad clients use fixed https addresses; pointed at a
 * loopback server whose certificate nobody trusts, their request lines are
 * the ones the client logs and the server never gets a request.
 */
#include "ads/adrequest.h"
#include "ads/applovin_web.h"
#include "ads/banner.h"
#include "ads/digest.h"
#include "ads/popups.h"
#include "ads/shell_link.h"
#include "ads/tappx_manager.h"
#include "ads_fixture.h"
#include "app/analytics.h"
#include "app/config.h"
#include "app/services.h"
#include "app/state.h"
#include "core/passcode.h"
#include "platform/device/files.h"
#include "platform/device/permissions.h"
#include "platform/device/settings.h"
#include "platform/native/webview.h"
#include "platform/net/http.h"
#include "root/root.h"
#include "support/fake_server.h"
#include "support/host_stubs.h"
#include "support/shell_stub.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

using nlohmann::json;
using testsupport::FakeRequest;
using testsupport::FakeResponse;

namespace {

FakeResponse text(std::string body) {
    FakeResponse r;
    r.body = std::move(body);
    return r;
}

// The named request headers (content type, locale, location permission,
// platform) as the server got them, where they were sent.
std::map<std::string, std::string> headers_of(const FakeRequest& r, const std::vector<std::string>& names) {
    std::map<std::string, std::string> out;
    for (const std::string& n : names)
        if (r.has_header(n))
            out[n] = r.header(n);
    return out;
}

// The pairs of a query, in any order.
std::set<std::string> pairs_of(const std::string& query) {
    std::set<std::string> out;
    std::size_t start = 0;
    while (start <= query.size()) {
        const std::size_t end = std::min(query.find('&', start), query.size());
        if (end > start)
            out.insert(query.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

class Loopback : public testsupport::AdsFixture {
  protected:
    void SetUp() override {
        AdsFixture::SetUp();
        app::reset_state();
        app::reset_analytics_clients();
        platform::reset_location_state();
        platform::set_interface_language("en-US");
        platform::network::set_server_base_url(server.base_url());
        platform::network::clear_request_log();
        // The shell's own wiring: the country check, the location ping and
        // the information page's address come from it.
        ads::install_shell_services();
        testsupport::shell_stub().use_ad_subsystem();
        testsupport::ad_host().base = &root::ad_host();
        auto& host = testsupport::ad_host().on;
        host.consent_version = [] { return 1.0; };
        host.current_scene = [] { return std::string("pelun"); };
        host.generateMASData = [](std::optional<double>, std::optional<double>) {};
        // The log-status, blog and community calls belong to the shell.
        host.small_server_calls = [this] { ++small_calls; };
        // The partner reminder layer, which the root wires as well, stays out.
        host.canOpenSettings = [] { return false; };
        host.openSettings = [] {};
        host.tagEngagement = [](const std::string&, const std::string&) {};
        app::load_plxAnalyticsManager([] { return core::isFromEU(); });
        ads::globals().splashHidden = true;
        EXPECT_TRUE(core::db_insertpref(0, "!fs!", "0"));
        server.route("GET", "/!extras/pelun_adnetwork_all.php", text("5*90*0*600*5"));
        server.route("GET", "/!extras/logPlug.php", text("{\"a\": {\"xm\": 1}}"));
        server.route("POST", "/!uploaduserdata/plx_dau_v2.php", text("ok"));
        server.route("POST", "/!uploaduserdata/plx_mau_v2.php", text("ok"));
    }
    void TearDown() override {
        platform::network::cancel_all();
        platform::reset_location_state();
        platform::set_interface_language("");
        app::reset_analytics_clients();
        ads::applovin::reset();
        app::reset_state();
        testsupport::shell_stub().install();
        AdsFixture::TearDown();
    }
    // Moves the virtual clock a millisecond a turn, so that what the device
    // services answer a turn later arrives, while the loopback server gets
    // real time to answer; done once no request was in flight for 20 turns.
    static void settle_io() {
        int idle = 0;
        ASSERT_TRUE(testsupport::run_loop_until([&] {
            platform::Runtime::get().advance(1);
            idle = platform::network::in_flight() == 0 ? idle + 1 : 0;
            return idle >= 20;
        }));
    }
    static std::vector<std::string> logged() { return platform::network::request_log(); }
    std::string base() const { return server.base_url(); }

    testsupport::FakeServer server;
    int small_calls = 0;
};

TEST_F(Loopback, TheDebugSwitchOfTheAdsFollowsTheBuild) {
    // A settings file cannot make a release build show test ads.
    ASSERT_TRUE(
        platform::write_file(ads::k_ad_settings_file, platform::Folder::Documents, "{\"isDebug\": true}"));
    for (const bool debug : {false, true}) {
        SCOPED_TRACE(debug ? "debug build" : "release build");
        app::state().isDebug = debug;
        app::shell_host().load_ad_configuration();
        EXPECT_EQ(ads::settings().isDebug, debug);
    }
}

TEST_F(Loopback, ConfigurationRequestWithItsPingAndSwitchList) {
    struct Case {
        const char* name;
        const char* device;
        const char* language;
        bool granted;
        std::vector<std::string> lines; // after the server base
        const char* locale;
        const char* plat;
        const char* locperm;
    };
    const std::string request = "/!extras/pelun_adnetwork_all.php?a=1768467600&av=3.312";
    const Case cases[] = {
        // A granted permission waits for the fix, which asks for the switch list first.
        {"android granted",
         "android",
         "en-US",
         true,
         {"POST /!uploaduserdata/plx_dau_v2.php", "GET /!extras/logPlug.php",
          "GET " + request + "&wp=3&locdata="},
         "us",
         "android",
         "1"},
        {"android refused",
         "android",
         "en-GB",
         false,
         {"POST /!uploaduserdata/plx_dau_v2.php", "GET " + request + "&wp=3&locdata="},
         "gb",
         "android",
         "0"},
        // A user in the EU is never asked for a fix and starts no partner.
        {"android in the EU",
         "android",
         "fr-FR",
         true,
         {"POST /!uploaduserdata/plx_dau_v2.php", "GET " + request + "&wp=3&locdata="},
         "eu",
         "android",
         "1"},
        {"ipad refused",
         "ipad",
         "en-US",
         false,
         {"POST /!uploaduserdata/plx_dau_v2.php", "GET " + request + "&wp=2&locdata="},
         "us",
         "ios",
         "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.clear_requests();
        platform::network::clear_request_log();
        platform::reset_location_state();
        EXPECT_TRUE(core::db_deletepref(0, "!recdau!"));
        platform::set_device(*platform::find_profile(c.device));
        platform::set_interface_language(c.language);
        app::load_plxAnalyticsManager([] { return core::isFromEU(); });
        ASSERT_TRUE(platform::store_device_setting("grantedPermissions",
                                                   c.granted ? json::array({"Location"}) : json::array()));
        ASSERT_TRUE(platform::store_device_setting("locationPermission", c.granted ? "granted" : "denied"));
        ASSERT_TRUE(platform::store_device_setting(
            "location", {{"latitude", 40.7}, {"longitude", -74}, {"accuracy", 5}}));

        ads::checkadnetwork(ads::RequestKind::start);
        settle_io();
        std::vector<std::string> want;
        for (const std::string& line : c.lines) {
            const std::size_t space = line.find(' ');
            want.push_back(line.substr(0, space + 1) + base() + line.substr(space + 1));
        }
        EXPECT_EQ(logged(), want);

        // The server saw the same lines, and the ping carried its headers and body.
        const std::vector<FakeRequest> got = server.requests();
        ASSERT_EQ(got.size(), c.lines.size());
        std::multiset<std::string> seen, sent;
        for (const FakeRequest& r : got)
            seen.insert(r.method + " " + r.target);
        for (const std::string& line : c.lines)
            sent.insert(line);
        EXPECT_EQ(seen, sent);
        for (const FakeRequest& r : got) {
            if (r.path == "/!uploaduserdata/plx_dau_v2.php") {
                EXPECT_EQ(r.query, "");
                EXPECT_EQ(headers_of(r, {"Content-Type", "locale", "locperm", "plat"}),
                          (std::map<std::string, std::string>{{"Content-Type", "text/plain"},
                                                              {"locale", c.locale},
                                                              {"locperm", c.locperm},
                                                              {"plat", c.plat}}));
                EXPECT_EQ(r.body, "data=null");
            } else {
                EXPECT_EQ(r.method, "GET");
                EXPECT_EQ(r.body, "");
            }
        }
        EXPECT_EQ(small_calls, static_cast<int>(&c - cases) + 1);
    }
}

TEST_F(Loopback, DailyPingOnlyOncePerDay) {
    ASSERT_TRUE(platform::store_device_setting("grantedPermissions", json::array()));
    ads::checkadnetwork(ads::RequestKind::start);
    settle_io();
    ads::checkadnetwork(ads::RequestKind::resume);
    settle_io();
    const std::string ping = "POST " + base() + "/!uploaduserdata/plx_dau_v2.php";
    const std::vector<std::string> lines = logged();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), ping), 1);
}

TEST_F(Loopback, MonthlyPing) {
    app::plxAnalyticsManager()->recordMAU();
    settle_io();
    EXPECT_EQ(logged(), std::vector<std::string>{"POST " + base() + "/!uploaduserdata/plx_mau_v2.php"});
    ASSERT_EQ(server.requests().size(), 1u);
    const FakeRequest r = server.requests()[0];
    EXPECT_EQ(r.query, "");
    EXPECT_EQ(headers_of(r, {"Content-Type", "locale", "locperm", "plat"}),
              (std::map<std::string, std::string>{
                  {"Content-Type", "text/plain"}, {"locale", "us"}, {"plat", "android"}}));
    EXPECT_EQ(r.body, "data=null");
}

TEST_F(Loopback, WebBannerAndInformationPage) {
    server.route("GET", "/!extras/redirectforpelun.php", text("<html><title>Banner</title></html>"));
    server.route("GET", "/info/v4.html", text("<html><title>News</title></html>"));
    ads::initiatephpbanner();
    settle_io();
    app::plxconfig().fullscreenInfoURL = base() + "/info/v4.html";
    ads::fullscreenInfoAd::showAd();
    settle_io();
    EXPECT_EQ(logged(), (std::vector<std::string>{
                            "GET " + base() + "/!extras/redirectforpelun.php?rd=11&av=3.312&a=1768467600&p=1",
                            "GET " + base() + "/info/v4.html"}));
    ASSERT_EQ(server.requests().size(), 2u);
    EXPECT_EQ(server.requests()[0].target, "/!extras/redirectforpelun.php?rd=11&av=3.312&a=1768467600&p=1");
    EXPECT_EQ(server.requests()[1].target, "/info/v4.html");
    ads::fullscreenInfoAd::closeAd();
    app::plxconfig() = app::default_plxconfig();
}

TEST_F(Loopback, SdkFreeClientsReachNoPeerWithoutATrustedCertificate) {
    testsupport::FakeServer tls(testsupport::FakeServer::Tls::self_signed);
    tls.route("*", "*", text("{\"event_id\": 1}"));
    const std::string host = "127.0.0.1:" + std::to_string(tls.port());
    ads::settings().applovin_ad_host = host;
    ads::settings().applovin_device_host = host;
    ads::settings().tappx_enabled = true;
    ads::settings().tappx_host = host;
    ads::globals().advertisingId = "idfa-1";
    // Tappx needs the advertising id, which only iOS gives, with tracking allowed.
    platform::DeviceProfile phone = *platform::find_profile("iphone");
    phone.hasAdvertisingId = true;
    phone.advertisingId = "ad-1";
    platform::set_device(phone);
    ASSERT_TRUE(platform::store_device_setting("trackingStatus", "authorized"));
    ads::settings().applovin_ios = "com.kervo.ios.pelun";
    EXPECT_TRUE(core::db_insertpref(0, "!ipad!", "198.51.100.7"));

    ads::applovin::initializeSdk();
    auto view = ads::applovin::showInterstitial();
    ads::TappxManager tappx;
    const std::optional<std::string> tappx_url = tappx.request_url();
    tappx.requestAd();
    settle_io();

    const std::vector<std::string> lines = logged();
    // Registration (twice: the view registers again while not registered),
    // the interstitial's ad request, and the Tappx request when the device
    // has an advertising id.
    const std::string device = "POST https://" + host + "/device?api_key=" + ads::settings().applovin_sdk_key;
    EXPECT_EQ(std::count(lines.begin(), lines.end(), device), 2);
    auto ad = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) {
        return l.rfind("GET https://" + host + "/ad?", 0) == 0;
    });
    ASSERT_NE(ad, lines.end());
    const std::set<std::string> pairs = pairs_of(ad->substr(ad->find('?') + 1));
    for (const std::string& p :
         {std::string("plugin_version=engine%5F1%2E6"), std::string("size=INTER"), std::string("format=html"),
          std::string("idfa=idfa%2D1"), std::string("type=ios"), std::string("platform=ios"),
          "package_name=" + ads::applovin::urlEncode("com.kervo.ios.pelun")})
        EXPECT_TRUE(pairs.count(p)) << p;
    ASSERT_TRUE(tappx_url);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "GET " + *tappx_url), 1);
    EXPECT_EQ(*tappx_url, "https://" + host +
                              "/s2s/v2/pelun?key=pub%2D0000%2Dios%2D0000&sz=320x480&os=ios&ip=198.51.100.7"
                              "&ab=com.kervo.ios.pelun&aid=ad-1&mraid=0&ua=&cb=1768467600&an=Pelun+X%5FiOS&");
    // The peer's certificate is not trusted: nothing reached it, the client
    // stays unregistered and no Tappx page was saved.
    EXPECT_EQ(tls.request_count(), 0u);
    EXPECT_FALSE(ads::applovin::initialized());
    EXPECT_FALSE(tappx.canShowAd());
    if (view)
        view->remove();
}

} // namespace
