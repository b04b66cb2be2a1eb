/*
 * The intercourse entry list against a real database: its rows and their
 * titles, opening an entry, deleting one after a question, and adding an
 * empty entry for the editor.
 */
#include "day_fixture.h"

#include <gtest/gtest.h>

#include <functional>

using namespace daytest;

namespace {

// The tests reach a screen through its module name, drive it by direct calls, let it settle and
// then compare the screen's own state with the rows of the table.
class MultisexListTest : public DayFixture {
  protected:
    day::MultisexScene* list() { return module<day::MultisexScene>("pelun-multisex"); }
    day::MultisexEditScene* editor() { return module<day::MultisexEditScene>("pelun-multisex-edit"); }
    // Stores one entry for 10 January 2026 and returns what db_count_multisex gives right
    // afterwards. ARowOpensItsEntry compares that number with the editor's entry id, which works
    // because it only adds rows and deletes none.
    long long add(const std::string& comment, const char* prot = "0", const char* orgasm = "0") {
        // EXPECT is needed here: the ASSERT macros contain a plain return and do not compile in a
        // function that returns a value.
        EXPECT_TRUE(core::db_insert_multisex("2026-01-10", comment, prot, orgasm, "0", "0"));
        return core::db_count_multisex("2026-01-10");
    }
};

} // namespace

TEST_F(MultisexListTest, RowsInOrderOfCreationWithCutTitles) {
    // The cut is at 24 bytes. A comment of 24 bytes stays whole, and one of 25 keeps its first 24
    // and gets two dots. In the last case byte 24 is the first half of a two-byte letter, so the
    // cut moves back to the 23 letters before it and no broken UTF-8 reaches the title.
    struct Case {
        std::string comment;
        std::string title;
    } cases[] = {
        {"", ""},
        {"exactly twenty-four byte", "exactly twenty-four byte"},
        {"exactly twenty-five bytes", "exactly twenty-five byte.."},
        {"aaaaaaaaaaaaaaaaaaaaaaa\xc3\xa4x", "aaaaaaaaaaaaaaaaaaaaaaa.."},
    };
    for (const auto& c : cases)
        add(c.comment, "1", "1");
    // A row of another day, which must not turn up in the size check below.
    EXPECT_TRUE(core::db_insert_multisex("2026-01-11", "other day", "0", "0", "0", "0"));
    open("pelun-multisex", 2026, 1, 10);
    ASSERT_NE(list(), nullptr);
    const auto& rows = list()->myData();
    // The loop indexes both arrays with the same i, so the test has to stop here if the sizes
    // differ.
    ASSERT_EQ(rows.size(), std::size(cases));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].title, cases[i].title);
        EXPECT_EQ(rows[i].image, "graphics/theme0/sex_prot.png");
    }
}

TEST_F(MultisexListTest, ARowOpensItsEntry) {
    add("first");
    const long long second = add("second");
    open("pelun-multisex", 2026, 1, 10);
    // Rows are counted from 1, so 2 means the entry added last.
    list()->choose_row(2);
    settle();
    EXPECT_EQ(scene(), "pelun-multisex-edit");
    EXPECT_EQ(editor()->entry_id(), std::to_string(second));
    EXPECT_EQ(editor()->field()->text(), "second");
}

TEST_F(MultisexListTest, DeleteAsksAndRemovesOnlyTheChosenEntry) {
    add("keep");
    add("drop");
    open("pelun-multisex", 2026, 1, 10);
    // The same tap that opens an entry in choose mode asks for its deletion in del mode.
    list()->set_mode(day::MultisexScene::Mode::del);
    list()->choose_row(2);
    settle(50);
    ASSERT_EQ(native::alerts().size(), 1u);
    EXPECT_EQ(native::alerts()[0].title, l10n::lg("lg_um_delete") + " 'drop'");
    // Button 1 declines. Both rows stay, and the list falls back to choose mode, which is why del
    // mode is set again before the second try.
    native::answerAlert(1);
    settle();
    EXPECT_EQ(list()->mode(), day::MultisexScene::Mode::choose);
    EXPECT_EQ(dump_table("multisex").size(), 2u);
    list()->set_mode(day::MultisexScene::Mode::del);
    list()->choose_row(2);
    settle(50);
    // Button 2 confirms. The row has to vanish from the table and from the list's own data, and
    // the list stays the current screen.
    native::answerAlert(2);
    settle();
    EXPECT_EQ(scene(), "pelun-multisex");
    const auto rows = dump_table("multisex");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_NE(rows[0].find("comment=keep"), std::string::npos);
    ASSERT_EQ(list()->myData().size(), 1u);
}

TEST_F(MultisexListTest, AddMakesAnEmptyEntryThatBackRemovesAgain) {
    add("existing", "1", "0");
    open("pelun-multisex", 2026, 1, 10);
    list()->add_entry();
    settle();
    EXPECT_EQ(scene(), "pelun-multisex-edit");
    EXPECT_TRUE(editor()->is_new());
    // The new row is already in the table while the editor is open, so leaving the editor without
    // input has to take it out again.
    EXPECT_EQ(dump_table("multisex").size(), 2u);
    editor()->backBtnRelease();
    settle();
    EXPECT_EQ(scene(), "pelun-multisex");
    const auto rows = dump_table("multisex");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_NE(rows[0].find("comment=existing"), std::string::npos);
}

TEST_F(MultisexListTest, AFailedAddHandsNoOlderEntryToTheEditor) {
    add("older", "1", "1");
    open("pelun-multisex", 2026, 1, 10);
    // The trigger makes every insert into the table abort, so add_entry fails while an older row
    // exists.
    core::db().exec(
        "CREATE TRIGGER no_insert BEFORE INSERT ON multisex BEGIN SELECT RAISE(ABORT, 'no'); END");
    list()->add_entry();
    settle();
    core::db().exec("DROP TRIGGER no_insert");
    // If the older row were handed over as new, the way back would delete it as an untouched
    // entry. The count at the end shows that it survives.
    EXPECT_FALSE(editor()->is_new());
    editor()->backBtnRelease();
    settle();
    EXPECT_EQ(dump_table("multisex").size(), 1u);
}

TEST_F(MultisexListTest, MenuKeyLeadsToTheDayScreen) {
    // Set before the key event, as in the other tests that send hardware keys.
    app::state().androidbackbutton = 1;
    add("x");
    open("pelun-multisex", 2026, 1, 10);
    Event e{"key"};
    e.data["phase"] = "up";
    e.data["keyName"] = "menu";
    Runtime::get().dispatch(e);
    settle();
    EXPECT_EQ(scene(), "pelun-chday");
}

TEST_F(MultisexListTest, ShotsOfBothLooks) {
    add("Morning", "1", "1");
    add("Evening", "0", "0");
    // Only the script's exit code is checked here; the pictures are not compared with anything.
    for (const char* theme : {"19", "50"}) {
        set_theme(theme);
        open("pelun-multisex", 2026, 1, 10);
        ASSERT_EQ(run(std::string("shot $OUT/pelun-multisex-") + theme + ".png\n", "shot.pls"), 0);
    }
}

// A title of 24 wide letters keeps clear of the rename zone in both looks.
TEST_F(MultisexListTest, AWideTitleStaysLeftOfTheRenameZone) {
    // 24 bytes is the longest title that is not cut, so the text on screen equals this string and
    // the walk can find it by comparison.
    const std::string wide(24, 'W');
    add(wide);
    for (const char* theme : {"19", "50"}) {
        SCOPED_TRACE(theme);
        set_theme(theme);
        open("pelun-multisex", 2026, 1, 10);
        ObjectPtr title, rename;
        // A std::function, because the lambda has to call itself by name.
        std::function<void(const DisplayObject&)> walk = [&](const DisplayObject& o) {
            // A hidden object ends the walk for its whole subtree, so a title or rename zone that
            // is not displayed cannot be matched.
            if (!o.isVisible)
                return;
            if (o.kind() == DisplayObject::Kind::Text && static_cast<const TextObject&>(o).text() == wide)
                title = std::const_pointer_cast<DisplayObject>(o.shared_from_this());
            if (o.name == "rename")
                rename = std::const_pointer_cast<DisplayObject>(o.shared_from_this());
            if (o.kind() == DisplayObject::Kind::Group)
                for (const auto& child : static_cast<const Group&>(o).children())
                    if (child)
                        walk(*child);
        };
        walk(Display::stage());
        ASSERT_TRUE(title && rename);
        EXPECT_LT(title->contentBounds().xMax, rename->contentBounds().xMin);
        // Guards the comparison above: a title drawn with hardly any width would pass it without
        // proving anything.
        EXPECT_GT(title->contentBounds().xMax - title->contentBounds().xMin, 200);
    }
}
