/*
 * Tests of the app database: schema and default rows, text-bound values,
 * upserts, users, day and intercourse entries, preferences, the change flag,
 * and the handling of a damaged "pelun.db".
 */
#include "core/db.h"
#include "core/reset.h"
#include "core/state.h"
#include "support/core_fixture.h"
#include "support/shell_stub.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace core;

namespace {

// Base for the tests that start from a healthy, newly made database. The base class sets itself up
// first; open_database then makes the file and its default rows, so user 1 exists and is active
// when a test body begins.
class DbTest : public testsupport::CoreFixture {
  protected:
    void SetUp() override {
        CoreFixture::SetUp();
        open_database();
    }

    // Counts straight through the connection, past the db_ functions, so that a test can see rows
    // of other users or duplicates which those functions would hide. The parameters are bound as
    // text like the app's own, and a query without a result counts as 0.
    long long count(const std::string& sql, std::initializer_list<TextValue> params = {}) {
        return std::stoll(db().scalar(sql, params).value_or("0"));
    }
};

// Binary mode keeps each byte as it is on disk, which the comparisons of damaged files need. A
// file that cannot be opened reads as empty text.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Replaces the whole content. The stream is closed when the function returns, so the bytes are
// written out before the next open_database looks at the file.
void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Names of the files set aside as damaged. Directory order is unspecified, hence the sorting; it
// also puts a database before its "-journal" companion, because a name sorts ahead of a longer one
// that begins with it.
std::vector<std::string> damaged_files_in(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().filename().string().find("damaged") != std::string::npos)
            names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

TEST_F(DbTest, NewDatabaseHasFourUntypedTablesAndTheDefaultRows) {
    EXPECT_TRUE(fs::exists(documents() + "/pelun.db"));
    struct Table {
        const char* name;
        std::vector<std::string> columns;
    };
    const Table tables[] = {
        {"data", {"id", "userid", "day", "kind", "value"}},
        {"prefs", {"id", "userid", "pref", "value"}},
        {"users", {"id", "username", "other"}},
        {"multisex", {"id", "userid", "day", "comment", "protected", "orgasm", "length", "other"}},
    };
    for (const auto& t : tables) {
        SCOPED_TRACE(t.name);
        auto rows = db().query("SELECT name, type, pk FROM pragma_table_info(?) ORDER BY cid", {t.name});
        ASSERT_EQ(rows.size(), t.columns.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i]["name"], t.columns[i]);
            // The id is an INTEGER primary key, which SQLite fills in by itself. The other columns
            // declare no type, so SQLite converts nothing on the way in: a value keeps the type it
            // was bound with, and comparisons depend on that type.
            if (i == 0) {
                EXPECT_EQ(rows[i]["type"], "INTEGER");
                EXPECT_EQ(rows[i]["pk"], "1");
            } else {
                EXPECT_EQ(rows[i]["type"], "") << t.columns[i];
            }
        }
    }
    EXPECT_EQ(dump_table("prefs"), std::vector<std::string>{"id=1|userid=0|pref=!au!|value=1"});
    EXPECT_EQ(dump_table("users"), std::vector<std::string>{"id=1|username=Default User|other="});
    EXPECT_EQ(count("SELECT count(*) FROM data"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM multisex"), 0);
    EXPECT_EQ(db_getactualuserid(), "1");
    EXPECT_EQ(db_getusername(1), "Default User");
    // Writing the default rows of a new database does not count as a change by the user.
    EXPECT_EQ(store().anychangebeforeautobackup, 0);
}

TEST_F(DbTest, ReopeningAnExistingDatabaseChangesNoRow) {
    EXPECT_TRUE(db_insert("2014-01-01", "!sp!", ""));
    EXPECT_TRUE(db_insertpref(1, "!cl!", "30"));
    EXPECT_TRUE(db_insertUser("Anna"));
    // The dumps contain the ids, so a row deleted and written again under a new id would show up
    // as well, not just a changed value.
    auto before_prefs = dump_table("prefs");
    auto before_users = dump_table("users");
    auto before_data = dump_table("data");
    store().db.close();
    // "0" opens the file that is there, while "1" makes it anew. The default rows must not be
    // added a second time, or a second "!au!" row would appear beside the first.
    EXPECT_TRUE(newdb("0"));
    EXPECT_EQ(dump_table("prefs"), before_prefs);
    EXPECT_EQ(dump_table("users"), before_users);
    EXPECT_EQ(dump_table("data"), before_data);
}

TEST_F(DbTest, NewDatabaseForARestoreIsEmpty) {
    EXPECT_TRUE(db_insert("2014-01-01", "!sp!", ""));
    EXPECT_TRUE(db_insert_multisex("2014-01-01", "", 1, 0, 0, 0));
    // A second argument of "yes" leaves out the default rows, so that restored rows do not meet
    // existing ones. Without an "!au!" row the active user then reads as empty text.
    EXPECT_TRUE(newdb("1", "yes"));
    for (const char* t : {"data", "prefs", "users", "multisex"}) {
        SCOPED_TRACE(t);
        EXPECT_TRUE(dump_table(t).empty());
    }
    EXPECT_EQ(db_getactualuserid(), "");
    // A reset with defaults afterwards makes the default rows again.
    EXPECT_TRUE(newdb("1"));
    EXPECT_EQ(db_getactualuserid(), "1");
    EXPECT_EQ(db_getusername("1"), "Default User");
}

TEST_F(DbTest, EveryValueIsStoredAsText) {
    EXPECT_TRUE(db_insert("2014-01-01", "!we!", 150.5));
    EXPECT_TRUE(db_insert("2014-01-02", "!we!", 166));
    EXPECT_TRUE(db_insert("2014-01-03", "!mo!", "50"));
    EXPECT_TRUE(db_insertpref(1, "!cl!", 28));
    EXPECT_TRUE(db_insertpref(0, "!ln!", 1400000000LL));
    EXPECT_TRUE(db_insert_multisex("2014-01-01", "x", 1, 0, 0, 0));
    // Numbers are turned into text before they are bound: 166 becomes "166" and not "166.0", and
    // 150.5 keeps its fraction.
    EXPECT_EQ(db_getvalue("2014-01-01", "!we!", ""), "150.5");
    EXPECT_EQ(db_getvalue("2014-01-02", "!we!", ""), "166");
    EXPECT_EQ(db_getvaluepref(1, "!cl!", ""), "28");
    EXPECT_EQ(db_getvaluepref(0, "!ln!", ""), "1400000000");
    // typeof gives the storage class of each single value, since the columns have none of their
    // own. NULL would be counted here too, so an unused field such as "other" has to hold text as
    // well.
    const char* checks[] = {
        "SELECT count(*) FROM data WHERE typeof(userid) <> 'text' OR typeof(day) <> 'text' OR "
        "typeof(kind) <> 'text' OR typeof(value) <> 'text'",
        "SELECT count(*) FROM prefs WHERE typeof(userid) <> 'text' OR typeof(pref) <> 'text' OR "
        "typeof(value) <> 'text'",
        "SELECT count(*) FROM users WHERE typeof(username) <> 'text' OR typeof(other) <> 'text'",
        "SELECT count(*) FROM multisex WHERE typeof(userid) <> 'text' OR typeof(protected) <> 'text' OR "
        "typeof(orgasm) <> 'text' OR typeof(length) <> 'text' OR typeof(other) <> 'text'",
    };
    for (const char* sql : checks) {
        SCOPED_TRACE(sql);
        EXPECT_EQ(count(sql), 0);
    }
    // A user id bound as the number 1 would not find the text "1"; the
    // operations bind text, so both forms find the same row.
    EXPECT_EQ(count("SELECT count(*) FROM prefs WHERE userid = 1"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM prefs WHERE userid = ?", {1}), 1);
}

TEST_F(DbTest, UpsertKeepsOneRowWithTheLatestValue) {
    EXPECT_TRUE(db_insert("2014-03-01", "!ba!", "97.70"));
    EXPECT_TRUE(db_insert("2014-03-01", "!ba!", "98.10"));
    // User, day and kind together identify an entry, so the second write replaces the value
    // instead of adding a row.
    EXPECT_EQ(count("SELECT count(*) FROM data WHERE day = ? AND kind = ?", {"2014-03-01", "!ba!"}), 1);
    EXPECT_EQ(db_getvalue("2014-03-01", "!ba!", ""), "98.10");

    EXPECT_TRUE(db_insertpref(1, "!th!", "50"));
    EXPECT_TRUE(db_insertpref("1", "!th!", "19"));
    EXPECT_EQ(count("SELECT count(*) FROM prefs WHERE userid = '1' AND pref = '!th!'"), 1);
    EXPECT_EQ(db_getvaluepref(1, "!th!", ""), "19");

    // Rows that already appear twice (an old restore) are all updated.
    db().run("INSERT INTO data (userid, day, kind, value) VALUES (?, ?, ?, ?)",
             {"1", "2014-03-01", "!ba!", "1"});
    // The raw INSERT above got a second row in, since the table itself does not forbid duplicates.
    // The upsert must change both and add none: a count of 1 would leave an old value behind for
    // some later read, and 3 would mean that it inserted.
    EXPECT_TRUE(db_insert("2014-03-01", "!ba!", "99.00"));
    EXPECT_EQ(count("SELECT count(*) FROM data WHERE day = ? AND kind = ? AND value = ?",
                    {"2014-03-01", "!ba!", "99.00"}),
              2);
}

TEST_F(DbTest, QuotesAndOtherCharactersSurviveUnchanged) {
    // Quotes of both kinds, an SQL fragment, line break and tab, the LIKE wildcards, a backslash,
    // multi-byte characters and empty text. Values spliced into the statement instead of bound to
    // it would break on several of these.
    const std::string texts[] = {
        "It's \"fine\"", "'; DROP TABLE data; --", "Zeile 1\nZeile 2\t% _ \\", "ünïcödé ✓ 日本", "",
    };
    int d = 1;
    for (const auto& t : texts) {
        SCOPED_TRACE(t);
        const std::string day = "2014-02-0" + std::to_string(d++);
        EXPECT_TRUE(db_insert(day, "!no!", t));
        // The fallback "missing" differs from each of the texts, so the empty one is proved to be
        // stored and not merely absent.
        EXPECT_EQ(db_getvalue(day, "!no!", "missing"), t);
        auto id = db_insertUser("user " + t);
        EXPECT_EQ(db_getusername(id), "user " + t);
        EXPECT_EQ(db_existsUsername("user " + t), id);
        EXPECT_TRUE(db_insertpref(1, "!x!", t));
        EXPECT_EQ(db_getvaluepref(1, "!x!", "missing"), t);
    }
    EXPECT_EQ(count("SELECT count(*) FROM sqlite_master WHERE name = 'data'"), 1);
}

TEST_F(DbTest, ReadsOfMissingEntriesReturnTheFallback) {
    EXPECT_EQ(db_getvalue("2014-01-01", "!no!", "default"), "default");
    // The fallback is converted to text like a stored value, so callers get the same type either
    // way.
    EXPECT_EQ(db_getvalue("2014-01-01", "!no!", 7), "7");
    EXPECT_FALSE(db_getvalue("2014-01-01", "!no!").has_value());
    EXPECT_TRUE(db_insert("2014-01-01", "!sp!", ""));
    // Without a fallback the result tells "no entry" (no value) from "an entry with empty text" (a
    // value that is empty). Kinds such as "!sp!" are stored with empty text, so their presence is
    // the information and must not be judged by the value.
    ASSERT_TRUE(db_getvalue("2014-01-01", "!sp!").has_value());
    EXPECT_EQ(*db_getvalue("2014-01-01", "!sp!"), "");
    EXPECT_EQ(db_ifset("2014-01-01", "!sp!"), 1);
    EXPECT_EQ(db_ifset("2014-01-02", "!sp!"), 0);
    EXPECT_EQ(db_ifdaydata("2014-01-01"), 1);
    EXPECT_EQ(db_ifdaydata("2014-01-02"), 0);
    EXPECT_EQ(db_getvaluepref(1, "!none!", "x"), "x");
    EXPECT_FALSE(db_getvaluepref(1, "!none!").has_value());
    EXPECT_EQ(db_ifsetpref(0, "!au!"), 1);
    EXPECT_EQ(db_ifsetpref(0, "!none!"), 0);
    EXPECT_EQ(db_getusername(42), "");
    EXPECT_EQ(db_existsUsername("nobody"), 0);
    EXPECT_EQ(db_count_multisex("2014-01-01"), 0);
    EXPECT_EQ(db_templowhigh("0"), "");
    EXPECT_EQ(db_weightlatest("2014-01-01"), "");
    // The argument is no lower limit but the answer for a diary without entries: with one entry
    // its day is returned, and after the delete below the argument comes back.
    EXPECT_EQ(db_getoldestdate("2005-01-01"), "2014-01-01");
    EXPECT_TRUE(db_delete("2014-01-01", "!sp!"));
    EXPECT_EQ(db_getoldestdate("2005-01-01"), "2005-01-01");
}

TEST_F(DbTest, DayEntriesBelongToTheActiveUser) {
    EXPECT_TRUE(db_insert("2014-01-01", "!no!", "mine"));
    // Changes the active user in memory, without touching the "!au!" row. The day functions take
    // the user from here, so the same day and kind now name a different entry.
    prefs().actuserid = "2";
    EXPECT_EQ(db_ifset("2014-01-01", "!no!"), 0);
    EXPECT_TRUE(db_insert("2014-01-01", "!no!", "theirs"));
    EXPECT_TRUE(db_insert_multisex("2014-01-01", "", 0, 0, 0, 0));
    prefs().actuserid = "1";
    EXPECT_EQ(db_getvalue("2014-01-01", "!no!", ""), "mine");
    EXPECT_EQ(db_count_multisex("2014-01-01"), 0);
    // The direct count sees both users' rows: the second insert added its own and did not
    // overwrite the first.
    EXPECT_EQ(count("SELECT count(*) FROM data"), 2);
}

TEST_F(DbTest, TheChangeFlagCountsEveryWriteButTheAdTimersAndTheListFilter) {
    struct Case {
        const char* name;
        std::function<void()> op;
        int expected;
    };
    // The exceptions hold for one operation each: storing "!ri!" or "!re!" leaves the flag alone,
    // but deleting "!ri!" sets it; with "!li!" it is the other way round. "!ri2!" shows that the
    // whole key is compared, not its beginning. Deleting user 5, who does not exist, counts too,
    // so the flag follows the call and not the number of rows changed.
    const Case cases[] = {
        {"store !ri!", [] { EXPECT_TRUE(db_insertpref(0, "!ri!", 1)); }, 0},
        {"store !re!", [] { EXPECT_TRUE(db_insertpref(0, "!re!", 1)); }, 0},
        {"delete !li!", [] { EXPECT_TRUE(db_deletepref(1, "!li!")); }, 0},
        {"store !ri2!", [] { EXPECT_TRUE(db_insertpref(0, "!ri2!", 1)); }, 1},
        {"store !li!", [] { EXPECT_TRUE(db_insertpref(1, "!li!", "x")); }, 1},
        {"delete !ri!", [] { EXPECT_TRUE(db_deletepref(0, "!ri!")); }, 1},
        {"day entry", [] { EXPECT_TRUE(db_insert("2014-01-01", "!sp!", "")); }, 1},
        {"delete day entry", [] { EXPECT_TRUE(db_delete("2014-01-01", "!sp!")); }, 1},
        {"intercourse entry", [] { EXPECT_TRUE(db_insert_multisex("2014-01-01", "", 0, 0, 0, 0)); }, 1},
        {"delete intercourse entry", [] { EXPECT_TRUE(db_deletemultisex("2014-01-01", 1)); }, 1},
        {"new user", [] { EXPECT_TRUE(db_insertUser("X")); }, 1},
        {"rename user", [] { EXPECT_TRUE(db_renameUser(1, "Y")); }, 1},
        {"delete user", [] { EXPECT_TRUE(db_deleteUser(5)); }, 1},
        {"active user", [] { EXPECT_TRUE(db_setactualuserid(1)); }, 1},
        {"clean", [] { EXPECT_TRUE(cleandb()); }, 1},
        {"reads",
         [] {
             db_getvalue("2014-01-01", "!sp!", "");
             db_getvaluepref(0, "!au!", "");
             db_getusername(1);
             db_templowhigh("1");
         },
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The flag stays set once a write has raised it, so each case starts from 0. The database
        // is not reset: the cases run in order on the same rows, and the deletes find what earlier
        // cases stored.
        store().anychangebeforeautobackup = 0;
        c.op();
        EXPECT_EQ(store().anychangebeforeautobackup, c.expected);
    }
}

TEST_F(DbTest, AFailedWriteStillCountsAsAChange) {
    // With the connection closed each write fails. The flag is raised all the same, so it means
    // that a write was attempted, not that one succeeded.
    store().db.close();
    EXPECT_FALSE(db_insert("2014-01-01", "!sp!", ""));
    EXPECT_EQ(store().anychangebeforeautobackup, 1);
    EXPECT_EQ(db_getvalue("2014-01-01", "!sp!", "none"), "none");
}

TEST_F(DbTest, EveryWriteTellsWhetherItWasStored) {
    struct Write {
        const char* name;
        std::function<bool()> run;
    };
    // User 2 and an entry with id 1 are made first, so that the update, rename and delete below
    // have rows to work on once writing is possible.
    ASSERT_EQ(db_insertUser("Two"), 2);
    EXPECT_TRUE(db_insert_multisex("2014-01-02", "", 0, 0, 0, 0));
    // The same list runs three times: read-only, closed and writable. Its order matters in the
    // last run, where rows are stored before they are deleted and user 2 is renamed before being
    // removed.
    const Write writes[] = {
        {"db_insert", [] { return db_insert("2014-01-01", "!sp!", ""); }},
        {"db_delete", [] { return db_delete("2014-01-01", "!sp!"); }},
        {"db_insertpref", [] { return db_insertpref(1, "!cl!", "30"); }},
        {"db_deletepref", [] { return db_deletepref(1, "!cl!"); }},
        {"db_insert_multisex", [] { return db_insert_multisex("2014-01-03", "x", 1, 0, 0, 0); }},
        {"db_insert_multisex update", [] { return db_insert_multisex("", "y", 1, 0, 0, 0, 1, 1); }},
        {"db_deletemultisex", [] { return db_deletemultisex("2014-01-02", 1); }},
        {"db_setactualuserid", [] { return db_setactualuserid(1); }},
        {"db_renameUser", [] { return db_renameUser(2, "Second"); }},
        {"db_deleteUser", [] { return db_deleteUser(2); }},
        {"cleandb", [] { return cleandb(); }},
    };
    // A database the app may read but not change (a read-only file, a
    // full disk): every write says so.
    db().exec("PRAGMA query_only = 1");
    for (const Write& w : writes) {
        SCOPED_TRACE(w.name);
        EXPECT_FALSE(w.run());
    }
    // Kept out of the list because it returns the new user's id instead of a bool; 0 stands for
    // failure, as no user has that id.
    EXPECT_EQ(db_insertUser("Three"), 0);
    // Closed, as when "pelun.db" cannot be opened at all.
    store().db.close();
    for (const Write& w : writes) {
        SCOPED_TRACE(std::string(w.name) + ", closed");
        EXPECT_FALSE(w.run());
    }
    // query_only belongs to a connection, not to the file, so the new connection may write again.
    open_database();
    for (const Write& w : writes) {
        SCOPED_TRACE(std::string(w.name) + ", writable");
        EXPECT_TRUE(w.run());
    }
}

TEST_F(DbTest, AReadOnlyFileRefusesTheWrite) {
    // A diary that can only be read (SQLite opens a write-protected file
    // read-only): the connection is opened read-only, so that the write is
    // refused for every user, also one who may write to every file.
    store().db.close();
    ASSERT_TRUE(store().db.open(db_path(), sql::OpenMode::ReadOnly)) << store().db.error();
    EXPECT_FALSE(db_insert("2014-01-01", "!sp!", ""));
    // Reading still works on this connection, and it confirms that the refused entry did not reach
    // the file.
    EXPECT_EQ(db_ifset("2014-01-01", "!sp!"), 0);
}

TEST_F(DbTest, TheDatabaseFileIsTheUsersAlone) {
    // Asks the file system anew at each call, so it shows the permissions as they are at that
    // moment.
    auto mode = [this] { return static_cast<unsigned>(fs::status(db_path()).permissions()); };
    // With a mask of 0 the process takes no permission bits away, so 0600 can come only from the
    // app's own handling of the file. The old mask is put back at the end because it applies to
    // the whole process.
    const mode_t old_umask = ::umask(0);
    store().db.close();
    // The file made in SetUp was created under the former mask; it has to go so that the next open
    // creates one under the mask of 0.
    fs::remove(db_path());
    open_database();
    EXPECT_EQ(mode(), 0600u);
    EXPECT_TRUE(db_insert("2014-01-01", "!sp!", ""));
    // A file an earlier version left readable for everyone.
    store().db.close();
    fs::permissions(db_path(), fs::perms(0644), fs::perm_options::replace);
    open_database();
    // Opening an existing file narrows its permissions as well, and the entry stored before is
    // still there, so the file was not made anew to get there.
    EXPECT_EQ(mode(), 0600u);
    EXPECT_EQ(db_ifset("2014-01-01", "!sp!"), 1);
    ::umask(old_umask);
}

TEST_F(DbTest, DeletingAUserRemovesOnlyThatUsersRows) {
    ASSERT_EQ(db_insertUser("Two"), 2);
    ASSERT_EQ(db_insertUser("Three"), 3);
    // Gives each user one row in data, multisex and prefs. Deleting user 3 must then leave two in
    // each, which the counts below check.
    for (const char* u : {"1", "2", "3"}) {
        prefs().actuserid = u;
        EXPECT_TRUE(db_insert("2014-01-01", "!sp!", ""));
        EXPECT_TRUE(db_insert_multisex("2014-01-01", "", 0, 0, 0, 0));
        EXPECT_TRUE(db_insertpref(u, "!cl!", "28"));
    }
    // User 3 is made the active one on purpose. The "!au!" row belongs to user id 0, so deleting
    // user 3 does not touch it and it still names 3 afterwards: choosing another active user is
    // left to the caller.
    EXPECT_TRUE(db_setactualuserid(3));
    EXPECT_TRUE(db_deleteUser("3"));
    EXPECT_EQ(count("SELECT count(*) FROM data WHERE userid = '3'"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM multisex WHERE userid = '3'"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM prefs WHERE userid = '3'"), 0);
    EXPECT_EQ(db_getusername(3), "");
    EXPECT_EQ(count("SELECT count(*) FROM data"), 2);
    EXPECT_EQ(count("SELECT count(*) FROM multisex"), 2);
    EXPECT_EQ(count("SELECT count(*) FROM prefs WHERE userid IN ('1', '2')"), 2);
    EXPECT_EQ(db_getusername(2), "Two");
    EXPECT_EQ(db_getactualuserid(), "3");
}

TEST_F(DbTest, UsersAreFoundByTheirExactName) {
    auto id = db_insertUser("Maria");
    // The default user has id 1, so the first added user gets 2.
    EXPECT_EQ(id, 2);
    EXPECT_EQ(db_existsUsername("Maria"), 2);
    // The comparison is case-sensitive; 0 means that no user has this name.
    EXPECT_EQ(db_existsUsername("maria"), 0);
    EXPECT_TRUE(db_renameUser(2, "Marie"));
    EXPECT_EQ(db_getusername("2"), "Marie");
    EXPECT_EQ(db_existsUsername("Maria"), 0);
}

TEST_F(DbTest, TheActiveUserRowIsUpdatedButNeverCreated) {
    // The id is stored as given: no user 2 has been added here, and the call still succeeds.
    EXPECT_TRUE(db_setactualuserid("2"));
    EXPECT_EQ(db_getactualuserid(), "2");
    EXPECT_TRUE(db_deletepref(0, "!au!"));
    // Returns true although there is no "!au!" row left to update. The result tells that the
    // statement ran, not that it changed a row.
    EXPECT_TRUE(db_setactualuserid("3"));
    EXPECT_EQ(db_getactualuserid(), "");
    EXPECT_EQ(db_ifsetpref(0, "!au!"), 0);
}

TEST_F(DbTest, NumericOrderOfTemperaturesAndWeights) {
    // The values are text, and as text "100.10" sorts before "97.20" because '1' comes before '9'.
    // The functions must compare them as numbers: "0" asks for the highest and "1" for the lowest.
    EXPECT_TRUE(db_insert("2014-01-01", "!ba!", "99.50"));
    EXPECT_TRUE(db_insert("2014-01-02", "!ba!", "100.10"));
    EXPECT_TRUE(db_insert("2014-01-03", "!ba!", "97.20"));
    EXPECT_EQ(db_templowhigh("0"), "100.10");
    EXPECT_EQ(db_templowhigh("1"), "97.20");
    EXPECT_TRUE(db_insert("2014-01-01", "!we!", "99.5"));
    EXPECT_TRUE(db_insert("2014-01-02", "!we!", "150"));
    // The same trap with weights: in text order "150" would be below "99.5" and the two answers
    // would be swapped.
    EXPECT_EQ(db_weightlowhigh("0"), "150");
    EXPECT_EQ(db_weightlowhigh("1"), "99.5");
}

TEST_F(DbTest, LatestReadingBeforeADay) {
    struct Case {
        std::vector<std::pair<const char*, const char*>> weights;
        const char* day;
        const char* expected;
    };
    // A reading from before the day wins, here 140 over the later 142. Without one, a reading from
    // after the day is taken. A reading on the day itself does not count: 141 on 1 March is passed
    // over for 142 on 5 March. With no readings the answer is empty text.
    const Case cases[] = {
        {{{"2014-02-10", "140"}, {"2014-03-05", "142"}}, "2014-03-01", "140"},
        {{{"2014-03-05", "142"}}, "2014-03-01", "142"},
        {{{"2014-03-01", "141"}, {"2014-03-05", "142"}}, "2014-03-01", "142"},
        {{}, "2014-03-01", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.day + std::string(" ") + c.expected);
        // Removes the readings of the case before, which would otherwise be picked up by this one.
        db().run("DELETE FROM data", {});
        for (const auto& [day, value] : c.weights) {
            EXPECT_TRUE(db_insert(day, "!we!", value));
            // The same value is stored as a temperature, since both lookups follow the same rule
            // and can share the expected result.
            EXPECT_TRUE(db_insert(day, "!ba!", value));
        }
        EXPECT_EQ(db_weightlatest(c.day), c.expected);
        EXPECT_EQ(db_templatest(c.day), c.expected);
    }
}

TEST_F(DbTest, IntercourseEntriesAreCreatedUpdatedAndDeletedById) {
    EXPECT_TRUE(db_insert_multisex("2014-01-05", "", 0, 0, 0, 0, 0));
    // What comes back is the id of the day's newest entry, not a number of entries: it is handed
    // to the update and the delete below as the row's id. 0 means that the day has no entry.
    long long first = db_count_multisex("2014-01-05");
    EXPECT_GT(first, 0);
    EXPECT_TRUE(db_insert_multisex("2014-01-05", "", 0, 0, 0, 0, 0));
    long long second = db_count_multisex("2014-01-05");
    EXPECT_GT(second, first);
    // The seventh argument chooses between adding (0) and updating (1), and the eighth names the
    // row to update. The update may also move the entry to another day, after which the older
    // entry is again the newest one of 5 January.
    EXPECT_TRUE(db_insert_multisex("2014-01-06", "it's ok", 1, 1, 0, 0, 1, second));
    EXPECT_EQ(db_count_multisex("2014-01-05"), first);
    auto rows = db().query("SELECT * FROM multisex WHERE id = ?", {second});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["day"], "2014-01-06");
    EXPECT_EQ(rows[0]["comment"], "it's ok");
    EXPECT_EQ(rows[0]["protected"], "1");
    EXPECT_EQ(rows[0]["orgasm"], "1");
    EXPECT_EQ(rows[0]["length"], "0");
    EXPECT_EQ(rows[0]["userid"], "1");
    // Without a day the row keeps its day.
    EXPECT_TRUE(db_insert_multisex("", "later", 0, 0, 0, 0, 1, second));
    rows = db().query("SELECT day, comment FROM multisex WHERE id = ?", {second});
    EXPECT_EQ(rows[0]["day"], "2014-01-06");
    EXPECT_EQ(rows[0]["comment"], "later");
    // The delete needs both the day and the id.
    EXPECT_TRUE(db_deletemultisex("2014-01-05", second));
    // The delete with the wrong day returned true but removed nothing; the entry is still found
    // under its own day.
    EXPECT_EQ(db_count_multisex("2014-01-06"), second);
    EXPECT_TRUE(db_deletemultisex("2014-01-06", second));
    EXPECT_EQ(db_count_multisex("2014-01-06"), 0);
}

TEST_F(DbTest, PreferenceReadWithNumberOrTextUserIdFindsTheSameRow) {
    EXPECT_TRUE(db_insertpref(0, "!lb!", "123"));
    EXPECT_EQ(db_getvaluepref(0, "!lb!", ""), "123");
    EXPECT_EQ(db_getvaluepref("0", "!lb!", ""), "123");
    // Writes with the id as text what was first written with a number. If the two forms were bound
    // differently, the columns without a type would treat 0 and '0' as different users, and a
    // second row would appear.
    EXPECT_TRUE(db_insertpref("0", "!lb!", "456"));
    EXPECT_EQ(db_getvaluepref(0, "!lb!", ""), "456");
    EXPECT_EQ(count("SELECT count(*) FROM prefs WHERE pref = '!lb!'"), 1);
}

TEST_F(DbTest, CleanDeletesEveryDayEntryOfEveryUser) {
    EXPECT_TRUE(db_insert("2014-01-01", "!sp!", ""));
    prefs().actuserid = "2";
    EXPECT_TRUE(db_insert("2014-01-01", "!sp!", ""));
    EXPECT_TRUE(cleandb());
    EXPECT_EQ(count("SELECT count(*) FROM data"), 0);
    // Cleaning empties the day entries but leaves the preferences, so the stored active user is
    // still 1. The 2 set above was in memory alone.
    EXPECT_EQ(db_getactualuserid(), "1");
}

TEST_F(DbTest, ScreensQueryThroughTheConnectionWithBoundValues) {
    EXPECT_TRUE(db_insert_multisex("2014-01-05", "a", 1, 0, 0, 0));
    EXPECT_TRUE(db_insert_multisex("2014-01-05", "b", 0, 1, 0, 0));
    // The active user's id is already text and matches the stored form. Without ORDER BY the order
    // of the two rows would not be guaranteed.
    auto rows = db().query("SELECT * FROM multisex WHERE userid = ? AND day = ? ORDER BY id",
                           {prefs().actuserid, "2014-01-05"});
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]["comment"], "a");
    EXPECT_EQ(rows[1]["orgasm"], "1");
    // A statement that does not compile gives an empty result, not a crash.
    EXPECT_TRUE(db().query("SELEKT nothing").empty());
}

// --- A damaged database file ---------------------------------------------

class DamagedDbTest : public testsupport::CoreFixture {};

TEST_F(DamagedDbTest, AFileThatIsNotADatabaseIsKeptAsideAndReplaced) {
    // Does not begin with the SQLite file header, so it can be recognised as no database at all.
    const std::string junk = "These are my notes, not a database.\n" + std::string(5000, 'x');
    write_file(db_path(), junk);
    // SQLite ties a journal to its database by name. Left in place, this one would be taken to
    // belong to the new file, so it has to move along with the old one.
    write_file(db_path() + "-journal", "stale journal");
    open_database();

    auto aside = damaged_files_in(documents());
    ASSERT_EQ(aside.size(), 2u);
    // The moved file keeps its content to the byte, and the journal gets the same new name plus
    // its suffix, so the pair still belongs together.
    EXPECT_TRUE(aside[0].rfind("pelun-damaged-", 0) == 0) << aside[0];
    EXPECT_EQ(read_file(documents() + "/" + aside[0]), junk);
    EXPECT_EQ(aside[1], aside[0] + "-journal");
    EXPECT_FALSE(fs::exists(db_path() + "-journal"));

    // A fresh database with the default rows took its place.
    EXPECT_EQ(db_getactualuserid(), "1");
    EXPECT_EQ(db_getusername(1), "Default User");
    EXPECT_TRUE(db_insert("2014-01-01", "!sp!", ""));
    EXPECT_EQ(db_ifset("2014-01-01", "!sp!"), 1);

    // The user is told once.
    auto notice = take_damaged_database_notice();
    ASSERT_TRUE(notice.has_value());
    EXPECT_TRUE(notice->moved);
    EXPECT_EQ(notice->original, db_path());
    EXPECT_EQ(notice->moved_to, documents() + "/" + aside[0]);
    // Taking the notice also clears it, so a second call has nothing to report.
    EXPECT_FALSE(take_damaged_database_notice().has_value());
}

TEST_F(DamagedDbTest, ADatabaseWithDamagedPagesIsKeptAsideAndReplaced) {
    open_database();
    // One transaction around the 2000 inserts avoids a separate commit for each. With 200
    // characters in each value the file grows to over 400,000 bytes, so the range overwritten
    // below lies well inside it.
    db().exec("BEGIN");
    for (int i = 0; i < 2000; ++i)
        EXPECT_TRUE(db_insert("2014-01-01", "!no!" + std::to_string(i), std::string(200, 'n')));
    db().exec("COMMIT");
    store().db.close();
    std::string bytes = read_file(db_path());
    ASSERT_GT(bytes.size(), 40000u);
    // Overwrite pages in the middle of the file with garbage.
    for (std::size_t i = 8192; i < 40000; ++i)
        bytes[i] = static_cast<char>((i * 7) & 0xff);
    // The first 8192 bytes are untouched, so the header still looks right; the damage has to be
    // found by checking the content of the pages.
    write_file(db_path(), bytes);
    // Drops what the first opening left in memory, so that the next one acts like a new start of
    // the app. The log is then given a function that discards its messages.
    core::reset_for_tests();
    testsupport::shell_link_stub().install();
    core::globals().log = [](const std::string&) {};

    open_database();
    auto aside = damaged_files_in(documents());
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(read_file(documents() + "/" + aside[0]), bytes);
    EXPECT_EQ(db_getactualuserid(), "1");
    // The entry is gone from the diary in use, because that is a new file and not a partly
    // repaired old one. The old bytes remain in the file set aside.
    EXPECT_EQ(db_ifset("2014-01-01", "!no!5"), 0);
    EXPECT_TRUE(take_damaged_database_notice().has_value());
}

// A diary found sound at the end of a run is opened again without a check
// only while it is byte for byte the same: damage done while the app was
// closed is still found, and so is damage found by the check at the end.
TEST_F(DamagedDbTest, ADiaryNotedSoundAtTheEndIsCheckedAgainWhenItChanged) {
    struct Case {
        const char* name;
        bool damaged_before_the_end, damaged_after_the_end, kept_aside;
    };
    // The first case changes nothing and must keep its diary. In the second the file no longer
    // matches what was noted at the end; in the third the check at the end must itself notice the
    // damage and not note the diary as sound.
    const Case cases[] = {
        {"left as it was", false, false, false},
        {"damaged while the app was closed", false, true, true},
        {"damaged before the end", true, false, true},
    };
    // Overwrites the same range as the test above and spares the header. The connection must be
    // closed first, or SQLite could still answer from pages it holds in memory.
    auto damage = [this] {
        std::string bytes = read_file(db_path());
        for (std::size_t i = 8192; i < 40000; ++i)
            bytes[i] = static_cast<char>((i * 7) & 0xff);
        write_file(db_path(), bytes);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one folder, so the diary and the files set aside by the case before are
        // removed; the number of damaged files is compared exactly below.
        fs::remove(db_path());
        for (const auto& name : damaged_files_in(documents()))
            fs::remove(documents() + "/" + name);
        core::reset_for_tests();
        core::globals().log = [](const std::string&) {};
        open_database();
        db().exec("BEGIN");
        for (int i = 0; i < 2000; ++i)
            EXPECT_TRUE(db_insert("2014-01-01", "!no!" + std::to_string(i), std::string(200, 'n')));
        db().exec("COMMIT");
        if (c.damaged_before_the_end) {
            // Opened past the check, as a file damaged while the app runs.
            store().db.close();
            damage();
            ASSERT_TRUE(store().db.open(db_path()));
        }
        // Has to come before the close, while the diary is still open, as at the end of a run.
        note_sound_diary();
        store().db.close();
        if (c.damaged_after_the_end)
            damage();
        // Together with the close above this stands for leaving the app; the next open_database is
        // the following start.
        core::reset_for_tests();
        core::globals().log = [](const std::string&) {};

        open_database();
        EXPECT_EQ(damaged_files_in(documents()).size(), c.kept_aside ? 1u : 0u);
        EXPECT_EQ(take_damaged_database_notice().has_value(), c.kept_aside);
        // A diary set aside is replaced by an empty one, so the entry is missing exactly in the
        // cases where the file was moved.
        EXPECT_EQ(db_ifset("2014-01-01", "!no!5"), c.kept_aside ? 0 : 1);
    }
}

TEST_F(DamagedDbTest, TwoDamagedFilesInTheSameSecondKeepDistinctNames) {
    // Two different fillings, so that it can be told afterwards which file is which. The second
    // opening follows at once, so a name made from the time alone could come out the same twice.
    write_file(db_path(), std::string(4096, 'a'));
    open_database();
    store().db.close();
    write_file(db_path(), std::string(4096, 'b'));
    open_database();
    auto aside = damaged_files_in(documents());
    ASSERT_EQ(aside.size(), 2u);
    std::string contents = read_file(documents() + "/" + aside[0]) + read_file(documents() + "/" + aside[1]);
    // Each filling is still there in full, 4096 characters, so neither file was written over the
    // other.
    EXPECT_EQ(std::count(contents.begin(), contents.end(), 'a'), 4096);
    EXPECT_EQ(std::count(contents.begin(), contents.end(), 'b'), 4096);
}

TEST_F(DamagedDbTest, AnEmptyFileOrASoundDatabaseIsNotDamaged) {
    // SQLite takes a file of zero bytes as a new, empty database. The tables and default rows are
    // therefore made in it, and nothing is moved or reported.
    write_file(db_path(), "");
    open_database();
    EXPECT_TRUE(damaged_files_in(documents()).empty());
    EXPECT_FALSE(take_damaged_database_notice().has_value());
    EXPECT_EQ(db_getactualuserid(), "1");
    EXPECT_TRUE(db_insert("2014-01-01", "!sp!", ""));
    store().db.close();
    // The second opening meets a file with tables and an entry; it must pass the check and keep
    // the row.
    open_database();
    EXPECT_TRUE(damaged_files_in(documents()).empty());
    EXPECT_EQ(db_ifset("2014-01-01", "!sp!"), 1);
}

TEST_F(DamagedDbTest, AnUnreachableDatabaseLeavesEveryOperationHarmless) {
    // A folder where the file should be: it cannot be opened, and it is not
    // damage either, so nothing is moved.
    fs::create_directory(db_path());
    open_database();
    // With no connection, writes return false and reads give their fallback or empty text, so
    // callers need not ask first whether the database is open.
    EXPECT_FALSE(store().db.is_open());
    EXPECT_FALSE(take_damaged_database_notice().has_value());
    EXPECT_FALSE(db_insert("2014-01-01", "!sp!", ""));
    EXPECT_EQ(db_getvalue("2014-01-01", "!sp!", "fallback"), "fallback");
    EXPECT_EQ(db_getactualuserid(), "");
    EXPECT_TRUE(fs::is_directory(db_path()));
}
