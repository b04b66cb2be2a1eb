/*
 * The swipe value screens against a real database: the value each opens
 * on, what a swipe or a tap in either band makes of it and stores, the
 * limits, a stored value outside the range shown and kept until the user
 * moves it, the change mark, the switch to the average and the average
 * shown, every way out storing the value, the joystick of the theme-50 look
 * and the Arabic digits.
 */
#include "settings_fixture.h"

#include "core/text.h"
#include "settings/swipevalue.h"

#include <gtest/gtest.h>

using namespace settingstest;
using settings::SwipeValueScene;

namespace {

// The y positions of one touch: it begins at the first, moves to each of
// the others and ends where it stands. Two equal positions are a tap.
using Path = std::vector<double>;

// Gestures go through Display::touch and the virtual clock instead of calling the scene's
// handlers. Expected texts are built with the app's own language functions.
class SwipeValueTest : public SettingsFixture {
  protected:
    SwipeValueScene* screen(const std::string& name) { return module<SwipeValueScene>(name); }
    // One finger on the swipe area, a frame between each step.
    static void gesture(const Path& path) {
        Runtime& rt = Runtime::get();
        // front() and back() on an empty vector are undefined, so a path without points sends
        // nothing.
        if (path.empty())
            return;
        Display::touch(TouchPhase::began, 384, path.front(), 7, rt.getTimer());
        rt.advance(16);
        // A tap has to arrive without a moved event. {300, 300} therefore sends only began and
        // ended, while {300, 303, 303} has three points and sends two moves, which makes it a
        // swipe of 3 points.
        const bool tap = path.size() == 2 && path[0] == path[1];
        for (std::size_t i = 1; !tap && i < path.size(); ++i) {
            Display::touch(TouchPhase::moved, 384, path[i], 7, rt.getTimer());
            rt.advance(16);
        }
        Display::touch(TouchPhase::ended, 384, path.back(), 7, rt.getTimer());
        rt.advance(16);
    }
    static std::string days(int n) {
        return core::numbersToLang(n) + " " + core::lgformat(l10n::lg("lg_cl_days"), n);
    }
};

} // namespace

TEST_F(SwipeValueTest, OpeningSwipesAndTapsOfTheFourScreens) {
    using l10n::lg;
    // The luteal screen stores 4 for the half cycle and one more than the days shown from 5 days
    // on: 6 is 5 days, 26 is 25 days. A 5 also counts as half and is stored as 4, so it takes two
    // taps up to leave the half: 4 to 5, then 5 to 6.
    const std::string half = lg("lg_ll_halfcycle");
    struct Case {
        const char* name;
        const char* scene;
        const char* key;
        const char* stored; // nullptr: no row
        std::vector<Path> gestures;
        std::string shown;
        // Read while the screen is still open, so it is what the opening or the gesture stored,
        // not what closing would store.
        std::string kept;
    };
    // On the cycle screen 50 points are a day: a swipe from 500 to 400 takes 28 to 30, and smaller
    // y means up. Taps at 300 step up and at 700 down, while 560 and 900 lie outside both bands. A
    // gesture also brings the value into range, so 120 tapped at 560 becomes 99. The weekday rows
    // fit 100 points a day with halves rounded up: from 1, 50 up gives 1.5 and so 2, 50 down gives
    // 0.5 and so 1, and 51 down gives 0.49 and so 0.
    const Case cases[] = {
        {"cycle default", "pelun-cyclelength", "!cl!", nullptr, {}, days(28), "28"},
        {"cycle tap up", "pelun-cyclelength", "!cl!", "28", {{300, 300}}, days(29), "29"},
        {"cycle tap down", "pelun-cyclelength", "!cl!", "28", {{700, 700}}, days(27), "27"},
        {"cycle tap between the bands", "pelun-cyclelength", "!cl!", "28", {{560, 560}}, days(28), "28"},
        {"cycle tap below the bands", "pelun-cyclelength", "!cl!", "28", {{900, 900}}, days(28), "28"},
        {"cycle swipe 100 up", "pelun-cyclelength", "!cl!", "28", {{500, 450, 400}}, days(30), "30"},
        {"cycle swipe 100 down", "pelun-cyclelength", "!cl!", "28", {{500, 600, 600}}, days(26), "26"},
        {"cycle a few points are no tap",
         "pelun-cyclelength",
         "!cl!",
         "28",
         {{300, 303, 303}},
         days(28),
         "28"},
        {"cycle 120 is shown and kept", "pelun-cyclelength", "!cl!", "120", {}, days(120), "120"},
        {"cycle 120 tapped down", "pelun-cyclelength", "!cl!", "120", {{700, 700}}, days(99), "99"},
        {"cycle 120 tapped between", "pelun-cyclelength", "!cl!", "120", {{560, 560}}, days(99), "99"},
        {"cycle 3 swiped a little", "pelun-cyclelength", "!cl!", "3", {{500, 501, 501}}, days(15), "15"},
        {"cycle 99 tapped up", "pelun-cyclelength", "!cl!", "99", {{300, 300}}, days(99), "99"},
        {"cycle 15 tapped down", "pelun-cyclelength", "!cl!", "15", {{700, 700}}, days(15), "15"},
        {"cycle halves go up", "pelun-cyclelength", "!cl!", "28.5", {}, days(29), "29"},
        {"cycle that is no number", "pelun-cyclelength", "!cl!", "abc", {}, days(28), "28"},
        {"period default", "pelun-periodlength", "!pl!", nullptr, {}, days(5), "5"},
        {"period 1 tapped down", "pelun-periodlength", "!pl!", "1", {{700, 700}}, days(1), "1"},
        {"period 15 tapped up", "pelun-periodlength", "!pl!", "15", {{300, 300}}, days(15), "15"},
        {"period 20 tapped up", "pelun-periodlength", "!pl!", "20", {{300, 300}}, days(15), "15"},
        {"luteal default", "pelun-luthial", "!ll!", nullptr, {}, half, "4"},
        {"luteal first tap up stays half", "pelun-luthial", "!ll!", nullptr, {{300, 300}}, half, "4"},
        {"luteal second tap up", "pelun-luthial", "!ll!", nullptr, {{300, 300}, {300, 300}}, days(5), "6"},
        {"luteal 100 up from the half", "pelun-luthial", "!ll!", "4", {{600, 550, 500}}, days(5), "6"},
        {"luteal 5 days tapped down", "pelun-luthial", "!ll!", "6", {{700, 700}}, half, "4"},
        {"luteal 25 days tapped up", "pelun-luthial", "!ll!", "26", {{300, 300}}, days(25), "26"},
        {"luteal 15 opens as 14", "pelun-luthial", "!ll!", "15", {}, days(14), "15"},
        {"luteal 5 is half", "pelun-luthial", "!ll!", "5", {}, half, "4"},
        {"luteal that is no number", "pelun-luthial", "!ll!", "x", {}, half, "4"},
        {"luteal 40 is shown and kept", "pelun-luthial", "!ll!", "40", {}, days(39), "40"},
        {"weekday default", "pelun-startdayweek", "!ws!", nullptr, {}, core::getdayweek(1), "1"},
        {"weekday 50 up", "pelun-startdayweek", "!ws!", "1", {{600, 575, 550}}, core::getdayweek(2), "2"},
        {"weekday 50 down", "pelun-startdayweek", "!ws!", "1", {{600, 625, 650}}, core::getdayweek(1), "1"},
        {"weekday 51 down", "pelun-startdayweek", "!ws!", "1", {{600, 625, 651}}, core::getdayweek(0), "0"},
        {"weekday Saturday up", "pelun-startdayweek", "!ws!", "6", {{300, 300}}, core::getdayweek(6), "6"},
        {"weekday Sunday down", "pelun-startdayweek", "!ws!", "0", {{700, 700}}, core::getdayweek(0), "0"},
        {"weekday 7 is kept", "pelun-startdayweek", "!ws!", "7", {}, "", "7"},
        {"weekday 7 tapped up", "pelun-startdayweek", "!ws!", "7", {{300, 300}}, core::getdayweek(6), "6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A value screen stores its value as it is removed. The screen of the previous row has to
        // go before the preference is written, or its old value would replace the one under test.
        close_current();
        if (c.stored)
            set_pref(c.key, c.stored);
        else
            delete_pref(c.key);
        open(c.scene);
        SwipeValueScene* s = screen(c.scene);
        ASSERT_NE(s, nullptr);
        for (const Path& p : c.gestures)
            gesture(p);
        EXPECT_EQ(s->value_text(), c.shown);
        EXPECT_EQ(pref(c.key), c.kept);
    }
}

TEST_F(SwipeValueTest, EveryScreenButTheWeekdaySetsTheChangeMark) {
    struct Case {
        const char* scene;
        const char* mark;
    } cases[] = {
        {"pelun-cyclelength", "1"},
        {"pelun-periodlength", "1"},
        {"pelun-luthial", "1"},
        {"pelun-startdayweek", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        close_current();
        // The mark lives under user "0", not under the active user. It is reset only after the
        // last screen is closed, since that closing stores a value and could set it again.
        set_pref("!ac!", "0", "0");
        // Opening and leaving without a touch.
        open(c.scene);
        key("back");
        settle();
        EXPECT_EQ(scene(), "pelun-prefs");
        EXPECT_EQ(pref("!ac!", "0"), c.mark);
    }
}

TEST_F(SwipeValueTest, TheMirrorsFollowEveryStore) {
    // The expected numbers start from the defaults: 28 tapped up is 29, 5 tapped down is 4, and
    // weekday 1 tapped down is 0.
    core::Prefs& p = core::prefs();
    open("pelun-cyclelength");
    gesture({300, 300});
    EXPECT_EQ(p.cyclelength, 29);
    open("pelun-periodlength");
    gesture({700, 700});
    EXPECT_EQ(p.periodlength, 4);
    // The luteal mirror holds the stored form as text, not the days shown: 11 tapped up is 12,
    // which stands for 11 days.
    set_pref("!ll!", "11");
    open("pelun-luthial");
    gesture({300, 300});
    EXPECT_EQ(p.luteallength, "12");
    open("pelun-startdayweek");
    gesture({700, 700});
    EXPECT_EQ(p.startwkday, "0");
}

TEST_F(SwipeValueTest, EveryWayOutStoresTheValueOnceMore) {
    struct Case {
        const char* way;
        const char* to;
    } cases[] = {{"back", "pelun-prefs"},
                 {"menu", "pelun-prefs"},
                 {"arrow", "pelun-prefs"},
                 {"resize", "pelun-cyclelength"},
                 {"switch", "pelun-cyclelength"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        close_current();
        set_pref("!cl!", "28");
        open("pelun-cyclelength");
        SwipeValueScene* s = screen("pelun-cyclelength");
        ASSERT_NE(s, nullptr);
        // A drag 100 points up that has not ended: shown, not stored.
        Display::touch(TouchPhase::began, 384, 500, 9, Runtime::get().getTimer());
        settle(16);
        Display::touch(TouchPhase::moved, 384, 400, 9, Runtime::get().getTimer());
        settle(16);
        // 100 points up are two days, so the screen already reads 30 while the row still says 28.
        // It is left to the way out to bring the 30 into the database.
        EXPECT_EQ(s->value_text(), days(30));
        EXPECT_EQ(pref("!cl!"), "28");
        const std::string way = c.way;
        if (way == "arrow")
            s->backBtnRelease();
        else if (way == "resize")
            resize();
        else if (way == "switch")
            static_cast<settings::LengthScene*>(s)->switch_released();
        else
            key(way);
        // The scene change finishes first. Then finger 9, down since the drag began, is cancelled
        // so that it does not reach into the next case.
        settle();
        Display::touch(TouchPhase::cancelled, 384, 400, 9, Runtime::get().getTimer());
        EXPECT_EQ(pref("!cl!"), "30");
        EXPECT_EQ(scene(), c.to);
    }
}

TEST_F(SwipeValueTest, TheSwitchChoosesTheAverageAndTheScreenShowsIt) {
    set_pref("!ac!", "0", "0");
    // Without a row the automatic choice counts as on, which the check before the first tap relies
    // on.
    delete_pref("!ca!");
    open("pelun-cyclelength");
    auto* s = module<settings::LengthScene>("pelun-cyclelength");
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->automatic());
    // The test needs the difference, since opening has already built the screen. One release of
    // the switch must rebuild it exactly once, and s stays in use across the rebuild.
    const int builds = s->builds();
    s->switch_released();
    settle();
    EXPECT_EQ(pref("!ca!"), "0");
    EXPECT_EQ(pref("!ac!", "0"), "1");
    EXPECT_FALSE(s->automatic());
    EXPECT_EQ(s->builds(), builds + 1);
    EXPECT_EQ(s->value_text(), days(28));
    s->switch_released();
    settle();
    EXPECT_EQ(pref("!ca!"), "1");
}

TEST_F(SwipeValueTest, TheAverageCountsTheRecordedPeriods) {
    struct Case {
        const char* name;
        const char* scene;
        std::vector<std::pair<const char*, const char*>> entries;
        std::string average;
    };
    // A cycle runs from one start to the next: 30, 30 and 24 days add up to 84, and 84 / 3 is 28.
    // A pregnancy end on 15 November drops the starts before it, leaving 30 November to 24
    // December, 24 days. Periods count their first and last day: 30 November to 4 December is 5,
    // 24 to 30 December is 7, and the average is 6.
    const Case cases[] = {
        {"no periods: the entered value", "pelun-cyclelength", {}, days(28)},
        {"cycles of 30, 30 and 24 days",
         "pelun-cyclelength",
         {{"2025-10-01", "!sp!"}, {"2025-10-31", "!sp!"}, {"2025-11-30", "!sp!"}, {"2025-12-24", "!sp!"}},
         days(28)},
        {"only after the latest pregnancy end",
         "pelun-cyclelength",
         {{"2025-10-01", "!sp!"},
          {"2025-10-31", "!sp!"},
          {"2025-11-15", "!pe!"},
          {"2025-11-30", "!sp!"},
          {"2025-12-24", "!sp!"}},
         days(24)},
        {"no period end: the entered value", "pelun-periodlength", {{"2025-12-24", "!sp!"}}, days(5)},
        {"periods of 5 and 7 days",
         "pelun-periodlength",
         {{"2025-11-30", "!sp!"}, {"2025-12-04", "!ep!"}, {"2025-12-24", "!sp!"}, {"2025-12-30", "!ep!"}},
         days(6)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        close_current();
        // Entries left from the row before would join the average, so the table is emptied for
        // each case.
        core::db().run("DELETE FROM data", {});
        for (const auto& [day, kind] : c.entries)
            EXPECT_TRUE(core::db_insert(day, kind, ""));
        open(c.scene);
        auto* s = module<settings::LengthScene>(c.scene);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->average_text(), c.average);
    }
    // With the switch off the average is still shown.
    set_pref("!pa!", "0");
    // The entries of the last table row are still in the database, so the expected 6 days depend
    // on that row staying last.
    open("pelun-periodlength");
    EXPECT_EQ(module<settings::LengthScene>("pelun-periodlength")->average_text(), days(6));
}

TEST_F(SwipeValueTest, TheJoystickOfTheModernLookStoresEveryStepInTheRange) {
    set_theme("50");
    set_pref("!cl!", "120");
    open("pelun-cyclelength");
    SwipeValueScene* s = screen("pelun-cyclelength");
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(s->joystick());
    // The out-of-range value stays until the joystick moves it.
    EXPECT_EQ(pref("!cl!"), "120");
    // Touches on the page do nothing in this look.
    gesture({700, 700});
    EXPECT_EQ(pref("!cl!"), "120");
    // Reported numbers are rounded to whole days, with 40.5 going up to 41, and kept within 15 to
    // 99: 119 becomes 99 and 3 becomes 15.
    struct Step {
        double reported;
        std::string stored;
    } steps[] = {{119, "99"}, {40.4, "40"}, {40.5, "41"}, {3, "15"}};
    for (const Step& st : steps) {
        SCOPED_TRACE(st.reported);
        s->joystick_moved(st.reported);
        EXPECT_EQ(pref("!cl!"), st.stored);
    }
    // A real push on the knob: up adds a day at each step while it is held.
    close_current();
    set_pref("!cl!", "28");
    open("pelun-cyclelength");
    s = screen("pelun-cyclelength");
    ASSERT_TRUE(s->joystick());
    const Bounds knob = s->joystick()->look().knob->contentBounds();
    const double kx = (knob.xMin + knob.xMax) / 2, ky = (knob.yMin + knob.yMax) / 2;
    Runtime& rt = Runtime::get();
    Display::touch(TouchPhase::began, kx, ky, 3, rt.getTimer());
    rt.advance(16);
    Display::touch(TouchPhase::moved, kx, ky - 60, 3, rt.getTimer());
    rt.advance(300);
    Display::touch(TouchPhase::ended, kx, ky - 60, 3, rt.getTimer());
    rt.advance(300);
    // How many days 300 ms of holding add is left open; it has to be more than none, and the shown
    // text has to match the store. stoi throws if the row is missing, as pref then gives "(none)".
    EXPECT_GT(std::stoi(pref("!cl!")), 28);
    EXPECT_EQ(s->value_text(), days(std::stoi(pref("!cl!"))));
}

TEST_F(SwipeValueTest, ArabicShowsArabicIndicDigits) {
    // The language row has to exist before setlocallanguage runs again, because SetUp has already
    // chosen a language without it.
    set_pref("!la!", "3");
    l10n::setlocallanguage();
    set_pref("!cl!", "32");
    open("pelun-cyclelength");
    auto* s = module<settings::LengthScene>("pelun-cyclelength");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->value_text(), days(32));
    // days() uses the same digit conversion, so the comparison above would also hold with plain
    // digits. This search needs the 3 in 32. The average has it too, since without recorded
    // periods it shows the entered value.
    EXPECT_EQ(s->value_text().find('3'), std::string::npos);
    EXPECT_EQ(s->average_text().find('3'), std::string::npos);
    EXPECT_NE(core::numbersToLang(32), "32");
}

TEST_F(SwipeValueTest, ResumeEndsTheBusyIndicatorAndAppliesTheLock) {
    struct Case {
        bool lock;
        const char* to;
    } cases[] = {{false, "pelun-luthial"}, {true, "pelun-getpassword"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        // A passcode is stored in both cases; the lock comes after a minute away.
        store_passcode();
        open("pelun-luthial");
        // Switched on by hand so that the resume has something to end. It has to be off afterwards
        // both after 30 seconds, when the screen stays, and after 61, when the passcode screen
        // takes over.
        native::setActivityIndicator(native::Indicator::on);
        away_for(c.lock ? 61 : 30);
        settle();
        EXPECT_FALSE(native::activityIndicatorOn());
        EXPECT_EQ(scene(), c.to);
    }
}
