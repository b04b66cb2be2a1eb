/*
 * The ironSource manager driven through the SDK stand-in on the virtual
 * clock: start and consent, banner phases, suppression, the delay clock,
 * reloads and the interstitial cycle with its time stamps.
 */
#include "ads/ironsource_manager.h"

#include "ads_fixture.h"

#include "core/dates.h"

#include <gtest/gtest.h>

#include <cmath>

using nlohmann::json;
using platform::sdk::ironsource_sdk;

namespace {

class IronSource : public testsupport::AdsFixture {
  protected:
    // With both interstitial intervals at "0", init() starts no interstitial load of its own, and
    // the splash is marked hidden because a visible splash suppresses the banner.
    void SetUp() override {
        AdsFixture::SetUp();
        ads::globals().splashHidden = true;
        ads::globals().interstitial = "0";
        ads::globals().interstitial2 = "0";
    }
    void TearDown() override {
        ads::reset_ironsource_manager();
        AdsFixture::TearDown();
    }
    ads::IronSourceManager& manager() { return ads::ironSourceManager(); }
    // Starts the SDK and lets the first banner arrive.
    void start() {
        manager().init();
        advance(1000);
    }
    // Counts the recorded show calls of one ad type. A call without a type reads as the empty
    // string, so it matches no named type; the comparison itself adds 0 or 1.
    std::size_t shows(const char* type) {
        std::size_t n = 0;
        for (const auto& call : ironsource_sdk().calls_of("show"))
            n += call.args.value("type", "") == type;
        return n;
    }
    std::size_t loads(const char* type) {
        std::size_t n = 0;
        for (const auto& call : ironsource_sdk().calls_of("load"))
            n += call.args.value("type", "") == type;
        return n;
    }
};

// Without the plugin the manager accepts calls, but no init or load reaches the SDK. The wish for
// a banner is still recorded, while the skip mark stays clear, as it does before an init.
TEST_F(IronSource, InertWithoutThePlugin) {
    ironsource_sdk().set_behaviour("present", false);
    ads::IronSourceManager& m = manager();
    EXPECT_TRUE(m.inert());
    m.init();
    m.startTimer();
    m.show("interstitial");
    m.show2();
    m.showBanner();
    // Half a minute also covers the 25 s reload period, so a reload timer started by mistake would
    // show up in the load count below.
    advance(30000);
    EXPECT_FALSE(m.hasLoaded("banner"));
    EXPECT_FALSE(m.hasLoaded("interstitial"));
    EXPECT_TRUE(m.bannerWanted());
    EXPECT_FALSE(ads::globals().skippedShowBanner);
    EXPECT_EQ(ironsource_sdk().count("init"), 0u);
    EXPECT_EQ(ironsource_sdk().count("load"), 0u);
}

TEST_F(IronSource, AppKeyByPlatform) {
    struct Case {
        const char* device;
        const char* key;
    };
    const Case cases[] = {{"android", "6e7f8a9b"}, {"iphone", "1a2b3c4d5"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        platform::set_device(*platform::find_profile(c.device));
        // A fresh manager is needed per device, so that no key chosen for the previous one can be
        // returned.
        ads::reset_ironsource_manager();
        EXPECT_EQ(manager().app_key(), c.key);
    }
    // Copying the Android profile and changing only the platform shows that the platform alone
    // decides: on one that is neither Android nor iOS, init() does not reach the SDK.
    platform::DeviceProfile desktop = *platform::find_profile("android");
    desktop.platform = "linux";
    platform::set_device(desktop);
    ads::reset_ironsource_manager();
    manager().init();
    EXPECT_EQ(ironsource_sdk().count("init"), 0u);
}

// The GDPR option is sent only when the accepted version has reached the current one: 3 against 3
// passes, 2 against 3 does not. An accepted 9 with no known current version counts as no consent.
TEST_F(IronSource, ConsentDecidesTheGdprOption) {
    struct Case {
        const char* accepted;
        std::optional<double> current;
        bool gdpr;
    };
    const Case cases[] = {
        {"1", 1, true}, {"0", 1, false}, {"2", 3, false}, {"3", 3, true}, {"9", std::nullopt, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.accepted));
        ads::reset_ironsource_manager();
        ironsource_sdk().reset();
        EXPECT_TRUE(core::db_insertpref(0, "!tm_ver!", c.accepted));
        consent_version = c.current;
        manager().init();
        manager().init(); // a second init does nothing
        // Exactly one init must be on record before the first entry is read below; this also
        // proves that the repeated init() was ignored.
        ASSERT_EQ(ironsource_sdk().count("init"), 1u);
        const json options = ironsource_sdk().calls_of("init")[0].args;
        EXPECT_EQ(options.contains("GDPR"), c.gdpr);
        EXPECT_EQ(options.value("androidAppKey", ""), "6e7f8a9b");
        EXPECT_EQ(options.value("iOSAppKey", ""), "1a2b3c4d5");
    }
}

TEST_F(IronSource, FirstBannerIsShownOnArrivalAndReloadedAfter25Seconds) {
    start();
    EXPECT_TRUE(manager().sdkReady());
    EXPECT_EQ(shows("banner"), 1u);
    EXPECT_TRUE(ironsource_sdk().placeholder_shown("banner"));
    EXPECT_TRUE(manager().reloadPending());
    EXPECT_EQ(loads("banner"), 1u);
    // The first showing falls inside the first second, so its 25 s end between 25 and 26 s on the
    // clock. There is still one load at 25.0 s, and a second by 26.1 s.
    advance(24000);
    EXPECT_EQ(loads("banner"), 1u);
    advance(1100);
    EXPECT_EQ(loads("banner"), 2u);
    // The reloaded banner arrives before the delay clock ran out: not shown,
    // no further reload.
    advance(1000);
    EXPECT_EQ(shows("banner"), 1u);
    EXPECT_FALSE(manager().reloadPending());
    EXPECT_TRUE(manager().bannerWanted());
}

// The delay is given as text here and as a number in the next tests. The clock starts at 1 s and
// ends at 4 s: nothing new is shown at 3.5 s, the second showing has happened by 4.5 s, and the
// reload adds the third.
TEST_F(IronSource, DelayClockShowsAWantedBannerWhenItRunsOut) {
    ads::globals().bannerDelay = "3";
    start();
    manager().startTimer();
    advance(2500);
    EXPECT_EQ(shows("banner"), 1u);
    advance(1000); // the clock runs out: the wanted, loaded banner is shown
    EXPECT_EQ(shows("banner"), 2u);
    EXPECT_TRUE(manager().reloadPending()); // still the first one: no second timer
    advance(25000);                         // the reload arrives and is shown at once
    EXPECT_EQ(shows("banner"), 3u);
    EXPECT_TRUE(manager().reloadPending());
}

// Started at 1 s, a 15 s delay ends at 16 s, so the flag is still clear at 15 s and set at 16.1 s.
TEST_F(IronSource, ClockRunsOutAfterTheBannerDelay) {
    ads::globals().bannerDelay = 15;
    start(); // first banner shown at 0.3 s
    manager().startTimer();
    advance(14000);
    EXPECT_FALSE(manager().bannerDelayPassed());
    advance(1100);
    EXPECT_TRUE(manager().bannerDelayPassed());
    EXPECT_EQ(shows("banner"), 2u);
    // Hidden and not wanted at the next reload: the arriving banner shows
    // again (a show request marks it wanted).
    advance(11000);
    EXPECT_EQ(shows("banner"), 3u);
}

// The reload arrives while the delay runs: by 28 s it has loaded but is held. The clock started at
// 1 s ends at 61 s, and by 62 s the held banner has been shown, leaving the timer's own
// breadcrumb.
TEST_F(IronSource, ReloadBeforeDelayIsHeldUntilTheClockRunsOut) {
    ads::globals().bannerDelay = 60;
    start();
    manager().startTimer();
    advance(27000);
    EXPECT_EQ(shows("banner"), 1u);
    EXPECT_FALSE(manager().bannerDelayPassed());
    advance(34000);
    EXPECT_TRUE(manager().bannerDelayPassed());
    EXPECT_EQ(shows("banner"), 2u);
    EXPECT_TRUE(std::find(crumbs.begin(), crumbs.end(), "plx IS showB timerSB") != crumbs.end());
}

// In each case just one cause is active, so each is proved to suppress the banner by itself.
// Suppression must not use up the first banner, which is why a later request shows it without any
// delay clock.
TEST_F(IronSource, SuppressionKeepsTheBannerOffAndMarksTheSkip) {
    struct Case {
        const char* name;
        std::string scene;
        bool terms, backup_terms, splash_hidden;
    };
    const Case cases[] = {
        {"community", "pelun-community", false, false, true},
        {"blog", "pelun-blog", false, false, true},
        {"terms", "pelun", true, false, true},
        {"backup terms", "pelun", false, true, true},
        {"splash", "pelun", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ads::reset_ironsource_manager();
        ironsource_sdk().reset();
        // Cleared for each case, so that the check after start() can only be met by a mark this
        // case has set.
        ads::globals().skippedShowBanner = false;
        scene = c.scene;
        terms_visible = c.terms;
        backup_terms_visible = c.backup_terms;
        ads::globals().splashHidden = c.splash_hidden;
        // The cause must be in place before this call, because the first banner arrives, and would
        // be shown, within it.
        start();
        EXPECT_EQ(shows("banner"), 0u);
        EXPECT_TRUE(ads::globals().skippedShowBanner);
        EXPECT_TRUE(manager().firstBannerPending());
        // Once the cause is gone, the next show request shows the banner.
        scene = "pelun";
        terms_visible = backup_terms_visible = false;
        ads::globals().splashHidden = true;
        if (manager().hasLoaded("banner"))
            manager().showBanner();
        EXPECT_EQ(shows("banner"), 1u);
    }
}

// The visible splash would suppress a banner, but a skip is only marked once init() has run.
TEST_F(IronSource, NoSkipMarkBeforeInit) {
    ads::globals().splashHidden = false;
    manager().showBanner();
    EXPECT_FALSE(ads::globals().skippedShowBanner);
}

// Hiding clears the wish but not the reload timer. The delay ends at 2 s without a showing, as the
// banner is no longer wanted; the reload after 25 s brings the second one. A showing at both
// moments would give three.
TEST_F(IronSource, HideAndReloadAfterHide) {
    start();
    manager().hideBanner();
    EXPECT_FALSE(manager().bannerShown());
    EXPECT_FALSE(manager().bannerWanted());
    EXPECT_FALSE(ironsource_sdk().placeholder_shown("banner"));
    EXPECT_EQ(ironsource_sdk().count("hide"), 1u);
    manager().hideBanner(); // nothing shown: no second SDK call
    EXPECT_EQ(ironsource_sdk().count("hide"), 1u);
    // The pending reload was not cancelled; it shows the banner again once the
    // delay clock has run out.
    ads::globals().bannerDelay = 1;
    manager().startTimer();
    advance(26000);
    EXPECT_EQ(shows("banner"), 2u);
}

TEST_F(IronSource, FailedBannerReloadLeavesTheBannerAndStopsTheCycle) {
    start();
    // Set after start(), so that the first load succeeds and only the reload fails. The old banner
    // stays on screen, and no new reload is scheduled.
    ironsource_sdk().set_behaviour("banner", "fail");
    advance(26000);
    EXPECT_FALSE(manager().bannerLoadRunning());
    EXPECT_FALSE(manager().reloadPending());
    EXPECT_TRUE(ironsource_sdk().placeholder_shown("banner"));
}

// hasLoaded("banner") is more than a query: on a started manager it also marks the banner as
// wanted, even if it answers false.
TEST_F(IronSource, HasLoadedBannerMarksItWanted) {
    EXPECT_FALSE(manager().hasLoaded("banner"));
    EXPECT_FALSE(manager().bannerWanted()); // not started: no mark
    ironsource_sdk().set_behaviour("banner", "never");
    start();
    // Hiding clears the wish, so the mark found below can only come from the hasLoaded() call.
    manager().hideBanner();
    EXPECT_FALSE(manager().hasLoaded("banner"));
    EXPECT_TRUE(manager().bannerWanted());
}

// An interstitial is preloaded at init when an interval has passed and bidding is 1, or in debug
// mode even with both intervals at "0". An unset bidding value counts as off.
TEST_F(IronSource, PreloadAtStart) {
    const double now = testsupport::k_test_epoch;
    struct Case {
        const char* name;
        json interval, interval2;
        std::optional<double> bidding;
        bool debug;
        bool preload;
    };
    const Case cases[] = {
        {"due, bidding", "600", "0", 1.0, false, true},
        {"due, no bidding", "600", "0", 0.0, false, false},
        {"due, bidding unset", "600", "0", std::nullopt, false, false},
        {"not due", "0", "0", 1.0, false, false},
        {"debug", "0", "0", 1.0, true, true},
        {"special due", "0", 60.0, 1.0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ads::reset_ironsource_manager();
        ironsource_sdk().reset();
        ads::globals().interstitial = c.interval;
        ads::globals().interstitial2 = c.interval2;
        ads::globals().biddingIOSUnity = c.bidding;
        ads::settings().isDebug = c.debug;
        // The stamps lie 700 and 120 minutes back, beyond the 600 and 60 of the due cases. An
        // interval of "0" is never due, however old its stamp is.
        EXPECT_TRUE(core::db_insertpref(0, "!ri!", ads::number_text(now - 700 * 60)));
        EXPECT_TRUE(core::db_insertpref(0, "!ri2!", ads::number_text(now - 7200)));
        manager().init();
        // The first 400 ms cover the SDK's start and the load request; the second 400 ms below let
        // the ad arrive, to show that a preload does not open by itself.
        advance(400);
        EXPECT_EQ(loads("interstitial"), c.preload ? 1u : 0u);
        if (c.preload) {
            EXPECT_EQ(ironsource_sdk().calls_of("load").back().args.value("placement", ""), "Main_Menu");
            advance(400);
            EXPECT_EQ(shows("interstitial"), 0u); // preloaded, not shown
        }
    }
}

TEST_F(IronSource, ShowOnLoadStampsTheRightKey) {
    struct Case {
        const char* name;
        bool special;
        const char* stamped;
        const char* untouched;
    };
    const Case cases[] = {{"plain", false, "!ri!", "!ri2!"}, {"special", true, "!ri2!", "!ri!"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ads::reset_ironsource_manager();
        ironsource_sdk().reset();
        // Both keys hold the same old value, so the test sees which one is overwritten and that
        // the other is left alone.
        EXPECT_TRUE(core::db_insertpref(0, "!ri!", "5"));
        EXPECT_TRUE(core::db_insertpref(0, "!ri2!", "5"));
        start();
        advance(10000);
        const double t0 = core::now_seconds();
        if (c.special)
            manager().show2();
        else
            manager().show("interstitial");
        EXPECT_TRUE(manager().interstitialLoadRunning());
        advance(400);
        EXPECT_EQ(shows("interstitial"), 1u);
        EXPECT_TRUE(ironsource_sdk().placeholder_shown("interstitial"));
        // The stamp is taken at the showing, 0.3 s after the request, and cut to whole seconds: a
        // request at 11.0 s is shown at 11.3 s and stamped as 11.
        EXPECT_EQ(core::db_getvaluepref(0, c.stamped, ""), ads::number_text(std::floor(t0 + 0.3)));
        EXPECT_EQ(core::db_getvaluepref(0, c.untouched, ""), "5");
        EXPECT_FALSE(manager().specialInterstitialPending());
    }
}

// Asking for a loaded interstitial starts a load when there is none, so a caller can poll; a
// running load is not doubled.
TEST_F(IronSource, CallerDrivenInterstitial) {
    start();
    // The calendar asks; nothing loaded, so a load starts.
    EXPECT_FALSE(manager().hasLoaded("interstitial"));
    EXPECT_EQ(loads("interstitial"), 1u);
    EXPECT_FALSE(manager().hasLoaded("interstitial")); // running: no second load
    EXPECT_EQ(loads("interstitial"), 1u);
    // This must happen while the load runs. Once the ad has arrived with show-on-load still set,
    // it would already be on screen.
    manager().setShowInterstitialOnLoad(false);
    advance(400);
    EXPECT_EQ(shows("interstitial"), 0u);
    ASSERT_TRUE(manager().hasLoaded("interstitial"));
    manager().show("interstitial");
    EXPECT_EQ(shows("interstitial"), 1u);
    advance(10);
    // After a showing the next request loads a new one.
    manager().show("interstitial");
    EXPECT_EQ(loads("interstitial"), 2u);
    EXPECT_TRUE(manager().showInterstitialOnLoad());
    // Other types do nothing.
    manager().show("banner");
    EXPECT_EQ(shows("banner"), 1u);
}

// A failed load leaves show-on-load set, and the callback given to show() stays registered for
// later calls.
TEST_F(IronSource, ErrorsEndLoadsAndReachTheCallback) {
    start();
    std::vector<json> heard;
    ironsource_sdk().set_behaviour("interstitial", "fail");
    manager().show("interstitial", [&](const json& e) { heard.push_back(e); });
    advance(400);
    EXPECT_FALSE(manager().interstitialLoadRunning());
    EXPECT_TRUE(manager().showInterstitialOnLoad()); // kept for the next ready interstitial
    ASSERT_FALSE(heard.empty());
    EXPECT_TRUE(heard.back().value("isError", false));
    // A failed show reaches the callback with the phase "showFail".
    ironsource_sdk().set_behaviour("interstitial", "succeed");
    // Switched off by hand, because the flag kept from the failed load would open the next
    // interstitial as soon as it is ready.
    manager().setShowInterstitialOnLoad(false);
    EXPECT_FALSE(manager().hasLoaded("interstitial"));
    advance(400);
    ironsource_sdk().set_behaviour("show", "fail");
    // No callback is passed here; the failure still arrives through the one given earlier.
    manager().show("interstitial");
    advance(10);
    EXPECT_EQ(heard.back().value("phase", ""), "showFail");
}

// The special mark decides which stamp a show-on-load writes. It survives an arrival that is not
// shown, and the later show-on-load then writes "!ri2!" while "!ri!" keeps its "1".
TEST_F(IronSource, SpecialPendingSurvivesUntilAShowOnLoad) {
    start();
    manager().setShowInterstitialOnLoadSpecial(false);
    EXPECT_TRUE(manager().specialInterstitialPending());
    EXPECT_FALSE(manager().hasLoaded("interstitial"));
    advance(400); // ready, not shown on load
    EXPECT_TRUE(manager().specialInterstitialPending());
    EXPECT_TRUE(core::db_insertpref(0, "!ri!", "1"));
    manager().show("interstitial");
    advance(10);
    manager().show("interstitial"); // shown since ready: loads with show-on-load
    advance(400);
    EXPECT_NE(core::db_getvaluepref(0, "!ri2!", ""), "");
    EXPECT_EQ(core::db_getvaluepref(0, "!ri!", ""), "1");
}

// Both breadcrumbs are left before the clock moves, directly after each other, so init() does not
// wait for the SDK before its end mark.
TEST_F(IronSource, BreadcrumbsOfInit) {
    manager().init();
    ASSERT_GE(crumbs.size(), 2u);
    EXPECT_EQ(crumbs.front(), "plx ISI");
    EXPECT_EQ(crumbs[1], "plx ISI END");
}

} // namespace
