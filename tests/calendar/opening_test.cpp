/*
 * What comes over the month calendar when it is built, run headless in this
 * process on a virtual clock: the consent pop-up, the information page, the
 * interstitials and the follow-up pop-ups, each in the build that should
 * bring it; the interstitial flag when an ad that was asked for never comes
 * to the front; and the info-bar news of a loopback server, also when its
 * answer arrives after the calendar was left or rebuilt.
 */
#include "calendar_fixture.h"

#include "ads/globals.h"
#include "ads/ironsource_manager.h"
#include "ads/popups.h"
#include "ads/reset.h"
#include "app/config.h"
#include "app/director.h"
#include "app/scene.h"
#include "app/services.h"
#include "app/state.h"
#include "calendar/opening.h"
#include "calendar/pelun.h"
#include "calendar/reset.h"
#include "core/backup_transport.h"
#include "core/db.h"
#include "core/prefs.h"
#include "core/state.h"
#include "day/day.h"
#include "l10n/languages.h"
#include "l10n/optionlists.h"
#include "platform/device/profile.h"
#include "platform/device/settings.h"
#include "platform/display/display.h"
#include "platform/native/native.h"
#include "platform/net/http.h"
#include "platform/render/render.h"
#include "platform/reset.h"
#include "platform/runtime/runtime.h"
#include "platform/sdk/ads_sdk.h"
#include "support/fake_server.h"
#include "support/headless_app.h"
#include "support/shell_stub.h"
#include "ui/tableview.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace platform;

namespace {

// Counted in seconds, like the times in the preferences. The cases place their times around it:
// k_start - 3600 is an hour earlier, k_start + 86400 a day later.
constexpr double k_start = 1768467600; // 2026-01-15 10:00 in Berlin
constexpr const char* k_news_path = "/!extras/pelunx_infobartext.php";

// Runs the app headless against a loopback server and notes in m_shown which pop-up hooks were
// called, in their order. SetUp starts an Android app; a test that loops over cases calls
// TearDown, CoreFixture::SetUp and start itself to give each case a fresh app. The server is a
// member and lives through these restarts, whereas start clears m_shown and puts the empty news
// answer back.
class OpeningTest : public calendartest::CalendarFixture {
  protected:
    // Goes straight to CoreFixture and leaves the app to start(), so that a loop can repeat the
    // same two calls, with another profile if it needs one.
    void SetUp() override {
        CoreFixture::SetUp();
        start("android");
    }
    // The order matters: the ad and calendar state is reset before the app starts, and the
    // preferences and globals are set after the start but before a calendar is opened, because the
    // build of the calendar reads them.
    void start(const std::string& profile) {
        ads::reset_for_tests();
        calendar::reset_for_tests();
        testsupport::AppOptions o{profile, 1080, 2160};
        o.server = m_server.base_url();
        // Scenes the cases move to without needing what is on them; the checks read just the name
        // of the current scene.
        o.placeholders = {"pelun-other", "pelun-backup-setsync", "pelun-getpassword", "pelun-colorparts",
                          "pelun-colorpicker"};
        HeadlessApp::start(o);
        app::RunState& s = app::state();
        s.androidbackbutton = profile == "android" ? 1 : 0;
        s.appstarttimestamp = k_start - 60;
        // A second news request soon after the last one is held back. With 0 the last one lies far
        // in the past, so the next calendar asks the server.
        core::globals().lastinfobarnewsrequest = 0;
        // The first start is over; the consent of version 1 was given.
        EXPECT_TRUE(core::db_insertpref(0, "!fs!", "0"));
        EXPECT_TRUE(core::db_insertpref(0, "!tm_ver!", "1"));
        // No interstitial falls due unless a case asks for one.
        ads::globals().interstitial = "0";
        ads::globals().interstitial2 = "0";
        m_shown.clear();
        auto& p = testsupport::opening_popups_stub().on;
        p.termsPopup_show = [this] { m_shown.push_back("terms"); };
        p.emailPopup_show = [this] { m_shown.push_back("email"); };
        p.derirHookPopup_show = [this](const std::string& kind) { m_shown.push_back("hook " + kind); };
        m_server.route("GET", k_news_path, testsupport::FakeResponse{200, "", {}, 0, "", false});
    }
    // Loops call this in the middle of a test and the framework calls it once more at the end, so
    // it has to leave a state from which CoreFixture::SetUp can begin again. The app is stopped
    // before the state it uses is reset.
    void TearDown() override {
        stop();
        calendar::reset_for_tests();
        ads::reset_for_tests();
        platform::reset_for_tests();
        CoreFixture::TearDown();
    }

    // Opens the calendar and lets the scene change finish; the news request
    // goes to the loopback server, whose answer is awaited.
    void open_calendar(const std::string& scene = "pelun") {
        // The virtual clock first carries the scene change through; the wait for the loopback
        // answer comes after it, so callers find the news already handled.
        app::director().changeScene(scene);
        Runtime::get().advance(600);
        wait_for_network();
    }
    // The answers come from a real server, and advancing the virtual clock does not hurry them.
    // The loop therefore runs until no request is in flight, with 5000 as its limit.
    static void wait_for_network() {
        testsupport::run_loop_until([] { return network::in_flight() == 0; }, 5000);
    }
    static void system(const char* type) { Runtime::get().dispatch(Event{"system", Json{{"type", type}}}); }
    // Starts the ironSource stand-in and has an interstitial ready.
    static void interstitial_ready() {
        ads::IronSourceManager& m = ads::ironSourceManager();
        m.init();
        Runtime::get().advance(400);
        // Asking is what begins the loading, so the result of this first call is not checked; the
        // second call, after the clock has moved on, must say yes.
        m.hasLoaded("interstitial"); // starts the load
        Runtime::get().advance(400);
        // A fatal check in a helper ends the helper alone: the failure is recorded, but the
        // calling test goes on.
        ASSERT_TRUE(m.hasLoaded("interstitial"));
    }

    // Constructed before SetUp runs, so its address is there when start puts it into the app's
    // options.
    testsupport::FakeServer m_server;
    std::vector<std::string> m_shown;
};

// ---- The decision of one build --------------------------------------------

TEST_F(OpeningTest, OneThingComesPerBuildInItsOrder) {
    struct Case {
        const char* name;
        // Runs after start, so that it can override the defaults set there, and before the
        // calendar opens.
        std::function<void()> given;
        std::vector<std::string> shown; // pop-ups of the hooks
        bool info_page;
    };
    const std::vector<Case> cases = {
        {"an outdated consent brings only the consent pop-up",
         [] {
             // Consent and information page are both due here. The expected result, "terms" and no
             // page, shows that the consent goes first and that one build brings one thing.
             EXPECT_TRUE(core::db_insertpref(0, "!tm_ver!", "0"));
             app::plxconfig().fullscreenInfoURL = "https://info.example/page";
             app::plxconfig().fullscreenInfoVersion = 2;
         },
         {"terms"},
         false},
        {"the information page comes before any follow-up",
         [] {
             app::plxconfig().fullscreenInfoURL = "https://info.example/page";
             app::plxconfig().fullscreenInfoVersion = 2;
         },
         {},
         true},
        {"an information page of the version already shown does not come",
         [] {
             app::plxconfig().fullscreenInfoURL = "https://info.example/page";
             app::plxconfig().fullscreenInfoVersion = 2;
             // The stored version equals the configured one, 2, so the page counts as seen and the
             // chain goes on to the e-mail sign-up.
             EXPECT_TRUE(core::db_insertpref(0, "!fsInfoVer!", "2"));
         },
         {"email"},
         false},
        {"a theme preview shows nothing of the chain",
         [] {
             // Without the preview this case would end at the e-mail sign-up like the last one, so
             // the empty list shows that the whole chain is skipped.
             app::state().showpreview = "1";
             EXPECT_TRUE(core::db_insertpref(1, "!th!", "18"));
         },
         {},
         false},
        {"the reminder offer is used up before the e-mail sign-up",
         [] { day::handover().triggerDerirHook = "pill"; },
         {"hook pill"},
         false},
        {"nothing due: the e-mail sign-up decides", [] {}, {"email"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Ends the app that SetUp or the previous case started, so that no preference, flag or
        // shown page carries over into this case.
        TearDown();
        CoreFixture::SetUp();
        start("android");
        c.given();
        app::state().hasShownPelunScene = true; // decides at once
        open_calendar();
        EXPECT_EQ(m_shown, c.shown);
        EXPECT_EQ(ads::fullscreenInfoAd::shown(), c.info_page);
        EXPECT_EQ(app::state().shownFullscreenInfoThisSession, c.info_page);
        EXPECT_TRUE(native::alerts().empty());
        if (c.info_page) {
            // Showing the page stores its version, which keeps the same page from coming again in
            // a later build.
            EXPECT_EQ(core::db_getvaluepref(0, "!fsInfoVer!", ""), "2");
        }
        // In the reminder case this shows that the offer was taken out of the handover when it was
        // shown; the other cases never set one.
        EXPECT_TRUE(day::handover().triggerDerirHook.empty());
    }
}

TEST_F(OpeningTest, TheFirstBuildDecidesAfterTheDelayAndNotAfterLeaving) {
    // Opening passes at least 600 of these 1500 ms, so nothing has come yet. The further 1000 make
    // 1600, and the decision has fallen.
    ads::globals().interstitial_delay = 1500;
    open_calendar();
    EXPECT_TRUE(m_shown.empty());
    Runtime::get().advance(1000);
    EXPECT_EQ(m_shown, std::vector<std::string>{"email"});

    // A new start: the calendar is left during the delay.
    m_shown.clear();
    // With the flag down the next build counts as a first one again and waits for the delay. Going
    // to another scene in between makes the calendar be built anew.
    app::state().hasShownPelunScene = false;
    open_calendar("pelun-other");
    open_calendar();
    app::director().changeScene("pelun-other");
    // Twice the delay: a decision still pending from the calendar that was left would have come by
    // now.
    Runtime::get().advance(3000);
    EXPECT_TRUE(m_shown.empty());
    EXPECT_EQ(app::director().getCurrScene(), "pelun-other");
}

TEST_F(OpeningTest, AfterTheInformationPageNoInterstitialComesThisRun) {
    app::plxconfig().fullscreenInfoURL = "https://info.example/page";
    app::plxconfig().fullscreenInfoVersion = 1;
    ads::globals().interstitial = "1";
    // A last time of 0 with an interval of "1" makes an interstitial due, so its absence in the
    // second build comes from the information page and not from the interval.
    EXPECT_TRUE(core::db_insertpref(0, "!ri!", "0"));
    app::state().hasShownPelunScene = true;
    open_calendar();
    ASSERT_TRUE(ads::fullscreenInfoAd::shown());
    ads::fullscreenInfoAd::closeAd();
    open_calendar("pelun-other");
    open_calendar();
    EXPECT_EQ(m_shown, std::vector<std::string>{"email"});
    // The flag would be up if an interstitial had been put in front.
    EXPECT_EQ(app::state().inmobisuspend, 0);
}

TEST_F(OpeningTest, AClockSetBackMakesTheInterstitialDueAtOnce) {
    ads::globals().interstitial = "10";
    // The last interstitial seems to lie a day in the future. Waiting for that time plus the
    // interval would hold the next one back for more than a day; instead it has to be due now.
    EXPECT_TRUE(core::db_insertpref(0, "!ri!", std::to_string(static_cast<long long>(k_start) + 86400)));
    app::state().hasShownPelunScene = true;
    open_calendar();
    EXPECT_TRUE(m_shown.empty()) << "the interstitial case came, not the follow-ups";
    EXPECT_TRUE(ads::ironSourceManager().showInterstitialOnLoad()) << "asked for when it has loaded";
}

TEST_F(OpeningTest, TheSpecialInterstitialFollowsItsOwnInterval) {
    struct Case {
        const char* name;
        const char* interstitial;
        // Whether specialAdShow is still up after the build. It goes down when the special
        // interstitial has its turn and stays for a later build when the regular one comes first.
        bool special_stays;
    };
    const Case cases[] = {{"only the special one is due", "0", false},
                          {"the regular one is due and comes first", "10", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        CoreFixture::SetUp();
        start("android");
        ads::globals().interstitial = c.interstitial;
        ads::globals().interstitial2 = "5";
        // Both last times lie an hour back and both intervals have run out, so the regular
        // interstitial is decided by its setting alone: "0" switches it off, "10" makes it due.
        EXPECT_TRUE(core::db_insertpref(0, "!ri!", std::to_string(static_cast<long long>(k_start) - 3600)));
        EXPECT_TRUE(core::db_insertpref(0, "!ri2!", std::to_string(static_cast<long long>(k_start) - 3600)));
        day::handover().specialAdShow = true;
        app::state().hasShownPelunScene = true;
        open_calendar();
        EXPECT_EQ(day::handover().specialAdShow, c.special_stays);
        EXPECT_TRUE(m_shown.empty());
    }
}

TEST_F(OpeningTest, TheAutomaticBackupOfferComesOnceWithAnAccountAndBackupOff) {
    // An account address is stored while automatic backup is left off, which is what the offer
    // looks for.
    EXPECT_TRUE(core::db_insertpref(0, "!pelbem!", "her@example.org"));
    app::state().hasShownPelunScene = true;
    open_calendar();
    ASSERT_EQ(native::alerts().size(), 1u);
    EXPECT_EQ(native::alerts().front().title, l10n::lg("lg_warning"));
    // The mark is stored when the offer appears and does not wait for the answer, so the offer
    // counts as made even if it is never answered.
    EXPECT_EQ(core::db_getvaluepref(0, "!abwarn!", ""), "1");
    EXPECT_TRUE(native::answerAlert(1));
    Runtime::get().advance(600);
    EXPECT_EQ(app::director().getCurrScene(), "pelun-backup-setsync");
    // The same account and the same backup setting as before: the stored mark now lets the chain
    // pass on to the e-mail sign-up.
    open_calendar();
    EXPECT_TRUE(native::alerts().empty());
    EXPECT_EQ(m_shown, std::vector<std::string>{"email"});
}

TEST_F(OpeningTest, TheAutomaticBackupOfferGoesWhenTheLockTakesOver) {
    // The offer's answer leads to the backup settings: left over the lock
    // screen, it would lead there past the passcode.
    EXPECT_TRUE(core::db_insertpref(0, "!pelbem!", "her@example.org"));
    app::state().hasShownPelunScene = true;
    open_calendar();
    ASSERT_EQ(native::alerts().size(), 1u);
    // The passcode is stored once the offer is already up, so that the offer and the lock meet on
    // the resume. The suspend time, two minutes before the clock's start, makes the absence long
    // enough for the lock.
    EXPECT_TRUE(core::db_insertpref(0, "!pw!", "1234"));
    app::state().suspendTime = k_start - 120;
    system_event("applicationResume");
    Runtime::get().advance(600);
    ASSERT_EQ(app::director().getCurrScene(), "pelun-getpassword");
    EXPECT_TRUE(native::alerts().empty());
    // No alert is left to answer, so the call reports false, and the scene must still be the lock
    // 600 ms later.
    EXPECT_FALSE(native::answerAlert(1));
    Runtime::get().advance(600);
    EXPECT_EQ(app::director().getCurrScene(), "pelun-getpassword");
}

TEST_F(OpeningTest, TheLocationPopUpComesOnAndroidOnlyAndWaitsLongerEachTime) {
    struct Case {
        const char* profile;
        bool shown;
    };
    for (const Case& c : {Case{"android", true}, Case{"iphone", false}}) {
        SCOPED_TRACE(c.profile);
        TearDown();
        CoreFixture::SetUp();
        start(c.profile);
        // Set for both profiles, so the difference in the outcome comes from the platform alone.
        ads::globals().shouldShowLocationPopup = "1";
        app::state().hasShownPelunScene = true;
        open_calendar();
        Runtime::get().advance(300);
        EXPECT_EQ(ads::locationRequestPopup::shown(), c.shown);
        // The request is used up on the iPhone as well, where no pop-up comes of it.
        EXPECT_FALSE(ads::globals().shouldShowLocationPopup.has_value());
        // The waiting interval is stored with the pop-up: "28" on Android, nothing on the iPhone,
        // where the chain goes on to the e-mail sign-up.
        EXPECT_EQ(core::db_getvaluepref(0, "!locint!", ""), c.shown ? "28" : "");
        EXPECT_EQ(m_shown, c.shown ? std::vector<std::string>{} : std::vector<std::string>{"email"});
    }
}

// "Enable Now" starts the location service, which asks the owner; a refusal
// there brings the variant that says location is required.
TEST_F(OpeningTest, AnAcceptedLocationPopUpWhosePermissionIsRefusedSaysLocationIsRequired) {
    struct Case {
        const char* answer;
        bool required_shown;
    };
    for (const Case& c : {Case{"granted", false}, Case{"denied", true}}) {
        SCOPED_TRACE(c.answer);
        TearDown();
        CoreFixture::SetUp();
        start("android");
        // The owner's answer is laid down beforehand, because the permission question is answered
        // from this setting once the tap starts the location service.
        ASSERT_TRUE(store_device_setting("permissionAnswers", Json{{"Location", c.answer}}));
        ASSERT_TRUE(
            store_device_setting("location", Json{{"latitude", 52.5}, {"longitude", 13.4}, {"accuracy", 5}}));
        ads::globals().shouldShowLocationPopup = "1";
        app::state().hasShownPelunScene = true;
        open_calendar();
        Runtime::get().advance(300);
        const ShapePtr enable = ads::locationRequestPopup::button("Enable Now");
        ASSERT_TRUE(enable);
        // The tap goes to the middle of the button's bounds and takes the normal touch path, began
        // and then ended, instead of calling the button's handler.
        const Bounds b = enable->contentBounds();
        Display::touch(TouchPhase::began, (b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2, 1, 0);
        Display::touch(TouchPhase::ended, (b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2, 1, 0);
        Runtime::get().advance(100);
        EXPECT_EQ(ads::locationRequestPopup::shown(), c.required_shown);
        // The "OK" button belongs to the variant that says location is required, so finding it
        // tells that variant from the first pop-up, which has "Enable Now".
        EXPECT_EQ(static_cast<bool>(ads::locationRequestPopup::button("OK")), c.required_shown);
        // Must be down after a grant and after a refusal alike, since the permission question is
        // over in both cases.
        EXPECT_FALSE(ads::globals().suspendedByPermissionRequest);
    }
}

// ---- An interstitial that was asked for -----------------------------------

// The flag that keeps suspend and resume from their work may stay up only
// while an interstitial can really be in front.
TEST_F(OpeningTest, AnInterstitialThatNeverCameLeavesSuspendAndResumeTheirWork) {
    int exit_work = 0;
    testsupport::shell_stub().on.dowhenappexit = [&] { ++exit_work; };
    // Gives the resume a visible result: with a passcode stored, coming back has to lead to
    // pelun-getpassword.
    store_passcode();
    ads::globals().interstitial = "1";
    app::state().hasShownPelunScene = true;
    // The ad network is not started: no interstitial can come.
    open_calendar();
    EXPECT_EQ(app::state().inmobisuspend, 0);
    // Leaving must run the exit work once and coming back must bring the lock. A flag left up by
    // the interstitial that never came would have suppressed both.
    away_for(61);
    EXPECT_EQ(exit_work, 1);
    Runtime::get().advance(600);
    EXPECT_EQ(app::director().getCurrScene(), "pelun-getpassword");
}

TEST_F(OpeningTest, AShownInterstitialHoldsTheFlagUntilItCloses) {
    struct Case {
        const char* name;
        const char* show; // the stand-in's outcome of the showing
        bool close_it;
    };
    const Case cases[] = {{"closed by the user", "succeed", true}, {"failed to show", "fail", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        CoreFixture::SetUp();
        start("android");
        int exit_work = 0;
        testsupport::shell_stub().on.dowhenappexit = [&] { ++exit_work; };
        // The outcome is set before the ad is loaded and shown, so the build that shows it already
        // meets this behaviour.
        sdk::ironsource_sdk().set_behaviour("show", c.show);
        // The ad is loaded before the calendar opens; otherwise the build could do no more than
        // ask for it to be shown once it has loaded.
        interstitial_ready();
        ads::globals().interstitial = "1";
        app::state().hasShownPelunScene = true;
        open_calendar();
        // Expected for a failed showing too: the mark is stored with the attempt, not with its
        // success.
        EXPECT_EQ(core::db_getvaluepref(0, "!natad!", ""), "1");
        if (c.close_it) {
            ASSERT_TRUE(sdk::ironsource_sdk().placeholder_shown("interstitial"));
            EXPECT_EQ(app::state().inmobisuspend, 1);
            system("applicationSuspend");
            EXPECT_EQ(exit_work, 0) << "the ad is in front";
            system("applicationExit");
            EXPECT_EQ(exit_work, 1) << "an exit never skips the exit work";
            // A tap on the placeholder closes the ad.
            GroupPtr ad = sdk::ironsource_sdk().placeholder("interstitial");
            // The bounds are read while the ad is on the screen, and the touch goes to their
            // middle.
            const Bounds b = ad->contentBounds();
            const double x = (b.xMin + b.xMax) / 2, y = (b.yMin + b.yMax) / 2;
            Display::touch(TouchPhase::began, x, y, 1, Runtime::get().getTimer());
            Display::touch(TouchPhase::ended, x, y, 1, Runtime::get().getTimer() + 50);
            Runtime::get().advance(50);
        }
        EXPECT_EQ(app::state().inmobisuspend, 0);
        system("applicationSuspend");
        // The closed ad has one exit behind it, so this suspend makes 2. The failed one had no
        // system event before, so this is its first.
        EXPECT_EQ(exit_work, c.close_it ? 2 : 1);
    }
}

// ---- The info-bar news -----------------------------------------------------

TEST_F(OpeningTest, TheNewsOfTheBuildGoesToItsDetailBar) {
    // Replaces the empty answer from start. The fields are split at the asterisks: 41 is the
    // number stored under "!libn!", then come the text and the link; the last field is empty here.
    m_server.route("GET", k_news_path,
                   testsupport::FakeResponse{200, "41*Fresh news*https://example.org/n*", {}, 0, "", false});
    open_calendar();
    ASSERT_NE(calendar(), nullptr);
    ASSERT_NE(calendar()->news(), nullptr);
    EXPECT_EQ(calendar()->news()->infobarnews_text, "Fresh news");
    EXPECT_EQ(calendar()->detail_bar_mode(), "news");
    EXPECT_EQ(core::db_getvaluepref(0, "!libn!", ""), "41");
    // Opening the calendar once sends exactly one request to the server.
    ASSERT_EQ(m_server.request_count(), 1u);
    EXPECT_EQ(m_server.requests().front().path, k_news_path);
}

TEST_F(OpeningTest, ALateNewsAnswerStoresItsKeysButTouchesNoRemovedView) {
    struct Case {
        const char* name;
        const char* body;
        const char* then; // where the app is when the answer arrives
    };
    const Case cases[] = {
        {"a news after leaving", "51*Late news*https://example.org/n*", "pelun-other"},
        {"a pop-up news after leaving", "52*Late pop-up*popup:https://example.org/p*s9", "pelun-other"},
        {"a news after a rebuild", "53*Late news*https://example.org/n*", "pelun"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        CoreFixture::SetUp();
        start("android");
        // The server holds its answer back for 400 ms of real time, while the virtual clock jumps
        // ahead, so the scene change or rebuild below is finished before the answer is there.
        m_server.route("GET", k_news_path, testsupport::FakeResponse{200, c.body, {}, 400, "", false});
        app::director().changeScene("pelun");
        Runtime::get().advance(600);
        ASSERT_NE(calendar(), nullptr);
        // A weak pointer, because a shared one would keep the news fields alive and the check for
        // their removal could not succeed.
        std::weak_ptr<community::news::NewsTarget> first = calendar()->news();
        ASSERT_FALSE(first.expired());
        if (std::string(c.then) == "pelun") {
            // A resize rebuilds the calendar within the same scene, so the scene name stays
            // "pelun" although the view that asked is gone.
            Runtime::get().dispatch(Event{"resize", Json::object()});
            Runtime::get().advance(700);
        } else {
            app::director().changeScene(c.then);
            Runtime::get().advance(600);
        }
        EXPECT_TRUE(first.expired()) << "the news fields go with the build";
        // Proves that the answer is really late: the request of the first build is still open, and
        // the rebuild has not sent another.
        EXPECT_EQ(network::in_flight(), 1u);
        wait_for_network();
        // The first two characters are the number of the news, for example "51". It is stored even
        // though no view is left to show the news.
        EXPECT_EQ(core::db_getvaluepref(0, "!libn!", ""), std::string(c.body).substr(0, 2));
        EXPECT_TRUE(native::alerts().empty()) << "no pop-up news over another screen";
        EXPECT_EQ(app::director().getCurrScene(), c.then);
        // Holds in the rebuild case alone. The new calendar has news fields of its own, and the
        // answer meant for the old build must not fill them.
        if (calendar()) {
            EXPECT_EQ(calendar()->detail_bar_mode(), "");
            EXPECT_EQ(calendar()->news()->infobarnews_text, "");
        }
    }
}

TEST_F(OpeningTest, ALateNewsImageIsDropped) {
    m_server.route("GET", "/img.png", testsupport::FakeResponse{200, "picture bytes", {}, 300, "", false});
    open_calendar();
    ASSERT_NE(calendar(), nullptr);
    int arrived = 0;
    // The request is tied to the news fields of this calendar. Once they are gone the callback is
    // not called at all, not even with an empty value.
    community::news::fetch_news_image(m_server.base_url() + "/img.png", calendar()->news(),
                                      [&](std::optional<std::string>) { ++arrived; });
    app::director().changeScene("pelun-other");
    Runtime::get().advance(600);
    wait_for_network();
    EXPECT_EQ(arrived, 0);

    // While the calendar stays, the picture arrives in the temporary folder.
    open_calendar();
    std::optional<std::string> path;
    // The same request with the calendar left open: the counter, still 0 from the first part, has
    // to become 1.
    community::news::fetch_news_image(m_server.base_url() + "/img.png", calendar()->news(),
                                      [&](std::optional<std::string> p) {
                                          ++arrived;
                                          path = p;
                                      });
    wait_for_network();
    EXPECT_EQ(arrived, 1);
    ASSERT_TRUE(path.has_value());
    EXPECT_EQ(fs::path(*path).filename(), community::news::k_news_image_file);
    EXPECT_TRUE(fs::exists(*path));

    // An address that is no web page is not fetched.
    community::news::fetch_news_image("file:///etc/passwd", calendar()->news(),
                                      [&](std::optional<std::string>) { ++arrived; });
    // Checked straight after the call without waiting: a request that had been sent would still be
    // counted here.
    EXPECT_EQ(network::in_flight(), 0u);
}

} // namespace

namespace {

// ---- Links from the server ---------------------------------------------------

TEST_F(OpeningTest, ATappedNewsLinkIsFollowedOnlyToKnownPlaces) {
    struct Case {
        const char* link;
        const char* scene; // where the app is afterwards
        bool browser;      // handed to the system browser
        // Tells a calendar that was left from one that stayed, which the scene alone cannot: the
        // market link ends on "pelun" again after passing through the link page.
        bool calendar_left;
    };
    const Case cases[] = {
        {"pelun:pelun-other", "pelun-other", false, true},
        {"pelun:pelun-nosuchscene", "pelun", false, false},
        {"browser:https://example.org/a", "pelun", true, false},
        {"browser:intent://x#Intent;end", "pelun", false, false},
        {"https://example.org/page", "pelun-infobarlink", false, true},
        {"market://details?id=x", "pelun", true, true}, // the link page hands it on and returns
        {"javascript:alert(1)", "pelun", false, false},
        {"file:///etc/passwd", "pelun", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        TearDown();
        CoreFixture::SetUp();
        start("android");
        std::vector<std::string> log;
        // The function holds a reference to the local log, so it is replaced at the end of the
        // case, before log goes out of scope.
        core::globals().log = [&](const std::string& line) { log.push_back(line); };
        open_calendar();
        ASSERT_NE(calendar(), nullptr);
        // The callback clears the calendar away when the link leads to another scene; an ignored
        // link must leave the calendar standing.
        const auto kind = community::news::follow_news_link(c.link, [] {
            if (auto* cal = calendar())
                cal->removeall();
        });
        Runtime::get().advance(800);
        EXPECT_EQ(app::director().getCurrScene(), c.scene);
        EXPECT_EQ(!native::openedURLs().empty(), c.browser);
        // A link counts as ignored exactly when it neither went to the browser nor left the
        // calendar. The intent link has false and false and is ignored; the market link has true
        // and true and is not.
        EXPECT_EQ(kind == community::news::LinkKind::ignored, !c.browser && !c.calendar_left);
        if (kind == community::news::LinkKind::ignored) {
            EXPECT_EQ(log.size(), 1u) << "an ignored link leaves a log line";
        }
        core::globals().log = [](const std::string&) {};
    }
}

TEST_F(OpeningTest, AnInformationPageThatIsNoWebPageIsNotShown) {
    // Version 4 has not been shown yet, so it is the kind of address alone that holds the page
    // back.
    app::plxconfig().fullscreenInfoURL = "file:///etc/passwd";
    app::plxconfig().fullscreenInfoVersion = 4;
    app::state().hasShownPelunScene = true;
    open_calendar();
    EXPECT_FALSE(ads::fullscreenInfoAd::shown());
    // The version is not stored, because the page was not shown, and the chain goes on to the
    // e-mail sign-up.
    EXPECT_EQ(core::db_getvaluepref(0, "!fsInfoVer!", ""), "");
    EXPECT_EQ(m_shown, std::vector<std::string>{"email"});
}

} // namespace

namespace {

// ---- Leaving the app and coming back ------------------------------------------

TEST_F(OpeningTest, LeavingWithABackupDueWaitsASecondForIt) {
    struct Case {
        const char* name;
        const char* autobackup;
        // Milliseconds between the back key and the exit; 0 means that the exit is requested
        // during the key event itself.
        double exit_after;
    };
    const Case cases[] = {{"no automatic backup", "0", 0}, {"a backup is due", "1", 1000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        CoreFixture::SetUp();
        start("android");
        int exit_work = 0;
        testsupport::shell_stub().on.dowhenappexit = [&] { ++exit_work; };
        EXPECT_TRUE(core::db_insertpref(0, "!aub_m!", c.autobackup));
        // A last backup at 0 makes one overdue in both cases, so "!aub_m!" alone decides whether
        // the exit waits.
        EXPECT_TRUE(core::db_insertpref(0, "!lb!", "0"));
        open_calendar();
        Runtime::get().dispatch(Event{"key", Json{{"phase", "up"}, {"keyName", "back"}}});
        // The exit work runs with the key press and does not wait for the backup.
        EXPECT_EQ(exit_work, 1);
        EXPECT_TRUE(native::activityIndicatorOn());
        if (c.exit_after > 0) {
            EXPECT_FALSE(Runtime::get().exit_requested());
            // Closes in on the second from both sides: after 990 ms no exit is requested, after
            // 1010 ms it is.
            Runtime::get().advance(c.exit_after - 10);
            EXPECT_FALSE(Runtime::get().exit_requested());
            Runtime::get().advance(20);
        }
        EXPECT_TRUE(Runtime::get().exit_requested());
    }
}

TEST_F(OpeningTest, AResumeWithAutomaticSyncRestoresUnlessTheLastUploadIsUnconfirmed) {
    struct Case {
        const char* name;
        const char* unconfirmed; // "!abs!"
        const char* last_upload; // "!laulm!"
        double restore_after;    // -1: no restore
        const char* scene;
    };
    const Case cases[] = {
        {"a confirmed upload: the restore runs", "0", "1768400000", 0, "pelun"},
        {"no upload time on Android: the restore waits 500 ms", "0", "", 500, "pelun"},
        {"an unconfirmed upload: no restore, the passcode rule decides", "1", "1768400000", -1,
         "pelun-getpassword"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        CoreFixture::SetUp();
        start("android");
        int restores = 0;
        testsupport::shell_stub().on.loadautobackup = [&] { ++restores; };
        store_passcode();
        core::prefs().autobackup_pelun = 1;
        core::prefs().autosync = 1;
        EXPECT_TRUE(core::db_insertpref(0, "!aub_m!", "1"));
        EXPECT_TRUE(core::db_insertpref(0, "!aus!", "1"));
        EXPECT_TRUE(core::db_insertpref(0, "!abs!", c.unconfirmed));
        EXPECT_TRUE(core::db_insertpref(0, "!laulm!", c.last_upload));
        open_calendar();
        // Set again after the calendar was opened, so that the resume meets these values whatever
        // the opening left in them.
        core::prefs().autobackup_pelun = 1;
        core::prefs().autosync = 1;
        // Raised beforehand so that the check below can tell that the resume takes it down, with a
        // restore or without one.
        core::backup_globals().errorjumppelun = 1;
        away_for(61);
        if (c.restore_after > 0) {
            EXPECT_EQ(restores, 0);
            // Ten milliseconds beyond the wait, so the restore that had not run at the resume must
            // have run now.
            Runtime::get().advance(c.restore_after + 10);
        }
        EXPECT_EQ(restores, c.restore_after < 0 ? 0 : 1);
        EXPECT_EQ(core::backup_globals().errorjumppelun, 0);
        Runtime::get().advance(600);
        // A passcode is stored in all three cases. Where the restore runs, the calendar stays in
        // front; without a restore the lock comes.
        EXPECT_EQ(app::director().getCurrScene(), c.scene);
    }
}

} // namespace

namespace {

TEST_F(OpeningTest, ATouchAnywhereEndsTheThemePreview) {
    struct Case {
        const char* showpreview;
        const char* back_to;
    };
    // The value of showpreview chooses the scene the touch returns to: "1" the colour parts, "2"
    // the colour picker.
    for (const Case& c : {Case{"1", "pelun-colorparts"}, Case{"2", "pelun-colorpicker"}}) {
        SCOPED_TRACE(c.showpreview);
        TearDown();
        CoreFixture::SetUp();
        start("android");
        EXPECT_TRUE(core::db_insertpref(1, "!th!", "18"));
        app::state().showpreview = c.showpreview;
        // The theme to put back when the preview ends; it differs from the previewed "18", so the
        // checks can tell the two apart.
        app::state().showpreviewoldtheme = "2";
        open_calendar();
        ASSERT_NE(calendar(), nullptr);
        EXPECT_EQ(app::state().showpreview, "0") << "the preview lasts one build";
        EXPECT_EQ(core::prefs().acttheme, "18");
        // A touch on a day goes to the preview, not to the day.
        const Bounds b = calendar()->cell_object(2, 17)->contentBounds();
        const double x = (b.xMin + b.xMax) / 2, y = (b.yMin + b.yMax) / 2;
        Display::touch(TouchPhase::began, x, y, 1, Runtime::get().getTimer());
        Display::touch(TouchPhase::ended, x, y, 1, Runtime::get().getTimer() + 30);
        Runtime::get().advance(600);
        EXPECT_EQ(app::director().getCurrScene(), c.back_to);
        // The old theme has to return in both places, the stored preference and the value in use,
        // or the next start would bring up the previewed one.
        EXPECT_EQ(core::db_getvaluepref(1, "!th!", ""), "2");
        EXPECT_EQ(core::prefs().acttheme, "2");
        EXPECT_TRUE(m_shown.empty());
    }
}

} // namespace
