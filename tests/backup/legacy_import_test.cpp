/*
 * Tests of the older Android backup import and of the theme import.
 */
#include "backup_fixture.h"

#include <gtest/gtest.h>

namespace backuptest {
namespace {

// An older Android backup with its malformed tags: the cycle length as a
// self-closing tag with the number inside, the fixed-cycle flag likewise,
// and stray "reserve" tags.
std::string android_backup(const std::string& body,
                           const std::string& cycle = "<cyclefixed 1/>\n<cyclelength 30/>\n") {
    // The leading temperature of 2013-01-05 stands in front of whatever body a test passes, so an
    // import of such a text writes at least that one day. Tests that list the imported days have
    // to count it as their first row.
    return "<reserve <data>*2013-01-05*!ba!*36.6</data>\n" + body + cycle + "<reserve />\n";
}

// Four elements that end up as three rows: a weight, a period day without a value and a note whose
// apostrophe must survive the SQL. The empty element adds nothing.
const std::string kDays = "<data>*2013-01-05*!we!*130.5</data>\n"
                          "<data>*2013-01-06*!sp!*</data>\n"
                          "<data>*2013-01-07*!no!*it's a note</data>\n"
                          "<data></data>\n";

// Adds to the fixture a way to read back the preferences an import or a theme has written for one
// user.
class LegacyImportTest : public BackupFixture {
  protected:
    // Rows come back as "pref=value" in the order of their ids, so comparisons with this list also
    // check the order of writing, and a preference stored twice shows up twice.
    std::vector<std::string> prefs_of(const std::string& user) {
        std::vector<std::string> out;
        for (const auto& row :
             core::db().query("SELECT pref, value FROM prefs WHERE userid = ? ORDER BY id", {user}))
            out.push_back(row.at("pref") + "=" + row.at("value"));
        return out;
    }
};

// check_androidpelun answers 1 for a text it takes as the older form and leaves the user name in
// backup::state(), where create_newdb_fromandroid comes after it. A text is recognised when both
// cycle tags carry a number; a missing file name is no obstacle and gives "AndroidUser".
TEST_F(LegacyImportTest, RecognisesTheOlderFormAndItsUserName) {
    struct Case {
        const char* name;
        std::string text;
        int expected;
        std::string user;
    };
    const Case cases[] = {
        {"default user", android_backup("<file filename=\"Default_User.pel\"></file>\n"), 1,
         "Android Default User"},
        // The name follows the file name: blanks for "_", no ".pel".
        {"named file", android_backup("<file filename=\"Vudo_Zedur.pel\"></file>\n"), 1, "Vudo Zedur"},
        {"apostrophe", android_backup("<file filename=\"Ann's_days.pel\"></file>\n"), 1, "Ann's days"},
        {"first occurrence",
         android_backup("<a filename=\"First.pel\"></a><b filename=\"Second.pel\"></b>\n"), 1, "First"},
        {"upload part header",
         "Content-Disposition: form-data; name=\"file\"; filename=\"Upload_Name.pel\"\r\n\r\n" +
             android_backup("<file filename=\"Inner.pel\"></file>\n"),
         1, "Upload Name"},
        {"no attribute", android_backup(kDays), 1, "AndroidUser"},
        {"cycle flag without length", android_backup(kDays, "<cyclefixed 1/>\n"), 0, ""},
        {"length without cycle flag", android_backup(kDays, "<cyclelength 28/>\n"), 0, ""},
        {"empty cycle flag", android_backup(kDays, "<cyclefixed></cyclefixed><cyclelength 28/>\n"), 0, ""},
        {"not xml at all", "just text", 0, ""},
        {"broken tags", "<data>unclosed", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A marker value, so that a refused text can be told from one that sets an empty name:
        // after an answer of 0 it must still be there.
        backup::state().androidusername = "unchanged";
        write_imported(c.text);
        EXPECT_EQ(backup::wzbackup().check_androidpelun(), c.expected);
        EXPECT_EQ(backup::state().androidusername, c.expected == 1 ? c.user : "unchanged");
    }
    // With the file gone the check must answer 0 just as it does for a text of another form.
    ASSERT_TRUE(platform::remove_file("imported.xml", platform::Folder::Documents));
    EXPECT_EQ(backup::wzbackup().check_androidpelun(), 0);
}

// Ids 3 and 4 are free, yet the new user must get 6, the highest id 5 plus one, so that the import
// fills no gap left between users.
TEST_F(LegacyImportTest, ImportAddsANewUserAfterTheHighestId) {
    core::db().run("INSERT INTO users (id, username, other) VALUES (?, ?, ?)", {"2", "Two", ""});
    core::db().run("INSERT INTO users (id, username, other) VALUES (?, ?, ?)", {"5", "Five", ""});
    EXPECT_TRUE(core::db_insert("2013-01-01", "!sp!", ""));
    // Cleared after the setup rows are written, so that the 0 expected at the end speaks of the
    // import alone.
    core::store().anychangebeforeautobackup = 0;
    // Taken after the setup and before the import; the rows that do not belong to user 6 are
    // compared with it at the end.
    const auto others = all_rows();
    // The elements cover a flag, a number with a needless decimal, a week start and an unknown
    // name. "4.0" must be stored as "4", the week start 2 as 1, and the unknown element must leave
    // no preference.
    write_imported(android_backup(kDays + "<file filename=\"O'Hara_Backup.pel\"></file>\n"
                                          "<fahrenheit>0</fahrenheit><polength>4.0</polength>"
                                          "<startweek>2</startweek><unknown>9</unknown>\n"));
    ASSERT_EQ(backup::wzbackup().check_androidpelun(), 1);
    backup::wzbackup().create_newdb_fromandroid();

    EXPECT_EQ(core::db_getusername(6), "O'Hara Backup");
    std::vector<std::string> days;
    for (const auto& row :
         core::db().query("SELECT day, kind, value FROM data WHERE userid = '6' ORDER BY id"))
        days.push_back(row.at("day") + " " + row.at("kind") + " " + row.at("value"));
    // The temperature is converted, 36.6 * 1.8 + 32 = 97.88, while the weight 130.5 is stored as
    // it stands, although the same text says fahrenheit 0.
    EXPECT_EQ(days, (std::vector<std::string>{"2013-01-05 !ba! 97.88", "2013-01-05 !we! 130.5",
                                              "2013-01-06 !sp! ", "2013-01-07 !no! it's a note"}));
    // The elements come first in the order of the text, then the two cycle values, and last the
    // "!pa!" of 0 that is added because the text has no polauto element.
    EXPECT_EQ(prefs_of("6"), (std::vector<std::string>{"!te!=1", "!we!=1", "!pl!=4", "!ws!=1", "!ca!=1",
                                                       "!cl!=30", "!pa!=0"}));
    // Nothing else changed, and the import marked no change itself.
    auto rows = all_rows();
    // Rows of the new user are recognised by their text, both those that refer to the user and the
    // user's own row; what remains must equal the earlier snapshot.
    std::vector<std::string> kept;
    for (const auto& r : rows)
        if (r.find("userid=6") == std::string::npos && r.find("users:id=6") == std::string::npos)
            kept.push_back(r);
    EXPECT_EQ(kept, others);
    // The import adds a user but does not switch to it.
    EXPECT_EQ(core::db_getactualuserid(), "1");
    EXPECT_EQ(core::store().anychangebeforeautobackup, 0);
}

// Each text holds one kind of element, so its effect can be read apart from the values that follow
// in any case: "!ca!" and "!cl!" from the cycle tags and "!pa!" as 0 unless a polauto element has
// set it.
TEST_F(LegacyImportTest, PreferenceElementsAndTheirDefaults) {
    struct Case {
        const char* name;
        std::string elements;
        std::vector<std::string> prefs;
    };
    // An empty element is not the same as a missing one: it stores a default, such as 5 for
    // polength or 0 for startweek. A text that is no number stores nothing, and a repeated element
    // stores a row for each occurrence.
    const Case cases[] = {
        {"fahrenheit 1", "<fahrenheit>1</fahrenheit>", {"!te!=0", "!we!=0", "!ca!=1", "!cl!=30", "!pa!=0"}},
        {"fahrenheit 0", "<fahrenheit>0</fahrenheit>", {"!te!=1", "!we!=1", "!ca!=1", "!cl!=30", "!pa!=0"}},
        {"fahrenheit empty",
         "<fahrenheit></fahrenheit>",
         {"!te!=0", "!we!=0", "!ca!=1", "!cl!=30", "!pa!=0"}},
        {"startweek 1", "<startweek>1</startweek>", {"!ws!=0", "!ca!=1", "!cl!=30", "!pa!=0"}},
        {"startweek empty", "<startweek></startweek>", {"!ws!=0", "!ca!=1", "!cl!=30", "!pa!=0"}},
        {"polauto 1", "<polauto>1</polauto>", {"!pa!=1", "!ca!=1", "!cl!=30"}},
        {"polauto empty", "<polauto></polauto>", {"!pa!=0", "!ca!=1", "!cl!=30"}},
        {"polength empty", "<polength></polength>", {"!pl!=5", "!ca!=1", "!cl!=30", "!pa!=0"}},
        {"repeated element",
         "<polength>3</polength><polength>6</polength>",
         {"!pl!=3", "!pl!=6", "!ca!=1", "!cl!=30", "!pa!=0"}},
        {"not a number", "<polength>five</polength>", {"!ca!=1", "!cl!=30", "!pa!=0"}},
    };
    // Every turn imports into a new user and the ids count up from 2, so the counter is raised
    // after the import and before the preferences are read.
    int user = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_imported(android_backup(c.elements + "\n"));
        ASSERT_EQ(backup::wzbackup().check_androidpelun(), 1);
        backup::wzbackup().create_newdb_fromandroid();
        ++user;
        EXPECT_EQ(prefs_of(std::to_string(user)), c.prefs);
    }
}

// One bad day must not cost the others. The first text is too short for a date and the second has
// a temperature that is no number, so both are left out; the third merely lacks the last star and
// is kept with an empty value.
TEST_F(LegacyImportTest, ShortOrOddDayTextsAreSkipped) {
    write_imported(android_backup("<data>*2013-01</data><data>*2013-01-08*!ba!*warm</data>"
                                  "<data>*2013-01-09*!sp!</data>\n"));
    ASSERT_EQ(backup::wzbackup().check_androidpelun(), 1);
    backup::wzbackup().create_newdb_fromandroid();
    std::vector<std::string> days;
    for (const auto& row :
         core::db().query("SELECT day, kind, value FROM data WHERE userid = '2' ORDER BY id"))
        days.push_back(row.at("day") + " " + row.at("kind") + " " + row.at("value"));
    EXPECT_EQ(days, (std::vector<std::string>{"2013-01-05 !ba! 97.88", "2013-01-09 !sp! "}));
}

// add_zeros gives a fixed number of decimal places, padding 7 to "7.000" at three places. The
// value -3.25 is exact in binary and lies midway, so "-3.2" pins down that it is not rounded away
// from zero to "-3.3".
TEST_F(LegacyImportTest, Conversions) {
    struct Case {
        double number;
        int places;
        const char* text;
    };
    const Case cases[] = {
        {28, 0, "28"}, {97.5, 2, "97.50"}, {1.005, 1, "1.0"}, {-3.25, 1, "-3.2"}, {7, 3, "7.000"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(backup::BackupModule::add_zeros(c.number, c.places), c.text);
    }
    EXPECT_EQ(backup::BackupModule::celsius_to_fahrenheit(36.6), "97.88");
    // 37 * 1.8 + 32 is 98.6; the text still has two places.
    EXPECT_EQ(backup::BackupModule::celsius_to_fahrenheit(37), "98.60");
    EXPECT_EQ(backup::BackupModule::celsius_to_fahrenheit(0), "32.00");
}

TEST_F(LegacyImportTest, ThemeTextSetsTheGlobalsAndStoresAllElevenColours) {
    // A known value to start from, because the empty bg element in the text must leave it alone.
    core::globals().theme_indi_org1 = "11111111";
    backup::wzbackup().create_newtheme(
        "<?xml version=\"1.0\"?><theme><data><id>42</id><bg></bg>"
        "<month>aabbccdd</month><alphap>01020304</alphap><other>x</other></data>"
        "<data><days>99887766</days></data></theme>");
    // A reference and not a copy, so the check at the end of the test reads the globals as they
    // are after the later calls.
    const core::CoreGlobals& g = core::globals();
    EXPECT_EQ(g.theme_indi_oid, "42");
    EXPECT_EQ(g.theme_indi_org1, "11111111");
    EXPECT_EQ(g.theme_indi_org2, "aabbccdd");
    EXPECT_EQ(g.theme_indi_org4, "99887766");
    EXPECT_EQ(g.theme_indi_org10, "01020304");
    // Colours the text does not name are stored too, with the values the globals hold at that
    // moment. The second data element counts as much as the first, which is how days reaches
    // "!ic4!".
    const std::vector<std::string> expected = {"!ic0!=42",       "!ic1!=11111111", "!ic2!=aabbccdd",
                                               "!ic3!=ffffffbc", "!ic4!=99887766", "!ic5!=ffffffd1",
                                               "!ic6!=ffffffff", "!ic7!=0000002d", "!ic8!=0000002d",
                                               "!ic9!=00000033", "!ic10!=01020304"};
    EXPECT_EQ(prefs_of("1"), expected);

    // A text without data rewrites the eleven colours with the current values.
    EXPECT_TRUE(core::db_insertpref(1, "!ic3!", "changed"));
    backup::wzbackup().create_newtheme("<theme></theme>");
    EXPECT_EQ(prefs_of("1"), expected);

    // A text that does not parse changes nothing.
    EXPECT_TRUE(core::db_insertpref(1, "!ic3!", "changed"));
    // The data element is never closed, so even the complete bg in front of the mistake must not
    // be taken over.
    backup::wzbackup().create_newtheme("<theme><data><bg>00000000</bg></theme>");
    EXPECT_EQ(core::db_getvaluepref(1, "!ic3!", ""), "changed");
    EXPECT_EQ(g.theme_indi_org1, "11111111");
}

// The first theme is needed to create the rows: the trigger used below fires on updates, and
// without existing rows the second theme would be inserted past it.
TEST_F(LegacyImportTest, TheElevenColoursAreStoredTogetherOrNotAtAll) {
    ASSERT_TRUE(
        backup::wzbackup().create_newtheme("<theme><data><id>1</id><bg>10101010</bg></data></theme>"));
    const std::vector<std::string> before = prefs_of("1");
    const std::string start_colour = core::globals().theme_indi_org1;
    // The database refuses the sixth colour, as a full disk or the end of
    // the app half-way would leave it.
    ASSERT_TRUE(core::db().exec("CREATE TRIGGER refuse BEFORE UPDATE ON prefs WHEN NEW.pref = '!ic5!' "
                                "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    // By the time "!ic5!" is refused, "!ic0!" to "!ic4!" have had their turn. RAISE(ABORT) undoes
    // just the failing statement, so the old rows can come back only if the storing as a whole is
    // rolled back.
    EXPECT_FALSE(backup::wzbackup().create_newtheme("<theme><data><id>2</id><bg>20202020</bg><ibar>20202020</"
                                                    "ibar><alphap>20202020</alphap></data></theme>"));
    EXPECT_EQ(prefs_of("1"), before) << "no colour of the new theme is stored";
    // The globals must go back as well, or the app would show a theme that the database does not
    // hold.
    EXPECT_EQ(core::globals().theme_indi_org1, start_colour);
    EXPECT_EQ(core::globals().theme_indi_oid, "1");
    ASSERT_TRUE(core::db().exec("DROP TRIGGER refuse"));
    // The same theme number goes through once the trigger is gone, which shows that the failure
    // left no open transaction or other obstacle behind.
    EXPECT_TRUE(
        backup::wzbackup().create_newtheme("<theme><data><id>2</id><bg>20202020</bg></data></theme>"));
    EXPECT_EQ(core::db_getvaluepref(1, "!ic1!", ""), "20202020");
}

} // namespace
} // namespace backuptest
