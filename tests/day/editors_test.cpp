/*
 * The bleeding-strength and mood editors against a real database: what
 * they store on opening, after a swipe, a tap or a slider release, on every
 * way out, and what the trash control leaves.
 */
#include "day_fixture.h"

#include <gtest/gtest.h>

using namespace daytest;

namespace {

// Each test seeds 2026-01-10 in the database, opens an editor through the fixture, drives it with
// made-up touches, slider positions, buttons or key events, then compares the stored text with
// what the editor shows. Opening an editor already writes to the database, and so does closing it.
// Seeds therefore have to go in after the previous screen is closed and before the next one opens.
class EditorTest : public DayFixture {
  protected:
    // A missing entry comes back as "(none)", so it can be told apart from an entry whose stored
    // text is empty.
    std::string stored(const char* kind) {
        if (core::db_ifset("2026-01-10", kind) != 1)
            return "(none)";
        return core::db_getvalue("2026-01-10", kind, "");
    }
    day::BflowScene* bflow() { return module<day::BflowScene>("pelun-bflow"); }
    day::MoodScene* mood() { return module<day::MoodScene>("pelun-mood"); }

    // The start position travels with every phase, so all touches of one gesture must be given the
    // same y0. The x stays at 384 because the cases here vary the height alone.
    static TouchEvent touch(TouchPhase phase, double y, double y0) {
        TouchEvent e;
        e.phase = phase;
        e.x = 384;
        e.y = y;
        e.yStart = y0;
        return e;
    }
};

} // namespace

// Unreadable text falls back to 50 just as a missing entry does, and 42.5 loses its decimals to
// become 42 in both looks.
TEST_F(EditorTest, BleedingStrengthOpeningStoresTheShownValue) {
    struct Case {
        const char* before; // nullptr: no entry
        const char* theme;
        std::string stored;
        std::string shown;
    } cases[] = {
        {nullptr, "19", "50", "50%"},   {"42.5", "19", "42", "42%"},  {"42.5", "50", "42", "42%"},
        {"rubbish", "19", "50", "50%"}, {"100", "50", "100", "100%"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.before ? c.before : "none") + " theme " + c.theme);
        close_current();
        EXPECT_TRUE(core::db_delete("2026-01-10", "!bf!"));
        if (c.before) {
            EXPECT_TRUE(core::db_insert("2026-01-10", "!bf!", c.before));
        }
        set_theme(c.theme);
        open("pelun-bflow", 2026, 1, 10);
        ASSERT_NE(bflow(), nullptr);
        // Checked before leaving, so the write must have come from opening. The second check below
        // shows that going back does not shift the value again.
        EXPECT_EQ(stored("!bf!"), c.stored);
        EXPECT_EQ(bflow()->value_text(), c.shown);
        bflow()->backBtnRelease();
        settle();
        EXPECT_EQ(scene(), "pelun-chday");
        EXPECT_EQ(stored("!bf!"), c.stored);
    }
}

// The swipe results fit one point for each 50 units of height, with decimals dropped: 10 down from
// 50 gives 49.8 and so 49, while 10 up gives 50.2 and so 50. Swipes and taps stay within 1 to 100.
// A tap counts by where it lands: 300 adds one, 700 takes one away, and 220, 560 and 880 change
// nothing.
TEST_F(EditorTest, BleedingStrengthSwipesAndTaps) {
    struct Case {
        const char* name;
        double start_value;
        std::vector<double> path; // y positions: first the touch begins, last it ends
        double expected;
    } cases[] = {
        {"ten up", 50, {600, 590, 590}, 50},        {"ten down", 50, {600, 610, 610}, 49},
        {"fifty up", 50, {600, 550, 550}, 51},      {"far up clamps", 95, {900, 100, 100}, 100},
        {"far down clamps", 5, {100, 900, 900}, 1}, {"tap upper zone", 50, {300, 300}, 51},
        {"tap lower zone", 50, {700, 700}, 49},     {"tap in the band", 50, {560, 560}, 50},
        {"tap at 220", 50, {220, 220}, 50},         {"tap at 880", 50, {880, 880}, 50},
        {"tap up at 100", 100, {300, 300}, 100},    {"tap down at 1", 1, {700, 700}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The editor of the previous case is still open and stores its value when it closes. Left
        // to the close inside open(), that write would land after the insert below and replace the
        // start value.
        close_current();
        EXPECT_TRUE(core::db_insert("2026-01-10", "!bf!", c.start_value));
        open("pelun-bflow", 2026, 1, 10);
        ASSERT_NE(bflow(), nullptr);
        const double y0 = c.path.front();
        bflow()->touch(touch(TouchPhase::began, y0, y0));
        // Only the positions between the first and the last are moves. {600, 590, 590} gives one
        // move to 590, while a path of two positions such as {300, 300} gives none and is a tap.
        for (std::size_t i = 1; i + 1 < c.path.size(); ++i)
            bflow()->touch(touch(TouchPhase::moved, c.path[i], y0));
        bflow()->touch(touch(TouchPhase::ended, c.path.back(), y0));
        EXPECT_DOUBLE_EQ(bflow()->value(), c.expected);
        EXPECT_EQ(stored("!bf!"), core::number_text(c.expected));
    }
}

// The slider position is a share of 100, so 0.734 is stored as 73.4 but shown as 73%. A position
// past the end, 1.2, is held at 100. Unlike a swipe, which stops at 1, the slider can reach 0.
TEST_F(EditorTest, BleedingStrengthSliderStoresOneDecimalAndTheEnds) {
    set_theme("50");
    struct Case {
        double position;
        std::string stored;
        std::string shown;
    } cases[] = {{0.734, "73.4", "73%"}, {1.0, "100", "100%"}, {0.0, "0", "0%"}, {1.2, "100", "100%"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        close_current();
        open("pelun-bflow", 2026, 1, 10);
        ASSERT_NE(bflow(), nullptr);
        bflow()->slider_moved(c.position);
        EXPECT_EQ(bflow()->value_text(), c.shown);
        bflow()->slider_released(c.position);
        // Read while this editor is still open, because opening one again drops the decimals, as
        // 42.5 becoming 42 shows in the opening test.
        EXPECT_EQ(stored("!bf!"), c.stored);
    }
}

// No entry is inserted first: opening the editor creates the one that the trash has to remove. The
// check waits for the change of scene to finish, so a value written while the editor closes would
// be noticed.
TEST_F(EditorTest, TrashLeavesNoEntryAlthoughTheValueWasStoredOnceMore) {
    open("pelun-bflow", 2026, 1, 10);
    bflow()->trashBtnRelease();
    settle();
    EXPECT_EQ(scene(), "pelun-chday");
    EXPECT_EQ(stored("!bf!"), "(none)");
    open("pelun-mood", 2026, 1, 10);
    mood()->trashBtnRelease();
    settle();
    EXPECT_EQ(scene(), "pelun-chday");
    EXPECT_EQ(stored("!mo!"), "(none)");
}

// The screen shows the stored value's complement, so a stored 37 reads 63%. A half rounds up here,
// 66.5 to 67, unlike in the bleeding editor. The cases sit on both sides of each change of face:
// 33 lights face 3, 34 and 67 light face 2, and 68 lights face 1.
TEST_F(EditorTest, MoodOpeningStoresTheRoundedValue) {
    struct Case {
        const char* before;
        std::string stored;
        std::string shown;
        int face;
    } cases[] = {
        {nullptr, "50", "50%", 2}, {"37.25", "37", "63%", 2}, {"33", "33", "67%", 3},
        {"34", "34", "66%", 2},    {"67", "67", "33%", 2},    {"68", "68", "32%", 1},
        {"66.5", "67", "33%", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before ? c.before : "none");
        close_current();
        EXPECT_TRUE(core::db_delete("2026-01-10", "!mo!"));
        if (c.before) {
            EXPECT_TRUE(core::db_insert("2026-01-10", "!mo!", c.before));
        }
        open("pelun-mood", 2026, 1, 10);
        ASSERT_NE(mood(), nullptr);
        EXPECT_EQ(stored("!mo!"), c.stored);
        EXPECT_EQ(mood()->value_text(), c.shown);
        EXPECT_EQ(mood()->lit_face(), c.face);
    }
}

// A drag also counts one point for each 50 units but rounds to the nearest: 25 up from 50 gives
// 50.5 and so 51. The lower end is 0, not 1. Dragging 900 up from 90 would give 108 and stops at
// 100.
TEST_F(EditorTest, MoodDragsClampAndAreStoredOnRelease) {
    struct Case {
        const char* name;
        double start_value;
        double y0, y1;
        double expected;
    } cases[] = {
        {"up raises the value", 50, 600, 500, 52},
        {"down lowers it", 50, 500, 600, 48},
        {"rounded to the nearest", 50, 600, 575, 51},
        {"stops at 100", 90, 1000, 100, 100},
        {"stops at 0", 10, 100, 1000, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        close_current();
        EXPECT_TRUE(core::db_insert("2026-01-10", "!mo!", c.start_value));
        open("pelun-mood", 2026, 1, 10);
        ASSERT_NE(mood(), nullptr);
        mood()->touch(touch(TouchPhase::began, c.y0, c.y0));
        mood()->touch(touch(TouchPhase::moved, c.y1, c.y0));
        EXPECT_EQ(stored("!mo!"), core::number_text(c.start_value)); // nothing stored while moving
        mood()->touch(touch(TouchPhase::ended, c.y1, c.y0));
        EXPECT_DOUBLE_EQ(mood()->value(), c.expected);
        EXPECT_EQ(stored("!mo!"), core::number_text(c.expected));
        // A higher value puts the bar further up, at a smaller y: 100 gives 1024 - 645 - 150 =
        // 229, and 0 gives 874.
        EXPECT_DOUBLE_EQ(mood()->bar_y(), 1024 - c.expected * 6.45 - 150);
    }
}

// Values between the ends are written with two decimals, so 0.5 becomes "50.00", but the ends are
// plain "100" and "0". The shown text is rounded after the complement: 100 - 37.25 = 62.75 reads
// 63%.
TEST_F(EditorTest, MoodSliderWritesTwoDecimalsAndTheEnds) {
    set_theme("50");
    struct Case {
        double position;
        std::string stored;
        std::string shown;
    } cases[] = {{0.3725, "37.25", "63%"}, {0.5, "50.00", "50%"}, {1.0, "100", "0%"}, {0.0, "0", "100%"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        close_current();
        open("pelun-mood", 2026, 1, 10);
        ASSERT_NE(mood(), nullptr);
        mood()->slider_released(c.position);
        EXPECT_EQ(stored("!mo!"), c.stored);
        EXPECT_EQ(mood()->value_text(), c.shown);
    }
}

// The drag is never ended, so the release cannot have stored its result. From 600 to 400 is 200
// units, or 4 points, and the 54 found afterwards must have been written on the way out.
TEST_F(EditorTest, EveryWayOutStoresTheCurrentValue) {
    app::state().androidbackbutton = 1;
    struct Case {
        const char* way;
        const char* target;
    } cases[] = {{"back", "pelun-chday"}, {"menu", "pelun-prefs"}, {"resize", "pelun-mood"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.way);
        close_current();
        EXPECT_TRUE(core::db_insert("2026-01-10", "!mo!", "50"));
        open("pelun-mood", 2026, 1, 10);
        ASSERT_NE(mood(), nullptr);
        mood()->touch(touch(TouchPhase::began, 600, 600));
        mood()->touch(touch(TouchPhase::moved, 400, 600));
        EXPECT_EQ(stored("!mo!"), "50");
        // A resize builds the same editor again, which is why its target is the mood screen
        // itself. The new editor has to read the 54 that the old one left.
        if (std::string(c.way) == "resize") {
            Runtime::get().dispatch(Event{"resize"});
        } else {
            Event key{"key"};
            key.data["phase"] = "up";
            key.data["keyName"] = c.way;
            Runtime::get().dispatch(key);
        }
        settle();
        EXPECT_EQ(scene(), c.target);
        EXPECT_EQ(stored("!mo!"), "54");
    }
}

// The theme is set before the editor opens, so that the screen is built in that look. The test
// asks only that the right scene is up and the script returns 0; the pictures are not compared
// with anything.
TEST_F(EditorTest, ShotsOfBothLooks) {
    for (const char* theme : {"19", "50"}) {
        set_theme(theme);
        for (const char* editor : {"pelun-bflow", "pelun-mood"}) {
            SCOPED_TRACE(std::string(editor) + " " + theme);
            open(editor, 2026, 1, 10);
            ASSERT_EQ(scene(), editor);
            ASSERT_EQ(run(std::string("shot $OUT/") + editor + "-" + theme + ".png\n", "shot.pls"), 0);
        }
    }
}
