/*
 * The older day screen `pelun-chday copy` against a real database: how it
 * is reached, the rows and value texts it lists, the single intercourse
 * flag it stores, what its taps store and leave alone compared with the
 * live screen, deleting the day, resume, and shots of its one look.
 */
#include "day_fixture.h"
#include "support/shell_stub.h"

#include "app/services.h"
#include "core/cycle.h"
#include "core/text.h"
#include "core/value.h"
#include "day/chday_copy.h"

#include <gtest/gtest.h>

using namespace daytest;
using day::ChDayCopyScene;

namespace {

// The space belongs to the name, which serves both to open the scene and to compare with scene().
constexpr const char* k_copy = "pelun-chday copy";

class ChDayCopyTest : public DayFixture {
  protected:
    ChDayCopyScene* copy() { return module<ChDayCopyScene>(k_copy); }
    void open_copy(int year, int month, int dayno) { open(k_copy, year, month, dayno); }
    // Searches by task number and returns null when the day does not list that task. The pointer
    // leads into the scene's own rows, so fetch it again after every open.
    const day::ChDayScene::Row* row(int task) {
        for (const auto& r : copy()->myData())
            if (r.idtask == task)
                return &r;
        return nullptr;
    }
    // Translates the task into the row's own id, which is what choose_row expects. A failed ASSERT
    // here ends only this helper, and the calling test carries on.
    void tap(int task) {
        const auto* r = row(task);
        ASSERT_NE(r, nullptr) << "no row of task " << task;
        copy()->choose_row(r->id);
    }
    // Several marks are stored with an empty text, so "" means set and "(none)" means absent.
    // Reading the value alone would not tell them apart.
    static std::string value_or_none(const char* day, const char* kind) {
        if (core::db_ifset(day, kind) != 1)
            return "(none)";
        return core::db_getvalue(day, kind, "");
    }
};

} // namespace

TEST_F(ChDayCopyTest, IsReachedByItsNameAloneAndKeepsNoSizeHandler) {
    // No screen changes to it; the scene manager opens it by its name.
    EXPECT_TRUE(app::has_module(k_copy));
    open_copy(2026, 1, 10);
    ASSERT_NE(copy(), nullptr);
    EXPECT_EQ(scene(), k_copy);
    EXPECT_FALSE(copy()->has_resize_listener());
    // The scene still listens for system events, which the resume test further down depends on.
    EXPECT_TRUE(copy()->has_system_listener());
    // A size change does not rebuild it.
    const int builds = copy()->builds();
    // The scene name would be the same after a rebuild, so the build counter taken beforehand is
    // what proves that nothing happened.
    Runtime::get().dispatch(Event{"resize"});
    settle(200);
    EXPECT_EQ(scene(), k_copy);
    EXPECT_EQ(copy()->builds(), builds);
}

TEST_F(ChDayCopyTest, RowsOfPastAndFutureDays) {
    struct Case {
        const char* name;
        int year, month, dayno;
        // The order counts as well as the content: task 7 comes third and task 3 only after 6. A
        // future day keeps just 1 and 15, and there the row with number 1 is the note row.
        std::vector<int> tasks;
        std::vector<std::string> order;
    } cases[] = {
        {"past day", 2026, 1, 10, {1, 2, 7, 4, 5, 6, 3, 8, 9, 10, 11, 12, 13, 15}, {}},
        {"today", 2026, 1, 15, {1, 2, 7, 4, 5, 6, 3, 8, 9, 10, 11, 12, 13, 15}, {}},
        {"future day", 2026, 2, 3, {1, 15}, {"lg_common"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open_copy(c.year, c.month, c.dayno);
        ASSERT_NE(copy(), nullptr);
        std::vector<int> tasks;
        for (const auto& r : copy()->myData())
            tasks.push_back(r.idtask);
        EXPECT_EQ(tasks, c.tasks);
        // An empty list means that the case makes no claim about the headings, not that none are
        // expected.
        if (!c.order.empty()) {
            std::vector<std::string> order;
            for (const auto& key : c.order)
                order.push_back(l10n::lg(key));
            EXPECT_EQ(copy()->order(), order);
        }
    }
}

// Values are stored in one form and converted for display. 98.60 becomes (98.60 - 32) * 5 / 9 =
// 37.00 in Celsius, and 150 pounds become 68.0 kg. Mood is shown as 100 minus the stored number,
// so 7 reads 93% and 33.5 reads 66.5%, with its fraction kept.
TEST_F(ChDayCopyTest, ValueTextsOfTheOlderForm) {
    struct Case {
        const char* name;
        const char* kind;
        const char* value;
        const char* temperature_unit;
        const char* weight_unit;
        int task;
        std::string subtitle;
    } cases[] = {
        {"Fahrenheit", "!ba!", "98.60", "0", "0", day::task_temperature, "98.60F"},
        {"Celsius", "!ba!", "98.60", "1", "0", day::task_temperature, "37.00c"},
        {"pounds", "!we!", "150", "0", "0", day::task_weight, "150 lb"},
        {"kilograms", "!we!", "150", "0", "1", day::task_weight, "68.0 kg"},
        {"stone shows kilograms", "!we!", "150", "0", "2", day::task_weight, "68.0 kg"},
        {"mood 7", "!mo!", "7", "0", "0", day::task_mood, l10n::lg("lg_mood_great") + " (93%)"},
        {"mood 70", "!mo!", "70", "0", "0", day::task_mood, l10n::lg("lg_mood_bad") + " (30%)"},
        {"mood not made whole", "!mo!", "33.5", "0", "0", day::task_mood,
         l10n::lg("lg_mood_casual") + " (66.5%)"},
        {"bleeding strength", "!bf!", "50", "0", "0", day::task_bloodflow, "50 %"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The units are set before the screen opens, so the rows are built with them.
        core::prefs().temperature = c.temperature_unit;
        core::prefs().weight = c.weight_unit;
        EXPECT_TRUE(core::db_insert("2026-01-10", c.kind, c.value));
        open_copy(2026, 1, 10);
        ASSERT_NE(row(c.task), nullptr);
        EXPECT_EQ(row(c.task)->subtitle, c.subtitle);
        // Several cases share a kind, so the value is taken away again before the next one inserts
        // its own.
        EXPECT_TRUE(core::db_delete("2026-01-10", c.kind));
    }
}

// The flag's letter matters only while the protection switch is "1". With the switch at "0", a
// stored "p" gets the plain picture and a different subtitle, not the protected ones.
TEST_F(ChDayCopyTest, IntercourseFlagRowStates) {
    struct Case {
        const char* name;
        const char* flag; // nullptr: none
        const char* protectedsex;
        const char* title;
        const char* subtitle; // a text name, or "--"
        const char* image;
    } cases[] = {
        {"no flag", nullptr, "1", "lg_d_intimate", "--", "sex_off.png"},
        {"flag without the protection switch", "p", "0", "lg_d_remintimate", "lg_d_remtookpilli", "sex.png"},
        {"unprotected", "u", "1", "lg_d_remintimate", "lg_d_remintimate2", "sex.png"},
        {"protected", "p", "1", "lg_d_remintimate", "lg_d_remintimate3", "sex_prot.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(core::db_delete("2026-01-10", "!hs!"));
        if (c.flag) {
            EXPECT_TRUE(core::db_insert("2026-01-10", "!hs!", c.flag));
        }
        core::prefs().protectedsex = c.protectedsex;
        open_copy(2026, 1, 10);
        const auto* r = row(day::task_intimate);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->title, l10n::lg(c.title));
        // "--" is literal text on the row, so it must bypass the lookup of text names.
        EXPECT_EQ(r->subtitle, std::string(c.subtitle) == "--" ? "--" : l10n::lg(c.subtitle));
        EXPECT_EQ(r->image, std::string("graphics/theme0/") + c.image);
        EXPECT_EQ(r->category, l10n::lg("lg_common"));
    }
    // The table of intercourse entries plays no part.
    EXPECT_TRUE(core::db_delete("2026-01-10", "!hs!"));
    // With the flag gone and one entry in the other table, the row must still carry the title of a
    // day without intercourse.
    EXPECT_TRUE(core::db_insert_multisex("2026-01-10", "", "1", "1", "0", "0"));
    open_copy(2026, 1, 10);
    EXPECT_EQ(row(day::task_intimate)->title, l10n::lg("lg_d_intimate"));
}

// A tap on an empty day stores "u" directly when the switch is off and asks first when it is on.
// Answers count from 1 in button order, so 1 stores "p" and 2 stores "u". A tap on a set flag
// removes it without asking, even with the switch on.
TEST_F(ChDayCopyTest, IntercourseTapStoresTheFlag) {
    struct Case {
        const char* name;
        const char* protectedsex;
        const char* before;
        int answer; // 0: no alert expected
        std::string stored;
    } cases[] = {
        {"no protection switch", "0", nullptr, 0, "u"},
        {"asked, protected", "1", nullptr, 1, "p"},
        {"asked, unprotected", "1", nullptr, 2, "u"},
        {"set flag is removed", "1", "p", 0, "(none)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(core::db_delete("2026-01-10", "!hs!"));
        if (c.before) {
            EXPECT_TRUE(core::db_insert("2026-01-10", "!hs!", c.before));
        }
        core::prefs().protectedsex = c.protectedsex;
        // The handover values outlive a scene, so they are reset for the check of specialAdShow to
        // speak for this tap alone.
        day::reset_handover();
        open_copy(2026, 1, 10);
        tap(day::task_intimate);
        if (c.answer) {
            // This has to be an ASSERT, because the next lines index the first alert.
            ASSERT_EQ(native::alerts().size(), 1u);
            EXPECT_EQ(native::alerts()[0].title, l10n::lg("lg_d_withprot"));
            EXPECT_EQ(native::alerts()[0].buttons,
                      (std::vector<std::string>{l10n::lg("lg_d_protected"), l10n::lg("lg_d_unprotected")}));
            native::answerAlert(c.answer);
        } else {
            EXPECT_TRUE(native::alerts().empty());
        }
        settle();
        EXPECT_EQ(scene(), "pelun");
        EXPECT_EQ(value_or_none("2026-01-10", "!hs!"), c.stored);
        EXPECT_FALSE(day::handover().specialAdShow);
        // The tap must write the single flag only and add no row to the table of intercourse
        // entries.
        EXPECT_EQ(core::db_count_multisex("2026-01-10"), 0);
    }
    // Cancelling the question changes nothing and the screen stays.
    EXPECT_TRUE(core::db_delete("2026-01-10", "!hs!"));
    open_copy(2026, 1, 10);
    tap(day::task_intimate);
    // Dismissing the alert is a third outcome beside the two buttons: no flag is written and the
    // calendar does not open.
    native::cancelShownAlert();
    settle();
    EXPECT_EQ(scene(), k_copy);
    EXPECT_EQ(value_or_none("2026-01-10", "!hs!"), "(none)");
}

TEST_F(ChDayCopyTest, FlagTapsStoreWithoutHandOverValues) {
    // The pill reminder is set and the period reminder is not: the live
    // screen would hand "period" to the calendar, the older form does not.
    core::prefs().actnotification = "6";
    struct Case {
        const char* name;
        int task;
        int answer; // 0: no alert
        const char* kind;
        // Most marks are stored as an empty text, so their presence is the information. Only the
        // highly fertile answer stores "1", while the other ovulation answer stores "" under the
        // same kind.
        std::string stored;
        std::string change_mark; // !ac! afterwards
    } cases[] = {
        {"period start", day::task_periodstart, 0, "!sp!", "", "1"},
        {"period end", day::task_periodend, 0, "!ep!", "", "0"},
        {"pill", day::task_pill, 0, "!tp!", "", "0"},
        {"ovulation answer", day::task_ovulation, 2, "!ov!", "", "0"},
        {"highly fertile", day::task_ovulation, 1, "!ov!", "1", "0"},
        {"pregnancy start", day::task_pregnancy, 0, "!pr!", "", "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Marks left by an earlier case could change what a tap does, since a period start and a
        // period end clear each other. All the kinds involved are therefore removed first.
        for (const char* kind : {"!sp!", "!ep!", "!tp!", "!ov!", "!pr!", "!pe!"})
            EXPECT_TRUE(core::db_delete("2026-01-10", kind));
        // Starting from "0" makes a "1" afterwards the work of this tap. Only the period start is
        // expected to set it.
        EXPECT_TRUE(core::db_insertpref(0, "!ac!", "0"));
        day::reset_handover();
        open_copy(2026, 1, 10);
        tap(c.task);
        if (c.answer)
            native::answerAlert(c.answer);
        settle();
        EXPECT_EQ(scene(), "pelun");
        EXPECT_EQ(value_or_none("2026-01-10", c.kind), c.stored);
        EXPECT_EQ(core::db_getvaluepref(0, "!ac!", ""), c.change_mark);
        EXPECT_FALSE(day::handover().specialAdShow);
        EXPECT_TRUE(day::handover().triggerDerirHook.empty());
    }
    // The period start and end still clear each other.
    EXPECT_TRUE(core::db_insert("2026-01-10", "!ep!", ""));
    open_copy(2026, 1, 10);
    // The day already holds a period end, so this one tap has to do two things: delete "!ep!" and
    // store "!sp!".
    tap(day::task_periodstart);
    settle();
    EXPECT_EQ(value_or_none("2026-01-10", "!ep!"), "(none)");
    EXPECT_EQ(value_or_none("2026-01-10", "!sp!"), "");
}

TEST_F(ChDayCopyTest, PregnancyRowNamesTheDueDate) {
    EXPECT_TRUE(core::db_insert("2025-12-08", "!pr!", ""));
    // The expected date comes from the same core function for every case, so the test checks where
    // the date appears rather than how it is calculated. The check for "2026" below only makes
    // sure that a plausible year is in it.
    const std::string due = l10n::lg("lg_d_predduedate") + core::pred_duedate("2025-12-08", 0);
    EXPECT_NE(core::pred_duedate("2025-12-08", 0).find("2026"), std::string::npos);
    struct Case {
        const char* name;
        int year, month, dayno;
        const char* title;
        std::string subtitle;
        const char* image;
        // Tells which group heads the list: the pregnancy group from the start day on, the basic
        // group on a day before it.
        bool pregnant_order;
    } cases[] = {
        {"start day", 2025, 12, 8, "lg_d_remstartpreg", due, "day_babymode.png", true},
        {"within", 2026, 1, 10, "lg_d_endpregnancy", due, "day_babymode.png", true},
        {"before", 2025, 12, 1, "lg_d_startpregnancy", "---", "day_babymode_off.png", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open_copy(c.year, c.month, c.dayno);
        const auto* r = row(day::task_pregnancy);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->title, l10n::lg(c.title));
        EXPECT_EQ(r->subtitle, c.subtitle);
        EXPECT_EQ(r->image, std::string("graphics/theme0/") + c.image);
        EXPECT_EQ(copy()->order().front(), l10n::lg(c.pregnant_order ? "lg_pregmode" : "lg_basic"));
    }
    // On the end day: the end is named and the picture is lit.
    EXPECT_TRUE(core::db_insert("2026-01-12", "!pe!", ""));
    // On the end day the picture stays lit as during the pregnancy, but the subtitle falls back to
    // "---" because no due date is named any more.
    open_copy(2026, 1, 12);
    EXPECT_EQ(row(day::task_pregnancy)->title, l10n::lg("lg_d_remendpreg"));
    EXPECT_EQ(row(day::task_pregnancy)->subtitle, "---");
    EXPECT_EQ(row(day::task_pregnancy)->image, "graphics/theme0/day_babymode.png");
}

TEST_F(ChDayCopyTest, AFutureDayPhotoRowDoesNotReact) {
    open_copy(2026, 2, 3);
    ASSERT_NE(copy(), nullptr);
    // Moves the list off its top position so that there is an offset to remember when the row is
    // tapped.
    copy()->list()->setYPos(-50);
    tap(day::task_photo);
    settle();
    EXPECT_EQ(scene(), k_copy);
    // The tap does leave a trace: the scroll position is noted for the return even though no scene
    // change follows.
    ASSERT_TRUE(day::handover().myDayListScrollToTime.has_value());
    // The note row still opens the note editor.
    tap(day::task_periodstart);
    settle();
    EXPECT_EQ(scene(), "pelun-note");
}

// Goes through the rows that lead to an editor and checks both the target scene and the number of
// tap sounds on the way.
TEST_F(ChDayCopyTest, EditorRowsOpenTheLiveEditors) {
    struct Case {
        int task;
        const char* scene;
    } cases[] = {{5, "pelun-temp"},  {6, "pelun-weight"}, {3, "pelun-note"},      {8, "pelun-mood"},
                 {9, "pelun-bflow"}, {12, "pelun-mucus"}, {13, "pelun-symptoms"}, {15, "pelun-photo"}};
    int taps = 0;
    core::prefs().tapsound = "1";
    // The callback holds a reference to the local counter, so it must be taken out again before
    // the test returns.
    core::globals().tapSound = [&taps] { ++taps; };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scene);
        open_copy(2026, 1, 10);
        // Reset after opening, so that only sounds from the tap and the change of scene are
        // counted.
        taps = 0;
        tap(c.task);
        settle();
        EXPECT_EQ(scene(), c.scene);
        // The row tap plays the one tap sound; leaving adds none.
        EXPECT_EQ(taps, 1);
    }
    core::globals().tapSound = nullptr;
}

TEST_F(ChDayCopyTest, DeletingTheDayRemovesFourteenKinds) {
    // Sixteen kinds are stored and two of them must survive, which leaves the fourteen in the
    // test's name. A kind added here is expected to be deleted unless it also joins the exception
    // below.
    const char* kinds[] = {"!sp!", "!ep!", "!tp!", "!hs!", "!ba!", "!we!", "!no!", "!mo!",
                           "!bf!", "!ov!", "!pr!", "!pe!", "!cm!", "!sy!", "!ce!", "!pt!"};
    for (const char* kind : kinds)
        EXPECT_TRUE(core::db_insert("2026-01-10", kind, "1"));
    open_copy(2026, 1, 10);
    copy()->trashBtnRelease();
    ASSERT_EQ(native::alerts().size(), 1u);
    EXPECT_EQ(native::alerts()[0].title, l10n::lg("lg_delday"));
    // The second button is the one that confirms the deletion.
    native::answerAlert(2);
    settle();
    EXPECT_EQ(scene(), "pelun");
    for (const char* kind : kinds) {
        SCOPED_TRACE(kind);
        // The cervix text and "!pt!" stay behind when this screen deletes the day.
        const bool kept = std::string(kind) == "!ce!" || std::string(kind) == "!pt!";
        EXPECT_EQ(core::db_ifset("2026-01-10", kind), kept ? 1 : 0);
    }
}

TEST_F(ChDayCopyTest, BackControlRemindsOfABackup) {
    // 5184001 is 60 * 86400 + 1, so the last backup lies one second more than sixty days before
    // the start time and the reminder is due.
    EXPECT_TRUE(core::db_insertpref(0, "!lb!", static_cast<long long>(k_start) - 5184001));
    open_copy(2026, 1, 10);
    copy()->backBtnRelease();
    settle();
    EXPECT_EQ(scene(), "pelun");
    // The reminder does not hold up the way back: the calendar is already the current scene while
    // the alert is showing.
    ASSERT_EQ(native::alerts().size(), 1u);
    EXPECT_EQ(native::alerts()[0].title, l10n::lg("lg_rembackup"));
}

// Runs the same return to the app twice, with a passcode stored each time. After 30 seconds the
// screen must stay untouched, and after 61 the lock takes over.
TEST_F(ChDayCopyTest, ResumeShowsTheLockOrLeavesTheScreenAlone) {
    struct Case {
        const char* name;
        bool lock;
        std::string scene;
    } cases[] = {{"no lock", false, k_copy}, {"lock", true, "pelun-getpassword"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> asked;
        int restores = 0;
        // The shell's passcode rule, asked through a recorder of the names.
        testsupport::shell_stub().on.shouldShowPasswordScreen = [&asked](const std::string& name) {
            asked.push_back(name);
            return testsupport::ShellStub::passcode_rule(name);
        };
        // Counts restores in place of performing them. Both backup switches are turned on below,
        // so a count of 0 means that this screen does not ask for one, not that the feature was
        // off.
        testsupport::shell_stub().on.loadautobackup = [&restores] { ++restores; };
        core::prefs().autobackup_pelun = core::prefs().autosync = 1;
        open_copy(2026, 1, 10);
        const int builds = copy()->builds();
        // A passcode is stored in both cases; the lock comes after a minute away.
        store_passcode();
        away_for(c.lock ? 61 : 30);
        settle();
        // Removed only after settle(), when the lock decision has been made, so that the next case
        // stores its own passcode on a clean start.
        EXPECT_TRUE(core::db_deletepref(0, "!pw!"));
        EXPECT_EQ(scene(), c.scene);
        EXPECT_EQ(restores, 0) << "no automatic restore";
        // Comparing the whole list checks two things at once: the rule was asked exactly once, and
        // under this screen's full name.
        EXPECT_EQ(asked, std::vector<std::string>{k_copy});
        if (!c.lock) {
            EXPECT_EQ(copy()->builds(), builds) << "the screen stays as it is";
        }
    }
    // Puts the shared preferences back, since they were switched on inside the loop for both
    // cases.
    core::prefs().autobackup_pelun = core::prefs().autosync = 0;
}

TEST_F(ChDayCopyTest, ShotsInThemeFiftyAndAClassicTheme) {
    // Fills several rows so the shots show set states. With the switch at "1" the stored "p"
    // brings up the protected picture, and mood 20 reads 80%.
    EXPECT_TRUE(core::db_insert("2026-01-10", "!sp!", ""));
    EXPECT_TRUE(core::db_insert("2026-01-10", "!ba!", "98.60"));
    EXPECT_TRUE(core::db_insert("2026-01-10", "!hs!", "p"));
    EXPECT_TRUE(core::db_insert("2026-01-10", "!mo!", "20"));
    core::prefs().protectedsex = "1";
    struct Case {
        const char* theme;
        const char* file;
    } cases[] = {
        {"50", "chday-copy-theme50.png"}, {"19", "chday-copy-classic.png"}, {"1", "chday-copy-dark.png"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.theme);
        set_theme(c.theme);
        open_copy(2026, 1, 10);
        // The script checks scene, date and a row title before it takes the shot, so a picture of
        // the wrong screen cannot pass. The title is the one for removing a period start, because
        // the day already has one.
        ASSERT_EQ(run("expect scene \"pelun-chday copy\"\nexpect text \"10. January 2026\"\nexpect text \"" +
                          l10n::lg("lg_d_remstperiod") + "\"\nshot $OUT/" + c.file + "\n",
                      "chday_copy.pls"),
                  0);
    }
    set_theme("19");
    // The short list of a future day gets its own shot, with the photo row's text as proof that
    // the list is there.
    open_copy(2026, 2, 3);
    ASSERT_EQ(
        run("expect text \"" + l10n::lg("lg_photo") + "\"\nshot $OUT/chday-copy-future.png\n", "future.pls"),
        0);
}
