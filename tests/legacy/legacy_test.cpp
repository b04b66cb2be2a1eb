/*
 * The two older calendars `pelunv1` and `pelunv2`, run headless on a
 * virtual clock with a real diary: their cells against the live
 * calendar's, the arrows, swipes, taps and buttons, the chooser's years,
 * the news over a loopback server, the full-screen dispatch, keys, resize,
 * suspend and resume, and the value helpers of their looks.
 */
#include "ads/ad_manager.h"
#include "ads/fullscreen_scenes.h"
#include "ads/globals.h"
#include "app/director.h"
#include "app/state.h"
#include "calendar/detailbar.h"
#include "calendar/pelun.h"
#include "core/dates.h"
#include "core/db.h"
#include "core/prefs.h"
#include "core/state.h"
#include "core/value.h"
#include "l10n/languages.h"
#include "legacy/fullscreen.h"
#include "legacy/look.h"
#include "legacy/partner_mail.h"
#include "legacy/pelunv1.h"
#include "legacy/pelunv2.h"
#include "platform/device/profile.h"
#include "platform/display/display.h"
#include "platform/native/native.h"
#include "platform/net/http.h"
#include "platform/render/render.h"
#include "platform/runtime/runtime.h"
#include "support/fake_server.h"
#include "support/headless_app.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <functional>

using namespace platform;
using legacy::PelunV1Scene;
using legacy::PelunV2Scene;
using legacy::Variant;

namespace {

// Scenes that options() hands over as placeholders: the tests need to see that a button, key or
// touch leads to them by name, not what they show. The live calendar `pelun` and the day screen
// `pelun-chday` are not among them.
const std::vector<std::string> k_elsewhere{"pelun-prefs",        "pelun-stat-list",    "pelun-stat-temp",
                                           "pelun-partneremail", "pelun-blog",         "pelun-subscribe",
                                           "pelun-login",        "pelun-community",    "pelun-getpassword",
                                           "pelun-themes",       "derir-notification", "pelun-colorparts"};

// The helpers are static so that the captureless lambdas in the case tables, such as the swipes,
// can call them too. Those that look up a cell go through v1() or v2(), so the calendar in
// question has to be open first.
class LegacyTest : public testsupport::HeadlessApp {
  protected:
    // LegacyIphoneTest calls this and changes only the device, so a scene added to the
    // placeholders counts for both fixtures.
    testsupport::AppOptions options() const override {
        testsupport::AppOptions o;
        o.placeholders = k_elsewhere;
        return o;
    }
    // The base set-up runs first, because the lines after it write into the preferences and the
    // run state of the started app.
    void SetUp() override {
        HeadlessApp::SetUp();
        ads::register_ad_scenes();
        app::state().androidbackbutton = 1;
        EXPECT_TRUE(core::db_insertpref(0, "!fs!", "0"));
        // Marks the news as requested just now, so that opening a calendar does not ask the
        // server. NewsOverALoopbackServer sets the time back to 0 to let the request go out.
        core::globals().lastinfobarnewsrequest = core::now_seconds();
    }

    // A diary with a recorded period, predictions and entries of every kind
    // that a cell marks, in January 2026 (today is the 15th).
    static void diary() {
        // The recorded period runs from the 2nd to the 6th. The start is also what the predictions
        // in later months rest on, so moving it moves the marks in the February and March cases.
        EXPECT_TRUE(core::db_insert("2026-01-02", "!sp!", "1"));
        EXPECT_TRUE(core::db_insert("2026-01-06", "!ep!", "1"));
        EXPECT_TRUE(core::db_insert("2026-01-03", "!bf!", "60"));
        EXPECT_TRUE(core::db_insert("2026-01-08", "!tp!", "1"));
        EXPECT_TRUE(core::db_insert("2026-01-09", "!we!", "150.9"));
        EXPECT_TRUE(core::db_insert("2026-01-09", "!ba!", "98.60"));
        // ADayTapOpensTheDayScreenOrTheDetailBar looks for this very text in the detail bar of the
        // 12th.
        EXPECT_TRUE(core::db_insert("2026-01-12", "!no!", "a note"));
        EXPECT_TRUE(core::db_insert("2026-01-12", "!sy!", "3-2*"));
        EXPECT_TRUE(core::db_insert("2026-01-13", "!mo!", "68"));
        EXPECT_TRUE(core::db_insert("2026-01-13", "!cm!", "3"));
        EXPECT_TRUE(core::db_insert("2026-01-14", "!ov!", ""));
        EXPECT_TRUE(core::db_insert("2026-01-14", "!ce!", "1*2*3*1"));
        // The one entry that lies after today, the 15th.
        EXPECT_TRUE(core::db_insert("2026-01-20", "!pt!", "1"));
        // These entries do not go in through db_insert(); a test that empties the diary has to
        // clear the table `multisex` as well as `data`.
        EXPECT_TRUE(core::db_insert_multisex("2026-01-12", "", "1", "0", "0", "0"));
    }
    static void theme(const std::string& id) { EXPECT_TRUE(core::db_insertpref(1, "!th!", id)); }
    // Sets the month that the next calendar to open will draw; a calendar already on screen does
    // not change by it. The chooser test uses this to put a wrong month into the state behind an
    // open calendar.
    static void show(int year, int month) {
        app::state().showyear = year;
        app::state().showmonth = month;
    }
    static PelunV1Scene* v1() { return module<PelunV1Scene>("pelunv1"); }
    static PelunV2Scene* v2() { return module<PelunV2Scene>("pelunv2"); }
    static calendar::CalendarScene* live() { return module<calendar::CalendarScene>("pelun"); }

    static double now() { return Runtime::get().getTimer(); }
    // A finger down and up at a point after ms.
    static void press(double x, double y, double ms = 50) {
        // The touch times come from the runtime's timer, which advance() moves on, so ms is the
        // time the finger rests. The length matters on a day cell: in short-press mode 100 ms
        // shows the details and 300 ms opens the day screen.
        Display::touch(TouchPhase::began, x, y, 1, now());
        advance(ms);
        Display::touch(TouchPhase::ended, x, y, 1, now());
    }
    // A finger moved from x1 to x2 along y in steps of 10 units, one a frame.
    static void drag(double x1, double x2, double y) {
        Display::touch(TouchPhase::began, x1, y, 2, now());
        // The division is cut to a whole number and the way is then shared out evenly, so the last
        // move lands on x2 itself. From 500 to 308 that makes 19 steps of about 10.1 units. A way
        // under 10 units gives no step at all, and the loop with its division is skipped.
        const int steps = static_cast<int>(std::abs(x2 - x1) / 10);
        for (int i = 1; i <= steps; ++i) {
            advance(16);
            Display::touch(TouchPhase::moved, x1 + (x2 - x1) * i / steps, y, 2, now());
        }
        advance(16);
        Display::touch(TouchPhase::ended, x2, y, 2, now());
    }
    // The centre of an object on screen, in content units.
    static Point centre(const DisplayObject& o) {
        const Bounds b = o.contentBounds();
        return {(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2};
    }
    // The centre of the background of a cell (cday) of the calendars.
    static Point v1_cell(int cday) { return centre(*v1()->cell_object(cday)->child(1)); }
    // The second calendar keeps three pages of cells; page 2 is the month in view, the one that
    // equals the first calendar's single page.
    static Point v2_cell(int cday) { return centre(*v2()->cell_object(2, cday)->child(1)); }
};

// What a cell shows, as text, to compare the calendars with each other.
std::string marks_of(const calendar::CellInfo& c) {
    // Flags and optional values add a word only when they are set, so a flag that one calendar
    // sets and another does not makes the texts differ. A plain string also lets a failed
    // comparison print what the cell held.
    std::string out = std::to_string(c.rday) + " " + c.key + " " + c.drawn_class;
    out += c.in_period ? " in" : "";
    out += c.real_start ? " start" : "";
    out += c.period_end ? " end" : "";
    out += c.today ? " today" : "";
    out += c.pregnant ? " preg" : "";
    out += c.flow ? " flow" + core::number_text(*c.flow) : "";
    out += c.cycle_day ? " cd" + std::to_string(*c.cycle_day) : "";
    // The marks are added in the order in which the cell holds them, so the same marks in another
    // order count as a difference too.
    for (const calendar::CellMark& m : c.marks)
        out += " " + m.kind + ":" + m.classic_image + ":" + m.text;
    return out;
}

} // namespace

// The live calendar is the yardstick. Its three pages are read as text first; then the first
// calendar must equal page 2 and the second calendar all three pages, cell by cell and in the same
// order.
TEST_F(LegacyTest, BothCalendarsDrawTheLiveCalendarsMarks) {
    struct Case {
        const char* name;
        const char* theme;
        int year, month;
        // Runs after the common diary and the theme are in and before a calendar opens, so it can
        // add preferences or further entries to them.
        std::function<void()> settings;
    };
    const Case cases[] = {
        {"classic look, the month with the entries", "8", 2026, 1, [] {}},
        {"flat look, the month of the next period", "50", 2026, 2, [] {}},
        {"cycle days and gender signs", "3", 2026, 1,
         [] {
             EXPECT_TRUE(core::db_insertpref(1, "!scd!", "1"));
             EXPECT_TRUE(core::db_insertpref(1, "!sg!", "1"));
         }},
        {"old predictions in a past month", "19", 2025, 12,
         [] { EXPECT_TRUE(core::db_insertpref(1, "!sop!", "1")); }},
        {"a pregnancy", "8", 2026, 3, [] { EXPECT_TRUE(core::db_insert("2026-02-20", "!pr!", "1")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        diary();
        theme(c.theme);
        c.settings();
        show(c.year, c.month);
        open("pelun");
        // Stops here if the live calendar did not open, because the next loop goes through its
        // pointer.
        ASSERT_NE(live(), nullptr);
        std::map<int, std::vector<std::string>> expected;
        for (int page = 1; page <= 3; ++page)
            for (const auto& cell : *live()->cells_of(page))
                expected[page].push_back(marks_of(cell));
        // Set again before each calendar, so that all of them draw the same month whatever the one
        // before left in the state.
        show(c.year, c.month);
        open("pelunv1");
        ASSERT_EQ(current_scene(), "pelunv1");
        std::vector<std::string> first;
        for (const auto& cell : v1()->cells())
            first.push_back(marks_of(cell));
        // The first calendar has no neighbouring pages, so it is held against the middle page
        // alone.
        EXPECT_EQ(first, expected[2]);
        show(c.year, c.month);
        open("pelunv2");
        ASSERT_EQ(current_scene(), "pelunv2");
        for (int page = 1; page <= 3; ++page) {
            SCOPED_TRACE(page);
            std::vector<std::string> second;
            for (const auto& cell : v2()->cells(page))
                second.push_back(marks_of(cell));
            EXPECT_EQ(second, expected[page]);
        }
        // Empties the diary between the cases, because diary() enters the same days again at the
        // start of the next one and the entries of one case, such as the pregnancy, must not show
        // in another.
        core::db().exec("DELETE FROM data");
        core::db().exec("DELETE FROM multisex");
    }
}

// A change of month does not redraw the older calendars: they put the new month into the run state
// and hand over to `pelun`. The cases in January and December check that the year moves along,
// from January 2026 back to December 2025 and the other way round.
TEST_F(LegacyTest, ArrowsAndSwipesOpenTheLiveCalendarForTheNewMonth) {
    struct Case {
        const char* name;
        const char* scene;
        int year, month;
        std::function<void()> act;
        int want_year, want_month;
    };
    // Returns an action that looks the arrow up when it runs. The table is built before a calendar
    // is open, so the object could not be found at that time. The name is captured by value, as
    // the returned function outlives the call.
    auto arrow = [](const char* name) {
        return [name] {
            ObjectPtr o = find_object(name);
            // A failed ASSERT leaves this lambda only; the loop goes on to the checks after act(),
            // which then fail as well.
            ASSERT_TRUE(o) << name;
            tap_on(*o);
        };
    };
    const Case cases[] = {
        {"first: back from January", "pelunv1", 2026, 1, arrow("previous month"), 2025, 12},
        {"first: on from December", "pelunv1", 2025, 12, arrow("next month"), 2026, 1},
        {"first: a swipe of 160 to the left", "pelunv1", 2026, 1,
         [] {
             // Starts and ends 80 units to either side of the cell, 160 in all.
             // ShortMovesDoNotChangeTheMonth shows that 150 is too little, so the limit lies
             // between the two.
             const Point p = v1_cell(20);
             drag(p.x + 80, p.x - 80, p.y);
         },
         2026, 2},
        {"first: a swipe of 160 to the right", "pelunv1", 2026, 1,
         [] {
             // The same 160 units in the other direction, which goes back a month.
             const Point p = v1_cell(20);
             drag(p.x - 80, p.x + 80, p.y);
         },
         2025, 12},
        {"second: back from January", "pelunv2", 2026, 1, arrow("previous month"), 2025, 12},
        {"second: on from December", "pelunv2", 2025, 12, arrow("next month"), 2026, 1},
        {"second: a drag past half the screen to the left", "pelunv2", 2025, 12,
         [] {
             // The cell gives only the height of the drag. The way is 400 units, more than half of
             // a screen 768 units wide; the quarter screen used below is 192 units.
             const Point p = v2_cell(20);
             drag(700, 300, p.y);
         },
         2026, 1},
        {"second: a drag past half the screen to the right", "pelunv2", 2026, 3,
         [] {
             // Again 400 units, now to the right, which goes back from March to February.
             const Point p = v2_cell(20);
             drag(100, 500, p.y);
         },
         2026, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        show(c.year, c.month);
        open(c.scene);
        ASSERT_EQ(current_scene(), c.scene);
        c.act();
        // Gives the change of scene time to finish on the virtual clock; before that the name of
        // the current scene cannot be relied on.
        advance(600);
        EXPECT_EQ(current_scene(), "pelun");
        EXPECT_EQ(app::state().showyear, c.want_year);
        EXPECT_EQ(app::state().showmonth, c.want_month);
    }
}

// The near side of the limits in the test above: 150 units against 160 for the first calendar, 192
// against 400 for the second. Here the scene itself must stay, not just the month.
TEST_F(LegacyTest, ShortMovesDoNotChangeTheMonth) {
    show(2026, 1);
    open("pelunv1");
    // 150 units is no swipe yet.
    const Point p = v1_cell(20);
    drag(p.x + 75, p.x - 75, p.y);
    advance(600);
    EXPECT_EQ(current_scene(), "pelunv1");
    open("pelunv2");
    const Point q = v2_cell(20);
    // A quarter screen springs back in 125 ms and changes nothing.
    drag(500, 308, q.y);
    // Looks in the middle of the way back: 20 ms into the 125 ms the strip must still be off its
    // place, which shows that it glides and does not jump.
    advance(20);
    EXPECT_NE(v2()->strip()->x, 0);
    // Together with the 20 ms before, 220 ms have passed, well beyond the 125 ms of the way back.
    advance(200);
    EXPECT_NEAR(v2()->strip()->x, 0, 0.5);
    EXPECT_EQ(current_scene(), "pelunv2");
    // The screen was not left, so it has to go on hearing system events such as the back key.
    EXPECT_TRUE(v2()->has_system_listener());
}

// One preference gives a press on a day two meanings by its length, and both are tried on the
// 12th, which has a note to recognise it by. The two calendars are handled through their common
// type LegacyCalendar.
TEST_F(LegacyTest, ADayTapOpensTheDayScreenOrTheDetailBar) {
    diary();
    for (const char* scene : {"pelunv1", "pelunv2"}) {
        SCOPED_TRACE(scene);
        EXPECT_TRUE(core::db_insertpref(1, "!spb!", "1"));
        show(2026, 1);
        open(scene);
        auto* cal = module<legacy::LegacyCalendar>(scene);
        // The cells count from 1 and begin with the blanks before the 1st, so the cell of a day is
        // its date plus the blanks. 1 January 2026 is a Thursday; in a week that starts on Sunday
        // that makes four blanks and puts the 12th into cell 16.
        const int cday_of_12th = 12 + core::blank_days(std::to_string(calendar::weekday_of(2026, 1, 1)));
        const Point p = std::string(scene) == "pelunv1" ? v1_cell(cday_of_12th) : v2_cell(cday_of_12th);
        // A short press in short-press mode shows the day's details.
        press(p.x, p.y, 100);
        advance(20);
        ASSERT_NE(cal->detail_bar(), nullptr);
        EXPECT_EQ(cal->detail_bar()->detailBarIsOn, 1);
        // The note from diary() proves that the bar belongs to the 12th and not to a neighbouring
        // cell.
        EXPECT_EQ(cal->detail_bar()->day.noteinfo, "a note");
        EXPECT_EQ(current_scene(), scene);
        // A long press opens the day screen for the 12th.
        press(p.x, p.y, 300);
        advance(600);
        EXPECT_EQ(current_scene(), "pelun-chday");
        EXPECT_EQ(app::state().choosedday, 12);
    }
}

// The two calendars keep their buttons in different ways: the first in the cells of the last row
// of its month grid, the second as objects of their own with a name. The test reaches for each in
// its own way and then presses the same way.
TEST_F(LegacyTest, ButtonsOpenTheirAreas) {
    struct Case {
        const char* scene;
        const char* button;
        const char* target;
    };
    const Case cases[] = {{"pelunv1", "settings", "pelun-prefs"},    {"pelunv1", "charts", "pelun-stat-temp"},
                          {"pelunv1", "history", "pelun-stat-list"}, {"pelunv1", "news", "pelun-subscribe"},
                          {"pelunv2", "settings", "pelun-prefs"},    {"pelunv2", "chart", "pelun-stat-temp"},
                          {"pelunv2", "history", "pelun-stat-list"}, {"pelunv2", "community", "pelun-login"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + " " + c.button);
        show(2026, 1);
        open(c.scene);
        if (std::string(c.scene) == "pelunv1") {
            // The place of a button depends on the settings, so it is searched for by name.
            // January 2026 ends in cell 35 when the week starts on Sunday, which leaves 37 to 42
            // to the buttons. 0 stands for not found, as the cells in question start at 37.
            int cday = 0;
            for (int i = 37; i <= 42; ++i)
                if (v1()->button_of(i) == c.button)
                    cday = i;
            // Must stop the test, since the next line would otherwise ask for the object of cell
            // 0.
            ASSERT_NE(cday, 0);
            const Point p = v1_cell(cday);
            press(p.x, p.y);
        } else {
            ObjectPtr b = v2()->button(c.button);
            ASSERT_TRUE(b);
            const Point p = centre(*b);
            press(p.x, p.y);
        }
        advance(600);
        EXPECT_EQ(current_scene(), c.target);
    }
    // Without a partner e-mail button the news lies on cell 39 of the first
    // calendar; with it on 38.
    show(2026, 1);
    open("pelunv1");
    EXPECT_EQ(v1()->button_of(39), "news");
    EXPECT_TRUE(core::db_insertpref(1, "!sep!", "1"));
    // Opened once more so that the grid is laid out with the new preference; the news then moves
    // from cell 39 to 38 to make room.
    open("pelunv1");
    EXPECT_EQ(v1()->button_of(39), "partneremail");
    EXPECT_EQ(v1()->button_of(38), "news");
}

TEST_F(LegacyTest, TheChooserOffersTheYearsUpToNextYear) {
    for (const char* scene : {"pelunv1", "pelunv2"}) {
        SCOPED_TRACE(scene);
        show(2026, 1);
        open(scene);
        ObjectPtr title = find_object("month title");
        ASSERT_TRUE(title);
        tap_on(*title);
        // Refers to the chooser inside the open scene, so it is used up to the tap that leaves the
        // scene and not after it.
        const auto& chooser = module<legacy::LegacyCalendar>(scene)->chooser();
        ASSERT_TRUE(chooser.is_open());
        ASSERT_FALSE(chooser.years().empty());
        EXPECT_EQ(chooser.years().front(), 2011);
        // The clock stands in 2026, so next year is 2027. The list may run on further; only the
        // first year is fixed.
        EXPECT_GE(chooser.years().back(), 2027);
        // Today's button shows the current month in the live calendar.
        show(2024, 5);
        tap_on(*chooser.today_button());
        advance(600);
        EXPECT_EQ(current_scene(), "pelun");
        // The state was set to May 2024 just before the tap, so January 2026 can only have come
        // from the button.
        EXPECT_EQ(app::state().showyear, 2026);
        EXPECT_EQ(app::state().showmonth, 1);
    }
}

// The steps for each calendar build on one another: several of them lead to another scene, so the
// calendar is opened again before the next step, and the passcode comes last because it changes
// what every later resume does.
TEST_F(LegacyTest, KeysResizeSuspendAndResume) {
    for (const char* scene : {"pelunv1", "pelunv2"}) {
        SCOPED_TRACE(scene);
        open(scene);
        Runtime::get().dispatch(Event{"key", {{"phase", "up"}, {"keyName", "menu"}}});
        advance(600);
        EXPECT_EQ(current_scene(), "pelun-prefs");

        // A resize rebuilds the live calendar, not this screen.
        open(scene);
        Runtime::get().dispatch(Event{"resize", {}});
        advance(600);
        EXPECT_EQ(current_scene(), "pelun");
        // Also a resize in the frame in which the screen opens, whose
        // rebuild falls inside the change that brings the screen in.
        app::director().changeScene(scene);
        // One frame only: the change to the calendar has begun but is not over when the resize
        // arrives. open() would wait too long for that.
        advance(Runtime::frame_ms);
        Runtime::get().dispatch(Event{"resize", {}});
        advance(600);
        EXPECT_EQ(current_scene(), "pelun");
        // With one change falling into another, the name of the scene could be right and the
        // screen still empty, so the view is checked as well.
        EXPECT_TRUE(app::director().current_view());

        // A resume after an ad keeps the screen; the next one leads on.
        open(scene);
        app::state().inmobisuspend = 1;
        system_event("applicationResume");
        advance(600);
        EXPECT_EQ(current_scene(), scene);
        // The first resume uses the flag up. The second therefore finds 0 and goes on to the live
        // calendar, without anything being set in between.
        EXPECT_EQ(app::state().inmobisuspend, 0);
        system_event("applicationResume");
        advance(600);
        EXPECT_EQ(current_scene(), "pelun");

        // With a passcode every resume locks, however short the absence.
        EXPECT_TRUE(core::db_insertpref(0, "!pw!", "1234"));
        open(scene);
        system_event("applicationResume");
        advance(600);
        EXPECT_EQ(current_scene(), "pelun-getpassword");
        // Taken away again, or the resumes in the round for the second calendar would end at the
        // password screen.
        EXPECT_TRUE(core::db_insertpref(0, "!pw!", ""));
    }
}

TEST_F(LegacyTest, TheBackKeyAsksBeforeLeavingWhenTheUserWantsIt) {
    EXPECT_TRUE(core::db_insertpref(1, "!aea!", "1"));
    open("pelunv2");
    Runtime::get().dispatch(Event{"key", {{"phase", "up"}, {"keyName", "back"}}});
    // An alert has to be up before it can be answered in the next line, and there must be just one
    // for a single press of the key.
    ASSERT_EQ(native::alerts().size(), 1u);
    native::answerAlert(1); // Cancel
    advance(100);
    EXPECT_EQ(current_scene(), "pelunv2");
    // After Cancel the calendar is in use again, so it must still hear the next press of the back
    // key.
    EXPECT_TRUE(v2()->has_system_listener());
}

// The news of the app's server, from a loopback server: shown in the detail
// bar, followed by a tap when its link names a registered scene, ignored
// when it arrives after the screen was left.
TEST_F(LegacyTest, NewsOverALoopbackServer) {
    struct Case {
        const char* name;
        const char* scene;
        // The fields are separated by asterisks: the id, the text for the bar and the link, which
        // names a scene after `pelun:`.
        const char* body;
        bool leave_first;      // the screen is left before the answer comes
        const char* after_tap; // the scene after a tap on the bar, "" for no bar
    };
    // Each body has an id of its own, because the id taken in one case is still stored when the
    // next one runs.
    const Case cases[] = {
        {"a link to the other calendar", "pelunv1", "41*Try the other calendar*pelun:pelunv2*", false,
         "pelunv2"},
        {"a link to a scene that does not exist", "pelunv2", "42*Nothing there*pelun:no-such-scene*", false,
         "pelunv2"},
        {"a link back to the live calendar", "pelunv2", "43*Back*pelun:pelun*", false, "pelun"},
        {"an answer after the screen was left", "pelunv1", "44*Late*pelun:pelunv2*", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new server for each case, so that the count of one request below belongs to this case
        // alone. Its address and its answer have to be set before the calendar opens, as opening
        // it sends the request.
        testsupport::FakeServer server;
        network::set_server_base_url(server.base_url());
        testsupport::FakeResponse news;
        news.body = c.body;
        // The delay holds the answer back until the menu key has taken the app to the preferences.
        news.delay_ms = c.leave_first ? 300 : 0;
        server.route("GET", community::news::k_news_path, news);
        // SetUp() marked the news as just requested; with 0 a new request is due at once.
        core::globals().lastinfobarnewsrequest = 0;
        open(c.scene);
        if (c.leave_first) {
            Runtime::get().dispatch(Event{"key", {{"phase", "up"}, {"keyName", "menu"}}});
            advance(600);
        }
        // The answer comes over a real connection, so the test waits until no request is under way
        // and not for a fixed stretch of the virtual clock.
        ASSERT_TRUE(testsupport::run_loop_until([] { return network::in_flight() == 0; }));
        advance(100);
        ASSERT_EQ(server.request_count(), 1u);
        const testsupport::FakeRequest req = server.requests().front();
        EXPECT_NE(req.query.find("&pv=1"), std::string::npos) << req.query;
        // The id is taken once, also when nobody saw it.
        EXPECT_EQ(core::db_getvaluepref(0, "!libn!", ""), std::string(c.body).substr(0, 2));
        if (c.leave_first) {
            EXPECT_EQ(current_scene(), "pelun-prefs");
            // The calendar is gone in this case, so there is no detail bar to look at or to tap.
            continue;
        }
        auto* cal = module<legacy::LegacyCalendar>(c.scene);
        ASSERT_NE(cal->detail_bar(), nullptr);
        ASSERT_EQ(cal->detail_bar()->mode(), "news");
        tap_on(*cal->detail_bar()->background());
        advance(600);
        EXPECT_EQ(current_scene(), c.after_tap);
    }
}

// Each case sets the time of the last interstitial and the code of the network, opens the calendar
// and then looks at three things: the scene, the suspend flag and whether the time was written
// anew.
TEST_F(LegacyTest, TheFirstCalendarDispatchesItsFullScreenAd) {
    ads::AdGlobals& g = ads::globals();
    // The interval is in minutes: 600 times 60 gives 36000 seconds, the limit that the first two
    // cases lie on and one second beyond.
    g.interstitial = "600";
    g.sendapplovinreport = "1";
    app::state().appstarttimestamp = core::now_seconds() - 100;
    // With a calendar already shown in this run the check happens while the scene is being built,
    // so its effect can be read directly after open().
    app::state().hasShownPelunScene = true;
    // Names under `invalid` are reserved and never resolve. The reports are still written to the
    // request log, where the loop at the end reads them.
    network::set_server_base_url("https://counter.invalid");
    struct Case {
        const char* name;
        const char* intadtype;
        double ago;        // seconds since the last interstitial
        const char* scene; // where the app is 600 ms later
        int suspend;       // inmobisuspend after the dispatch
        bool stamped;
    };
    // An ad is due when more than 36000 seconds have passed, not at 36000. The last two cases
    // differ in the time that is kept: a known network counts as an attempt even if it shows
    // nothing, an unknown code does not.
    const Case cases[] = {
        {"not due at exactly the interval", "7", 36000, "pelunv1", 0, false},
        {"the house-ad page one second later", "7", 36001, "pelun-fullscreenad", 0, true},
        {"the server's page", "9", 36001, "pelun-adphp-full", 0, true},
        {"a network that shows nothing", "10", 36001, "pelunv1", 0, true},
        {"an unknown code", "99", 36001, "pelunv1", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g.intadtype = c.intadtype;
        // Written as whole seconds, the form in which it is later compared as text with the stored
        // preference.
        const std::string before = core::number_text(static_cast<long long>(core::now_seconds() - c.ago));
        EXPECT_TRUE(core::db_insertpref(0, "!ri!", before));
        network::clear_request_log();
        open("pelunv1");
        // Looked at only where the calendar is to stay, and before time moves on; in the other
        // cases an ad page takes over and the flag is not compared.
        if (std::string(c.scene) == "pelunv1") {
            EXPECT_EQ(app::state().inmobisuspend, c.suspend);
        }
        advance(600);
        EXPECT_EQ(current_scene(), c.scene);
        // The stored text differs from the one put in above exactly when the dispatch wrote a new
        // time.
        EXPECT_EQ(core::db_getvaluepref(0, "!ri!", "") != before, c.stamped);
        // Every counter report goes over the server's own secure scheme.
        for (const std::string& line : network::request_log()) {
            if (line.find("fullscreencount") != std::string::npos) {
                EXPECT_NE(line.find("https://counter.invalid/!extras/pelun_fullscreencount.php?a="),
                          std::string::npos)
                    << line;
            }
        }
    }
}

// The same due ad is offered twice: first with this calendar in front, where the stored time must
// stay as it is, then with the live calendar in front, where it must change.
TEST_F(LegacyTest, TheSecondCalendarDispatchesOnlyInFrontOfTheLiveCalendar) {
    ads::AdGlobals& g = ads::globals();
    g.interstitial = "600";
    g.intadtype = "10";
    app::state().appstarttimestamp = core::now_seconds() - 100;
    // 36060 seconds are the 600 minutes of the interval and one minute more, so the ad is due in
    // both halves of the test.
    const std::string before = core::number_text(static_cast<long long>(core::now_seconds() - 36060));
    EXPECT_TRUE(core::db_insertpref(0, "!ri!", before));
    // Built while a calendar was already shown: the check runs at once and,
    // with this screen in front, does nothing.
    app::state().hasShownPelunScene = true;
    open("pelunv2");
    EXPECT_EQ(core::db_getvaluepref(0, "!ri!", ""), before);
    // The first build after a resume waits; the user has gone on to the live
    // calendar by then, and the dispatcher acts in front of it. A network
    // that shows nothing keeps no ad-suspend flag behind.
    app::state().hasShownPelunScene = false;
    open("pelunv2");
    g.interstitial_delay = 3000;
    const Point p = centre(*find_object("next month"));
    press(p.x, p.y);
    advance(600);
    ASSERT_EQ(current_scene(), "pelun");
    // Puts the old time back once the live calendar is open, so that a change seen below was made
    // during the wait that follows and not on the way there.
    EXPECT_TRUE(core::db_insertpref(0, "!ri!", before));
    advance(3000);
    EXPECT_NE(core::db_getvaluepref(0, "!ri!", ""), before);
    EXPECT_EQ(app::state().inmobisuspend, 0);
}

TEST(LegacyLook, ThemeTable) {
    struct Case {
        const char* theme;
        Variant variant;
        const char* icons;
        const char* background;
        bool fill;
        // A term such as 25 / 255.0 + 0.01 is an alpha given as a byte, brought to the range 0 to
        // 1 and raised by a hundredth, here about 0.108.
        double cell_alpha;
    };
    // Themes are listed for both variants where these part ways. Theme \"1\" changes only its
    // icons, while \"50\" is without a fill in the first calendar and has a fill, another
    // background and a faint cell in the second.
    const Case cases[] = {
        {"1", Variant::first, "graphics/theme0", "graphics/theme0", true, 0.45},
        {"1", Variant::second, "graphics/theme5", "graphics/theme0", true, 0.45},
        {"8", Variant::second, "graphics/theme0", "graphics/theme0", true, 1},
        {"14", Variant::first, "graphics/theme2", "graphics/theme2", true, 1},
        {"17", Variant::first, "graphics/theme0", "graphics/theme5", true, 0.3},
        {"17", Variant::second, "graphics/theme5", "graphics/theme5", true, 0.3},
        {"19", Variant::first, "graphics/theme0", "graphics/theme999", true, 25 / 255.0 + 0.01},
        {"50", Variant::first, "graphics/theme0", "graphics/theme0", false, 1},
        {"50", Variant::second, "graphics/theme50", "graphics/theme999", true, 25 / 255.0 + 0.01},
        {"77", Variant::second, "graphics/theme0", "graphics/theme0", false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.theme) + (c.variant == Variant::first ? " first" : " second"));
        const legacy::LegacyLook l = legacy::legacy_look(c.theme, c.variant);
        EXPECT_EQ(l.theme.iconFolder, c.icons);
        EXPECT_EQ(l.theme.imageFolder, c.background);
        // Only the presence of a fill is compared, not its colour.
        EXPECT_EQ(l.fill.has_value(), c.fill);
        EXPECT_NEAR(l.theme.cellAlpha, c.cell_alpha, 1e-9);
    }
}

// Theme \"18\" is put together from the user's preferences, so it needs the started app; the table
// above does without one.
class LegacyIndividualTheme : public testsupport::HeadlessApp {};

TEST_F(LegacyIndividualTheme, ColoursFromTheUsersParts) {
    // The default colour 7 "0000002d": the dark cell image at 45/255 + 0.01.
    legacy::LegacyLook l = legacy::legacy_look("18", Variant::second);
    EXPECT_EQ(l.theme.cellImage, "/bg_days.png");
    EXPECT_NEAR(l.theme.cellAlpha, 45 / 255.0 + 0.01, 1e-9);
    // Eight hex digits, the last two being the alpha: 80 is 128, which gives 128 / 255 + 0.01,
    // about 0.512. The colour also moves the cells from the dark image to the other one.
    EXPECT_TRUE(core::db_insertpref(core::prefs().actuserid, "!ic7!", "ff000080"));
    // Six digits carry no alpha. It then counts as 0, and the info bar is left with the added
    // 0.01.
    EXPECT_TRUE(core::db_insertpref(core::prefs().actuserid, "!ic9!", "ffffff"));
    // The look is a value made at the time of the call, so it has to be asked for again after the
    // preferences have changed.
    l = legacy::legacy_look("18", Variant::second);
    EXPECT_EQ(l.theme.cellImage, "/bg_days_w.png");
    EXPECT_NEAR(l.theme.cellAlpha, 128 / 255.0 + 0.01, 1e-9);
    EXPECT_NEAR(l.theme.infoBarAlpha, 0.01, 1e-9);
}

TEST(LegacyValues, UnitTextsAndColourRamps) {
    // A stone has 14 pounds: 150.9 holds 10 stone, 140 pounds, and of the remaining 10.9 the
    // fraction is cut off, not rounded up to 11. The variants differ in the unit, \"lb\" or
    // \"lbs\".
    EXPECT_EQ(legacy::pounds_to_stone("150.9", Variant::second), "10 st 10 lb");
    EXPECT_EQ(legacy::pounds_to_stone("150.9", Variant::first), "10 st 10 lbs");
    // A text that is no number comes back unchanged.
    EXPECT_EQ(legacy::pounds_to_stone("heavy", Variant::second), "heavy");
    // 150 pounds are 68.04 kilograms, shown with one decimal.
    EXPECT_EQ(legacy::pounds_to_kilogram("150"), "68.0");
    // 98.6 less 32 is 66.6, and five ninths of that are 37. The second calendar writes one
    // decimal, the first two.
    EXPECT_EQ(legacy::fahrenheit_to_celsius("98.6", Variant::second), "37.0");
    EXPECT_EQ(legacy::fahrenheit_to_celsius("98.6", Variant::first), "37.00");
    EXPECT_EQ(legacy::add_zeros(2.5, 2), "2.50");
    // The days are negative. The ramp ends at -8: from there on the colour stays the same, as -30
    // shows. The alpha is not steady along the way, 255 at both ends and 200 at -4 and -7.
    const std::pair<int, platform::Rgba> ramp[] = {{-1, {207, 255, 198, 255}},
                                                   {-4, {255, 222, 90, 200}},
                                                   {-7, {255, 114, 29, 200}},
                                                   {-8, {255, 72, 16, 255}},
                                                   {-30, {255, 72, 16, 255}}};
    for (const auto& [days, colour] : ramp) {
        SCOPED_TRACE(days);
        const auto c = legacy::nextpeindays_to_RGB(days);
        // The colour is optional, and the lines below go through it.
        ASSERT_TRUE(c);
        EXPECT_EQ(c->r, colour.r);
        EXPECT_EQ(c->g, colour.g);
        EXPECT_EQ(c->b, colour.b);
        EXPECT_EQ(c->a, colour.a);
    }
    // Day 0 lies outside the ramp and has no colour.
    EXPECT_FALSE(legacy::nextpeindays_to_RGB(0));
    const auto red = legacy::hsl_to_rgb(0, 1, 0.5, 1);
    EXPECT_DOUBLE_EQ(red[0], 1);
    EXPECT_DOUBLE_EQ(red[1], 0);
    // A hue above 360 is not wrapped round: as 40 degrees it would give a red of 1, but the result
    // is 0. The alpha is passed through untouched.
    const auto out = legacy::hsl_to_rgb(400, 1, 0.5, 0.7);
    EXPECT_DOUBLE_EQ(out[0], 0);
    EXPECT_DOUBLE_EQ(out[3], 0.7);
}

class LegacyPartnerMail : public testsupport::HeadlessApp {};

TEST_F(LegacyPartnerMail, BodyForTheDiary) {
    using l10n::lg;
    // Loaded before the first body is built, and once more after the entries below, so that the
    // second body is made with the new period known.
    core::loadbasicprefs();
    // Nothing recorded: the greeting, the no-data line and the farewell.
    EXPECT_EQ(legacy::partner_mail_body(),
              "\n" + lg("lg_pn_himydear") + "\n\n\n" + lg("lg_pn_nodata") + "\t\n\n" + lg("lg_pn_havegday"));
    // A period from 2 January: ovulation predicted for the 16th, tomorrow.
    EXPECT_TRUE(core::db_insert("2026-01-02", "!sp!", "1"));
    EXPECT_TRUE(core::db_insert("2026-01-14", "!mo!", "5"));
    core::loadbasicprefs();
    const std::string body = legacy::partner_mail_body();
    // 11 January is five days before the predicted ovulation.
    EXPECT_NE(body.find("11-Jan-2026" + lg("lg_pn_myhf")), std::string::npos) << body;
    // 14 days after the start of the period on the 2nd.
    EXPECT_NE(body.find("16-Jan-2026" + lg("lg_pn_myov")), std::string::npos) << body;
    // The mood is stored as \"5\" but written as a word and a percentage, so the number in the
    // mail is not the one in the diary.
    EXPECT_NE(body.find("14-Jan-2026 : " + lg("lg_mood") + " : " + lg("lg_mood_great") + " (95%)"),
              std::string::npos)
        << body;
    // The day keeps its leading zero and the month becomes a three-letter English name.
    EXPECT_EQ(legacy::mail_date("2014-03-05"), "05-Mar-2014");
}

// Pictures of both calendars in a flat and a classic theme on a phone and
// a tablet, in English and Arabic, written to legacy-screens/ for a look.
class LegacyScreens : public testsupport::HeadlessApp {
  protected:
    // Goes past HeadlessApp::SetUp() to the core fixture, because the test starts the app itself,
    // with another device and size for each look.
    void SetUp() override { CoreFixture::SetUp(); }
};

TEST_F(LegacyScreens, BothLooksOnPhoneAndTablet) {
    struct Look {
        const char* device;
        int w, h;
        const char* theme;
        const char* lang;
    };
    // Twelve rounds in all, six looks for two calendars, each with a picture of the month and one
    // of the legend.
    const Look looks[] = {{"android", 1080, 2160, "50", "en"}, {"android", 1080, 2160, "8", "en"},
                          {"ipad", 1536, 2048, "50", "en"},    {"ipad", 1536, 2048, "2", "en"},
                          {"android", 1080, 2160, "19", "ar"}, {"android", 1080, 2160, "50", "ar"}};
    const std::filesystem::path dir = testsupport::build_folder() / "legacy-screens";
    std::filesystem::create_directories(dir);
    for (const Look& l : looks) {
        for (const char* scene : {"pelunv1", "pelunv2"}) {
            const std::string file = std::string(scene) + "-" + l.device + "-theme" + l.theme + "-" + l.lang;
            SCOPED_TRACE(file);
            // Every round gets a fresh app. The first call takes down what gtest set up for the
            // test, and gtest's own TearDown() at the end takes down the last round, so the calls
            // stay in pairs.
            TearDown();
            CoreFixture::SetUp();
            start({l.device, l.w, l.h});
            // This fixture does not derive from LegacyTest, so the preference and the time of the
            // news request that its SetUp() provides are set here.
            EXPECT_TRUE(core::db_insertpref(0, "!fs!", "0"));
            core::globals().lastinfobarnewsrequest = core::now_seconds();
            if (std::string(l.lang) == "ar") {
                // The language of the device has to be in place before setlocallanguage() is
                // called, as that is where it is taken up.
                platform::set_interface_language("ar");
                l10n::setlocallanguage();
                EXPECT_TRUE(core::db_deletepref(1, "!la!"));
            }
            // A shorter diary than the one in LegacyTest, without its symptom, ovulation and other
            // lesser entries, but with the same dates for those it keeps.
            EXPECT_TRUE(core::db_insert("2026-01-02", "!sp!", "1"));
            EXPECT_TRUE(core::db_insert("2026-01-06", "!ep!", "1"));
            EXPECT_TRUE(core::db_insert("2026-01-03", "!bf!", "60"));
            EXPECT_TRUE(core::db_insert("2026-01-08", "!tp!", "1"));
            EXPECT_TRUE(core::db_insert("2026-01-09", "!we!", "150.9"));
            EXPECT_TRUE(core::db_insert("2026-01-09", "!ba!", "98.60"));
            EXPECT_TRUE(core::db_insert("2026-01-12", "!no!", "a note"));
            EXPECT_TRUE(core::db_insert("2026-01-13", "!mo!", "68"));
            EXPECT_TRUE(core::db_insert_multisex("2026-01-12", "", "1", "0", "0", "0"));
            EXPECT_TRUE(core::db_insertpref(1, "!th!", l.theme));
            app::state().showyear = 2026;
            app::state().showmonth = 1;
            open(scene);
            ASSERT_EQ(current_scene(), scene);
            // The pictures are meant for the eye; the test itself checks no more than that they
            // could be written.
            EXPECT_TRUE(write_image(render_screen(), (dir / (file + ".png")).string(), ImageFormat::png));
            // The legend while a finger rests on the info bar.
            auto* cal = module<legacy::LegacyCalendar>(scene);
            const Bounds b = cal->info_bar()->contentBounds();
            const double x = (b.xMin + b.xMax) / 2 + 200, y = (b.yMin + b.yMax) / 2;
            Display::touch(TouchPhase::began, x, y, 9, Runtime::get().getTimer());
            // The legend has to be there directly after the touch, as no time passes between the
            // two lines.
            EXPECT_TRUE(cal->legend_shown());
            EXPECT_TRUE(
                write_image(render_screen(), (dir / (file + "-legend.png")).string(), ImageFormat::png));
            // The clock stands still, so the end of the touch is given a time 10 ms later by hand.
            // The legend must go with the lifting of the finger, again without a frame in between.
            Display::touch(TouchPhase::ended, x, y, 9, Runtime::get().getTimer() + 10);
            EXPECT_FALSE(cal->legend_shown());
            // A look in English sets no language of its own, so Arabic must not remain for the
            // rounds and tests that follow.
            platform::set_interface_language("");
        }
    }
}

// The reports in the request log show the order in which the networks were tried. They are written
// while the calendar is being built, since a calendar counts as already shown, so no time has to
// pass before reading them.
TEST_F(LegacyTest, ARotationRowIsSteppedOverBeforeTheConfiguredNetwork) {
    ads::AdGlobals& g = ads::globals();
    g.interstitial = "600";
    g.intadtype = "10";
    g.sendapplovinreport = "1";
    app::state().appstarttimestamp = core::now_seconds() - 100;
    app::state().hasShownPelunScene = true;
    network::set_server_base_url("https://counter.invalid");
    ads::adManager::setInterstitialTable(4); // "mediabrix", "facebook"
    ads::adManager::resetInterstitialCount();
    EXPECT_TRUE(core::db_insertpref(0, "!ri!",
                                    core::number_text(static_cast<long long>(core::now_seconds() - 36060))));
    network::clear_request_log();
    open("pelunv1");
    std::vector<std::string> codes;
    for (const std::string& line : network::request_log()) {
        const auto at = line.find("&fs=");
        // Cuts out the value after `&fs=` up to the next ampersand; the 4 is the length of that
        // prefix. At the end of a line find() gives npos, the length becomes very large and
        // substr() takes all that is left.
        if (line.find("fullscreencount") != std::string::npos && at != std::string::npos)
            codes.push_back(line.substr(at + 4, line.find('&', at + 4) - at - 4));
    }
    // The three reports with 99 come from the steps through the row; the configured network
    // follows last with 6. The comparison covers the order and the number of reports.
    EXPECT_EQ(codes, (std::vector<std::string>{"99", "99", "99", "6"}));
    EXPECT_EQ(ads::adManager::interstitialCursor(), 0);
}

TEST_F(LegacyTest, TheThemeNoticeShowsOncePerUser) {
    core::globals().derirUIAvailable = true;
    ads::globals().interstitial = "0";
    open("pelun");
    // Counted from here on, so that alerts which are already up do not disturb the test.
    const std::size_t before = native::alerts().size();
    legacy::fullscreen::do_fullscreenad_v2({});
    ASSERT_EQ(native::alerts().size(), before + 1);
    EXPECT_EQ(
        native::alerts().back().message,
        "Welcome to the new Pelun X theme. If you prefer your old theme you can change back in settings.");
    // The mark is stored as soon as the notice is up, before it is answered, so a user who leaves
    // the app at this point does not see it again.
    EXPECT_EQ(core::db_getvaluepref(core::prefs().actuserid, "!sNTA!", ""), "1");
    native::answerAlert(1);
    legacy::fullscreen::do_fullscreenad_v2({});
    // The answer has taken the first notice away and the second call has added none, so the number
    // is back where it began.
    EXPECT_EQ(native::alerts().size(), before);
}

// The badge shows the difference of the two versions, 5 - 3 = 2. A read version ahead of the
// current one gives no badge and is set back to the current one.
TEST_F(LegacyTest, TheCommunityBadgeCountsTheUnreadVersions) {
    app::RunState& s = app::state();
    s.lastReadSubscVersion = "3";
    s.currentSubscVersion = "5";
    open("pelunv2");
    EXPECT_TRUE(find_object("community badge"));
    EXPECT_TRUE(find_text("2"));
    s.lastReadSubscVersion = "6";
    open("pelunv2");
    EXPECT_FALSE(find_object("community badge"));
    // Brought down from 6 to 5 in the state and in the stored preference. If it stayed at 6, a
    // coming version 6 would not count as unread.
    EXPECT_EQ(s.lastReadSubscVersion, "5");
    EXPECT_EQ(core::db_getvaluepref(0, "!lastsubver!", ""), "5");
}

TEST_F(LegacyTest, FlatDetailTextsAreCutWithoutSplittingACharacter) {
    theme("50");
    EXPECT_TRUE(core::db_insertpref(1, "!spb!", "1"));
    // Nineteen bytes: "a" and nine "Ü"; a cut after twelve bytes would run
    // through the sixth "Ü".
    const std::string u = "\xC3\x9C";
    // The database gets the whole note; the cut is made for the items of the detail bar only.
    EXPECT_TRUE(core::db_insert("2026-01-12", "!no!", "a" + u + u + u + u + u + u + u + u + u));
    show(2026, 1);
    open("pelunv2");
    // The blanks before the 1st are added to the date, as in the test of the day tap.
    const int cday = 12 + core::blank_days(std::to_string(calendar::weekday_of(2026, 1, 1)));
    const Point p = v2_cell(cday);
    press(p.x, p.y, 100);
    advance(20);
    ASSERT_NE(v2()->detail_bar(), nullptr);
    std::string note;
    for (const calendar::DetailItem& item : v2()->detail_bar()->items())
        if (item.kind == "note")
            note = item.text;
    // What is left is \"a\" and five characters of two bytes, 11 bytes in all. The sixth would
    // need bytes 12 and 13, so it is dropped as a whole.
    EXPECT_EQ(note, "a" + u + u + u + u + u + "...");
}

TEST_F(LegacyTest, ThePreviewEndsWithTheFirstTouchAndRestoresTheTheme) {
    app::RunState& s = app::state();
    for (const char* scene : {"pelunv1", "pelunv2"}) {
        SCOPED_TRACE(scene);
        // Set again in each round, because the round before ended with theme \"8\" restored.
        theme("18");
        s.showpreview = "1";
        s.showpreviewoldtheme = "8";
        show(2026, 1);
        open(scene);
        EXPECT_TRUE(module<legacy::LegacyCalendar>(scene)->preview_running());
        // The request is used up when the calendar opens, so opening it again would not start
        // another preview.
        EXPECT_EQ(s.showpreview, "0");
        // Any place will do: the touch ends the preview and is not taken as a press on what lies
        // under it.
        press(300, 500);
        advance(600);
        EXPECT_EQ(current_scene(), "pelun-colorparts");
        // The old theme has to be back in both places, in the loaded preferences that the scenes
        // use and in the stored one that the next start reads.
        EXPECT_EQ(core::prefs().acttheme, "8");
        EXPECT_EQ(core::db_getvaluepref(core::prefs().actuserid, "!th!", ""), "8");
    }
}

// Everything from LegacyTest on another device, for the turn to the year overview.
class LegacyIphoneTest : public LegacyTest {
  protected:
    testsupport::AppOptions options() const override {
        testsupport::AppOptions o = LegacyTest::options();
        o.device = "iphone";
        return o;
    }
};

TEST_F(LegacyIphoneTest, TurningTheDeviceOpensTheYearOverview) {
    for (const char* scene : {"pelunv1", "pelunv2"}) {
        SCOPED_TRACE(scene);
        show(2026, 1);
        open(scene);
        Runtime::get().dispatch(Event{"orientation", {{"type", "landscapeLeft"}}});
        advance(600);
        EXPECT_EQ(current_scene(), "pelun-landscape");
        // The overview takes its year from the month that the calendar was showing.
        EXPECT_EQ(app::state().showyear_land, 2026);

        // Also a turn in the frame in which the calendar opens, whose change
        // to the overview falls inside the change that brings it in.
        open("pelun");
        app::director().changeScene(scene);
        // A single frame, so that the turn arrives while the calendar is still coming in; the view
        // is checked at the end because two changes overlap here.
        advance(Runtime::frame_ms);
        Runtime::get().dispatch(Event{"orientation", {{"type", "landscapeLeft"}}});
        advance(600);
        EXPECT_EQ(current_scene(), "pelun-landscape");
        EXPECT_TRUE(app::director().current_view());
    }
}

TEST_F(LegacyTest, TheThemeScreenshotIsTakenOfTheFinishedMonth) {
    for (const char* scene : {"pelunv1", "pelunv2"}) {
        SCOPED_TRACE(scene);
        theme("8");
        // Runs through three values: \"1\" asks for the picture, the calendar sets \"2\" when it
        // has taken it, and \"0\" ends the mode.
        app::state().dothemescreenshot = "1";
        // Waits 50 ms only, because the calendar leaves for `pelun-themes` by itself after the
        // picture and has to be caught while it is still there.
        open(scene, 50);
        // No full-screen check runs in this mode.
        auto* cal = module<legacy::LegacyCalendar>(scene);
        ASSERT_NE(cal, nullptr);
        EXPECT_EQ(cal->fullscreen_checks(), 0);
        advance(600);
        EXPECT_EQ(app::state().dothemescreenshot, "2");
        EXPECT_TRUE(
            std::filesystem::exists(std::filesystem::path(documents()) / "Images" / "screenshot.jpg"));
        EXPECT_EQ(current_scene(), "pelun-themes");
        // Ends the mode, in which a calendar takes a picture and moves on instead of staying open.
        app::state().dothemescreenshot = "0";
    }
}
