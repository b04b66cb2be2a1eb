/*
 * Tests of the start-up repairs: old intercourse flags become intercourse
 * entries, and day keys with a "00" month or day are moved to "01".
 */
#include "core/db.h"
#include "core/repairs.h"
#include "core/state.h"
#include "support/core_fixture.h"

#include <gtest/gtest.h>

using namespace core;

namespace {

// Each test plants rows straight into the tables, calls one repair by hand and compares the tables
// before and after. The database is opened in SetUp, after the base fixture's own, so raw_data and
// the repairs have a connection to work on.
class RepairsTest : public testsupport::CoreFixture {
  protected:
    void SetUp() override {
        CoreFixture::SetUp();
        open_database();
    }

    // Writes with plain SQL rather than db_insert, so a test picks the user id freely and can
    // plant malformed keys, or a row for a user who is not active.
    void raw_data(const char* user, const char* day, const char* kind, const char* value) {
        db().run("INSERT INTO data (userid, day, kind, value) VALUES (?, ?, ?, ?)", {user, day, kind, value});
    }
};

} // namespace

TEST_F(RepairsTest, RepairedKeys) {
    struct Case {
        const char* in;
        const char* out;
    };
    // Month and day are judged by their place in the key, each on its own. "2000-01-01" and
    // "2000-10-10" guard the year: replacing the first "00" wherever it stands would turn 2000
    // into 2010. An empty key stays empty.
    const Case cases[] = {{"2014-05-00", "2014-05-01"},
                          {"2014-00-12", "2014-01-12"},
                          {"2014-00-00", "2014-01-01"},
                          {"2005-03-00", "2005-03-01"},
                          {"2014-10-05", "2014-10-05"},
                          {"2000-01-01", "2000-01-01"},
                          {"2000-10-10", "2000-10-10"},
                          {"", ""},
                          {"00", "01"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(repaired_day_key(c.in), c.out);
    }
}

TEST_F(RepairsTest, MalformedDayKeysOfTheActiveUserMove) {
    raw_data("1", "2014-05-00", "!no!", "it's a note");
    raw_data("1", "2014-00-12", "!sp!", "");
    raw_data("1", "2014-00-00", "!we!", "150");
    raw_data("1", "2005-03-00", "!ba!", "98.00");
    raw_data("1", "2014-10-05", "!ep!", "");
    raw_data("1", "2000-01-01", "!sp!", "");
    raw_data("2", "2014-05-00", "!no!", "other user");
    // Cleared after the inserts and just before the repair, so the 0 expected below shows that
    // moving keys does not count as a change by the user.
    store().anychangebeforeautobackup = 0;
    db_removeInvalidDates();

    EXPECT_EQ(db_getvalue("2014-05-01", "!no!", ""), "it's a note");
    EXPECT_EQ(db_ifset("2014-01-12", "!sp!"), 1);
    EXPECT_EQ(db_getvalue("2014-01-01", "!we!", ""), "150");
    EXPECT_EQ(db_getvalue("2005-03-01", "!ba!", ""), "98.00");
    EXPECT_EQ(db_ifset("2014-10-05", "!ep!"), 1);
    EXPECT_EQ(db_ifset("2000-01-01", "!sp!"), 1);
    // Another user's entry waits until that user is active.
    EXPECT_EQ(db().query("SELECT * FROM data WHERE userid = '2' AND day = '2014-05-00'").size(), 1u);
    EXPECT_EQ(store().anychangebeforeautobackup, 0);

    // The repair must be repeatable. The dump still holds user 2's malformed row, so this also
    // shows that a second run for user 1 leaves it alone.
    auto before = dump_table("data");
    db_removeInvalidDates();
    EXPECT_EQ(dump_table("data"), before);

    prefs().actuserid = "2";
    db_removeInvalidDates();
    EXPECT_EQ(db_getvalue("2014-05-01", "!no!", ""), "other user");
}

// A moved row neither replaces nor merges with one already at the target day. Both rows stay, and
// db_getvalue answers with "first", the one inserted earlier.
TEST_F(RepairsTest, AMovedEntryMayMeetAnExistingOne) {
    raw_data("1", "2014-05-01", "!no!", "first");
    raw_data("1", "2014-05-00", "!no!", "second");
    db_removeInvalidDates();
    EXPECT_EQ(db().query("SELECT * FROM data WHERE day = '2014-05-01' AND kind = '!no!'").size(), 2u);
    EXPECT_EQ(db_getvalue("2014-05-01", "!no!", ""), "first");
}

// Unlike the data table, this one is repaired for all users in one call: the row of user 2 moves
// although no test step makes that user active.
TEST_F(RepairsTest, IntercourseEntriesOfEveryUserAreRepairedById) {
    db().run("INSERT INTO multisex (userid, day, comment, protected, orgasm, length, other) "
             "VALUES (?, ?, ?, ?, ?, ?, ?)",
             {"2", "2014-05-00", "o'clock", "1", "1", "5", "7"});
    db().run("INSERT INTO multisex (userid, day) VALUES (?, ?)", {"1", "2014-00-03"});
    db().run("INSERT INTO multisex (userid, day, comment, protected, orgasm, length, other) "
             "VALUES (?, ?, ?, ?, ?, ?, ?)",
             {"1", "2014-06-06", "keep", "1", "1", "5", "7"});
    db_removeInvalidDates();
    // Ids follow the order of the inserts, and a repaired row keeps its id and user. The moved row
    // keeps its comment, protected and orgasm values but is expected with length and other at 0,
    // while the third row, whose day was valid, keeps 5 and 7.
    auto rows = dump_table("multisex");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], "id=1|userid=2|day=2014-05-01|comment=o'clock|protected=1|orgasm=1|length=0|other=0");
    EXPECT_EQ(rows[1], "id=2|userid=1|day=2014-01-03|comment=|protected=0|orgasm=0|length=0|other=0");
    EXPECT_EQ(rows[2], "id=3|userid=1|day=2014-06-06|comment=keep|protected=1|orgasm=1|length=5|other=7");
    db_removeInvalidDates();
    EXPECT_EQ(dump_table("multisex"), rows);
}

TEST_F(RepairsTest, OldIntercourseFlagsBecomeEntries) {
    raw_data("1", "2014-01-05", "!hs!", "p");
    raw_data("1", "2014-01-06", "!hs!", "u");
    raw_data("1", "2014-01-07", "!hs!", "x");
    raw_data("2", "2014-01-08", "!hs!", "p");
    raw_data("1", "2014-01-05", "!no!", "stays");
    store().anychangebeforeautobackup = 0;
    db_convertSingleToMultiSex();

    auto rows = db().query("SELECT * FROM multisex ORDER BY id");
    ASSERT_EQ(rows.size(), 3u);
    const char* days[] = {"2014-01-05", "2014-01-06", "2014-01-07"};
    // Only "p" gives protected 1; "u" and a letter with no meaning here, "x", both give 0.
    const char* prot[] = {"1", "0", "0"};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(days[i]);
        EXPECT_EQ(rows[i]["userid"], "1");
        EXPECT_EQ(rows[i]["day"], days[i]);
        EXPECT_EQ(rows[i]["protected"], prot[i]);
        EXPECT_EQ(rows[i]["comment"], "");
        EXPECT_EQ(rows[i]["orgasm"], "0");
        EXPECT_EQ(rows[i]["length"], "0");
        EXPECT_EQ(rows[i]["other"], "0");
    }
    // The converted flags are deleted, which is why a second run finds nothing to convert. User
    // 2's flag is neither converted nor deleted.
    EXPECT_EQ(db().query("SELECT * FROM data WHERE userid = '1' AND kind = '!hs!'").size(), 0u);
    EXPECT_EQ(db().query("SELECT * FROM data WHERE userid = '2' AND kind = '!hs!'").size(), 1u);
    EXPECT_EQ(db_getvalue("2014-01-05", "!no!", ""), "stays");
    EXPECT_EQ(store().anychangebeforeautobackup, 1); // the new entries are a change

    // A second run changes nothing, and the flag stays as it was.
    store().anychangebeforeautobackup = 0;
    db_convertSingleToMultiSex();
    EXPECT_EQ(db().query("SELECT * FROM multisex").size(), 3u);
    EXPECT_EQ(store().anychangebeforeautobackup, 0);
}

TEST_F(RepairsTest, TheKeySearchRunsForAnOlderDatabaseOrAfterARunThatDidNotEnd) {
    // A database of an older version has never been searched.
    EXPECT_TRUE(startup_repairs_due());
    note_repaired();
    EXPECT_FALSE(startup_repairs_due());
    // SQLite keeps user_version in the database file itself, so the mark of a finished search
    // travels with that file. scalar returns text, hence the comparison with "1".
    EXPECT_EQ(db().scalar("PRAGMA user_version"), "1");
    // A run that is still marked as running (it crashed or was killed)
    // makes the next start search again.
    mark_run_started();
    EXPECT_TRUE(startup_repairs_due());
}
