/*
 * Tests of the cycle computations and predictions against a real database:
 * the calendar classes, the day counts, the cycle start with pregnancies and
 * manual ovulation marks, both averages, pregnancy days, the due date and the
 * ring days.
 */
#include "core/cycle.h"
#include "core/dates.h"
#include "core/db.h"
#include "core/prefs.h"
#include "core/state.h"
#include "support/core_fixture.h"

#include <gtest/gtest.h>

#include <functional>

using namespace core;

namespace {

// Feeds marks and preferences into the cycle functions and compares the dates, counts and classes
// they return with worked values. The fixture opens a database and sets a 28-day cycle with a
// 5-day period; a test then changes preferences or globals, adds rows through mark and calls the
// functions, which have to follow that shared state. Several tables empty the data table before a
// case, while the table of diary changes builds each case on the one before. Dates are meant as
// calendar days, so a daylight-saving change in between must not alter a result.
class CycleTest : public testsupport::CoreFixture {
  protected:
    void SetUp() override {
        CoreFixture::SetUp();
        open_database();
        auto& p = prefs();
        p.cyclelength = 28;
        p.periodlength = 5;
        // The setting is a code as much as a length: with "4" the ovulation falls half a cycle
        // after the start, day offset 14 of 28, while "15" puts it 15 days before the next start,
        // day offset 13.
        p.luteallength = "4";
        p.showoldpredicts = "0";
    }

    // The default empty value matters for ovulation marks, because one with another value is not
    // taken as a manual mark. A failed insert is reported but does not stop the test.
    static void mark(const char* day, const char* kind, const char* value = "") {
        EXPECT_TRUE(db_insert(day, kind, value));
    }
};

} // namespace

// With the start on 1 January and 28 days, offset 0 of a cycle is "ppe", offsets 1 to 4 are "ppr",
// 9 to 13 "pfe" and 14 "pov". 12 February lies 42 days on, which is offset 14 of the second cycle.
// Days before the start are counted backwards the same way: 13 December 2013 is 19 days earlier
// and so has offset 9.
TEST_F(CycleTest, CalendarClassesOfTheWorkedExamples) {
    struct Case {
        const char* day;
        // With "0", period classes are left out up to and including the start, so 1 January itself
        // is empty; with "1" they appear there too. The fertile and ovulation classes show on
        // earlier days under either value.
        const char* showold;
        const char* cls;
    };
    const Case cases[] = {
        {"2014-01-01", "0", ""},    {"2014-01-02", "0", "ppr"}, {"2014-01-03", "0", "ppr"},
        {"2014-01-04", "0", "ppr"}, {"2014-01-05", "0", "ppr"}, {"2014-01-06", "0", ""},
        {"2014-01-09", "0", ""},    {"2014-01-10", "0", "pfe"}, {"2014-01-11", "0", "pfe"},
        {"2014-01-12", "0", "pfe"}, {"2014-01-13", "0", "pfe"}, {"2014-01-14", "0", "pfe"},
        {"2014-01-15", "0", "pov"}, {"2014-01-16", "0", ""},    {"2014-01-29", "0", "ppe"},
        {"2014-01-30", "0", "ppr"}, {"2014-02-02", "0", "ppr"}, {"2014-02-03", "0", ""},
        {"2014-02-12", "0", "pov"}, {"2013-12-04", "0", ""},    {"2013-12-04", "1", "ppe"},
        {"2013-12-18", "0", "pov"}, {"2013-12-18", "1", "pov"}, {"2013-12-05", "1", "ppr"},
        {"2013-12-05", "0", ""},    {"2014-01-01", "1", "ppe"}, {"2013-12-13", "0", "pfe"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.day) + " showoldpredicts " + c.showold);
        prefs().showoldpredicts = c.showold;
        EXPECT_EQ(calc_actdaywhat("2014-01-01", c.day, 0, "2014-01-01"), c.cls);
    }
}

// With 29 days and "4" the half cycle of 14.5 days gives offset 14, so the ovulation stays on 15
// January and the next period moves to 30 January. With "15" it comes a day earlier, and the five
// fertile days move with it to 9 to 13 January. A setting that is no number, "abc", gives the same
// day as "4".
TEST_F(CycleTest, LutealSettingAndOddCycleLengthMoveTheOvulation) {
    struct Case {
        int C;
        const char* luteal;
        const char* day;
        const char* cls;
    };
    const Case cases[] = {
        {28, "15", "2014-01-14", "pov"},  {28, "15", "2014-01-15", ""},   {28, "15", "2014-01-09", "pfe"},
        {28, "15", "2014-01-13", "pfe"},  {28, "15", "2014-01-08", ""},   {29, "4", "2014-01-15", "pov"},
        {29, "4", "2014-01-30", "ppe"},   {29, "4", "2014-01-10", "pfe"}, {29, "4", "2014-01-09", ""},
        {28, "abc", "2014-01-15", "pov"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.C) + " / " + c.luteal + " " + c.day);
        prefs().cyclelength = c.C;
        prefs().luteallength = c.luteal;
        EXPECT_EQ(calc_actdaywhat("2014-01-01", c.day, 0, "2014-01-01"), c.cls);
    }
}

TEST_F(CycleTest, TheLimitIsComparedAsText) {
    // Without a real start every day may show period predictions.
    EXPECT_EQ(calc_actdaywhat("2014-01-01", "2013-12-04", 0, ""), "ppe");
    // An empty text sorts before any date, so no day is held back, not even the start itself.
    EXPECT_EQ(calc_actdaywhat("2014-01-01", "2014-01-01", 0, ""), "ppe");
    // A day equal to the limit gets no period class; it has to be later than the limit, as the
    // next line shows.
    EXPECT_EQ(calc_actdaywhat("2014-01-01", "2014-01-29", 0, "2014-01-29"), "");
    EXPECT_EQ(calc_actdaywhat("2014-01-01", "2014-01-29", 0, "2014-01-28"), "ppe");
}

// The third argument tells how the day is given: 0 for a date, 1 for a time written as a number.
TEST_F(CycleTest, DayMayBeGivenAsATime) {
    const std::string t = number_text(day_to_dayts("2014-01-29"));
    EXPECT_EQ(calc_actdaywhat("2014-01-01", t, 1, "2014-01-01"), "ppe");
    // A time three hours before the one day_to_dayts gives must still count as 15 January, so the
    // time need not match exactly.
    const std::string t2 = number_text(day_to_dayts("2014-01-15") - 3 * 3600);
    EXPECT_EQ(calc_actdaywhat("2014-01-01", t2, 1, "2014-01-01"), "pov");
}

TEST_F(CycleTest, DaysUntilTheNextPeriodAndOvulation) {
    struct Case {
        const char* day;
        // For 5 February, 35 days after the start, the repeating count to the next period gives 56
        // - 35 = 21, and the single count 28 - 35 = -7. The ovulation counts likewise give 42 - 35
        // = 7 and 14 - 35 = -21. The cycle day is the offset plus one, hence 36, and 0 on the day
        // before the start.
        int tillnextpeold, tillnextpe, tillnextov, tillnextov_once, cycleday;
    };
    // From 2014-01-20 to the ovulation of 2014-02-12 are 23 days; from
    // 2014-02-05 it is 7, as the remainder of the count gives it.
    const Case cases[] = {
        {"2014-01-01", 0, 28, 14, 14, 1},   {"2014-01-15", 14, 14, 0, 0, 15},
        {"2014-01-20", 9, 9, 23, -5, 20},   {"2014-01-29", 0, 0, 14, -14, 29},
        {"2014-02-05", 21, -7, 7, -21, 36}, {"2013-12-31", 1, 29, 15, 15, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.day);
        EXPECT_EQ(calc_tillnextpeold("2014-01-01", c.day), c.tillnextpeold);
        EXPECT_EQ(calc_tillnextpe("2014-01-01", c.day), c.tillnextpe);
        EXPECT_EQ(calc_tillnextov("2014-01-01", c.day), c.tillnextov);
        EXPECT_EQ(calc_tillnextov_once("2014-01-01", c.day), c.tillnextov_once);
        EXPECT_EQ(calc_cycleday("2014-01-01", c.day), c.cycleday);
    }
}

// A length of 0 or -3 is taken as 1. The remainder of any day count by 1 is 0, so both repeating
// counts are 0, and the single count is 1 - 19 = -18.
TEST_F(CycleTest, ACycleLengthBelowOneDayNeverDividesByZero) {
    for (int C : {0, -3}) {
        SCOPED_TRACE(C);
        prefs().cyclelength = C;
        EXPECT_EQ(effective_cyclelength(), 1);
        EXPECT_EQ(calc_tillnextpeold("2014-01-01", "2014-01-20"), 0);
        EXPECT_EQ(calc_tillnextov("2014-01-01", "2014-01-20"), 0);
        EXPECT_EQ(calc_tillnextpe("2014-01-01", "2014-01-20"), -18);
        EXPECT_FALSE(calc_actdaywhat("2014-01-01", "2014-01-20", 0, "2014-01-01").empty());
        // In the second round these marks are already stored, so inserting the same mark again has
        // to succeed as well.
        mark("2014-01-01", "!sp!");
        mark("2014-01-20", "!ov!");
        EXPECT_FALSE(db_getlastperiod("").empty());
        mark("2014-01-25", "!ep!");
        // The end lies 24 days after the start, far beyond a cycle of one day, so it counts as a
        // late end.
        EXPECT_EQ(db_islastfromtodayendperiod("2014-01-26", "2014-01-01"), "1");
    }
}

// An empty argument sets no bound; a given day is an inclusive bound, so 29 January finds the
// start of that very day.
TEST_F(CycleTest, CycleStartIsTheLatestPeriodStart) {
    EXPECT_EQ(db_getlastperiod(""), "");
    mark("2014-01-01", "!sp!");
    mark("2014-01-29", "!sp!");
    EXPECT_EQ(db_getlastperiod(""), "2014-01-29");
    EXPECT_EQ(db_getlastperiod("2014-01-28"), "2014-01-01");
    EXPECT_EQ(db_getlastperiod("2014-01-29"), "2014-01-29");
    // No such day exists, but as text it sorts after every day of February, so a month page can
    // use it without knowing the month's length.
    EXPECT_EQ(db_getlastperiod("2014-02-31"), "2014-01-29"); // the bound of a month page
    EXPECT_EQ(db_getlastperiod("2013-12-31"), "");
}

// The start is reckoned back from the mark: 20 January less 14 days is 6 January, which is later
// than the recorded start and replaces it. The next period then falls on 3 February, 28 days after
// 6 January.
TEST_F(CycleTest, AManualOvulationMarkMovesTheCycleStart) {
    mark("2014-01-01", "!sp!");
    mark("2014-01-20", "!ov!");
    EXPECT_EQ(db_getlastmanov(), "2014-01-20");
    EXPECT_EQ(db_getlastperiod(""), "2014-01-06");
    EXPECT_EQ(calc_tillnextpe(db_getlastperiod(""), "2014-01-06"), 28);
    EXPECT_EQ(calc_actdaywhat("2014-01-06", "2014-02-03", 0, "2014-01-06"), "ppe");
    // Switched off by the argument or by the switch.
    EXPECT_EQ(db_getlastperiod("", 1), "2014-01-01");
    globals().calcnpfrommanovulation = "0";
    EXPECT_EQ(db_getlastperiod(""), "2014-01-01");
    // Switched on again, so that the last check shows the later period start winning and not the
    // switch.
    globals().calcnpfrommanovulation = "1";
    // A mark before the start does not move it.
    mark("2014-02-10", "!sp!");
    EXPECT_EQ(db_getlastperiod(""), "2014-02-10");
}

// The half day of an odd cycle decides the date: 20 January less 14.5 days ends within 6 January,
// and 5 April less 13.5 days within 23 March. With "15" the start is 20 + 15 - 28, that is 7
// January.
TEST_F(CycleTest, ManualOvulationWithOtherLutealLengths) {
    struct Case {
        int C;
        const char* luteal;
        const char* mark;
        const char* start;
    };
    const Case cases[] = {
        {28, "4", "2014-01-20", "2014-01-06"},
        {29, "4", "2014-01-20", "2014-01-06"},  // 20 January + 14.5 - 29 days
        {28, "15", "2014-01-20", "2014-01-07"}, // 15 - 28 days
        {29, "4", "2014-04-05", "2014-03-22"},  // a daylight-saving change lies in between
        {27, "4", "2014-04-05", "2014-03-23"},
        {28, "4", "2014-03-02", "2014-02-16"}, // across a month end
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.C) + " " + c.luteal + " " + c.mark);
        // Without this the mark of 5 April would still be the latest one when the case of 2 March
        // runs.
        db().run("DELETE FROM data", {});
        prefs().cyclelength = c.C;
        prefs().luteallength = c.luteal;
        mark(c.mark, "!ov!");
        EXPECT_EQ(db_getlastperiod(""), c.start);
    }
}

// Marks with the values "1" and "2" are stored but ignored, so the start stays at the recorded
// period although both days come later.
TEST_F(CycleTest, OnlyAnOvulationMarkWithTheEmptyValueCounts) {
    mark("2014-01-01", "!sp!");
    mark("2014-01-20", "!ov!", "1");
    mark("2014-01-21", "!ov!", "2");
    EXPECT_EQ(db_getlastmanov(), "");
    EXPECT_EQ(db_getlastperiod(""), "2014-01-01");
    // Without any period start, a manual mark alone yields a start.
    db().run("DELETE FROM data", {});
    mark("2014-01-20", "!ov!");
    EXPECT_EQ(db_getlastperiod(""), "2014-01-06");
}

// A period start counts only if it is later than the last pregnancy end within the bound. With the
// bound on 9 May the end of 10 May is not seen yet, and the February start is found.
TEST_F(CycleTest, APregnancyEndHidesTheStartsBeforeIt) {
    mark("2014-02-01", "!sp!");
    mark("2013-05-01", "!pr!");
    mark("2014-05-10", "!pe!");
    EXPECT_EQ(db_getlastperiod(""), "");
    EXPECT_EQ(db_getlastperiod("2014-05-09"), "2014-02-01"); // before the end, the start still counts
    EXPECT_EQ(db_getlastperiod("2014-05-10"), "");
    mark("2014-05-10", "!sp!"); // a start on the very day of the end
    EXPECT_EQ(db_getlastperiod(""), "");
    mark("2014-06-01", "!sp!");
    EXPECT_EQ(db_getlastperiod(""), "2014-06-01");
    EXPECT_EQ(db_latestendpregnancy(""), "2014-05-10");
    EXPECT_EQ(db_latestendpregnancy("2014-05-09"), "");

    // The average counts only starts after the end.
    mark("2014-06-29", "!sp!");
    // From 1 June to 29 June are 28 days; the start on the day of the end is left out.
    EXPECT_EQ(calc_avgcyclelength(db_latestendpregnancy(""), 31), 28);
    EXPECT_TRUE(db_delete("2014-06-29", "!sp!"));
    // One start is left after the end, so there is no gap and the given default of 31 is returned.
    // Had 10 May counted, its gap of 22 days to 1 June would have been the answer.
    EXPECT_EQ(calc_avgcyclelength(db_latestendpregnancy(""), 31), 31); // 05-10 counts for neither
}

// The average is taken over the gaps between neighbouring starts, and gaps of 60 days or more are
// passed over. In the example the gaps are 28, 29 and 94 days; the last is dropped and 28.5 is
// rounded up to 29. If no gap remains, the second argument, here 31, is returned.
TEST_F(CycleTest, AverageCycleLength) {
    struct Case {
        const char* name;
        std::vector<const char*> starts;
        const char* after;
        int expected;
    };
    const Case cases[] = {
        {"example", {"2014-01-01", "2014-01-29", "2014-02-27", "2014-06-01"}, "", 29},
        {"only long gaps", {"2014-01-01", "2014-03-05", "2014-06-01"}, "", 31},
        {"one start", {"2014-01-01"}, "", 31},
        {"none", {}, "", 31},
        {"after bound is strict", {"2014-01-01", "2014-01-29", "2014-02-27"}, "2014-01-01", 29},
        {"before 1990 ignored", {"1989-12-01", "1989-12-29", "2014-01-01", "2014-01-31"}, "", 30},
        {"gap of 59 counts", {"2014-01-01", "2014-03-01"}, "", 59},
        {"gap of 60 skipped", {"2014-01-01", "2014-03-02"}, "", 31},
        {"across DST", {"2014-03-20", "2014-04-17", "2014-10-16", "2014-11-13"}, "", 28},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        db().run("DELETE FROM data", {});
        for (const char* s : c.starts)
            mark(s, "!sp!");
        EXPECT_EQ(calc_avgcyclelength(c.after, 31), c.expected);
    }
}

// First and last day both count: 1 to 5 January is 5 days and 29 January to 1 February is 4, so
// the average of 4.5 becomes 5. The third start has no end and is left out. Without any start and
// end that belong together the default of 6 is returned.
TEST_F(CycleTest, AveragePeriodLength) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> marks;
        int expected;
    };
    const Case cases[] = {
        {"example",
         {{"2014-01-01", "!sp!"},
          {"2014-01-05", "!ep!"},
          {"2014-01-29", "!sp!"},
          {"2014-02-01", "!ep!"},
          {"2014-02-27", "!sp!"}},
         5},
        {"no ends", {{"2014-01-01", "!sp!"}, {"2014-01-29", "!sp!"}}, 6},
        {"several ends: the oldest counts",
         {{"2014-01-01", "!sp!"}, {"2014-01-04", "!ep!"}, {"2014-01-07", "!ep!"}},
         4},
        {"one-day period", {{"2014-01-01", "!sp!"}, {"2014-01-01", "!ep!"}}, 1},
        {"end without start", {{"2014-01-05", "!ep!"}}, 6},
        {"long period", {{"2014-01-01", "!sp!"}, {"2014-02-09", "!ep!"}}, 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        db().run("DELETE FROM data", {});
        for (const auto& [day, kind] : c.marks)
            mark(day, kind);
        EXPECT_EQ(calc_avgperiodlength("", 6), c.expected);
    }
}

// Just the days strictly between a start and its end give "1"; the two marked days themselves give
// "0". A period without an end mark has no inner days yet, so 8 February gives "0".
TEST_F(CycleTest, DaysInsideARecordedPeriod) {
    mark("2014-01-10", "!sp!");
    mark("2014-01-14", "!ep!");
    mark("2014-02-07", "!sp!"); // running, no end yet
    struct Case {
        const char* day;
        const char* inside;
    };
    const Case cases[] = {{"2014-01-09", "0"}, {"2014-01-10", "0"}, {"2014-01-11", "1"}, {"2014-01-13", "1"},
                          {"2014-01-14", "0"}, {"2014-01-20", "0"}, {"2014-02-08", "0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.day);
        EXPECT_EQ(db_istodayinperiod(c.day), c.inside);
    }
}

// The end comes 29 days after the start. That is late for cycles of 28 and 29 days but not for 30,
// so a distance equal to the cycle length already counts. On 29 January the end still lies ahead
// and is not considered, while on 30 January, its own day, it is.
TEST_F(CycleTest, ALateEndOfAPeriod) {
    mark("2014-01-01", "!sp!");
    mark("2014-01-30", "!ep!");
    EXPECT_EQ(db_islastfromtodayendperiod("2014-01-31", "2014-01-01"), "1");
    EXPECT_EQ(db_islastfromtodayendperiod("2014-01-29", "2014-01-01"), "0");
    prefs().cyclelength = 30;
    EXPECT_EQ(db_islastfromtodayendperiod("2014-01-31", "2014-01-01"), "0");
    prefs().cyclelength = 29;
    EXPECT_EQ(db_islastfromtodayendperiod("2014-01-30", "2014-01-01"), "1");
}

// The start day belongs to the pregnancy and the day of the end does not: 31 May gives 1 and 1
// June gives 0. With nothing recorded, the queries return 0 or an empty text.
TEST_F(CycleTest, PregnancyQueries) {
    EXPECT_EQ(db_ifpregnant("2014-01-01"), 0);
    EXPECT_EQ(db_countpregs(), 0);
    EXPECT_EQ(db_getlastpregnancy(), "");
    mark("2014-01-01", "!pr!");
    mark("2014-01-01", "!pe!"); // an end on the start day does not end it
    mark("2014-06-01", "!pe!");
    struct Case {
        const char* day;
        int pregnant;
    };
    const Case cases[] = {{"2013-12-31", 0}, {"2014-01-01", 1}, {"2014-03-01", 1},
                          {"2014-05-31", 1}, {"2014-06-01", 0}, {"2014-07-01", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.day);
        EXPECT_EQ(db_ifpregnant(c.day), c.pregnant);
    }
    EXPECT_EQ(db_countpregs(), 1);
    EXPECT_EQ(db_getlastpregnancy(), "2014-01-01");
}

TEST_F(CycleTest, PregnancyDayWeekAndDueDate) {
    // The due date in words takes its month name from this list; a request for another list gets
    // an empty one.
    globals().language_list = [](const std::string& name) -> std::vector<std::string> {
        if (name == "monthlist")
            return {"January", "February", "March",     "April",   "May",      "June",
                    "July",    "August",   "September", "October", "November", "December"};
        return {};
    };
    struct Case {
        const char* day;
        int pregday, pregweek;
    };
    // Days are counted from 1 and a week is seven of them, so day 7 is still week 1 and day 8
    // begins week 2. Day 281 follows 40 full weeks and is therefore in week 41.
    const Case cases[] = {
        {"2014-01-01", 1, 1}, {"2014-01-07", 7, 1}, {"2014-01-08", 8, 2}, {"2014-10-08", 281, 41}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.day);
        auto d = calc_pregday("2014-01-01", c.day);
        ASSERT_TRUE(d.has_value());
        EXPECT_EQ(*d, c.pregday);
        EXPECT_EQ(calc_pregweek(d), c.pregweek);
    }
    EXPECT_FALSE(calc_pregday("", "2014-01-01").has_value());
    EXPECT_FALSE(calc_pregweek(std::nullopt).has_value());

    EXPECT_EQ(pred_duedate("2014-01-01", 1), "2014-10-08");
    // The second argument selects the form: 1 gives a date, 99 a time as a number, 0 and 2 words.
    // The 24192000 seconds are 280 days of 86400 seconds, which lead from 1 January to 8 October.
    EXPECT_EQ(pred_duedate("2014-01-01", 99), number_text(day_to_dayts("2014-01-01") + 24192000));
    EXPECT_EQ(pred_duedate("2014-01-01", 0), "8. October 2014");
    EXPECT_EQ(pred_duedate("2014-01-01", 2), "8. October 2014");
    EXPECT_EQ(pred_duedate("", 1), "");
    // Across the autumn change the due day stays the same.
    EXPECT_EQ(pred_duedate("2014-06-01", 1), "2015-03-08");
    // Zones from both hemispheres, whose clocks change in opposite directions over the same
    // months; an hour gained or lost must not move the due day.
    for (const char* zone : {"America/New_York", "Australia/Sydney"}) {
        SCOPED_TRACE(zone);
        testsupport::ScopedTimeZone tz(zone);
        EXPECT_EQ(pred_duedate("2014-01-01", 1), "2014-10-08");
        EXPECT_EQ(pred_duedate("2014-06-01", 1), "2015-03-08");
    }
}

// Wear and free days together make the ring cycle: with 21 and 7, offset 0 of 28 is "in" and
// offset 21 is "out", also before the start, as 25 December 2013 shows. Without free days, day 21
// is already the next start and gives "in". When both are 0 the result is empty, so the sum must
// not be used as a divisor.
TEST_F(CycleTest, RingDays) {
    struct Case {
        int wear, free;
        const char* day;
        const char* result;
    };
    const Case cases[] = {
        {21, 7, "2014-01-01", "in"},  {21, 7, "2014-01-29", "in"}, {21, 7, "2014-01-22", "out"},
        {21, 7, "2013-12-25", "out"}, {21, 7, "2013-12-04", "in"}, {21, 7, "2014-01-02", ""},
        {21, 0, "2014-01-22", "in"},  {21, 0, "2014-01-23", ""},   {0, 0, "2014-01-01", ""},
        {24, 4, "2014-01-25", "out"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.wear) + "/" + std::to_string(c.free) + " " + c.day);
        // Note the crossing of the names: nuvaring_out holds the days until the ring comes out,
        // and nuvaring_in the free days until the next goes in.
        prefs().nuvaring_out = c.wear;
        prefs().nuvaring_in = c.free;
        EXPECT_EQ(calc_actdaynuva("2014-01-01", c.day), c.result);
    }
}

// Both averages read every recorded period; a reading is kept only while
// nothing could have changed its rows, so each way of changing them shows.
TEST_F(CycleTest, TheAveragesFollowEveryChangeOfTheDiary) {
    struct Case {
        const char* name;
        std::function<void()> change;
        int cycle, period;
    };
    // The order is fixed, because a case works on the rows the previous ones left. After the added
    // period the gaps of 28 and 29 days give 29, and the lengths 5, 5 and 10 give 7; moving the
    // last end to 5 March makes that length 7 and the average 6.
    const Case cases[] = {
        {"a preference written", [] { EXPECT_TRUE(db_insertpref(1, "!we!", "1")); }, 28, 5},
        {"a period added",
         [] {
             mark("2014-02-27", "!sp!");
             mark("2014-03-08", "!ep!");
         },
         29, 7},
        {"a day moved in place",
         [] {
             // The number of rows stays the same here and db_insert is not involved, so neither
             // could serve as the sign that a kept average is out of date.
             EXPECT_TRUE(db().run("UPDATE data SET day = ? WHERE day = ?", {"2014-03-05", "2014-03-08"}));
         },
         29, 6},
        {"the diary emptied and filled again",
         [] {
             EXPECT_TRUE(db().exec("DELETE FROM data"));
             mark("2014-01-01", "!sp!");
             mark("2014-01-03", "!ep!");
             mark("2014-01-31", "!sp!");
             mark("2014-02-02", "!ep!");
         },
         30, 3},
        {"written by another connection",
         [this] {
             // The change does not pass through the connection the averages read with, yet the
             // second period must grow from 3 to 5 days and the average to 4.
             sql::Connection other;
             ASSERT_TRUE(other.open(db_path()));
             EXPECT_TRUE(other.run("UPDATE data SET day = ? WHERE day = ?", {"2014-02-04", "2014-02-02"}));
         },
         30, 4},
        {"the tables made anew, as a restore does",
         [] {
             EXPECT_TRUE(db().exec("DROP TABLE data"));
             EXPECT_TRUE(newdb("0", "yes"));
         },
         31, 6},
        {"another user",
         [] {
             // No row of the first user changes; switching the user alone must lead to other
             // averages, here from a gap of 27 days and a length of 2.
             prefs().actuserid = "2";
             mark("2014-01-01", "!sp!");
             mark("2014-01-02", "!ep!");
             mark("2014-01-28", "!sp!");
         },
         27, 2},
        {"the database opened anew on a changed file",
         [this] {
             // The file is changed while the program's own connection is closed. A reading kept
             // from before must not survive the reopening, although the path is the same.
             store().db.close();
             sql::Connection other;
             ASSERT_TRUE(other.open(db_path()));
             EXPECT_TRUE(other.run("DELETE FROM data WHERE day = ?", {"2014-01-28"}));
             other.close();
             ASSERT_TRUE(open_database());
             // The user is set again after opening, so that the averages are still those of user
             // 2: one period of 2 days, and the default of 31 because a single start has no gap.
             prefs().actuserid = "2";
         },
         31, 2},
    };
    mark("2014-01-01", "!sp!");
    mark("2014-01-05", "!ep!");
    mark("2014-01-29", "!sp!");
    mark("2014-02-02", "!ep!");
    // Both averages are read once before any change, so that there is a kept reading which the
    // cases below could wrongly get back.
    EXPECT_EQ(calc_avgcyclelength("", 31), 28);
    EXPECT_EQ(calc_avgperiodlength("", 6), 5);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        EXPECT_EQ(calc_avgcyclelength("", 31), c.cycle);
        EXPECT_EQ(calc_avgperiodlength("", 6), c.period);
    }
}

// Marks are stored under the user active at the time and looked up the same way. User 2 therefore
// starts without a cycle, and going back to user 1 finds the January start again, untouched by the
// later one of user 2.
TEST_F(CycleTest, PredictionsFollowTheActiveUser) {
    mark("2014-01-01", "!sp!");
    prefs().actuserid = "2";
    EXPECT_EQ(db_getlastperiod(""), "");
    mark("2014-02-01", "!sp!");
    EXPECT_EQ(db_getlastperiod(""), "2014-02-01");
    prefs().actuserid = "1";
    EXPECT_EQ(db_getlastperiod(""), "2014-01-01");
}
