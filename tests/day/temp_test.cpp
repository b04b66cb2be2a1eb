/*
 * The temperature editor against a real database: the value is always
 * stored in degrees Fahrenheit with two decimals, the start value, the
 * swipe and tap steps in both units, the manual entry with its range alert,
 * the joystick steps kept until the editor is left, and the way back.
 */
#include "day_fixture.h"

#include "app/services.h"

#include <gtest/gtest.h>

using namespace daytest;

namespace {

// The tests open the editor for a day, drive it with touches, typed text, joystick steps and its
// back and trash controls, then compare the text on screen, the stored row or both. The two can
// differ for a while: a refused entry or a joystick step changes the text first and the row when
// the editor is left. The cases of a loop share one diary and one unit preference, so each closes
// the last editor and sets these before it opens the next.
class TempTest : public DayFixture {
  protected:
    std::string stored(const char* day = "2026-01-10") {
        // A missing row gets a text of its own, so a deleted reading cannot be mistaken for one
        // stored as an empty string.
        if (core::db_ifset(day, "!ba!") != 1)
            return "(none)";
        return core::db_getvalue(day, "!ba!", "");
    }
    day::TempScene* temp() { return module<day::TempScene>("pelun-temp"); }
    static TouchEvent touch(TouchPhase phase, double y) {
        TouchEvent e;
        e.phase = phase;
        // The cases vary the height alone. A smaller y is higher up, so a move from 700 to 500
        // raises the value.
        e.x = 384;
        e.y = y;
        return e;
    }
};

} // namespace

// Opening alone writes the day's row. In Celsius the row is computed back from the rounded text:
// 97.55 F is 36.4167, shown as 36.42, and 36.42 * 1.8 + 32 = 97.556 is stored as 97.56.
TEST_F(TempTest, OpeningStoresTheShownValueInFahrenheit) {
    struct Case {
        const char* name;
        const char* unit;
        const char* before;
        std::string shown;
        std::string stored;
    } cases[] = {
        {"no readings, Fahrenheit", "0", nullptr, "99.50 F", "99.50"},
        {"no readings, Celsius", "1", nullptr, "37.50 c", "99.50"},
        {"Celsius round trip", "1", "97.55", "36.42 c", "97.56"},
        {"outside the range is kept", "0", "93.99", "93.99 F", "93.99"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        close_current();
        // The row left by the previous case would otherwise be the start value instead of the
        // default 99.50.
        EXPECT_TRUE(core::db_delete("2026-01-10", "!ba!"));
        if (c.before) {
            EXPECT_TRUE(core::db_insert("2026-01-10", "!ba!", c.before));
        }
        // Set before the editor opens, because opening already formats the value in this unit and
        // writes it back.
        core::prefs().temperature = c.unit;
        open("pelun-temp", 2026, 1, 10);
        ASSERT_NE(temp(), nullptr);
        EXPECT_EQ(temp()->value_text(), c.shown);
        EXPECT_EQ(stored(), c.stored);
    }
}

TEST_F(TempTest, StartValueIsTheLatestEarlierReadingElseTheLatest) {
    EXPECT_TRUE(core::db_insert("2025-06-03", "!ba!", "97.10"));
    EXPECT_TRUE(core::db_insert("2025-06-09", "!ba!", "98.20"));
    open("pelun-temp", 2025, 6, 5);
    EXPECT_EQ(stored("2025-06-05"), "97.10");
    close_current();
    // Nothing lies before 1 June, so the latest reading is taken, 98.20 of 9 June, and not the
    // nearest one, 97.10 of 3 June.
    open("pelun-temp", 2025, 6, 1);
    EXPECT_EQ(stored("2025-06-01"), "98.20");
}

// A touch that ends where it began is a tap: at 300 it steps up, at 600 down, at 560 not at all. A
// swipe of 200 counts as one step of 0.1 F. A Celsius tap moves 0.18 degrees: 97.70 F is 36.50,
// becomes 36.68 and is stored as 98.02.
TEST_F(TempTest, SwipesAndTapsInBothUnits) {
    struct Case {
        const char* name;
        const char* unit;
        const char* start; // stored Fahrenheit
        std::vector<double> path;
        std::string shown;
        std::string stored;
    } cases[] = {
        {"tap up", "0", "98.00", {300, 300}, "98.10 F", "98.10"},
        {"tap down", "0", "98.00", {600, 600}, "97.90 F", "97.90"},
        {"tap in the band", "0", "98.00", {560, 560}, "98.00 F", "98.00"},
        {"swipe 200 up", "0", "98.00", {700, 600, 500, 500}, "98.10 F", "98.10"},
        {"swipe past the top", "0", "103.90", {1000, 100, 100}, "104.00 F", "104.00"},
        {"celsius tap up", "1", "97.70", {300, 300}, "36.68 c", "98.02"},
        {"celsius tap down", "1", "97.70", {600, 600}, "36.32 c", "97.38"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        close_current();
        core::prefs().temperature = c.unit;
        // There is no delete in this loop, so the insert has to replace the row the previous case
        // left.
        EXPECT_TRUE(core::db_insert("2026-01-10", "!ba!", c.start));
        open("pelun-temp", 2026, 1, 10);
        ASSERT_NE(temp(), nullptr);
        temp()->touch(touch(TouchPhase::began, c.path.front()));
        // The first and last heights belong to the began and ended events, so a path of two sends
        // no move and is a tap.
        for (std::size_t i = 1; i + 1 < c.path.size(); ++i)
            temp()->touch(touch(TouchPhase::moved, c.path[i]));
        temp()->touch(touch(TouchPhase::ended, c.path.back()));
        EXPECT_EQ(temp()->value_text(), c.shown);
        EXPECT_EQ(stored(), c.stored);
    }
    // A long swipe stops at the limit.
    close_current();
    core::prefs().temperature = "1";
    // No start value is inserted, so the editor begins at the 97.38 stored by the last case, shown
    // as 36.32 c.
    open("pelun-temp", 2026, 1, 10);
    temp()->touch(touch(TouchPhase::began, 1000));
    // The heights run from -9000 to -12900, yet the value has to stop at 40.00 c, which is 104 F.
    for (int i = 0; i < 40; ++i)
        temp()->touch(touch(TouchPhase::moved, 1000 - 100.0 * i - 10000));
    temp()->touch(touch(TouchPhase::ended, -4000));
    EXPECT_EQ(temp()->value_text(), "40.00 c");
    EXPECT_EQ(stored(), "104.00");
}

// An entry outside the range falls to the low end even when it was too high: 105 shows 94.00 F,
// while the row keeps the 99.50 from opening.
TEST_F(TempTest, ManualEntryAndTheRangeAlert) {
    struct Case {
        const char* name;
        const char* unit;
        std::string typed;
        std::string shown;
        std::string stored_after_entry;
        bool alert;
    } cases[] = {
        {"within", "0", "98.7", "98.70 F", "98.70", false},
        {"too high", "0", "105", "94.00 F", "99.50", true},
        {"not a number", "0", "abc", "99.50 F", "99.50", false},
        {"celsius", "1", "37", "37.00 c", "98.60", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        close_current();
        EXPECT_TRUE(core::db_delete("2026-01-10", "!ba!"));
        core::prefs().temperature = c.unit;
        open("pelun-temp", 2026, 1, 10);
        temp()->open_entry();
        temp()->field()->setText(c.typed);
        temp()->entry_ended(c.typed);
        settle(50);
        EXPECT_EQ(temp()->value_text(), c.shown);
        EXPECT_EQ(stored(), c.stored_after_entry);
        // Fatal on a mismatch, because the first alert is read below. The count also relies on the
        // previous case's alert being gone.
        ASSERT_EQ(native::alerts().size(), c.alert ? 1u : 0u);
        if (c.alert) {
            EXPECT_EQ(native::alerts()[0].message,
                      l10n::lg("lg_alert_message") + " 94 " + l10n::lg("lg_alert_to") + " 104  F");
            native::answerAlert(1);
            // 94 is inside the range, so leaving succeeds and writes what was until now only on
            // screen.
            temp()->backBtnRelease();
            settle();
            EXPECT_EQ(scene(), "pelun-chday");
            EXPECT_EQ(stored(), "94.00");
        }
    }
}

// The low end itself is allowed: 93.99 is refused, and the 94.00 set through the alert passes at
// the second try.
TEST_F(TempTest, BackControlRefusesAValueOutsideTheRange) {
    EXPECT_TRUE(core::db_insert("2026-01-10", "!ba!", "93.99"));
    open("pelun-temp", 2026, 1, 10);
    temp()->backBtnRelease();
    settle();
    EXPECT_EQ(scene(), "pelun-temp");
    ASSERT_EQ(native::alerts().size(), 1u);
    native::answerAlert(1);
    EXPECT_EQ(temp()->value_text(), "94.00 F");
    temp()->backBtnRelease();
    settle();
    EXPECT_EQ(scene(), "pelun-chday");
    EXPECT_EQ(stored(), "94.00");
}

// A step hands over the new value itself, not a difference. Leaving writes the last one, in the
// two-decimal form 99.70 although the screen shows 99.7.
TEST_F(TempTest, JoystickStepsAreStoredWhenTheEditorIsLeft) {
    set_theme("50");
    open("pelun-temp", 2026, 1, 10);
    temp()->joystick_step(99.6);
    temp()->joystick_step(99.7);
    EXPECT_EQ(temp()->value_text(), "99.7 F");
    EXPECT_EQ(stored(), "99.50");
    temp()->backBtnRelease();
    settle();
    EXPECT_EQ(stored(), "99.70");
}

TEST_F(TempTest, TrashDeletesAndTheChartIsTheBackTarget) {
    // Coming from the chart makes it the scene to return to; the tests without this step end on
    // the day screen.
    app::director().changeScene("pelun-stat-temp");
    settle();
    open("pelun-temp", 2026, 1, 10);
    // Opening has already stored a value, so there is a row to delete although the test inserts
    // none.
    temp()->trashBtnRelease();
    settle();
    EXPECT_EQ(scene(), "pelun-stat-temp");
    EXPECT_EQ(stored(), "(none)");
}

TEST_F(TempTest, ShotsOfBothLooks) {
    EXPECT_TRUE(core::db_insert("2026-01-10", "!ba!", "98.60"));
    for (const char* theme : {"19", "50"}) {
        set_theme(theme);
        open("pelun-temp", 2026, 1, 10);
        // This checks that the script ran, not what the picture shows. The theme in the name keeps
        // the two pictures apart.
        ASSERT_EQ(run(std::string("shot $OUT/pelun-temp-") + theme + ".png\n", "shot.pls"), 0);
    }
}
