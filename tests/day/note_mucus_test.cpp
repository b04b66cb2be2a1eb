/*
 * The note and mucus editors against a real database: nothing is stored on
 * opening, the note is stored on every way out (and before the lock screen
 * takes over on resume), the trash control's question, and the mucus
 * choice with its mark.
 */
#include "day_fixture.h"

#include "app/services.h"

#include <gtest/gtest.h>

using namespace daytest;

namespace {

class NoteMucusTest : public DayFixture {
  protected:
    // Gives "(none)" for a missing row, so that a missing value and a stored empty text stay
    // distinguishable in the comparisons.
    std::string stored(const char* kind) {
        if (core::db_ifset("2026-01-10", kind) != 1)
            return "(none)";
        return core::db_getvalue("2026-01-10", kind, "");
    }
    day::NoteScene* note() { return module<day::NoteScene>("pelun-note"); }
    day::MucusScene* mucus() { return module<day::MucusScene>("pelun-mucus"); }
    // Sends only the "up" phase of a key, with no "down" before it.
    void key(const char* name) {
        Event e{"key"};
        e.data["phase"] = "up";
        e.data["keyName"] = name;
        Runtime::get().dispatch(e);
    }
};

} // namespace

TEST_F(NoteMucusTest, NoteIsStoredAsTypedOnEveryWayOut) {
    app::state().androidbackbutton = 1;
    // Only an entirely empty box removes the note. Blanks and line breaks are stored without
    // trimming, and quotes and line breaks have to come back from the database unchanged.
    struct Case {
        const char* name;
        const char* before; // nullptr: no note
        std::string typed;  // replaces the box's text
        const char* way;    // "back", "key back", "key menu"
        std::string stored;
        const char* target;
    } cases[] = {
        {"new note", nullptr, "It's \"fine\"\nsecond line", "back", "It's \"fine\"\nsecond line",
         "pelun-chday"},
        {"emptied note is deleted", "old", "", "back", "(none)", "pelun-chday"},
        {"empty box on an empty day", nullptr, "", "key back", "(none)", "pelun-chday"},
        {"blanks and line breaks are a note", nullptr, " \n ", "key menu", " \n ", "pelun-prefs"},
        {"unchanged note is kept", "kept", "kept", "back", "kept", "pelun-chday"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        close_current();
        // All cases share one day, so the note of the case before has to go. In the first round
        // this test has stored no note yet, and the deletion is still expected to report success.
        EXPECT_TRUE(core::db_delete("2026-01-10", "!no!"));
        if (c.before) {
            EXPECT_TRUE(core::db_insert("2026-01-10", "!no!", c.before));
        }
        open("pelun-note", 2026, 1, 10);
        ASSERT_NE(note(), nullptr);
        ASSERT_TRUE(note()->box());
        EXPECT_EQ(stored("!no!"), c.before ? c.before : "(none)"); // nothing stored on opening
        // The box takes the keyboard on opening, without a tap.
        EXPECT_EQ(native::keyboardFocus(), note()->box());
        note()->box()->setText(c.typed);
        // Copied into a std::string so that the comparisons below compare characters and not
        // pointers.
        const std::string way = c.way;
        if (way == "back")
            note()->backBtnRelease();
        else
            key(way == "key back" ? "back" : "menu");
        settle();
        EXPECT_EQ(scene(), c.target);
        EXPECT_EQ(stored("!no!"), c.stored);
        // The native text field must not outlive its screen.
        EXPECT_TRUE(native::textFields().empty());
    }
    // Reopened, the note shows exactly as typed.
    EXPECT_TRUE(core::db_insert("2026-01-10", "!no!", "It's \"x\"\ny"));
    open("pelun-note", 2026, 1, 10);
    EXPECT_EQ(note()->box()->text(), "It's \"x\"\ny");
}

TEST_F(NoteMucusTest, NoteDeletionAsksFirst) {
    EXPECT_TRUE(core::db_insert("2026-01-10", "!no!", "old"));
    open("pelun-note", 2026, 1, 10);
    // Text in the box that differs from the stored note, so the checks after the cancel can tell
    // the two apart: the box keeps "typed" and the database keeps "old".
    note()->box()->setText("typed");
    note()->trashBtnRelease();
    settle(100);
    ASSERT_EQ(native::alerts().size(), 1u);
    EXPECT_EQ(native::alerts()[0].title, l10n::lg("lg_no_delnote"));
    native::answerAlert(1); // cancel
    settle();
    EXPECT_EQ(scene(), "pelun-note");
    EXPECT_EQ(note()->box()->text(), "typed");
    EXPECT_EQ(stored("!no!"), "old");
    note()->trashBtnRelease();
    settle(100);
    // The screen stores its text on the way out, yet after a confirmed deletion the typed text
    // must not be written back. The last check would find "typed" if it were.
    native::answerAlert(2);
    settle();
    EXPECT_EQ(scene(), "pelun-chday");
    EXPECT_EQ(stored("!no!"), "(none)");
}

TEST_F(NoteMucusTest, TypedNoteIsStoredWhenTheLockScreenTakesOverOnResume) {
    open("pelun-note", 2026, 1, 10);
    note()->box()->type_text("typed before the suspend");
    // The lock screen needs a stored passcode to take over on resume.
    store_passcode();
    // Just past the limit: the resume cases in photo_test.cpp still keep the screen after 59
    // seconds and lock after 61.
    away_for(61);
    settle();
    EXPECT_EQ(scene(), "pelun-getpassword");
    EXPECT_EQ(stored("!no!"), "typed before the suspend");
    EXPECT_TRUE(native::textFields().empty());
}

// The mark is the stored number as it stands, with 0 for no value. A stored "9" gives the mark 9
// although the list has five rows, and a tap on row 1 still replaces it. Tapping the row that is
// already marked keeps the value instead of clearing it.
TEST_F(NoteMucusTest, MucusChoiceIsStoredAndMarked) {
    struct Case {
        const char* before;
        int marked;
        int tap; // 0: back without a tap
        std::string stored;
    } cases[] = {
        {nullptr, 0, 0, "(none)"}, {nullptr, 0, 3, "3"}, {"3", 3, 3, "3"}, {"2", 2, 5, "5"}, {"9", 9, 1, "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.before ? c.before : "none") + " tap " + std::to_string(c.tap));
        close_current();
        EXPECT_TRUE(core::db_delete("2026-01-10", "!cm!"));
        if (c.before) {
            EXPECT_TRUE(core::db_insert("2026-01-10", "!cm!", c.before));
        }
        open("pelun-mucus", 2026, 1, 10);
        ASSERT_NE(mucus(), nullptr);
        EXPECT_EQ(mucus()->marked(), c.marked);
        // An ASSERT, since the next line reads the first row.
        ASSERT_EQ(mucus()->myData().size(), 5u);
        EXPECT_EQ(mucus()->myData()[0].title, "D  : " + l10n::lg("lg_dry"));
        if (c.tap)
            mucus()->choose_row(c.tap);
        else
            mucus()->backBtnRelease();
        settle();
        EXPECT_EQ(scene(), "pelun-chday");
        EXPECT_EQ(stored("!cm!"), c.stored);
    }
    EXPECT_TRUE(core::db_insert("2026-01-10", "!cm!", "4"));
    open("pelun-mucus", 2026, 1, 10);
    // Unlike the note's trash control, this one deletes without a question: no alert is answered
    // before the value is gone.
    mucus()->trashBtnRelease();
    settle();
    EXPECT_EQ(stored("!cm!"), "(none)");
}

TEST_F(NoteMucusTest, ShotsOfBothLooks) {
    // Both values are stored before the loop, so every picture shows an editor with content.
    EXPECT_TRUE(core::db_insert("2026-01-10", "!cm!", "2"));
    EXPECT_TRUE(core::db_insert("2026-01-10", "!no!", "Felt fine today.\nLong walk."));
    for (const char* theme : {"19", "50"}) {
        set_theme(theme);
        for (const char* editor : {"pelun-note", "pelun-mucus"}) {
            SCOPED_TRACE(std::string(editor) + " " + theme);
            open(editor, 2026, 1, 10);
            ASSERT_EQ(scene(), editor);
            ASSERT_EQ(run(std::string("shot $OUT/") + editor + "-" + theme + ".png\n", "shot.pls"), 0);
        }
    }
}
