/*
 * The cervix editor against a real database: the four choices open from
 * the stored text, a tap selects or clears, and the text is written on the
 * ways out that store it (and before the lock screen takes over on resume),
 * not on a resize.
 */
#include "day_fixture.h"

#include "app/services.h"

#include <gtest/gtest.h>

using namespace daytest;

namespace {

// Gives the cases two views of the same day: the text in the database and the choices held by the
// open editor.
class CervixTest : public DayFixture {
  protected:
    // Asks for the row before its value, so a deleted entry reads "(none)" and cannot be mistaken
    // for an entry holding an empty text.
    std::string stored() {
        if (core::db_ifset("2026-01-10", "!ce!") != 1)
            return "(none)";
        return core::db_getvalue("2026-01-10", "!ce!", "");
    }
    day::CervixScene* cervix() { return module<day::CervixScene>("pelun-cervix"); }
};

} // namespace

TEST_F(CervixTest, OpensFromTheStoredTextAndWritesWhatIsShown) {
    struct Case {
        const char* name;
        const char* before;
        std::vector<int> shown;
        // Both numbers count from 1, whereas selected() counts rows from 0. The tap {3, 2}
        // therefore sets the third field to 2 and gives "0*0*2*0".
        std::vector<std::pair<int, int>> taps; // row, cell
        std::string stored;
    } cases[] = {
        {"empty day left at once", nullptr, {0, 0, 0, 0}, {}, "(none)"},
        {"second firmness", nullptr, {0, 0, 0, 0}, {{3, 2}}, "0*0*2*0"},
        {"all four read", "1*2*3*2", {1, 2, 3, 2}, {}, "1*2*3*2"},
        {"tap on the selected clears the row", "1*2*3*2", {1, 2, 3, 2}, {{1, 1}}, "0*2*3*2"},
        {"all cleared deletes", "1*0*0*0", {1, 0, 0, 0}, {{1, 1}}, "(none)"},
        {"short and too large fields", "2*9", {2, 0, 0, 0}, {}, "2*0*0*0"},
        {"feeling has two cells", "0*0*0*3", {0, 0, 0, 0}, {{4, 1}}, "0*0*0*1"},
        {"another cell replaces", "3*0*0*0", {3, 0, 0, 0}, {{1, 2}}, "2*0*0*0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Closing comes before the delete, so nothing the previous scene writes while going away
        // can end up in this case's day.
        close_current();
        EXPECT_TRUE(core::db_delete("2026-01-10", "!ce!"));
        if (c.before) {
            EXPECT_TRUE(core::db_insert("2026-01-10", "!ce!", c.before));
        }
        open("pelun-cervix", 2026, 1, 10);
        ASSERT_NE(cervix(), nullptr);
        for (int row = 0; row < 4; ++row)
            EXPECT_EQ(cervix()->selected(row), c.shown[static_cast<std::size_t>(row)]) << row;
        for (const auto& [row, cell] : c.taps)
            cervix()->tap_cell(row, cell);
        // For "2*9" this still expects "2*9", although the editor already shows 2, 0, 0, 0. The
        // repaired "2*0*0*0" replaces it only on the way out.
        EXPECT_EQ(stored(), c.before ? c.before : "(none)"); // nothing stored on a tap
        cervix()->backBtnRelease();
        settle();
        EXPECT_EQ(scene(), "pelun-chday");
        EXPECT_EQ(stored(), c.stored);
    }
}

TEST_F(CervixTest, AndroidKeysStoreInTheTimerAndResizeDropsTheChoices) {
    app::state().androidbackbutton = 1;
    struct Case {
        const char* way;
        const char* target;
        std::string stored;
    } cases[] = {{"back", "pelun-chday", "1*0*0*0"},
                 {"menu", "pelun-prefs", "1*0*0*0"},
                 {"resize", "pelun-cervix", "(none)"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.way);
        close_current();
        EXPECT_TRUE(core::db_delete("2026-01-10", "!ce!"));
        open("pelun-cervix", 2026, 1, 10);
        cervix()->tap_cell(1, 1);
        if (std::string(c.way) == "resize") {
            // The rebuilt editor opens from the stored text again, and since the tap was never
            // written, the day stays at "(none)".
            Runtime::get().dispatch(Event{"resize"});
        } else {
            Event e{"key"};
            e.data["phase"] = "up";
            e.data["keyName"] = c.way;
            Runtime::get().dispatch(e);
        }
        settle();
        EXPECT_EQ(scene(), c.target);
        EXPECT_EQ(stored(), c.stored);
        if (std::string(c.way) == "resize") {
            // The scene name is the same before and after a resize, so the empty first row is what
            // shows the choice was dropped.
            EXPECT_EQ(cervix()->selected(0), 0);
        }
    }
}

TEST_F(CervixTest, ChoicesAreStoredWhenTheLockScreenTakesOverOnResume) {
    open("pelun-cervix", 2026, 1, 10);
    cervix()->tap_cell(2, 3);
    store_passcode();
    // Just over a minute away makes the lock due. The tap on row 2, cell 3 must by then be in the
    // database as "0*3*0*0".
    away_for(61);
    settle();
    EXPECT_EQ(scene(), "pelun-getpassword");
    EXPECT_EQ(stored(), "0*3*0*0");
}

TEST_F(CervixTest, ShotsOfBothLooks) {
    EXPECT_TRUE(core::db_insert("2026-01-10", "!ce!", "1*2*3*2"));
    for (const char* theme : {"19", "50"}) {
        set_theme(theme);
        open("pelun-cervix", 2026, 1, 10);
        // A result of 0 only says that the script ran through; the picture itself is not compared
        // here.
        ASSERT_EQ(run(std::string("shot $OUT/pelun-cervix-") + theme + ".png\n", "shot.pls"), 0);
    }
}
