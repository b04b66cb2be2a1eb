/*
 * Tests of the moon phase: the day count around the Gregorian change, the
 * moon's age and picture on known dates, every picture over one lunation,
 * the coarse phase, and dates far outside the calendar's range.
 */
#include "core/moon.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <set>
#include <string>

namespace {

// Takes year, month, day, like moon_day_number() and moon_phase(). moon_age_days() and moonAge()
// take the day first, so the calls in these tests differ in argument order.
std::string date_text(int year, int month, int day) {
    return std::to_string(year) + "-" + std::to_string(month) + "-" + std::to_string(day);
}

TEST(MoonPhaseTest, DayNumber) {
    struct Case {
        int year, month, day;
        double number;
    };
    // 4 and 15 October 1582 are consecutive numbers, 2299160 and 2299161, because the ten dates
    // between them were skipped. February 2000 has a 29th, while in 1900 the 28th is followed
    // directly by 1 March.
    const Case cases[] = {
        {2000, 1, 1, 2451545},  {1582, 10, 15, 2299161}, {1582, 10, 4, 2299160},
        {2000, 3, 1, 2451605},  {2000, 2, 29, 2451604},  {1999, 12, 31, 2451544},
        {2024, 1, 11, 2460321}, {1900, 3, 1, 2415080},   {1900, 2, 28, 2415079},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(date_text(c.year, c.month, c.day));
        EXPECT_EQ(core::moon_day_number(c.year, c.month, c.day), c.number);
    }
}

TEST(MoonPhaseTest, AgeAndPictureOnKnownDates) {
    struct Case {
        int day, month, year;
        double age;
        const char* picture;
    };
    // The picture changes to the new moon before the age wraps to zero: 28.64 is still the waning
    // crescent and 29.06 is already the new moon.
    const Case cases[] = {
        {6, 1, 2000, 28.64, "waningcres"}, {14, 1, 2000, 7.11, "firstmoon"}, {21, 1, 2000, 14.11, "fullmoon"},
        {28, 1, 2000, 21.11, "waninggib"}, {11, 1, 2024, 29.06, "newmoon"},  {25, 1, 2024, 13.53, "fullmoon"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(date_text(c.year, c.month, c.day));
        // The table gives ages to two decimals, so half a unit of the last one is allowed.
        EXPECT_NEAR(core::moon_age_days(c.day, c.month, c.year), c.age, 0.005);
        EXPECT_EQ(core::moonAge(c.day, c.month, c.year), c.picture);
    }
}

TEST(MoonPhaseTest, EveryPictureOverOneLunation) {
    // March 2000 runs through a whole lunation, one day of age at a time.
    struct Case {
        int day;
        const char* picture;
    };
    // The days are mostly the first and last of each picture's run, so a shifted limit shows at
    // once. In this month the new moon and the last quarter hold for one day each, the 6th and the
    // 28th.
    const Case cases[] = {
        {1, "waningcres"},  {5, "waningcres"},   {6, "newmoon"},     {7, "waxingcres"},
        {11, "waxingcres"}, {12, "firstmoon"},   {13, "firstmoon"},  {14, "waxinggib"},
        {18, "waxinggib"},  {19, "fullmoon"},    {20, "fullmoon"},   {21, "waninggib"},
        {27, "waninggib"},  {28, "lastquarter"}, {29, "waningcres"}, {31, "waningcres"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(date_text(2000, 3, c.day));
        EXPECT_EQ(core::moonAge(c.day, 3, 2000), c.picture);
    }
}

TEST(MoonPhaseTest, CoarsePhase) {
    struct Case {
        int year, month, day;
        double phase;
    };
    // The phase runs through 8 units per lunation, about 0.27 a day. From 4 to 5 March it goes
    // from 7.74 past 8 and comes out as 0.01.
    const Case cases[] = {
        {2000, 1, 21, 4.29}, {2000, 1, 6, 0.23}, {2000, 3, 5, 0.01}, {2000, 3, 4, 7.74}, {2000, 3, 21, 4.34},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(date_text(c.year, c.month, c.day));
        EXPECT_NEAR(core::moon_phase(c.year, c.month, c.day), c.phase, 0.005);
    }
}

TEST(MoonPhaseTest, ResultsStayInRangeForAnyDate) {
    // Dates far outside the calendar, and days and months out of range, give
    // one of the eight pictures and a phase in (0, 8], never a fault.
    const std::set<std::string> pictures = {"newmoon",  "waxingcres", "firstmoon",   "waxinggib",
                                            "fullmoon", "waninggib",  "lastquarter", "waningcres"};
    struct Case {
        int year, month, day;
    };
    // With INT_MAX and INT_MIN a sum or product in plain int would overflow, which is undefined
    // behaviour, so the functions have to calculate in a wider type.
    const Case cases[] = {
        {INT_MAX, 12, 31},        {INT_MIN, 1, 1},  {0, 0, 0},     {-4712, 1, 1},  {1, 1, 1},
        {2024, 13, 40},           {2024, -5, -100}, {2024, 2, 31}, {9999, 12, 31}, {2000, INT_MAX, INT_MAX},
        {2000, INT_MIN, INT_MIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(date_text(c.year, c.month, c.day));
        const double age = core::moon_age_days(c.day, c.month, c.year);
        EXPECT_TRUE(std::isfinite(age));
        EXPECT_EQ(pictures.count(core::moonAge(c.day, c.month, c.year)), 1u);
        const double phase = core::moon_phase(c.year, c.month, c.day);
        // Zero itself is excluded and 8 is allowed, so the wrap has to turn an exact zero into 8.
        EXPECT_GT(phase, 0);
        EXPECT_LE(phase, 8);
    }
}

TEST(MoonPhaseTest, AgeStaysWithinOneLunationOverManyYears) {
    // Steps of 7 years and 3 days give 3480 dates from 1900 to 2096. Days stop at 28, so every
    // date exists in every month.
    for (int year = 1900; year <= 2100; year += 7) {
        for (int month = 1; month <= 12; ++month) {
            for (int day = 1; day <= 28; day += 3) {
                SCOPED_TRACE(date_text(year, month, day));
                const double age = core::moon_age_days(day, month, year);
                ASSERT_GE(age, 0);
                // The upper limit is excluded, since an age of a full lunation has to wrap to 0.
                // ASSERT ends the test at the first bad date instead of reporting thousands.
                ASSERT_LT(age, 29.53059);
                const double phase = core::moon_phase(year, month, day);
                ASSERT_GT(phase, 0);
                ASSERT_LE(phase, 8);
            }
        }
    }
}

} // namespace
