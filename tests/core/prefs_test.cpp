/*
 * Tests of the first-start preferences, the preference mirrors that
 * loadbasicprefs fills (with the cycle parameters, the theme colours and the
 * analytics event), and the reset of the temporary history filters.
 */
#include "core/cycle.h"
#include "core/dates.h"
#include "core/db.h"
#include "core/prefs.h"
#include "core/services.h"
#include "core/state.h"
#include "core/theme.h"
#include "support/core_fixture.h"
#include "support/shell_stub.h"

#include <gtest/gtest.h>

#include <regex>

using namespace core;

namespace {

// 2014-03-07 10:00 UTC, 11:00 in Berlin.
constexpr double fixed_now = 1394186400;

// Takes the place of the analytics client and keeps the records in the order of their arrival, so
// that a test can count them and look into them after the load. A test hands it over as a plain
// pointer to its own local object.
class RecordingAnalytics : public AnalyticsClient {
  public:
    void logEvent(const nlohmann::json& record) override { events.push_back(record); }
    std::vector<nlohmann::json> events;
};

class PrefsTest : public testsupport::CoreFixture {
  protected:
    // The clock is set before the database is opened, so code that asks for the time from there on
    // gets 2014-03-07. The dates and time stamps that the tests expect, such as "1394186400" for
    // "!ln!", follow from it.
    void SetUp() override {
        CoreFixture::SetUp();
        testsupport::use_virtual_clock(fixed_now);
        open_database();
    }
    // The client that a test registers lives on the stack of its body and is gone by now. The
    // pointer is cleared before the base class cleans up, also when a failed ASSERT has left the
    // test early.
    void TearDown() override {
        services().googleAnalytics = nullptr;
        CoreFixture::TearDown();
    }

    // Reads the table itself and not the mirrors. Sorting by id gives the order of insertion, and
    // a key stored twice appears twice, so a comparison with a list also finds repeated or
    // misplaced rows.
    std::vector<std::string> keys_of(const std::string& user) {
        std::vector<std::string> keys;
        for (auto& row : db().query("SELECT pref FROM prefs WHERE userid = ? ORDER BY id", {user}))
            keys.push_back(row["pref"]);
        return keys;
    }
};

} // namespace

TEST_F(PrefsTest, FirstStartValuesAreWrittenInOrder) {
    globals().derirUIAvailable = true;
    // Stored beforehand so that the check further down can show that setbasicprefs deletes the
    // language row; without it that check would pass on an empty table.
    EXPECT_TRUE(db_insertpref(1, "!la!", "7"));
    EXPECT_TRUE(setbasicprefs());

    // Comparing whole vectors checks order, number and spelling at once. A default added to
    // setbasicprefs must be added here at the same position.
    std::vector<std::string> expected_user = {
        "!we!",  "!te!",  "!th!",  "!ws!",  "!ll!",  "!so!",  "!pl!",    "!pa!",   "!cl!",  "!ca!",  "!nft!",
        "!nfd!", "!bg!",  "!nf!",  "!lu!",  "!hp!",  "!ho!",  "!ts!",    "!sd!",   "!sg!",  "!nro!", "!nrd!",
        "!sfp!", "!spb!", "!prs!", "!aea!", "!sep!", "!smp!", "!nrout!", "!nrin!", "!hps!", "!hpe!", "!hin!",
        "!hno!", "!htp!", "!hwe!", "!hmo!", "!hsy!", "!hbf!", "!hov!",   "!hcm!",  "!hpm!", "!hph!", "!hce!",
        "!ic1!", "!ic2!", "!ic3!", "!ic4!", "!ic5!", "!ic6!", "!ic7!",   "!ic8!",  "!ic9!", "!ic10!"};
    EXPECT_EQ(keys_of("1"), expected_user);
    // Rows of user "0" belong to the device and not to a person. The same 15 keys are counted
    // again after a second first start.
    std::vector<std::string> expected_device = {"!au!",   "!rnd_id!", "!ln!",    "!lb!",    "!ac!",
                                                "!ri!",   "!re!",     "!laulm!", "!lauld!", "!lbafile!",
                                                "!libn!", "!aub_m!",  "!aub_d!", "!aus!",   "!badays!"};
    EXPECT_EQ(keys_of("0"), expected_device);

    struct Case {
        const char* user;
        const char* key;
        std::string value;
    };
    const Case cases[] = {
        {"1", "!th!", "50"},         {"1", "!cl!", "28"},         {"1", "!pl!", "5"},
        {"1", "!nft!", "7:0"},       {"1", "!nf!", ""},           {"1", "!nrd!", "2014-03-07"},
        {"1", "!nrout!", "21"},      {"1", "!nrin!", "7"},        {"1", "!ic1!", "6a6a6a9f"},
        {"1", "!ic10!", "000000ff"}, {"0", "!ln!", "1394186400"}, {"0", "!ri!", "1394186400"},
        {"0", "!ac!", "0"},          {"0", "!badays!", "5"},      {"0", "!laulm!", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.user) + " " + c.key);
        EXPECT_EQ(db_getvaluepref(c.user, c.key, "<none>"), c.value);
    }
    // A result of 0 means that no row exists. "!la!" was deleted, while "!hpt!" and "!hte!" are
    // not among the first-start values, although "!hpt!" can be stored later as a setting.
    EXPECT_EQ(db_ifsetpref(1, "!la!"), 0);
    EXPECT_EQ(db_ifsetpref(1, "!hpt!"), 0);
    EXPECT_EQ(db_ifsetpref(1, "!hte!"), 0);
    // The id is random, so only its form can be checked: a version 4 UUID, with a 4 opening the
    // third group and 8, 9, a or b the fourth. The empty fallback would not match.
    EXPECT_TRUE(
        std::regex_match(db_getvaluepref(0, "!rnd_id!", ""),
                         std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")));
    // The test has not called loadbasicprefs, so this value does not come from the loader: with
    // the new look available the mirror already agrees with the stored theme.
    EXPECT_EQ(prefs().acttheme, "50");
    EXPECT_EQ(globals().lastinfobarnewsrequest, 0);
}

TEST_F(PrefsTest, WithoutAStoredLanguageTheDeviceLanguageCounts) {
    struct Case {
        const char* name;
        const char* device; // nullptr: no language module installed
        const char* before; // the number in force before the load
        const char* expected;
    };
    const Case cases[] = {
        // The first-start defaults delete the stored choice before the
        // calendar reloads the mirrors; the texts are the device's.
        {"an Arabic device after the first start", "3", "3", "3"},
        {"an English device", "1", "1", "1"},
        // A new user after a user who read Romanian.
        {"a new user on an English device", "1", "4", "1"},
        {"a new user on a German device", "2", "4", "2"},
        {"without the language module", nullptr, "4", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The lambda is wrapped in std::function because a bare lambda and nullptr have no common
        // type for the conditional. It holds its own copy of the text. The nullptr case leaves the
        // hook empty, and the language then falls back to "1".
        testsupport::shell_link_stub().on.device_language =
            c.device ? std::function<std::string()>([d = std::string(c.device)] { return d; }) : nullptr;
        // The mirror starts with the previous user's language, so a load that merely left it alone
        // would fail: with "4" before and a German device, "2" must come out.
        prefs().actlanguage = c.before;
        EXPECT_TRUE(setbasicprefs());
        loadbasicprefs();
        EXPECT_EQ(prefs().actlanguage, c.expected);
    }
    // A stored choice wins.
    EXPECT_TRUE(db_insertpref(1, "!la!", "7"));
    loadbasicprefs();
    EXPECT_EQ(prefs().actlanguage, "7");
    testsupport::shell_link_stub().install();
}

TEST_F(PrefsTest, EachFirstStartGetsANewInstallationId) {
    EXPECT_TRUE(setbasicprefs());
    auto first = db_getvaluepref(0, "!rnd_id!", "");
    EXPECT_TRUE(setbasicprefs());
    EXPECT_NE(db_getvaluepref(0, "!rnd_id!", ""), first);
    // The second run replaces the device rows instead of adding to them; otherwise 30 keys would
    // be found.
    EXPECT_EQ(keys_of("0").size(), 15u);
}

TEST_F(PrefsTest, WithoutTheNewLookTheFirstThemeIs19) {
    globals().derirUIAvailable = false;
    // A value that is neither "19" nor "50" shows whether setbasicprefs touches the mirror.
    // Without the new look it writes the row but leaves the mirror as it was until the next load.
    prefs().acttheme = "7";
    EXPECT_TRUE(setbasicprefs());
    EXPECT_EQ(db_getvaluepref(1, "!th!", ""), "19");
    EXPECT_EQ(prefs().acttheme, "7");
}

TEST_F(PrefsTest, MirrorsOnAFreshDatabaseAfterTheFirstStart) {
    globals().derirUIAvailable = true;
    EXPECT_TRUE(setbasicprefs());
    // Both are set after setbasicprefs, so what happens to them is the work of loadbasicprefs
    // alone: it puts gocambridge back to 0 and keeps the time of the news request.
    globals().lastinfobarnewsrequest = 5;
    globals().gocambridge = 1;
    loadbasicprefs();
    const auto& p = prefs();
    EXPECT_EQ(p.acttheme, "50");
    EXPECT_EQ(p.cyclelength, 28);
    EXPECT_EQ(p.periodlength, 5);
    EXPECT_EQ(p.luteallength, "4");
    EXPECT_EQ(p.NfHour, "7");
    EXPECT_EQ(p.NfMinute, "0");
    EXPECT_EQ(p.NfDays, 5);
    // The first start writes no "!nfod!" row, so this 5 is the default of the loader and not a
    // stored value.
    EXPECT_EQ(p.NfOvuDays, 5);
    EXPECT_EQ(p.actbadge, "1");
    EXPECT_EQ(p.actnotification, "");
    EXPECT_EQ(p.actlanguage, "1");
    EXPECT_EQ(p.startwkday, "1");
    EXPECT_EQ(p.nuvaringdate, "2014-03-07");
    EXPECT_EQ(p.nuvaring_out, 21);
    EXPECT_EQ(p.nuvaring_in, 7);
    EXPECT_EQ(p.tdyear, 2014);
    // Months count from 1 here, so March is 3.
    EXPECT_EQ(p.tdmonth, 3);
    EXPECT_EQ(p.tdday, 7);
    EXPECT_EQ(globals().gocambridge, 0);
    EXPECT_EQ(globals().lastinfobarnewsrequest, 5);
    // The theme colours follow the theme.
    EXPECT_TRUE(theme().derirColours.has_value());
}

TEST_F(PrefsTest, AUserWithoutRowsGetsTheReaderDefaults) {
    prefs() = Prefs{};
    // The new user gets no preference rows because setbasicprefs is not run. What the load yields
    // are therefore the loader's own defaults, which differ from the first-start values: theme
    // "19" here, "50" there.
    prefs().actuserid = std::to_string(db_insertUser("Later"));
    // Values other than the defaults, here and in the next line, prove that the load overwrites a
    // mirror whose row is missing instead of keeping what the previous user had.
    prefs().showmoon = 7;
    prefs().tapsound = "1";
    loadbasicprefs();
    const auto& p = prefs();
    EXPECT_EQ(p.acttheme, "19");
    EXPECT_FALSE(theme().derirColours.has_value());
    // The loop goes over pointers, so a failure prints the wrong text but not the name of the
    // member; the position in the list has to be found by hand.
    for (const std::string* s :
         {&p.weight, &p.temperature, &p.showoldpredicts, &p.hideperiod, &p.hideovulation, &p.tapsound,
          &p.showcycledays, &p.showgender, &p.showfollowPointer, &p.shortpressButton, &p.protectedsex,
          &p.android_exityn, &p.nuvaring})
        EXPECT_EQ(*s, "0");
    for (int n : {p.showemailpartnercal, p.showmoon, p.hide_periodstart, p.hide_pregtest, p.hide_cervix,
                  p.autobackup_pelun, p.autobackup_dropbox, p.autosync})
        EXPECT_EQ(n, 0);
    // These two default to "1" and so cannot join the loops above, which expect zeros.
    EXPECT_EQ(p.notificationSound, "1");
    EXPECT_EQ(p.actbadge, "1");
    EXPECT_EQ(p.cyclelength, 28);
    EXPECT_EQ(p.periodlength, 5);
    EXPECT_EQ(p.nuvaringdate, "2014-03-07");
}

TEST_F(PrefsTest, StoredValuesReachTheirMirrors) {
    struct Write {
        const char* user;
        const char* key;
        const char* value;
    };
    const Write writes[] = {
        {"1", "!we!", "1"},    {"1", "!te!", "1"},     {"1", "!th!", "18"},  {"1", "!ws!", "0"},
        {"1", "!sep!", "1"},   {"1", "!smp!", "1"},    {"1", "!hph!", "1"},  {"1", "!hpt!", "1"},
        {"1", "!nfod!", "3"},  {"1", "!nrout!", "24"}, {"1", "!nrin!", "4"}, {"1", "!nrd!", "2014-01-01"},
        {"0", "!aub_m!", "1"}, {"0", "!aus!", "1"},    {"1", "!sfp!", "1"},  {"1", "!la!", "3"},
    };
    for (const auto& w : writes)
        EXPECT_TRUE(db_insertpref(w.user, w.key, w.value));
    loadbasicprefs();
    const auto& p = prefs();
    EXPECT_EQ(p.weight, "1");
    EXPECT_EQ(p.temperature, "1");
    EXPECT_EQ(p.acttheme, "18");
    EXPECT_EQ(p.startwkday, "0");
    EXPECT_EQ(p.showemailpartnercal, 1);
    EXPECT_EQ(p.showmoon, 1);
    EXPECT_EQ(p.hide_photo, 1);
    EXPECT_EQ(p.hide_pregtest, 1);
    // No row was written for this one, nor for autobackup_dropbox below. Their zeros show that a
    // stored "1" does not spill over to a neighbouring setting.
    EXPECT_EQ(p.hide_note, 0);
    EXPECT_EQ(p.NfOvuDays, 3);
    EXPECT_EQ(p.nuvaring_out, 24);
    EXPECT_EQ(p.nuvaring_in, 4);
    EXPECT_EQ(p.nuvaringdate, "2014-01-01");
    EXPECT_EQ(p.autobackup_pelun, 1);
    EXPECT_EQ(p.autobackup_dropbox, 0);
    EXPECT_EQ(p.autosync, 1);
    EXPECT_EQ(p.showfollowPointer, "1");
    EXPECT_EQ(p.actlanguage, "3");
}

TEST_F(PrefsTest, ReminderTimeGivesHourAndMinuteAsTexts) {
    struct Case {
        const char* stored;
        const char* hour;
        const char* minute;
    };
    // Hour and minute fall back separately: "12:" keeps its hour and takes minute "0", while "abc"
    // gives "7" and "0". Characters before the digits are skipped, as in "x9:30". The parts stay
    // texts, so "07:00" keeps its leading zeros.
    const Case cases[] = {{"7:0", "7", "0"}, {"21:05", "21", "05"}, {"07:00", "07", "00"}, {"abc", "7", "0"},
                          {"", "7", "0"},    {"x9:30", "9", "30"},  {"12:", "12", "0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_TRUE(db_insertpref(1, "!nft!", c.stored));
        loadbasicprefs();
        EXPECT_EQ(prefs().NfHour, c.hour);
        EXPECT_EQ(prefs().NfMinute, c.minute);
    }
}

TEST_F(PrefsTest, CycleAndPeriodLengthFromSettingsOrAverages) {
    // The starts lie 30 days apart both times, since February 2014 has 28 days. The two ends below
    // close periods of 3 days, counting first and last day. The start on 2014-03-02 has no end and
    // adds no period length.
    for (const char* d : {"2014-01-01", "2014-01-31", "2014-03-02"})
        EXPECT_TRUE(db_insert(d, "!sp!", ""));
    EXPECT_TRUE(db_insert("2014-01-03", "!ep!", ""));
    EXPECT_TRUE(db_insert("2014-02-02", "!ep!", ""));
    struct Case {
        const char* cl;
        const char* ca;
        const char* pl;
        const char* pa;
        int cyclelength;
        int periodlength;
    };
    // "!ca!" and "!pa!" choose between average and setting: "1" takes 30 and 3 from the records,
    // "0" takes the stored number. A fixed cycle length is raised to at least 1 but has no upper
    // limit at 150.
    const Case cases[] = {
        {"28", "1", "5", "1", 30, 3}, // the averages
        {"32", "0", "6", "0", 32, 6}, // the settings even with periods recorded
        {"0", "0", "5", "0", 1, 5},   // a damaged "0" would divide by zero
        {"-3", "0", "5", "0", 1, 5},
        {"12", "0", "5", "0", 12, 5}, // a short or long fixed cycle is the user's own
        {"150", "0", "5", "0", 150, 5},
        {"abc", "0", "x", "0", 28, 5}, // texts that are not numbers give the defaults
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.cl) + "/" + c.ca + " " + c.pl + "/" + c.pa);
        EXPECT_TRUE(db_insertpref(1, "!cl!", c.cl));
        EXPECT_TRUE(db_insertpref(1, "!ca!", c.ca));
        EXPECT_TRUE(db_insertpref(1, "!pl!", c.pl));
        EXPECT_TRUE(db_insertpref(1, "!pa!", c.pa));
        loadbasicprefs();
        EXPECT_EQ(prefs().cyclelength, c.cyclelength);
        EXPECT_EQ(prefs().periodlength, c.periodlength);
    }
}

// Only the starts after the pregnancy end of 2014-05-10 may count: from 2014-06-01 to 2014-06-30
// are 29 days. With all four starts the gaps would be 20, 496 and 29 days, an average of about
// 182.
TEST_F(PrefsTest, AverageCycleCountsOnlySinceTheLatestPregnancyEnd) {
    for (const char* d : {"2013-01-01", "2013-01-21", "2014-06-01", "2014-06-30"})
        EXPECT_TRUE(db_insert(d, "!sp!", ""));
    EXPECT_TRUE(db_insert("2013-02-01", "!pr!", ""));
    EXPECT_TRUE(db_insert("2014-05-10", "!pe!", ""));
    loadbasicprefs();
    EXPECT_EQ(prefs().cyclelength, 29);
}

// The rows are inserted by SQL, so both are present whatever db_insert does with a second entry of
// the same kind and day. The average of 0 must be raised to 1, as the length from settings is.
TEST_F(PrefsTest, ADamagedCycleLengthNeverReachesZero) {
    // Two starts recorded on the same day (an old restore) give a gap of 0.
    db().run("INSERT INTO data (userid, day, kind, value) VALUES (?, ?, ?, ?)",
             {"1", "2014-01-01", "!sp!", ""});
    db().run("INSERT INTO data (userid, day, kind, value) VALUES (?, ?, ?, ?)",
             {"1", "2014-01-01", "!sp!", ""});
    loadbasicprefs();
    EXPECT_EQ(prefs().cyclelength, 1);
    // Works with the cycle length that the load has just set, so it also shows that the
    // calculation gets through with the smallest length.
    EXPECT_EQ(calc_tillnextpeold("2014-01-01", "2014-01-20"), 0);
}

TEST_F(PrefsTest, SetbasicprefsForAnotherUserLeavesTheFirstUserAlone) {
    EXPECT_TRUE(setbasicprefs());
    EXPECT_TRUE(db_insertpref(1, "!la!", "5"));
    auto before = dump_table("prefs");
    // Switching the active user is what directs setbasicprefs: it now deletes the "!la!" of user 3
    // and writes that user's defaults, besides the device rows of user "0".
    prefs().actuserid = "3";
    EXPECT_TRUE(db_insertpref(3, "!la!", "9"));
    EXPECT_TRUE(setbasicprefs());
    EXPECT_EQ(db_getvaluepref(1, "!la!", ""), "5");
    EXPECT_EQ(db_ifsetpref(3, "!la!"), 0);
    EXPECT_EQ(db_getvaluepref(3, "!cl!", ""), "28");
    EXPECT_EQ(keys_of("3").size(), keys_of("1").size() - 1); // user 1 still has its "!la!"
    // A row under another id would mean that a default was written for the wrong user.
    for (const auto& row : db().query("SELECT DISTINCT userid FROM prefs ORDER BY userid"))
        EXPECT_TRUE(row.at("userid") == "0" || row.at("userid") == "1" || row.at("userid") == "3");
}

TEST_F(PrefsTest, ResettempvarsClearsTheHistoryFilterWithoutCountingAChange) {
    EXPECT_TRUE(db_insertpref(1, "!li!", "!sp!*!ep!"));
    globals().historytimerange_start = 100;
    globals().historytimerange_end = 200;
    // Set to 0 after the insert above, which may count as a change itself. What is found at the
    // end then comes from resettempvars, whose deletion of "!li!" must not count towards the
    // automatic backup.
    store().anychangebeforeautobackup = 0;
    resettempvars();
    EXPECT_EQ(db_ifsetpref(1, "!li!"), 0);
    EXPECT_EQ(globals().historytimerange_start, 0);
    EXPECT_EQ(globals().historytimerange_end, 0);
    EXPECT_EQ(store().anychangebeforeautobackup, 0);
}

TEST_F(PrefsTest, TheThemeEventGoesOutOnlyWithAnAnalyticsClient) {
    loadbasicprefs(); // no client: nothing happens
    RecordingAnalytics analytics;
    services().googleAnalytics = &analytics;
    EXPECT_TRUE(db_insertpref(1, "!th!", "50"));
    loadbasicprefs();
    // Exactly one event: the load without a client is not made up for later. ASSERT stops the test
    // here, because reading the first element of an empty vector would be undefined.
    ASSERT_EQ(analytics.events.size(), 1u);
    const auto& e = analytics.events[0];
    EXPECT_EQ(e["category"], "Theme");
    EXPECT_EQ(e["label"], "CurrentTheme");
    EXPECT_EQ(e["action"], "50");
    EXPECT_EQ(e["value"], "50");
}
