/*
 * The general switches and the hidden features against a real database:
 * what each switch shows for a user without stored values, what a tap
 * stores and which mirror it sets in which form, the rows that exist only
 * on Android, the tap sound, the switch picture after scrolling, the alert
 * of the hidden features and the ways back.
 */
#include "settings_fixture.h"

#include "settings/switchlist.h"

#include <gtest/gtest.h>

#include <functional>

using namespace settingstest;
using settings::SwitchListScene;

namespace {

class SwitchesTest : public SettingsFixture {
  protected:
    SwitchListScene* list(const std::string& name) { return module<SwitchListScene>(name); }
    // Taps the row of that key once.
    void flip(const std::string& scene_name, const std::string& key) {
        // The row is found by its key and chosen by its id, so no position on the screen is
        // needed. A failed ASSERT here leaves only flip, not the test that called it.
        SwitchListScene* s = list(scene_name);
        ASSERT_NE(s, nullptr);
        const SwitchListScene::Row* row = s->row_of_key(key);
        ASSERT_NE(row, nullptr) << key;
        s->choose_row(row->id);
    }
    void clear_user_prefs() {
        // The rows go first, while actuserid still names the user. The assignment then resets
        // every mirror, actuserid included, and "1" is put back by hand. The theme row stored by
        // SetUp goes too, which the row count in the tap test relies on.
        core::db().run("DELETE FROM prefs WHERE userid = ?", {core::prefs().actuserid});
        core::prefs() = core::Prefs{};
        core::prefs().actuserid = "1";
    }
};

class IosSwitchesTest : public SwitchesTest {
  protected:
    // SetUp and options() both ask this virtual method, so one override changes the device of the
    // app and the platform name.
    const char* device_name() const override { return "iphone"; }
};

} // namespace

TEST_F(SwitchesTest, AUserWithoutStoredValuesSeesTheReadDefaults) {
    clear_user_prefs();
    open("pelun-audio-predictions");
    SwitchListScene* s = list("pelun-audio-predictions");
    ASSERT_NE(s, nullptr);
    // A state of 1 means shown as on. The two prediction switches and the notification sound are
    // on without a row; the other eight are off.
    const std::vector<std::pair<std::string, int>> expected = {
        {"!so!", 0},     {"!sd!", 0},  {"!smp!", 0}, {"!hp!", 1},  {"!ho!", 1},  {"!ts!", 0},
        {"!notsnd!", 1}, {"!sfp!", 0}, {"!spb!", 0}, {"!sep!", 0}, {"!aea!", 0},
    };
    // The loop and the fixed indices below read by position, so a list of another size has to stop
    // the test here.
    ASSERT_EQ(s->myData().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].first);
        EXPECT_EQ(s->myData()[i].key, expected[i].first);
        EXPECT_EQ(s->myData()[i].state, expected[i].second);
    }
    // Headers in their order, with the titles of the option list.
    EXPECT_EQ(s->myData()[0].header, l10n::lg("lg_onoff_past"));
    EXPECT_EQ(s->myData()[2].title, l10n::lg("lg_moonphases"));
    EXPECT_EQ(s->myData()[10].header, l10n::lg("lg_onoff_cal"));
    // Opening writes nothing.
    EXPECT_EQ(pref("!hp!"), "(none)");
    // This key, like !hp!, is shown as on without a row, so a default written on opening would be
    // found here.
    EXPECT_EQ(pref("!notsnd!"), "(none)");
}

TEST_F(SwitchesTest, ATapStoresTheKeyAndSetsItsMirror) {
    // This reference stays good through clear_user_prefs, which assigns a new value to the same
    // object, and the mirror functions below read through it.
    core::Prefs& p = core::prefs();
    struct Case {
        const char* key;
        const char* first;  // stored after one tap from the defaults
        const char* second; // and after the next
        std::function<std::string()> mirror;
    };
    auto number = [](int v) { return std::to_string(v); };
    // The first tap goes against the default. !hp! and !ho! start shown as on and store "1" when
    // switched off, since their "1" means hidden; !notsnd! also starts on but stores "0". Mirrors
    // kept as numbers are turned into text so that one comparison fits both forms.
    const Case cases[] = {
        {"!so!", "1", "0", [&] { return p.showoldpredicts; }},
        {"!sd!", "1", "0", [&] { return p.showcycledays; }},
        {"!smp!", "1", "0", [&] { return number(p.showmoon); }},
        {"!hp!", "1", "0", [&] { return p.hideperiod; }},
        {"!ho!", "1", "0", [&] { return p.hideovulation; }},
        {"!ts!", "1", "0", [&] { return p.tapsound; }},
        {"!notsnd!", "0", "1", [&] { return p.notificationSound; }},
        {"!sfp!", "1", "0", [&] { return p.showfollowPointer; }},
        {"!spb!", "1", "0", [&] { return p.shortpressButton; }},
        {"!sep!", "1", "0", [&] { return number(p.showemailpartnercal); }},
        {"!aea!", "1", "0", [&] { return p.android_exityn; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        close_current();
        // Each key starts from no rows at all, so the first tap answers the default and the count
        // below can be exactly 1.
        clear_user_prefs();
        open("pelun-audio-predictions");
        flip("pelun-audio-predictions", c.key);
        EXPECT_EQ(pref(c.key), c.first);
        EXPECT_EQ(c.mirror(), c.first);
        // Only its own key is written.
        EXPECT_EQ(core::db().scalar("SELECT COUNT(*) FROM prefs WHERE userid = ?", {"1"}).value_or(""), "1");
        flip("pelun-audio-predictions", c.key);
        EXPECT_EQ(pref(c.key), c.second);
        EXPECT_EQ(c.mirror(), c.second);
    }
}

TEST_F(SwitchesTest, ThePredictionSwitchesShowOnWhileTheirKeyIsZero) {
    struct Case {
        const char* stored;
        int shown;
    } cases[] = {{"0", 1}, {"1", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        close_current();
        set_pref("!hp!", c.stored);
        open("pelun-audio-predictions");
        EXPECT_EQ(list("pelun-audio-predictions")->row_of_key("!hp!")->state, c.shown);
    }
}

TEST_F(SwitchesTest, TheTapSoundFollowsItsOwnSwitchAtOnce) {
    // The sound the app loads at start.
    core::globals().tapSound = [] { native::playSound("tapsound.mp3"); };
    clear_user_prefs();
    open("pelun-audio-predictions");
    // Counted after the opening, so that sounds played earlier do not matter.
    const std::size_t before = native::playedSounds().size();
    flip("pelun-audio-predictions", "!sd!");
    EXPECT_EQ(native::playedSounds().size(), before);
    // Switching the tap sound on is heard; every later tap too.
    flip("pelun-audio-predictions", "!ts!");
    // The switch takes effect before the sound is decided: turning it on is heard, before + 1, and
    // turning it off further down is not, so the count stays at before + 2.
    ASSERT_EQ(native::playedSounds().size(), before + 1);
    EXPECT_EQ(native::playedSounds().back(), "tapsound.mp3");
    flip("pelun-audio-predictions", "!sd!");
    EXPECT_EQ(native::playedSounds().size(), before + 2);
    // Switching it off is silent.
    flip("pelun-audio-predictions", "!ts!");
    EXPECT_EQ(native::playedSounds().size(), before + 2);
}

TEST_F(IosSwitchesTest, WithoutABackKeyTheListEndsWithThePartnerEmailSwitch) {
    open("pelun-audio-predictions");
    SwitchListScene* s = list("pelun-audio-predictions");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->myData().back().key, "!sep!");
    EXPECT_EQ(s->row_of_key("!aea!"), nullptr);
}

TEST_F(SwitchesTest, ARowRebuiltAfterScrollingShowsItsSwitchAsItIsNow) {
    clear_user_prefs();
    open("pelun-hidefeatures");
    native::answerAlert(1);
    SwitchListScene* s = list("pelun-hidefeatures");
    ASSERT_NE(s, nullptr);
    flip("pelun-hidefeatures", "!hps!");
    // A std::function, because the search calls itself. It goes depth first and returns the first
    // name that begins with "switch", or an empty string; the rest of the name tells whether the
    // picture is on or off.
    std::function<std::string(const Group&)> switch_in = [&](const Group& g) -> std::string {
        for (const ObjectPtr& child : g.children()) {
            if (child->name.rfind("switch", 0) == 0)
                return child->name;
            if (child->kind() == DisplayObject::Kind::Group)
                if (std::string found = switch_in(static_cast<const Group&>(*child)); !found.empty())
                    return found;
        }
        return {};
    };
    auto first_switch = [&]() -> std::string {
        // A row far out of view has no group, so a null here shows that it was taken down and not
        // just moved.
        GroupPtr row = s->list()->row_at(1);
        return row ? switch_in(*row) : std::string("(not built)");
    };
    EXPECT_EQ(first_switch(), "switch on");
    // Far down and back: the first row is built anew.
    s->list()->setYPos(-5000);
    EXPECT_EQ(first_switch(), "(not built)");
    s->list()->setYPos(100);
    // The new row must take its picture from the present state. Drawing it from the state at
    // opening would give "switch off" here.
    EXPECT_EQ(first_switch(), "switch on");
    flip("pelun-hidefeatures", "!hps!");
    EXPECT_EQ(first_switch(), "switch off");
}

TEST_F(SwitchesTest, HiddenFeaturesStoreTheirKeysAndNumberMirrors) {
    core::Prefs& p = core::prefs();
    struct Case {
        const char* key;
        // All these mirrors are int members, so a pointer to member is enough and p.*c.mirror
        // reads the field that belongs to the key.
        int core::Prefs::*mirror;
    };
    const Case cases[] = {
        {"!hps!", &core::Prefs::hide_periodstart},  {"!hpe!", &core::Prefs::hide_periodend},
        {"!hin!", &core::Prefs::hide_intimate},     {"!hno!", &core::Prefs::hide_note},
        {"!hph!", &core::Prefs::hide_photo},        {"!htp!", &core::Prefs::hide_tookpill},
        {"!hpt!", &core::Prefs::hide_pregtest},     {"!hte!", &core::Prefs::hide_temperature},
        {"!hwe!", &core::Prefs::hide_weight},       {"!hmo!", &core::Prefs::hide_mood},
        {"!hsy!", &core::Prefs::hide_symptoms},     {"!hbf!", &core::Prefs::hide_bloodflow},
        {"!hov!", &core::Prefs::hide_manovulation}, {"!hcm!", &core::Prefs::hide_cervical},
        {"!hce!", &core::Prefs::hide_cervix},       {"!hpm!", &core::Prefs::hide_pregmode},
    };
    clear_user_prefs();
    open("pelun-hidefeatures");
    SwitchListScene* s = list("pelun-hidefeatures");
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->myData().size(), std::size(cases));
    // The table follows the order of the list, so a new or moved row needs the same change here.
    // Tapping twice takes each key from no row to "1" and then to a stored "0".
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.key);
        EXPECT_EQ(s->myData()[i].key, c.key);
        EXPECT_EQ(s->myData()[i].state, 0);
        flip("pelun-hidefeatures", c.key);
        EXPECT_EQ(pref(c.key), "1");
        EXPECT_EQ(p.*c.mirror, 1);
        flip("pelun-hidefeatures", c.key);
        EXPECT_EQ(pref(c.key), "0");
        EXPECT_EQ(p.*c.mirror, 0);
    }
}

TEST_F(SwitchesTest, OpeningTheHiddenFeaturesSetsTheMirrorsFromTheStore) {
    set_pref("!hwe!", "1");
    // The mirrors are set against the store in both directions: weight is stored as hidden but
    // mirrored as 0, while mood gets no row from this test but is mirrored as 1. Opening has to
    // correct both, and a missing row counts as 0.
    core::prefs().hide_weight = 0;
    core::prefs().hide_mood = 1;
    open("pelun-hidefeatures");
    EXPECT_EQ(core::prefs().hide_weight, 1);
    EXPECT_EQ(core::prefs().hide_mood, 0);
    EXPECT_EQ(list("pelun-hidefeatures")->row_of_key("!hwe!")->state, 1);
}

TEST_F(SwitchesTest, EveryOpeningOfTheHiddenFeaturesShowsTheAlertOnce) {
    open("pelun-hidefeatures");
    auto hide_alerts = [] {
        int n = 0;
        for (const auto& a : native::alerts())
            if (a.message == l10n::lg("lg_hide_alert"))
                ++n;
        return n;
    };
    // front() below needs at least one alert, hence an ASSERT.
    ASSERT_EQ(hide_alerts(), 1);
    EXPECT_EQ(native::alerts().front().title, l10n::lg("lg_p_comm"));
    EXPECT_EQ(native::alerts().front().buttons, std::vector<std::string>{l10n::lg("lg_ok")});
    native::answerAlert(1);
    EXPECT_EQ(hide_alerts(), 0);
    // The rebuild after a resize is an opening too.
    resize();
    settle();
    EXPECT_EQ(scene(), "pelun-hidefeatures");
    EXPECT_EQ(hide_alerts(), 1);
    native::answerAlert(1);
}

TEST_F(SwitchesTest, BackArrowAndKeysLeadToTheHub) {
    struct Case {
        const char* scene;
        const char* way;
    };
    const Case cases[] = {
        {"pelun-audio-predictions", "arrow"}, {"pelun-audio-predictions", "back"},
        {"pelun-audio-predictions", "menu"},  {"pelun-hidefeatures", "arrow"},
        {"pelun-hidefeatures", "back"},       {"pelun-hidefeatures", "menu"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + " " + c.way);
        open(c.scene);
        // Opening the hidden features shows an alert, which is cleared away before the way back is
        // tried. The loop does nothing for a screen without one.
        while (!native::alerts().empty())
            native::answerAlert(1);
        if (std::string(c.way) == "arrow")
            list(c.scene)->backBtnRelease();
        else
            key(c.way);
        settle();
        EXPECT_EQ(scene(), "pelun-prefs");
    }
}

TEST_F(SwitchesTest, TheLockTakesOverOnResumeAfterALongAbsence) {
    store_passcode();
    open("pelun-audio-predictions");
    // 61 seconds are just over the minute after which a stored passcode is asked for.
    away_for(61);
    settle();
    EXPECT_EQ(scene(), "pelun-getpassword");
}
