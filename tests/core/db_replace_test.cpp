/*
 * Making the database anew (newdb with "1"): the new file takes the old
 * one's place with its defaults, leaves no file of its own beside it, and
 * in a folder where the old file cannot be replaced the old diary stays as
 * it was, open and usable, and the call says so.
 */
#include "core/db.h"
#include "core/state.h"
#include "support/core_fixture.h"
#include "support/protected_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

class DbReplaceTest : public testsupport::CoreFixture {
  protected:
    void SetUp() override {
        CoreFixture::SetUp();
        open_database();
        EXPECT_TRUE(core::db_insert("2026-01-06", "!sp!", ""));
        EXPECT_TRUE(core::db_insertUser("Maria"));
        EXPECT_TRUE(core::db_insertpref(0, "!pw!", "1234"));
    }
    std::string bytes() {
        std::ifstream in(db_path(), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
};

} // namespace

TEST_F(DbReplaceTest, TheNewDatabaseTakesThePlaceOfTheOld) {
    struct Case {
        const char* name;
        const char* no_defaults;
        std::vector<std::string> users;
        std::vector<std::string> prefs;
    };
    const Case cases[] = {
        {"with the defaults", "", {"id=1|username=Default User|other="}, {"id=1|userid=0|pref=!au!|value=1"}},
        {"without them", "yes", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(core::db_insert("2026-01-07", "!no!", "x"));
        EXPECT_TRUE(core::newdb("1", c.no_defaults));
        EXPECT_TRUE(core::db().is_open());
        EXPECT_TRUE(dump_table("data").empty());
        EXPECT_TRUE(dump_table("multisex").empty());
        EXPECT_EQ(dump_table("users"), c.users);
        EXPECT_EQ(dump_table("prefs"), c.prefs);
        EXPECT_FALSE(fs::exists(db_path() + "-new"));
        EXPECT_FALSE(fs::exists(db_path() + "-journal"));
        // The new file is the one in use: a write reaches it.
        EXPECT_TRUE(core::db_insertpref(0, "!fs!", "0"));
        EXPECT_EQ(core::db_getvaluepref(0, "!fs!", ""), "0");
    }
}

TEST_F(DbReplaceTest, AFileThatCannotBeReplacedStaysAsItWas) {
    const std::string before = bytes();
    test_support::ProtectedFolder guard(documents());
    if (!guard.active())
        GTEST_SKIP() << "the documents folder cannot be protected here";
    EXPECT_FALSE(core::newdb("1"));
    EXPECT_TRUE(core::db().is_open());
    EXPECT_EQ(core::db_getusername("2"), "Maria");
    EXPECT_EQ(core::db_getvalue("2026-01-06", "!sp!", "(none)"), "");
    EXPECT_EQ(core::db_getvaluepref(0, "!pw!", ""), "1234");
    guard.release();
    EXPECT_EQ(bytes(), before);
    EXPECT_FALSE(fs::exists(db_path() + "-new"));
    // Afterwards the diary takes writes as before.
    EXPECT_TRUE(core::db_insert("2026-01-07", "!no!", "x"));
    EXPECT_EQ(core::db_getvalue("2026-01-07", "!no!", ""), "x");
}
