/*
 * The full-screen ad scenes under the real scene manager, the information
 * page and the location-permission pop-up with its stored answers.
 */
#include "ads/fullscreen_scenes.h"
#include "ads/popups.h"
#include "ads/shell_link.h"
#include "ads_fixture.h"
#include "app/director.h"
#include "app/reset.h"
#include "app/scene.h"
#include "app/services.h"
#include "app/state.h"
#include "core/services.h"
#include "platform/native/native.h"
#include "platform/native/webview.h"
#include "platform/net/http.h"
#include "root/root.h"
#include "support/fake_server.h"
#include "support/host_stubs.h"
#include "support/shell_stub.h"
#include "ui/kit.h"

#include <gtest/gtest.h>

using nlohmann::json;

namespace {

// Takes the place of both analytics clients at once. The two logEvent overloads keep the routes
// apart: a bare JSON record lands in hits, a name with parameters in events, so a test can tell
// which client was called and how often.
class Recorder : public core::AnalyticsClient, public core::EventLogger {
  public:
    void logEvent(const json& record) override { hits.push_back(record); }
    void logEvent(const std::string& name, const json& params) override { events.push_back({name, params}); }
    std::vector<json> hits;
    std::vector<std::pair<std::string, json>> events;
};

class AdScenes : public testsupport::AdsFixture {
  protected:
    void SetUp() override {
        AdsFixture::SetUp();
        app::reset_for_tests();
        testsupport::shell_stub().install();
        testsupport::config_stub().install();
        platform::network::set_server_base_url(server.base_url());
        // The redirect pages load; a load error would close the house ad's pop-up.
        testsupport::FakeResponse page;
        page.body = "<html><title>Ad</title></html>";
        // Both redirect scenes ask for this one path and differ only in their query, so a single
        // route serves them all.
        server.route("GET", "/!extras/redirectforpelun.php", page);
        app::load_director();
        app::state().director = &app::director();
        // The ad scenes leave for other scenes by name, for example pelun on the back key and
        // pelun-prefs on the menu key. Placeholders give the real director something to change to.
        app::register_placeholders({"pelun", "pelun-prefs", "pelun-getpassword"});
        ads::install_shell_services();
        testsupport::shell_stub().use_ad_subsystem();
        testsupport::ad_host().base = &root::ad_host();
        auto& host = testsupport::ad_host().on;
        host.current_scene = [] { return app::director().getCurrScene(); };
        host.consent_version = [] { return 1.0; };
        // The partner reminder layer, which the root wires as well, stays out.
        host.canOpenSettings = [] { return false; };
        host.openSettings = [] {};
        host.tagEngagement = [](const std::string&, const std::string&) {};
        app::state().androidbackbutton = 1;
        // One recorder serves as both clients by plain address. It is a member of the fixture, so
        // it lives until after TearDown has run its resets.
        core::services().googleAnalytics = &recorder;
        core::services().firebaseAnalyticsManager = &recorder;
    }
    void TearDown() override {
        ads::reset_for_tests();
        app::reset_for_tests();
        testsupport::shell_stub().install();
        testsupport::config_stub().install();
        AdsFixture::TearDown();
    }
    // Changes the scene and lets 400 ms of runtime pass so that the change is complete before the
    // name is checked. A failed ASSERT leaves only this helper, not the calling test, which is why
    // tests that go on to use the scene or its pop-up often check the pointer again.
    void enter(const std::string& name) {
        app::director().changeScene(name);
        advance(400);
        ASSERT_EQ(app::director().getCurrScene(), name);
    }
    // Sends the down and the up phase as a pair, as a full key press, without letting time pass.
    // Where the effect is a scene change, the caller has to advance the runtime afterwards.
    static void key(const std::string& name) {
        platform::Runtime::get().dispatch(platform::Event{"key", {{"keyName", name}, {"phase", "down"}}});
        platform::Runtime::get().dispatch(platform::Event{"key", {{"keyName", name}, {"phase", "up"}}});
    }
    // Gives null when the running scene is of another type, so the result also tells whether the
    // expected scene is in front.
    template <typename T> T* current() { return dynamic_cast<T*>(app::director().current_module()); }
    // Touches the middle of the object through the display instead of calling its handler, so hit
    // testing and visibility count as they do for a finger. Bounds from 10 to 50 give x = 30. Both
    // phases use the same point, which makes it a tap and not a drag.
    static void touch_end(const platform::ObjectPtr& obj) {
        platform::Bounds b = obj->contentBounds();
        const double x = (b.xMin + b.xMax) / 2, y = (b.yMin + b.yMax) / 2;
        platform::Display::touch(platform::TouchPhase::began, x, y, 1, 0);
        platform::Display::touch(platform::TouchPhase::ended, x, y, 1, 0);
    }

    testsupport::FakeServer server;
    Recorder recorder;
};

// The p parameter follows the device profile, 1 for android and 2 for iphone, and av appears only
// when the app version is asked for. The order of the parameters matters too, because the whole
// address is compared as one string.
TEST_F(AdScenes, RedirectAddressesByPlatform) {
    struct Case {
        const char* device;
        const char* p;
    };
    for (const Case& c : {Case{"android", "1"}, Case{"iphone", "2"}}) {
        SCOPED_TRACE(c.device);
        platform::set_device(*platform::find_profile(c.device));
        EXPECT_EQ(ads::redirect_url(7, ads::WithAppVersion::no),
                  server.base_url() + "/!extras/redirectforpelun.php?rd=7&a=1768467600&p=" + c.p);
        EXPECT_EQ(ads::redirect_url(10, ads::WithAppVersion::yes),
                  server.base_url() + "/!extras/redirectforpelun.php?rd=10&av=3.312&a=1768467600&p=" + c.p);
    }
}

TEST_F(AdScenes, RedirectPagesReachTheServer) {
    struct Case {
        const char* scene;
        std::vector<std::string> targets; // the web view's load, and the house ad's own check
    };
    const std::string path = "/!extras/redirectforpelun.php?";
    const Case cases[] = {
        {"pelun-fullscreenad", {path + "rd=7&a=1768467600&p=1", path + "rd=7&a=1768467600&p=1"}},
        {"pelun-adphp-full", {path + "rd=10&av=3.312&a=1768467600&p=1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        // Requests of the previous case would otherwise count towards this one and end the wait
        // below too early.
        server.clear_requests();
        enter(c.scene);
        // The server answers in real time while the scenes run on the runtime's own clock, so each
        // pass moves that clock by 1 ms. Waiting for nothing in flight keeps a late answer from
        // running into the next case. The count is compared with >= so that a surplus request does
        // not hang the wait but shows up in the list comparison.
        ASSERT_TRUE(testsupport::run_loop_until([&] {
            platform::Runtime::get().advance(1);
            return server.request_count() >= c.targets.size() && platform::network::in_flight() == 0;
        }));
        std::vector<std::string> got;
        for (const auto& r : server.requests()) {
            EXPECT_EQ(r.method, "GET");
            got.push_back(r.target);
        }
        EXPECT_EQ(got, c.targets);
        // Leaves the ad, so that the next case enters its scene from outside and not from another
        // ad.
        key("back");
        advance(400);
    }
}

// Both keys lead to pelun here, unlike the server ad, where the menu key opens pelun-prefs. The
// pop-up has to go with the scene, since it is a native view and not part of the scene's own
// display objects.
TEST_F(AdScenes, HouseAdShowsThePopupAndItsKeysLeadToTheCalendar) {
    for (const char* k : {"back", "menu"}) {
        SCOPED_TRACE(k);
        enter("pelun-fullscreenad");
        auto popup = platform::native::webPopup();
        ASSERT_TRUE(popup);
        EXPECT_EQ(popup->viewWidth(), 768);
        EXPECT_EQ(popup->viewHeight(), 934);
        key(k);
        advance(400);
        EXPECT_EQ(app::director().getCurrScene(), "pelun");
        EXPECT_FALSE(platform::native::webPopup());
    }
}

// The scene returns to the calendar for each of these links, but only the market: links are handed
// to the system. For the itms-apps: and itmss: links the list of opened addresses has to stay
// empty.
TEST_F(AdScenes, StoreLinksOfTheFullScreenAdsOpenTheStoreAndReturn) {
    struct Case {
        const char* scene;
        const char* link;
        bool opened;
    };
    const Case cases[] = {
        {"pelun-fullscreenad", "market://details?id=x", true},
        {"pelun-fullscreenad", "itms-apps://itunes.example/app/x", false},
        {"pelun-adphp-full", "market://details?id=y", true},
        {"pelun-adphp-full", "itmss://itunes.example/app/y", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + " " + c.link);
        // Empties the list of opened addresses. Without this the market link of the first case
        // would still be there when the second expects none.
        platform::native::reset();
        platform::native::install();
        enter(c.scene);
        // The two scenes hold their page differently: the house ad in the shared native pop-up,
        // the server ad in a web view of its own.
        if (std::string(c.scene) == "pelun-fullscreenad")
            platform::native::webPopup()->navigate(c.link);
        else
            current<ads::AdPhpFullScene>()->web_view()->navigate(c.link);
        advance(400);
        EXPECT_EQ(app::director().getCurrScene(), "pelun");
        EXPECT_EQ(platform::native::openedURLs(),
                  c.opened ? std::vector<std::string>{c.link} : std::vector<std::string>{});
    }
}

TEST_F(AdScenes, ServerAdCountdownHidesTheBackButton) {
    enter("pelun-adphp-full");
    auto* scene = current<ads::AdPhpFullScene>();
    ASSERT_TRUE(scene);
    EXPECT_FALSE(scene->back_button()->isVisible);
    // Still the full ten seconds after the 400 ms that enter() lets pass. Three seconds later the
    // text is down to 7.
    EXPECT_EQ(scene->counter_text()->text(), "10 Sec.");
    advance(3000);
    EXPECT_EQ(scene->counter_text()->text(), "7 Sec.");
    // The back button cannot be used yet.
    touch_end(scene->back_button());
    // The same 300 ms are enough for the scene change further down, so a touch that did get
    // through would show here as another scene.
    advance(300);
    EXPECT_EQ(app::director().getCurrScene(), "pelun-adphp-full");
    // Together with the 3000 and 300 ms before, this makes 10300 ms, just past the ten-second
    // count.
    advance(7000);
    EXPECT_TRUE(scene->back_button()->isVisible);
    EXPECT_FALSE(scene->counter_text()->isVisible);
    EXPECT_FALSE(scene->counting());
    // Calls the release handler directly, so this step checks leaving the scene and not the hit
    // test of the button.
    scene->backBtnRelease();
    advance(300);
    EXPECT_EQ(app::director().getCurrScene(), "pelun");
    EXPECT_EQ(ads::globals().applovin_removewebview, "1");
}

// The keys do not wait for the countdown: back and menu leave at once, while the on-screen button
// is still hidden. The web view is fetched before the key press because the scene is no longer the
// current one afterwards, and it must report itself removed.
TEST_F(AdScenes, ServerAdBackKeyLeavesAtOnceWithItsWebView) {
    enter("pelun-adphp-full");
    auto web = current<ads::AdPhpFullScene>()->web_view();
    ASSERT_TRUE(web);
    key("back");
    advance(300);
    EXPECT_EQ(app::director().getCurrScene(), "pelun");
    EXPECT_TRUE(web->removed());
    enter("pelun-adphp-full");
    key("menu");
    advance(300);
    EXPECT_EQ(app::director().getCurrScene(), "pelun-prefs");
}

TEST_F(AdScenes, ServerAdSuspendEndsTheCountdownAtTheNextFrame) {
    enter("pelun-adphp-full");
    auto* scene = current<ads::AdPhpFullScene>();
    platform::Runtime::get().dispatch(platform::Event{"system", {{"type", "applicationSuspend"}}});
    // Three times the length of the count passes while the app is suspended. After the resume 20
    // ms must do to show the button; a count that went on from where it had stopped would still
    // have almost ten seconds to go.
    advance(30000);
    platform::Runtime::get().dispatch(platform::Event{"system", {{"type", "applicationResume"}}});
    advance(20);
    EXPECT_TRUE(scene->back_button()->isVisible);
}

// The scene and the ad client talk through shared globals. Entering sets the full-screen flag and
// puts applovin_gotopelun back to "0"; the scene leaves once it finds "1" there. On the way out it
// clears the full-screen flag and asks for the web view's removal with applovin_removewebview.
TEST_F(AdScenes, AppLovinFrameCountsAndLeavesWhenTheClientIsDone) {
    enter("pelun-applovin-full");
    auto* scene = current<ads::ApplovinFullScene>();
    EXPECT_TRUE(ads::globals().applovin_intfullscreen);
    EXPECT_FALSE(ads::globals().applovin_close);
    EXPECT_EQ(ads::globals().applovin_gotopelun, "0");
    advance(2000);
    // A count from 15 less two seconds.
    EXPECT_EQ(scene->counter_text()->text(), "13 Sec.");
    // Plays the part of the client that has finished. The scene leaves although its count still
    // stands at about 13 seconds.
    ads::globals().applovin_gotopelun = "1";
    advance(400);
    EXPECT_EQ(app::director().getCurrScene(), "pelun");
    EXPECT_FALSE(ads::globals().applovin_intfullscreen);
    EXPECT_EQ(ads::globals().applovin_removewebview, "1");
}

TEST_F(AdScenes, InfoPageClosesItsPageAndWaitsForTheTouch) {
    testsupport::ad_host().on.fullscreenInfoURL = [this] { return server.base_url() + "/info.html"; };
    ads::fullscreenInfoAd::showAd();
    EXPECT_TRUE(ads::globals().popupIsOpen);
    auto popup = platform::native::webPopup();
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->viewWidth(), 768 - 20);
    // The page's own close request takes away only the native view. The overlay and the close
    // button need a touch of their own.
    popup->navigate("engine:close");
    advance(50);
    EXPECT_FALSE(platform::native::webPopup());  // the page closed itself
    EXPECT_TRUE(ads::fullscreenInfoAd::shown()); // overlay and close button stay
    touch_end(ads::fullscreenInfoAd::close_button());
    EXPECT_FALSE(ads::fullscreenInfoAd::shown());
    EXPECT_FALSE(platform::native::webPopup());
    // The page counts as gone at once, but popupIsOpen is released with a delay: still true right
    // after the touch, false after 260 ms. Code that looks at the flag in between still sees an
    // open pop-up.
    EXPECT_TRUE(ads::globals().popupIsOpen);
    advance(260);
    EXPECT_FALSE(ads::globals().popupIsOpen);
    ads::fullscreenInfoAd::closeAd(); // harmless when closed
}

// The page is due when there is an address and the version is newer than the stored one, where a
// missing or unreadable entry counts as 0. So version 1 with nothing stored is due, version 0 is
// not, and 2 against "x" is due.
TEST_F(AdScenes, InfoPageDueOncePerVersion) {
    struct Case {
        const char* url;
        double version;
        const char* stored; // "!fsInfoVer!", nullptr for none
        bool due;
    };
    const Case cases[] = {
        {"https://pelun.example/info", 3, "3", false},
        {"https://pelun.example/info", 4, "3", true},
        {"https://pelun.example/info", 1, nullptr, true},
        {"https://pelun.example/info", 0, nullptr, false},
        {"", 4, "3", false},
        {"https://pelun.example/info", 2, "x", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.url) + " " + std::to_string(c.version) + " " +
                     (c.stored ? c.stored : "-"));
        // The entry outlives a loop pass, so the cases without a stored value need it removed
        // first.
        EXPECT_TRUE(core::db_deletepref(0, "!fsInfoVer!"));
        if (c.stored) {
            EXPECT_TRUE(core::db_insertpref(0, "!fsInfoVer!", c.stored));
        }
        EXPECT_EQ(ads::fullscreenInfoAd::due(c.url, c.version), c.due);
    }
    ads::fullscreenInfoAd::mark_shown(4);
    // The version is a double, yet it has to be stored as "4", without decimals.
    EXPECT_EQ(core::db_getvaluepref(0, "!fsInfoVer!", ""), "4");
    EXPECT_FALSE(ads::fullscreenInfoAd::due("https://pelun.example/info", 4));
}

TEST_F(AdScenes, InfoPageEmbeddedWay) {
    // Has to be set before showAd(), which then puts the page into an embedded web view and leaves
    // the native pop-up unused.
    ads::settings().fullscreenInfoEmbedded = true;
    testsupport::ad_host().on.fullscreenInfoURL = [this] { return server.base_url() + "/info.html"; };
    ads::fullscreenInfoAd::showAd();
    EXPECT_FALSE(platform::native::webPopup());
    auto view = platform::native::frontWebView();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->viewWidth(), 768 - 20);
    view->navigate("engine:close");
    advance(50);
    EXPECT_TRUE(view->removed()); // the view closed itself
    EXPECT_TRUE(ads::fullscreenInfoAd::shown());
    // A touch on the overlay closes the page just as one on the close button does.
    touch_end(ads::fullscreenInfoAd::overlay());
    EXPECT_FALSE(ads::fullscreenInfoAd::shown());
}

TEST_F(AdScenes, HouseAdLoadErrorClosesThePopupAndKeepsTheScene) {
    enter("pelun-fullscreenad");
    auto popup = platform::native::webPopup();
    ASSERT_TRUE(popup);
    // A file address that cannot be loaded gives the error without the network. Only the pop-up
    // goes; the scene stays until the user leaves it.
    popup->navigate("file:///nowhere/at/all.html");
    advance(50);
    EXPECT_FALSE(platform::native::webPopup());
    EXPECT_EQ(app::director().getCurrScene(), "pelun-fullscreenad");
}

TEST_F(AdScenes, InfoPageBackKeyCloses) {
    ads::fullscreenInfoAd::showAd();
    key("back");
    EXPECT_FALSE(ads::fullscreenInfoAd::shown());
}

// The three ways to answer must each close the pop-up, call the callback once, store the answer
// mark and report one hit and one event. The back key counts as a refusal, like the close button.
TEST_F(AdScenes, LocationPopupTypeOneAnswers) {
    struct Case {
        const char* name;
        bool accept;
        bool by_key;
    };
    const Case cases[] = {{"enable", true, false}, {"close", false, false}, {"back key", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recorder.hits.clear();
        recorder.events.clear();
        EXPECT_TRUE(core::db_deletepref(0, "!locreq!"));
        std::vector<bool> answers;
        ads::locationRequestPopup::show(1, [&](bool yes) { answers.push_back(yes); });
        // Written as soon as the pop-up shows, before there is an answer.
        EXPECT_EQ(core::db_getvaluepref(0, "!locdt!", ""), "1768467600");
        ASSERT_TRUE(ads::locationRequestPopup::button("Enable Now"));
        if (c.by_key)
            key("back");
        else
            touch_end(c.accept ? ads::locationRequestPopup::button("Enable Now")
                               : ads::locationRequestPopup::close_button());
        advance(10);
        EXPECT_FALSE(ads::locationRequestPopup::shown());
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0], c.accept);
        // Holds "1" after a refusal too: it records that the question was answered, not how. The
        // answer itself goes only to the callback and the analytics.
        EXPECT_EQ(core::db_getvaluepref(0, "!locreq!", ""), "1");
        const char* action = c.accept ? "accepted" : "refused";
        ASSERT_EQ(recorder.hits.size(), 1u);
        // The two clients get the same action in different shapes: one record with category, label
        // and value here, a named event with an id below.
        EXPECT_EQ(recorder.hits[0],
                  json({{"category", "Location"}, {"label", "request"}, {"action", action}, {"value", 0}}));
        ASSERT_EQ(recorder.events.size(), 1u);
        EXPECT_EQ(recorder.events[0].first, "location_request");
        EXPECT_EQ(recorder.events[0].second, json({{"action", action}, {"id", 0}}));
    }
}

// The bounds of the first text of a group (searched in depth) that begins with `start`.
std::optional<platform::Bounds> text_bounds(const platform::Group& g, const std::string& start) {
    for (const auto& child : g.children()) {
        // With position 0, rfind can match only at the very beginning, so this is a prefix test
        // that does not search the rest of a long text.
        if (auto t = std::dynamic_pointer_cast<platform::TextObject>(child);
            t && t->text().rfind(start, 0) == 0)
            return t->contentBounds();
        if (auto sub = std::dynamic_pointer_cast<platform::Group>(child))
            if (auto b = text_bounds(*sub, start))
                return b;
    }
    // No match gives an empty value instead of empty bounds, so callers can assert that the text
    // exists before they compare positions.
    return std::nullopt;
}

TEST_F(AdScenes, LocationPopupTextsFitTheirBandsOnATallPhone) {
    // A phone of 1080 by 2160 pixels: the full text size of
    // 24 / unStretchScale would run the notice out of the header.
    platform::Display::configure(1080, 2160, 0);
    // The scale is about 0.667 here, so 24 / unStretchScale would be a text size of 36.
    ASSERT_NEAR(ui::unstretch_scale(), 1.333 / 2, 0.001);
    for (int type : {1, 2}) {
        SCOPED_TRACE(type);
        auto group = ads::locationRequestPopup::show(type);
        const platform::Bounds panel = group->contentBounds();
        // The header takes 60 percent of the panel for type 1 and 55 percent for type 2. A panel
        // from 100 to 900 gives 580 and 540.
        const double header_bottom = panel.yMin + (panel.yMax - panel.yMin) * (type == 1 ? 0.6 : 0.55);
        auto notice = text_bounds(*group, "When using the app services");
        auto partners = text_bounds(*group, "TRUSTED PARTNERS");
        auto desc = text_bounds(*group, "Pelun X ");
        auto button = ads::locationRequestPopup::button(type == 1 ? "Enable Now" : "OK");
        ASSERT_TRUE(notice && partners && desc && button);
        // From here each text must end above the start of the next, down to the button and the
        // panel's lower edge, with y growing downwards.
        EXPECT_LE(notice->yMax, partners->yMin);
        EXPECT_LE(partners->yMax, header_bottom);
        EXPECT_GE(desc->yMin, header_bottom);
        EXPECT_LE(desc->yMax, button->contentBounds().yMin);
        EXPECT_LE(button->contentBounds().yMax, panel.yMax);
        // While a pop-up is open, show() hands back the open one, so type 2 could not be laid out
        // without closing type 1 first.
        ads::locationRequestPopup::hide();
    }
}

// Capitals have to be made by character and not by byte. Cyrillic D1 8E becomes D0 AE, where both
// bytes change, and the accented Greek CE AF becomes CE 8A, which does not follow the fixed step
// of 20 hex that takes CE B7 to CE 97.
TEST_F(AdScenes, LocationPopupButtonsAreInCapitalsInEveryScript) {
    struct Case {
        const char* label;
        const char* shown;
    };
    const Case cases[] = {
        {"Enable Now", "ENABLE NOW"},
        {"\xD0\x92\xD0\xBA\xD0\xBB\xD1\x8E\xD1\x87\xD0\xB8\xD1\x82\xD1\x8C",
         "\xD0\x92\xD0\x9A\xD0\x9B\xD0\xAE\xD0\xA7\xD0\x98\xD0\xA2\xD0\xAC"}, // Cyrillic
        {"\xCE\xB5\xCE\xBD\xCE\xB5\xCF\x81\xCE\xB3\xCE\xBF\xCF\x80\xCE\xBF\xCE\xAF\xCE\xB7\xCF\x83\xCE"
         "\xB7",
         "\xCE\x95\xCE\x9D\xCE\x95\xCE\xA1\xCE\x93\xCE\x9F\xCE\xA0\xCE\x9F\xCE\x8A\xCE\x97\xCE\xA3\xCE"
         "\x97"}, // Greek
        {"Aktivieren \xC3\xBC", "AKTIVIEREN \xC3\x9C"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        // Translates only the enable button and gives every other text its fallback. The lambda
        // refers to the loop's current case, so it is valid only within this pass.
        testsupport::ad_host().on.text = [&](const std::string& key, const std::string& fallback) {
            return key == "lg_derir_enable_now" ? std::string(c.label) : fallback;
        };
        auto group = ads::locationRequestPopup::show(1);
        EXPECT_TRUE(text_bounds(*group, c.shown).has_value());
        ads::locationRequestPopup::hide();
    }
    // The hook still refers to the last case, which ended with the loop, so it must be gone before
    // anything asks for a text again.
    testsupport::ad_host().on.text = nullptr;
}

// On iphone the pop-up offers the way to the settings or a delay, on android a single OK. The
// device is set before each show(), and the first pop-up is closed by its button before the second
// opens.
TEST_F(AdScenes, LocationPopupTypeTwoVariants) {
    platform::set_device(*platform::find_profile("iphone"));
    ads::locationRequestPopup::show(2);
    EXPECT_TRUE(ads::locationRequestPopup::button("Go to Settings"));
    EXPECT_TRUE(ads::locationRequestPopup::button("Later"));
    touch_end(ads::locationRequestPopup::button("Go to Settings"));
    advance(10);
    ASSERT_EQ(platform::native::openedURLs().size(), 1u);
    EXPECT_EQ(platform::native::openedURLs()[0], "app-settings:");

    platform::set_device(*platform::find_profile("android"));
    ads::locationRequestPopup::show(2);
    EXPECT_FALSE(ads::locationRequestPopup::button("Later"));
    ASSERT_TRUE(ads::locationRequestPopup::button("OK"));
    touch_end(ads::locationRequestPopup::button("OK"));
    advance(10);
    // The recorder is not cleared between the two platforms, so only the latest hit is looked at.
    // OK on android is reported as accepted.
    EXPECT_EQ(recorder.hits.back()["action"], "accepted");
}

// Showing again while the pop-up is open returns the same group, and only the callback given last
// hears the answer.
TEST_F(AdScenes, SecondShowOnlyReplacesTheCallback) {
    std::vector<std::string> heard;
    auto first = ads::locationRequestPopup::show(1, [&](bool) { heard.push_back("first"); });
    // Puts a marker in place of the stored time, so that a second write by the next show() would
    // be noticed.
    EXPECT_TRUE(core::db_insertpref(0, "!locdt!", "5"));
    auto second = ads::locationRequestPopup::show(1, [&](bool) { heard.push_back("second"); });
    EXPECT_EQ(first, second);
    EXPECT_EQ(core::db_getvaluepref(0, "!locdt!", ""), "5");
    touch_end(ads::locationRequestPopup::close_button());
    advance(10);
    EXPECT_EQ(heard, std::vector<std::string>{"second"});
}

} // namespace
