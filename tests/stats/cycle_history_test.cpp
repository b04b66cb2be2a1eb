/*
 * The cycle history: its rows and its mail text over small diaries on a
 * real database (one start, the 59/28 example and the 60-day limit of the
 * average, pregnancy cycles, a running pregnancy, the summary when no
 * completed cycle counts), the date forms and Arabic-Indic digits, and the
 * screen with its buttons and mail.
 */
#include "stats/stat_listcyclelength.h"

#include "eml.h"
#include "stats_fixture.h"

#include "core/text.h"

#include <gtest/gtest.h>

namespace statstest {
namespace {

// Each test fills an empty diary through write or leaves it empty, then either calls cycle_history
// with a fixed today of 2026-01-15 or opens the screen, which shows the same rows and mails the
// same text. The rows come newest first: a summary, the running cycle, then the completed cycles.
// A completed cycle lasts from one period start to the next, so n starts give n - 1 of them. write
// replaces the diary as a whole, so a test can call it again for each case.
class CycleHistoryTest : public StatsFixture {
  protected:
    struct Diary {
        std::vector<std::string> starts, pregnancy_starts, pregnancy_ends;
        std::string cycle_setting; // "!cl!", "" for none stored
    };
    void write(const Diary& d) {
        core::db().run("DELETE FROM data", {});
        // The setting is stored apart from the diary entries and has to be removed separately, or
        // the length of one case would serve as the default of the next.
        EXPECT_TRUE(core::db_deletepref(core::prefs().actuserid, "!cl!"));
        // Entries are stored by kind and not by date, so a pregnancy start may follow period
        // starts that are later than it.
        for (const auto& s : d.starts)
            entry(s, "!sp!");
        for (const auto& s : d.pregnancy_starts)
            entry(s, "!pr!");
        for (const auto& s : d.pregnancy_ends)
            entry(s, "!pe!");
        if (!d.cycle_setting.empty()) {
            EXPECT_TRUE(core::db_insertpref(core::prefs().actuserid, "!cl!", d.cycle_setting));
        }
    }
    static std::vector<std::string> rows_of(const stats::CycleHistory& h) {
        std::vector<std::string> out;
        for (const auto& r : h.rows)
            out.push_back(r.title + " | " + r.subtitle + " | " + std::to_string(r.diffdays));
        return out;
    }
};

TEST_F(CycleHistoryTest, RowsAndMailOfSmallDiaries) {
    struct Case {
        std::string name;
        Diary diary;
        std::vector<std::string> rows;
        std::string mail;
    };
    // The running cycle counts its first day as 1, so 01-05 to 01-15 is day 11; in a pregnancy the
    // plain difference of 10 is kept. Gaps of 28 and 59 days average 43.5, shown as 44, while a
    // gap of 60 is left out of the average but can still be the longest. The cycle that holds the
    // pregnancy's end becomes the "Pregnant" row: 2013-03-01 to 12-01, 275 days. The one in which
    // the pregnancy started keeps its 31 days. One start gives an "Expected" length, two or more
    // an "Average".
    const std::vector<Case> cases{
        {"one start ten days ago, a cycle length of 30",
         {{"2026-01-05"}, {}, {}, "30"},
         {"Expected cycle: 30 days |  | 30", "Current cycle: day 11 |   5. Jan 2026 - Today | 11"},
         "Expected cycle: 30 days\n\n2026-01-05Today is day 11 of the current cycle\n"},
        {"a start today is day 1",
         {{"2026-01-15"}, {}, {}, ""},
         {"Expected cycle: 28 days |  | 28", "Current cycle: day 1 | 15. Jan 2026 - Today | 1"},
         "Expected cycle: 28 days\n\n2026-01-15Today is day 1 of the current cycle\n"},
        {"59 and 28 days: the average rounds 43.5 up",
         {{"2025-10-01", "2025-10-29", "2025-12-27"}, {}, {}, ""},
         {"Average cycle: 44 days | Shortest: 28 days, longest: 59 days | 44",
          "Current cycle: day 20 | 27. Dec 2025 - Today | 20", "59 days | 29. Oct 2025 - 27. Dec 2025 | 59",
          "28 days |   1. Oct 2025 - 29. Oct 2025 | 28"},
         "Average cycle: 44 days\nShortest: 28 days, longest: 59 days\n\n"
         "2025-12-27Today is day 20 of the current cycle\n"
         "2025-10-29 - 2025-12-27    59 days\n2025-10-01 - 2025-10-29    28 days\n"},
        {"a gap of 60 days leaves the average but not the longest",
         {{"2025-10-01", "2025-10-29", "2025-12-28"}, {}, {}, ""},
         {"Average cycle: 28 days | Shortest: 28 days, longest: 60 days | 28",
          "Current cycle: day 19 | 28. Dec 2025 - Today | 19", "60 days | 29. Oct 2025 - 28. Dec 2025 | 60",
          "28 days |   1. Oct 2025 - 29. Oct 2025 | 28"},
         "Average cycle: 28 days\nShortest: 28 days, longest: 60 days\n\n"
         "2025-12-28Today is day 19 of the current cycle\n"
         "2025-10-29 - 2025-12-28    60 days\n2025-10-01 - 2025-10-29    28 days\n"},
        {"every gap 60 days or more: the entered length is the average",
         {{"2025-05-01", "2025-07-01", "2025-09-01"}, {}, {}, "31"},
         {"Average cycle: 31 days | Shortest: 61 days, longest: 62 days | 31",
          "Current cycle: day 137 |   1. Sep 2025 - Today | 137",
          "62 days |   1. Jul 2025 -  1. Sep 2025 | 62", "61 days |   1. May 2025 -  1. Jul 2025 | 61"},
         "Average cycle: 31 days\nShortest: 61 days, longest: 62 days\n\n"
         "2025-09-01Today is day 137 of the current cycle\n"
         "2025-07-01 - 2025-09-01    62 days\n2025-05-01 - 2025-07-01    61 days\n"},
        {"a pregnancy cycle stops the shortest and longest at the newer cycles",
         {{"2013-01-01", "2013-01-29", "2013-03-01", "2013-12-01", "2013-12-30"},
          {"2013-02-20"},
          {"2013-11-01"},
          ""},
         {"Average cycle: 29 days | Shortest: 29 days, longest: 29 days | 29",
          "Current cycle: day 4400 | 30. Dec 2013 - Today | 4400",
          "29 days |   1. Dec 2013 - 30. Dec 2013 | 29",
          "Pregnant | Cycle restarted after the pregnancy | 275",
          "31 days | 29. Jan 2013 -  1. Mar 2013 | 31", "28 days |   1. Jan 2013 - 29. Jan 2013 | 28"},
         "Average cycle: 29 days\nShortest: 29 days, longest: 29 days\n\n"
         "2013-12-30Today is day 4400 of the current cycle\n"
         "2013-12-01 - 2013-12-30    29 days\nCycle restarted after the pregnancy    Pregnant\n"
         "2013-01-29 - 2013-03-01    31 days\n2013-01-01 - 2013-01-29    28 days\n"},
        {"no completed cycle counts: the average stands alone",
         {{"2013-03-01", "2013-12-01"}, {"2013-02-20"}, {"2013-11-01"}, ""},
         {"Average cycle: 28 days |  | 28", "Current cycle: day 4429 |   1. Dec 2013 - Today | 4429",
          "Pregnant | Cycle restarted after the pregnancy | 275"},
         "Average cycle: 28 days\n\n2013-12-01Today is day 4429 of the current cycle\n"
         "Cycle restarted after the pregnancy    Pregnant\n"},
        {"the running cycle in a pregnancy",
         {{"2025-12-01", "2026-01-05"}, {"2026-01-01"}, {}, ""},
         {"Average cycle: 35 days | Shortest: 35 days, longest: 35 days | 35",
          "Current pregnancy |   5. Jan 2026 - Today | 10", "35 days |   1. Dec 2025 -  5. Jan 2026 | 35"},
         "Average cycle: 35 days\nShortest: 35 days, longest: 35 days\n\n2026-01-05Pregnant\n"
         "2025-12-01 - 2026-01-05    35 days\n"},
        {"no period start", {{}, {}, {}, ""}, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write(c.diary);
        // Today is passed in and not read from a clock, so day counts such as 4400 remain correct
        // whenever the test runs.
        const auto h = stats::cycle_history("2026-01-15");
        EXPECT_EQ(rows_of(h), c.rows);
        // The mail is compared as one string, including the missing blank between the date and the
        // sentence on the running cycle.
        EXPECT_EQ(h.mail, c.mail);
    }
}

TEST_F(CycleHistoryTest, DateFormsOfEachLanguage) {
    struct Case {
        int language;
        std::string before, after; // around the short name of January
    };
    // Here the day keeps its leading zero in each language; languages 3 and 5 differ by having no
    // full stop after it.
    const std::vector<Case> cases{
        {1, "05. ", " 2014"}, {3, "05 ", " 2014"}, {5, "05 ", " 2014"}, {2, "05. ", " 2014"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        set_language(c.language);
        EXPECT_EQ(stats::cycle_date("2014-01-05"), c.before + l10n::lg_entry("lg_months_s", 1) + c.after);
    }
    // In languages 3 and 5 the first date of a subtitle reads two blanks and the day.
    set_language(5);
    // Two starts give three rows, and the completed cycle from 01-05 to 02-03 is the last of them,
    // at index 2.
    write({{"2014-01-05", "2014-02-03"}, {}, {}, ""});
    const auto h = stats::cycle_history("2026-01-15");
    ASSERT_EQ(h.rows.size(), 3u);
    // In a subtitle the leading zero gives way to blanks: two before the first date's day, but one
    // before the second's, on top of the blank after the dash. Month names are numbered from 1, so
    // entry 2 is February.
    EXPECT_EQ(h.rows[2].subtitle, "  5 " + l10n::lg_entry("lg_months_s", 1) + " 2014 -  3 " +
                                      l10n::lg_entry("lg_months_s", 2) + " 2014");
}

TEST_F(CycleHistoryTest, ArabicDigitsOnScreenAndInTheSummaryOfTheMailOnly) {
    set_language(3);
    write({{"2025-12-08", "2026-01-05"}, {}, {}, ""});
    const auto h = stats::cycle_history("2026-01-15");
    ASSERT_EQ(h.rows.size(), 3u);
    // The digits are written as UTF-8 bytes, two for each digit. 28 is the length of the completed
    // cycle and 11 the day of the running one.
    const std::string d28 = "\xd9\xa2\xd9\xa8", d11 = "\xd9\xa1\xd9\xa1";
    EXPECT_EQ(h.rows[0].title, core::lgformat(l10n::lg("lg_his_average"), d28));
    EXPECT_EQ(h.rows[0].subtitle, core::lgformat(l10n::lg("lg_his_shortlong"), d28, d28));
    EXPECT_EQ(h.rows[1].title, core::lgformat(l10n::lg("lg_his_current"), d11));
    for (const auto& r : h.rows) {
        SCOPED_TRACE(r.title);
        // Title and subtitle are searched together, so one ASCII digit left in either of them, a
        // year included, fails the row.
        EXPECT_EQ((r.title + r.subtitle).find_first_of("0123456789"), std::string::npos);
    }
    // The two summary lines are taken over with the digits of the screen. Below the blank line the
    // dates, the 28 and the 11 stay in ASCII digits, although the words around them are
    // translated.
    const std::string expected = core::lgformat(l10n::lg("lg_his_average"), d28) + "\n" +
                                 core::lgformat(l10n::lg("lg_his_shortlong"), d28, d28) + "\n\n" +
                                 "2026-01-05" + core::lgformat(l10n::lg("lg_his_todayp"), 11) + "\n" +
                                 "2025-12-08 - 2026-01-05    28 " +
                                 core::lgformat(l10n::lg("lg_p_days"), 28) + "\n";
    EXPECT_EQ(h.mail, expected);
}

TEST_F(CycleHistoryTest, ANumberThatIsNoNumberAsCycleSettingFallsBackTo28) {
    // With a single start there is no completed cycle to average, so the setting is the one source
    // of the length, and text that is not a number gives the same 28 as no setting at all.
    write({{"2026-01-05"}, {}, {}, "twenty"});
    EXPECT_EQ(stats::cycle_history("2026-01-15").average, 28);
}

TEST_F(CycleHistoryTest, ScreenShowsTheRowsWithBarsAndMailsTheText) {
    write({{"2025-12-08", "2026-01-05"}, {}, {}, ""});
    for (const char* theme : {"19", "50"}) {
        SCOPED_TRACE(theme);
        set_theme(theme);
        open("pelun-stat-listcyclelength");
        ASSERT_EQ(scene(), "pelun-stat-listcyclelength");
        EXPECT_TRUE(shows_text("Average cycle: 28 days"));
        EXPECT_TRUE(shows_text("Current cycle: day 11"));
        EXPECT_TRUE(shows_text("28 days"));
        const auto bars = objects_named("bar");
        // The summary and the running cycle have bars too, not just the completed cycle.
        ASSERT_EQ(bars.size(), 3u);
        // A week of the cycle is 100 units of bar, centred on the row's right edge.
        EXPECT_NEAR(bars[0]->contentBounds().width(), 400, 1);
        EXPECT_NEAR(bars[1]->contentBounds().width(), 100.0 * 11 / 7, 1);
    }
    // The mail is sent once, after both themes, so the outbox must hold exactly one.
    tap_named("mail");
    settle(50);
    const auto mails = read_outbox(documents());
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].header("subject"), l10n::lg("lg_his_cycle"));
    // The text is computed afresh from the same diary and the same today, so the screen has to
    // send the history's mail unchanged.
    EXPECT_EQ(mails[0].body, stats::cycle_history("2026-01-15").mail);
}

TEST_F(CycleHistoryTest, TheBarsFollowTheMirroredRowsOfArabic) {
    write({{"2025-12-08", "2026-01-05"}, {}, {}, ""});
    for (const int language : {1, 3}) {
        SCOPED_TRACE(language);
        set_language(language);
        open("pelun-stat-listcyclelength");
        const auto bars = objects_named("bar");
        ASSERT_FALSE(bars.empty());
        const Bounds b = bars[0]->contentBounds();
        const auto icon = centre_of("icon");
        ASSERT_TRUE(icon);
        // Centred on the row's end away from the icon.
        EXPECT_NEAR((b.xMin + b.xMax) / 2, language == 3 ? 0 : 768, 1);
        // 384 is the middle of the stage. Comparing two truth values checks both layouts at once:
        // the icon must be on the right in language 3 and must not be there in language 1.
        EXPECT_EQ(icon->x > 384, language == 3);
        open("pelun");
    }
}

TEST_F(CycleHistoryTest, WithoutAStartTheScreenSaysNoDataYet) {
    open("pelun-stat-listcyclelength");
    EXPECT_TRUE(shows_text("No data yet"));
    // Without rows no list is made, so code that uses list() has to expect a null result.
    EXPECT_FALSE(module<stats::StatListCycleLengthScene>("pelun-stat-listcyclelength")->list());
}

TEST_F(CycleHistoryTest, ButtonsLeadToTheListAndRebuildAndTheBackKeyToTheCalendar) {
    write({{"2026-01-05"}, {}, {}, ""});
    open("pelun-stat-listcyclelength");
    // This is the button of the screen already shown, and tapping it ends on the same scene.
    tap_named("cycle history");
    settle();
    EXPECT_EQ(scene(), "pelun-stat-listcyclelength");
    tap_named("history list");
    settle();
    EXPECT_EQ(scene(), "pelun-stat-list");
    // The screen is opened again before each way out, because the step before has left it. The key
    // and the button must lead to the same place.
    open("pelun-stat-listcyclelength");
    key("back");
    EXPECT_EQ(scene(), "pelun");
    open("pelun-stat-listcyclelength");
    tap_named("back");
    settle();
    EXPECT_EQ(scene(), "pelun");
}

} // namespace
} // namespace statstest
