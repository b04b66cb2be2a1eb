/*
 * The connection's kept statements, on a real SQLite file: a statement used
 * again starts from fresh bindings, survives a change of the table it reads,
 * is given up with the connection, and a statement in use further up is not
 * reused under it.
 */
#include "core/sqlite.h"
#include "support/core_fixture.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

namespace {

class KeptStatementTest : public testsupport::CoreFixture {
  protected:
    void SetUp() override {
        CoreFixture::SetUp();
        path = documents() + "/kept.db";
        ASSERT_TRUE(db.open(path));
        ASSERT_TRUE(db.exec("CREATE TABLE t (k, v)"));
    }
    std::string path;
    core::sql::Connection db;
};

TEST_F(KeptStatementTest, AStatementUsedAgainStartsFromFreshBindings) {
    const std::string insert = "INSERT INTO t (k, v) VALUES (?, ?)";
    const std::string read = "SELECT v FROM t WHERE k = ?";
    struct Case {
        const char* key;
        const char* value;
    };
    const Case cases[] = {{"a", "1"}, {"b", "it's \"quoted\""}, {"c", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        ASSERT_TRUE(db.run(insert, {c.key, c.value}));
        EXPECT_EQ(db.scalar(read, {c.key}), std::optional<std::string>(c.value));
    }
    // Fewer parameters than last time: the one left out is NULL, not the old value.
    EXPECT_TRUE(db.run(insert, {"d"}));
    EXPECT_EQ(db.scalar(read, {"d"}), std::nullopt);
    EXPECT_EQ(db.query("SELECT k FROM t ORDER BY k").size(), 4u);
    EXPECT_EQ(db.query("SELECT k FROM t ORDER BY k").size(), 4u);
}

TEST_F(KeptStatementTest, AKeptStatementFollowsAChangedTable) {
    ASSERT_TRUE(db.run("INSERT INTO t (k, v) VALUES (?, ?)", {"a", "1"}));
    EXPECT_EQ(db.scalar("SELECT count(*) FROM t"), std::optional<std::string>("1"));
    ASSERT_TRUE(db.exec("DROP TABLE t"));
    EXPECT_EQ(db.scalar("SELECT count(*) FROM t"), std::nullopt) << "no table, no answer";
    ASSERT_TRUE(db.exec("CREATE TABLE t (k, v, w)"));
    ASSERT_TRUE(db.run("INSERT INTO t (k, v, w) VALUES (?, ?, ?)", {"a", "1", "x"}));
    ASSERT_TRUE(db.run("INSERT INTO t (k, v, w) VALUES (?, ?, ?)", {"b", "2", "y"}));
    EXPECT_EQ(db.scalar("SELECT count(*) FROM t"), std::optional<std::string>("2"));
}

TEST_F(KeptStatementTest, SQLThatDoesNotCompileIsNotKept) {
    EXPECT_FALSE(db.run("INSERT INTO nowhere VALUES (?)", {"a"}));
    ASSERT_TRUE(db.exec("CREATE TABLE nowhere (k)"));
    EXPECT_TRUE(db.run("INSERT INTO nowhere VALUES (?)", {"a"}));
    EXPECT_EQ(db.scalar("SELECT k FROM nowhere"), std::optional<std::string>("a"));
}

TEST_F(KeptStatementTest, ManyDistinctStatementsAndAReopenedFile) {
    for (int i = 0; i < 300; ++i)
        ASSERT_TRUE(
            db.run("INSERT INTO t (k, v) VALUES (?, '" + std::to_string(i) + "')", {std::to_string(i)}));
    EXPECT_EQ(db.scalar("SELECT v FROM t WHERE k = ?", {"299"}), std::optional<std::string>("299"));
    // Closing gives up every kept statement, so the file can be removed and
    // made anew.
    db.close();
    ASSERT_EQ(std::remove(path.c_str()), 0);
    ASSERT_TRUE(db.open(path));
    EXPECT_EQ(db.scalar("SELECT count(*) FROM t"), std::nullopt);
    ASSERT_TRUE(db.exec("CREATE TABLE t (k, v)"));
    EXPECT_EQ(db.scalar("SELECT count(*) FROM t"), std::optional<std::string>("0"));
}

TEST_F(KeptStatementTest, AStatementInUseIsNotReusedUnderIt) {
    for (const char* k : {"a", "b", "c"})
        ASSERT_TRUE(db.run("INSERT INTO t (k, v) VALUES (?, ?)", {k, k}));
    const std::string read = "SELECT k FROM t ORDER BY k";
    // The first use keeps the statement; a caller that prepares the same SQL
    // itself and steps it meanwhile does not disturb it.
    EXPECT_EQ(db.query(read).size(), 3u);
    core::sql::Statement outer = db.prepare(read);
    ASSERT_TRUE(outer.step());
    EXPECT_EQ(db.query(read).size(), 3u);
    EXPECT_EQ(outer.text(0), "a");
    ASSERT_TRUE(outer.step());
    EXPECT_EQ(outer.text(0), "b");
}

} // namespace

TEST_F(KeptStatementTest, AFailedWriteIsRememberedThroughTheReadsAfterIt) {
    // A screen reads before it tells the user why her entry was not saved:
    // the reason of the refused write must still be there.
    ASSERT_TRUE(db.exec("PRAGMA query_only = 1"));
    EXPECT_FALSE(db.run("INSERT INTO t (k, v) VALUES (?, ?)", {"a", "1"}));
    EXPECT_FALSE(db.scalar("SELECT v FROM t WHERE k = ?", {"a"}).has_value());
    EXPECT_EQ(db.last_write_failure_code(), SQLITE_READONLY);
    ASSERT_TRUE(db.exec("PRAGMA query_only = 0"));
    EXPECT_TRUE(db.run("INSERT INTO t (k, v) VALUES (?, ?)", {"a", "1"}));
}
