/*
 * The symptoms editor and the rename screen against a real database: the
 * stored level text after every tap, reading damaged texts, the own names
 * of the active user, and a typed name kept when the lock screen takes over
 * on resume.
 */
#include "day_fixture.h"

#include "app/services.h"

#include <gtest/gtest.h>

using namespace daytest;

namespace {

// Opens the two symptom screens on one fixed day and compares what they leave in the database and
// in the list of names. Levels are read back through stored(), names through the preferences of
// the active user and l10n::option_lists(). Each test opens its screen for 2026-01-10, the day
// that stored() reads.
class SymptomsTest : public DayFixture {
  protected:
    std::string stored() {
        // A missing entry gets a text of its own, so it cannot be confused with an entry whose
        // text is empty.
        if (core::db_ifset("2026-01-10", "!sy!") != 1)
            return "(none)";
        return core::db_getvalue("2026-01-10", "!sy!", "");
    }
    day::SymptomsScene* symptoms() { return module<day::SymptomsScene>("pelun-symptoms"); }
    day::ChangeSymptomNameScene* rename() {
        return module<day::ChangeSymptomNameScene>("pelun-changesymptomname");
    }
};

} // namespace

TEST_F(SymptomsTest, LevelTextsAreReadAndWritten) {
    struct Case {
        const char* stored;
        std::vector<std::pair<int, int>> levels; // id, level
    } cases[] = {
        {"5-2*20-1*", {{5, 2}, {20, 1}}},
        {"3-2*1-1*", {{1, 1}, {3, 2}}},
        {"32-1*4-1*4-3*", {{4, 1}}},
        {"6-4*7-0*8-x*9-3", {{9, 3}}},
        {"", {}},
        {"garbage", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        const auto levels = day::symptoms_levels(c.stored, 31);
        ASSERT_EQ(levels.size(), 31u);
        std::vector<int> expected(31, 0);
        // Id n sits at index n - 1, and ids without an item stay at level 0.
        for (const auto& [id, level] : c.levels)
            expected[static_cast<std::size_t>(id - 1)] = level;
        EXPECT_EQ(levels, expected);
    }
    std::vector<int> levels(31, 0);
    // Index 19 is id 20 and index 4 is id 5. The text is written by rising id and leaves out level
    // 0.
    levels[19] = 1;
    levels[4] = 1;
    EXPECT_EQ(day::symptoms_text(levels), "5-1*20-1*");
}

TEST_F(SymptomsTest, TapsCycleTheLevelAndStoreAtOnce) {
    open("pelun-symptoms", 2026, 1, 10);
    ASSERT_NE(symptoms(), nullptr);
    EXPECT_EQ(symptoms()->levels().size(), 31u);
    EXPECT_EQ(stored(), "(none)"); // nothing on opening
    // The fourth tap brings the level back to 0, and with no level left the whole entry is
    // removed.
    const char* expected[] = {"7-1*", "7-2*", "7-3*", "(none)"};
    for (const char* e : expected) {
        SCOPED_TRACE(e);
        symptoms()->choose_row(7);
        EXPECT_EQ(stored(), e);
        EXPECT_EQ(scene(), "pelun-symptoms");
    }
    // Tapped in falling order on purpose: the stored text is still sorted by id.
    symptoms()->choose_row(20);
    symptoms()->choose_row(5);
    EXPECT_EQ(stored(), "5-1*20-1*");
    symptoms()->trashBtnRelease();
    settle();
    EXPECT_EQ(scene(), "pelun-chday");
    EXPECT_EQ(stored(), "(none)");
}

TEST_F(SymptomsTest, ADamagedTextIsWrittenCleanOnTheNextTap) {
    // Of these items only "2-2" holds: 40 is no known id, the second item for 2 comes too late and
    // 9 is no level. The tap on row 1 then adds "1-1" in front.
    EXPECT_TRUE(core::db_insert("2026-01-10", "!sy!", "40-1*2-2*2-3*3-9*"));
    open("pelun-symptoms", 2026, 1, 10);
    symptoms()->choose_row(1);
    EXPECT_EQ(stored(), "1-1*2-2*");
}

TEST_F(SymptomsTest, RenameStoresTheOwnNameOfTheActiveUser) {
    // Read before the loop, since the cases overwrite this very entry.
    const std::string translated = l10n::option_entry(l10n::option_lists().mySymptoms, 3);
    struct Case {
        const char* name;
        std::string typed;
        std::string shown;
        // Whether a stored name is left afterwards. The empty case comes last, so it has to remove
        // the name stored by the case before it.
        bool pref;
    } cases[] = {
        {"own name", "My pain", "My pain", true},
        {"blanks kept", "  ", "  ", true},
        {"quotes kept", "It's \"x\"", "It's \"x\"", true},
        {"empty restores the translation", "", translated, false},
    };
    // Name 9 is a neighbour that no case touches; it shows that renaming 3 changes no other name.
    EXPECT_TRUE(core::db_insertpref(core::prefs().actuserid, "!syn9!", "kept"));
    l10n::option_lists().mySymptoms[9] = "kept";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open("pelun-symptoms", 2026, 1, 10);
        // In this mode a tap on a row opens the rename screen and leaves the level alone.
        symptoms()->set_mode(day::SymptomsScene::Mode::rename);
        symptoms()->choose_row(3);
        settle();
        ASSERT_EQ(scene(), "pelun-changesymptomname");
        ASSERT_TRUE(rename()->field());
        rename()->field()->setText(c.typed);
        rename()->confirm();
        settle();
        EXPECT_EQ(scene(), "pelun-symptoms");
        EXPECT_EQ(l10n::option_entry(l10n::option_lists().mySymptoms, 3), c.shown);
        EXPECT_EQ(core::db_ifsetpref(core::prefs().actuserid, "!syn3!"), c.pref ? 1 : 0);
        EXPECT_EQ(l10n::option_entry(l10n::option_lists().mySymptoms, 9), "kept");
        EXPECT_TRUE(native::textFields().empty());
    }
    // Going back stores nothing.
    open("pelun-symptoms", 2026, 1, 10);
    symptoms()->set_mode(day::SymptomsScene::Mode::rename);
    symptoms()->choose_row(4);
    settle();
    rename()->field()->setText("not kept");
    rename()->backBtnRelease();
    settle();
    EXPECT_EQ(scene(), "pelun-symptoms");
    EXPECT_EQ(core::db_ifsetpref(core::prefs().actuserid, "!syn4!"), 0);
}

TEST_F(SymptomsTest, TypedNameIsStoredWhenTheLockScreenTakesOverOnResume) {
    open("pelun-symptoms", 2026, 1, 10);
    symptoms()->set_mode(day::SymptomsScene::Mode::rename);
    symptoms()->choose_row(2);
    settle();
    ASSERT_EQ(scene(), "pelun-changesymptomname");
    // The field starts with the current name, whose text depends on the language, so the expected
    // result is built from it.
    const std::string before = rename()->field()->text();
    rename()->field()->type_text(" typed");
    store_passcode();
    away_for(61);
    settle();
    // Nobody confirmed the name: the rename screen stores it when the lock screen replaces it,
    // unlike the way back, which drops it.
    EXPECT_EQ(scene(), "pelun-getpassword");
    EXPECT_EQ(core::db_getvaluepref(core::prefs().actuserid, "!syn2!", ""), before + " typed");
    EXPECT_TRUE(native::textFields().empty());
}

TEST_F(SymptomsTest, ShotsOfBothLooks) {
    // One symptom at each of the three levels, so the picture shows them all.
    EXPECT_TRUE(core::db_insert("2026-01-10", "!sy!", "1-1*2-2*3-3*"));
    for (const char* theme : {"19", "50"}) {
        set_theme(theme);
        open("pelun-symptoms", 2026, 1, 10);
        ASSERT_EQ(run(std::string("shot $OUT/pelun-symptoms-") + theme + ".png\n", "shot.pls"), 0);
        open(day::open_changesymptomname(1, l10n::option_entry(l10n::option_lists().mySymptoms, 1)), 2026, 1,
             10);
        ASSERT_EQ(run(std::string("shot $OUT/pelun-changesymptomname-") + theme + ".png\n", "shot.pls"), 0);
    }
}
