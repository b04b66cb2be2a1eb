/*
 * The history list's time range: what opening fills in, what the back
 * button, the back key and the clear button keep, the unchecked day keys
 * (31 April, the flat look's month "---"), and the range's effect on the
 * list, in both looks.
 */
#include "stats/stat_list.h"
#include "stats/stat_list_time.h"

#include "stats_fixture.h"

#include "core/text.h"

#include <gtest/gtest.h>

namespace statstest {
namespace {

// Drives the time range screen through its wheels, buttons and keys, then checks the range it
// leaves in the globals and the days the history list shows for it. The tests write their entries
// and any stored range first, since opening the screen sets the span of its year wheels and both
// ends of the range. The range lives in core::globals() as year-month-day keys, which start() and
// end() read afresh on each call.
class TimeRangeTest : public StatsFixture {
  protected:
    stats::StatListTimeScene* range() { return module<stats::StatListTimeScene>("pelun-stat-list-time"); }
    static platform::Json start() { return core::globals().historytimerange_start; }
    static platform::Json end() { return core::globals().historytimerange_end; }
    // Call this only once the list scene has been shown: the module pointer is used unchecked. The
    // row titles are compared as day keys, in the order of the list.
    std::vector<std::string> listed_days() {
        std::vector<std::string> out;
        for (const auto& r : module<stats::StatListScene>("pelun-stat-list")->rows())
            out.push_back(r.title);
        return out;
    }
};

TEST_F(TimeRangeTest, AnEmptyDiaryOpensOnTheFirstOf2005AndToday) {
    for (const char* theme : {"19", "50"}) {
        SCOPED_TRACE(theme);
        set_theme(theme);
        // Without this reset the second theme would open on the range the first one stored, and
        // its filling in would go untested.
        core::resettempvars();
        open("pelun-stat-list-time");
        ASSERT_EQ(scene(), "pelun-stat-list-time");
        EXPECT_EQ(range()->first_year(), 2005);
        EXPECT_EQ(range()->last_year(), 2026);
        // Both ends are set as the screen opens, before any wheel turns.
        EXPECT_EQ(start(), "2005-01-01");
        EXPECT_EQ(end(), "2026-01-15");
        const auto a = range()->start_wheels();
        EXPECT_EQ(a.year, 2005);
        EXPECT_EQ(a.month, 1);
        EXPECT_EQ(a.day, 1);
        const auto b = range()->end_wheels();
        EXPECT_EQ(b.year, 2026);
        EXPECT_EQ(b.month, 1);
        EXPECT_EQ(b.day, 15);
    }
}

TEST_F(TimeRangeTest, TheBackKeyKeepsTheFilledRangeSoLaterEntriesLeaveTheList) {
    entry("2024-03-01", "!sp!");
    // Five days after the fixture's today, 2026-01-15, so the filled end cuts this entry off.
    entry("2026-01-20", "!no!", "plan for later");
    open("pelun-stat-list-time");
    EXPECT_EQ(range()->first_year(), 2024);
    range()->set_wheels(true, 2025, 6, 1); // turned, but the key does not read the wheels
    key("back");
    EXPECT_EQ(scene(), "pelun-stat-list");
    EXPECT_EQ(start(), "2024-03-01");
    EXPECT_EQ(end(), "2026-01-15");
    EXPECT_EQ(listed_days(), (std::vector<std::string>{"2024-03-01"}));
}

TEST_F(TimeRangeTest, TheBackButtonStoresTheWheels) {
    // One entry inside the range and one just past either side of it: only 10 April may be listed.
    entry("2025-04-10", "!sp!");
    entry("2025-05-02", "!ep!");
    entry("2025-03-31", "!tp!");
    open("pelun-stat-list-time");
    range()->set_wheels(true, 2025, 4, 1);
    // 31 April is no day, but the key is kept as the wheels give it.
    range()->set_wheels(false, 2025, 4, 31);
    // Puts "0" in first, so that the "1" expected below has to come from a later step and not from
    // writing the entries.
    core::saveanychange("0");
    tap_named("back");
    settle();
    EXPECT_EQ(scene(), "pelun-stat-list");
    EXPECT_EQ(start(), "2025-04-01");
    EXPECT_EQ(end(), "2025-04-31");
    EXPECT_EQ(core::db_getvaluepref(0, "!ac!", ""), "1");
    EXPECT_EQ(listed_days(), (std::vector<std::string>{"2025-04-10"}));
}

TEST_F(TimeRangeTest, AStartAfterTheEndEmptiesTheList) {
    entry("2025-04-10", "!sp!");
    open("pelun-stat-list-time");
    // The entry of 2025-04-10 lies between the two dates, so swapping the ends into order would
    // list it and fail the test.
    range()->set_wheels(true, 2026, 1, 1);
    range()->set_wheels(false, 2025, 1, 1);
    range()->backBtnRelease();
    settle();
    EXPECT_TRUE(listed_days().empty());
    EXPECT_TRUE(shows_text("No data yet"));
}

TEST_F(TimeRangeTest, ClearThenBackStoresTheFullSpan) {
    entry("2023-07-08", "!sp!");
    // This range leaves out the only entry, so clearing has to move both ends to be noticed.
    core::globals().historytimerange_start = "2025-01-01";
    core::globals().historytimerange_end = "2025-02-01";
    open("pelun-stat-list-time");
    tap_named("clear");
    settle();
    EXPECT_EQ(scene(), "pelun-stat-list-time");
    EXPECT_EQ(start(), "2023-07-08");
    EXPECT_EQ(end(), "2026-01-15");
    // Going back stores what the wheels show, so the same dates afterwards prove that clear had
    // reset the wheels as well as the globals.
    range()->backBtnRelease();
    settle();
    EXPECT_EQ(start(), "2023-07-08");
    EXPECT_EQ(end(), "2026-01-15");
}

TEST_F(TimeRangeTest, FlatLookMonthDashesStandForMonthZero) {
    set_theme("50");
    entry("2024-06-01", "!sp!");
    entry("2025-01-01", "!ep!");
    entry("2025-12-31", "!tp!");
    entry("2026-01-02", "!no!", "new year");
    open("pelun-stat-list-time");
    // "---" in the start takes in the whole year; in the end it ends the
    // range with the last day of the year before.
    range()->set_wheels(true, 2025, 0, 15);
    range()->set_wheels(false, 2026, 0, 10);
    range()->backBtnRelease();
    settle();
    EXPECT_EQ(start(), "2025-00-15");
    EXPECT_EQ(end(), "2026-00-10");
    // The newest day comes first.
    EXPECT_EQ(listed_days(), (std::vector<std::string>{"2025-12-31", "2025-01-01"}));
}

TEST_F(TimeRangeTest, FlatLookOpensOnTheStoredRangeAndStoresItAgain) {
    set_theme("50");
    entry("2020-02-02", "!sp!");
    core::globals().historytimerange_start = "2021-03-04";
    core::globals().historytimerange_end = "2025-11-30";
    open("pelun-stat-list-time");
    const auto a = range()->start_wheels();
    EXPECT_EQ(a.year, 2021);
    EXPECT_EQ(a.month, 3);
    EXPECT_EQ(a.day, 4);
    // The wheels are left alone, so this checks that a stored range survives being shown and read
    // back.
    range()->backBtnRelease();
    settle();
    EXPECT_EQ(start(), "2021-03-04");
    EXPECT_EQ(end(), "2025-11-30");
}

TEST_F(TimeRangeTest, AYearOutsideTheWheelOpensOnTheNearestYear) {
    entry("2022-05-05", "!sp!");
    // The only entry is from 2022, so the wheel has no 2019. Just the year moves; the month stays
    // 5.
    core::globals().historytimerange_start = "2019-05-05"; // entries deleted since
    core::globals().historytimerange_end = "2026-01-15";
    open("pelun-stat-list-time");
    EXPECT_EQ(range()->start_wheels().year, 2022);
    EXPECT_EQ(range()->start_wheels().month, 5);
}

TEST_F(TimeRangeTest, AnOldestEntryAfterThisYearExtendsTheYearWheels) {
    entry("2027-03-03", "!no!", "from a clock set wrong");
    open("pelun-stat-list-time");
    // The wheels span from the current year to the entry's year, so both 2026 and 2027 can be
    // chosen.
    EXPECT_EQ(range()->first_year(), 2026);
    EXPECT_EQ(range()->last_year(), 2027);
    EXPECT_EQ(start(), "2027-03-03");
    EXPECT_EQ(range()->start_wheels().year, 2027);
}

TEST_F(TimeRangeTest, AStartAndTheResetOfTheTemporaryValuesForgetTheRange) {
    core::globals().historytimerange_start = "2025-01-01";
    core::globals().historytimerange_end = "2025-02-01";
    core::resettempvars();
    // An unset end is the number 0, not an empty string.
    EXPECT_EQ(start(), 0);
    EXPECT_EQ(end(), 0);
}

TEST_F(TimeRangeTest, TheMenuKeyLeavesForTheSettingsWithoutReadingTheWheels) {
    open("pelun-stat-list-time");
    // Differs from the filled start of 2005-01-01, so reading the wheels would show in the last
    // check.
    range()->set_wheels(true, 2010, 1, 1);
    key("menu");
    EXPECT_EQ(scene(), "pelun-prefs");
    EXPECT_EQ(start(), "2005-01-01");
}

} // namespace
} // namespace statstest
