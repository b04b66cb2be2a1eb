/*
 * The year overview in landscape and the month and year chooser of the
 * calendar, run headless in this process on a virtual clock with a real
 * diary: which months, days and marks the overview draws, the way there
 * and back by turning the device, the year change in its title bar, the
 * lock screen on resume; the years of the chooser, what each of its buttons
 * does to the shown month, and the follow pointer. Screenshots of both
 * looks on a phone and a tablet go to calendar-screens/ in the build folder;
 * those of the chooser are compared with the golden pictures beside this
 * file (PELUN_UPDATE_GOLDEN=1 writes them anew).
 */
#include "calendar_fixture.h"

#include "app/director.h"
#include "app/services.h"
#include "app/state.h"
#include "calendar/chooser.h"
#include "calendar/landscape.h"
#include "calendar/pelun.h"
#include "core/cycle.h"
#include "core/dates.h"
#include "core/db.h"
#include "core/prefs.h"
#include "core/state.h"
#include "core/text.h"
#include "l10n/languages.h"
#include "l10n/optionlists.h"
#include "platform/backends/input.h"
#include "platform/device/profile.h"
#include "platform/display/display.h"
#include "platform/native/native.h"
#include "platform/net/http.h"
#include "platform/render/render.h"
#include "platform/runtime/runtime.h"
#include "support/golden.h"
#include "support/headless_app.h"
#include "support/shell_stub.h"
#include "support/temp_folder.h"
#include "ui/tableview.h"
#include "ui/touchblocker.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;
using namespace platform;
using calendar::YearMark;

namespace {

constexpr double k_start = 1768467600; // 2026-01-15 10:00 in Berlin

// Each test begins on the iphone8 profile, where turning the device on its side opens the
// overview; a test that needs another device calls restart() first and sets the theme, the shown
// month and the diary afterwards. Of the helpers, open(), turn() and shot() run the virtual clock
// for 600 ms themselves, while tap() leaves it standing, so a test that expects a new scene after
// a tap has to advance it.
class YearChooserTest : public calendartest::CalendarFixture {
  protected:
    // CoreFixture's SetUp is called by name, so a SetUp in a class between that one and this would
    // not run. The device is started by start() instead, which restart() shares.
    void SetUp() override {
        CoreFixture::SetUp();
        start("iphone8");
    }
    // The profile must be a name that find_profile knows, because its result is dereferenced at
    // once. The two state values are written after the app has been started with that profile.
    void start(const std::string& profile) {
        HeadlessApp::start({profile});
        const DeviceProfile& dev = *find_profile(profile);
        app::RunState& s = app::state();
        s.androidbackbutton = profile == "android" ? 1 : 0;
        // The factor compares the height to width ratio of the screen with 1.333: a 4:3 tablet
        // gives about 1, a screen twice as high as wide gives 1.333 / 2 = 0.6665.
        s.unStretchScale = 1.333 / (double(dev.pixelHeight) / dev.pixelWidth);
    }
    // Ends the running app and builds a new one inside the same test. The TearDown here closes the
    // preceding SetUp, and the one gtest calls after the test closes the last, so the pairs stay
    // balanced however often a loop restarts.
    void restart(const std::string& profile) {
        TearDown();
        CoreFixture::SetUp();
        start(profile);
    }

    // The 600 ms of virtual time let the scene change end before the name is checked. A failed
    // ASSERT leaves only this helper, not the calling test, so tests that go on to use the scene's
    // objects check those again.
    void open(const std::string& scene) {
        app::director().changeScene(scene);
        Runtime::get().advance(600);
        ASSERT_EQ(app::director().getCurrScene(), scene);
    }
    // Null if the module is missing or of another type. Tests ask for it anew at each use instead
    // of keeping the pointer, since scene changes come between the uses.
    calendar::LandscapeScene* overview() {
        return dynamic_cast<calendar::LandscapeScene*>(app::director().module("pelun-landscape"));
    }
    std::string scene() { return app::director().getCurrScene(); }

    // Both phases carry the same touch id, 7, which makes them one touch. The 30 ms between them
    // exist only in the time stamps; the clock itself does not move.
    static void tap(double x, double y) {
        const double t = Runtime::get().getTimer();
        Display::touch(TouchPhase::began, x, y, 7, t);
        Display::touch(TouchPhase::ended, x, y, 7, t + 30);
    }
    // A null object is reported as a failure and no tap is sent, but the calling test carries on
    // after it.
    static void tap_centre(const ObjectPtr& obj) {
        ASSERT_NE(obj, nullptr);
        const Bounds b = obj->contentBounds();
        tap((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
    }
    // A screen point of a place given in the overview's turned units.
    Point screen_of(double tx, double ty) { return overview()->view()->localToContent(tx, ty); }
    // For a turn that is allowed to finish. Tests that need the device to turn in the middle of a
    // scene change call rotate_screen() and advance single frames instead.
    void turn(const std::string& orientation) {
        rotate_screen(orientation);
        Runtime::get().advance(600);
    }

    // Waits 600 ms so that running transitions are over, then both saves the picture and returns
    // it, so a caller can compare the very pixels that were written.
    Pixmap shot(const std::string& file) {
        Runtime::get().advance(600);
        Pixmap p = render_screen();
        EXPECT_TRUE(write_image(p, (out_dir() / file).string(), ImageFormat::png));
        return p;
    }

    // A small diary: two recorded periods in November and December 2025,
    // the older flags and test results around the first, and intercourse.
    void fixture_diary() {
        // This start and the one on 1 December are 28 days apart. The dates expected of the
        // predictions are counted from that distance, so moving either row changes them.
        EXPECT_TRUE(core::db_insert("2025-11-03", "!sp!", "1"));
        EXPECT_TRUE(core::db_insert("2025-11-07", "!ep!", "1"));
        EXPECT_TRUE(core::db_insert("2025-11-12", "!hs!", ""));
        // The three values of this flag lead to three different marks: empty to ovulation, "1" to
        // highly fertile, "2" to none.
        EXPECT_TRUE(core::db_insert("2025-11-15", "!ov!", ""));
        EXPECT_TRUE(core::db_insert("2025-11-16", "!ov!", "1"));
        EXPECT_TRUE(core::db_insert("2025-11-17", "!ov!", "2"));
        // Shares its day with the negative test above, to show which of the two entries decides
        // the mark. The entry on the 20th stands alone and does colour its day.
        EXPECT_TRUE(core::db_insert_multisex("2025-11-17", "", "1", "0", "0", "0"));
        EXPECT_TRUE(core::db_insert_multisex("2025-11-20", "", "0", "0", "0", "0"));
        // The latest start in this diary, and so the one the predictions count from, unless a test
        // adds a later one.
        EXPECT_TRUE(core::db_insert("2025-12-01", "!sp!", "1"));
        EXPECT_TRUE(core::db_insert("2025-12-05", "!ep!", "1"));
    }
};

const calendar::YearDay* day_of(const std::vector<calendar::YearMonth>& months, int month, int day) {
    // Months count from 1 while the vector counts from 0. A month outside the list, or a day the
    // month does not have, gives null. The pointer returned leads into the caller's vector, which
    // must therefore be kept in a variable for as long as the day is used.
    if (month < 1 || month > int(months.size()))
        return nullptr;
    for (const auto& d : months[month - 1].days)
        if (d.day == day)
            return &d;
    return nullptr;
}

// The texts of the named objects in a group, in drawing order.
std::vector<std::string> texts_named(const Group& g, const std::string& name) {
    // Looks only at the direct children, whose numbers run from 1 to numChildren(). An object that
    // has the name but is not a text is passed over.
    std::vector<std::string> out;
    for (int i = 1; i <= g.numChildren(); ++i) {
        ObjectPtr c = g.child(i);
        if (c->name == name)
            if (auto t = std::dynamic_pointer_cast<TextObject>(c))
                out.push_back(t->text());
    }
    return out;
}

// Gives null when the view is not a group, which the loop condition catches, or when no child has
// the name. The whole name is compared, so "month 1" does not find "month 12".
GroupPtr month_group(const ObjectPtr& view, int month) {
    auto g = std::dynamic_pointer_cast<Group>(view);
    for (int i = 1; g && i <= g->numChildren(); ++i)
        if (g->child(i)->name == "month " + std::to_string(month))
            return std::dynamic_pointer_cast<Group>(g->child(i));
    return nullptr;
}

} // namespace

// ---- The overview's months and marks -------------------------------------------------

TEST_F(YearChooserTest, YearHasTwelveMonthsWithTheirDaysAndBlanks) {
    // The blanks are the empty cells before the 1st. With 1 January 2026 on a Thursday, a week
    // from Monday ("1") leaves 3 cells, one from Sunday ("0") 4, and one from Saturday ("6") 5.
    // The years 2000 and 2100 test the century rule: February has 29 days in the first and 28 in
    // the second.
    struct Case {
        int year;
        const char* startwkday;
        int month, days, blanks;
    };
    // 2026-01-01 is a Thursday, 2026-02-01 a Sunday, 2024-02-01 a Thursday.
    const Case cases[] = {
        {2026, "1", 1, 31, 3}, {2026, "1", 2, 28, 6}, {2026, "0", 1, 31, 4}, {2026, "0", 2, 28, 0},
        {2024, "1", 2, 29, 3}, {2100, "1", 2, 28, 0}, {2000, "1", 2, 29, 1}, {2026, "6", 1, 31, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.year) + "-" + std::to_string(c.month) + " start " + c.startwkday);
        // Has to be set before the year is described, since the columns depend on it.
        core::prefs().startwkday = c.startwkday;
        const auto months = calendar::describe_year(c.year, calendar::year_context(true));
        ASSERT_EQ(months.size(), 12u);
        const auto& m = months[c.month - 1];
        EXPECT_EQ(m.month, c.month);
        EXPECT_EQ(m.blanks, c.blanks);
        ASSERT_EQ(int(m.days.size()), c.days);
        EXPECT_EQ(m.days.front().column, c.blanks + 1);
        EXPECT_EQ(m.days.front().row, 1);
        const auto& last = m.days.back();
        // Turns row and column back into a running cell number. January 2026 from Monday has 3 +
        // 31 = 34 cells, so the 31st lies in row 5, column 6: 4 * 7 + 6 = 34.
        EXPECT_EQ((last.row - 1) * 7 + last.column, c.blanks + c.days);
        // Six rows are enough for the longest case: 6 blanks and 31 days fill 37 cells, which end
        // in the sixth row.
        EXPECT_LE(last.row, 6);
    }
}

TEST_F(YearChooserTest, DaysTakeTheirRecordedAndPredictedMarks) {
    fixture_diary();
    core::loadbasicprefs();
    // The look is part of each case because it changes the result: the intercourse entry of 20
    // November is marked with theme 50 and not in the classic look.
    struct Case {
        const char* old_predicts;
        bool theme50;
        int year, month, day;
        YearMark mark;
    };
    // With a cycle of 28 days from 1 December the next starts fall on 29 December and 26 January,
    // and ovulation on 15 December, 14 days after the start. Counted backwards the same cycle puts
    // a start on 3 November and ovulation on the 17th, which is what the last two cases see.
    const Case cases[] = {
        // Past predictions off: before the last start only what is recorded.
        {"0", true, 2025, 11, 3, YearMark::period_start},
        {"0", true, 2025, 11, 5, YearMark::in_period},
        {"0", true, 2025, 11, 7, YearMark::period_end},
        {"0", true, 2025, 11, 12, YearMark::old_intercourse},
        {"0", true, 2025, 11, 15, YearMark::ovulation},
        {"0", true, 2025, 11, 16, YearMark::highly_fertile},
        // A negative test ends the search: the intercourse entry of that day
        // does not colour it.
        {"0", true, 2025, 11, 17, YearMark::none},
        {"0", true, 2025, 11, 20, YearMark::intercourse},
        {"0", false, 2025, 11, 20, YearMark::none},
        {"0", true, 2025, 11, 21, YearMark::none},
        // From the last start (1 December, cycle 28) the predictions.
        {"0", true, 2025, 12, 10, YearMark::predicted_fertile},
        {"0", true, 2025, 12, 15, YearMark::predicted_ovulation},
        {"0", true, 2025, 12, 29, YearMark::predicted_period},
        {"0", true, 2026, 1, 26, YearMark::predicted_period},
        {"0", false, 2026, 1, 26, YearMark::predicted_period},
        // Past predictions on: a recorded start that falls on a predicted
        // period shows the prediction.
        {"1", true, 2025, 11, 3, YearMark::predicted_period},
        {"1", true, 2025, 11, 17, YearMark::predicted_ovulation},
    };
    for (const Case& c : cases) {
        const std::string key = core::date_to_string(c.year, c.month, c.day);
        SCOPED_TRACE(key + " showoldpredicts " + c.old_predicts + (c.theme50 ? " theme 50" : " classic"));
        core::prefs().showoldpredicts = c.old_predicts;
        // Built after the preference of the case is set. The last start must come out the same
        // whether past predictions are on or off.
        const auto ctx = calendar::year_context(c.theme50);
        EXPECT_EQ(ctx.last_start, "2025-12-01");
        const auto months = calendar::describe_year(c.year, ctx);
        const calendar::YearDay* d = day_of(months, c.month, c.day);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->key, key);
        EXPECT_EQ(d->mark, c.mark);
    }
    // The predicted days agree with the core's classes.
    core::prefs().showoldpredicts = "0";
    const auto ctx = calendar::year_context(true);
    const auto year2026 = calendar::describe_year(2026, ctx);
    // Index 1 is February 2026, a month without any diary entry, so its marks come from prediction
    // alone.
    for (const auto& d : year2026[1].days) {
        SCOPED_TRACE(d.key);
        const std::string cls = core::calc_actdaywhat(ctx.last_start, d.key, 0, ctx.last_real_start);
        // Two of the core's classes, ppe and ppr, share one mark here, and every class not named
        // in this chain counts as no mark.
        const YearMark want = cls == "ppe" || cls == "ppr" ? YearMark::predicted_period
                              : cls == "pov"               ? YearMark::predicted_ovulation
                              : cls == "pfe"               ? YearMark::predicted_fertile
                                                           : YearMark::none;
        EXPECT_EQ(d.mark, want);
    }
}

TEST_F(YearChooserTest, TheYearReadAtOnceGivesTheMarksOfTheDayQueries) {
    // Marks that meet the edge cases of the day queries: a period across
    // the turn of the year, a start and an end on one day, an end without a
    // start, a start without an end, a pregnancy with its end and one
    // without, and flags of every kind.
    fixture_diary();
    // The periods across New Year lie between 2024 and 2025 and between 2025 and 2026, so each is
    // seen from both of its years. 10 February 2025 holds a start and an end; 20 June 2025 holds
    // the end of a pregnancy and the start of a period. The pregnancy of 1 March 2026 has no end.
    const std::pair<const char*, const char*> rows[] = {
        {"2024-12-29", "!sp!"}, {"2025-01-02", "!ep!"}, {"2025-02-10", "!sp!"}, {"2025-02-10", "!ep!"},
        {"2025-03-05", "!ep!"}, {"2025-04-01", "!sp!"}, {"2025-05-02", "!pr!"}, {"2025-06-20", "!pe!"},
        {"2025-06-20", "!sp!"}, {"2025-06-24", "!ep!"}, {"2026-03-01", "!pr!"}, {"2025-07-04", "!hs!"},
        {"2024-07-05", "!hs!"}, {"2025-12-31", "!sp!"}, {"2026-01-03", "!ep!"}};
    for (const auto& [day, kind] : rows)
        EXPECT_TRUE(core::db_insert(day, kind, ""));
    EXPECT_TRUE(core::db_insert("2025-08-08", "!ov!", "1"));
    // A value that the small diary does not use, on a day that also has an intercourse entry: both
    // ways of finding the mark must treat the pair alike.
    EXPECT_TRUE(core::db_insert("2025-08-09", "!ov!", "7"));
    EXPECT_TRUE(core::db_insert_multisex("2025-08-09", "", "1", "0", "0", "0"));
    EXPECT_TRUE(core::db_insert_multisex("2024-01-09", "", "1", "0", "0", "0"));
    core::loadbasicprefs();
    // Twelve rounds: past predictions off and on, both looks, three years. The context is made
    // anew in each round, after the preference has been set.
    for (const char* old : {"0", "1"})
        for (bool theme50 : {true, false})
            for (int year : {2024, 2025, 2026}) {
                SCOPED_TRACE(std::string("showoldpredicts ") + old + (theme50 ? " theme 50 " : " classic ") +
                             std::to_string(year));
                core::prefs().showoldpredicts = old;
                const auto ctx = calendar::year_context(theme50);
                int marked = 0;
                for (const auto& m : calendar::describe_year(year, ctx))
                    for (const auto& d : m.days) {
                        SCOPED_TRACE(d.key);
                        // describe_year works out a whole year, year_mark a single day. The
                        // expected value is computed rather than written down, so this shows that
                        // the two agree, while the table in the test before it fixes what the
                        // marks should be.
                        EXPECT_EQ(d.mark, calendar::year_mark(d.key, ctx));
                        marked += d.mark != YearMark::none;
                    }
                // Without this the comparison would also pass if both ways gave no mark for every
                // day.
                EXPECT_GT(marked, 0);
            }
}

TEST_F(YearChooserTest, WithoutAStartOnlyRecordedFlagsColourAndAPregnancyStopsPredictions) {
    EXPECT_TRUE(core::db_insert("2025-06-10", "!hs!", ""));
    core::loadbasicprefs();
    auto months = calendar::describe_year(2025, calendar::year_context(true));
    // Goes through the whole year, not only June: as no start is recorded, there is nothing to
    // predict from and every other day must stay without a mark.
    for (const auto& m : months)
        for (const auto& d : m.days) {
            SCOPED_TRACE(d.key);
            EXPECT_EQ(d.mark, d.key == "2025-06-10" ? YearMark::old_intercourse : YearMark::none);
        }
    EXPECT_TRUE(core::db_insert("2025-05-01", "!sp!", "1"));
    EXPECT_TRUE(core::db_insert("2025-05-20", "!pr!", "1"));
    // Repeated after the new rows, and the context is built again as well, because the months
    // above describe the diary without a start.
    core::loadbasicprefs();
    months = calendar::describe_year(2025, calendar::year_context(true));
    // Inside the pregnancy nothing is predicted.
    for (int day = 1; day <= 30; ++day) {
        SCOPED_TRACE(day);
        // September lies four months after the recorded pregnancy, which has no end. All 30 days
        // exist in it, so day_of cannot return null here. Only the predicted period is ruled out;
        // other marks are not checked.
        EXPECT_NE(day_of(months, 9, day)->mark, YearMark::predicted_period);
    }
}

// ---- The overview on screen --------------------------------------------------------

TEST_F(YearChooserTest, TurningToLandscapeShowsTheYearAndBackTheSameMonth) {
    fixture_diary();
    set_theme("50");
    // A month other than today's, January 2026, so that a return to today could not be mistaken
    // for a return to the shown month.
    app::state().showyear = 2025;
    app::state().showmonth = 3;
    open("pelun");
    turn("landscapeLeft");
    ASSERT_EQ(scene(), "pelun-landscape");
    ASSERT_NE(overview(), nullptr);
    EXPECT_EQ(app::state().showyear_land, 2025);
    EXPECT_EQ(overview()->shown_year(), 2025);
    EXPECT_EQ(overview()->months().size(), 12u);
    // No delayed turn may be left waiting once the overview is there.
    EXPECT_FALSE(app::state().orientationTimer.has_value());

    struct Step {
        double tx, ty; // turned units
        int year;
    };
    const double H = app::state()._H;
    // The steps build on one another: from 2025 the year goes to 2026, 2027, back to 2026, stays,
    // and ends at 2025. The last one taps 5 units left of the middle, to show that the bar is
    // divided at H / 2.
    const Step steps[] = {
        {H - 100, 50, 2026},  // next-year half of the bar
        {H - 100, 140, 2027}, // still within one and a half bars
        {100, 50, 2026},      // previous-year half
        {H - 100, 400, 2026}, // below the bar: nothing
        {H / 2 - 5, 20, 2025},
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(std::to_string(st.tx) + "," + std::to_string(st.ty));
        // The steps are in the turned units of the overview, whereas touches are sent in screen
        // units, so each place has to be converted.
        const Point p = screen_of(st.tx, st.ty);
        tap(p.x, p.y);
        Runtime::get().advance(600);
        ASSERT_EQ(scene(), "pelun-landscape");
        EXPECT_EQ(overview()->shown_year(), st.year);
    }
    // The overview never changes the calendar's month.
    turn("portrait");
    ASSERT_EQ(scene(), "pelun");
    EXPECT_EQ(app::state().showyear, 2025);
    EXPECT_EQ(app::state().showmonth, 3);
    // Entry 2 of the month pages is the one that holds the shown month. Checking it as well as the
    // state shows that the calendar was really drawn for March.
    EXPECT_EQ(calendar()->monthPages().at(2).month, 3);
    EXPECT_EQ(calendar()->monthPages().at(2).year, 2025);
}

TEST_F(YearChooserTest, ATurnWhileAScreenOpensCountsWhenTheChangeHasEnded) {
    // The device turns in the frame in which the calendar (or the overview)
    // comes in, as after the back arrow of the settings hub: the change
    // that brings it in would drop the change of the turn.
    set_theme("50");
    struct Case {
        const char* label;
        app::SceneEffect effect;
    };
    const Case cases[] = {{"no effect", app::SceneEffect::none}, {"a slide", app::SceneEffect::moveFromLeft}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        open("pelun-prefs");
        app::director().changeScene({"pelun", c.effect});
        // One frame only, so the turn that follows arrives while the scene is still coming in. A
        // longer wait would let the change end first and test nothing new.
        Runtime::get().advance(Runtime::frame_ms);
        turn("landscapeLeft");
        ASSERT_EQ(scene(), "pelun-landscape");
        ASSERT_NE(overview(), nullptr);
        EXPECT_TRUE(overview()->view());
        // Back upright in the frame in which the overview comes in.
        rotate_screen("portrait");
        // Together with the line above it the device goes upright and on its side again, so it
        // lies in landscape when the overview is opened next and the turn upright after that is a
        // real change.
        turn("landscapeRight");
        app::director().changeScene({"pelun-landscape", c.effect});
        Runtime::get().advance(Runtime::frame_ms);
        turn("portrait");
        ASSERT_EQ(scene(), "pelun");
        ASSERT_NE(calendar(), nullptr);
        EXPECT_TRUE(calendar()->view());
        // A turn there and back within the change leaves the calendar as it is.
        app::director().changeScene({"pelun", c.effect});
        Runtime::get().advance(Runtime::frame_ms);
        rotate_screen("landscapeLeft");
        Runtime::get().advance(Runtime::frame_ms);
        // The device ends as it was before the change began, so once everything has settled no
        // overview may appear.
        turn("portrait");
        EXPECT_EQ(scene(), "pelun");
        ASSERT_NE(calendar(), nullptr);
        EXPECT_TRUE(calendar()->view());
    }
}

// Covers the other two orientations: landscapeRight opens the overview just like landscapeLeft,
// and upside down counts as upright. The year picked in the overview, 2027, must not carry over to
// the calendar, which stays at 2026.
TEST_F(YearChooserTest, LandscapeRightAndUpsideDown) {
    set_theme("2");
    open("pelun");
    turn("landscapeRight");
    ASSERT_EQ(scene(), "pelun-landscape");
    const Point p = screen_of(app::state()._H - 60, 40);
    tap(p.x, p.y);
    Runtime::get().advance(600);
    EXPECT_EQ(overview()->shown_year(), 2027);
    turn("portraitUpsideDown");
    EXPECT_EQ(scene(), "pelun");
    EXPECT_EQ(app::state().showyear, 2026);
}

// The same turn that opens the overview on the iPhone leaves the scene alone under the android
// profile.
TEST_F(YearChooserTest, OnAndroidTheCalendarStaysInLandscape) {
    restart("android");
    open("pelun");
    turn("landscapeLeft");
    EXPECT_EQ(scene(), "pelun");
}

TEST_F(YearChooserTest, MondayFirstWeekdayInitialsAndTodayMark) {
    core::prefs().startwkday = "1";
    set_theme("50");
    open("pelun");
    turn("landscapeLeft");
    ASSERT_NE(overview(), nullptr);
    // The weekday list begins with Sunday and is counted from 1, so entry 2 is Monday. Taking one
    // byte is enough here as long as the name begins with a one-byte character; longer ones have
    // their own test below.
    const std::string monday = l10n::lg_entry("lg_wkdays", 2).substr(0, 1);
    for (int m = 1; m <= 12; ++m) {
        SCOPED_TRACE(m);
        GroupPtr g = month_group(overview()->view(), m);
        ASSERT_NE(g, nullptr);
        const auto initials = texts_named(*g, "weekday");
        ASSERT_EQ(initials.size(), 7u);
        EXPECT_EQ(initials.front(), monday);
        // The 1st stands in the first column exactly when it is a Monday, so both sides are
        // compared as truth values for each month.
        EXPECT_EQ(overview()->months()[m - 1].days.front().column == 1,
                  calendar::weekday_of(2026, m, 1) == 1);
        const auto days = texts_named(*g, "day");
        EXPECT_EQ(int(days.size()), core::get_days_in_month(m, 2026));
        int today_marks = 0;
        for (int i = 1; i <= g->numChildren(); ++i)
            today_marks += g->child(i)->name == "today";
        // The clock stands in January 2026, the year shown, so one mark is expected in that month
        // and none in the other eleven.
        EXPECT_EQ(today_marks, m == 1 ? 1 : 0);
    }
}

TEST_F(YearChooserTest, WeekdayInitialsAreWholeCharacters) {
    set_theme("50");
    open("pelun");
    turn("landscapeLeft");
    // A language whose weekday names begin with characters of several bytes.
    l10n::language_texts().lists["lg_wkdays"] = {"Вс", "Пн", "Вт", "Ср", "Чт", "Пт", "Сб"};
    app::state().showyear_land = 2026;
    // The overview is already the current scene, so it is opened with the reload mark to be built
    // again with the replaced weekday names.
    app::director().changeScene({"pelun-landscape", app::SceneEffect::none, app::SceneMark::reload});
    Runtime::get().advance(600);
    GroupPtr g = month_group(overview()->view(), 1);
    ASSERT_NE(g, nullptr);
    const auto initials = texts_named(*g, "weekday");
    ASSERT_EQ(initials.size(), 7u);
    // This letter takes two bytes in UTF-8. A cut after the first byte would leave half a
    // character and fail the comparison.
    EXPECT_EQ(initials.front(), "П");
}

TEST_F(YearChooserTest, ResumeWithThePasscodeRuleShowsOnlyTheLockScreen) {
    store_passcode();
    app::register_placeholders({"pelun-getpassword"});
    open("pelun");
    turn("landscapeLeft");
    ASSERT_EQ(scene(), "pelun-landscape");
    away_for(61);
    Runtime::get().advance(600);
    EXPECT_EQ(scene(), "pelun-getpassword");
    // Turning the device upright no longer reaches the overview.
    turn("portrait");
    EXPECT_EQ(scene(), "pelun-getpassword");
    app::unregister_module("pelun-getpassword");
}

TEST_F(YearChooserTest, SuspendRunsTheExitWork) {
    int exit_work = 0;
    // The stub calls this function in place of the real exit work. It refers to the local counter,
    // so the event has to be dispatched while the test is still running.
    testsupport::shell_stub().on.dowhenappexit = [&] { ++exit_work; };
    open("pelun");
    turn("landscapeLeft");
    Runtime::get().dispatch(Event{"system", Json{{"type", "applicationSuspend"}}});
    // Exactly once, although the calendar was opened before the overview and both scenes have been
    // active.
    EXPECT_EQ(exit_work, 1);
}

TEST_F(YearChooserTest, ScreenshotsOfTheOverview) {
    struct Look {
        const char* profile;
        const char* theme;
        const char* orientation;
        const char* file;
    };
    const Look looks[] = {{"android", "50", "landscapeLeft", "landscape-phone-theme50.png"},
                          {"android", "2", "landscapeLeft", "landscape-phone-theme2.png"},
                          {"ipad", "50", "landscapeRight", "landscape-tablet-theme50.png"},
                          {"ipad", "19", "landscapeLeft", "landscape-tablet-theme19.png"}};
    for (const Look& l : looks) {
        SCOPED_TRACE(l.file);
        restart(l.profile);
        fixture_diary();
        // Adds a recorded start to the year in the picture, which the small diary, ending in
        // December 2025, does not have. It also becomes the last start.
        EXPECT_TRUE(core::db_insert("2026-01-06", "!sp!", "1"));
        set_theme(l.theme);
        open("pelun");
        // Android keeps the calendar upright; the overview is opened directly.
        rotate_screen(l.orientation);
        // Normally filled when a turn leads from the calendar to the overview. Here the scene is
        // opened directly, so the year is set by hand.
        app::state().showyear_land = 2026;
        app::director().changeScene("pelun-landscape");
        Runtime::get().advance(600);
        ASSERT_EQ(scene(), "pelun-landscape");
        shot(l.file);
    }
}

// ---- The chooser ------------------------------------------------------------------

TEST_F(YearChooserTest, YearWheelReachesTodayAndTheNextYear) {
    struct Case {
        int today;
        int last;
    };
    // The list ends with the year after today's but never before 2025: 2020 and 2005 still give
    // 2025, while 2026 gives 2027.
    const Case cases[] = {{2020, 2025}, {2024, 2025}, {2025, 2026}, {2026, 2027}, {2040, 2041}, {2005, 2025}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.today);
        const auto years = calendar::chooser_years(c.today);
        ASSERT_FALSE(years.empty());
        EXPECT_EQ(years.front(), 2011);
        EXPECT_EQ(years.back(), c.last);
        // Entry i is the year 2010 + i.
        for (std::size_t i = 0; i < years.size(); ++i)
            EXPECT_EQ(years[i], 2011 + int(i));
        // The case of 2005 lies before the first entry, so neither that year nor the next can be
        // in the list.
        if (c.today >= 2011) {
            EXPECT_NE(std::find(years.begin(), years.end(), c.today), years.end());
            EXPECT_NE(std::find(years.begin(), years.end(), c.today + 1), years.end());
        }
    }
}

TEST_F(YearChooserTest, TheTitleOpensTheChooserOnTodaysMonth) {
    for (const char* theme : {"50", "2"}) {
        SCOPED_TRACE(theme);
        restart("android");
        set_theme(theme);
        app::state().showyear = 2024;
        app::state().showmonth = 5;
        open("pelun");
        const bool modern = std::string(theme) == "50";
        // The title of the shown month.
        tap(modern ? app::state().minVisX + 40 : 380, modern ? calendar()->row_centre(0) - 10 : 20);
        // The calendar shows May 2024, yet the chooser must open on the month of the clock,
        // January 2026.
        const auto& ch = calendar()->chooser();
        ASSERT_TRUE(ch.is_open());
        EXPECT_EQ(ch.opened_on().year, 2026);
        EXPECT_EQ(ch.opened_on().month, 1);
        EXPECT_EQ(ch.years().back(), 2027);
        EXPECT_EQ(ui::touchBlocker::rectangle() != nullptr, modern);
        if (modern) {
            EXPECT_EQ(ch.month_wheel50()->getIndex(), 1);
            // The years start at 2011 with index 1, so 2026 has the index 2026 - 2010 = 16.
            EXPECT_EQ(ch.year_wheel50()->getIndex(), 16);
            EXPECT_EQ(ch.year_wheel50()->getValue().get<std::string>(), "2026");
        } else {
            EXPECT_EQ(ch.month_wheel()->getValues()[0].index, 1);
            EXPECT_EQ(ch.year_wheel()->getValues()[0].value, "2026");
        }
        // The panel is on top of the calendar.
        const auto hits = Display::hit_test(app::state().centerX, ch.panel()->contentBounds().yMin + 5);
        ASSERT_FALSE(hits.empty());
    }
}

TEST_F(YearChooserTest, ButtonsRebuildTheCalendarOnTheirMonth) {
    // The indexes are where the wheels are set before the button is pressed: year index 1 is 2011
    // and 17 is 2027. Only "choose" uses them. "today" goes to January 2026 and "close" stays at
    // May 2024, whatever the wheels show.
    struct Case {
        const char* theme;
        const char* button; // "choose", "today", "close"
        int month_index, year_index;
        int year, month; // shown afterwards
    };
    const Case cases[] = {
        {"50", "choose", 9, 1, 2011, 9}, {"50", "choose", 12, 17, 2027, 12}, {"50", "choose", 3, 16, 2026, 3},
        {"2", "choose", 9, 1, 2011, 9},  {"2", "choose", 1, 17, 2027, 1},    {"50", "today", 9, 1, 2026, 1},
        {"2", "today", 9, 1, 2026, 1},   {"50", "close", 9, 1, 2024, 5},     {"2", "close", 12, 2, 2024, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.theme) + " " + c.button + " " + std::to_string(c.month_index) + "/" +
                     std::to_string(c.year_index));
        restart("android");
        set_theme(c.theme);
        app::state().showyear = 2024;
        app::state().showmonth = 5;
        open("pelun");
        calendar()->selectCalendar();
        auto& ch = calendar()->chooser();
        ASSERT_TRUE(ch.is_open());
        // Each look has its own kind of wheel; the theme 50 wheel is null in the classic look,
        // which is how the two are told apart here.
        if (ch.month_wheel50()) {
            ASSERT_TRUE(ch.month_wheel50()->setIndex(c.month_index));
            ASSERT_TRUE(ch.year_wheel50()->setIndex(c.year_index));
        } else {
            ch.month_wheel()->selectValue(1, c.month_index);
            ch.year_wheel()->selectValue(1, c.year_index);
        }
        const std::string which = c.button;
        tap_centre(which == "choose"  ? ch.choose_button()
                   : which == "today" ? ch.today_button()
                                      : ch.close_button());
        Runtime::get().advance(600);
        ASSERT_EQ(scene(), "pelun");
        EXPECT_EQ(app::state().showyear, c.year);
        EXPECT_EQ(app::state().showmonth, c.month);
        // Asked for again instead of going through ch, because the button builds the calendar anew
        // and the checks have to look at the new one.
        ASSERT_NE(calendar(), nullptr);
        EXPECT_FALSE(calendar()->chooser().is_open());
        EXPECT_EQ(calendar()->monthPages().at(2).month, c.month);
        EXPECT_EQ(calendar()->monthPages().at(2).year, c.year);
        // A touch blocker left behind would keep swallowing touches after the panel has gone.
        EXPECT_EQ(ui::touchBlocker::rectangle(), nullptr);
    }
}

TEST_F(YearChooserTest, TheBackAndMenuKeysCloseTheChooserAndLeaveNothing) {
    for (const char* key : {"back", "menu"}) {
        for (const char* theme : {"50", "2"}) {
            SCOPED_TRACE(std::string(key) + " " + theme);
            restart("android");
            set_theme(theme);
            app::state().showyear = 2024;
            app::state().showmonth = 5;
            open("pelun");
            calendar()->selectCalendar();
            ASSERT_TRUE(calendar()->chooser().is_open());
            // The key event goes straight to the runtime, as the release of a key. The android
            // profile is used, for which start() switches the back button on.
            Runtime::get().dispatch(Event{"key", Json{{"phase", "up"}, {"keyName", key}}});
            Runtime::get().advance(600);
            EXPECT_FALSE(Runtime::get().exit_requested()) << "the app must not quit under the chooser";
            ASSERT_EQ(scene(), "pelun");
            ASSERT_NE(calendar(), nullptr);
            EXPECT_FALSE(calendar()->chooser().is_open());
            // The month is still the one set before, so these keys act like the close button and
            // not like a choice.
            EXPECT_EQ(app::state().showmonth, 5);
            EXPECT_EQ(ui::touchBlocker::rectangle(), nullptr);
        }
    }
}

TEST_F(YearChooserTest, PickerValuesGiveTheYearNumberAndAZeroPrefixedMonth) {
    // Stored before the calendar is opened, so that the wheels are built in the chosen language.
    EXPECT_TRUE(core::db_insertpref(1, "!la!", "3"));
    set_theme("50");
    open("pelun");
    calendar()->selectCalendar();
    auto& ch = calendar()->chooser();
    // Arabic-Indic digits on the wheel, the number in the result.
    EXPECT_EQ(ch.year_wheel50()->getValue().get<std::string>(), core::numbersToLang(2026));
    // Makes sure the language really writes other digits; otherwise the comparison above would
    // prove nothing.
    EXPECT_NE(core::numbersToLang(2026), "2026");
    ch.month_wheel50()->setIndex(9);
    ch.year_wheel50()->setIndex(1);
    // The year comes back as a number and the month as text of two digits, so index 9 gives "09".
    // The call also takes the wheels away, as the last check shows, so the values can be read only
    // once per opening.
    const calendar::PickedMonth picked = ch.getpickervalues();
    EXPECT_EQ(picked.year, 2011);
    EXPECT_EQ(picked.month, "09");
    EXPECT_EQ(ch.month_wheel50(), nullptr);
}

TEST_F(YearChooserTest, TouchesOutsideThePanelReachTheCalendarOnlyInTheClassicLook) {
    for (const char* theme : {"50", "2"}) {
        SCOPED_TRACE(theme);
        restart("android");
        set_theme(theme);
        open("pelun");
        calendar()->selectCalendar();
        // A flick on the lowest row, below the panel.
        const double y = calendar()->row_centre(6);
        // The touch travels 200 units to the left within 48 ms. The classic look lets it through
        // and the calendar moves from January to February; with theme 50 the touch blocker holds
        // it back and January stays.
        const double t = Runtime::get().getTimer();
        Display::touch(TouchPhase::began, 600, y, 3, t);
        Display::touch(TouchPhase::moved, 500, y, 3, t + 16);
        Display::touch(TouchPhase::moved, 400, y, 3, t + 32);
        Display::touch(TouchPhase::ended, 400, y, 3, t + 48);
        EXPECT_EQ(app::state().showmonth, std::string(theme) == "50" ? 1 : 2);
    }
}

TEST_F(YearChooserTest, FollowPointerLeavesShrinkingPointersOnlyWhenOn) {
    for (const char* on : {"1", "0"}) {
        SCOPED_TRACE(on);
        restart("android");
        EXPECT_TRUE(core::db_insertpref(1, "!sfp!", on));
        open("pelun");
        // Confirms that the stored value has reached the loaded preferences, so that an empty
        // layer in the "0" round means the pointer is off.
        ASSERT_EQ(core::prefs().showfollowPointer, on);
        GroupPtr layer = calendar()->pointer_layer();
        ASSERT_NE(layer, nullptr);
        // A drag across the background between the month title and the
        // arrow to the next month, outside every cell.
        const double y = 8;
        const double t = Runtime::get().getTimer();
        Display::touch(TouchPhase::began, 520, y, 4, t);
        Display::touch(TouchPhase::moved, 550, y, 4, t + 16);
        Display::touch(TouchPhase::ended, 580, y, 4, t + 32);
        // Counted before the clock moves, while no pointer can have shrunk or gone. Each of the
        // three touch events leaves one, the end of the touch included.
        const int drawn = layer->numChildren();
        EXPECT_EQ(drawn, std::string(on) == "1" ? 3 : 0);
        if (drawn > 0) {
            EXPECT_EQ(layer->child(1)->name, "pointer");
            EXPECT_DOUBLE_EQ(layer->child(1)->xScale, 2);
            Runtime::get().advance(500);
            // After 500 ms the pointer has shrunk from 2 to 0.01 but may still be in the layer; it
            // has to be gone after the next 600 ms.
            EXPECT_NEAR(layer->child(1)->xScale, 0.01, 1e-6);
            // The layer lies on top of the calendar view.
            auto view = calendar()->view();
            // Later children are drawn over earlier ones, so the last child is the topmost. If
            // this fails, the name of the object in its place is printed.
            EXPECT_EQ(view->child(view->numChildren()), layer) << view->child(view->numChildren())->name;
            Runtime::get().advance(600);
            EXPECT_EQ(layer->numChildren(), 0);
        }
    }
}

TEST_F(YearChooserTest, ScreenshotsOfTheChooser) {
    struct Look {
        const char* profile;
        const char* theme;
        const char* file;
    };
    // Both looks on a phone and on a tablet; theme 19 stands for the classic look on the tablet as
    // theme 2 does on the phone.
    const Look looks[] = {{"android", "50", "chooser-phone-theme50.png"},
                          {"android", "2", "chooser-phone-theme2.png"},
                          {"ipad", "50", "chooser-tablet-theme50.png"},
                          {"ipad", "19", "chooser-tablet-theme19.png"}};
    for (const Look& l : looks) {
        SCOPED_TRACE(l.file);
        restart(l.profile);
        set_theme(l.theme);
        open("pelun");
        calendar()->selectCalendar();
        // The same file name serves for the picture written to the output folder and for the
        // golden picture, so a new entry in the table needs a golden picture of that name.
        testsupport::expect_close_to_golden(shot(l.file), std::string(PELUN_SOURCE_DIR) +
                                                              "/tests/calendar/golden/" + l.file);
    }
}
