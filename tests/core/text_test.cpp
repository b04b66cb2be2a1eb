/*
 * Tests of the text, number and small-store operations: placeholders,
 * Arabic-Indic digits, the tap sound, the device-wide time stores, the photo
 * folder, file tests, URL decoding and the diagnostic dumps.
 */
#include "core/db.h"
#include "core/state.h"
#include "core/text.h"
#include "support/core_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using namespace core;

namespace {

// The time store test expects this number as text, so the two have to change together.
constexpr double fixed_now = 1394186400;

// Runs on a frozen clock with an open database, and collects the log lines in a member so that
// tests can check what was written, or that nothing was.
class TextTest : public testsupport::CoreFixture {
  protected:
    void SetUp() override {
        CoreFixture::SetUp();
        testsupport::use_virtual_clock(fixed_now);
        open_database();
        globals().log = [this](const std::string& line) { log.push_back(line); };
    }
    std::vector<std::string> log;

    // The folder must already exist, since a stream creates no folders and would fail silently.
    // The temporary stream closes at the end of the statement, so the file is complete on return.
    void touch(const std::string& rel) { std::ofstream(documents() + "/" + rel) << "x"; }
};

} // namespace

TEST_F(TextTest, LgformatFillsPlaceholdersOneToNine) {
    struct Case {
        std::string result;
        const char* expected;
    };
    // The text is filled in one pass and inserted values are not searched again, so "%2" given as
    // a value stays. A placeholder is one digit from 1 to 9: "%12" is "%1" followed by "2".
    // Placeholders without an argument are kept, and "%%" is no escape.
    const Case cases[] = {
        {lgformat("%1 days until %2", 5, "May"), "5 days until May"},
        {lgformat("%1 and %2", "one"), "one and %2"},
        {lgformat("100%"), "100%"},
        {lgformat("50% of %1", 3), "50% of 3"},
        {lgformat("%1", "%2"), "%2"},
        {lgformat("%1 %2", "%2", "x"), "%2 x"},
        {lgformat("%0 %1", "a"), "%0 a"},
        {lgformat("%12", "a"), "a2"},
        {lgformat("%2%1", "a", "b"), "ba"},
        {lgformat("%1", 2.5), "2.5"},
        {lgformat("%1", 28.0), "28"},
        {lgformat("%9", 1, 2, 3, 4, 5, 6, 7, 8, 9), "9"},
        {lgformat("%%1", "a"), "%a"},
        {lgformat("", "a"), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(c.result, c.expected);
    }
}

TEST_F(TextTest, ArabicIndicDigitsOnlyInLanguageThree) {
    // Both directions depend on the active language. In another language even Arabic-Indic digits
    // pass through langToNumbers unchanged, and a language that is not a number, such as "x",
    // behaves like any other.
    prefs().actlanguage = "3";
    EXPECT_EQ(numbersToLang("Day 12"), "Day \u0661\u0662");
    EXPECT_EQ(numbersToLang(7), "\u0667");
    EXPECT_EQ(numbersToLang("0123456789"), "\u0660\u0661\u0662\u0663\u0664\u0665\u0666\u0667\u0668\u0669");
    EXPECT_EQ(langToNumbers(numbersToLang("Day 12, 3.5")), "Day 12, 3.5");
    EXPECT_EQ(langToNumbers("\u0669x"), "9x");
    prefs().actlanguage = "1";
    EXPECT_EQ(numbersToLang("Day 12"), "Day 12");
    EXPECT_EQ(numbersToLang(7), "7");
    EXPECT_EQ(langToNumbers("\u0661"), "\u0661");
    prefs().actlanguage = "x";
    EXPECT_EQ(numbersToLang("12"), "12");
}

TEST_F(TextTest, TapSoundPlaysOnlyWhenSwitchedOn) {
    int played = 0;
    audiotap(); // no sound loaded yet: nothing happens
    globals().tapSound = [&] { ++played; };
    struct Case {
        const char* setting;
        int plays;
    };
    // The setting is compared as text: "01" does not switch the sound on although its number is 1.
    const Case cases[] = {{"0", 0}, {"1", 1}, {"", 0}, {"01", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        played = 0;
        prefs().tapsound = c.setting;
        audiotap();
        EXPECT_EQ(played, c.plays);
    }
}

TEST_F(TextTest, TimeStoresWriteTheCurrentSecond) {
    savelastused();
    savelastnotification();
    savelastbackup();
    saveanychange("1");
    EXPECT_EQ(db_getvaluepref(0, "!lu!", ""), "1394186400");
    EXPECT_EQ(db_getvaluepref(0, "!ln!", ""), "1394186400");
    EXPECT_EQ(db_getvaluepref(0, "!lb!", ""), "1394186400");
    EXPECT_EQ(db_getvaluepref(0, "!ac!", ""), "1");
    saveanychange("0");
    EXPECT_EQ(db_getvaluepref(0, "!ac!", ""), "0");
    // The flag in the store does not mirror "!ac!": it is 1 here although "0" was saved last.
    EXPECT_EQ(store().anychangebeforeautobackup, 1);
}

TEST_F(TextTest, ImageFolderIsCreatedAndEmptiedOfFilesOnly) {
    deleteimagefolder(); // no folder: nothing happens
    EXPECT_FALSE(fs::exists(documents() + "/Images"));
    ASSERT_TRUE(createimagefolder());
    ASSERT_TRUE(createimagefolder()); // an existing folder is no error
    ASSERT_TRUE(fs::is_directory(documents() + "/Images"));
    touch("Images/a.jpg");
    touch("Images/wallpaper.jpg");
    fs::create_directory(documents() + "/Images/sub");
    touch("Images/sub/keep.jpg");
    // Only files directly in the folder are deleted. The folder itself, its subfolder and the file
    // inside that stay, and passing over them writes no log line.
    deleteimagefolder();
    EXPECT_FALSE(fs::exists(documents() + "/Images/a.jpg"));
    EXPECT_FALSE(fs::exists(documents() + "/Images/wallpaper.jpg"));
    EXPECT_TRUE(fs::exists(documents() + "/Images/sub/keep.jpg"));
    EXPECT_TRUE(fs::is_directory(documents() + "/Images"));
    EXPECT_TRUE(log.empty());
}

TEST_F(TextTest, FileTestsAndRenamesStayInsideTheDocumentsFolder) {
    ASSERT_TRUE(createimagefolder());
    touch("Images/screenshot.jpg");
    touch("note.txt");
    struct Case {
        const char* name;
        bool exists;
    };
    // Only a regular file below the documents folder counts, so the folder "Images" gives false,
    // as do an absolute path and one that climbs out with "..".
    const Case cases[] = {{"Images/screenshot.jpg", true}, {"note.txt", true},
                          {"missing.txt", false},          {"Images", false},
                          {"../note.txt", false},          {"/etc/passwd", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fileexists2(c.name), c.exists);
    }
    ASSERT_TRUE(renamefile("note.txt", "renamed.txt"));
    EXPECT_TRUE(fileexists2("renamed.txt"));
    EXPECT_FALSE(fileexists2("note.txt"));
    // A refused rename must leave the source under its old name, which the next check confirms.
    EXPECT_FALSE(renamefile("renamed.txt", "../outside.txt"));
    EXPECT_TRUE(fileexists2("renamed.txt"));
    EXPECT_FALSE(renamefile("missing.txt", "other.txt"));
    EXPECT_FALSE(fileexists2("other.txt"));
}

TEST_F(TextTest, UnescapeAndParseurl) {
    struct Case {
        const char* in;
        const char* out;
    };
    // An escape that is cut short or has no hex digits is kept as it stands. Decoding works byte
    // by byte, so "%c3%bc" gives the two UTF-8 bytes of one letter.
    const Case cases[] = {{"a+b", "a b"},   {"%21", "!"}, {"%2B", "+"},    {"%zz", "%zz"},
                          {"100%", "100%"}, {"%4", "%4"}, {"%c3%bc", "ü"}, {"", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(unescape(c.in), c.out);
    }
    EXPECT_EQ(parseurl("http://x.example/p?a=1&b=two+words", "b"), "two words");
    EXPECT_EQ(parseurl("http://x.example/p?a=1&b=2", "a"), "1");
    // The first of several equal names wins. Below, an empty value counts as missing, and a text
    // without "?" is read as a query from its start.
    EXPECT_EQ(parseurl("?a=1&a=2", "a"), "1");
    EXPECT_FALSE(parseurl("?a=&b=2", "a").has_value());
    EXPECT_FALSE(parseurl("?a=1", "c").has_value());
    EXPECT_EQ(parseurl("a=%21", "a"), "!");
}

TEST_F(TextTest, DumpsWriteToTheLog) {
    prefs().acttheme = "50";
    // Other names may be listed as well, so the line is searched for instead of expected at a
    // fixed place.
    showallvariables("act");
    EXPECT_NE(std::find(log.begin(), log.end(), "acttheme = 50"), log.end());
    log.clear();
    globals().named_globals = [] {
        return std::vector<std::pair<std::string, nlohmann::json>>{{"lg_today", "Today"}};
    };
    showallvariables("");
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], "lg_today = Today");
    log.clear();
    showallvariables2();
    // This dump writes values as JSON, hence the quotes that the line from showallvariables lacks.
    EXPECT_EQ(log[0], "lg_today = \"Today\"");

    nlohmann::json rec = {{"a", 1}, {"b", "x\ny"}, {"c", {1, 2}}};
    // Lists are numbered from 1 here and line breaks stay raw, while table_tostring leaves out the
    // numbers and escapes the break.
    EXPECT_EQ(tableToString(rec), "{a=1, b=x\ny, c={1=1, 2=2}}");
    EXPECT_EQ(table_tostring(rec), "{a=1,b=\"x\\ny\",c={1,2}}");
    EXPECT_EQ(table_key_to_str("my key"), "[\"my key\"]");
    log.clear();
    vardump(rec, 0, "rec");
    // One line for the head, one each for a, b and c, and two for the elements of c make six. Keys
    // come in sorted order, and each level is indented by two spaces more.
    ASSERT_EQ(log.size(), 6u);
    EXPECT_EQ(log[0], "[rec] => (table)");
    EXPECT_EQ(log[1], "  [a] => (number) 1");
    EXPECT_EQ(log[4], "    [1] => (number) 1");
    testSdPath(); // lists whatever is there, never fails
}
