/*
 * Tests of the backup file: the writer's exact bytes against a golden file,
 * the escaping, the research form without private data, the validation of
 * incoming files and the restore, including the restores that must leave
 * the old diary in place (damaged files, a full disk).
 */
#include "backup_fixture.h"

#include "core/cycle.h"
#include "core/text.h"
#include "support/file_size_limit.h"
#include "support/host_stubs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace backuptest {
namespace {

// Holds a markup sign, an ampersand, double quotes, a line break, an apostrophe and a tab, so one
// note takes the golden file and the restore through the different ways a character is written.
const std::string kNote = "a<b & \"c\"\nit's\tok";

// The text with the first occurrence of from replaced.
std::string replace_text(std::string text, const std::string& from, const std::string& to) {
    // A text without the pattern comes back unchanged. A pattern must therefore match the writer's
    // output to the letter, blanks and line breaks included, or the case would test the good file
    // instead of a damaged one.
    const std::size_t p = text.find(from);
    if (p != std::string::npos)
        text.replace(p, from.size(), to);
    return text;
}

// Opened in binary mode so that no line end is translated before the byte comparison. A file that
// cannot be opened reads as empty text, which the comparison then reports as a difference.
std::string golden(const std::string& name) {
    std::ifstream in(std::string(PELUN_SOURCE_DIR) + "/tests/backup/golden/" + name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The restore tests share one path: write_imported or backup_as_imported puts a file in place as
// imported.xml, check_imported judges it and create_newdb replaces the database with it. The last
// step works only on a file that has just passed the check, which is why the tests assert the
// check first.
class BackupFileTest : public BackupFixture {
  protected:
    // The small diary of the golden file.
    void fill_small_diary() {
        // The golden file depends on these rows, their order and the ids they get. Other tests
        // search the written backup for the same days, kinds and keys, so a change here means
        // changing the golden file and those patterns as well.
        EXPECT_TRUE(core::db_insertpref(0, "!pw!", "1234"));
        EXPECT_TRUE(core::db_insertpref(1, "!cl!", 28));
        EXPECT_TRUE(core::db_insertUser("Zo\xC3\xA9"));
        EXPECT_TRUE(core::db_insert("2014-01-02", "!sp!", ""));
        EXPECT_TRUE(core::db_insert("2014-01-03", "!no!", kNote));
        EXPECT_TRUE(core::db_insert("2014-01-03", "!ba!", "97.88"));
        EXPECT_TRUE(core::db_insert_multisex("2014-01-03", "Caf\xC3\xA9 > home", 1, 0, 0, 0));
    }
    std::string pref(const std::string& user, const std::string& key) {
        return core::db_getvaluepref(user, key, "<none>");
    }
};

TEST_F(BackupFileTest, WritesTheGoldenFileByteForByte) {
    fill_small_diary();
    ASSERT_TRUE(backup::wzbackup().create_dbxml());
    EXPECT_EQ(read_documents_file("pelunbackup_email.pel"), golden("small.pel"));
    // The time of the write is kept twice, in the globals and as the preference !lbafile! of user
    // 0. It can be compared with a fixed text because the test's clock does not follow real time.
    EXPECT_EQ(core::backup_globals().lastcreate_dbxml, "2014-01-01 09:05:00");
    EXPECT_EQ(pref("0", "!lbafile!"), "2014-01-01 09:05:00");
    EXPECT_EQ(core::store().anychangebeforeautobackup, 1);
}

TEST_F(BackupFileTest, EmptyTablesGiveEmptySectionsAndSuchAFileIsRefused) {
    // The rows are deleted by SQL, the user among them, which gives a state that ordinary use of
    // the diary does not start from. The sections must still be written, with nothing between
    // their tags.
    core::db().exec("DELETE FROM data");
    core::db().exec("DELETE FROM users");
    core::db().exec("DELETE FROM multisex");
    core::db().exec("DELETE FROM prefs");
    const std::string text = backup_as_imported();
    EXPECT_NE(text.find("<data>\n</data>\n\n\n<msex>\n</msex>\n\n\n<prefs>\n"), std::string::npos);
    EXPECT_NE(text.find("<user>\n</user>\n\n\n<end>"), std::string::npos);
    // The table was emptied above, yet the row is in the file: create_dbxml stores the time of the
    // backup before it writes out the preferences. A restored diary therefore knows when its
    // backup was made.
    EXPECT_NE(text.find("<pref>!lbafile!</pref>"), std::string::npos);
    // A diary without a user cannot be used: restoring it would leave no one
    // to record for. The diary in place stays.
    EXPECT_TRUE(core::newdb());
    fill_small_diary();
    // Taken from a filled diary, so that a refused restore that had emptied the tables would be
    // noticed.
    const auto before = all_rows();
    EXPECT_EQ(backup::wzbackup().check_imported(), 0);
    EXPECT_FALSE(backup::wzbackup().create_newdb());
    EXPECT_EQ(all_rows(), before);
}

TEST_F(BackupFileTest, OnlyAFileWithItsUsersAndReadableRowsPasses) {
    const std::string user = "<user><id>1</id><username>Ann</username><other></other></user>";
    // The active user is the preference !au! of user 0, and its value must be the id of a user in
    // the same file. The cases below break this link in several ways.
    const std::string au = "<id>1</id><userid>0</userid><pref>!au!</pref><value>1</value>";
    // Each case carries a valid end mark; without it a file would be refused for that reason and
    // the case would prove nothing about its rows.
    const std::string end = "<end><close>OK</close></end>";
    auto file = [&](const std::string& body) { return "<pelunbackup>" + body + end + "</pelunbackup>"; };
    // The row comes without an id, so that each case can put its own in front or leave it out.
    const std::string row = "<userid>1</userid><day>2014-04-01</day><kind>!sp!</kind><value></value>";
    struct Case {
        const char* name;
        std::string text;
        int expected;
    };
    // Ids must be whole, not negative and unique within their table, while two tables may use the
    // same one. A row without an id keeps the one before it: in id 2, row, row, the second row is
    // 2 again and counts as a repeat. The doubled user section fails likewise, since user 1 comes
    // twice.
    const Case cases[] = {
        {"user and active user", file("<prefs>" + au + "</prefs>" + user), 1},
        {"only the end mark", file(""), 0},
        {"rows but no user", file("<data><id>1</id>" + row + "</data><prefs>" + au + "</prefs>"), 0},
        {"no active user", file(user), 0},
        {"the active user is not among the users",
         file("<prefs><id>1</id><userid>0</userid><pref>!au!</pref><value>2</value></prefs>" + user), 0},
        {"the active user is not a number",
         file("<prefs><id>1</id><userid>0</userid><pref>!au!</pref><value>x</value></prefs>" + user), 0},
        {"an active user of another user's preferences",
         file("<prefs><id>1</id><userid>1</userid><pref>!au!</pref><value>1</value></prefs>" + user), 0},
        {"an id that is not a whole number",
         file("<data><id>x</id>" + row + "</data><prefs>" + au + "</prefs>" + user), 0},
        {"a fractional id", file("<data><id>3.5</id>" + row + "</data><prefs>" + au + "</prefs>" + user), 0},
        {"a negative id", file("<data><id>-3</id>" + row + "</data><prefs>" + au + "</prefs>" + user), 0},
        {"an id used twice",
         file("<data><id>2</id>" + row + "<id>2</id>" + row + "</data><prefs>" + au + "</prefs>" + user), 0},
        {"a row without its own id takes the one before",
         file("<data><id>2</id>" + row + row + "</data><prefs>" + au + "</prefs>" + user), 0},
        {"a row without any id", file("<data>" + row + "</data><prefs>" + au + "</prefs>" + user), 0},
        {"the same id in two tables",
         file("<data><id>1</id>" + row + "</data><prefs>" + au + "</prefs>" + user), 1},
        {"a user section twice", file("<prefs>" + au + "</prefs>" + user + user), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An accepted case replaces the diary with Ann's, so every case starts again from a new
        // database.
        EXPECT_TRUE(core::newdb("1"));
        fill_small_diary();
        const auto before = all_rows();
        write_imported(c.text);
        EXPECT_EQ(backup::wzbackup().check_imported(), c.expected);
        // The restore must agree with the check: it succeeds exactly in the cases that passed.
        EXPECT_EQ(backup::wzbackup().create_newdb(), c.expected == 1);
        if (c.expected == 0) {
            // A refused file leaves every row as it was; an accepted one gives user 1 the name
            // from the file.
            EXPECT_EQ(all_rows(), before);
        } else {
            EXPECT_EQ(core::db_getusername(1), "Ann");
        }
    }
}

TEST_F(BackupFileTest, EscapedFieldsAreReadBackByteForByte) {
    struct Case {
        const char* name;
        std::string text;
        std::string written;
        std::string read;
    };
    // Bytes outside ASCII are written one reference per byte, so the two bytes of an accented
    // letter become &#xC3;&#xA9;. A field of blanks alone is written as references, blanks beside
    // a word are not. Up to three quotes in a row become &quot;; a run of four or more becomes
    // &#x22;, because the reader takes groups of four of the other form out of notes.
    const Case cases[] = {
        {"markup", "a<b & \"c\"", "a&lt;b &amp; &quot;c&quot;", "a<b & \"c\""},
        {"apostrophe", "it's", "it's", "it's"},
        {"line break", "one\ntwo", "one&#xA;two", "one\ntwo"},
        {"carriage return", "one\r\ntwo", "one&#xD;&#xA;two", "one\r\ntwo"},
        {"accent", "\xC3\xA9", "&#xC3;&#xA9;", "\xC3\xA9"},
        {"low byte", std::string("a\x01z"), "a&#x1;z", std::string("a\x01z")},
        {"blanks only", " \t ", "&#x20;&#x9;&#x20;", " \t "},
        {"one blank", " ", "&#x20;", " "},
        {"blanks around a word", "  a\t", "  a\t", "  a\t"},
        {"four quotes in a row", "He said \"\"\"\"hi\"\"\"\" twice",
         "He said &#x22;&#x22;&#x22;&#x22;hi&#x22;&#x22;&#x22;&#x22; twice",
         "He said \"\"\"\"hi\"\"\"\" twice"},
        {"three and five quotes", "a\"\"\"b\"\"\"\"\"c",
         "a&quot;&quot;&quot;b&#x22;&#x22;&#x22;&#x22;&#x22;c", "a\"\"\"b\"\"\"\"\"c"},
        {"entity text", "&amp;", "&amp;amp;", "&amp;"},
        {"reference text", "&#x41;", "&amp;#x41;", "&#x41;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one database, and the restore of the case before has left its rows in
        // it. Clearing both tables leaves just this case's note and user to be found.
        core::db().exec("DELETE FROM data");
        core::db().exec("DELETE FROM users");
        EXPECT_TRUE(core::db_insert("2014-02-01", "!no!", c.text));
        // Inserted by SQL so that the user has a known id, 7. It is made the active user next,
        // since a file whose active user is not in its user section does not pass the check.
        core::db().run("INSERT INTO users (id, username, other) VALUES (?, ?, ?)", {"7", c.text, ""});
        EXPECT_TRUE(core::db_setactualuserid(7));
        EXPECT_TRUE(core::db_insertpref(1, "!xx!", c.text));
        const std::string file = backup_as_imported();
        // The pattern includes the indentation, both tags and the line end, so it matches a whole
        // field. A value with anything extra before or after it would not be found.
        EXPECT_NE(file.find("  <value>" + c.written + "</value>\n"), std::string::npos);
        EXPECT_NE(file.find("  <username>" + c.written + "</username>\n"), std::string::npos);
        ASSERT_EQ(backup::wzbackup().check_imported(), 1);
        ASSERT_TRUE(backup::wzbackup().create_newdb());
        EXPECT_EQ(core::db_getvalue("2014-02-01", "!no!", "<none>"), c.read);
        EXPECT_EQ(core::db_getusername("7"), c.read);
        EXPECT_EQ(pref("1", "!xx!"), c.read);
    }
}

TEST_F(BackupFileTest, TheFileIsPlainAscii) {
    fill_small_diary();
    // The length 8 is given because the text starts with a zero byte, where a plain C string would
    // end: four bytes written as escapes, then a blank and three letters.
    EXPECT_TRUE(core::db_insert("2014-02-01", "!no!", std::string("\x00\xff\x7f\x80 end", 8)));
    ASSERT_TRUE(backup::wzbackup().create_dbxml());
    // Read as unsigned char, so that a byte such as 0xff compares as 255 and not as a negative
    // number.
    for (unsigned char c : read_documents_file("pelunbackup_email.pel")) {
        ASSERT_TRUE(c == '\n' || c == '\t' || (c >= 0x20 && c < 0x7f)) << int(c);
    }
}

TEST_F(BackupFileTest, ResearchFormLeavesOutWhatNamesOrWasWrittenByTheUser) {
    fill_small_diary();
    // These keys are in the full backup but not in the research form. The two keys of the next
    // loop are kept apart from them because no form of the backup carries them.
    const char* account_keys[] = {"!pelbem!", "!pelbid!", "!empw!", "!dbem!", "!dbid!", "!dbnn!", "!subsc!"};
    // The values begin with "secret", so the one search for that word further down covers all of
    // them, whatever field a value might turn up in.
    for (const char* key : account_keys)
        EXPECT_TRUE(core::db_insertpref(0, key, std::string("secret") + key));
    for (const char* key : {"!dbpw!", "!dbtok!"})
        EXPECT_TRUE(core::db_insertpref(0, key, std::string("secret") + key));
    // These rows belong to a second user: the research form has to drop private keys for every
    // user, not just for the active one or for user 0.
    EXPECT_TRUE(core::db_insertpref(2, "!pw!", "per-user"));
    EXPECT_TRUE(core::db_insertpref(2, "!syn5!", "secret own symptom"));
    EXPECT_TRUE(core::db_insertpref(0, "!rnd_id!", "secret-installation-id"));
    // The full backup carries all of it, so that a restore brings it back.
    ASSERT_TRUE(backup::wzbackup().create_dbxml());
    const std::string full = read_documents_file("pelunbackup_email.pel");
    for (const char* key : account_keys) {
        SCOPED_TRACE(key);
        EXPECT_NE(full.find(std::string("<pref>") + key + "</pref>"), std::string::npos);
    }
    for (const char* kept :
         {"<pref>!syn5!</pref>", "<comment>Caf&#xC3;&#xA9; &gt; home", "<username>Zo&#xC3;&#xA9;</username>",
          "<value>secret-installation-id</value>"}) {
        SCOPED_TRACE(kept);
        EXPECT_NE(full.find(kept), std::string::npos);
    }
    // The caller's id takes the place of the installation id in the written file only. The stored
    // preference stays as it is, since the later backup without an id carries the device's own
    // again.
    const std::string id = "5e0c1d2a-7b3f-4c61-9d8e-0f1a2b3c4d5e";
    ASSERT_TRUE(backup::wzbackup().create_dbxml("noprivatedata", id));
    const std::string text = read_documents_file("pelunbackup_email.pel");
    // Both the keys and the contents are searched for. "Caf" and the escaped name would show a
    // comment or a user name that was left in, and "Default User" shows that the first user's name
    // is replaced too.
    for (const char* gone :
         {"<kind>!no!</kind>", "<pref>!pelbem!</pref>", "<pref>!pelbid!</pref>", "<pref>!pw!</pref>",
          "<pref>!empw!</pref>", "<pref>!dbem!</pref>", "<pref>!dbid!</pref>", "<pref>!dbnn!</pref>",
          "<pref>!dbpw!</pref>", "<pref>!dbtok!</pref>", "<pref>!subsc!</pref>", "<pref>!syn5!</pref>",
          "secret", "Caf", "Zo&#xC3;&#xA9;", "Default User"}) {
        SCOPED_TRACE(gone);
        EXPECT_EQ(text.find(gone), std::string::npos);
    }
    // What remains is still usable as data: the intercourse row keeps its protected flag but loses
    // its comment, and users are named by their id, so user 2 becomes "User 2".
    for (const std::string& kept :
         {std::string("<kind>!ba!</kind>"), std::string("<comment></comment>\n  <protected>1</protected>"),
          std::string("<id>1</id>\n  <username>User 1</username>"),
          std::string("<id>2</id>\n  <username>User 2</username>"), std::string("<pref>!lbafile!</pref>"),
          "<pref>!rnd_id!</pref>\n  <value>" + id + "</value>"}) {
        SCOPED_TRACE(kept);
        EXPECT_NE(text.find(kept), std::string::npos);
    }
    // Without an id of the caller's the row keeps the device's own.
    ASSERT_TRUE(backup::wzbackup().create_dbxml("noprivatedata"));
    EXPECT_NE(read_documents_file("pelunbackup_email.pel").find("<value>secret-installation-id</value>"),
              std::string::npos);
    // Any other mode writes the full backup.
    ASSERT_TRUE(backup::wzbackup().create_dbxml("something"));
    EXPECT_NE(read_documents_file("pelunbackup_email.pel").find("<kind>!no!</kind>"), std::string::npos);
}

TEST_F(BackupFileTest, NoBackupCarriesTheCommunityPasswordOrSignInToken) {
    fill_small_diary();
    // Each value contains its own key, so searching for the key alone finds a leak in either the
    // pref tag or the value.
    for (const char* key : {"!dbem!", "!dbpw!", "!dbtok!", "!dbid!", "!dbnn!"})
        EXPECT_TRUE(core::db_insertpref(0, key, std::string("value") + key));
    for (const char* mode : {"", "noprivatedata", "other"}) {
        SCOPED_TRACE(mode);
        ASSERT_TRUE(backup::wzbackup().create_dbxml(mode));
        const std::string text = read_documents_file("pelunbackup_email.pel");
        EXPECT_EQ(text.find("!dbpw!"), std::string::npos);
        EXPECT_EQ(text.find("!dbtok!"), std::string::npos);
        // The rest of the account travels in a backup (the user signs in
        // again elsewhere), but not in the anonymous research form.
        const bool research = std::string(mode) == "noprivatedata";
        // The comparison runs both ways: the key must be present in the full backups and absent
        // from the research form.
        for (const char* kept : {"<pref>!dbem!</pref>", "<pref>!dbid!</pref>", "<pref>!dbnn!</pref>"})
            EXPECT_EQ(text.find(kept) != std::string::npos, !research) << kept;
    }
}

// The only entry added is a note, which the research form leaves out, so the data section is
// empty. The file still passes the check, because that asks for a user and an active user and not
// for entries.
TEST_F(BackupFileTest, NotesOnlyStillGiveACompleteResearchFile) {
    EXPECT_TRUE(core::db_insert("2014-02-01", "!no!", "private"));
    ASSERT_TRUE(backup::wzbackup().create_dbxml("noprivatedata"));
    const std::string text = read_documents_file("pelunbackup_email.pel");
    EXPECT_NE(text.find("<data>\n</data>"), std::string::npos);
    write_imported(text);
    EXPECT_EQ(backup::wzbackup().check_imported(), 1);
}

TEST_F(BackupFileTest, ValidationOfIncomingFiles) {
    fill_small_diary();
    ASSERT_TRUE(backup::wzbackup().create_dbxml());
    const std::string good = read_documents_file("pelunbackup_email.pel");
    // Up to this position the file lacks its end mark, so whatever is cut off before it has to be
    // refused.
    const std::size_t end_at = good.find("<end>");
    struct Case {
        const char* name;
        std::string text;
        int expected;
    };
    // The check looks for an end element directly below the root whose child holds exactly "OK".
    // The names of the root and of that child do not matter, and text around the document is
    // skipped, as with the transfer header. "ok" in lower case or an end inside another section
    // fails.
    std::vector<Case> cases = {
        {"the file as written", good, 1},
        {"transfer header and trailer",
         "--boundary\r\nContent-Type: text/xml\r\n\r\n" + good + "\r\n--boundary--\r\n", 1},
        {"lower-case ok", replace_text(good, "<close>OK</close>", "<close>ok</close>"), 0},
        {"end without a child", replace_text(good, "   <close>OK</close>\n", ""), 0},
        {"end inside a section",
         replace_text(replace_text(good, "<end>\n   <close>OK</close>\n</end>\n", ""), "</user>",
                      "<end><close>OK</close></end></user>"),
         0},
        {"another root name",
         replace_text(replace_text(good, "<pelunbackup>", "<other>"), "</pelunbackup>", "</other>"), 1},
        {"sections only",
         "<x><prefs><id>1</id><userid>0</userid><pref>!au!</pref><value>1</value></prefs>"
         "<user><id>1</id><username>A</username><other></other></user><end><a>OK</a></end></x>",
         1},
        {"the end mark alone", "<x><end><a>OK</a></end></x>", 0},
        {"an html error page", "<html><body><h1>502 Bad Gateway</h1></body></html>", 0},
        {"closing tag that does not match", replace_text(good, "</data>", "</date>"), 0},
        {"server answer", "!already_i!", 0},
        {"empty", "", 0},
        {"binary", std::string("\x00\x01<\xff>", 5), 0},
    };
    // Tries the lengths 0, 97, 194 and so on up to the end mark. Each is the start of a good file,
    // as an interrupted download would leave it.
    for (std::size_t cut = 0; cut < end_at; cut += 97)
        cases.push_back({"cut short", good.substr(0, cut), 0});
    cases.push_back({"cut just before the end mark", good.substr(0, good.find("</close>")), 0});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cut files share one name, so the size in the trace tells which of them failed.
        SCOPED_TRACE(c.text.size());
        write_imported(c.text);
        EXPECT_EQ(backup::wzbackup().check_imported(), c.expected);
    }
    // Without a file the check must give 0 and not repeat an earlier result.
    ASSERT_TRUE(platform::remove_file("imported.xml", platform::Folder::Documents));
    EXPECT_EQ(backup::wzbackup().check_imported(), 0);
}

// The rows that make a diary usable: its one user, active.
const std::string kUserRows = "<prefs><id>1</id><userid>0</userid><pref>!au!</pref><value>1</value></prefs>"
                              "<user><id>1</id><username>Ann</username><other></other></user>";

// The date is set by the check alone, before any restore, so it is known while the user can still
// decline. The root is called "b" here, as its name plays no part.
TEST_F(BackupFileTest, ValidationSetsTheDateOfTheReadBackup) {
    write_imported("<b><bdate>2013-05-06 07:08:09</bdate>" + kUserRows + "<end><close>OK</close></end></b>");
    EXPECT_EQ(backup::wzbackup().check_imported(), 1);
    EXPECT_EQ(backup::state().lastreadbackup_date, "2013-05-06 07:08:09");
}

TEST_F(BackupFileTest, RestoreReplacesTheDatabaseByTheFile) {
    fill_small_diary();
    // Taken before the backup is written, so it does not contain the !lbafile! row that writing
    // the backup adds. That row is put into the expected list by hand below.
    const std::vector<std::string> before = all_rows();
    backup_as_imported();
    // Changes after the backup must all be gone after the restore.
    EXPECT_TRUE(core::db_insert("2014-03-01", "!sp!", ""));
    EXPECT_TRUE(core::db_insertUser("Later"));
    EXPECT_TRUE(core::db_insert_multisex("2014-03-01", "later", 0, 0, 0, 0));
    EXPECT_TRUE(core::db_insertpref(0, "!fst!", "1000"));
    // The changes before this one add or set rows. This one takes a row away, so the restore also
    // has to bring something back.
    core::db().exec("DELETE FROM prefs WHERE pref = '!cl!'");

    ASSERT_EQ(backup::wzbackup().check_imported(), 1);
    ASSERT_TRUE(backup::wzbackup().create_newdb());
    std::vector<std::string> after = all_rows();
    // The restore adds the first-start time, which the file did not hold.
    const std::string fst = "prefs:id=5|userid=0|pref=!fst!|value=" + core::number_text(kWriteTime - 5000000);
    // With no first-start time in the file, the restore sets one 5000000 before the test's time
    // and stores it under the next free id, 5. It is checked and then removed, so that the rest
    // can be compared with the diary as it was.
    auto it = std::find(after.begin(), after.end(), fst);
    ASSERT_NE(it, after.end());
    after.erase(it);
    std::vector<std::string> expected = before;
    // all_rows lists the users last, and this diary has two of them. Two places before the end is
    // therefore the end of the preferences, where !lbafile! with id 4 belongs.
    expected.insert(expected.begin() + static_cast<long>(expected.size()) - 2,
                    "prefs:id=4|userid=0|pref=!lbafile!|value=2014-01-01 09:05:00");
    EXPECT_EQ(after, expected);
    EXPECT_EQ(core::db_getvalue("2014-01-03", "!no!", ""), kNote);
    // Matching rows do not prove that the database file is sound inside, so SQLite checks its own
    // structure as well.
    EXPECT_EQ(core::db().scalar("PRAGMA integrity_check").value_or(""), "ok");
}

TEST_F(BackupFileTest, RestoreTakesTheFirstStartTimeFromTheFile) {
    EXPECT_TRUE(core::db_insertpref(0, "!fst!", "1234567"));
    backup_as_imported();
    std::vector<nlohmann::json> told;
    // Collects every announcement, so the comparison below also shows that the change is told once
    // and not repeated.
    testsupport::backup_host().on.firststarttime_changed = [&](const nlohmann::json& v) {
        told.push_back(v);
    };
    ASSERT_EQ(backup::wzbackup().check_imported(), 1);
    ASSERT_TRUE(backup::wzbackup().create_newdb());
    // The preference is text, but the global and the announcement carry it as a number.
    EXPECT_EQ(core::backup_globals().firststarttime, nlohmann::json(1234567.0));
    EXPECT_EQ(told, std::vector<nlohmann::json>{nlohmann::json(1234567.0)});
    // Since the file has the row, the restore must not add its own default beside it.
    EXPECT_EQ(core::db().scalar("SELECT count(*) FROM prefs WHERE pref = '!fst!'").value_or(""), "1");
}

TEST_F(BackupFileTest, QuotesComeBackAsWrittenAndFilesOfEarlierVersionsReadAsBefore) {
    // What this version writes comes back unchanged, in every field.
    const std::string said = "He said \"\"\"\"hi\"\"\"\" twice";
    // The same text goes into a note, a comment, a preference and a user name, because the reader
    // treats the first two differently from the others.
    EXPECT_TRUE(core::db_insert("2014-02-01", "!no!", said));
    EXPECT_TRUE(core::db_insert_multisex("2014-02-01", said, 0, 0, 0, 0));
    EXPECT_TRUE(core::db_insertpref(1, "!xx!", said));
    EXPECT_TRUE(core::db_renameUser(1, said));
    backup_as_imported();
    ASSERT_EQ(backup::wzbackup().check_imported(), 1);
    ASSERT_TRUE(backup::wzbackup().create_newdb());
    EXPECT_EQ(core::db_getvalue("2014-02-01", "!no!", ""), said);
    EXPECT_EQ(core::db().scalar("SELECT comment FROM multisex").value_or(""), said);
    EXPECT_EQ(pref("1", "!xx!"), said);
    EXPECT_EQ(core::db_getusername(1), said);

    // Earlier versions wrote every quote as "&quot;"; their notes and
    // comments lose each group of four, taken from the left, as they always
    // did, and so do quotes written as themselves. Names and preference
    // values keep them; quotes written as references are never groups.
    struct Case {
        const char* name;
        const char* written;
        const char* note; // read back as a note or a comment
        const char* kept; // read back as a name or a preference value
    };
    // In the first case the four quotes after "a" form a group and vanish; of the five after "b"
    // the first four go and one stays, giving ab"c. Groups are counted after "&quot;" has been
    // read, so a mixture of both spellings counts too. References never form a group, which is why
    // the writer uses them for long runs.
    const Case cases[] = {
        {"entities", "a&quot;&quot;&quot;&quot;b&quot;&quot;&quot;&quot;&quot;c", "ab\"c",
         "a\"\"\"\"b\"\"\"\"\"c"},
        {"quotes as themselves", "a\"\"\"\"b", "ab", "a\"\"\"\"b"},
        {"both mixed", "a\"&quot;\"&quot;b", "ab", "a\"\"\"\"b"},
        {"three", "&quot;&quot;&quot;", "\"\"\"", "\"\"\""},
        {"references", "&#x22;&#x22;&#x22;&#x22;", "\"\"\"\"", "\"\"\"\""},
        {"an escaped entity", "&amp;quot;&amp;quot;&amp;quot;&amp;quot;", "&quot;&quot;&quot;&quot;",
         "&quot;&quot;&quot;&quot;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The text is already in its written form and is pasted in as it stands. Going through the
        // writer would escape it in today's way and the old spelling would never reach the reader.
        const std::string w = c.written;
        write_imported("<pelunbackup><data><id>1</id><userid>1</userid><day>2014-02-01</day><kind>!no!</kind>"
                       "<value>" +
                       w +
                       "</value></data>"
                       "<msex><id>1</id><userid>1</userid><day>2014-02-01</day><comment>" +
                       w +
                       "</comment><protected>0</protected><orgasm>0</orgasm><length>0</length>"
                       "<other>0</other></msex>"
                       "<prefs><id>1</id><userid>0</userid><pref>!au!</pref><value>1</value>"
                       "<id>2</id><userid>1</userid><pref>!xx!</pref><value>" +
                       w +
                       "</value></prefs>"
                       "<user><id>1</id><username>" +
                       w +
                       "</username><other></other></user>"
                       "<end><close>OK</close></end></pelunbackup>");
        ASSERT_EQ(backup::wzbackup().check_imported(), 1);
        ASSERT_TRUE(backup::wzbackup().create_newdb());
        // Notes and comments lose the groups, preference values and names keep them, all from the
        // same written text.
        EXPECT_EQ(core::db_getvalue("2014-02-01", "!no!", "<none>"), c.note);
        EXPECT_EQ(core::db().scalar("SELECT comment FROM multisex").value_or(""), c.note);
        EXPECT_EQ(pref("1", "!xx!"), c.kept);
        EXPECT_EQ(core::db_getusername(1), c.kept);
    }
}

TEST_F(BackupFileTest, LongTextsAreCutAtTheirBoundAndEverythingThatFitsIsKept) {
    const std::size_t bound = backup::k_max_text_field;
    // Two-byte letters with one byte in front: the bound falls inside a letter.
    std::string long_note = "x";
    // The length is always odd: one byte, then pairs. With an even bound the cut falls inside a
    // pair; with 10, for instance, four letters end at byte 9 and the fifth takes bytes 10 and 11,
    // so 9 bytes remain. The expected bound - 1 relies on the bound being even.
    while (long_note.size() < bound + 100)
        long_note += "\xC3\xA9";
    const std::string fitting(bound, 'n');
    EXPECT_TRUE(core::db_insert("2014-02-01", "!no!", long_note));
    EXPECT_TRUE(core::db_insert("2014-02-02", "!no!", fitting));
    // One byte too long is the smallest case to be cut. The letters are single bytes, so the
    // comment ends exactly at the bound.
    EXPECT_TRUE(core::db_insert_multisex("2014-02-03", std::string(bound + 1, 'c'), 0, 0, 0, 0));
    EXPECT_TRUE(core::db_insertpref(1, "!xx!", std::string(3 * bound, 'p')));
    EXPECT_TRUE(core::db_renameUser(1, std::string(bound + 5, 'u')));
    backup_as_imported();
    ASSERT_EQ(backup::wzbackup().check_imported(), 1);
    ASSERT_TRUE(backup::wzbackup().create_newdb());

    const std::string note = core::db_getvalue("2014-02-01", "!no!", "");
    EXPECT_EQ(note.size(), bound - 1) << "cut before the letter the bound falls into";
    EXPECT_EQ(note, long_note.substr(0, bound - 1));
    EXPECT_EQ(core::db_getvalue("2014-02-02", "!no!", ""), fitting) << "a text that fits stays whole";
    // SQLite's length() counts characters, which equals the bytes here because the comment is
    // plain ASCII.
    EXPECT_EQ(core::db().scalar("SELECT length(comment) FROM multisex").value_or(""), std::to_string(bound));
    EXPECT_EQ(pref("1", "!xx!").size(), bound);
    EXPECT_EQ(core::db_getusername(1).size(), bound);
    // The texts that were shortened are named in the order of the file's sections: data,
    // intercourse, preferences, users. The note that fits exactly is not listed.
    EXPECT_EQ(backup::wzbackup().cut_by_last_restore(),
              (std::vector<std::string>{"the note of 2014-02-01", "an intercourse comment of 2014-02-03",
                                        "the setting !xx!", "the name of user 1"}));

    // A backup whose texts fit is restored with nothing cut.
    backup_as_imported();
    // The database now holds the shortened texts, some of them exactly at the bound. A second
    // round must cut nothing, and the list must describe this restore and not still hold the
    // entries of the one before.
    ASSERT_EQ(backup::wzbackup().check_imported(), 1);
    ASSERT_TRUE(backup::wzbackup().create_newdb());
    EXPECT_TRUE(backup::wzbackup().cut_by_last_restore().empty());
}

// Long texts are cut, but kinds, days, keys and user ids are refused when too long, since a
// shortened key would be a different key.
TEST_F(BackupFileTest, AFileWithAnOverlongKeyOrOfAnySizeBeyondADiaryIsRefused) {
    fill_small_diary();
    const std::string good = backup_as_imported();
    ASSERT_EQ(backup::wzbackup().check_imported(), 1);
    struct Case {
        const char* name;
        std::string text;
        int expected;
    };
    // Exactly as long as a short field may be: alone it passes, and with one more letter, or
    // appended to a value already there, the file is refused.
    const std::string key(backup::k_max_short_field, 'k');
    const Case cases[] = {
        {"a kind as long as it may be", replace_text(good, "<kind>!sp!</kind>", "<kind>" + key + "</kind>"),
         1},
        {"a longer kind", replace_text(good, "<kind>!sp!</kind>", "<kind>" + key + "k</kind>"), 0},
        {"a longer day", replace_text(good, "<day>2014-01-02</day>", "<day>2014-01-02" + key + "</day>"), 0},
        {"a longer key", replace_text(good, "<pref>!cl!</pref>", "<pref>!cl!" + key + "</pref>"), 0},
        {"a longer user id", replace_text(good, "<userid>1</userid>", "<userid>1" + key + "</userid>"), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_imported(c.text);
        EXPECT_EQ(backup::wzbackup().check_imported(), c.expected);
        // The check for the old Android form must turn down these files in every case, including
        // the one that is a valid backup.
        EXPECT_EQ(backup::wzbackup().check_androidpelun(), 0);
    }
    // The file as written, grown beyond the largest backup taken (the
    // growth holds no data on the disk).
    write_imported(good);
    // One byte above the limit is the smallest size that must be refused. The file still begins
    // with a complete good backup, so it is the size that decides.
    std::filesystem::resize_file(platform::path_for_file("imported.xml", platform::Folder::Documents),
                                 backup::k_max_backup_file + 1);
    EXPECT_EQ(backup::wzbackup().check_imported(), 0);
    EXPECT_EQ(backup::wzbackup().check_androidpelun(), 0);
}

TEST_F(BackupFileTest, SectionsInAnotherOrderAndRepeatedSectionsAreRead) {
    // The users come before the rows that refer to them, and an unknown section and an unknown tag
    // lie in between; both are skipped. Two data sections are joined, which works because their
    // ids, 5 and 6, differ.
    write_imported(
        "<?xml version=\"1.0\"?><pelunbackup>"
        "<user><id>3</id><username>Three</username><other></other></user>"
        "<junk><id>9</id><value>x</value></junk>"
        "<data><id>5</id><userid>3</userid><day>2014-04-01</day><kind>!sp!</kind><value></value>"
        "<unknown>1</unknown></data>"
        "<data><id>6</id><userid>3</userid><day>2014-04-02</day><kind>!bf!</kind><value>50</value></data>"
        "<prefs><id>1</id><userid>0</userid><pref>!au!</pref><value>3</value></prefs>"
        "<end><close>OK</close></end></pelunbackup>");
    ASSERT_EQ(backup::wzbackup().check_imported(), 1);
    ASSERT_TRUE(backup::wzbackup().create_newdb());
    // The ids of the file are kept and not given out anew. The preference for the active user and
    // the userid of the rows refer to id 3 and would otherwise point at nobody.
    EXPECT_EQ(dump_table("users"), std::vector<std::string>{"id=3|username=Three|other="});
    EXPECT_EQ(dump_table("data"),
              (std::vector<std::string>{"id=5|userid=3|day=2014-04-01|kind=!sp!|value=",
                                        "id=6|userid=3|day=2014-04-02|kind=!bf!|value=50"}));
    EXPECT_EQ(core::db_getactualuserid(), "3");
}

TEST_F(BackupFileTest, AFileWithRowsThatCannotBeReadIsRefusedWhole) {
    fill_small_diary();
    const auto before = all_rows();
    // Contains an id that is no number, a repeated id and a fractional one among rows that are in
    // order. The good rows are not taken on their own: the whole file is refused.
    write_imported("<b><data>"
                   "<id>x</id><userid>1</userid><day>2014-04-01</day><kind>!sp!</kind><value></value>"
                   "<id>2</id><userid>1</userid><day>2014-04-02</day><kind>!sp!</kind><value></value>"
                   "<id>2</id><userid>1</userid><day>2014-04-03</day><kind>!sp!</kind><value></value>"
                   "<id>3.5</id><value>half</value>"
                   "<id>4</id><value>fields of the row before</value>"
                   "</data>" +
                   kUserRows + "<end><close>OK</close></end></b>");
    EXPECT_EQ(backup::wzbackup().check_imported(), 0);
    EXPECT_FALSE(backup::wzbackup().create_newdb());
    EXPECT_EQ(all_rows(), before);
}

TEST_F(BackupFileTest, ARowOfTheFileFieldsOfTheRowBeforeFillIn) {
    // An id starts a new row, but the other fields keep their last value until the file gives a
    // new one. Row 4 brings only a value, so its user, day and kind come from row 2.
    write_imported("<b><data>"
                   "<id>2</id><userid>1</userid><day>2014-04-03</day><kind>!sp!</kind><value></value>"
                   "<id>4</id><value>fields of the row before</value>"
                   "</data>" +
                   kUserRows + "<end><close>OK</close></end></b>");
    ASSERT_EQ(backup::wzbackup().check_imported(), 1);
    ASSERT_TRUE(backup::wzbackup().create_newdb());
    EXPECT_EQ(
        dump_table("data"),
        (std::vector<std::string>{"id=2|userid=1|day=2014-04-03|kind=!sp!|value=",
                                  "id=4|userid=1|day=2014-04-03|kind=!sp!|value=fields of the row before"}));
}

TEST_F(BackupFileTest, RestoreRunsTheRepairsForTheActiveUser) {
    // Both entries are in a form that the repairs change: a day numbered 00, and a !hs! entry in
    // the data table.
    write_imported("<b><data>"
                   "<id>1</id><userid>1</userid><day>2014-04-00</day><kind>!sp!</kind><value></value>"
                   "<id>2</id><userid>1</userid><day>2014-04-05</day><kind>!hs!</kind><value>p</value>"
                   "</data>" +
                   kUserRows + "<end><close>OK</close></end></b>");
    ASSERT_EQ(backup::wzbackup().check_imported(), 1);
    ASSERT_TRUE(backup::wzbackup().create_newdb());
    // Day 00 becomes the first of the month. The !hs! entry leaves the data table and turns into
    // an intercourse row, where its value "p" is stored as protected = 1.
    EXPECT_EQ(core::db_ifset("2014-04-01", "!sp!"), 1);
    EXPECT_EQ(core::db_ifset("2014-04-05", "!hs!"), 0);
    EXPECT_EQ(core::db().scalar("SELECT protected FROM multisex WHERE day = '2014-04-05'").value_or(""), "1");
}

TEST_F(BackupFileTest, StoredActiveUserComesFromTheFile) {
    EXPECT_TRUE(core::db_insertUser("Second"));
    EXPECT_TRUE(core::db_setactualuserid(2));
    core::prefs().actuserid = "2";
    EXPECT_TRUE(core::db_insert("2014-05-01", "!sp!", ""));
    // The backup is written while user 2 is active; then user 1 is made active, so that a 2 after
    // the restore can only come from the file.
    backup_as_imported();
    EXPECT_TRUE(core::db_setactualuserid(1));
    core::prefs().actuserid = "1";
    ASSERT_EQ(backup::wzbackup().check_imported(), 1);
    ASSERT_TRUE(backup::wzbackup().create_newdb());
    EXPECT_EQ(core::db_getactualuserid(), "2");
    EXPECT_EQ(core::prefs().actuserid, "1"); // the mirror is the next scene's to read
    // Reading the last period goes by the mirror in core::prefs(), which the restore leaves at 1.
    // It is set by hand here, as the next scene would do, to reach the entry of user 2.
    core::prefs().actuserid = core::db_getactualuserid();
    EXPECT_EQ(core::db_getlastperiod(), "2014-05-01");
}

TEST_F(BackupFileTest, RestoreWithoutACheckChangesNothing) {
    fill_small_diary();
    const auto before = all_rows();
    // No check has been made in this test yet, so there is no file that the restore could take.
    // The second attempt, after a failed check, has to end the same way.
    EXPECT_FALSE(backup::wzbackup().create_newdb());
    write_imported("not a backup");
    EXPECT_EQ(backup::wzbackup().check_imported(), 0);
    EXPECT_FALSE(backup::wzbackup().create_newdb());
    EXPECT_EQ(all_rows(), before);
}

TEST_F(BackupFileTest, OnlyTheFileThatPassedTheCheckJustBeforeIsRestored) {
    fill_small_diary();
    // A good backup passes; then a server error page arrives and is checked
    // (a second download while the first one's question is still open).
    backup_as_imported();
    // Taken after the backup was written, so the !lbafile! row is included and the later
    // comparisons need no correction.
    const auto before = all_rows();
    ASSERT_EQ(backup::wzbackup().check_imported(), 1);
    write_imported("<html><head><title>Error</title></head><body>Service unavailable</body></html>");
    // The failed check withdraws the earlier pass. If the pass were kept, create_newdb would go on
    // with an error page in place of the backup.
    ASSERT_EQ(backup::wzbackup().check_imported(), 0);
    EXPECT_FALSE(backup::wzbackup().create_newdb());
    EXPECT_EQ(all_rows(), before);
    // An older Android file that passed its own check is no backup either.
    write_imported("<data>*2013-01-06*!sp!*</data>\n<cyclefixed 1/>\n<cyclelength 30/>\n");
    ASSERT_EQ(backup::wzbackup().check_androidpelun(), 1);
    EXPECT_FALSE(backup::wzbackup().create_newdb());
    EXPECT_EQ(all_rows(), before);
}

// A big incoming backup for the restores that must fail.
std::string big_backup(int rows) {
    // Written by hand in the writer's layout, with notes of a little over 200 bytes. With 3000
    // rows that makes more than 600000 bytes of notes, enough to run into a limit or a late error
    // well after the first insertions. The user rows at the end let the file pass the check.
    std::string text = "<?xml version=\"1.0\"?>\n\n<pelunbackup>\n\n<data>\n";
    for (int i = 1; i <= rows; ++i)
        text += "  <id>" + std::to_string(i) +
                "</id>\n  <userid>1</userid>\n  <day>2010-01-01</day>\n"
                "  <kind>!no!</kind>\n  <value>" +
                std::string(200, 'n') + std::to_string(i) + "</value>\n\n";
    text += "</data>\n\n\n" + kUserRows + "<end>\n   <close>OK</close>\n</end>\n\n\n</pelunbackup>\n";
    return text;
}

TEST_F(BackupFileTest, AFullDiskLeavesTheOldDiary) {
    fill_small_diary();
    const auto before = all_rows();
    // The global lives outside the database, so no rollback restores it. It is compared separately
    // to show that a failed restore does not touch it.
    const nlohmann::json first_start = core::backup_globals().firststarttime;
    write_imported(big_backup(3000));
    ASSERT_EQ(backup::wzbackup().check_imported(), 1);
    // A page limit stands in for the full disk: SQLite reports the database as full when it would
    // need more pages. Four pages above the present size hold at most 262144 bytes, even with
    // SQLite's largest page of 65536, and the notes alone need more than twice that.
    const std::string pages = core::db().scalar("PRAGMA page_count").value_or("0");
    core::db().exec("PRAGMA max_page_count = " + std::to_string(std::stoi(pages) + 4));
    EXPECT_FALSE(backup::wzbackup().create_newdb());
    core::db().exec("PRAGMA max_page_count = 1073741823");
    EXPECT_EQ(all_rows(), before);
    EXPECT_EQ(core::backup_globals().firststarttime, first_start);
    EXPECT_EQ(core::db().scalar("PRAGMA integrity_check").value_or(""), "ok");
    // The same file restores once there is room.
    EXPECT_TRUE(backup::wzbackup().create_newdb());
    // The file was not checked again: a restore that fails for lack of room does not use up the
    // pass, as long as the file is unchanged.
    EXPECT_EQ(core::db().scalar("SELECT count(*) FROM data").value_or(""), "3000");
}

// The restore reads the file once more, checking each row as it inserts
// it. A file that fails on the way (here its last row repeats an id, and
// it was put in place of the checked one with the same size and time, so
// that nothing tells it apart beforehand), and a file that was changed
// after its check, leave the old diary: the rows already inserted are taken
// back with the whole transaction.
TEST_F(BackupFileTest, AFileThatFailsHalfWayThroughTheRestoreLeavesTheOldDiary) {
    fill_small_diary();
    const auto before = all_rows();
    const nlohmann::json first_start = core::backup_globals().firststarttime;
    const std::string good = big_backup(3000);
    // Searched from the end, so that it is the last row that gets the bad id and nearly all rows
    // are inserted before the error shows.
    const std::size_t last_id = good.rfind("<id>3000</id>");
    ASSERT_NE(last_id, std::string::npos);
    std::string bad = good;
    // Both texts are 13 characters long, so the size of the file stays the same, and 0001 is read
    // as 1, the id of the first row.
    bad.replace(last_id, 13, "<id>0001</id>");
    ASSERT_EQ(bad.size(), good.size());
    const std::string path = platform::path_for_file("imported.xml", platform::Folder::Documents);

    write_imported(good);
    ASSERT_EQ(backup::wzbackup().check_imported(), 1);
    // The time is noted between the check and the exchange and then given to the bad file. Without
    // this the restore would turn the file down as changed and never reach the faulty row.
    const auto checked_at = std::filesystem::last_write_time(path);
    write_imported(bad);
    std::filesystem::last_write_time(path, checked_at);
    std::size_t inserted = 0;
    // The observer reports how many rows have been inserted. It refers to a local variable, so it
    // is taken off again right after the restore.
    backup::set_restore_observer([&](std::size_t rows) { inserted = rows; });
    EXPECT_FALSE(backup::wzbackup().create_newdb());
    backup::set_restore_observer({});
    // Proves that the failure came late: more than 2000 rows were already in the database when the
    // file was given up, so the unchanged diary is the work of the rollback.
    EXPECT_GT(inserted, 2000u);
    EXPECT_EQ(all_rows(), before);
    EXPECT_EQ(core::backup_globals().firststarttime, first_start);
    EXPECT_EQ(core::db().scalar("PRAGMA integrity_check").value_or(""), "ok");

    // A file written after the check is not restored, even a good one.
    write_imported(good);
    ASSERT_EQ(backup::wzbackup().check_imported(), 1);
    // The extra line break changes the size by one byte, so the exchange is noticed even where two
    // writes get the same file time.
    write_imported(good + "\n");
    EXPECT_FALSE(backup::wzbackup().create_newdb());
    EXPECT_EQ(all_rows(), before);
    // Checked again, it restores.
    ASSERT_EQ(backup::wzbackup().check_imported(), 1);
    EXPECT_TRUE(backup::wzbackup().create_newdb());
    EXPECT_EQ(core::db().scalar("SELECT count(*) FROM data").value_or(""), "3000");
}

TEST_F(BackupFileTest, AnUnwritableBackupFileIsNotWritten) {
    // A folder under the name of the backup file keeps the file from being opened for writing. The
    // call must report this, and the folder must not pass for a finished backup.
    ASSERT_TRUE(platform::make_folder("pelunbackup_email.pel", platform::Folder::Documents));
    EXPECT_FALSE(backup::wzbackup().create_dbxml());
    EXPECT_FALSE(core::fileexists("pelunbackup_email.pel"));
}

TEST_F(BackupFileTest, AWriteThatFailsLeavesNoOlderBackupFileBehind) {
    fill_small_diary();
    // This first backup succeeds and is the older file of the test's name. If it survived the
    // failed write, it could be taken for the new backup.
    ASSERT_TRUE(backup::wzbackup().create_dbxml());
    ASSERT_TRUE(core::fileexists("pelunbackup_email.pel"));
    // Notes of letters outside ASCII take six bytes each in the file: the
    // file outgrows the limit while the database stays below it.
    std::string note;
    // Each letter takes two bytes in the database and twelve in the file, so 20000 of them are
    // 40000 bytes on one side and 240000 on the other.
    for (int i = 0; i < 20000; ++i)
        note += "\xC3\xA9";
    EXPECT_TRUE(core::db_insert("2014-01-05", "!no!", note));
    // Measured after the note was inserted, so the limit lies above what the database already
    // takes up, with 16384 bytes to spare for the row that the backup itself stores.
    const auto size = platform::file_size("pelun.db", platform::Folder::Documents).value_or(0);
    {
        // The limit holds for this block only, so the checks after it run without it. The
        // assertion that it is active matters: without a working limit the write would succeed and
        // the test would say nothing about failures.
        test_support::FileSizeLimit limit(size + 16384);
        ASSERT_TRUE(limit.active());
        EXPECT_FALSE(backup::wzbackup().create_dbxml());
    }
    EXPECT_FALSE(core::fileexists("pelunbackup_email.pel"));
}

} // namespace
} // namespace backuptest
