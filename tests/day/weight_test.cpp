/*
 * The weight editor against a real database: the weight is always stored
 * in pounds, in the form each way of setting it gives; the start value,
 * the older stone text, the swipe and tap steps of the three units, the
 * manual entry with its range alert and the way back.
 */
#include "day_fixture.h"

#include <gtest/gtest.h>

using namespace daytest;

namespace {

// The tests drive the weight editor through opening, touches, typed entries and its back and trash
// controls, and compare the text on screen, the stored row or both. Rows are compared as text, so
// 166 and 166.0 are different results: the first comes from opening in pounds or stone, the second
// from a conversion out of kilograms or from a touch. The cases of a loop share one diary and one
// unit preference, so each closes the last editor and sets these before it opens the next.
class WeightTest : public DayFixture {
  protected:
    std::string stored() {
        // Tells a day without a weight from a day whose stored text is empty.
        if (core::db_ifset("2026-01-10", "!we!") != 1)
            return "(none)";
        return core::db_getvalue("2026-01-10", "!we!", "");
    }
    day::WeightScene* weight() { return module<day::WeightScene>("pelun-weight"); }
    static TouchEvent touch(TouchPhase phase, double y) {
        TouchEvent e;
        e.phase = phase;
        e.x = 384;
        e.y = y;
        return e;
    }
};

} // namespace

// In kilograms the pounds are computed back from the rounded text, so opening can shift the row:
// 150 lb is 68.04 kg, shown as 68.0 and stored as 149.9. Stone text counts 14 lbs to the stone, 11
// * 14 + 7 = 161. With no weight to start from, or an earlier 0, the editor begins at 166 lb.
TEST_F(WeightTest, OpeningStoresPounds) {
    struct Case {
        const char* name;
        const char* unit;
        const char* before;
        const char* earlier; // a weight on an earlier day
        std::string shown;
        std::string stored;
    } cases[] = {
        {"nothing, pounds", "0", nullptr, nullptr, "166 lb", "166"},
        {"nothing, kilograms", "1", nullptr, nullptr, "75.3 kg", "166.0"},
        {"nothing, stone", "2", nullptr, nullptr, "11 st 12 lbs", "166"},
        {"earlier 0 counts as none", "0", nullptr, "0", "166 lb", "166"},
        {"earlier weight", "0", nullptr, "150.5", "150.5 lb", "150.5"},
        {"older stone text", "0", "11 st 7 lbs", nullptr, "161 lb", "161"},
        {"older stone text in kilograms", "1", "11 st 7 lbs", nullptr, "73.0 kg", "160.9"},
        {"kilograms round trip", "1", "150", nullptr, "68.0 kg", "149.9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        close_current();
        EXPECT_TRUE(core::db_delete("2026-01-10", "!we!"));
        // The earlier day is cleared as well, since a weight left there would become the start
        // value of a case that expects the default.
        EXPECT_TRUE(core::db_delete("2026-01-05", "!we!"));
        if (c.before) {
            EXPECT_TRUE(core::db_insert("2026-01-10", "!we!", c.before));
        }
        if (c.earlier) {
            EXPECT_TRUE(core::db_insert("2026-01-05", "!we!", c.earlier));
        }
        // The unit decides both the text shown and the form stored on opening, so it has to be set
        // first.
        core::prefs().weight = c.unit;
        open("pelun-weight", 2026, 1, 10);
        ASSERT_NE(weight(), nullptr);
        EXPECT_EQ(weight()->value_text(), c.shown);
        EXPECT_EQ(stored(), c.stored);
    }
}

// A tap moves half a pound, 1.1 kg or a whole stone: 161 lb is 11 st 7 lbs, and one stone up is
// 168, shown as 12 st 0 lbs. In kilograms 154.3 lb is 70.0, goes to 71.1 and is stored as 156.7. A
// swipe of 200 counts as half a pound. The tap at 560 leaves the weight alone but rewrites it as
// 166.0.
TEST_F(WeightTest, SwipesAndTapsOfTheThreeUnits) {
    struct Case {
        const char* name;
        const char* unit;
        const char* start;
        std::vector<double> path;
        std::string shown;
        std::string stored;
    } cases[] = {
        {"pounds tap up", "0", "166", {300, 300}, "166.5 lb", "166.5"},
        {"pounds tap down", "0", "166", {600, 600}, "165.5 lb", "165.5"},
        {"pounds swipe 400 up", "0", "166", {800, 600, 400, 400}, "167.0 lb", "167.0"},
        {"kilograms tap up", "1", "154.3", {300, 300}, "71.1 kg", "156.7"},
        {"kilograms tap down", "1", "154.3", {600, 600}, "68.9 kg", "151.9"},
        {"stone tap up", "2", "161", {300, 300}, "12 st 0 lbs", "168.0"},
        {"stone tap down", "2", "161", {600, 600}, "11 st 0 lbs", "154.0"},
        {"tap in the band", "0", "166", {560, 560}, "166.0 lb", "166.0"},
        {"clamped at the top", "0", "499", {1000, 100, 100}, "500.0 lb", "500.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        close_current();
        core::prefs().weight = c.unit;
        // The row of the previous case is still there, so this insert has to replace it for the
        // start value to hold.
        EXPECT_TRUE(core::db_insert("2026-01-10", "!we!", c.start));
        open("pelun-weight", 2026, 1, 10);
        ASSERT_NE(weight(), nullptr);
        weight()->touch(touch(TouchPhase::began, c.path.front()));
        // Stops one short of the end, because the last height goes out with the ended event; a tap
        // has no moves.
        for (std::size_t i = 1; i + 1 < c.path.size(); ++i)
            weight()->touch(touch(TouchPhase::moved, c.path[i]));
        weight()->touch(touch(TouchPhase::ended, c.path.back()));
        // In the clamped case the swipe covers 900, at least four half-pound steps, which would
        // take 499 to 501; it is held at 500.0.
        EXPECT_EQ(weight()->value_text(), c.shown);
        EXPECT_EQ(stored(), c.stored);
    }
}

// Typed pounds keep their digits, and stones are typed as a decimal number: 11.5 * 14 = 161 lb. 40
// stones would be 560 lb, above the limit of 500, so the value falls to the low end of 55 lb,
// shown as 3 st 13 lbs.
TEST_F(WeightTest, ManualEntryAndTheRangeAlert) {
    struct Case {
        const char* name;
        const char* unit;
        std::string typed;
        std::string shown;
        std::string stored;
        bool alert;
    } cases[] = {
        {"pounds as typed", "0", "150.25", "150.25 lb", "150.25", false},
        {"kilograms", "1", "70", "70 kg", "154.3", false},
        {"stones", "2", "11.5", "11 st 7 lbs", "161", false},
        {"too heavy", "0", "600", "55 lb", "166", true},
        {"too heavy in stone", "2", "40", "3 st 13 lbs", "166", true},
        {"not a number", "0", "x", "166 lb", "166", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        close_current();
        EXPECT_TRUE(core::db_delete("2026-01-10", "!we!"));
        core::prefs().weight = c.unit;
        open("pelun-weight", 2026, 1, 10);
        weight()->open_entry();
        weight()->entry_ended(c.typed);
        settle(50);
        EXPECT_EQ(weight()->value_text(), c.shown);
        // Where an alert came up, the row is compared further down, after the editor has been
        // left.
        if (!c.alert) {
            EXPECT_EQ(stored(), c.stored);
        }
        // Fatal on a mismatch, because the first alert is read below.
        ASSERT_EQ(native::alerts().size(), c.alert ? 1u : 0u);
        if (c.alert) {
            // The limits are worded in pounds and without a unit, also for the case typed in
            // stones.
            EXPECT_EQ(native::alerts()[0].message,
                      l10n::lg("lg_alert_message") + " 55 " + l10n::lg("lg_alert_to") + " 500");
            native::answerAlert(1);
            // The low end passes the range check, so this leaves the editor and stores 55,
            // whichever unit is on screen.
            weight()->backBtnRelease();
            settle();
            EXPECT_EQ(scene(), "pelun-chday");
            EXPECT_EQ(stored(), "55");
        }
    }
}

// 54.9 lies just under the low end of 55. The first use of the back control stays on the editor
// and raises one alert; answering it sets the low end, so the second use leaves.
TEST_F(WeightTest, BackControlRefusesALowKilogramValueLaterShownInPounds) {
    EXPECT_TRUE(core::db_insert("2026-01-10", "!we!", "54.9"));
    open("pelun-weight", 2026, 1, 10);
    weight()->backBtnRelease();
    settle();
    EXPECT_EQ(scene(), "pelun-weight");
    ASSERT_EQ(native::alerts().size(), 1u);
    native::answerAlert(1);
    weight()->backBtnRelease();
    settle();
    EXPECT_EQ(scene(), "pelun-chday");
    EXPECT_EQ(stored(), "55");
}

TEST_F(WeightTest, TrashDeletesAndTheChartIsTheBackTarget) {
    // The scene shown before the editor opens is the one the trash control returns to, here the
    // chart instead of the day screen.
    app::director().changeScene("pelun-stat-weight");
    settle();
    open("pelun-weight", 2026, 1, 10);
    // Opening has stored a start value by now, so the delete has a row to remove.
    weight()->trashBtnRelease();
    settle();
    EXPECT_EQ(scene(), "pelun-stat-weight");
    EXPECT_EQ(stored(), "(none)");
}

TEST_F(WeightTest, ShotsOfBothLooks) {
    EXPECT_TRUE(core::db_insert("2026-01-10", "!we!", "150"));
    for (const char* theme : {"19", "50"}) {
        set_theme(theme);
        open("pelun-weight", 2026, 1, 10);
        // A result of 0 means the script ran; the picture is not compared with anything here.
        ASSERT_EQ(run(std::string("shot $OUT/pelun-weight-") + theme + ".png\n", "shot.pls"), 0);
    }
}
