/*
 * The intercourse entry editor against a real database: only the save
 * button writes, going back drops an entry made empty for this visit, the
 * trash deletes, and the way out leads to the list while the day holds an
 * entry and to the calendar when none is left. An editor handed no entry
 * (an insert that failed) deletes nothing on its way back.
 */
#include "day_fixture.h"

#include <gtest/gtest.h>

using namespace daytest;

namespace {

// Each test adds rows to the multisex table, opens the editor on one of them by id, leaves it by
// one of its ways out, and then checks both the scene reached and the rows left. The flag given to
// edit() decides what going back does: an entry marked as new is removed, an older one stays as it
// was.
class MultisexEditTest : public DayFixture {
  protected:
    day::MultisexEditScene* editor() { return module<day::MultisexEditScene>("pelun-multisex-edit"); }
    // The day's count is returned as the id of the new row. That holds while ids run from 1
    // without gaps, so a test that deletes rows must remove the newest first or empty the table.
    long long add(const char* comment, const char* prot, const char* orgasm,
                  const char* dayk = "2026-01-10") {
        EXPECT_TRUE(core::db_insert_multisex(dayk, comment, prot, orgasm, "0", "0"));
        return core::db_count_multisex(dayk);
    }
    void edit(long long id, bool is_new) { open(day::open_multisex_edit(id, is_new), 2026, 1, 10); }
    std::vector<std::string> rows() { return dump_table("multisex"); }
};

} // namespace

// The stored "p" is neither "0" nor "1", which shows whether a switch rewrites its text. Untouched
// it is saved as "p" again, and one toggle turns it into "0", so "p" counts as switched on.
TEST_F(MultisexEditTest, SaveWritesTheFormAndBackDiscardsIt) {
    struct Case {
        const char* name;
        std::string comment;
        bool toggle_protected, toggle_orgasm;
        bool save;
        std::string expected; // the stored row's values
    } cases[] = {
        {"saved with an apostrophe", "Ann's \"day\"", true, false, true,
         "comment=Ann's \"day\"|protected=0|orgasm=p"},
        {"untouched switches keep their texts", "", false, false, true, "comment=|protected=p|orgasm=p"},
        {"back keeps the stored values", "changed", true, true, false, "comment=old|protected=p|orgasm=p"},
        {"orgasm toggled off", "x", false, true, true, "comment=x|protected=p|orgasm=0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        close_current();
        // Emptying the table makes the row added next the single one, so its id is 1 and r[0]
        // below is the edited row.
        core::db().exec("DELETE FROM multisex");
        const long long id = add("old", "p", "p");
        edit(id, 0);
        ASSERT_NE(editor(), nullptr);
        EXPECT_EQ(editor()->field()->text(), "old");
        editor()->field()->setText(c.comment);
        if (c.toggle_protected)
            editor()->toggle_protected();
        if (c.toggle_orgasm)
            editor()->toggle_orgasm();
        if (c.save)
            editor()->save();
        else
            editor()->backBtnRelease();
        settle();
        // The day still holds its entry after saving and after going back, so both lead to the
        // list.
        EXPECT_EQ(scene(), "pelun-multisex");
        const auto r = rows();
        ASSERT_EQ(r.size(), 1u);
        EXPECT_NE(r[0].find(c.expected), std::string::npos) << r[0];
        EXPECT_NE(r[0].find("day=2026-01-10"), std::string::npos);
        // The comment field is a native text field and must be gone once the editor has closed.
        EXPECT_TRUE(native::textFields().empty());
    }
}

// The typed comment does not rescue the entry, because nothing was saved. With the day's only row
// removed, the way back ends on the calendar instead of the list.
TEST_F(MultisexEditTest, BackOnANewEntryRemovesItAndEndsOnTheCalendar) {
    const long long id = add("", "0", "0");
    // Cleared first, so that the "1" found at the end was written during this visit.
    EXPECT_TRUE(core::db_deletepref(0, "!ac!"));
    edit(id, 1);
    editor()->field()->setText("typed");
    editor()->backBtnRelease();
    settle();
    EXPECT_EQ(scene(), "pelun");
    EXPECT_TRUE(rows().empty());
    EXPECT_EQ(core::db_getvaluepref(0, "!ac!", ""), "1");
}

// The second entry goes first. The remaining one then has id 1, equal to the count, and can be
// opened by it again.
TEST_F(MultisexEditTest, TrashDeletesAndLeadsToTheListWhileEntriesRemain) {
    add("first", "1", "0");
    const long long second = add("second", "0", "1");
    edit(second, 0);
    editor()->trashBtnRelease();
    settle();
    EXPECT_EQ(scene(), "pelun-multisex");
    ASSERT_EQ(rows().size(), 1u);
    EXPECT_NE(rows()[0].find("comment=first"), std::string::npos);
    const long long first = core::db_count_multisex("2026-01-10");
    edit(first, 0);
    editor()->trashBtnRelease();
    settle();
    EXPECT_EQ(scene(), "pelun");
    EXPECT_TRUE(rows().empty());
}

// The older entry makes a wrong deletion visible, and it is also why the way back leads to the
// list.
TEST_F(MultisexEditTest, AnEditorHandedNoEntryDeletesNothingOnItsWayBack) {
    // The day screen hands no entry when its insert failed.
    const long long older = add("older", "1", "1");
    edit(0, 0);
    ASSERT_NE(editor(), nullptr);
    EXPECT_EQ(editor()->field()->text(), "");
    editor()->backBtnRelease();
    settle();
    EXPECT_EQ(scene(), "pelun-multisex");
    ASSERT_EQ(rows().size(), 1u);
    EXPECT_EQ(core::db_count_multisex("2026-01-10"), older);
}

// Unlike going back, the menu key does not remove an entry marked as new: the blank row is still
// there when the settings are reached.
TEST_F(MultisexEditTest, MenuKeyLeavesANewEntryInPlace) {
    app::state().androidbackbutton = 1;
    const long long id = add("", "0", "0");
    edit(id, 1);
    Event e{"key"};
    e.data["phase"] = "up";
    e.data["keyName"] = "menu";
    Runtime::get().dispatch(e);
    settle();
    EXPECT_EQ(scene(), "pelun-prefs");
    EXPECT_EQ(rows().size(), 1u);
}

// Choosing the row on a day without entries inserts a blank one and opens the editor on it
// directly, so a row exists before anything is saved. Going back removes it and ends on the
// calendar, not on the day screen the visit began from.
TEST_F(MultisexEditTest, DayScreenToEditorAndBackLeavesNoRow) {
    open("pelun-chday", 2026, 1, 10);
    chday()->choose_row(row_of(day::task_intimate));
    settle();
    ASSERT_EQ(scene(), "pelun-multisex-edit");
    EXPECT_EQ(rows().size(), 1u);
    editor()->backBtnRelease();
    settle();
    EXPECT_EQ(scene(), "pelun");
    EXPECT_TRUE(rows().empty());
}

// The entry is opened as an existing one, so the same row serves both looks.
TEST_F(MultisexEditTest, ShotsOfBothLooks) {
    const long long id = add("Evening", "1", "0");
    for (const char* theme : {"19", "50"}) {
        set_theme(theme);
        edit(id, 0);
        ASSERT_EQ(run(std::string("shot $OUT/pelun-multisex-edit-") + theme + ".png\n", "shot.pls"), 0);
    }
}
