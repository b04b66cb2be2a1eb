/*
 * The settings hub against a real database: its rows under their headers
 * with the values read afresh, the rows that depend on the build and on the
 * user, where each row leads, the kept scroll position, the back controls
 * and keys, suspend and the resume with its automatic restore.
 */
#include "settings_fixture.h"
#include "support/shell_stub.h"

#include "ads/globals.h"
#include "app/buildconfig.h"
#include "core/text.h"
#include "platform/device/files.h"
#include "platform/native/url_target.h"
#include "platform/native/webview.h"
#include "settings/prefs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace settingstest;
using settings::PrefsScene;

namespace {

// Every text object of a group and its descendants with that name.
void collect_texts(const Group& group, const std::string& name, std::vector<TextPtr>& out) {
    // The search goes depth first and appends in drawing order. It does not clear the result, so a
    // caller passes an empty vector, and its size then tells whether the name occurs once. A group
    // is entered whatever its own name is.
    for (const ObjectPtr& child : group.children()) {
        if (child->kind() == DisplayObject::Kind::Group)
            collect_texts(static_cast<const Group&>(*child), name, out);
        else if (child->kind() == DisplayObject::Kind::Text && child->name == name)
            out.push_back(std::static_pointer_cast<TextObject>(child));
    }
}

class PrefsTest : public SettingsFixture {
  protected:
    PrefsScene* hub() { return module<PrefsScene>("pelun-prefs"); }
    // The subtitle of the row with that title key.
    std::string subtitle(const char* title_key) {
        // Either the hub is not the current scene or it has no row of that title; both give "(no
        // row)", so a failing comparison prints a readable text and does not crash on a null
        // pointer.
        const PrefsScene::Row* row = hub() ? hub()->row_titled(l10n::lg(title_key)) : nullptr;
        return row ? row->subtitle : "(no row)";
    }
    bool has_row(const std::string& title) { return hub() && hub()->row_titled(title) != nullptr; }
    // Only neighbouring rows of the same category are merged, as a list draws its headers. A
    // category split by another one would appear twice.
    std::vector<std::string> categories() {
        std::vector<std::string> out;
        for (const auto& r : hub()->myData())
            if (out.empty() || out.back() != r.category)
                out.push_back(r.category);
        return out;
    }
};

} // namespace

TEST_F(PrefsTest, ListsEveryRowUnderItsHeaderInOrder) {
    open("pelun-prefs");
    ASSERT_NE(hub(), nullptr);
    using l10n::lg;
    // The pairs are text keys, category first and then title; they are translated only when
    // compared, so the test does not depend on the wording of a language.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"lg_p_multiuser", "lg_p_usermanagement"},
        {"lg_p_general", "lg_p_genonoff"},
        {"lg_p_general", "lg_p_language"},
        {"lg_p_general", "lg_prefs_showhide"},
        {"lg_p_general", "lg_optuserdata"},
        {"lg_p_comm", "lg_p_notification"},
        {"lg_p_customlength", "lg_p_cyclelengh"},
        {"lg_p_customlength", "lg_p_periodlength"},
        {"lg_p_customlength", "lg_p_luteallength"},
        {"lg_p_protection", "lg_p_nuvaring"},
        {"lg_p_backup", "lg_p_backuppelun"},
        {"lg_p_backup", "lg_p_otherbackup"},
        {"lg_p_customappe", "lg_p_dayofweek"},
        {"lg_p_customappe", "lg_p_measures"},
        {"lg_p_customappe", "lg_p_calthemes"},
        {"lg_p_security", "lg_p_password"},
        {"lg_p_security", "lg_p_reset"},
        {"lg_p_info", "lg_p_about"},
        {"lg_p_info", "lg_p_faq"},
        {"lg_p_info", "lg_p_feedback"},
        {"lg_p_info", "lg_p_vote"},
        {"lg_p_info", "lg_p_stats"},
        {"lg_p_info", "lg_likefacebook"},
        {"lg_p_info", "lg_subscribe_title"},
        {"lg_legal", "lg_privacyPolicy"},
        {"lg_legal", "lg_terms_service"},
        {"lg_legal", "lg_transparency_doc"},
        {"lg_legal", "lg_privacy_settings"},
    };
    const auto& rows = hub()->myData();
    // This has to stop the test, because the loop below indexes the expected pairs by the number
    // of rows.
    ASSERT_EQ(rows.size(), expected.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(expected[i].second);
        EXPECT_EQ(rows[i].category, lg(expected[i].first));
        EXPECT_EQ(rows[i].title, lg(expected[i].second));
        EXPECT_EQ(rows[i].moreimg, 1);
        // Ids count from 1 without gaps, and choose_row() takes such an id, so a wrong one would
        // open a neighbour's screen.
        EXPECT_EQ(rows[i].id, static_cast<int>(i) + 1);
    }
    // The list draws them as built: every row exists and the first ones are on screen.
    ASSERT_TRUE(hub()->list());
    EXPECT_EQ(hub()->list()->row_count(), static_cast<int>(expected.size()));
    // Rows are built only near the visible part, so the number is a lower limit and not the full
    // count.
    EXPECT_GT(hub()->list()->built_rows(), 5);
}

TEST_F(PrefsTest, SubtitlesShowTheValuesReadAfresh) {
    struct Case {
        const char* name;
        std::function<void()> setup;
        const char* row;
        std::string expected;
    };
    using l10n::lg;
    // Numbers are turned into words by rules that the cases pin down. Half of a 29-day cycle is
    // 14.5 and shows as 15 days; a stored luteal length of 15 shows as 14; a length of 1 takes
    // "day". Unknown units fall to one side: temperature "2" reads as Fahrenheit and weight "7" as
    // stone.
    const Case cases[] = {
        {"cycle automatic", [] {}, "lg_p_cyclelengh", "28 days   " + lg("lg_p_autocalc")},
        {"cycle entered",
         [] {
             set_pref("!ca!", "0");
             set_pref("!cl!", "32");
         },
         "lg_p_cyclelengh", "32 days"},
        {"period entered",
         [] {
             set_pref("!pa!", "0");
             set_pref("!pl!", "7");
         },
         "lg_p_periodlength", "7 days"},
        {"one day takes the singular",
         [] {
             set_pref("!pa!", "0");
             set_pref("!pl!", "1");
         },
         "lg_p_periodlength", "1 day"},
        {"half of a 29-day cycle goes up",
         [] {
             set_pref("!ca!", "0");
             set_pref("!cl!", "29");
             set_pref("!ll!", "4");
         },
         "lg_p_luteallength", lg("lg_p_halfcycle") + " 15 days"},
        {"luteal 15 shows 14", [] { set_pref("!ll!", "15"); }, "lg_p_luteallength", "14 days"},
        {"units default", [] {}, "lg_p_measures", lg("lg_p_fahrenheit") + " / " + lg("lg_p_pounds")},
        {"units celsius kilograms",
         [] {
             set_pref("!te!", "1");
             set_pref("!we!", "1");
         },
         "lg_p_measures", lg("lg_p_celcius") + " / " + lg("lg_p_kilogram")},
        {"stone and an unknown temperature unit",
         [] {
             set_pref("!te!", "2");
             set_pref("!we!", "2");
         },
         "lg_p_measures", lg("lg_p_fahrenheit") + " / " + lg("lg_p_stone")},
        {"any other weight unit is stone", [] { set_pref("!we!", "7"); }, "lg_p_measures",
         lg("lg_p_fahrenheit") + " / " + lg("lg_p_stone")},
        {"no ring", [] {}, "lg_p_nuvaring", "---"},
        {"ring",
         [] {
             set_pref("!nro!", "1");
             set_pref("!nrout!", "22");
             set_pref("!nrin!", "6");
         },
         "lg_p_nuvaring", lg("lg_p_nuvaring2") + "  (22/6)"},
        {"no passcode", [] {}, "lg_p_password", lg("lg_p_nopw")},
        {"passcode", [] { set_pref("!pw!", "12", "0"); }, "lg_p_password", "*****"},
        {"theme 50", [] { set_theme("50"); }, "lg_p_calthemes", "White 2018"},
        {"theme 19", [] {}, "lg_p_calthemes", l10n::option_entry(l10n::option_lists().myThemes, 19)},
        {"first weekday", [] { set_pref("!ws!", "0"); }, "lg_p_dayofweek", core::getdayweek(0)},
        {"user name", [] { EXPECT_TRUE(core::db_renameUser("1", "Anna")); }, "lg_p_usermanagement", "Anna"},
        {"no reminder kind", [] {}, "lg_p_notification", lg("lg_p_notification2")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The hub is closed before the database changes, so that open() builds it anew from the
        // values of this case.
        close_current();
        // Everything a setup may have stored is removed first, so an empty setup really shows the
        // defaults. The passcode is deleted separately because it is stored under user "0" and not
        // under the current user.
        for (const char* key : {"!ca!", "!cl!", "!pa!", "!pl!", "!ll!", "!te!", "!we!", "!nro!", "!nrout!",
                                "!nrin!", "!ws!", "!nf!"})
            delete_pref(key);
        delete_pref("!pw!", "0");
        set_theme("19");
        EXPECT_TRUE(core::db_renameUser("1", "Default User"));
        c.setup();
        open("pelun-prefs");
        ASSERT_NE(hub(), nullptr);
        EXPECT_EQ(subtitle(c.row), c.expected);
    }
}

TEST_F(PrefsTest, TheRemindersRowStatesWhetherAnyReminderIsOn) {
    // The subtitle follows the reminder kinds the user switched on, on every
    // platform, and never claims a state the reminders screen does not show.
    using l10n::lg;
    struct Case {
        const char* platform;
        const char* kinds; // nullptr: never stored
        bool on;
    };
    // The stored text is a set of digits, one for each kind of reminder. Nothing stored, an empty
    // text and a lone "0" mean that none is on; "0145" counts as on, because a 0 beside other
    // digits does not switch them off.
    const Case cases[] = {
        {"Android", nullptr, false}, {"Android", "0", false},  {"Android", "", false},
        {"Android", "16", true},     {"Android", "3", true},   {"iPhone OS", nullptr, false},
        {"iPhone OS", "0", false},   {"iPhone OS", "2", true}, {"iPhone OS", "0145", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.platform) + " with \"" + (c.kinds ? c.kinds : "(none)") + "\"");
        close_current();
        app::state().whatplatform = c.platform;
        delete_pref("!nf!");
        // A null pointer leaves the row deleted, which is a different case from storing an empty
        // text.
        if (c.kinds)
            set_pref("!nf!", c.kinds);
        open("pelun-prefs");
        ASSERT_NE(hub(), nullptr);
        EXPECT_EQ(subtitle("lg_p_notification"), lg(c.on ? "lg_p_notification3" : "lg_p_notification2"));
    }
    app::state().whatplatform = "Android";
}

TEST_F(PrefsTest, BuildingReloadsThePreferenceMirrors) {
    // Another screen (a restore, a user switch) changed the store; the hub
    // and the calendar after it see the new values.
    set_pref("!ca!", "0");
    set_pref("!cl!", "35");
    set_pref("!sd!", "1");
    // The mirror is given an outdated 28 while the store says 35, so the 35 below can only come
    // from reading the store again.
    core::prefs().cyclelength = 28;
    open("pelun-prefs");
    EXPECT_EQ(core::prefs().cyclelength, 35);
    EXPECT_EQ(core::prefs().showcycledays, "1");
}

TEST_F(PrefsTest, RowsThatDependOnTheBuildAndTheUser) {
    struct Case {
        const char* name;
        std::function<void()> setup;
        std::string title;
        bool shown;
    };
    using l10n::lg;
    // The titles are complete texts and not keys, because the two test rows have fixed titles that
    // are not translated. Where a switch matters, one case shows the row with it and one without
    // it.
    const Case cases[] = {
        {"reminders on a phone", [] {}, lg("lg_p_notification"), true},
        {"no reminders on the desktop", [] { app::state().osxapp = 1; }, lg("lg_p_notification"), false},
        {"share statistics", [] {}, lg("lg_p_stats"), true},
        {"share statistics switched off", [] { app::state().showprefuserstat = false; }, lg("lg_p_stats"),
         false},
        {"no research row by default", [] {}, lg("lg_sharecambridge"), false},
        {"research row from the server", [] { ads::globals().showcambridgeresearch = "1"; },
         lg("lg_sharecambridge"), true},
        {"research row for the hidden name",
         [] {
             ads::globals().showcambridgeresearch = "0";
             EXPECT_TRUE(core::db_renameUser("1", "Vostelink Hamuro"));
         },
         lg("lg_sharecambridge"), true},
        {"no test ads row", [] {}, "testads", false},
        {"test ads row in the test-ads mode", [] { app::state().testads = "8*51*9*9*1*8*dd*aa*1"; },
         "testads", true},
        {"no css row", [] {}, "test for css", false},
        {"css row", [] { app::state().showcssads = true; }, "test for css", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        close_current();
        // Every switch that a setup may touch goes back to its usual value before each case; these
        // are globals that outlive the hub, so one case would otherwise leak into the next.
        app::state().osxapp = 0;
        app::state().showprefuserstat = true;
        app::state().testads.reset();
        app::state().showcssads = false;
        ads::globals().showcambridgeresearch = "0";
        EXPECT_TRUE(core::db_renameUser("1", "Default User"));
        c.setup();
        open("pelun-prefs");
        ASSERT_NE(hub(), nullptr);
        EXPECT_EQ(has_row(c.title), c.shown);
    }
    // Without the reminders row the desktop has no header for it either.
    close_current();
    // The headers come from the rows' categories, so with its only row gone the whole section has
    // to vanish and leave no empty header behind.
    app::state().osxapp = 1;
    open("pelun-prefs");
    const auto headers = categories();
    EXPECT_EQ(std::count(headers.begin(), headers.end(), lg("lg_p_comm")), 0);
    app::state().osxapp = 0;
    app::state().showcssads = false;
}

TEST_F(PrefsTest, TheHiddenResearchNamesSetTheSwitch) {
    struct Case {
        const char* name;
        const char* server;
        std::string expected;
    } cases[] = {
        {"Vostelink Hamuro", "0", "1"},
        {"Vostelink Hamuro2", "0", "2"},
        {"Vostelink hamuro", "0", "0"},
        {"Anna", "1", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        close_current();
        ads::globals().showcambridgeresearch = c.server;
        EXPECT_TRUE(core::db_renameUser("1", c.name));
        open("pelun-prefs");
        EXPECT_EQ(ads::globals().showcambridgeresearch, c.expected);
    }
    // Another name later leaves the switch as it was.
    close_current();
    EXPECT_TRUE(core::db_renameUser("1", "Anna"));
    open("pelun-prefs");
    // The switch still holds the "1" of the last case; building the hub under an ordinary name
    // must not put it back to "0".
    EXPECT_EQ(ads::globals().showcambridgeresearch, "1");
    ads::globals().showcambridgeresearch = "0";
}

TEST_F(PrefsTest, TheCssRowShowsThePageOfTheServer) {
    app::state().showcssads = true;
    open("pelun-prefs");
    ASSERT_TRUE(has_row("test for css"));
    auto web = native::frontWebView();
    ASSERT_TRUE(web);
    const auto log = network::request_log();
    // The request log shows that the page was really asked of the server and not only that an
    // empty web view was put in front.
    EXPECT_NE(std::find(log.begin(), log.end(), "GET " + network::server_base_url() + "/info/"), log.end());
    // Leaving closes it.
    key("back");
    settle();
    EXPECT_EQ(scene(), "pelun");
    EXPECT_FALSE(native::frontWebView());
    app::state().showcssads = false;
}

TEST_F(PrefsTest, EachRowOpensItsScreen) {
    using l10n::lg;
    struct Case {
        std::string title;
        const char* scene;
    };
    // The rows for the rating and the three legal documents are not in this table, because they
    // open pages outside the app and keep the hub in front.
    const Case cases[] = {
        {lg("lg_p_usermanagement"), "pelun-usermanagement"},
        {lg("lg_p_genonoff"), "pelun-audio-predictions"},
        {lg("lg_p_language"), "pelun-chooselang"},
        {lg("lg_prefs_showhide"), "pelun-hidefeatures"},
        {lg("lg_optuserdata"), "pelun-userdata"},
        {lg("lg_p_notification"), "derir-notification"},
        {lg("lg_p_cyclelengh"), "pelun-cyclelength"},
        {lg("lg_p_periodlength"), "pelun-periodlength"},
        {lg("lg_p_luteallength"), "pelun-luthial"},
        {lg("lg_p_nuvaring"), "pelun-nuvaring"},
        {lg("lg_p_backuppelun"), "pelun-backup-pelun"},
        {lg("lg_p_otherbackup"), "pelun-backup-others"},
        {lg("lg_p_dayofweek"), "pelun-startdayweek"},
        {lg("lg_p_measures"), "pelun-measures"},
        {lg("lg_p_calthemes"), "pelun-themes"},
        {lg("lg_p_password"), "pelun-password"},
        {lg("lg_p_reset"), "pelun-reset"},
        {lg("lg_p_about"), "pelun-about"},
        {lg("lg_p_faq"), "pelun-faq"},
        {lg("lg_p_feedback"), "pelun-feedback"},
        {lg("lg_p_stats"), "pelun-sharestats"},
        {lg("lg_likefacebook"), "pelun-facebook"},
        {lg("lg_subscribe_title"), "pelun-subscribe"},
        {lg("lg_privacy_settings"), "pelun-privacy-settings"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        // The hub is opened again for each row, since the previous choice has left it. The row
        // pointer belongs to the hub's data and is used only before the scene changes.
        open("pelun-prefs");
        const PrefsScene::Row* row = hub()->row_titled(c.title);
        ASSERT_NE(row, nullptr);
        hub()->choose_row(row->id);
        settle();
        EXPECT_EQ(scene(), c.scene);
    }
}

TEST_F(PrefsTest, OutsidePagesOpenInTheBrowserAndTheHubStays) {
    using l10n::lg;
    const std::string redirect = network::server_base_url() + "/!extras/redirectforpelun.php";
    struct Case {
        const char* name;
        const char* platform;
        std::string title;
        std::string url;
    };
    // A URL that ends in "=" is completed in the loop with the time of the tap; the others are
    // compared as they stand. Only the rating depends on the platform: a market link on Android
    // and the redirect page elsewhere.
    const Case cases[] = {
        {"rating on Android", "Android", lg("lg_p_vote"),
         std::string("market://details?id=") + app::build::package_identifier},
        {"rating elsewhere", "iPhone OS", lg("lg_p_vote"), redirect + "?rd=1&a="},
        {"privacy policy", "Android", lg("lg_privacyPolicy"), redirect + "?rd=21"},
        {"terms of service", "Android", lg("lg_terms_service"), redirect + "?rd=22"},
        {"transparency document", "Android", lg("lg_transparency_doc"), redirect + "?rd=20"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app::state().whatplatform = c.platform;
        open("pelun-prefs");
        const int builds = hub()->builds();
        const PrefsScene::Row* row = hub()->row_titled(c.title);
        ASSERT_NE(row, nullptr);
        // The list of opened URLs keeps growing over the cases, so the test compares with its
        // length before the tap. Exactly one more means that the row opened its page once.
        const std::size_t before = native::openedURLs().size();
        // The time is read right before the tap and cut to whole seconds, the form in which the
        // link carries it.
        const double tapped = core::now_seconds();
        hub()->choose_row(row->id);
        settle();
        ASSERT_EQ(native::openedURLs().size(), before + 1);
        std::string expected = c.url;
        // The rating page carries the time of the tap.
        if (expected.back() == '=')
            expected += std::to_string(static_cast<long long>(tapped));
        EXPECT_EQ(native::openedURLs().back(), expected);
        EXPECT_EQ(scene(), "pelun-prefs");
        // An equal build count shows that the hub stayed as it was; the scene name alone would
        // also fit a hub that was left and built again.
        EXPECT_EQ(hub()->builds(), builds);
        EXPECT_TRUE(hub()->view());
    }
    app::state().whatplatform = "Android";
}

TEST_F(PrefsTest, OnTheDesktopTheRatingRowSaysThatThereIsNoStore) {
    // The desktop window has no store for the rating link: the hub says so
    // instead of doing nothing visible.
    app::state().whatplatform = "Android";
    platform::native::set_desktop_links(true);
    open("pelun-prefs");
    const PrefsScene::Row* row = hub()->row_titled(l10n::lg("lg_p_vote"));
    ASSERT_NE(row, nullptr);
    hub()->choose_row(row->id);
    settle();
    // The override is withdrawn before the next assertion, which could end the test early and
    // leave it set for the tests that follow.
    platform::native::set_desktop_links(std::nullopt);
    ASSERT_EQ(native::alerts().size(), 1u);
    EXPECT_EQ(native::alerts()[0].message,
              "This device has no app store, so the link cannot be opened here.");
    EXPECT_EQ(native::openedURLs().back().rfind("market://", 0), 0u);
    EXPECT_EQ(scene(), "pelun-prefs");
}

TEST_F(PrefsTest, TheListComesBackWhereItWasWithinThirtySeconds) {
    struct Case {
        double away_ms;
        bool kept;
    } cases[] = {{29000, true}, {30000, false}};
    // The limit itself is already too late: after 29000 ms the list returns to -700, and after
    // exactly 30000 ms it starts at 100, its top position.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.away_ms);
        // The kept time lives in the global state and would otherwise carry over from the pass
        // before.
        app::state().myPrefListScrollToTime.reset();
        open("pelun-prefs");
        ASSERT_TRUE(hub()->list());
        hub()->list()->setYPos(-700);
        // The reminders row leads to a stand-in screen.
        hub()->choose_row(hub()->row_titled(l10n::lg("lg_p_notification"))->id);
        // The time away is spent on the other screen, so it is the runtime's clock that decides
        // and the test does not really wait.
        settle(c.away_ms);
        EXPECT_EQ(scene(), "derir-notification");
        EXPECT_EQ(app::state().myPrefListScrollTo, -700);
        app::director().changeScene("pelun-prefs");
        // A few milliseconds are enough to build the hub, and the position is checked before
        // anything else can move the list. The settle() at the end of the loop finishes the scene
        // change before the next pass.
        settle(10);
        ASSERT_TRUE(hub()->list());
        EXPECT_EQ(hub()->list()->getyVal(), c.kept ? -700 : 100);
        settle();
    }
}

TEST_F(PrefsTest, ATapOnTheTitleScrollsBackToTheTop) {
    open("pelun-prefs");
    ASSERT_TRUE(hub()->list());
    hub()->list()->setYPos(-900);
    tap(600, 50);
    // The list does not jump to its top but may take time to scroll there, so the runtime is
    // advanced well past the movement before the position is read.
    settle(2000);
    EXPECT_EQ(hub()->list()->getyVal(), 100);
}

TEST_F(PrefsTest, BackControlsAndKeys) {
    struct Case {
        const char* name;
        std::function<void(PrefsScene&)> act;
        const char* to;
    };
    const Case cases[] = {
        {"back arrow", [](PrefsScene& h) { h.backBtnRelease(); }, "pelun"},
        {"back key", [](PrefsScene&) { key("back"); }, "pelun"},
        {"menu key builds the hub again", [](PrefsScene&) { key("menu"); }, "pelun-prefs"},
    };
    // Both looks are run because the hub has to leave in the same way whichever theme drew it.
    for (const std::string theme : {"19", "50"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(theme + " " + c.name);
            set_theme(theme);
            open("pelun-prefs");
            ASSERT_NE(hub(), nullptr);
            const int builds = hub()->builds();
            c.act(*hub());
            // The view must be gone as soon as the control has acted, before any time passes. A
            // second tap during the scene change then has nothing to hit.
            EXPECT_FALSE(hub()->view());
            settle();
            EXPECT_EQ(scene(), c.to);
            if (std::string(c.to) == "pelun-prefs") {
                // The menu key leads from the hub to the hub, so the name of the scene proves
                // nothing; one more build does.
                EXPECT_EQ(hub()->builds(), builds + 1);
            }
        }
    }
}

TEST_F(PrefsTest, SuspendRunsTheExitWorkWithTheBusyIndicator) {
    int exits = 0;
    // The handler refers to a local variable, so the stub has to be installed afresh before the
    // test ends, which the last line does.
    testsupport::shell_stub().on.dowhenappexit = [&exits] { ++exits; };
    open("pelun-prefs");
    system_event("applicationSuspend");
    EXPECT_EQ(exits, 1);
    EXPECT_TRUE(native::activityIndicatorOn());
    // While a full-screen ad loads, the indicator stays off.
    native::setActivityIndicator(native::Indicator::off);
    app::state().admobad_loading = 1;
    system_event("applicationSuspend");
    EXPECT_EQ(exits, 2);
    EXPECT_FALSE(native::activityIndicatorOn());
    app::state().admobad_loading = 0;
    testsupport::shell_stub().install();
}

TEST_F(PrefsTest, ResumeRestoresOrLocksOrBuildsTheHubAgain) {
    struct Case {
        const char* name;
        const char* platform;
        bool automatic;   // automatic backup and sync on
        std::string last; // the last confirmed upload
        bool passcode;
        const char* upload_state; // "!abs!": "1" while the last upload is unconfirmed
        // Both numbers count from the resume on, so the second includes the first: 1 and 1 is one
        // restore at once and none later, while 0 and 1 is the delayed restore.
        int restores_at_once;
        int restores_later;
        const char* to;
    };
    // A restore needs the automatic backup and a last upload that is confirmed, that is "!abs!"
    // other than "1". On Android an empty upload time only delays it. Without the automatic backup
    // the passcode decides between the lock and a new build of the hub.
    const Case cases[] = {
        {"restore at once", "iPhone OS", true, "", false, "2", 1, 1, "pelun-prefs"},
        {"restore on Android after a confirmed upload", "Android", true, "1768460000", false, "2", 1, 1,
         "pelun-prefs"},
        {"restore on Android 500 ms later without one", "Android", true, "", false, "2", 0, 1, "pelun-prefs"},
        // The last change may not have reached the server: nothing replaces it.
        {"no restore over an unconfirmed upload", "Android", true, "", false, "1", 0, 0, "pelun-prefs"},
        {"lock", "Android", false, "", true, "2", 0, 0, "pelun-getpassword"},
        {"the hub again", "Android", false, "", false, "2", 0, 0, "pelun-prefs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int restores = 0;
        // The handler counts the call and does nothing else, so no data is replaced and no scene
        // change follows from it.
        testsupport::shell_stub().on.loadautobackup = [&restores] { ++restores; };
        if (c.passcode)
            store_passcode();
        else
            delete_pref("!pw!", "0");
        app::state().whatplatform = c.platform;
        // The platform name and the device profile are switched together, so that code asking
        // either of them gets the same answer.
        platform::set_device(
            *platform::find_profile(std::string(c.platform) == "Android" ? "android" : "iphone"));
        set_pref("!abs!", c.upload_state, "0");
        set_pref("!aub_m!", c.automatic ? "1" : "0", "0");
        set_pref("!aus!", c.automatic ? "1" : "0", "0");
        set_pref("!laulm!", c.last, "0");
        open("pelun-prefs");
        // The indicator is put on as a suspend leaves it, so that the check below shows that the
        // resume takes it away.
        native::setActivityIndicator(native::Indicator::on);
        const int builds = hub()->builds();
        away_for(61);
        EXPECT_FALSE(hub()->view());
        EXPECT_EQ(restores, c.restores_at_once);
        settle();
        EXPECT_EQ(restores, c.restores_later);
        // When a restore runs, the next screen is its own affair, and here it only counts. The
        // scene, the indicator and the build count are therefore checked only where no restore
        // takes place.
        if (!c.automatic || c.restores_later == 0) {
            EXPECT_EQ(scene(), c.to);
            EXPECT_FALSE(native::activityIndicatorOn());
            if (std::string(c.to) == "pelun-prefs") {
                EXPECT_EQ(hub()->builds(), builds + 1);
            }
        }
        testsupport::shell_stub().install();
        // The hub is left before the next case changes the platform and the stored values, so no
        // resume handler of this pass can see them.
        app::director().changeScene("pelun");
        settle();
    }
    app::state().whatplatform = "Android";
    platform::set_device(*platform::find_profile("android"));
}

TEST_F(PrefsTest, ALongUserNameIsCutToTheRoomOfTheRow) {
    // 120 wide letters are far more than the row can hold, so the cut has to happen in any font.
    EXPECT_TRUE(core::db_renameUser("1", std::string(120, 'W')));
    open("pelun-prefs");
    ASSERT_TRUE(hub()->list());
    GroupPtr row = hub()->list()->row_at(1);
    ASSERT_TRUE(row);
    std::vector<TextPtr> subs;
    collect_texts(*row, "subtitle", subs);
    ASSERT_EQ(subs.size(), 1u);
    EXPECT_LE(subs[0]->width(), ui::visible_width() - 200);
    // The length is checked first, because the subtraction in the next line would wrap around for
    // a text shorter than the three dots.
    ASSERT_GE(subs[0]->text().size(), 3u);
    EXPECT_EQ(subs[0]->text().substr(subs[0]->text().size() - 3), "...");
    EXPECT_EQ(subs[0]->text().rfind("WWW", 0), 0u);
}

TEST_F(PrefsTest, ArabicShowsItsDigitsAndMirrorsTheRows) {
    set_pref("!la!", "3");
    set_pref("!nro!", "1");
    // The stored language has no effect by itself: it has to be loaded before the hub is built,
    // since the rows take their texts and their direction while being built.
    l10n::setlocallanguage();
    open("pelun-prefs");
    ASSERT_NE(hub(), nullptr);
    const std::string cycle = subtitle("lg_p_cyclelengh");
    // The Latin digits must be gone and the translated ones present; either check alone would miss
    // a subtitle that shows both or none. The ring has no stored lengths here, so its 21 days come
    // from the default.
    EXPECT_EQ(cycle.find("28"), std::string::npos);
    EXPECT_NE(cycle.find(core::numbersToLang(28)), std::string::npos);
    EXPECT_NE(subtitle("lg_p_nuvaring").find(core::numbersToLang(21)), std::string::npos);
    EXPECT_NE(subtitle("lg_p_luteallength").find(core::numbersToLang(14)), std::string::npos);
    GroupPtr row = hub()->list()->row_at(1);
    ASSERT_TRUE(row);
    for (const ObjectPtr& child : row->children())
        if (child->name == "icon") {
            EXPECT_GT(child->x, ui::visible_width() / 2);
        }
    std::vector<TextPtr> titles;
    collect_texts(*row, "title", titles);
    ASSERT_EQ(titles.size(), 1u);
    // An anchor of 1 ties the title to its right edge, so a longer text grows to the left and away
    // from the icon, which sits in the right half of the row.
    EXPECT_EQ(titles[0]->anchorX, 1);
}

TEST_F(PrefsTest, TheLeftoversOfAnEmailBackupAreRemoved) {
    // The third file shares the beginning of its name with the other two but is no leftover of an
    // email, so it must survive: the clean-up has to go by the exact names and not by a common
    // prefix.
    for (const char* file : {"pelunbackup_email.txt", "pelunbackup_email.pel", "pelunbackup.xml"})
        ASSERT_TRUE(platform::write_file(file, Folder::Documents, "x"));
    open("pelun-prefs");
    EXPECT_FALSE(core::fileexists("pelunbackup_email.txt"));
    EXPECT_FALSE(core::fileexists("pelunbackup_email.pel"));
    EXPECT_TRUE(core::fileexists("pelunbackup.xml"));
}
