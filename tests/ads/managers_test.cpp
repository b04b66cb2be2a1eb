/*
 * The banner operations and the web banner, the AdMob manager, the premium
 * rotation with its two networks, the further SDK managers and the
 * location-data partners, each driven through its SDK stand-in.
 */
#include "ads/ad_manager.h"
#include "ads/admob_manager.h"
#include "ads/banner.h"
#include "ads/digest.h"
#include "ads/ironsource_manager.h"
#include "ads/location_partners.h"
#include "ads/sdk_managers.h"
#include "ads_fixture.h"
#include "platform/native/webview.h"
#include "platform/net/http.h"
#include "support/fake_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using nlohmann::json;
using platform::sdk::admob_sdk;
using platform::sdk::ironsource_sdk;
using platform::sdk::simple_ad_sdk;

namespace {

class Banner : public testsupport::AdsFixture {
  protected:
    void SetUp() override {
        AdsFixture::SetUp();
        ads::globals().splashHidden = true;
        ads::globals().interstitial = "0";
    }
};

TEST_F(Banner, ShowBannerAdWhileATermsPopupIsVisibleStaysHiddenUntilReload) {
    ads::ironSourceManager().init();
    // Set before the clock moves, so that the first banner already arrives under the popup and is
    // held back.
    terms_visible = true;
    advance(1000);
    ads::showBannerAd();
    EXPECT_FALSE(ironsource_sdk().placeholder_shown("banner"));
    EXPECT_TRUE(ads::globals().skippedShowBanner);
    terms_visible = false;
    // The popup going away shows nothing by itself. The reload call does, and at once, since the
    // banner is already loaded.
    ads::reloadBanner();
    EXPECT_TRUE(ironsource_sdk().placeholder_shown("banner"));
}

// Three entry points, one expected result. The delay clock is not started in this test, so a
// banner that came back on screen would have bypassed it.
TEST_F(Banner, ResumeAndFailedPremiumBehaveLikeShow) {
    for (int which = 0; which < 3; ++which) {
        SCOPED_TRACE(which);
        // Both resets are needed: without them the hide count would run on from round to round,
        // and the manager would no longer be before its first showing.
        ads::reset_ironsource_manager();
        ironsource_sdk().reset();
        ads::ironSourceManager().init();
        advance(1000);
        ASSERT_TRUE(ironsource_sdk().placeholder_shown("banner"));
        if (which == 0)
            ads::showBannerAd();
        else if (which == 1)
            ads::resumeAds(true);
        else
            ads::failedPremiumBanner(false);
        // The banner was hidden first and, after its first showing, waits
        // for the delay clock: wanted, not on screen.
        EXPECT_EQ(ironsource_sdk().count("hide"), 1u);
        EXPECT_TRUE(ads::ironSourceManager().bannerWanted());
        EXPECT_FALSE(ironsource_sdk().placeholder_shown("banner"));
    }
}

// Unlike the calls above, which hide but keep the wish, this one also drops the wish, so the
// banner is not brought back when the delay clock ends.
TEST_F(Banner, HideAdsTakesTheBannerOff) {
    ads::ironSourceManager().init();
    advance(1000);
    ads::hideAds();
    EXPECT_FALSE(ironsource_sdk().placeholder_shown("banner"));
    EXPECT_FALSE(ads::ironSourceManager().bannerWanted());
}

TEST_F(Banner, PlaceholderSitsAtTheBottomWithTheBannerSize) {
    ads::ironSourceManager().init();
    advance(1000);
    // The returned group may be empty, so it is checked before its bounds are read.
    platform::GroupPtr p = ironsource_sdk().placeholder("banner");
    ASSERT_TRUE(p);
    const platform::Bounds b = p->contentBounds();
    const auto& m = platform::Display::metrics();
    // The lower edge is measured from the screen origin, which need not be zero, plus the viewable
    // height. The tolerances here and below allow for rounding and scaling.
    EXPECT_NEAR(b.yMax, m.screenOriginY + m.viewableContentHeight, 1.5);
    EXPECT_NEAR(b.yMax - b.yMin, 100, 3);
}

// With ironSource switched off, the network number decides: "0" and "3" give the 320x50 kind of
// the generic library, "1" its plain banner, and "4", "5" and "7" ask it for nothing.
TEST_F(Banner, SwitchOffPathsUseTheRotationAndTheGenericLibrary) {
    ads::settings().usingIronSource = false;
    struct Case {
        const char* usenetwork;
        const char* kind; // the generic library's banner kind, or "" for none
        double y;
    };
    const Case cases[] = {{"0", "banner320x50", 930},
                          {"3", "banner320x50", 930},
                          {"1", "banner", 930},
                          {"4", "", 0},
                          {"5", "", 0},
                          {"7", "", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.usenetwork);
        // Emptied for each number, so that exactly one recorded show, or none, belongs to the
        // current case.
        simple_ad_sdk("genericads").reset();
        ads::globals().usenetwork = c.usenetwork;
        ads::showBannerAd();
        auto shows = simple_ad_sdk("genericads").calls_of("show");
        if (*c.kind) {
            ASSERT_EQ(shows.size(), 1u);
            EXPECT_EQ(shows[0].args.value("type", ""), c.kind);
            // A missing position would read as 0 and fail against 930, so this also proves that
            // the position was sent.
            EXPECT_EQ(shows[0].args.value("y", 0.0), c.y);
            EXPECT_EQ(shows[0].args.value("interval", 0.0), 90);
        } else {
            EXPECT_TRUE(shows.empty());
        }
    }
}

// Follows a premium banner that never answers: the rotation picks Facebook, the manager's timeout
// gives up, and its failure callback moves the rotation past the only entry of the row, back to
// cursor 0.
TEST_F(Banner, FacebookRowHandsOverOnTimeout) {
    ads::settings().usingIronSource = false;
    ads::globals().usenetwork = "4";
    ads::FbAudienceManager fan;
    // This link carries the failure back to the rotation. Without it the timeout would end in the
    // manager, and the cursor would stay on Facebook.
    fan.failedPremiumBanner = [] { ads::failedPremiumBanner(); };
    ads::optional_managers().fbAudienceManager = &fan;
    simple_ad_sdk("fbaudience").set_behaviour("banner", "never");
    fan.init();
    advance(400);
    // The manager must have finished its start before a banner is requested; the 400 ms above
    // cover that.
    ASSERT_TRUE(fan.getHasInit());
    ads::adManager::setBannerTable(2);
    ads::showBannerAd();
    EXPECT_EQ(ads::adManager::getCurrentBannerNetwork(), "facebook");
    EXPECT_TRUE(fan.timeoutPending());
    advance(3100); // given up: the rotation moves on to its end
    EXPECT_EQ(ads::adManager::bannerCursor(), 0);
    EXPECT_FALSE(fan.timeoutPending());
    // The registry holds a plain pointer to the local manager, so it has to be cleared before the
    // manager is destroyed, or later banner calls would reach a dead object.
    ads::optional_managers().fbAudienceManager = nullptr;
}

// A banner arriving later is shown only if its network is still the current entry of the rotation.
TEST_F(Banner, FacebookBannerLoadedIsShownWhileCurrent) {
    ads::FbAudienceManager fan;
    fan.init();
    advance(400);
    ads::adManager::setBannerTable(2);
    ASSERT_EQ(ads::adManager::getNextBannerNetwork(), "facebook");
    fan.resumeBanner();
    advance(400);
    EXPECT_EQ(simple_ad_sdk("fbaudience").count("show"), 1u);
    // A successful showing puts the cursor back to the start of the row, which is why the next
    // step below yields Facebook again.
    EXPECT_EQ(ads::adManager::bannerCursor(), 0);
    // After a reset the current entry is none: a late banner is not shown.
    ads::adManager::getNextBannerNetwork();
    fan.resumeBanner();
    // The reset falls between the request and the arrival, so the load completes when its network
    // is no longer current. The show count must therefore stay at one.
    ads::adManager::resetBannerCount();
    advance(400);
    EXPECT_EQ(simple_ad_sdk("fbaudience").count("show"), 1u);
}

// Runs the web banner against a real loopback server. Page requests need real time, while the rule
// on early taps uses the virtual clock, so both are moved here.
class WebBanner : public testsupport::AdsFixture {
  protected:
    void SetUp() override {
        AdsFixture::SetUp();
        platform::network::set_server_base_url(server.base_url());
        server.route("GET", "/!extras/redirectforpelun.php", [](const testsupport::FakeRequest&) {
            testsupport::FakeResponse r;
            r.body = "<html><body><a href=\"https://shop.example/x\">Ad</a></body></html>";
            return r;
        });
    }
    // Requests still running are cancelled before the base fixture goes down and before the server
    // member is destroyed.
    void TearDown() override {
        platform::network::cancel_all();
        AdsFixture::TearDown();
    }
    // Gives the server real time while the virtual clock moves one millisecond per turn. Each turn
    // sleeps at least 2 ms, so the default 300 ms add about 150 virtual milliseconds at most, and
    // pump(50) about 25. The tap tests rely on this to stay within one clock second.
    void pump(double real_ms = 300) {
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<int>(real_ms));
        while (std::chrono::steady_clock::now() < until) {
            platform::Runtime::get().advance(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    testsupport::FakeServer server;
};

// Checks the address twice, as the banner reports it and as the server received it.
TEST_F(WebBanner, AddressAndPlace) {
    ads::initiatephpbanner();
    EXPECT_EQ(ads::phpbanner_url(),
              server.base_url() + "/!extras/redirectforpelun.php?rd=11&av=3.312&a=1768467600&p=1");
    auto view = ads::phpbanner_view();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->viewWidth(), 768);
    EXPECT_EQ(view->viewHeight(), 96);
    pump();
    ASSERT_FALSE(server.requests().empty());
    EXPECT_EQ(server.requests()[0].query, "rd=11&av=3.312&a=1768467600&p=1");
    platform::set_device(*platform::find_profile("iphone"));
    // The banner is initiated again after the device change, so that its address is built for the
    // new device; the p value then changes from 1 to 2.
    ads::initiatephpbanner();
    EXPECT_NE(ads::phpbanner_url().find("&p=2"), std::string::npos);
}

TEST_F(WebBanner, TapsOpenOnlyAfterASecondAndOnlyHttp) {
    ads::initiatephpbanner();
    pump();
    // Kept to tell later whether the banner was replaced: an ignored tap leaves the same view, an
    // accepted one puts a new view in its place.
    auto first = ads::phpbanner_view();
    // Within the same clock second: ignored.
    first->navigate("https://shop.example/x");
    pump(50);
    EXPECT_TRUE(platform::native::openedURLs().empty());
    EXPECT_EQ(ads::phpbanner_view(), first);
    // Moves past the second in which taps are ignored. The short pumps alone would not get there.
    advance(2000);
    first->navigate("https://shop.example/x");
    pump(50);
    ASSERT_EQ(platform::native::openedURLs().size(), 1u);
    EXPECT_EQ(platform::native::openedURLs()[0], "https://shop.example/x");
    EXPECT_EQ(ads::globals().inmobisuspend, 1);
    EXPECT_NE(ads::phpbanner_view(), first); // a fresh banner
    // Other schemes never leave the app.
    advance(2000);
    // The clock was moved first, so the early-tap rule cannot be what stops this address; only its
    // scheme can. The count of opened addresses stays at one.
    ads::phpbanner_view()->navigate("javascript:alert(1)");
    pump(50);
    EXPECT_EQ(platform::native::openedURLs().size(), 1u);
    // A store link goes to the system's opener, which opens the store, also
    // within the same second; the banner is reloaded.
    auto before = ads::phpbanner_view();
    before->navigate("market://details?id=x");
    pump(50);
    ASSERT_EQ(platform::native::openedURLs().size(), 2u);
    EXPECT_EQ(platform::native::openedURLs()[1], "market://details?id=x");
    EXPECT_NE(ads::phpbanner_view(), before);
    // The app stores of the other platform are not opened by the app.
    advance(2000);
    // This is the iOS store scheme, while the test runs on the Android profile. It fails here
    // although the Android store link above was opened.
    ads::phpbanner_view()->navigate("itms-apps://itunes.example/app/x");
    pump(50);
    EXPECT_EQ(platform::native::openedURLs().size(), 2u);
}

TEST_F(WebBanner, OnlyHttpAndHttpsLeaveTheApp) {
    struct Case {
        const char* url;
        bool leaves;
    };
    const Case cases[] = {{"http://a.example", true},
                          {"https://a.example/x", true},
                          {"market://x", false},
                          {"file:///etc/passwd", false},
                          {"javascript:x", false},
                          {"HTTPS://A", false},
                          {"", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(ads::may_leave_app(c.url), c.leaves);
    }
}

class ListenersTest : public testsupport::AdsFixture {};

// Only the end of a Vungle ad writes the interstitial stamp; the message that an ad is available
// leaves it empty. The listeners also release flags that were set while an ad was open or loading.
TEST_F(ListenersTest, VungleEndStampsTheInterstitial) {
    ads::globals().inmobisuspend = 1;
    ads::vunglelistener(platform::Event{"ads", {{"type", "cachedAdAvailable"}}});
    EXPECT_EQ(core::db_getvaluepref(0, "!ri!", ""), "");
    ads::vunglelistener(platform::Event{"ads", {{"type", "adEnd"}}});
    EXPECT_EQ(core::db_getvaluepref(0, "!ri!", ""), "1768467600");
    EXPECT_EQ(ads::globals().inmobisuspend, 0);
    // Set again before the next listener, and once more below, so that each one has to clear the
    // flag itself.
    ads::globals().inmobisuspend = 1;
    ads::fuselistener(platform::Event{"ads", {{"phase", "shown"}}});
    EXPECT_EQ(ads::globals().inmobisuspend, 0);
    ads::globals().inmobisuspend = 1;
    ads::adrallylistener(platform::Event{"ads", {{"isError", true}}});
    EXPECT_EQ(ads::globals().inmobisuspend, 0);
    ads::globals().admobad_loading = 1;
    ads::admoblistener(platform::Event{"ads", {{"phase", "loaded"}}});
    EXPECT_EQ(ads::globals().admobad_loading, 0);
}

// Covers the AdMob manager, whose init() only prepares it: loads wait until start_sdk() is called.
// The splash is marked hidden so that it does not suppress banners.
class Admob : public testsupport::AdsFixture {
  protected:
    void SetUp() override {
        AdsFixture::SetUp();
        ads::globals().splashHidden = true;
    }
    ads::AdmobManager& m() { return ads::admobManager(); }
};

// init() without start_sdk() never reaches the SDK, so loads and a show request stay pending even
// after 5 s; started managers get their answers within 350 ms per step.
TEST_F(Admob, ThisBuildLoadsNothing) {
    m().init("app");
    m().loadBanner("b1");
    m().loadInterstitial("i1");
    m().showBanner();
    advance(5000);
    EXPECT_FALSE(m().isLoaded("banner"));
    EXPECT_FALSE(m().isLoaded("interstitial"));
    EXPECT_EQ(admob_sdk().count("init"), 0u);
    EXPECT_EQ(admob_sdk().count("load"), 0u);
    EXPECT_FALSE(admob_sdk().placeholder_shown("banner"));
}

TEST_F(Admob, SimulatorHasOnlyTheStub) {
    platform::DeviceProfile sim = *platform::find_profile("android");
    sim.environment = "simulator";
    platform::set_device(sim);
    m().init("app");
    m().start_sdk();
    m().loadBanner("b");
    advance(1000);
    EXPECT_FALSE(m().pluginLoaded());
    EXPECT_TRUE(admob_sdk().calls().empty());
}

// A waiting load is kept per ad type, and a newer unit replaces the older one: "b1" is dropped for
// "b2", while the interstitial "i1" waits beside it and follows the banner.
TEST_F(Admob, PendingLoadsWaitForTheStartWithTheLastUnit) {
    m().init("app");
    m().loadBanner("b1");
    m().loadBanner("b2");
    m().loadInterstitial("i1");
    // Written after the load calls but before the start, and still sent with them, so consent is
    // read when a load goes out and not when it is asked for.
    EXPECT_TRUE(core::db_insertpref(0, "!tm_ver!", "0"));
    m().start_sdk();
    advance(350);
    auto loads = admob_sdk().calls_of("load");
    ASSERT_EQ(loads.size(), 2u);
    EXPECT_EQ(loads[0].args["adUnitId"], "b2");
    EXPECT_EQ(loads[0].args["hasUserConsent"], false);
    EXPECT_EQ(loads[1].args["adUnitId"], "i1");
    // The first 350 ms cover the SDK's start and the sending of the waiting loads; these let the
    // ads arrive.
    advance(350);
    EXPECT_TRUE(m().bannerLoaded());
    EXPECT_TRUE(admob_sdk().placeholder_shown("banner")); // the first one, at once
    // A consent given later reaches the SDK with the next load.
    EXPECT_TRUE(core::db_insertpref(0, "!tm_ver!", "1"));
    m().loadInterstitial("i2");
    EXPECT_EQ(admob_sdk().calls_of("load").back().args["hasUserConsent"], true);
}

// On the iPhone a given position is used and a missing one becomes 930. On Android the position is
// left out of the call, even when the caller gives 800.
TEST_F(Admob, BannerPlaceByPlatform) {
    struct Case {
        const char* device;
        std::optional<double> y;
        bool has_y;
        double expected;
    };
    const Case cases[] = {
        {"iphone", std::nullopt, true, 930}, {"iphone", 800, true, 800}, {"android", 800, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        ads::reset_admob_manager();
        admob_sdk().reset();
        platform::set_device(*platform::find_profile(c.device));
        m().init("app");
        m().start_sdk();
        advance(350);
        // Without the splash the banner would be shown on arrival, with no position from the
        // caller, and the request under test would not be its first showing.
        ads::globals().splashHidden = false; // the loaded banner is held back first
        m().loadBanner("b");
        advance(350);
        ads::globals().splashHidden = true;
        m().showBanner(c.y);
        auto shows = admob_sdk().calls_of("show");
        ASSERT_FALSE(shows.empty());
        // Presence is tested separately, because reading a missing position with a default of 0
        // would hide whether it was sent.
        EXPECT_EQ(shows.back().args.contains("y"), c.has_y);
        if (c.has_y) {
            EXPECT_EQ(shows.back().args.value("y", 0.0), c.expected);
        }
    }
}

// After a failed load, a show request only records the wish and sends nothing to the SDK.
TEST_F(Admob, FailedBannerClearsTheLoadedMark) {
    m().init("app");
    m().start_sdk();
    advance(350);
    admob_sdk().set_behaviour("banner", "fail");
    m().loadBanner("b");
    advance(350);
    EXPECT_FALSE(m().bannerLoaded());
    m().showBanner();
    EXPECT_TRUE(m().bannerWanted());
    EXPECT_EQ(admob_sdk().count("show"), 0u);
}

// An interstitial that arrives over another scene is not shown or stamped, but stays loaded for
// later. Show-on-load is used up either way, so it will not open by surprise afterwards.
TEST_F(Admob, InterstitialOnLoadOnlyOverTheCalendar) {
    struct Case {
        const char* scene;
        bool shown;
    };
    const Case cases[] = {{"pelun", true}, {"pelun-prefs", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        ads::reset_admob_manager();
        admob_sdk().reset();
        // Removed for each case, so that a stamp found below was written by this case's showing.
        EXPECT_TRUE(core::db_deletepref(0, "!ri!"));
        scene = c.scene;
        m().init("app");
        m().start_sdk();
        advance(350);
        m().setShowInterstitialOnLoad(true);
        m().loadInterstitial("i");
        advance(350);
        EXPECT_FALSE(m().showInterstitialOnLoad());
        EXPECT_EQ(admob_sdk().placeholder_shown("interstitial"), c.shown);
        EXPECT_EQ(core::db_ifsetpref(0, "!ri!") != 0, c.shown);
        EXPECT_EQ(m().isLoaded("interstitial"), !c.shown);
    }
}

TEST_F(Admob, SuppressedBannerSetsTheSkipMark) {
    m().init("app");
    m().start_sdk();
    advance(350);
    // Changed after the start and before the load, so the banner arrives over a scene that
    // suppresses it.
    scene = "pelun-blog";
    m().loadBanner("b");
    advance(350);
    EXPECT_FALSE(admob_sdk().placeholder_shown("banner"));
    EXPECT_TRUE(ads::globals().skippedShowBanner);
    // Exactly one breadcrumb means that the arriving banner led to one show attempt, with no
    // repeats while it is suppressed.
    EXPECT_EQ(std::count(crumbs.begin(), crumbs.end(), "main ADMBB SHOW4"), 1);
}

class Rotation : public testsupport::AdsFixture {};

// An empty entry stands for the end of a row, after which the cursor starts again: row 4 gives
// mediabrix, facebook, none and then mediabrix. Rows 1, 6 and 10 hold no network and give none
// from the first call.
TEST_F(Rotation, RowsAndCursors) {
    struct Case {
        double row;
        std::vector<std::optional<std::string>> sequence;
    };
    using S = std::optional<std::string>;
    const Case cases[] = {
        {1, {S{}, S{}}},
        {6, {S{}, S{}}},
        {10, {S{}}},
        {2, {S{"facebook"}, S{}, S{"facebook"}}},
        {3, {S{"mediabrix"}, S{}}},
        {4, {S{"mediabrix"}, S{"facebook"}, S{}, S{"mediabrix"}}},
        {5, {S{"facebook"}, S{"mediabrix"}, S{}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        // Choosing a row does not move the cursor, so without this reset a case would start where
        // the previous one stopped.
        ads::adManager::reset();
        ads::adManager::setInterstitialTable(c.row);
        for (const auto& expected : c.sequence)
            EXPECT_EQ(ads::adManager::getNextInterstitialNetwork(), expected);
    }
}

// Indexes below 1, above the last row or with a fraction are ignored, and the row chosen before
// stays in use.
TEST_F(Rotation, UnknownIndexesKeepTheRowAndSelectingKeepsTheCursor) {
    ads::adManager::setInterstitialTable(3);
    for (double bad : {0.0, -1.0, 11.0, 2.5})
        ads::adManager::setInterstitialTable(bad);
    EXPECT_EQ(ads::adManager::getInterstitialTable(), std::vector<std::string>{"mediabrix"});
    ASSERT_EQ(ads::adManager::getNextInterstitialNetwork(), "mediabrix");
    // One step was taken in row 3, so the cursor stands on the second place. Row 4 therefore
    // continues with facebook and not with its first entry, mediabrix.
    ads::adManager::setInterstitialTable(4);
    EXPECT_EQ(ads::adManager::getNextInterstitialNetwork(), "facebook");
    // Banner rows are separate from interstitial rows: 3 is valid for interstitials but not here,
    // so no banner row is in use yet.
    ads::adManager::setBannerTable(3); // no such banner row
    EXPECT_EQ(ads::adManager::getNextBannerNetwork(), std::nullopt);
    ads::adManager::setBannerTable(2);
    ads::adManager::getNextBannerNetwork();
    ads::adManager::resetBannerCount();
    EXPECT_EQ(ads::adManager::getCurrentBannerNetwork(), std::nullopt);
}

// Failed loads are repeated automatically until the fifth in a row, then the manager stops. A
// success sets the count back to zero.
TEST_F(Rotation, MediabrixStopsReloadingAfterFiveFailures) {
    ads::MediabrixManager mb;
    simple_ad_sdk("mediabrix").set_behaviour("delayMs", 10);
    simple_ad_sdk("mediabrix").set_behaviour("Pelun_Android_Rewards", "fail");
    mb.init();
    advance(50);
    ASSERT_TRUE(mb.ready());
    // The 2.5 s are long enough for all five attempts, and the load count of exactly five shows
    // that no sixth was started.
    advance(2000 + 500);
    EXPECT_EQ(mb.failures(), 5);
    EXPECT_EQ(simple_ad_sdk("mediabrix").count("load"), 5u);
    simple_ad_sdk("mediabrix").set_behaviour("Pelun_Android_Rewards", "succeed");
    // The question itself starts a load, even after the automatic ones have stopped. It answers
    // false now, and true once that load has arrived.
    EXPECT_FALSE(mb.canShow()); // still loads on request
    advance(50);
    EXPECT_EQ(mb.failures(), 0);
    EXPECT_TRUE(mb.canShow());
}

class SdkManagers : public testsupport::AdsFixture {};

// While the setting is off, the calls are accepted but do not reach the SDK. The version text is
// still answered, since it needs no SDK.
TEST_F(SdkManagers, VungleSwitchedOff) {
    ads::VungleManager& v = ads::vungleManager();
    v.init();
    v.optIn();
    v.optOut();
    v.newSession();
    v.showInterstitial();
    advance(1000);
    EXPECT_FALSE(v.hasLoaded("interstitial"));
    EXPECT_EQ(v.getPluginVersion(), "v5");
    EXPECT_TRUE(simple_ad_sdk("vungle").calls().empty());
}

TEST_F(SdkManagers, VungleSwitchedOnStartsAndOffersNativeOncePerSession) {
    // Switched on before the manager is first fetched in this test, so it cannot have been set up
    // with the setting off.
    ads::settings().vungle_enabled = true;
    ads::VungleManager& v = ads::vungleManager();
    EXPECT_EQ(v.start_text(), "pelun-vungle-android,INTERSTITIAL-ANDROID,");
    v.nativePlacements = {"NATIVE"};
    // The native placement has to be listed before this call, so that it is known when the SDK
    // starts.
    v.init();
    advance(700);
    ASSERT_TRUE(v.ready());
    EXPECT_TRUE(v.hasLoaded("interstitial"));
    EXPECT_TRUE(v.hasLoaded("native"));
    // Showing a native ad uses up the session's allowance, so hasLoaded("native") turns false
    // although the SDK may still hold one; newSession() gives the allowance back.
    v.showNative();
    EXPECT_FALSE(v.hasLoaded("native"));
    v.newSession();
    EXPECT_TRUE(v.nativeAllowed());
    v.optIn();
    EXPECT_EQ(simple_ad_sdk("vungle").calls_of("updateConsentStatus").back().args["status"], 1);
}

// The two networks are told differently: AppLovin hears only of a given consent and gets no call
// on a refusal, while Unity gets exactly one call either way, with the flag true or false.
TEST_F(SdkManagers, ConsentOfAppLovinAndUnity) {
    struct Case {
        const char* accepted;
        bool consent;
    };
    for (const Case& c : {Case{"1", true}, Case{"0", false}}) {
        SCOPED_TRACE(c.accepted);
        ads::reset_sdk_managers();
        simple_ad_sdk("applovin").reset();
        simple_ad_sdk("unityads").reset();
        EXPECT_TRUE(core::db_insertpref(0, "!tm_ver!", c.accepted));
        ads::applovinManager().init();
        ads::unityAdsManager().init();
        advance(400);
        EXPECT_EQ(simple_ad_sdk("applovin").count("setHasUserConsent"), c.consent ? 1u : 0u);
        auto unity = simple_ad_sdk("unityads").calls_of("setHasUserConsent");
        ASSERT_EQ(unity.size(), 1u);
        EXPECT_EQ(unity[0].args["flag"], c.consent);
        EXPECT_EQ(simple_ad_sdk("applovin").calls_of("init")[0].args["sdkKey"],
                  ads::settings().applovin_sdk_key);
    }
}

// With bidding on, Unity still starts and reports ready, but a load request is dropped and no
// consent is passed on through this manager.
TEST_F(SdkManagers, UnityWithBiddingLoadsNothing) {
    ads::globals().biddingIOSUnity = 1;
    ads::unityAdsManager().init();
    advance(400);
    ads::unityAdsManager().load("interstitial");
    advance(400);
    EXPECT_TRUE(ads::unityAdsManager().ready());
    EXPECT_EQ(simple_ad_sdk("unityads").count("load"), 0u);
    EXPECT_EQ(simple_ad_sdk("unityads").count("setHasUserConsent"), 0u);
    EXPECT_FALSE(ads::unityAdsManager().hasLoaded("interstitial"));
}

// A banner asked for before the start is not lost: the manager keeps retrying until the banner is
// displayed, then stops.
TEST_F(SdkManagers, AppodealRetriesAPendingBannerUntilDisplayed) {
    ads::AppodealManager& a = ads::appodealManager();
    a.show("banner");
    EXPECT_TRUE(a.retrying());
    a.init();
    advance(400);
    a.load("banner");
    // Long enough for the load to arrive and for a retry to find it; the show() call itself is not
    // repeated by the test.
    advance(1700);
    EXPECT_FALSE(a.retrying());
    EXPECT_TRUE(simple_ad_sdk("appodeal").placeholder_shown("banner"));
    EXPECT_EQ(simple_ad_sdk("appodeal").calls_of("setUserDetails")[0].args["gender"], "female");
}

// A wish made before init() is remembered and served once the SDK has started. The second init()
// comes while the first is still running, and adds neither a start nor a second showing.
TEST_F(SdkManagers, EngineAdsShowsAWantedBannerAtItsStart) {
    ads::EngineAdsManager& e = ads::engineAdsManager();
    e.showBanner();
    EXPECT_EQ(simple_ad_sdk("engineads").count("show"), 0u);
    e.init();
    e.init(); // starting: no second start
    advance(400);
    EXPECT_EQ(simple_ad_sdk("engineads").count("init"), 1u);
    EXPECT_EQ(simple_ad_sdk("engineads").count("show"), 1u);
}

// Moments reported before init() are dropped, not queued. Afterwards a finished moment makes its
// reward ready, and showing it uses it up.
TEST_F(SdkManagers, KiipMomentsBeforeInitDoNothing) {
    ads::KiipManager& k = ads::kiipManager();
    k.saveMoment("gift");
    k.moment_finished("gift", true);
    EXPECT_FALSE(k.isLoaded("gift"));
    k.init();
    EXPECT_TRUE(k.isActive());
    k.moment_finished("gift", true);
    EXPECT_TRUE(k.isLoaded("gift"));
    k.showPoptart("gift");
    EXPECT_FALSE(k.isLoaded("gift"));
}

class Partners : public testsupport::AdsFixture {};

// Whether XMode collects is decided once, at init: an accepted 2 against a current 3 does not
// allow it, 3 against 3 does. Debug mode collects even with 0 against 1.
TEST_F(Partners, XModeCollectionFollowsConsentAtItsStart) {
    struct Case {
        const char* accepted;
        double current;
        bool debug;
        bool collecting;
    };
    const Case cases[] = {{"2", 3, false, false}, {"3", 3, false, true}, {"0", 1, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.accepted) + (c.debug ? " debug" : ""));
        ads::reset_location_partners();
        platform::sdk::reset_partner_sdks();
        ads::settings().isDebug = c.debug;
        EXPECT_TRUE(core::db_insertpref(0, "!tm_ver!", c.accepted));
        consent_version = c.current;
        ads::xmodeManager().init();
        EXPECT_EQ(platform::sdk::partner_sdk("xmode").collecting(), c.collecting);
        EXPECT_EQ(platform::sdk::partner_sdk("xmode").debug_start(), c.debug);
        // Accepting during the run changes nothing; a second init does nothing.
        EXPECT_TRUE(core::db_insertpref(0, "!tm_ver!", "9"));
        // The accepted 9 would now pass in every case, but the manager has already started, so the
        // state must stay as it was.
        ads::xmodeManager().init();
        EXPECT_EQ(platform::sdk::partner_sdk("xmode").collecting(), c.collecting);
        // A debug start is recorded under a different name, so both are added up: whichever was
        // used, there was one start.
        EXPECT_EQ(platform::sdk::partner_sdk("xmode").count("init") +
                      platform::sdk::partner_sdk("xmode").count("initWithDebug"),
                  1u);
    }
}

// Both partners run on Android and are left untouched on the iPhone. Cuebiq receives the legal
// text along with the consent.
TEST_F(Partners, PlatformRulesOfCuebiqAndPlaced) {
    EXPECT_TRUE(core::db_insertpref(0, "!tm_ver!", "1"));
    ads::cuebiqManager().init();
    EXPECT_EQ(platform::sdk::partner_sdk("cuebiq").calls_of("userUpdatedConsentGrantingInit")[0].args["text"],
              ads::k_location_legal_text);
    // With the plugin missing, Placed must not count itself as started, or the next init() would
    // be ignored and collection would never begin.
    platform::sdk::partner_sdk("placed").set_behaviour("present", false);
    ads::placedManager().init();
    EXPECT_FALSE(ads::placedManager().started()); // tries again later
    platform::sdk::partner_sdk("placed").set_behaviour("present", true);
    ads::placedManager().init();
    EXPECT_TRUE(ads::placedManager().started());
    EXPECT_EQ(platform::sdk::partner_sdk("placed").calls_of("init")[0].args["key"], "");
    EXPECT_TRUE(platform::sdk::partner_sdk("placed").collecting());

    ads::reset_location_partners();
    platform::sdk::reset_partner_sdks();
    platform::set_device(*platform::find_profile("iphone"));
    ads::cuebiqManager().init();
    ads::placedManager().init();
    EXPECT_TRUE(platform::sdk::partner_sdk("cuebiq").calls().empty());
    EXPECT_TRUE(platform::sdk::partner_sdk("placed").calls().empty());
}

// The plain send function is switched off and leaves the request log empty; the Enabled variants
// do the upload. The personal data travels in headers, while the body stays "data=null".
TEST_F(Partners, UploadsAreOffAndCarryHashedFormsWhenOn) {
    testsupport::FakeServer server;
    platform::network::set_server_base_url(server.base_url());
    ads::globals().advertisingId = "ad-id";
    EXPECT_TRUE(core::db_insertpref(0, "!ipad!", "203.0.113.9"));
    platform::network::clear_request_log();
    ads::venpathManager::sendEmailData("Ann@Example.org");
    EXPECT_TRUE(platform::network::request_log().empty());
    ads::venpathManager::sendEmailDataEnabled("Ann@Example.org");
    ads::venpathManager::sendLocationDataEnabled(52.5, 13.4, 10);
    // The server answers in real time, so the loop runs until both requests have been counted.
    ASSERT_TRUE(testsupport::run_loop_until([&] { return server.request_count() == 2; }));
    auto reqs = server.requests();
    // The two uploads may arrive in either order. Sorting by path puts the email request first,
    // which the indexes below depend on.
    std::sort(reqs.begin(), reqs.end(), [](auto& a, auto& b) { return a.path < b.path; });
    EXPECT_EQ(reqs[0].path, "/!venpath/email_v2.php");
    EXPECT_EQ(reqs[0].body, "data=null");
    // The address is changed to lower case before the SHA-1 and to upper case before the MD5, so
    // the mixed-case input yields the same hashes however it was typed.
    EXPECT_EQ(reqs[0].header("esl"), ads::hex_digest(ads::Digest::sha1, "ann@example.org"));
    EXPECT_EQ(reqs[0].header("emu"), ads::hex_digest(ads::Digest::md5, "ANN@EXAMPLE.ORG"));
    EXPECT_EQ(reqs[0].header("it"), "afid");
    EXPECT_EQ(reqs[0].header("ip"), "203.0.113.9");
    EXPECT_EQ(reqs[1].path, "/!venpath/loc_v2.php");
    EXPECT_EQ(reqs[1].header("spd"), "0");
    EXPECT_EQ(reqs[1].header("fg"), "1");
    // Without a public address nothing is sent.
    EXPECT_TRUE(core::db_insertpref(0, "!ipad!", ""));
    // The log is compared by size before and after the call, since the earlier uploads are still
    // in it.
    const std::size_t sent = platform::network::request_log().size();
    ads::venpathManager::sendEmailDataEnabled("a@b.c");
    EXPECT_EQ(platform::network::request_log().size(), sent);
}

// "abc" is the usual SHA-1 test input. The encoder turns a space into a plus, escapes the
// underscore too, widens a line feed to carriage return and line feed, and escapes a two-byte
// UTF-8 character byte by byte.
TEST(AdDigest, KnownValuesAndEncoding) {
    EXPECT_EQ(ads::hex_digest(ads::Digest::sha1, "abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(ads::hex_digest(ads::Digest::md5, ""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(ads::ad_url_encode("Pelun X_iOS"), "Pelun+X%5FiOS");
    EXPECT_EQ(ads::ad_url_encode("a\nb"), "a%0D%0Ab");
    EXPECT_EQ(ads::ad_url_encode("\xc3\xa4"), "%C3%A4");
}

} // namespace
