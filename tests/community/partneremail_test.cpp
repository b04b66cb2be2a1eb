/*
 * The partner e-mail: the message body for the diary cases that change
 * it (no data, history only, predictions across month and year ends, an
 * overdue period, moods and symptoms), the older variant's differences,
 * the message as a real .eml in the outbox, the desktop build's mailto
 * address, and the return to the calendar.
 */
#include "app/state.h"
#include "community/community_fixture.h"
#include "community/partneremail.h"
#include "core/db.h"
#include "core/prefs.h"
#include "core/state.h"
#include "l10n/optionlists.h"
#include "platform/device/files.h"
#include "platform/native/mail.h"
#include "platform/native/native.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace platform;
using community::PartnerMailVariant;
using communitytest::ScreenFixture;

namespace {

class PartnerEmailTest : public ScreenFixture {
  protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        l10n::setlangarrays();
    }
    // The message counts from these three prefs and not from the machine's clock, so a test can
    // place itself on a chosen day.
    static void today(int year, int month, int day) {
        core::prefs().tdyear = year;
        core::prefs().tdmonth = month;
        core::prefs().tdday = day;
    }
    // Built anew at each call, so it shows the database and the day as they are then.
    static std::string body() { return community::partner_mail_body(PartnerMailVariant::current); }
};

const std::string k_head = "\nHi,\n\n";
const std::string k_tail = "Have a good day!";

} // namespace

TEST_F(PartnerEmailTest, WithoutAnyDataTheMessageSaysSo) {
    today(2026, 1, 15);
    EXPECT_EQ(body(), k_head + "\n" + "No entries yet.\t\n\n" + k_tail);
    // A mood of four days ago is no history.
    EXPECT_TRUE(core::db_insert("2026-01-11", "!mo!", "10"));
    EXPECT_EQ(body(), k_head + "\n" + "No entries yet.\t\n\n" + k_tail);
}

TEST_F(PartnerEmailTest, MoodsAndSymptomsOfTheLastThreeDays) {
    today(2026, 1, 15);
    struct Case {
        const char* mood;
        std::string shown;
    };
    // The stored value counts downwards: the percentage shown is 100 minus it. 33 still reads
    // Great and 34 Okay, 67 still Okay and 68 Bad, so 33 gives 67% and 68 gives 32%. Trailing
    // zeros are dropped, a real fraction stays, and text that is no number gives no line at all.
    const std::vector<Case> moods = {
        {"33", " : Mood : Great (67%)"}, {"33.00", " : Mood : Great (67%)"}, {"34", " : Mood : Okay (66%)"},
        {"67", " : Mood : Okay (33%)"},  {"68", " : Mood : Bad (32%)"},      {"100", " : Mood : Bad (0%)"},
        {"5", " : Mood : Great (95%)"},  {"45.5", " : Mood : Okay (54.5%)"}, {"not a mood", ""},
    };
    for (const Case& c : moods) {
        SCOPED_TRACE(c.mood);
        EXPECT_TRUE(core::db_insert("2026-01-15", "!mo!", c.mood));
        const std::string history = std::string(c.shown).empty()
                                        ? "No entries yet.\t\n\n"
                                        : "My last entries:\n15-Jan-2026" + c.shown + "\n";
        EXPECT_EQ(body(), k_head + "\n" + history + k_tail);
    }
    // Leaves the 15th without an entry, so the list below starts on the 14th.
    EXPECT_TRUE(core::db_delete("2026-01-15", "!mo!"));

    // Symptoms in id order, each once, with the stars of their level.
    EXPECT_TRUE(core::db_insert("2026-01-14", "!sy!", "5-2*3-1*5-3*7-0*"));
    EXPECT_TRUE(core::db_insert("2026-01-14", "!mo!", "50"));
    EXPECT_TRUE(core::db_insert("2026-01-13", "!sy!", "1-3*"));
    // The stored text is a list of id-level items, each ended by a star. Id 3 at level 1 becomes
    // Anxiety*, id 5 is taken at its first level 2 and its later 3 is ignored, and id 7 at level 0
    // gets no star. Days run from new to old, and the second line of a day has 18 blanks where the
    // date would be.
    EXPECT_EQ(body(), k_head + "\nMy last entries:\n" + "14-Jan-2026 : Mood : Okay (50%)\n" +
                          std::string(18, ' ') + " : Symptoms : Anxiety*, Backache**, Body Aches, \n" +
                          "13-Jan-2026 : Symptoms : Acne***, \n" + k_tail);
}

TEST_F(PartnerEmailTest, PredictionsRollOverMonthAndYearEnds) {
    struct Case {
        const char* label;
        int year, month, day;
        std::string start;
        std::string predictions;
    };
    // In both rows the next start is 28 days after the stored one. Ovulation is 14 days after a
    // start with five fertile days before it, and a period runs five days. In the first row 1
    // January gives 15 and 29 January. In the second, 1 December gives a start today; its
    // ovulation on 15 December is past, so the block shown is that of the new cycle, with
    // ovulation on 12 January.
    const std::vector<Case> cases = {
        {"today is the ovulation day", 2026, 1, 15, "2026-01-01",
         "10-Jan-2026 : highly fertile      (Sat)\n11-Jan-2026 : highly fertile      (Sun)\n"
         "12-Jan-2026 : highly fertile      (Mon)\n13-Jan-2026 : highly fertile      (Tue)\n"
         "14-Jan-2026 : highly fertile      (Wed)\n15-Jan-2026 : ovulation      (Thu)\n\n"
         "29-Jan-2026 : period starts      (Thu)\n30-Jan-2026 : period      (Fri)\n31-Jan-2026 : period      "
         "(Sat)\n"
         "01-Feb-2026 : period      (Sun)\n02-Feb-2026 : period      (Mon)\n"},
        {"today is a period start, across the year", 2025, 12, 29, "2025-12-01",
         "07-Jan-2026 : highly fertile      (Wed)\n08-Jan-2026 : highly fertile      (Thu)\n"
         "09-Jan-2026 : highly fertile      (Fri)\n10-Jan-2026 : highly fertile      (Sat)\n"
         "11-Jan-2026 : highly fertile      (Sun)\n12-Jan-2026 : ovulation      (Mon)\n\n"
         "29-Dec-2025 : period starts      (Mon)\n30-Dec-2025 : period      (Tue)\n31-Dec-2025 : period      "
         "(Wed)\n"
         "01-Jan-2026 : period      (Thu)\n02-Jan-2026 : period      (Fri)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_TRUE(core::db_insert(c.start, "!sp!", ""));
        today(c.year, c.month, c.day);
        EXPECT_EQ(body(), k_head + "I expect on:\n\n" + c.predictions + "\n" + k_tail);
        // Each start is removed again, or the next row would be worked out from two starts.
        EXPECT_TRUE(core::db_delete(c.start, "!sp!"));
    }
}

TEST_F(PartnerEmailTest, AnOverduePeriodFromSixDaysOnAndTheOlderVariant) {
    today(2026, 1, 15);
    struct Case {
        const char* start;
        bool overdue_line;
    };
    // With a cycle of 28 days, 34 days back is 6 days overdue and 33 is 5, which is still too few
    // for the line.
    for (const Case& c : {Case{"2025-12-12", true}, Case{"2025-12-13", false}}) { // 34 and 33 days back
        SCOPED_TRACE(c.start);
        EXPECT_TRUE(core::db_insert(c.start, "!sp!", ""));
        const std::string text = body();
        EXPECT_EQ(text.find("[- Period overdue by 6 days  (!)]\n\n") != std::string::npos, c.overdue_line)
            << text;
        // The older variant: no overdue line; its period lines start at the
        // unwrapped count, in the past when the period is overdue.
        const std::string older = community::partner_mail_body(PartnerMailVariant::older);
        EXPECT_EQ(older.find("overdue"), std::string::npos);
        // The older variant names the missed start itself: 12 December plus 28 days is 9 January.
        EXPECT_NE(older.find(c.overdue_line ? "09-Jan-2026 : period starts" : "10-Jan-2026 : period starts"),
                  std::string::npos)
            << older;
        // The current variant goes one cycle further when that date is past, so 9 January becomes
        // 6 February.
        EXPECT_NE(text.find(c.overdue_line ? "06-Feb-2026 : period starts" : "07-Feb-2026 : period starts"),
                  std::string::npos)
            << text;
        EXPECT_TRUE(core::db_delete(c.start, "!sp!"));
    }
}

TEST_F(PartnerEmailTest, TheMessageGoesToTheOutboxAndTheCalendarComesBack) {
    today(2026, 1, 15);
    EXPECT_TRUE(core::db_insert("2026-01-15", "!mo!", "20"));
    const std::size_t before = native::outbox().size();
    open("pelun-partneremail");
    const auto outbox = native::outbox();
    ASSERT_EQ(outbox.size(), before + 1);
    EXPECT_EQ(outbox.back().subject, "My Pelun X calendar");
    EXPECT_EQ(outbox.back().to, "");
    std::string eml;
    ASSERT_TRUE(read_file_at(outbox.back().file, eml));
    EXPECT_NE(eml.find("Content-Type: text/plain"), std::string::npos);
    EXPECT_NE(eml.find("Great (80%)"), std::string::npos);
    EXPECT_EQ(current(), "pelun") << "back on the calendar 200 ms after entry";

    // The desktop build opens a mailto address instead (the headless
    // system hands such an address to the outbox as a message of its own).
    app::state().osxapp = 1;
    open("pelun-partneremail");
    ASSERT_FALSE(native::openedURLs().empty());
    EXPECT_EQ(native::openedURLs().back(),
              "mailto:?subject=Pelun%20Partner%20Info%20&body=" + community::url_encode(body()));
    EXPECT_EQ(current(), "pelun");
    // The older variant always uses the composer.
    const std::size_t urls = native::openedURLs().size();
    // Both counts are taken here because the mailto address has just added to each of them. osxapp
    // is still 1, so the composer's mail below shows that the older variant doesn't look at it.
    const std::size_t mails = native::outbox().size();
    open("pelun-partneremail copy");
    EXPECT_EQ(native::openedURLs().size(), urls);
    ASSERT_EQ(native::outbox().size(), mails + 1);
    EXPECT_EQ(native::outbox().back().subject, "My Pelun X calendar");
}

TEST(PartnerEmailEncoding, TheDesktopAddressEncoding) {
    // A line break becomes CR and LF, a blank becomes %20 and not a plus sign, and é is encoded as
    // its two UTF-8 bytes.
    EXPECT_EQ(community::url_encode("a b\nc&d=é"), "a%20b%0D%0Ac%26d%3D%C3%A9");
    EXPECT_EQ(community::url_encode("Az09"), "Az09");
    EXPECT_EQ(community::partner_mail_date("2014-03-05"), "05-Mar-2014");
}
