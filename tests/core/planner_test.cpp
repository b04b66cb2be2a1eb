/*
 * Tests of the reminder planner against a real database and the platform's
 * local notifications, from a fixed clock in Europe/Berlin: the period,
 * ovulation, pill, ring, due-date and pregnancy alerts, the badge updates,
 * the limit per run, the come-back notices and the repeated run.
 */
#include "core/planner.h"

#include "core/db.h"
#include "core/prefs.h"
#include "core/shell_link.h"
#include "core/state.h"
#include "platform/device/notifications.h"
#include "platform/device/profile.h"
#include "platform/runtime/clock.h"
#include "support/core_fixture.h"
#include "support/shell_stub.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

using namespace core;

namespace {

// The English wordings of the notification texts.
const std::map<std::string, std::string, std::less<>> k_texts{
    {"lg_n_actpregday", "Today is day %1 of your pregnancy (%2 weeks + %3 days)"},
    {"lg_n_bdaysleft", "%1 days left until your due date"},
    {"lg_n_ohighf", " You are highly fertile today"},
    {"lg_n_ostartin", "Your ovulation starts in %1 days"},
    {"lg_n_ostarttoday", "Your ovulation starts today"},
    {"lg_n_ostarttom", "Your ovulation starts tomorrow"},
    {"lg_n_pstartin", "Your period starts in %1 days"},
    {"lg_n_pstarttoday", "Your period starts today"},
    {"lg_n_pstarttom", "Your period starts tomorrow"},
    {"lg_n_stopnots", "To stop these reminders, switch them off."},
    {"lg_n_takep", "Time to take your pill"},
    {"lg_n_whereu", "We miss you!"},
    {"lg_n_whereu2", "It has been a while."},
    {"lg_n_whereu3", "Your diary is waiting for you."},
    {"lg_nf_nuvain", "Time to insert your new ring%1"},
    {"lg_nf_nuvaout", "Time to remove your ring%1"},
};

// Turns a local date and time into seconds on the platform's clock. It uses EXPECT because a fatal
// assertion is not possible in a function that returns a value; a text that cannot be read is
// therefore reported and the test goes on.
double local(const char* text) {
    double t = 0;
    EXPECT_TRUE(platform::parse_local_datetime(text, t)) << text;
    return t;
}

// A test stores day entries and settings, runs the planner and compares the plan as readable
// lines. settings() feeds the planner's input, plan() reads the platform's scheduled list back,
// and run_planner() joins the two halves.
class PlannerTest : public testsupport::CoreFixture {
  protected:
    void SetUp() override {
        CoreFixture::SetUp();
        m_device = platform::device();
        platform::set_device(*platform::find_profile("iphone"));
        // Six in the evening lies after the usual 7:00 reminder, so the first alert possible is
        // that of 21 January. With a period start on 1 January this is cycle day 20.
        testsupport::use_virtual_clock(local("2014-01-20 18:00"));
        platform::reset_notifications();
        open_database();
        // Unknown keys give an empty text, so a wording missing from k_texts shows up as a gap in
        // the expected line.
        testsupport::shell_link_stub().on.language_text = [](std::string_view key) {
            auto it = k_texts.find(key);
            return it == k_texts.end() ? std::string() : it->second;
        };
        // The settings of the worked example: period reminders five days
        // ahead at 7:00, a fixed cycle of 28 days, no badge.
        settings({{"!nf!", "1"},
                  {"!bg!", "1"},
                  {"!nfd!", "5"},
                  {"!nft!", "7:0"},
                  {"!cl!", "28"},
                  {"!ca!", "0"},
                  {"!pl!", "5"},
                  {"!pa!", "0"},
                  {"!ll!", "4"}});
    }

    // Cancelling comes before the reset because a reset alone reads the kept plan back in, as
    // ThePlanIsKeptAcrossARestart shows; the next test would otherwise start with this one's
    // notifications.
    void TearDown() override {
        platform::notifications().cancel_all();
        platform::reset_notifications();
        platform::set_device(m_device);
        CoreFixture::TearDown();
    }

    // Stores settings of the active user and loads them into the mirrors.
    static void settings(const std::vector<std::pair<std::string, std::string>>& values) {
        // Rows that are not named keep their earlier value, so a test with several cases has to
        // restate whatever a previous case changed.
        for (const auto& [key, value] : values)
            EXPECT_TRUE(db_insertpref(prefs().actuserid, key, value));
        // Runs once after all rows are written, so that the mirrors hold the complete set and not
        // a mixture of old and new values.
        loadbasicprefs();
    }

    // The planned notifications as "MM-DD HH:MM text" for alerts and
    // "MM-DD HH:MM:SS #N" for badge updates, soonest first.
    static std::vector<std::string> plan() {
        // An empty alert text marks a badge update. Its line shows the seconds, since the first
        // badge of a plan comes at 18:00:05; an alert's line leaves out its own badge and sound,
        // which the tests check on the notification itself.
        std::vector<std::string> out;
        for (const auto& n : platform::notifications().scheduled()) {
            if (n.options.alert.empty())
                out.push_back(platform::format_time("%m-%d %H:%M:%S", n.due) + " #" +
                              std::to_string(n.options.badge));
            else
                out.push_back(platform::format_time("%m-%d %H:%M", n.due) + " " + n.options.alert);
        }
        return out;
    }

    // Goes through the platform's list instead of the planner's return value, so the lines show
    // what was really scheduled.
    static std::vector<std::string> run_planner() {
        setNotifications();
        return plan();
    }

  private:
    platform::DeviceProfile m_device;
};

struct Case {
    const char* name;
    // Laid over the common settings that the loop restores first; only the differences are listed.
    std::vector<std::pair<std::string, std::string>> settings;
    std::vector<std::pair<std::string, std::string>> entries; // day, kind
    std::vector<std::string> expected;                        // the whole plan
};

} // namespace

// The digits of !nf! choose the kinds: 1 period, 2 ovulation, 3 ring, 4 days to the due date, 5
// day of pregnancy, 6 pill. Each case compares the whole plan, so an additional alert fails as
// well, except for the two long plans singled out in the loop.
TEST_F(PlannerTest, KindsOfReminders) {
    // In the first case the start of 1 January plus 28 days predicts 29 January, then 26 February,
    // 26 March and 23 April, with alerts from five days before. The last series stops on 19 April,
    // 89 days after planning, although its start is still four days off. In the ring case 21 days
    // from 1 January give the removal on 22 January, and 7 more the insertion on 29 January.
    const std::vector<Case> cases = {
        {"period alerts before each predicted start",
         {},
         {{"2014-01-01", "!sp!"}},
         {"01-24 07:00 Your period starts in 5 days", "01-25 07:00 Your period starts in 4 days",
          "01-26 07:00 Your period starts in 3 days", "01-27 07:00 Your period starts in 2 days",
          "01-28 07:00 Your period starts tomorrow",  "01-29 07:00 Your period starts today",
          "02-21 07:00 Your period starts in 5 days", "02-22 07:00 Your period starts in 4 days",
          "02-23 07:00 Your period starts in 3 days", "02-24 07:00 Your period starts in 2 days",
          "02-25 07:00 Your period starts tomorrow",  "02-26 07:00 Your period starts today",
          "03-21 07:00 Your period starts in 5 days", "03-22 07:00 Your period starts in 4 days",
          "03-23 07:00 Your period starts in 3 days", "03-24 07:00 Your period starts in 2 days",
          "03-25 07:00 Your period starts tomorrow",  "03-26 07:00 Your period starts today",
          "04-18 07:00 Your period starts in 5 days", "04-19 07:00 Your period starts in 4 days"}},
        {"ovulation alerts, the high fertility from two to five days ahead",
         {{"!nf!", "2"}, {"!nfd!", "3"}, {"!nft!", "8:30"}},
         {{"2014-01-01", "!sp!"}},
         {"02-09 08:30 Your ovulation starts in 3 days You are highly fertile today",
          "02-10 08:30 Your ovulation starts in 2 days You are highly fertile today",
          "02-11 08:30 Your ovulation starts tomorrow", "02-12 08:30 Your ovulation starts today",
          "03-09 08:30 Your ovulation starts in 3 days You are highly fertile today",
          "03-10 08:30 Your ovulation starts in 2 days You are highly fertile today",
          "03-11 08:30 Your ovulation starts tomorrow", "03-12 08:30 Your ovulation starts today",
          "04-06 08:30 Your ovulation starts in 3 days You are highly fertile today",
          "04-07 08:30 Your ovulation starts in 2 days You are highly fertile today",
          "04-08 08:30 Your ovulation starts tomorrow", "04-09 08:30 Your ovulation starts today"}},
        {"ovulation seven days ahead: no high fertility beyond five",
         {{"!nf!", "2"}, {"!nfd!", "7"}},
         {{"2014-01-14", "!sp!"}},
         // Planning on 20 January, eight days before the ovulation of 28 January.
         {"01-21 07:00 Your ovulation starts in 7 days",
          "01-22 07:00 Your ovulation starts in 6 days",
          "01-23 07:00 Your ovulation starts in 5 days You are highly fertile today",
          "01-24 07:00 Your ovulation starts in 4 days You are highly fertile today",
          "01-25 07:00 Your ovulation starts in 3 days You are highly fertile today",
          "01-26 07:00 Your ovulation starts in 2 days You are highly fertile today",
          "01-27 07:00 Your ovulation starts tomorrow",
          "01-28 07:00 Your ovulation starts today",
          "02-18 07:00 Your ovulation starts in 7 days",
          "02-19 07:00 Your ovulation starts in 6 days",
          "02-20 07:00 Your ovulation starts in 5 days You are highly fertile today",
          "02-21 07:00 Your ovulation starts in 4 days You are highly fertile today",
          "02-22 07:00 Your ovulation starts in 3 days You are highly fertile today",
          "02-23 07:00 Your ovulation starts in 2 days You are highly fertile today",
          "02-24 07:00 Your ovulation starts tomorrow",
          "02-25 07:00 Your ovulation starts today",
          "03-18 07:00 Your ovulation starts in 7 days",
          "03-19 07:00 Your ovulation starts in 6 days",
          "03-20 07:00 Your ovulation starts in 5 days You are highly fertile today",
          "03-21 07:00 Your ovulation starts in 4 days You are highly fertile today",
          "03-22 07:00 Your ovulation starts in 3 days You are highly fertile today",
          "03-23 07:00 Your ovulation starts in 2 days You are highly fertile today",
          "03-24 07:00 Your ovulation starts tomorrow",
          "03-25 07:00 Your ovulation starts today",
          "04-15 07:00 Your ovulation starts in 7 days",
          "04-16 07:00 Your ovulation starts in 6 days",
          "04-17 07:00 Your ovulation starts in 5 days You are highly fertile today",
          "04-18 07:00 Your ovulation starts in 4 days You are highly fertile today",
          "04-19 07:00 Your ovulation starts in 3 days You are highly fertile today"}},
        {"ring insertion and removal days, the placeholder left empty",
         {{"!nf!", "3"}, {"!nro!", "1"}, {"!nrd!", "2014-01-01"}, {"!nrout!", "21"}, {"!nrin!", "7"}},
         {},
         {"01-22 07:00 Time to remove your ring", "01-29 07:00 Time to insert your new ring",
          "02-19 07:00 Time to remove your ring", "02-26 07:00 Time to insert your new ring",
          "03-19 07:00 Time to remove your ring", "03-26 07:00 Time to insert your new ring",
          "04-16 07:00 Time to remove your ring"}},
        {"ring kind on but the ring schedule off", {{"!nf!", "3"}, {"!nro!", "0"}}, {}, {}},
        {"pregnant today: no period or ovulation alerts and no cycle badges",
         {{"!nf!", "12"}, {"!bg!", "4"}},
         {{"2013-12-01", "!sp!"}, {"2014-01-01", "!pr!"}},
         {}},
        {"a pregnancy past its due date still counts the days left",
         {{"!nf!", "4"}, {"!bg!", "5"}},
         {{"2013-03-01", "!pr!"}},
         // Due on 6 December 2013: the alert counts below zero, no badge of 0 or less.
         {"01-21 07:00 -46 days left until your due date", "01-22 07:00 -47 days left until your due date",
          "01-23 07:00 -48 days left until your due date"}},
        {"no period start recorded: only the pill and ring alerts",
         {{"!nf!", "1236"}, {"!bg!", "4"}, {"!nro!", "1"}, {"!nrd!", "2014-01-01"}},
         {},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A period or pregnancy entry left from the previous case would change the predictions of
        // this one.
        db().exec("DELETE FROM data");
        for (const auto& [day, kind] : c.entries)
            EXPECT_TRUE(db_insert(day, kind, ""));
        // Restores the values the cases change most, before the case's own settings are laid over
        // them. With !nro! at 0 no ring alert is planned, even when kind 3 is on.
        settings({{"!nf!", "1"}, {"!bg!", "1"}, {"!nfd!", "5"}, {"!nft!", "7:0"}, {"!nro!", "0"}});
        settings(c.settings);
        auto got = run_planner();
        // The cases with special checks are found by words in their names, so renaming one of them
        // changes which checks it gets.
        if (std::string(c.name).find("past its due date") != std::string::npos) {
            // Only the start of the long series is listed.
            ASSERT_GE(got.size(), c.expected.size());
            // The size was asserted first because resize would otherwise fill a short plan up with
            // empty lines.
            got.resize(c.expected.size());
        }
        // The table lists no lines for this case; it is checked here and the comparison with the
        // empty list is skipped.
        if (std::string(c.name).find("no period start") != std::string::npos) {
            // 44 pill alerts from tomorrow on, with the ring days among them.
            ASSERT_EQ(got.size(), 44u);
            EXPECT_EQ(got.front(), "01-21 07:00 Time to take your pill");
            EXPECT_EQ(got[1], "01-22 07:00 Time to take your pill");
            EXPECT_EQ(got[2], "01-22 07:00 Time to remove your ring");
            // Kinds 1 and 2 and the cycle-day badge have no start to count from. The plan begins
            // with a pill alert, not with a badge at 18:00:05, and no line may mention the period.
            for (const auto& line : got)
                EXPECT_EQ(line.find("period"), std::string::npos) << line;
            continue;
        }
        EXPECT_EQ(got, c.expected);
    }
}

// Ovulation alerts use !nfod! once that row exists, whether it is smaller or larger than !nfd!;
// without the row they fall back to !nfd!. The predicted ovulation is 12 February in all cases, so
// only the first day of the series moves: 9, 10 or 8 February.
TEST_F(PlannerTest, OvulationAlertsFollowTheirOwnDaysBeforeOnceStored) {
    struct Stepper {
        const char* name;
        const char* period_days;
        const char* ovulation_days; // nullptr: never set
        std::vector<std::string> first_series;
    };
    const Stepper cases[] = {
        {"never set: the period's number serves both",
         "3",
         nullptr,
         {"02-09 07:00 Your ovulation starts in 3 days You are highly fertile today",
          "02-10 07:00 Your ovulation starts in 2 days You are highly fertile today",
          "02-11 07:00 Your ovulation starts tomorrow", "02-12 07:00 Your ovulation starts today"}},
        {"set below the period's number",
         "5",
         "2",
         {"02-10 07:00 Your ovulation starts in 2 days You are highly fertile today",
          "02-11 07:00 Your ovulation starts tomorrow", "02-12 07:00 Your ovulation starts today"}},
        {"set above the period's number",
         "1",
         "4",
         {"02-08 07:00 Your ovulation starts in 4 days You are highly fertile today",
          "02-09 07:00 Your ovulation starts in 3 days You are highly fertile today",
          "02-10 07:00 Your ovulation starts in 2 days You are highly fertile today",
          "02-11 07:00 Your ovulation starts tomorrow", "02-12 07:00 Your ovulation starts today"}},
    };
    EXPECT_TRUE(db_insert("2014-01-01", "!sp!", ""));
    for (const Stepper& c : cases) {
        SCOPED_TRACE(c.name);
        // Missing and empty are different states here, so the row is removed and not overwritten,
        // and is written again only for a case that has a number.
        EXPECT_TRUE(db_deletepref(prefs().actuserid, "!nfod!"));
        if (c.ovulation_days) {
            EXPECT_TRUE(db_insertpref(prefs().actuserid, "!nfod!", c.ovulation_days));
        }
        // Comes after the !nfod! row has been changed, since settings() ends by loading the
        // mirrors from the database.
        settings({{"!nf!", "2"}, {"!nfd!", c.period_days}});
        auto got = run_planner();
        ASSERT_GE(got.size(), c.first_series.size());
        // Only the series around 12 February is compared; the later cycles repeat it.
        got.resize(c.first_series.size());
        EXPECT_EQ(got, c.first_series);
    }
}

// Follows one plan up to the limit. The badges from 20 January to 23 February are 35, the alerts
// of 24 to 29 January 6 and those of 21 to 23 February 3, together 44.
TEST_F(PlannerTest, WorkedExampleWithCycleDayBadgeReachesTheLimit) {
    EXPECT_TRUE(db_insert("2014-01-01", "!sp!", ""));
    settings({{"!bg!", "4"}});
    auto got = run_planner();
    // Asserted before the indexes below, which reach up to 43, the last entry of a full plan.
    ASSERT_EQ(got.size(), static_cast<std::size_t>(k_notification_limit));
    // Today's midnight has passed: the badge comes five seconds after planning.
    EXPECT_EQ(got[0], "01-20 18:00:05 #20");
    // The start itself is day 1, so 21 January is day 21; from here on a badge falls on midnight,
    // ahead of the alert of the same day.
    EXPECT_EQ(got[1], "01-21 00:00:00 #21");
    EXPECT_EQ(got[4], "01-24 00:00:00 #24");
    EXPECT_EQ(got[5], "01-24 07:00 Your period starts in 5 days");
    // The cycle day counts on from the recorded start, past the predicted one.
    EXPECT_EQ(got[14], "01-29 00:00:00 #29");
    EXPECT_EQ(got[15], "01-29 07:00 Your period starts today");
    EXPECT_EQ(got[16], "01-30 00:00:00 #30");
    // The limit is reached with the badge and the alert of 23 February.
    EXPECT_EQ(got[42], "02-23 00:00:00 #54");
    EXPECT_EQ(got[43], "02-23 07:00 Your period starts in 3 days");
    // The text lines do not show sound, badge of an alert or custom data, so these are read from
    // the scheduled notifications. A badge update is silent.
    const auto& first = platform::notifications().scheduled().front();
    EXPECT_DOUBLE_EQ(first.due, local("2014-01-20 18:00") + 5);
    EXPECT_EQ(first.options.sound, "");
    // The same position as got[5], the alert of 24 January, since plan() keeps the order of the
    // scheduled list.
    const auto& alert = platform::notifications().scheduled()[5];
    EXPECT_EQ(alert.options.badge, 0);
    EXPECT_EQ(alert.options.sound, "alert_45.mp3");
    EXPECT_EQ(alert.options.custom, platform::Json({{"msg", "Pelun-Message"}}));
}

// The !pr! entry is day 1 of the pregnancy and the due date lies 280 days after it, so 20 January
// has 280 - 19 = 261 days left. Day 21 reads as 2 weeks + 7 days and day 22 as 3 weeks + 1 day:
// the days run from 1 to 7, not from 0 to 6.
TEST_F(PlannerTest, PregnancyAlertsAndBadges) {
    EXPECT_TRUE(db_insert("2014-01-01", "!pr!", ""));
    struct PregCase {
        const char* kinds;
        const char* badge;
        std::vector<std::string> first;
        std::size_t total;
    };
    // Badge 5 shows the days left and badge 6 the week that is running: days 20 and 21 are in week
    // 3, and day 22, on 22 January, opens week 4.
    const std::vector<PregCase> cases = {
        {"45",
         "5",
         {"01-20 18:00:05 #261", "01-21 00:00:00 #260", "01-21 07:00 260 days left until your due date",
          "01-21 07:00 Today is day 21 of your pregnancy (2 weeks + 7 days)", "01-22 00:00:00 #259",
          "01-22 07:00 259 days left until your due date",
          "01-22 07:00 Today is day 22 of your pregnancy (3 weeks + 1 days)"},
         44},
        {"", "6", {"01-20 18:00:05 #3", "01-21 00:00:00 #3", "01-22 00:00:00 #4"}, 44},
        {"5", "1", {"01-21 07:00 Today is day 21 of your pregnancy (2 weeks + 7 days)"}, 44},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kinds) + " badge " + c.badge);
        settings({{"!nf!", c.kinds}, {"!bg!", c.badge}});
        auto got = run_planner();
        ASSERT_EQ(got.size(), c.total);
        // Only the first lines are listed; the total above shows that each of these plans still
        // runs up to the limit.
        for (std::size_t i = 0; i < c.first.size(); ++i)
            EXPECT_EQ(got[i], c.first[i]) << i;
    }
    // Kinds 4 and 5 with badge 5: one badge and two alerts a day after today,
    // so the last planned is the due-date alert of 4 February.
    settings({{"!nf!", "45"}, {"!bg!", "5"}});
    auto got = run_planner();
    // The badge of 20 January and 14 days with three entries each make 43 and fill the plan up to
    // 3 February. The one place left goes to the due-date alert of 4 February and not to that
    // day's badge, although midnight comes earlier; 280 - 34 gives the 246 days.
    EXPECT_EQ(got.back(), "02-04 07:00 246 days left until your due date");
}

// The pill has an alert on each day, so it uses up the limit by itself: 44 days from 21 January
// end on 5 March.
TEST_F(PlannerTest, PillFillsTheLimitAndKindOrderDoesNotMatter) {
    EXPECT_TRUE(db_insert("2014-01-01", "!sp!", ""));
    settings({{"!nf!", "6"}});
    auto pill = run_planner();
    ASSERT_EQ(pill.size(), 44u);
    EXPECT_EQ(pill.front(), "01-21 07:00 Time to take your pill");
    EXPECT_EQ(pill.back(), "03-05 07:00 Time to take your pill");

    // The digits work as a set: "61" and "16" must give the same plan, so their order must not
    // decide who gets the last places.
    settings({{"!nf!", "61"}});
    auto a = run_planner();
    settings({{"!nf!", "16"}});
    auto b = run_planner();
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.size(), 44u);
    // Three pill alerts, of 21 to 23 January, come first. On 24 January both kinds are due at
    // 7:00, and the period alert stands before the pill.
    EXPECT_EQ(a[3], "01-24 07:00 Your period starts in 5 days");
}

// On 20 January badge 2 counts 9 days to the period of 29 January, badge 3 counts 23 days to the
// ovulation of 12 February, and badge 4 is the cycle day. Kinds 0 and 1 plan no badge, and android
// gets none even with kind 4.
TEST_F(PlannerTest, BadgeKindsAndDevices) {
    EXPECT_TRUE(db_insert("2014-01-01", "!sp!", ""));
    struct BadgeCase {
        const char* device;
        const char* badge;
        const char* first; // "" when no notification is planned
    };
    const BadgeCase cases[] = {
        {"iphone", "2", "01-20 18:00:05 #9"},
        {"iphone", "3", "01-20 18:00:05 #23"},
        {"iphone", "4", "01-20 18:00:05 #20"},
        {"iphone", "1", ""},
        {"iphone", "0", ""},
        {"android", "4", ""},
        {"ipad", "4", "01-20 18:00:05 #20"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.device) + " badge " + c.badge);
        platform::set_device(*platform::find_profile(c.device));
        // With no kind of alert switched on the plan holds badges only, so its first line is the
        // badge under test.
        settings({{"!nf!", ""}, {"!bg!", c.badge}});
        auto got = run_planner();
        if (std::string(c.first).empty()) {
            EXPECT_TRUE(got.empty());
        } else {
            ASSERT_FALSE(got.empty());
            EXPECT_EQ(got.front(), c.first);
        }
    }
    // Days until the period as a badge: 0 on the predicted day is not planned.
    platform::set_device(*platform::find_profile("iphone"));
    settings({{"!nf!", ""}, {"!bg!", "2"}});
    // The search for " #0" covers the whole plan, so no later predicted start may bring a zero
    // badge either.
    auto got = run_planner();
    for (const auto& line : got)
        EXPECT_EQ(line.find(" #0"), std::string::npos) << line;
    // One badge a day from 20 January puts the 28th at index 8. The 29th, with nothing left to
    // count, is skipped, and index 9 is already the 30th, 27 days before the next start on 26
    // February.
    EXPECT_EQ(got[8], "01-28 00:00:00 #1");
    EXPECT_EQ(got[9], "01-30 00:00:00 #27");
}

// The pill alone fills the 44 places, so a total of 48 is possible only if the four notices are
// not counted against the limit.
TEST_F(PlannerTest, ComeBackNoticesLieOutsideTheLimit) {
    EXPECT_TRUE(db_insert("2014-01-01", "!sp!", ""));
    EXPECT_TRUE(db_insertpref(0, "!setnot!", "1"));
    // With !notsnd! at 0 the notifications carry silence.mp3; the worked example, which does not
    // set it, gets alert_45.mp3.
    settings({{"!nf!", "6"}, {"!notsnd!", "0"}});
    setNotifications();
    const auto& planned = platform::notifications().scheduled();
    ASSERT_EQ(planned.size(), 48u);
    const double now = local("2014-01-20 18:00");
    // The delays are 30, 60, 90 and 95 days in seconds. They count from the moment of planning and
    // not from the reminder time, so the due times below are a plain sum.
    const struct {
        double delay;
        const char* text;
        int badge;
    } notices[] = {{2592000, "We miss you!", 0},
                   {5184000, "It has been a while.", 0},
                   {7776000, "Your diary is waiting for you.", 0},
                   {8208000, "To stop these reminders, switch them off.", -1}};
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(notices[i].text);
        // Found by text, because the notices may lie between pill alerts and their position is not
        // what is tested.
        auto it = std::find_if(planned.begin(), planned.end(), [&](const platform::Notification& n) {
            return n.options.alert == notices[i].text;
        });
        // Fatal, as the iterator is dereferenced right after it.
        ASSERT_NE(it, planned.end());
        const auto& n = *it;
        EXPECT_DOUBLE_EQ(n.due, now + notices[i].delay);
        EXPECT_EQ(n.options.alert, notices[i].text);
        EXPECT_EQ(n.options.badge, notices[i].badge);
        EXPECT_EQ(n.options.sound, "silence.mp3");
    }
    // The first planned one is a pill alert, so the sound setting reaches the ordinary alerts as
    // well as the notices.
    EXPECT_EQ(planned.front().options.sound, "silence.mp3");
    // The template keeps the values of the last notification planned.
    EXPECT_EQ(shell_notf_options().alert, "To stop these reminders, switch them off.");
    EXPECT_EQ(shell_notf_options().badge, -1);
    EXPECT_EQ(shell_notf_options().custom, platform::Json({{"msg", "Pelun-Message"}}));
}

// Planning starts by clearing the whole list, so a repeated run neither doubles the entries nor
// leaves those of an earlier plan behind.
TEST_F(PlannerTest, ASecondRunReplacesTheFirst) {
    EXPECT_TRUE(db_insert("2014-01-01", "!sp!", ""));
    // A notification of another plan, which every run cancels too.
    platform::notifications().schedule_in(100, platform::NotificationOptions{"old", 0, "", {}});
    settings({{"!bg!", "4"}});
    auto first = run_planner();
    auto second = run_planner();
    EXPECT_EQ(first, second);
    // 44 and not 88: with the clock standing still both runs produce the same entries, and only
    // the second set may remain.
    EXPECT_EQ(platform::notifications().scheduled().size(), 44u);
    for (const auto& n : platform::notifications().scheduled())
        EXPECT_NE(n.options.alert, "old");
    // Switching every kind off leaves nothing planned.
    settings({{"!nf!", ""}, {"!bg!", "1"}});
    // An empty result has to clear the list too, and not only skip the scheduling.
    EXPECT_TRUE(run_planner().empty());
}

// Checks the boundary of the reminder time from both sides: at 06:59 the alert of that day is
// still planned, at 07:00 it is not.
TEST_F(PlannerTest, ReminderTimeAndLanguageDigits) {
    EXPECT_TRUE(db_insert("2014-01-01", "!sp!", ""));
    // Planning just before the reminder time of a day that has an alert.
    testsupport::use_virtual_clock(local("2014-01-24 06:59"));
    platform::reset_notifications();
    settings({{"!la!", "3"}});
    auto got = run_planner();
    ASSERT_FALSE(got.empty());
    // With !la! at 3 the number is written in Arabic-Indic digits: the bytes D9 A5 are U+0665, the
    // five. The words stay English because the stub ignores the language.
    EXPECT_EQ(got.front(), "01-24 07:00 Your period starts in \xD9\xA5 days");
    const auto& n = platform::notifications().scheduled().front();
    EXPECT_DOUBLE_EQ(n.due - local("2014-01-24 06:59"), 60);

    // A minute later today's alert has passed.
    testsupport::use_virtual_clock(local("2014-01-24 07:00"));
    platform::reset_notifications();
    settings({{"!la!", "1"}});
    got = run_planner();
    ASSERT_FALSE(got.empty());
    // An alert due exactly now counts as past, so the plan starts on the next day, with 4 days
    // left.
    EXPECT_EQ(got.front(), "01-25 07:00 Your period starts in 4 days");
}

// The start of 1 March predicts 29 March and 26 April, one on each side of the clock change.
// Adding whole days of 86400 seconds across it would put the second series at 08:00.
TEST_F(PlannerTest, AlertTimesFollowDaylightSavingTime) {
    EXPECT_TRUE(db_insert("2014-03-01", "!sp!", ""));
    testsupport::use_virtual_clock(local("2014-03-20 12:00"));
    platform::reset_notifications();
    settings({{"!nf!", "1"}});
    auto got = run_planner();
    // The summer time begins on 30 March; the alerts stay at 07:00 local time.
    ASSERT_GE(got.size(), 6u);
    EXPECT_EQ(got[0], "03-24 07:00 Your period starts in 5 days");
    EXPECT_EQ(got[5], "03-29 07:00 Your period starts today");
    // Five days before 26 April, and the first alert after the change.
    EXPECT_EQ(got[6], "04-21 07:00 Your period starts in 5 days");
}

// plan_notifications() only computes: it returns the entries and leaves the platform's list
// untouched, so the result can be looked at without scheduling anything.
TEST_F(PlannerTest, PlanWithoutTouchingTheNotifications) {
    EXPECT_TRUE(db_insert("2014-01-01", "!sp!", ""));
    auto plan = plan_notifications();
    EXPECT_TRUE(platform::notifications().scheduled().empty());
    // The same 20 alerts as in the first case of KindsOfReminders, which uses the same start and
    // the same settings.
    ASSERT_EQ(plan.size(), 20u);
    // The planner works with delays in seconds and not with due times: from 20 January 18:00 to 24
    // January 07:00 are 3 days and 13 hours, 306000 seconds.
    EXPECT_DOUBLE_EQ(plan.front().delay, local("2014-01-24 07:00") - local("2014-01-20 18:00"));
}

TEST_F(PlannerTest, ThePlanIsKeptAcrossARestart) {
    EXPECT_TRUE(db_insert("2014-01-01", "!sp!", ""));
    settings({{"!bg!", "4"}});
    auto before = run_planner();
    // A new start reads the plan the phone kept.
    platform::reset_notifications();
    // Uses plan() and not run_planner(), since a new run would build the same list again and hide
    // a plan that was lost.
    EXPECT_EQ(plan(), before);
    EXPECT_TRUE(platform::notifications().saved());
}
