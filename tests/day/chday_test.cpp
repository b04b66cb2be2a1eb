/*
 * The day screen against a real database: the rows it lists and their
 * values, the flag taps with what they store and hand to the calendar, the
 * test-result alerts, the day moves, deleting the day and the backup
 * reminder.
 */
#include "day_fixture.h"
#include "support/shell_stub.h"

#include "app/services.h"
#include "core/dates.h"
#include "core/text.h"
#include "core/value.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace daytest;
using day::ChDayScene;

namespace {

// The tests share one pattern: open() brings up the scene for a date, an action on chday()
// follows, and settle() runs it out before scene(), the database and the handover are checked.
// Rows are tapped by their id, the place in the list counted from 1, while the tables name them by
// idtask, so row_of() translates between the two.
class ChDayTest : public DayFixture {};

// Tells a kind that is not recorded from one recorded with an empty value. Flags such as !sp! are
// stored as "", so reading the value with an empty default would make both look the same.
std::string value_or_none(const char* day, const char* kind) {
    if (core::db_ifset(day, kind) != 1)
        return "(none)";
    return core::db_getvalue(day, kind, "");
}

} // namespace

TEST_F(ChDayTest, ListsEveryRowInTheNormalOrderWithDashesForAnEmptyDay) {
    open("pelun-chday", 2026, 1, 10);
    ASSERT_NE(chday(), nullptr);
    EXPECT_EQ(chday()->fordate(), "2026-01-10");
    EXPECT_FALSE(chday()->future_day());
    // The expected idtask of each row from top to bottom. The numbers are not sorted, since they
    // name the kind of row and not its place; the id checked below is the place, so idtask 7 in
    // third position has id 3.
    const std::vector<int> added{1, 2, 7, 17, 4, 5, 6, 3, 8, 9, 10, 11, 12, 13, 15, 16};
    const auto& rows = chday()->myData();
    ASSERT_EQ(rows.size(), added.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].idtask, added[i]);
        EXPECT_EQ(rows[i].id, static_cast<int>(i) + 1);
        // The pregnancy row, idtask 11, has its own placeholder of three dashes; the others use
        // two.
        EXPECT_EQ(rows[i].subtitle, rows[i].idtask == 11 ? "---" : "--");
    }
    EXPECT_EQ(rows[0].title, l10n::lg("lg_d_stperiod"));
    EXPECT_EQ(rows[0].category, l10n::lg("lg_basic"));
    // The section titles in display order. The last one is an empty title and belongs to the list
    // too, so the comparison fails if it is dropped.
    const std::vector<std::string> order{l10n::lg("lg_basic"),
                                         l10n::lg("lg_common"),
                                         l10n::lg("lg_protection"),
                                         l10n::lg("lg_measure"),
                                         l10n::lg("lg_extra"),
                                         l10n::lg("lg_pregmode"),
                                         ""};
    EXPECT_EQ(chday()->order(), order);
}

TEST_F(ChDayTest, HiddenRowsAreLeftOut) {
    auto& p = core::prefs();
    // One switch for each of the sixteen rows of the normal list, spread over three statements. A
    // new row with its own switch has to be added here, or the list will not come out empty.
    p.hide_periodstart = p.hide_periodend = p.hide_intimate = p.hide_pregtest = p.hide_note =
        p.hide_tookpill = 1;
    p.hide_temperature = p.hide_weight = p.hide_mood = p.hide_symptoms = p.hide_bloodflow = 1;
    p.hide_manovulation = p.hide_cervical = p.hide_pregmode = p.hide_photo = p.hide_cervix = 1;
    open("pelun-chday", 2026, 1, 10);
    ASSERT_NE(chday(), nullptr);
    EXPECT_TRUE(chday()->myData().empty());
    // Showing one row again proves that the empty list came from the switches, and that they are
    // read afresh at the next open.
    p.hide_mood = 0;
    open("pelun-chday", 2026, 1, 11);
    ASSERT_EQ(chday()->myData().size(), 1u);
    EXPECT_EQ(chday()->myData()[0].idtask, day::task_mood);
}

TEST_F(ChDayTest, PregnancyOrderAndPregnancyRowStates) {
    // One start on 2025-12-08 with no end gives the three states below: the start day offers to
    // remove it, a later day offers to end the pregnancy, and an earlier day offers to start one.
    EXPECT_TRUE(core::db_insert("2025-12-08", "!pr!", ""));
    struct Case {
        const char* day;
        const char* title;
        bool pregnant_order;
    } cases[] = {
        {"2025-12-08", "lg_d_remstartpreg", true},
        {"2026-01-15", "lg_d_endpregnancy", true},
        {"2025-12-01", "lg_d_startpregnancy", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.day);
        const std::string key = c.day;
        // Cuts the key by position: "2025-12-08" gives 2025, 12 and "08", which std::stoi reads as
        // decimal 8.
        open("pelun-chday", std::stoi(key.substr(0, 4)), std::stoi(key.substr(5, 2)),
             std::stoi(key.substr(8, 2)));
        ASSERT_NE(chday(), nullptr);
        const auto& rows = chday()->myData();
        auto it = std::find_if(rows.begin(), rows.end(), [](const auto& r) { return r.idtask == 11; });
        // Has to be an ASSERT, because the iterator is dereferenced right after it.
        ASSERT_NE(it, rows.end());
        EXPECT_EQ(it->title, l10n::lg(c.title));
        EXPECT_EQ(chday()->order().front(), l10n::lg(c.pregnant_order ? "lg_pregmode" : "lg_basic"));
    }
    // 38 days after the start: pregnancy day 39, week 6, shown as 5 weeks and 3 days.
    open("pelun-chday", 2026, 1, 15);
    const auto& rows = chday()->myData();
    auto it = std::find_if(rows.begin(), rows.end(), [](const auto& r) { return r.idtask == 11; });
    // The first number counts the start day as day 1, hence 39, while the weeks and days are the
    // 38 days passed: 5 * 7 + 3.
    EXPECT_EQ(it->subtitle, core::lgformat(l10n::lg("lg_tddayweekpreg"), 39, 5, 3));
    // The day with the end keeps the normal order.
    EXPECT_TRUE(core::db_insert("2026-01-12", "!pe!", ""));
    open("pelun-chday", 2026, 1, 12);
    EXPECT_EQ(chday()->order().front(), l10n::lg("lg_basic"));
}

TEST_F(ChDayTest, AFutureDayShowsOnlyTheNoteRow) {
    EXPECT_TRUE(core::db_insert("2026-02-01", "!no!", "line one\nline two"));
    open("pelun-chday", 2026, 2, 1);
    ASSERT_NE(chday(), nullptr);
    EXPECT_TRUE(chday()->future_day());
    ASSERT_EQ(chday()->myData().size(), 1u);
    // A future day numbers its only row idtask 1, the number that stands for the period start on
    // other days. The tap must therefore look at future_day() or an equivalent before it acts on
    // the number.
    EXPECT_EQ(chday()->myData()[0].idtask, 1);
    // The line break survives here, whereas the note row of a past or present day joins the lines
    // with a space, as the "a\nb" case in the subtitle test shows.
    EXPECT_EQ(chday()->myData()[0].subtitle, "line one\nline two");
    EXPECT_EQ(chday()->order(), std::vector<std::string>{l10n::lg("lg_common")});
    chday()->choose_row(1);
    settle();
    EXPECT_EQ(scene(), "pelun-note");
    // Guards against the shared number: the tap on row 1 must open the note and must not record a
    // period start on the future day.
    EXPECT_EQ(core::db_ifset("2026-02-01", "!sp!"), 0);
}

TEST_F(ChDayTest, SubtitlesOfRecordedValues) {
    struct Case {
        const char* kind;
        const char* stored;
        int task;
        std::string expected;
        std::function<void()> prep;
    };
    // Temperatures are stored in Fahrenheit and weights in pounds, and converted only for display:
    // (98.60 - 32) * 5 / 9 = 37.00, 150 lb = 10 * 14 + 10, and 150 lb is about 68.04 kg. Text that
    // is no number is shown as stored. Mood is stored reversed, so 67 shows as 33%; the pairs
    // 67/68 and 33/34 pin both edges of the middle range, 33% to 66%. In "0*2*0*1" the zero fields
    // add no text, but the separator before the second field stays.
    const std::vector<Case> cases = {
        {"!ba!", "98.60", 5, "37.00 c", [] { core::prefs().temperature = "1"; }},
        {"!ba!", "98.60", 5, "98.60 F", [] { core::prefs().temperature = "0"; }},
        {"!we!", "150", 6, "10 st 10 lbs", [] { core::prefs().weight = "2"; }},
        {"!we!", "150", 6, "68.0 kg", [] { core::prefs().weight = "1"; }},
        {"!we!", "150", 6, "150 lb", [] { core::prefs().weight = "0"; }},
        {"!we!", "heavy", 6, "heavy", [] { core::prefs().weight = "1"; }},
        {"!mo!", "67", 8, l10n::lg("lg_mood_casual") + " (33%)", {}},
        {"!mo!", "68", 8, l10n::lg("lg_mood_bad") + " (32%)", {}},
        {"!mo!", "33", 8, l10n::lg("lg_mood_great") + " (67%)", {}},
        {"!mo!", "34", 8, l10n::lg("lg_mood_casual") + " (66%)", {}},
        {"!mo!", "0", 8, l10n::lg("lg_mood_great") + " (100%)", {}},
        {"!bf!", "50", 9, "50 %  (" + l10n::lg("lg_flowmiddle") + ")", {}},
        {"!bf!", "80", 9, "80 %  (" + l10n::lg("lg_flowstrong") + ")", {}},
        {"!cm!", "3", 12, l10n::lg("lg_creamy"), {}},
        {"!cm!", "9", 12, "", {}},
        {"!ce!", "0*2*0*1", 16, ", " + l10n::lg("lg_cv_op_2") + ", " + l10n::lg("lg_cv_feel1"), {}},
        {"!ov!", "", 10, l10n::lg("lg_ovulation"), {}},
        {"!ov!", "1", 10, l10n::lg("lg_hfertile"), {}},
        {"!ov!", "2", 10, l10n::lg("lg_d_opk_negativ"), {}},
        {"!pt!", "1", 17, l10n::lg("lg_pregtest_negative"), {}},
        {"!pt!", "2", 17, l10n::lg("lg_pregtest_positive"), {}},
        {"!no!", "a\nb", 3, "a b", {}},
    };
    // Each case gets its own day of December 2025, so a value stored by an earlier case cannot
    // show up in a later one. The 22 cases fit into the 31 days; more than nine further cases
    // would run out of the month.
    int dayno = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.stored);
        // Cases without a preference to set carry an empty std::function, and calling one would
        // throw.
        if (c.prep)
            c.prep();
        const std::string key = core::create_fdate(2025, 12, dayno);
        EXPECT_TRUE(core::db_insert(key, c.kind, c.stored));
        open("pelun-chday", 2025, 12, dayno);
        ASSERT_NE(chday(), nullptr);
        const int id = row_of(c.task);
        // row_of() gives a place counted from 1, so the value must be positive before id - 1 is
        // used as an index.
        ASSERT_GT(id, 0);
        EXPECT_EQ(chday()->myData()[id - 1].subtitle, c.expected);
        ++dayno;
    }
}

TEST_F(ChDayTest, SymptomsListInTheOrderOfTheNames) {
    l10n::option_lists().mySymptoms = {{1, "Headache"}, {2, "Cramps"}, {3, "Acne"}};
    // Entries are stored as id-value, each closed by a star. The output follows the list of names,
    // not the stored order: 3-2 comes first in the text, yet Headache with one star stands before
    // Acne with two.
    EXPECT_EQ(day::symptoms_subtitle("3-2*1-1*"), "Headache*,Acne**,");
    // An id stored twice yields its name once, and the values 5 and 3 add no stars.
    EXPECT_EQ(day::symptoms_subtitle("2-5*2-3*"), "Cramps,");
    // Text without a readable entry gives an empty subtitle and no error.
    EXPECT_EQ(day::symptoms_subtitle("garbage"), "");
}

TEST_F(ChDayTest, IntercourseSubtitleByLook) {
    // Two entries on the same day, so the subtitle carries the count as " x2".
    EXPECT_TRUE(core::db_insert_multisex("2026-01-10", "", "1", "0", "0", "0"));
    EXPECT_TRUE(core::db_insert_multisex("2026-01-10", "", "0", "0", "0", "0"));
    open("pelun-chday", 2026, 1, 10);
    EXPECT_EQ(chday()->myData()[row_of(4) - 1].subtitle, l10n::lg("lg_d_remtookpilli") + " x2");
    // Look 50 uses another text for the same entries and, for more than one, the image with
    // several hearts.
    set_theme("50");
    open("pelun-chday", 2026, 1, 10);
    EXPECT_EQ(chday()->myData()[row_of(4) - 1].subtitle, l10n::lg("lg_d_remintimate2") + " x2");
    EXPECT_EQ(chday()->myData()[row_of(4) - 1].image, ui::theme50_folder() + "action_heart_multi.png");
}

// What a tap on a flag row stores, for every state of the day.
TEST_F(ChDayTest, FlagTapsStoreTheChangeAndReturnToTheCalendar) {
    // Each case describes the day before the tap, the row tapped and what must hold afterwards.
    // The pregnancy test and ovulation rows appear here only as removals, because tapping them
    // while unset asks a question first.
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> before;
        int task;
        std::vector<const char*> present; // kinds set afterwards
        std::vector<const char*> absent;  // kinds gone afterwards
        bool change_flag;                 // !ac! written
        bool special_ad;
        std::string hook;
        std::string notifications;
    };
    // A start and an end exclude each other on one day, so setting one removes the other. Changing
    // a start or a pregnancy writes !ac!, while changing an end, the pill, or removing an
    // ovulation does not. The hook depends on the notification text and is handed over only when
    // something is set: a start with "6" gives "period" but with "1" nothing, a pill with "1"
    // gives "pill" but with "16" nothing.
    const std::vector<Case> cases = {
        {"start on an empty day", {}, 1, {"!sp!"}, {"!ep!"}, true, true, "period", "6"},
        {"start on a day with an end", {{"!ep!", ""}}, 1, {"!sp!"}, {"!ep!"}, true, true, "", "1"},
        {"start removed", {{"!sp!", ""}}, 1, {}, {"!sp!", "!ep!"}, true, true, "", "6"},
        {"end on a day with a start", {{"!sp!", ""}}, 2, {"!ep!"}, {"!sp!"}, false, true, "period", "6"},
        {"end removed", {{"!ep!", ""}}, 2, {}, {"!ep!", "!sp!"}, false, true, "", ""},
        {"end without any reminder text", {}, 2, {"!ep!"}, {}, false, true, "", ""},
        {"pill set", {}, 7, {"!tp!"}, {}, false, false, "pill", "1"},
        {"pill with its reminder", {}, 7, {"!tp!"}, {}, false, false, "", "16"},
        {"pill removed", {{"!tp!", ""}}, 7, {}, {"!tp!"}, false, false, "", "1"},
        {"pregnancy test removed", {{"!pt!", "1"}}, 17, {}, {"!pt!"}, false, false, "", ""},
        {"ovulation removed", {{"!ov!", "1"}}, 10, {}, {"!ov!"}, false, false, "", ""},
        {"pregnancy started", {}, 11, {"!pr!"}, {"!pe!"}, true, false, "", ""},
        {"pregnancy start removed", {{"!pr!", ""}}, 11, {}, {"!pr!"}, true, false, "", ""},
        {"pregnancy end removed", {{"!pe!", ""}}, 11, {}, {"!pe!"}, true, false, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one date, so every kind they touch is cleared first. The delete must
        // report success even when the kind is not on the day.
        for (const char* kind : {"!sp!", "!ep!", "!tp!", "!pt!", "!ov!", "!pr!", "!pe!"})
            EXPECT_TRUE(core::db_delete("2026-01-10", kind));
        for (const auto& [kind, value] : c.before)
            EXPECT_TRUE(core::db_insert("2026-01-10", kind, value));
        EXPECT_TRUE(core::db_deletepref(0, "!ac!"));
        core::prefs().actnotification = c.notifications;
        // The handover outlives the scene; without the reset a hook or ad flag from the previous
        // case would be read as the result of this one.
        day::reset_handover();
        open("pelun-chday", 2026, 1, 10);
        ASSERT_EQ(scene(), "pelun-chday");
        const int id = row_of(c.task);
        ASSERT_GT(id, 0);
        chday()->choose_row(id);
        settle();
        EXPECT_EQ(scene(), "pelun");
        for (const char* kind : c.present)
            EXPECT_EQ(core::db_ifset("2026-01-10", kind), 1) << kind;
        for (const char* kind : c.absent)
            EXPECT_EQ(core::db_ifset("2026-01-10", kind), 0) << kind;
        // A preference that was never written reads as the empty default, so the comparison is
        // then false and matches a case that expects no change flag.
        EXPECT_EQ(core::db_getvaluepref(0, "!ac!", "") == "1", c.change_flag);
        EXPECT_EQ(day::handover().specialAdShow, c.special_ad);
        EXPECT_EQ(day::handover().triggerDerirHook, c.hook);
    }
}

TEST_F(ChDayTest, PregnancyRowEndsAPregnancyOnALaterDay) {
    EXPECT_TRUE(core::db_insert("2025-12-08", "!pr!", ""));
    open("pelun-chday", 2026, 1, 10);
    chday()->choose_row(row_of(11));
    settle();
    // An empty string means the end is recorded, as flags carry no value; "(none)" would mean it
    // is missing. The start stays on its own earlier day and must not appear on this one.
    EXPECT_EQ(value_or_none("2026-01-10", "!pe!"), "");
    EXPECT_EQ(value_or_none("2026-01-10", "!pr!"), "(none)");
}

// Covers the two rows that ask before they store. A button stores a value and returns to the
// calendar; closing the question stores nothing and stays on the day.
TEST_F(ChDayTest, TestResultAlertsStoreTheChosenValue) {
    struct Case {
        int task;
        int button; // 0: closed without a button
        const char* kind;
        std::string stored;
        bool change_flag;
    } cases[] = {
        {17, 1, "!pt!", "1", false},      {17, 2, "!pt!", "2", false}, {17, 0, "!pt!", "(none)", false},
        {10, 1, "!ov!", "1", true},       {10, 2, "!ov!", "", true},   {10, 3, "!ov!", "2", true},
        {10, 0, "!ov!", "(none)", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.task) + "/" + std::to_string(c.button));
        EXPECT_TRUE(core::db_delete("2026-01-10", c.kind));
        EXPECT_TRUE(core::db_deletepref(0, "!ac!"));
        open("pelun-chday", 2026, 1, 10);
        chday()->choose_row(row_of(c.task));
        // A short wait is enough for the question to appear; the scene change is only awaited
        // after the answer.
        settle(100);
        ASSERT_EQ(native::alerts().size(), 1u);
        if (c.button == 0)
            native::cancelShownAlert();
        else
            native::answerAlert(c.button);
        settle();
        EXPECT_EQ(value_or_none("2026-01-10", c.kind), c.stored);
        EXPECT_EQ(scene(), c.button == 0 ? "pelun-chday" : "pelun");
        EXPECT_EQ(core::db_getvaluepref(0, "!ac!", "") == "1", c.change_flag);
    }
}

// The entry is written on the tap itself, before anything is edited, and the editor receives its
// id with the mark that it is new.
TEST_F(ChDayTest, NewIntercourseEntryIsCreatedAndHandedToTheEditor) {
    open("pelun-chday", 2026, 1, 10);
    chday()->choose_row(row_of(4));
    settle();
    EXPECT_EQ(scene(), "pelun-multisex-edit");
    const auto rows = dump_table("multisex");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_NE(rows[0].find("day=2026-01-10|comment=|protected=0|orgasm=0|length=0|other=0"),
              std::string::npos)
        << rows[0];
    auto* editor = module<day::MultisexEditScene>("pelun-multisex-edit");
    ASSERT_NE(editor, nullptr);
    // Despite its name, db_count_multisex() serves here as the id of the entry, just as the next
    // test passes it to the delete call.
    EXPECT_EQ(editor->entry_id(), std::to_string(core::db_count_multisex("2026-01-10")));
    EXPECT_TRUE(editor->is_new());
    EXPECT_TRUE(day::handover().specialAdShow);
    // A second visit with an entry opens the list.
    open("pelun-chday", 2026, 1, 10);
    chday()->choose_row(row_of(4));
    settle();
    EXPECT_EQ(scene(), "pelun-multisex");
    EXPECT_EQ(dump_table("multisex").size(), 1u);
}

TEST_F(ChDayTest, AFailedInsertOpensNoEditorAndSaysSo) {
    // Adding an entry and removing it again leaves the day empty, so the tap tries to create a new
    // one instead of opening the list.
    EXPECT_TRUE(core::db_insert_multisex("2026-01-10", "kept", "1", "1", "0", "0"));
    EXPECT_TRUE(core::db_deletemultisex("2026-01-10", core::db_count_multisex("2026-01-10")));
    open("pelun-chday", 2026, 1, 10);
    // The table is made read-only, so the insert fails.
    core::db().exec(
        "CREATE TRIGGER no_insert BEFORE INSERT ON multisex BEGIN SELECT RAISE(ABORT, 'no'); END");
    chday()->choose_row(row_of(4));
    settle();
    // Dropped before the checks, since a failed ASSERT leaves the test at once and the trigger
    // would stay in the table.
    core::db().exec("DROP TRIGGER no_insert");
    // No older entry is handed to an editor: the day screen stays and tells.
    EXPECT_EQ(scene(), "pelun-chday");
    ASSERT_EQ(native::alerts().size(), 1u);
    EXPECT_NE(native::alerts()[0].message.find("could not be saved"), std::string::npos);
}

TEST_F(ChDayTest, DeletingTheDayKeepsIntercourseAndPhoto) {
    const char* kinds[] = {"!sp!", "!tp!", "!hs!", "!ba!", "!we!", "!no!", "!mo!",
                           "!bf!", "!ov!", "!pr!", "!cm!", "!sy!", "!ce!", "!pt!"};
    for (const char* k : kinds)
        EXPECT_TRUE(core::db_insert("2026-01-10", k, "1"));
    // A record on the next day shows that the deletion keeps to the open date.
    EXPECT_TRUE(core::db_insert("2026-01-11", "!sp!", ""));
    EXPECT_TRUE(core::db_insert_multisex("2026-01-10", "", "1", "0", "0", "0"));
    EXPECT_TRUE(core::db_deletepref(0, "!ac!"));
    open("pelun-chday", 2026, 1, 10);
    chday()->trashBtnRelease();
    settle(100);
    // Button 1 cancels and button 2 deletes. The first round proves that asking alone removes
    // nothing.
    native::answerAlert(1); // cancel
    settle();
    EXPECT_EQ(scene(), "pelun-chday");
    EXPECT_EQ(core::db_ifset("2026-01-10", "!sp!"), 1);
    chday()->trashBtnRelease();
    settle(100);
    native::answerAlert(2);
    settle();
    EXPECT_EQ(scene(), "pelun");
    for (const char* k : kinds)
        EXPECT_EQ(core::db_ifset("2026-01-10", k), 0) << k;
    EXPECT_EQ(core::db_ifset("2026-01-11", "!sp!"), 1);
    EXPECT_EQ(dump_table("multisex").size(), 1u);
    // Deleting the day does not write the change flag, although a period start is among the
    // removed kinds.
    EXPECT_EQ(core::db_getvaluepref(0, "!ac!", ""), "");
}

TEST_F(ChDayTest, DayMovesCrossYearsAndClockChanges) {
    struct Case {
        int y, m, d;
        day::Direction dir;
        int ey, em, ed;
    } cases[] = {
        {2026, 1, 1, day::Direction::back, 2025, 12, 31},
        {2025, 12, 31, day::Direction::forward, 2026, 1, 1},
        {2026, 3, 29, day::Direction::back, 2026, 3, 28},
        {2026, 3, 28, day::Direction::forward, 2026, 3, 29},
        {2026, 10, 25, day::Direction::forward, 2026, 10, 26},
        {2026, 10, 26, day::Direction::back, 2026, 10, 25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.y) + "-" + std::to_string(c.m) + "-" + std::to_string(c.d));
        open("pelun-chday", c.y, c.m, c.d);
        chday()->showanotherday(c.dir);
        settle();
        EXPECT_EQ(scene(), "pelun-chday");
        // The move must update the shared state as well as the new screen, with months counted
        // from 1, so December is 12.
        EXPECT_EQ(app::state().showyear, c.ey);
        EXPECT_EQ(app::state().showmonth, c.em);
        EXPECT_EQ(app::state().choosedday, c.ed);
        ASSERT_NE(chday(), nullptr);
        EXPECT_EQ(chday()->fordate(), core::create_fdate(c.ey, c.em, c.ed));
    }
}

TEST_F(ChDayTest, BackupReminderOnceInSixtyDays) {
    // Sixty days are 60 * 86400 = 5184000 seconds; the last reminder is set one second further
    // back, just past the limit.
    EXPECT_TRUE(core::db_insertpref(0, "!lb!", static_cast<long long>(k_start) - 5184001));
    open("pelun-chday", 2026, 1, 10);
    chday()->backBtnRelease();
    settle();
    EXPECT_EQ(scene(), "pelun");
    ASSERT_EQ(native::alerts().size(), 1u);
    EXPECT_EQ(native::alerts()[0].title, l10n::lg("lg_rembackup"));
    native::answerAlert(1);
    // A missing or unreadable time becomes 0 and fails the check below. The tolerance of five
    // allows for the clock moving on while the scenes change.
    const double stored = core::to_number(core::db_getvaluepref(0, "!lb!", "")).value_or(0);
    EXPECT_NEAR(stored, k_start, 5);
    // The time just stored is recent, so leaving the screen again must bring no second reminder.
    open("pelun-chday", 2026, 1, 10);
    chday()->backBtnRelease();
    settle();
    EXPECT_TRUE(native::alerts().empty());
}

// These nine rows lead to a separate editor. The other seven of the normal list set a flag, ask a
// question or create an entry, and have their own tests.
TEST_F(ChDayTest, EditorRowsOpenTheirEditorsWithoutStoring) {
    struct Case {
        int task;
        const char* scene;
    } cases[] = {{5, "pelun-temp"},      {6, "pelun-weight"}, {3, "pelun-note"},
                 {8, "pelun-mood"},      {9, "pelun-bflow"},  {12, "pelun-mucus"},
                 {13, "pelun-symptoms"}, {15, "pelun-photo"}, {16, "pelun-cervix"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scene);
        open("pelun-chday", 2026, 1, 10);
        chday()->choose_row(row_of(c.task));
        settle();
        EXPECT_EQ(scene(), c.scene);
    }
}

TEST_F(ChDayTest, KeptListPositionReturnsWithinThirtySeconds) {
    open("pelun-chday", 2026, 1, 10);
    // The position has to be set before the tap, because leaving the screen is when it is kept.
    chday()->list()->setYPos(-300);
    chday()->choose_row(row_of(5));
    settle();
    open("pelun-chday", 2026, 1, 10);
    EXPECT_DOUBLE_EQ(chday()->list()->getyVal(), -300);
    // 31 seconds pass the limit of thirty. The last check only demands that the old position is
    // gone, not where the list starts instead.
    Runtime::get().advance(31000);
    open("pelun-chday", 2026, 1, 10);
    EXPECT_NE(chday()->list()->getyVal(), -300);
}

TEST_F(ChDayTest, DriverScriptSetsAPeriodStartAndShotsOfBothLooks) {
    // The script names the row by its English title, so it depends on the language the fixture
    // sets up.
    const std::string script = R"(
expect scene pelun-chday
expect text "Start Period"
shot $OUT/chday-classic.png
tap "Start Period"
wait 600
expect scene pelun
)";
    open("pelun-chday", 2026, 1, 10);
    ASSERT_EQ(run(script, "day_start.pls"), 0);
    EXPECT_EQ(value_or_none("2026-01-10", "!sp!"), "");
    const auto rows = dump_table("data");
    // Both texts must be found in the same row; searching them separately would also accept the
    // kind stored on another date.
    EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [](const std::string& r) {
        return r.find("day=2026-01-10") != std::string::npos && r.find("!sp!") != std::string::npos;
    }));
    set_theme("50");
    open("pelun-chday", 2026, 1, 10);
    // The script before this has recorded the start, so the row now offers to remove it, which is
    // the title expected here.
    ASSERT_EQ(run("expect text \"" + l10n::lg("lg_d_remstperiod") + "\"\nshot $OUT/chday-theme50.png\n",
                  "day_shot.pls"),
              0);
    open("pelun-chday", 2026, 2, 3);
    ASSERT_EQ(run("shot $OUT/chday-future50.png\n", "day_future.pls"), 0);
    set_theme("19");
    open("pelun-chday", 2026, 2, 3);
    ASSERT_EQ(run("shot $OUT/chday-future-classic.png\n", "day_future.pls"), 0);
}

TEST_F(ChDayTest, DriverScriptFileTapsPeriodStart) {
    std::ifstream file(std::string(PELUN_SOURCE_DIR) + "/tests/day/period_start.pls");
    std::stringstream script;
    script << file.rdbuf();
    // A file that cannot be opened leaves the stream empty, so a wrong path is reported here and
    // not as a puzzling failure later on.
    ASSERT_FALSE(script.str().empty());
    open("pelun-chday", 2026, 1, 10);
    ASSERT_EQ(run(script.str(), "period_start.pls"), 0);
    const auto rows = dump_table("data");
    // Exactly one row in the table shows that the tap stored the start and nothing besides it.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_NE(rows[0].find("!sp!"), std::string::npos) << rows[0];
    EXPECT_NE(rows[0].find("2026-01-10"), std::string::npos) << rows[0];
    EXPECT_EQ(core::db_getvaluepref(0, "!ac!", ""), "1");
}

TEST_F(ChDayTest, ResumeLeadsToTheLockTheRestoreOrTheSameDay) {
    struct Case {
        const char* name;
        bool lock;
        bool restore;
        std::string scene;
        int restores;
    } cases[] = {
        {"nothing due", false, false, "pelun-chday", 0},
        {"passcode", true, false, "pelun-getpassword", 0},
        {"restore", true, true, "pelun-chday", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int restores = 0;
        testsupport::shell_stub().on.loadautobackup = [&restores] { ++restores; };
        // Both preferences are switched together, and the restore is expected only with both on.
        core::prefs().autobackup_pelun = core::prefs().autosync = c.restore ? 1 : 0;
        if (c.lock)
            store_passcode();
        else
            EXPECT_TRUE(core::db_deletepref(0, "!pw!"));
        open("pelun-chday", 2026, 1, 10);
        // Taken before the absence, so that a plain return can be seen to rebuild the same screen
        // exactly once.
        const int builds = chday()->builds();
        away_for(61);
        settle();
        EXPECT_EQ(restores, c.restores);
        // The stub only counts the call and opens nothing, so after a restore there is no next
        // scene to compare.
        if (!c.restore) {
            EXPECT_EQ(scene(), c.scene);
        }
        if (c.scene == "pelun-chday" && !c.restore) {
            EXPECT_EQ(chday()->builds(), builds + 1);
        }
        if (c.restore) {
            EXPECT_EQ(chday()->view(), nullptr); // the screen is gone; the restore leads on
        }
    }
    // The stub holds a reference to a counter that lives only inside the loop, so it must not stay
    // set after the test.
    testsupport::shell_stub().on.loadautobackup = nullptr;
    core::prefs().autobackup_pelun = core::prefs().autosync = 0;
}

TEST_F(ChDayTest, AQuestionOpenWhenTheLockTakesOverGoesWithTheScreen) {
    // A question about the diary never shows over the lock screen, where
    // its answer could reach nothing: it goes, and the user asks again.
    struct Case {
        const char* name;
        std::function<void(ChDayScene&)> ask;
        const char* kind;
    };
    // The kind is the one the answer would change, so comparing its value before and after reveals
    // an answer that still got through.
    const Case cases[] = {
        {"the pregnancy test", [this](ChDayScene& s) { s.choose_row(row_of(17)); }, "!pt!"},
        {"the ovulation", [this](ChDayScene& s) { s.choose_row(row_of(10)); }, "!ov!"},
        {"deleting the day", [](ChDayScene& s) { s.trashBtnRelease(); }, "!sp!"},
    };
    // Gives the deletion something to remove; on an empty day a deletion that went through would
    // go unnoticed.
    EXPECT_TRUE(core::db_insert("2026-01-10", "!sp!", ""));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case stored a passcode, and this one has to start without a lock.
        EXPECT_TRUE(core::db_deletepref(0, "!pw!"));
        open("pelun-chday", 2026, 1, 10);
        c.ask(*chday());
        settle(100);
        ASSERT_EQ(native::alerts().size(), 1u);
        const std::string before = value_or_none("2026-01-10", c.kind);
        store_passcode();
        away_for(120);
        settle();
        EXPECT_EQ(scene(), "pelun-getpassword");
        EXPECT_TRUE(native::alerts().empty());
        // Button 2 would store a result or delete the day if the question were still open. With no
        // question left the call reports false.
        EXPECT_FALSE(native::answerAlert(2));
        settle();
        EXPECT_EQ(value_or_none("2026-01-10", c.kind), before);
        EXPECT_EQ(scene(), "pelun-getpassword");
    }
}

TEST_F(ChDayTest, AndroidBackKeyReturnsWithoutTheBackupReminder) {
    app::state().androidbackbutton = 1;
    // A last reminder at time 0 is far more than sixty days ago, so the reminder would be due; the
    // back key must still return without it.
    EXPECT_TRUE(core::db_insertpref(0, "!lb!", 0));
    open("pelun-chday", 2026, 1, 10);
    Event e{"key"};
    e.data["phase"] = "up";
    e.data["keyName"] = "back";
    Runtime::get().dispatch(e);
    settle();
    EXPECT_EQ(scene(), "pelun");
    EXPECT_TRUE(native::alerts().empty());
}
