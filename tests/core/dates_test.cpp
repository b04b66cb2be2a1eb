/*
 * Tests of day keys, day timestamps and day differences (in several time
 * zones, across daylight-saving changes and years), and the calendar helpers.
 */
#include "core/dates.h"
#include "core/reset.h"
#include "core/state.h"
#include "support/core_fixture.h"
#include "support/shell_stub.h"

#include <gtest/gtest.h>

#include <ctime>

using namespace core;
using testsupport::ScopedTimeZone;

namespace {

// Works out the expected timestamp without using day_to_dayts, in whatever zone is in force at the
// call. With tm_isdst at -1 mktime decides by itself whether summer time applies on that day; a
// fixed 0 would put Berlin's 15 July an hour off wall-clock noon.
long long local_noon(int y, int m, int d) {
    std::tm t{};
    t.tm_year = y - 1900;
    t.tm_mon = m - 1;
    t.tm_mday = d;
    t.tm_hour = 12;
    t.tm_isdst = -1;
    return static_cast<long long>(std::mktime(&t));
}

// Both hemispheres, a half-hour offset (Kolkata) and zones without clock changes in the tested
// years, so a mistake that cancels out in one zone shows in another.
const char* const zones[] = {"Europe/Berlin",    "America/New_York", "America/Los_Angeles",
                             "Australia/Sydney", "Asia/Kolkata",     "UTC"};

class DatesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        core::reset_for_tests();
        testsupport::shell_link_stub().install();
    }
    // Tests here write to prefs() and globals(), which outlive the fixture object, so the state is
    // reset on the way out as well as on the way in.
    void TearDown() override {
        core::reset_for_tests();
        testsupport::shell_link_stub().install();
    }
    // As a member it is built before SetUp and destroyed after TearDown, so both resets run in
    // this zone too. Tests that need another zone lay a local ScopedTimeZone over it.
    ScopedTimeZone m_zone{"Europe/Berlin"};
};

} // namespace

TEST_F(DatesTest, DayKeysArePaddedYearMonthDay) {
    struct Case {
        int y, m, d;
        const char* key;
    };
    // Keys are formatted, not validated: day 45 and 31 February come out as given, and
    // day_to_dayts gives them a meaning later. The year is not padded, so 999 stays three digits
    // long.
    const Case cases[] = {
        {2014, 1, 5, "2014-01-05"},  {2014, 12, 31, "2014-12-31"}, {2014, 10, 9, "2014-10-09"},
        {2014, 1, 45, "2014-01-45"}, {2014, 2, 31, "2014-02-31"},  {999, 1, 1, "999-01-01"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(date_to_string(c.y, c.m, c.d), c.key);
        EXPECT_EQ(create_fdate(c.y, c.m, c.d), c.key);
    }
}

TEST_F(DatesTest, MakePrezeroPadsOnlyBelowTen) {
    struct Case {
        TextValue in;
        const char* out;
    };
    // Numbers and numeric text are treated alike, and text that is no number passes through
    // unchanged.
    const Case cases[] = {{9, "09"},    {10, "10"}, {0, "00"}, {"9", "09"},
                          {"10", "10"}, {"x", "x"}, {25, "25"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in.str());
        EXPECT_EQ(makeprezero(c.in), c.out);
    }
}

TEST_F(DatesTest, DaysInMonthFollowTheLeapYearRule) {
    struct Case {
        int month, year, days;
    };
    // 2000 is divisible by 400 and has its leap day; 1900 is divisible by 100 but not by 400 and
    // has none. Months 0 and 13 give 0 days.
    const Case cases[] = {{2, 2000, 29}, {2, 1900, 28},  {2, 2016, 29}, {2, 2015, 28}, {4, 2015, 30},
                          {1, 2015, 31}, {12, 2015, 31}, {9, 2015, 30}, {0, 2015, 0},  {13, 2015, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.month) + "/" + std::to_string(c.year));
        EXPECT_EQ(get_days_in_month(c.month, c.year), c.days);
    }
}

TEST_F(DatesTest, DayTimestampIsLocalNoonAndNormalisesOutOfRangeDays) {
    for (const char* zone : zones) {
        SCOPED_TRACE(zone);
        ScopedTimeZone tz(zone);
        // The empty key is a special value: 0 in each zone, not some local noon.
        EXPECT_EQ(day_to_dayts(""), 0);
        EXPECT_EQ(day_to_dayts("2014-01-01"), local_noon(2014, 1, 1));
        EXPECT_EQ(day_to_dayts("2014-07-15"), local_noon(2014, 7, 15));
        struct Case {
            const char* key;
            const char* same_as;
        };
        // Surplus days run on into the next month: 45 January is 45 - 31 = 14 February, and 31
        // February is three days past the 28th, so 3 March. Month 13 is the next January, and day
        // 00 is the last day of the month before.
        const Case cases[] = {
            {"2014-01-32", "2014-02-01"}, {"2014-01-45", "2014-02-14"}, {"2014-02-31", "2014-03-03"},
            {"2014-13-01", "2015-01-01"}, {"2016-02-30", "2016-03-01"}, {"2014-03-00", "2014-02-28"},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.key);
            EXPECT_EQ(day_to_dayts(c.key), day_to_dayts(c.same_as));
        }
    }
}

TEST_F(DatesTest, MalformedKeysGiveZeroInsteadOfCrashing) {
    // "2014-1-1" is refused although a person could read it: month and day must have the two
    // digits that date_to_string writes.
    for (const char* key : {"abcd-ef-gh", "2014", "2014-1-1", "2014-xx-01", "-"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(day_to_dayts(key), 0);
    }
}

TEST_F(DatesTest, DayDifferenceIsRoundedNoonToNoonInEveryZone) {
    struct Case {
        const char* from;
        const char* to;
        int days;
    };
    // Each pair runs in each zone, so a clock change in one is a plain interval in another. In
    // Berlin 29 March to 2 April lasts 95 hours, 3.96 days, which must round to 4 where truncation
    // would give 3; the autumn pair lasts 73 hours, 3.04 days, and rounds to 3.
    const Case cases[] = {
        {"2014-03-29", "2014-04-02", 4}, // European spring change on 2014-03-30
        {"2014-10-25", "2014-10-28", 3}, // European autumn change on 2014-10-26
        {"2014-03-08", "2014-03-10", 2}, // US spring change on 2014-03-09
        {"2014-11-01", "2014-11-03", 2}, // US autumn change on 2014-11-02
        {"2014-04-05", "2014-04-07", 2}, // Australian autumn change on 2014-04-06
        {"2014-10-04", "2014-10-06", 2}, // Australian spring change on 2014-10-05
        {"2013-12-31", "2014-01-01", 1}, // across a year
        {"2014-01-01", "2014-12-31", 364}, {"2000-01-01", "2020-01-01", 7305},
        {"2014-04-02", "2014-03-29", -4}, // backwards
        {"2014-01-01", "2013-12-04", -28}, {"2014-01-01", "2014-01-01", 0},
        {"2014-02-28", "2014-03-01", 1},   {"2016-02-28", "2016-03-01", 2}, // leap day
        {"2014-01-31", "2014-01-32", 1},                                    // out-of-range day
    };
    for (const char* zone : zones) {
        ScopedTimeZone tz(zone);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(zone) + " " + c.from + " -> " + c.to);
            EXPECT_EQ(day_difference(c.from, c.to), c.days);
        }
    }
}

TEST_F(DatesTest, DayDifferenceFromTheEmptyKeyCountsFrom1970) {
    ScopedTimeZone tz("UTC");
    EXPECT_EQ(day_difference("", "1970-01-02"), 2); // 1 Jan 1970 00:00 to 2 Jan 12:00, rounded up
    // Noon of that day lies 16071.5 days after the epoch, and the half rounds up. The zone is
    // fixed to UTC because the distance from 0 to a local noon shifts with the offset.
    EXPECT_EQ(day_difference("", "2014-01-01"), 16072);
}

TEST_F(DatesTest, HalvesRoundUpward) {
    // Halves go towards positive infinity, as with floor(x + 0.5): -1.5 gives -1, where std::round
    // would give -2.
    EXPECT_EQ(round_half_up(0.5), 1);
    EXPECT_EQ(round_half_up(1.49), 1);
    EXPECT_EQ(round_half_up(-0.5), 0);
    EXPECT_EQ(round_half_up(-1.5), -1);
    EXPECT_EQ(round_half_up(28.5), 29);
    // The result takes the sign of the divisor: -5 + 28 = 23, where the % operator would give -5.
    // A divisor of 0 gives 0 instead of undefined behaviour.
    EXPECT_EQ(floor_mod(-5, 28), 23);
    EXPECT_EQ(floor_mod(-28, 28), 0);
    EXPECT_EQ(floor_mod(35, 28), 7);
    EXPECT_EQ(floor_mod(5, 0), 0);
}

TEST_F(DatesTest, WeekdayNamesComeFromTheLanguage) {
    // Asked before any language list is set, so a missing list must give an empty name.
    EXPECT_EQ(getdayweek(0), "");
    globals().language_list = [](const std::string& name) -> std::vector<std::string> {
        if (name == "lg_wkdaysfull")
            return {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
        return {};
    };
    struct Case {
        TextValue wday;
        const char* name;
    };
    // Numeric text works like a number. Values outside 0 to 6 have no name, and 2.5 is not cut
    // down to Tuesday.
    const Case cases[] = {{0, "Sunday"}, {"0", "Sunday"}, {6, "Saturday"}, {"3", "Wednesday"}, {7, ""},
                          {-1, ""},      {"x", ""},       {"", ""},        {2.5, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wday.str());
        EXPECT_EQ(getdayweek(c.wday), c.name);
    }
}

TEST_F(DatesTest, BlankDaysBeforeTheFirstOfTheMonth) {
    struct Case {
        const char* wday;
        const char* startwkday;
        int blanks;
    };
    // The count is the weekday minus the first day of the week, modulo 7: 4 - 1 = 3, and 0 - 1 =
    // -1 becomes 6.
    const Case cases[] = {{"4", "1", 3}, {"4", "0", 4}, {"0", "1", 6}, {"1", "1", 0},
                          {"6", "0", 6}, {"0", "6", 1}, {"5", "6", 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.wday) + " from " + c.startwkday);
        prefs().startwkday = c.startwkday;
        EXPECT_EQ(blank_days(c.wday), c.blanks);
    }
}

TEST_F(DatesTest, TimeZoneOffsetIsStandardTimeEastPositive) {
    struct Case {
        const char* zone;
        long offset;
    };
    // Seconds east of UTC: New York is -5 * 3600. Sydney stays at 10 hours even while its summer
    // time is in force, so the result does not depend on the day the test runs.
    const Case cases[] = {{"Europe/Berlin", 3600},
                          {"America/New_York", -18000},
                          {"UTC", 0},
                          {"Asia/Kolkata", 19800},
                          {"Australia/Sydney", 36000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zone);
        ScopedTimeZone tz(c.zone);
        EXPECT_EQ(get_timezone(), c.offset);
    }
}

TEST_F(DatesTest, SplittingKeepsEveryPiece) {
    using V = std::vector<std::string>;
    struct Case {
        const char* text;
        const char* sep;
        V pieces;
    };
    // There is one piece more than there are separators, so a trailing "*" leaves an empty last
    // piece and empty text gives one empty piece. The "." is taken literally, not as a pattern.
    const Case cases[] = {
        {"a*b*c", "*", {"a", "b", "c"}},
        {"3-2*7-1*", "*", {"3-2", "7-1", ""}},
        {"abc", "*", {"abc"}},
        {"", "*", {""}},
        {"0*0*0*0", "*", {"0", "0", "0", "0"}},
        {"3-2", "-", {"3", "2"}},
        {"**", "*", {"", "", ""}},
        {"a.b", ".", {"a", "b"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(decodeCommunication(c.text, c.sep), c.pieces);
    }
}

TEST_F(DatesTest, DayKeyOfAnInstantIsItsLocalDate) {
    const long long noon = local_noon(2014, 10, 8);
    EXPECT_EQ(day_key_of(static_cast<double>(noon)), "2014-10-08");
    // 23:59 still belongs to the 8th; one minute later, at noon plus 12 hours, the 9th begins.
    EXPECT_EQ(day_key_of(static_cast<double>(noon + 11 * 3600 + 59 * 60)), "2014-10-08");
    EXPECT_EQ(day_key_of(static_cast<double>(noon + 12 * 3600)), "2014-10-09");
    // today_key takes the date from these preference fields, not from the clock, and pads them
    // like other keys.
    prefs().tdyear = 2014;
    prefs().tdmonth = 3;
    prefs().tdday = 7;
    EXPECT_EQ(today_key(), "2014-03-07");
}
