/*
 * The history list: the row of every kind of entry in words and units, the
 * merged intercourse rows, the order both ways, the date lines, what the
 * filter, the time range and the note search let through (on a real
 * database), and the screen: rows built as they scroll into view, a row
 * opening its day, the buttons, the search field and the mail written to
 * the outbox.
 */
#include "stats/stat_list.h"

#include "eml.h"
#include "stats_fixture.h"

#include "core/dates.h"
#include "core/text.h"
#include "l10n/optionlists.h"
#include "stats/mail.h"

#include <gtest/gtest.h>

namespace statstest {
namespace {

using stats::HistoryEntry;
using stats::HistoryRow;
using stats::HistorySettings;

// Tests of the pure row-making functions call stats::history_row and history_rows with hand-made
// entries, so they need neither a stored diary nor an open screen. The others store entries first
// and then open the screen, because the list reads the diary, the filter and the time range on
// opening.
class HistoryTest : public StatsFixture {
  protected:
    // Asked for at each use and not kept in the fixture, because several tests leave the screen
    // and open it again.
    stats::StatListScene* list() { return module<stats::StatListScene>("pelun-stat-list"); }
    // The rows as "day text" lines, in list order.
    std::vector<std::string> lines() {
        // Uses shown_text() and not subtitle, because the count of merged intercourse entries
        // appears only there: two entries of a day give "Intimate x2" here while subtitle stays
        // "Intimate".
        std::vector<std::string> out;
        for (const HistoryRow& r : list()->rows())
            out.push_back(r.title + " " + r.shown_text());
        return out;
    }
};

// Takes the expected name from the same option list the program uses, so the symptom test checks
// order and strength marks without fixing the wording.
std::string symptom(int id) {
    return l10n::option_entry(l10n::option_lists().mySymptoms, id);
}

TEST_F(HistoryTest, EveryKindReadsInWordsAndTheUsersUnits) {
    struct Case {
        // The defaults of weight and temperature are the settings for pounds and Fahrenheit, the
        // units in which the values of this table are stored.
        std::string kind, value, weight = "0", temperature = "0";
        std::string text;
        std::string classic_icon;
    };
    // Mood is stored upside down: 33 reads as 100 - 33 = 67 % and is the last "Great", since 33.25
    // is already "Okay"; 68 is "Bad". Stones come from dividing by 14 and dropping the fraction:
    // 150.7 lb is 10 st with 10.7 left, shown as 10 lbs. 98.60 F is (98.60 - 32) * 5 / 9 = 37.00
    // c. An unknown mucus number leaves the name blank. In a cervix value a 0 in first place
    // leaves its comma standing, while a 0 in third place drops out with its comma.
    const std::vector<Case> cases{
        {"!sp!", "", "0", "0", "Period started", "startperiod.png"},
        {"!ep!", "", "0", "0", "Period ended", "endperiod.png"},
        {"!no!", "Line one\nline two", "0", "0", "Line one line two", "note.png"},
        {"!tp!", "", "0", "0", "Took Pill", "pill.png"},
        {"!ov!", "", "0", "0", "Ovulation", "day_ovulation.png"},
        {"!ov!", "1", "0", "0", "H. Fertile", "day_ovulation_hf.png"},
        {"!ov!", "2", "0", "0", "Negative", "day_ovulation_neg.png"},
        {"!ba!", "98.60", "0", "0", "Temperature  98.60 F", "temp.png"},
        {"!ba!", "98.60", "0", "1", "Temperature  37.00 c", "temp.png"},
        {"!we!", "154", "0", "0", "Weight: 154 lb", "weight.png"},
        {"!we!", "154", "1", "0", "Weight: 69.9 kg", "weight.png"},
        {"!we!", "154", "2", "0", "Weight: 11 st 0 lbs", "weight.png"},
        {"!we!", "150.7", "2", "0", "Weight: 10 st 10 lbs", "weight.png"},
        {"!mo!", "33", "0", "0", "Mood: Great (67 %)", "mood_green.png"},
        {"!mo!", "34", "0", "0", "Mood: Okay (66 %)", "mood_yellow.png"},
        {"!mo!", "68", "0", "0", "Mood: Bad (32 %)", "mood_red.png"},
        {"!mo!", "33.25", "0", "0", "Mood: Okay (66.75 %)", "mood_yellow.png"},
        {"!bf!", "33", "0", "0", "Bleeding Strength: 33 %  (Light)", "bloodflow.png"},
        {"!bf!", "34", "0", "0", "Bleeding Strength: 34 %  (Medium)", "bloodflow.png"},
        {"!bf!", "68", "0", "0", "Bleeding Strength: 68 %  (Heavy)", "bloodflow.png"},
        {"!cm!", "2", "0", "0", "Mucus: Sticky", "mucus.png"},
        {"!cm!", "5", "0", "0", "Mucus: Egg White", "mucus.png"},
        {"!cm!", "9", "0", "0", "Mucus: ", "mucus.png"},
        {"!pr!", "", "0", "0", "Pregnancy started", "day_babymodered.png"},
        {"!pe!", "", "0", "0", "Pregnancy ended", "day_babymodegreen.png"},
        {"!ce!", "3*1*2*1", "0", "0", "Cervix: High, Closed, Medium, Wet", "day_cervix_on.png"},
        {"!ce!", "0*3*0*2", "0", "0", "Cervix: , Open, Dry", "day_cervix_on.png"},
        {"!pt!", "1", "0", "0", "Pregnancy Test Negative", "ptest_negative.png"},
        {"!pt!", "2", "0", "0", "Pregnancy Test Positive", "ptest_positive.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind + " " + c.value + " weight " + c.weight + " temperature " + c.temperature);
        HistorySettings s;
        s.weight = c.weight;
        s.temperature = c.temperature;
        const auto row = stats::history_row({"2026-01-10", c.kind, c.value}, s);
        // history_row can come back empty, so the result is checked before it is dereferenced
        // below.
        ASSERT_TRUE(row);
        EXPECT_EQ(row->subtitle, c.text);
        EXPECT_EQ(row->image, "graphics/theme0/" + c.classic_icon);
        EXPECT_EQ(row->title, "2026-01-10");
        // Mood pictures alone are marked for scaling, and only in the classic look; the flat look
        // test expects 0 for mood as well.
        EXPECT_EQ(row->scalemyimg, c.kind == "!mo!" ? 1 : 0);
    }
}

TEST_F(HistoryTest, SymptomsAreNamedOnceEachInTheOrderOfTheirIds) {
    HistorySettings s;
    // The items are id-strength and arrive unsorted, with 12 twice. The first item of an id
    // counts, so 12 keeps strength 3 and the later 12-1 is dropped. Strength 2 adds two stars and
    // 3 adds three, while 9 adds none. Ids sort as numbers: as text, 12 would come before 3. The
    // separator after the last name stays in the text.
    const auto row = stats::history_row({"2026-01-10", "!sy!", "12-3*1-2*12-1*3-9*"}, s);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->subtitle, "Symptoms: " + symptom(1) + "**, " + symptom(3) + ", " + symptom(12) + "***, ");
}

TEST_F(HistoryTest, FlatLookTakesItsOwnPicturesAndTints) {
    // The look is set in two places: the theme of the running program here, and theme50 in the
    // settings handed to history_row. The rows are made with both in agreement.
    set_theme("50");
    struct Case {
        std::string kind, value, image, tint;
    };
    // In this look one picture can serve opposite entries, with the tint telling them apart: the
    // end of a period uses startperiod.png with listItemOff. A change to a picture name therefore
    // has to be weighed together with imageCol.
    const std::vector<Case> cases{
        {"!ep!", "", "startperiod.png", "listItemOff"},
        {"!ov!", "1", "day_ovulation.png", "neutralResult"},
        {"!mo!", "80", "mood_red.png", "negativeResult"},
        {"!sy!", "1-1*", "symptoms_icon.png", "listItemOn"},
        {"!pe!", "", "day_babymodewhite.png", "listItemOff"},
        {"!pt!", "2", "p_test.png", "positiveResult"},
        {"!ce!", "1*1*1*1", "cervix_icon.png", "listItemOn"},
    };
    HistorySettings s;
    s.theme50 = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const auto row = stats::history_row({"2026-01-10", c.kind, c.value}, s);
        ASSERT_TRUE(row);
        EXPECT_EQ(row->image, "graphics/theme50/" + c.image);
        EXPECT_EQ(row->imageCol, c.tint);
        EXPECT_EQ(row->scalemyimg, 0);
    }
}

// Entries of one day collapse into a single row whose picture depends on the whole group: one "0"
// among them is enough for the unprotected picture, wherever it stands in the reading order. Both
// "1" and "p" count as protected. From two entries on, the "multi" picture is used.
TEST_F(HistoryTest, IntercourseEntriesOfADayShareOneRow) {
    struct Case {
        std::string name;
        std::vector<std::string> protections; // in reading order
        std::string text, classic, modern;
    };
    const std::vector<Case> cases{
        {"three, one unprotected", {"1", "0", "1"}, "Intimate x3", "sex_multi.png", "action_heart_multi.png"},
        {"three protected",
         {"1", "p", "1"},
         "Intimate x3",
         "sex_prot_multi.png",
         "action_heart_prot_multi.png"},
        {"unprotected then protected", {"0", "1"}, "Intimate x2", "sex_multi.png", "action_heart_multi.png"},
        {"a single protected", {"1"}, "Intimate", "sex_prot.png", "action_heart_prot.png"},
        {"a single unprotected", {"0"}, "Intimate", "sex.png", "action_heart.png"},
    };
    for (const bool modern : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name + (modern ? " (flat look)" : ""));
            // The entries carry the kind "multisex", the name under which read_history delivers
            // intercourse entries; the old flags of the diary have the kind "!hs!" and are tested
            // separately.
            std::vector<HistoryEntry> entries;
            for (const auto& p : c.protections)
                entries.push_back({"2026-01-12", "multisex", p});
            HistorySettings s;
            s.theme50 = modern;
            const auto rows = stats::history_rows(entries, s);
            ASSERT_EQ(rows.size(), 1u);
            EXPECT_EQ(rows[0].shown_text(), c.text);
            // The count lives in numberOfMultiSex and is added only by shown_text(). Writing it
            // into subtitle would put it into the mail too, which is made without counts.
            EXPECT_EQ(rows[0].subtitle, "Intimate");
            EXPECT_EQ(rows[0].numberOfMultiSex, static_cast<int>(c.protections.size()));
            EXPECT_EQ(rows[0].image,
                      (modern ? "graphics/theme50/" + c.modern : "graphics/theme0/" + c.classic));
        }
    }
}

TEST_F(HistoryTest, OldIntercourseFlagsFollowTheProtectionSwitch) {
    // Without the switch an old flag joins the day's entries as unprotected.
    HistorySettings plain;
    // Three entries on two days give two rows. On the 12th the flag "p" joins the protected entry
    // "1", yet the picture is the unprotected one, because without the switch the flag's own value
    // is ignored. The flag alone on the 11th gets the unprotected picture for the same reason.
    auto rows = stats::history_rows(
        {{"2026-01-12", "!hs!", "p"}, {"2026-01-12", "multisex", "1"}, {"2026-01-11", "!hs!", "p"}}, plain);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].shown_text(), "Intimate x2");
    EXPECT_EQ(rows[0].image, "graphics/theme0/sex_multi.png");
    EXPECT_EQ(rows[1].shown_text(), "Intimate");
    EXPECT_EQ(rows[1].image, "graphics/theme0/sex.png");

    // With it the flag names its protection, keeps the classic picture in
    // every look and merges with nothing.
    HistorySettings shown;
    shown.protectedsex = "1";
    shown.theme50 = true;
    // The same day now gives two rows. Newest first sorts texts of a day downwards, so the longer
    // "Intimate (protected)" stands before "Intimate". The second row shows the modern picture,
    // which proves that the classic picture of the flag comes from its kind and not from the
    // settings.
    rows = stats::history_rows({{"2026-01-12", "!hs!", "p"}, {"2026-01-12", "multisex", "1"}}, shown);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].subtitle, "Intimate (protected)");
    EXPECT_EQ(rows[0].image, "graphics/theme0/sex_prot.png");
    EXPECT_EQ(rows[1].shown_text(), "Intimate");
    EXPECT_EQ(rows[1].image, "graphics/theme50/action_heart_prot.png");
    // There is no size check here, so at(0) is used: an empty result throws and fails the test
    // instead of reading past the end.
    rows = stats::history_rows({{"2026-01-12", "!hs!", "u"}}, shown);
    EXPECT_EQ(rows.at(0).subtitle, "Intimate (unprotected)");
}

TEST_F(HistoryTest, ANoteThatReadsLikeTheIntercourseWordKeepsItsOwnRow) {
    // Only intercourse rows merge: a note whose text is the same word stays.
    HistorySettings s;
    // Both rows have the same day and the same text, so merging by comparing texts would join
    // them. The sort cannot separate them either, and the expectations below have them in the
    // order of the input.
    const auto rows =
        stats::history_rows({{"2026-01-12", "!no!", "Intimate"}, {"2026-01-12", "multisex", "1"}}, s);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].image, "graphics/theme0/note.png");
    EXPECT_EQ(rows[1].image, "graphics/theme0/sex_prot.png");
}

TEST_F(HistoryTest, HiddenKindsAndUnknownKindsMakeNoRow) {
    HistorySettings s;
    // One filter row can cover two kinds: 4 hides the new entries and the old flags of
    // intercourse, 13 hides both the start and the end of a pregnancy. With the unknown "!xx!"
    // dropped as well, six entries leave one row.
    s.hidden = stats::hidden_filter_rows("4-1*13-1*");
    const auto rows = stats::history_rows({{"2026-01-12", "multisex", "1"},
                                           {"2026-01-12", "!hs!", "p"},
                                           {"2026-01-12", "!pr!", ""},
                                           {"2026-01-13", "!pe!", ""},
                                           {"2026-01-13", "!xx!", "1"},
                                           {"2026-01-13", "!sp!", ""}},
                                          s);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].subtitle, "Period started");
}

TEST_F(HistoryTest, FilterValueHidesByTheNumberBeforeTheHyphen) {
    EXPECT_EQ(stats::hidden_filter_rows(""), (std::set<int>{}));
    EXPECT_EQ(stats::hidden_filter_rows("1-1*3-1*15-1*"), (std::set<int>{1, 3, 15}));
    // The state after the hyphen is not looked at.
    EXPECT_EQ(stats::hidden_filter_rows("7-0*"), (std::set<int>{7}));
    // An item that does not begin with a number is skipped. The last item counts even without its
    // hyphen, state and closing star, so "x-1*8" hides row 8.
    EXPECT_EQ(stats::hidden_filter_rows("x-1*8"), (std::set<int>{8}));
}

TEST_F(HistoryTest, RowsSortByDayThenTextBothWays) {
    // The input is in no useful order, and the 12th has three entries, so both the day and the
    // text within a day have to be sorted by history_rows itself.
    const std::vector<HistoryEntry> entries{{"2026-01-05", "!sp!", ""},
                                            {"2026-01-12", "!no!", "Walk"},
                                            {"2026-01-12", "!mo!", "20"},
                                            {"2026-01-12", "!sp!", ""},
                                            {"2026-01-09", "!ep!", ""}};
    HistorySettings newest;
    auto rows = stats::history_rows(entries, newest);
    std::vector<std::string> got;
    for (const auto& r : rows)
        got.push_back(r.title + " " + r.subtitle);
    EXPECT_EQ(got, (std::vector<std::string>{"2026-01-12 Walk", "2026-01-12 Period started",
                                             "2026-01-12 Mood: Great (80 %)", "2026-01-09 Period ended",
                                             "2026-01-05 Period started"}));
    // Oldest first turns the whole order round, including the texts within a day: on the 12th
    // "Mood" now comes before "Period started" and "Walk". It is the exact reverse of the list
    // above.
    HistorySettings oldest;
    oldest.sortStatList = 1;
    rows = stats::history_rows(entries, oldest);
    got.clear();
    for (const auto& r : rows)
        got.push_back(r.title + " " + r.subtitle);
    EXPECT_EQ(got, (std::vector<std::string>{"2026-01-05 Period started", "2026-01-09 Period ended",
                                             "2026-01-12 Mood: Great (80 %)", "2026-01-12 Period started",
                                             "2026-01-12 Walk"}));
}

TEST_F(HistoryTest, DateLinesInEachLanguageForm) {
    // The month name comes from the language's table; the rest is written out.
    struct Case {
        int language;
        std::string day, before_month, after_month;
        int month;
    };
    // A day below ten loses its zero and gets two blanks in front instead, so "05" becomes "  5"
    // while "25" stays unpadded. The full stop after the day belongs to language 1; languages 3
    // and 5 go without it. In language 3 the digits of day and year are replaced by that
    // language's own, written here as UTF-8 bytes. A text that is no date comes back unchanged.
    const std::vector<Case> cases{
        {1, "2014-01-05", "  5. ", " 2014", 1},
        {1, "2014-11-25", "25. ", " 2014", 11},
        {3, "2014-01-05", "  \xd9\xa5 ", " \xd9\xa2\xd9\xa0\xd9\xa1\xd9\xa4", 1},
        {5, "2014-01-05", "  5 ", " 2014", 1},
        {1, "not a day", "not a day", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.day + " in language " + std::to_string(c.language));
        set_language(c.language);
        EXPECT_EQ(stats::history_date_line(c.day),
                  c.before_month + l10n::lg_entry("lg_months_s", c.month) + c.after_month);
    }
}

TEST_F(HistoryTest, MailHasOneLinePerRowWithoutCountsOrDigitForms) {
    // Language 3 shows its own digits on screen, so it reveals whether the mail text keeps plain
    // ones: day and weight must stay "2026-01-10" and "140.5". The two intercourse entries become
    // one line without "x2", because the mail uses the plain subtitle.
    set_language(3);
    HistorySettings s;
    const auto rows = stats::history_rows(
        {{"2026-01-12", "multisex", "1"}, {"2026-01-12", "multisex", "0"}, {"2026-01-10", "!we!", "140.5"}},
        s);
    EXPECT_EQ(stats::history_mail_text(rows), "2026-01-12 " + l10n::lg("lg_intimate") + "\n2026-01-10 " +
                                                  l10n::lg("lg_weight") + ": 140.5 lb\n");
}

// ---- Reading the database ------------------------------------------------------

TEST_F(HistoryTest, ReadingKeepsToTheRangeTheSearchAndTheActiveUser) {
    entry("2026-01-01", "!sp!");
    entry("2026-01-05", "!no!", "Went running");
    entry("2026-01-06", "!no!", "it's RAINING");
    entry("2026-01-07", "!no!", "100% rest_day");
    entry("2026-01-20", "!no!", "future note");
    intercourse("2026-01-05", "1");
    intercourse("2025-12-31", "0");
    // The other user's note has the day and kind of a note of the active user. If the query let it
    // through, "2026-01-05 !no!" would appear twice in the sorted result and the comparison would
    // fail.
    core::db().run(
        "INSERT INTO data (userid, day, kind, value) VALUES ('2', '2026-01-05', '!no!', 'other user')", {});
    struct Case {
        std::string name;
        std::optional<std::pair<std::string, std::string>> range;
        // No value and an empty string mean different things. Without a search every kind is read;
        // with one, even an empty one, only notes are, as the case of the empty search shows by
        // leaving out the "!sp!" of 2026-01-01.
        std::optional<std::string> search;
        bool intercourse;
        std::vector<std::string> days; // day and kind
    };
    // The search matches anywhere in a note, and % and _ keep their wildcard meaning. "n%g" finds
    // "running" and also "RAINING", but not "future note", which has no g. Both ends of a range
    // belong to it, and a reversed range gives an empty result, not an error.
    const std::vector<Case> cases{
        {"everything",
         std::nullopt,
         std::nullopt,
         true,
         {"2026-01-20 !no!", "2026-01-07 !no!", "2026-01-06 !no!", "2026-01-05 !no!", "2026-01-01 !sp!",
          "2026-01-05 multisex", "2025-12-31 multisex"}},
        {"a range, both ends included",
         std::make_pair(std::string("2026-01-01"), std::string("2026-01-06")),
         std::nullopt,
         true,
         {"2026-01-06 !no!", "2026-01-05 !no!", "2026-01-01 !sp!", "2026-01-05 multisex"}},
        {"a start after the end",
         std::make_pair(std::string("2026-01-10"), std::string("2026-01-01")),
         std::nullopt,
         true,
         {}},
        {"case of ASCII letters ignored", std::nullopt, std::string("raining"), false, {"2026-01-06 !no!"}},
        {"an apostrophe finds its note", std::nullopt, std::string("it's"), false, {"2026-01-06 !no!"}},
        {"percent is the wildcard",
         std::nullopt,
         std::string("n%g"),
         false,
         {"2026-01-06 !no!", "2026-01-05 !no!"}},
        {"underscore is the wildcard", std::nullopt, std::string("rest_d"), false, {"2026-01-07 !no!"}},
        {"an empty search lists every note",
         std::make_pair(std::string("2026-01-01"), std::string("2026-01-15")),
         std::string(""),
         false,
         {"2026-01-07 !no!", "2026-01-06 !no!", "2026-01-05 !no!"}},
        {"a search text that looks like SQL is only text",
         std::nullopt,
         std::string("' OR 1=1 --"),
         false,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stats::HistoryQuery q;
        q.user = core::prefs().actuserid;
        q.range = c.range;
        q.search = c.search;
        // Intercourse entries are read by a switch of their own. The cases with a search turn it
        // off, as is also done in the paging test below, where a search or a hidden row 4 clears
        // it.
        q.intercourse = c.intercourse;
        // What is read counts, not in what order: the rows are sorted later.
        std::vector<std::string> got;
        for (const auto& e : stats::read_history(q))
            got.push_back(e.day + " " + e.kind);
        std::vector<std::string> expected = c.days;
        std::sort(got.begin(), got.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(got, expected);
    }
}

TEST_F(HistoryTest, PagesCountAndMakeTheRowsOfEveryEntryInListOrderAFewDaysAtATime) {
    // A diary of many days: several kinds a day, notes that read alike on
    // one day, old flags and intercourse entries that merge per day, kinds
    // the list does not show and another user's entries.
    core::db().exec("BEGIN");
    // The different divisors make days of many mixtures, going back 399 days to 2024-12-12. Day 0
    // gets everything: a weight, two equal notes, a mood, a flag, an unknown kind, two intercourse
    // entries and one entry of user 2. The single transaction around the loop spares a commit for
    // each insert.
    for (int i = 0; i < 400; ++i) {
        const std::string day = core::add_days("2026-01-15", -i);
        if (i % 3 == 0)
            entry(day, "!we!", std::to_string(120 + i % 40));
        if (i % 4 == 0)
            entry(day, "!no!", i % 8 == 0 ? "Same note" : "Walk " + std::to_string(i));
        // On every eighth day this is the second note with the same text, as the line above has
        // already written "Same note". The two must stay two rows, so a page count that went by
        // distinct texts would come out too low.
        if (i % 8 == 0)
            entry(day, "!no!", "Same note");
        if (i % 5 == 0)
            entry(day, "!mo!", std::to_string(i % 100));
        if (i % 6 == 0)
            entry(day, "!hs!", i % 12 == 0 ? "p" : "u");
        if (i % 7 == 0)
            entry(day, "!xx!", "1");
        // On days with i % 9 equal to 0 both this and the next condition hold, giving two entries
        // to merge: day 0 gets "0" and "1", day 9 gets "1" twice. Days with remainder 1 or 2 get a
        // single entry.
        if (i % 9 < 3)
            intercourse(day, i % 2 ? "1" : "0");
        if (i % 9 == 0)
            intercourse(day, "1");
        if (i % 50 == 0)
            core::db().run("INSERT INTO data (userid, day, kind, value) VALUES ('2', ?, '!sp!', '')", {day});
    }
    core::db().exec("COMMIT");

    struct Case {
        std::string name;
        int sort = 0;
        std::string hidden, protectedsex = "0";
        std::optional<std::pair<std::string, std::string>> range;
        std::optional<std::string> search;
    };
    const std::vector<Case> cases{
        {"newest first", 0, "", "0", std::nullopt, std::nullopt},
        {"oldest first", 1, "", "0", std::nullopt, std::nullopt},
        {"old flags on their own", 0, "", "1", std::nullopt, std::nullopt},
        {"kinds hidden", 1, "8-1*9-1*", "0", std::nullopt, std::nullopt},
        {"intercourse hidden", 0, "4-1*", "0", std::nullopt, std::nullopt},
        {"a range", 0, "", "0", std::make_pair(std::string("2025-03-01"), std::string("2025-09-30")),
         std::nullopt},
        {"a range, oldest first", 1, "", "1",
         std::make_pair(std::string("2025-03-01"), std::string("2025-09-30")), std::nullopt},
        {"a note search", 0, "", "0", std::nullopt, std::string("same")},
        {"everything hidden", 0, "1-1*2-1*3-1*4-1*5-1*6-1*7-1*8-1*9-1*10-1*11-1*12-1*13-1*14-1*15-1*", "0",
         std::nullopt, std::nullopt},
    };
    // The picture is part of the comparison because a merged row can have the right text and still
    // the wrong protection, for example when only some of the day's entries were looked at.
    auto line = [](const HistoryRow& r) { return r.title + " " + r.shown_text() + " " + r.image; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HistorySettings s;
        s.sortStatList = c.sort;
        s.hidden = stats::hidden_filter_rows(c.hidden);
        s.protectedsex = c.protectedsex;
        stats::HistoryQuery q;
        q.user = core::prefs().actuserid;
        q.range = c.range;
        q.search = c.search;
        q.intercourse = !c.search && s.hidden.count(4) == 0;
        // What the whole diary read at once makes.
        std::vector<std::string> expected;
        // The simple way, reading everything and making all rows in one go, is the yardstick.
        // HistoryPages has to give the same rows in the same order, so a new rule for merging,
        // hiding or sorting must hold in both.
        for (const HistoryRow& r : stats::history_rows(stats::read_history(q), s))
            expected.push_back(line(r));

        // Counted in steps of a few days or all at once, the same number.
        stats::HistoryPages pages(q, s);
        std::size_t steps = 0;
        // The loop ends only through counted_all(), so count_more must advance on each call and
        // report the end even when no row is found, as in the case where everything is hidden.
        while (!pages.counted_all()) {
            pages.count_more(7);
            ++steps;
        }
        EXPECT_EQ(pages.size(), expected.size());
        if (!expected.empty()) {
            // More than two steps shows that count_more really stops early; counting the whole
            // diary in the first call would give the right size but hold up a frame of the screen.
            // Even the shortest range here spans 214 days.
            EXPECT_GT(steps, 2u);
        }
        stats::HistoryPages at_once(q, s);
        at_once.count_all();
        ASSERT_EQ(at_once.size(), expected.size());
        if (!expected.empty()) {
            ASSERT_TRUE(pages.row(0));
            // Counting must not make rows, or the saving would be lost: after the full count and a
            // request for row 0, fewer than half of the rows may exist.
            EXPECT_LT(pages.made(), expected.size() / 2) << "the first row makes only the first days";
        }
        std::vector<std::string> got;
        for (std::size_t i = 0; i < pages.size(); ++i) {
            // The row is turned into text straight away, so nothing here relies on the pointer
            // staying good after the next call of row().
            const HistoryRow* r = pages.row(i);
            ASSERT_TRUE(r) << "row " << i;
            got.push_back(line(*r));
        }
        EXPECT_EQ(got, expected);
        // The index one past the end gives a null pointer, not an error. With everything hidden
        // this is row 0 of an empty list.
        EXPECT_EQ(pages.row(pages.size()), nullptr);

        // All rows at once, after only some were made.
        stats::HistoryPages partly(q, s);
        // Nothing was counted beforehand, so row() itself has to count as far as it needs. rows()
        // must then fill in the remaining days without repeating or losing those already made.
        partly.row(expected.size() / 3);
        got.clear();
        for (const HistoryRow& r : partly.rows())
            got.push_back(line(r));
        EXPECT_EQ(got, expected);
    }
}

// ---- The screen --------------------------------------------------------------------

TEST_F(HistoryTest, ScreenListsTheDiaryWithTheSearchRowFirst) {
    entry("2026-01-12", "!sp!");
    entry("2026-01-12", "!mo!", "20");
    entry("2026-01-12", "!no!", "Long walk");
    entry("2026-01-03", "!we!", "140.5");
    intercourse("2026-01-12", "1");
    intercourse("2026-01-12", "0");
    open("pelun-stat-list");
    ASSERT_EQ(scene(), "pelun-stat-list");
    // Five rows come from six entries because the two of intercourse merge. Within the 12th the
    // texts run downwards, from "Period started" to "Intimate x2".
    EXPECT_EQ(lines(), (std::vector<std::string>{"2026-01-12 Period started", "2026-01-12 Mood: Great (80 %)",
                                                 "2026-01-12 Long walk", "2026-01-12 Intimate x2",
                                                 "2026-01-03 Weight: 140.5 lb"}));
    // The date line only on the first row of a day.
    EXPECT_TRUE(shows_text("12. Jan 2026"));
    EXPECT_TRUE(shows_text("  3. Jan 2026"));
    // Each entry row has a date object, but its text is empty unless the row is the first of its
    // day: five objects, two of them filled, for the 12th and the 3rd.
    EXPECT_EQ(objects_named("date").size(), 5u);
    int dated = 0;
    for (const auto& d : objects_named("date"))
        dated += static_cast<const TextObject&>(*d).text().empty() ? 0 : 1;
    EXPECT_EQ(dated, 2);
    EXPECT_TRUE(shows_text("Intimate x2"));
    EXPECT_TRUE(shows_text("Search Notes"));
    EXPECT_FALSE(shows_text("No data yet"));
    ASSERT_TRUE(list()->list());
    // The search row takes position 1, so the view counts one row more than rows() holds: 5 + 1 =
    // 6. An entry at index i of rows() is at position i + 2 of the view.
    EXPECT_EQ(list()->list()->row_count(), 6);
}

TEST_F(HistoryTest, AnEmptyDiaryShowsTheSearchRowAndNoDataYet) {
    open("pelun-stat-list");
    EXPECT_TRUE(list()->rows().empty());
    EXPECT_TRUE(shows_text("No data yet"));
    EXPECT_EQ(list()->list()->row_count(), 1);
    EXPECT_EQ(list()->mail_body(), "");
}

TEST_F(HistoryTest, ARowOpensItsDayAndTheSearchRowOpensNothing) {
    entry("2025-12-24", "!no!", "Party");
    open("pelun-stat-list");
    // Position 1 is the search row, which has no day to open. Treating it as an entry would open
    // the day screen for the wrong day.
    list()->listButtonRelease(1);
    settle();
    EXPECT_EQ(scene(), "pelun-stat-list");
    // A real tap on the entry row, below the search row.
    tap(400, 101 + 100 + 50);
    settle();
    EXPECT_EQ(scene(), "pelun-chday");
    // The day screen gets its day through the shared state, as numbers taken from "2025-12-24",
    // with the month counted from 1.
    EXPECT_EQ(app::state().showyear, 2025);
    EXPECT_EQ(app::state().showmonth, 12);
    EXPECT_EQ(app::state().choosedday, 24);
}

TEST_F(HistoryTest, ButtonsOpenTheirScreensOnlyWhenTheTouchEndsOnThem) {
    for (const auto& [button, target] :
         std::vector<std::pair<std::string, std::string>>{{"filter", "pelun-stat-list-select"},
                                                          {"time range", "pelun-stat-list-time"},
                                                          {"cycle history", "pelun-stat-listcyclelength"}}) {
        SCOPED_TRACE(button);
        entry("2026-01-10", "!sp!");
        open("pelun-stat-list");
        const auto at = centre_of(button);
        ASSERT_TRUE(at);
        // Begun on the button, ended on a row: nothing opens.
        drag(at->x, at->y, at->x, 300, 3);
        settle();
        EXPECT_EQ(scene(), "pelun-stat-list");
        tap(at->x, at->y);
        settle();
        EXPECT_EQ(scene(), target);
    }
}

TEST_F(HistoryTest, RowsBehindTheButtonBandCannotBeTapped) {
    // Fourteen days give enough rows to reach behind the band. If the band let the touch through,
    // the row below it would open its day and the scene would change.
    for (int d = 1; d <= 14; ++d)
        entry(core::date_to_string(2026, 1, d), "!sp!");
    open("pelun-stat-list");
    // Between the buttons, on the band: the row scrolled behind it stays shut.
    const auto band = centre_of("button band");
    ASSERT_TRUE(band);
    tap(258, band->y - 50);
    settle();
    EXPECT_EQ(scene(), "pelun-stat-list");
}

TEST_F(HistoryTest, SortTogglesAndIsKeptForTheRun) {
    entry("2026-01-01", "!sp!");
    entry("2026-01-10", "!ep!");
    open("pelun-stat-list");
    EXPECT_EQ(list()->rows().front().title, "2026-01-10");
    tap_named("sort");
    settle();
    // The order is kept in the shared state and not in the scene, which is why it survives the
    // visit to the calendar below. A second tap sets it back to 0.
    EXPECT_EQ(app::state().sortStatList, 1);
    EXPECT_EQ(list()->rows().front().title, "2026-01-01");
    // Leaving and coming back keeps the order.
    open("pelun");
    open("pelun-stat-list");
    EXPECT_EQ(list()->rows().front().title, "2026-01-01");
    tap_named("sort");
    settle();
    EXPECT_EQ(app::state().sortStatList, 0);
}

TEST_F(HistoryTest, NoteSearchLastsForOneShowing) {
    entry("2026-01-05", "!no!", "Went running");
    entry("2026-01-06", "!no!", "Rainy day");
    entry("2026-01-06", "!sp!");
    intercourse("2026-01-06", "1");
    open("pelun-stat-list");
    const auto field = list()->search_field();
    ASSERT_TRUE(field);
    EXPECT_TRUE(field->isVisible);
    native::setKeyboardFocus(field);
    // Submitting stores the text in statlistsearch and asks for the search through
    // statlistsearchdoit. The showing that follows uses up the request, so the flag is 0 again
    // while the text remains, and the keyboard is released.
    field->type_text("run");
    field->submit();
    settle();
    EXPECT_EQ(lines(), (std::vector<std::string>{"2026-01-05 Went running"}));
    EXPECT_EQ(app::state().statlistsearch, "run");
    EXPECT_EQ(app::state().statlistsearchdoit, 0);
    EXPECT_EQ(native::keyboardFocus(), nullptr);
    // The field keeps the text; the next showing lists everything again.
    EXPECT_EQ(list()->search_field()->text(), "run");
    open("pelun-stat-list-select");
    open("pelun-stat-list");
    // Two notes, the period and the intercourse entry make four rows. The text left in the field
    // has no effect by itself, because only the flag turns a search on.
    EXPECT_EQ(list()->rows().size(), 4u);
    EXPECT_EQ(list()->search_field()->text(), "run");
    // The clear button ends the search.
    tap_named("clear search");
    settle();
    EXPECT_EQ(app::state().statlistsearch, "");
    EXPECT_EQ(list()->search_field()->text(), "");
}

TEST_F(HistoryTest, TheSearchFieldStaysOnItsRowBelowANotch) {
    // A notched phone moves the whole stage down and squeezes it.
    Display::stage().y = 47;
    // The stage keeps its lower edge: 47 down and 977 of 1024 high, a scale of about 0.954. A
    // field placed by the unscaled position of its row would miss it by the shift.
    Display::stage().yScale = (1024.0 - 47) / 1024;
    entry("2026-01-05", "!no!", "Went running");
    open("pelun-stat-list");
    const auto field = list()->search_field();
    ASSERT_TRUE(field);
    const auto row = list()->list()->row_at(1);
    ASSERT_TRUE(row);
    const Bounds r = row->contentBounds();
    const Bounds f = field->contentBounds();
    EXPECT_TRUE(field->isVisible);
    EXPECT_GE(f.yMin, r.yMin);
    EXPECT_LE(f.yMax, r.yMax);
    // The stage is shared by the whole test program, so its position and scale go back to their
    // normal values.
    Display::stage().y = 0;
    Display::stage().yScale = 1;
}

TEST_F(HistoryTest, SearchWhileNotesAreHiddenFindsNothing) {
    entry("2026-01-05", "!no!", "Went running");
    // Row 3 of the filter is the notes. A search reads nothing but notes, so the two together
    // leave an empty list. The filter does not give way to the search, and the screen shows its
    // usual hint for an empty diary.
    EXPECT_TRUE(core::db_insertpref(core::prefs().actuserid, "!li!", "3-1*"));
    // Both values are set before the screen opens, since the list looks at the request only as it
    // builds its rows.
    app::state().statlistsearch = "run";
    app::state().statlistsearchdoit = 1;
    open("pelun-stat-list");
    EXPECT_TRUE(list()->rows().empty());
    EXPECT_TRUE(shows_text("No data yet"));
}

TEST_F(HistoryTest, TheCalendarEndsASearchThatWasNotShown) {
    open("pelun-stat-list-select");
    app::state().statlistsearch = "run";
    app::state().statlistsearchdoit = 1;
    // The real month calendar in place of the stand-in.
    app::unregister_module("pelun");
    // The name "pelun" has to be free before the real calendar takes it over. Opening it clears
    // the pending request but keeps the text, so a later visit to the list shows everything while
    // the field still holds "run".
    root::install();
    open("pelun");
    EXPECT_EQ(app::state().statlistsearchdoit, 0);
    EXPECT_EQ(app::state().statlistsearch, "run");
}

TEST_F(HistoryTest, FilterAndRangeNarrowTheScreensList) {
    entry("2025-12-20", "!sp!");
    entry("2026-01-05", "!pr!");
    entry("2026-01-09", "!pe!");
    entry("2026-01-10", "!ba!", "97.70");
    intercourse("2026-01-10", "1");
    // Filter and range work together: row 13 removes both pregnancy entries, row 4 the intercourse
    // entry, and the range the one from December. Of five entries only the temperature is left.
    EXPECT_TRUE(core::db_insertpref(core::prefs().actuserid, "!li!", "13-1*4-1*"));
    core::globals().historytimerange_start = "2026-01-01";
    core::globals().historytimerange_end = "2026-01-31";
    open("pelun-stat-list");
    EXPECT_EQ(lines(), (std::vector<std::string>{"2026-01-10 Temperature  97.70 F"}));
}

TEST_F(HistoryTest, ARangeNeedsBothEnds) {
    entry("2025-12-20", "!sp!");
    core::globals().historytimerange_start = "2026-01-01";
    // A number 0 in place of a date string means that this end is not set. The start alone is then
    // ignored, which is why the December entry before it still appears.
    core::globals().historytimerange_end = 0;
    open("pelun-stat-list");
    EXPECT_EQ(list()->rows().size(), 1u);
}

TEST_F(HistoryTest, ThousandsOfEntriesBuildOnlyTheRowsInView) {
    core::db().exec("BEGIN");
    for (int i = 0; i < 5000; ++i)
        entry(core::add_days("2026-01-15", -i), "!ba!", "97.50");
    core::db().exec("COMMIT");
    open("pelun-stat-list");
    ASSERT_EQ(list()->list()->row_count(), 5001);
    // The count covers the whole diary, 5000 entries and the search row, but display objects exist
    // only for rows near the view. Building all of them would make opening a long diary slow.
    EXPECT_LT(list()->list()->built_rows(), 30);
}

TEST_F(HistoryTest, ScrollingToTheEndShowsTheOldestRow) {
    core::db().exec("BEGIN");
    for (int i = 0; i < 3000; ++i) {
        entry(core::add_days("2026-01-15", -i), "!ba!", "97.50");
        if (i % 2 == 0)
            intercourse(core::add_days("2026-01-15", -i), "1");
    }
    entry("2017-10-01", "!no!", "The oldest note");
    core::db().exec("COMMIT");
    open("pelun-stat-list");
    const auto& view = list()->list();
    // The first days are counted before the first frame, the others in the
    // frames after it.
    ASSERT_EQ(view->row_count(), 4502);
    // The text of the built row at a position of the list.
    auto text_at = [&](int position) -> std::string {
        const GroupPtr row = view->row_at(position);
        if (!row)
            return "(not built)";
        std::string found = "(no text)";
        std::function<void(const Group&)> walk = [&](const Group& g) {
            for (const ObjectPtr& child : g.children()) {
                if (child->name == "text")
                    found = static_cast<const TextObject&>(*child).text();
                else if (const auto* inner = dynamic_cast<const Group*>(child.get()))
                    walk(*inner);
            }
        };
        walk(*row);
        return found;
    };
    // Position 1 is the search row, so the newest day begins at 2. It has both kinds, and the
    // downward order of texts puts "Temperature" before "Intimate".
    EXPECT_EQ(text_at(2), "Temperature  97.50 F");
    EXPECT_EQ(text_at(3), "Intimate");
    view->setYPos(view->row_top(4502));
    // Moving the list does not by itself promise that the rows at the new place exist yet;
    // sync_rows() builds them before they are looked up. The small number of built rows below
    // shows that those left behind are not kept.
    view->sync_rows();
    EXPECT_EQ(text_at(4502), "The oldest note");
    EXPECT_EQ(text_at(4501), "Temperature  97.50 F");
    EXPECT_LT(view->built_rows(), 30);
    EXPECT_EQ(list()->rows().back().title, "2017-10-01");
}

TEST_F(HistoryTest, MailWritesTheListAsPlainTextIntoTheOutbox) {
    entry("2026-01-12", "!no!", "Long walk\nand tea");
    entry("2026-01-10", "!ba!", "98.60");
    intercourse("2026-01-12", "1");
    intercourse("2026-01-12", "0");
    // Set before opening, so the stored 98.60 is converted to 37.00 c in the mail just as in the
    // rows.
    core::prefs().temperature = "1";
    open("pelun-stat-list");
    tap_named("mail");
    settle(50);
    const auto mails = read_outbox(documents());
    ASSERT_EQ(mails.size(), 1u);
    const Eml& m = mails[0];
    EXPECT_EQ(m.header("subject"), l10n::lg("lg_wzhistlist"));
    // header() gives an empty string both for a missing field and for an empty one, so this holds
    // whichever way the composer leaves out the receiver.
    EXPECT_EQ(m.header("to"), "");
    EXPECT_TRUE(m.attachments.empty());
    // The line break inside the note has become a blank, which keeps the mail at one line per row.
    // The merged intercourse row appears without "x2".
    EXPECT_EQ(m.body, "2026-01-12 Long walk and tea\n2026-01-12 Intimate\n2026-01-10 Temperature  37.00 c\n");
}

TEST_F(HistoryTest, DesktopBuildOpensAMailtoAddressEncodedByte_by_byte) {
    // The encoder works on bytes and also escapes the hyphen, which a link would allow as it is. A
    // line feed becomes the pair %0D%0A, the line end mailto links use. A letter outside ASCII
    // gives one escape for each of its UTF-8 bytes, as the next line shows.
    EXPECT_EQ(stats::url_encode("2026-01-12 Walk & talk\n"), "2026%2D01%2D12%20Walk%20%26%20talk%0D%0A");
    EXPECT_EQ(stats::url_encode("\xc3\xa4"), "%C3%A4");
    entry("2026-01-12", "!sp!");
    app::state().osxapp = 1;
    open("pelun-stat-list");
    tap_named("mail");
    settle(50);
    ASSERT_FALSE(native::openedURLs().empty());
    // This way has a fixed English subject, unlike the mail above, which takes its subject from
    // the language table. Its closing blank is encoded as %20 before the & and must survive into
    // the message.
    EXPECT_EQ(native::openedURLs().back(),
              "mailto:?subject=Pelun%20List%20History%20&body=2026%2D01%2D12%20Period%20started%0D%0A");
    // The headless desktop's mail program turns the link into its message.
    const auto mails = read_outbox(documents());
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].header("subject"), "Pelun List History ");
    EXPECT_EQ(mails[0].body, "2026-01-12 Period started\n");
}

TEST_F(HistoryTest, KeysLeaveToTheCalendarAndTheSettings) {
    open("pelun-stat-list");
    key("menu");
    EXPECT_EQ(scene(), "pelun-prefs");
    // The menu key has already left for the settings, so the list is opened again before the back
    // key is tried.
    open("pelun-stat-list");
    key("back");
    EXPECT_EQ(scene(), "pelun");
}

TEST_F(HistoryTest, ArabicMirrorsTheRowsAndWritesItsDigits) {
    set_language(3);
    entry("2026-01-03", "!we!", "140.5");
    open("pelun-stat-list");
    const auto text = objects_named("text");
    ASSERT_EQ(text.size(), 1u);
    // Digits are exchanged only for display: the entry holds "140.5", and the decimal point and
    // "lb" stay as they are. The mail test in the same language expects the plain digits.
    EXPECT_EQ(static_cast<const TextObject&>(*text[0]).text(),
              l10n::lg("lg_weight") + ": \xd9\xa1\xd9\xa4\xd9\xa0.\xd9\xa5 lb");
    const auto icon = centre_of("icon");
    ASSERT_TRUE(icon);
    // In a mirrored row the icon moves to the right side, so its centre must lie beyond 600.
    EXPECT_GT(icon->x, 600);
}

} // namespace
} // namespace statstest
