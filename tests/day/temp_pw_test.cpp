/*
 * The temperature picker variant against a real database: where its wheels
 * start, that it stores nothing until the back control, what the back
 * control stores in degrees Fahrenheit whatever the unit, its other ways
 * out, and shots in two themes.
 */
#include "day_fixture.h"

#include "app/services.h"
#include "day/temp_pw.h"

#include <gtest/gtest.h>

using namespace daytest;

namespace {

// Drives the picker's two wheels, whole degrees from 94 and hundredths from 00, and compares the
// day's stored reading after each way of leaving. Only the back control writes, so most checks
// pair a turned wheel with a look at stored(). That function reads the database and not the scene,
// and therefore also works after the picker has closed.
class TempPwTest : public DayFixture {
  protected:
    day::TempPwScene* picker() { return module<day::TempPwScene>("pelun-temp-pw"); }
    static std::string stored(const char* day = "2026-01-10") {
        // Keeps a day without a reading apart from one with an empty text.
        if (core::db_ifset(day, "!ba!") != 1)
            return "(none)";
        return core::db_getvalue(day, "!ba!", "");
    }
    static bool key(const char* name) {
        return Runtime::get().dispatch(Event{"key", {{"keyName", name}, {"phase", "up"}}});
    }
    // The row (from 1) of a label in a one-column wheel.
    static int row_of_label(int first, const std::string& label) { return std::stoi(label) - first + 1; }
};

} // namespace

TEST_F(TempPwTest, WheelsStartAtTheReadingOr9950) {
    struct Case {
        const char* reading;
        int degrees;
        const char* hundredths;
    } cases[] = {
        {"98.60", 98, "60"},  {"94.00", 94, "00"}, {"104.00", 104, "00"},
        {"98.6", 98, "60"},   {"97", 97, "00"},    {"93.99", 99, "50"},
        {"104.01", 99, "50"}, {"", 99, "50"},      {"warm", 99, "50"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reading);
        const day::TempWheels w = day::temp_wheels_of(c.reading);
        EXPECT_EQ(w.degrees, c.degrees);
        EXPECT_EQ(w.hundredths, c.hundredths);
    }
}

TEST_F(TempPwTest, OpeningStoresNothingAndShowsTheStartValue) {
    struct Case {
        const char* name;
        const char* on_day;  // the day's reading, or nullptr
        const char* earlier; // a reading on 2026-01-05, or nullptr
        std::string shown;
    } cases[] = {
        {"the day's reading", "97.85", "98.20", "97.85"},
        {"the reading before", nullptr, "98.20", "98.20"},
        {"nothing at all", nullptr, nullptr, "99.50"},
        {"outside the range", "105.10", nullptr, "99.50"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The picker of the case before is closed before the rows change, so the next one starts
        // from the new rows.
        close_current();
        EXPECT_TRUE(core::db_delete("2026-01-10", "!ba!"));
        EXPECT_TRUE(core::db_delete("2026-01-05", "!ba!"));
        if (c.on_day) {
            EXPECT_TRUE(core::db_insert("2026-01-10", "!ba!", c.on_day));
        }
        if (c.earlier) {
            EXPECT_TRUE(core::db_insert("2026-01-05", "!ba!", c.earlier));
        }
        open("pelun-temp-pw", 2026, 1, 10);
        ASSERT_NE(picker(), nullptr);
        EXPECT_EQ(picker()->wheels_value(), c.shown);
        // The reading of 105.10 must stay in the database although the wheels show 99.50.
        EXPECT_EQ(stored(), c.on_day ? c.on_day : "(none)");
        EXPECT_FALSE(picker()->has_resize_listener());
    }
}

TEST_F(TempPwTest, BackStoresTheWheelsInFahrenheitWhateverTheUnit) {
    int taps = 0;
    core::prefs().tapsound = "1";
    core::globals().tapSound = [&taps] { ++taps; };
    struct Case {
        const char* name;
        const char* unit;
        std::string degrees, hundredths;
        std::string stored;
        const char* unit_name;
    } cases[] = {
        {"Fahrenheit", "0", "98", "06", "98.06", "lg_p_fahrenheit"},
        {"Celsius shows only the name", "1", "97", "45", "97.45", "lg_p_celcius"},
        {"lowest", "0", "94", "00", "94.00", "lg_p_fahrenheit"},
        {"104 stops at 104.00", "0", "104", "75", "104.00", "lg_p_fahrenheit"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        close_current();
        EXPECT_TRUE(core::db_delete("2026-01-10", "!ba!"));
        core::prefs().temperature = c.unit;
        open("pelun-temp-pw", 2026, 1, 10);
        ASSERT_NE(picker(), nullptr);
        bool unit_shown = false;
        // The label is found by its name among the view's children. The cast is not checked at run
        // time, so the object named "unit" has to remain a text object.
        for (const auto& child : picker()->view()->children())
            if (child->name == "unit")
                unit_shown = std::static_pointer_cast<TextObject>(child)->text() == l10n::lg(c.unit_name);
        EXPECT_TRUE(unit_shown);
        // Wheels are set by row, counted from 1. Degrees 98 on a wheel that starts at 94 is row 98
        // - 94 + 1 = 5, and hundredths "06" is row 7.
        picker()->degrees_wheel()->selectValue(1, row_of_label(94, c.degrees));
        picker()->hundredths_wheel()->selectValue(1, row_of_label(0, c.hundredths));
        EXPECT_EQ(stored(), "(none)") << "turning the wheels stores nothing";
        // Set back after the wheels have turned, so the count of 1 belongs to the back control
        // alone.
        taps = 0;
        picker()->backBtnRelease();
        EXPECT_EQ(taps, 1);
        settle();
        EXPECT_EQ(scene(), "pelun-chday");
        EXPECT_EQ(stored(), c.stored);
    }
    // The callback refers to the local counter, which ends with this test.
    core::globals().tapSound = nullptr;
}

TEST_F(TempPwTest, OtherWaysOutStoreAndDeleteNothing) {
    app::state().androidbackbutton = 1;
    struct Case {
        const char* name;
        const char* key; // nullptr: the trash control
        std::string scene;
    } cases[] = {
        {"trash control", nullptr, "pelun-chday"},
        {"back key", "back", "pelun-chday"},
        {"menu key", "menu", "pelun-prefs"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Written again for every case, so each starts from the same reading.
        EXPECT_TRUE(core::db_insert("2026-01-10", "!ba!", "97.10"));
        open("pelun-temp-pw", 2026, 1, 10);
        ASSERT_NE(picker(), nullptr);
        // Turned away from 97 so that a mistaken save would show: it would leave 101.10 in place
        // of 97.10.
        picker()->degrees_wheel()->selectValue(1, row_of_label(94, "101"));
        if (c.key)
            EXPECT_TRUE(key(c.key));
        else
            picker()->trashBtnRelease();
        settle();
        EXPECT_EQ(scene(), c.scene);
        EXPECT_EQ(stored(), "97.10");
    }
}

TEST_F(TempPwTest, ResumeWithTheLockStoresNothing) {
    open("pelun-temp-pw", 2026, 1, 10);
    // The day has no reading and the wheel has been moved, so any save on the way to the lock
    // screen would leave an entry.
    picker()->degrees_wheel()->selectValue(1, row_of_label(94, "100"));
    store_passcode();
    away_for(61);
    settle();
    EXPECT_EQ(scene(), "pelun-getpassword");
    EXPECT_EQ(stored(), "(none)");
}

TEST_F(TempPwTest, ShotsInThemeFiftyAndAClassicTheme) {
    // Gives the wheels known labels, the 98 and 60 that the script looks for before its shot.
    EXPECT_TRUE(core::db_insert("2026-01-10", "!ba!", "98.60"));
    for (const char* theme : {"50", "19"}) {
        SCOPED_TRACE(theme);
        set_theme(theme);
        open("pelun-temp-pw", 2026, 1, 10);
        ASSERT_EQ(run("expect scene pelun-temp-pw\nexpect text \"" + l10n::lg("lg_tempfull") +
                          "\"\nexpect text \"98\"\nexpect text \"60\"\nshot $OUT/temp-pw-theme" + theme +
                          ".png\n",
                      "temp_pw.pls"),
                  0);
    }
}
