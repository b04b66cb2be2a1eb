/*
 * Tests of the language table files: every table is checked against the key
 * inventory (known keys, allowed placeholders, list lengths), the English
 * table is complete and keeps the wordings that other parts of the app rely
 * on, the lists of every language follow the calendar, the reader rejects
 * malformed files with a line number, and the embedded data is what the
 * files say.
 */
#include "l10n/language_list.h"
#include "l10n/tablefile.h"
#include "l10n/tables_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;
using namespace l10n::tablefile;

namespace {

// Root of the l10n folder in the source tree, so the tests read the checked-in files whatever the
// working directory. File names in problems are given relative to it, such as "tables/de.txt".
const std::string k_dir = std::string(PELUN_SOURCE_DIR) + "/l10n";

// Joins the problems into one text with a line each, used both as the failure message of an
// assertion and as the text that tests search for an expected message. No problems give an empty
// string.
std::string problems_text(const std::vector<Problem>& problems) {
    std::string out;
    for (const Problem& p : problems)
        out += p.str() + "\n";
    return out;
}

// The inventory and every table file, read once for all tests.
struct Sources {
    Inventory inventory;
    std::vector<Table> tables;
    // Collects what the reader reports for the inventory and for the table files together. The
    // constructor cannot use ASSERT macros, which return a value-less result, so failures are kept
    // here and the tests assert on them.
    std::vector<Problem> read_problems;

    Sources() {
        auto keys = read_file(k_dir + "/keys.txt");
        if (!keys) {
            // Without the inventory there is nothing to check tables against. The problem is
            // recorded, and both the inventory and the list of tables stay empty.
            read_problems.push_back({"keys.txt", 0, "missing"});
            return;
        }
        inventory = parse_inventory(*keys, "keys.txt", read_problems);
        std::vector<fs::path> files;
        // The walk goes into subfolders too, so tables kept below the tables folder, such as those
        // of a module, are read with the rest.
        for (const auto& entry : fs::recursive_directory_iterator(k_dir + "/tables"))
            if (entry.path().extension() == ".txt")
                files.push_back(entry.path());
        // A directory walk has no defined order. Sorting gives the tables, and the problems
        // reported about them, the same order on every machine, and it settles which table a
        // first-match lookup returns.
        std::sort(files.begin(), files.end());
        for (const auto& file : files)
            tables.push_back(
                parse_table(*read_file(file.string()), fs::relative(file, k_dir).string(), read_problems));
    }

    // Finds the main table of a language. Module tables carry the same language numbers, so the
    // module must be empty for a match; otherwise a module's German table could answer for number
    // 2. The pointer leads into the tables vector and holds as long as that vector is unchanged.
    const Table* live(int number) const {
        for (const Table& t : tables)
            if (!t.is_global && t.module.empty() && t.number == number)
                return &t;
        return nullptr;
    }
    const Table* global() const {
        for (const Table& t : tables)
            if (t.is_global)
                return &t;
        return nullptr;
    }
    // A missing table or a missing list both give an empty vector, so a comparison fails with
    // readable values instead of following a null pointer.
    std::vector<std::string> items(int number, const std::string& list) const {
        const Table* t = live(number);
        const Entry* e = t ? t->find(list) : nullptr;
        return e ? e->items : std::vector<std::string>{};
    }
    // The English table must exist before this is called. A missing key yields the marker
    // "<missing>", which then shows up in the failed comparison as the actual value.
    std::string english(const std::string& key) const {
        const Entry* e = live(1)->find(key);
        return e ? e->text : "<missing>";
    }
};

// The files are read at the first call, from inside a running test, when k_dir is already
// initialised. Later calls return the same object; it is const, so tests that need a changed table
// must work on a copy.
const Sources& sources() {
    static const Sources s;
    return s;
}

// Counts the inventory keys of one kind. The cast to int lets the result be compared with plain
// integer literals without mixing signed and unsigned values.
int count_kind(KeyKind kind) {
    const auto& keys = sources().inventory.keys;
    return static_cast<int>(
        std::count_if(keys.begin(), keys.end(), [&](const KeyInfo& k) { return k.kind == kind; }));
}

} // namespace

TEST(LanguageInventory, HoldsTheTableKeysTheLanguageIndependentTextsAndTheScreenTexts) {
    // The counts below mean nothing if part of the inventory was not read, so the test ends here
    // and prints the reading problems instead.
    ASSERT_TRUE(sources().read_problems.empty()) << problems_text(sources().read_problems);
    EXPECT_EQ(count_kind(KeyKind::list), 4);
    // Texts and lists are counted together because both belong in a language's table: 4 lists
    // leave 614 texts. Adding or removing a key in keys.txt means changing these totals as well.
    EXPECT_EQ(count_kind(KeyKind::text) + count_kind(KeyKind::list), 618);
    EXPECT_EQ(count_kind(KeyKind::global), 57);
    EXPECT_EQ(count_kind(KeyKind::screen), 2);

    const Inventory& inv = sources().inventory;
    struct Case {
        const char* key;
        std::set<int> placeholders;
    };
    // The placeholders are a set, so neither their order nor repeats matter, and an empty set
    // means that the text takes no value.
    for (const Case& c : std::vector<Case>{{"lg_tddayweekpreg", {1, 2, 3}},
                                           {"lg_his_shortlong", {1, 2}},
                                           {"lg_not_starttime", {1, 2}},
                                           {"lg_ba_deactivate", {1, 2}},
                                           {"lg_nf_nuvain", {1}},
                                           {"lg_notification_period_title", {1}},
                                           {"lg_today", {}},
                                           {"lg_wzuploadconfirm", {}}}) {
        SCOPED_TRACE(c.key);
        ASSERT_NE(inv.find(c.key), nullptr);
        EXPECT_EQ(inv.find(c.key)->placeholders, c.placeholders);
    }
    EXPECT_EQ(inv.find("lg_backupid3")->kind, KeyKind::screen);
    EXPECT_EQ(inv.find("lg_pregtest")->kind, KeyKind::global);
    EXPECT_EQ(inv.find("lg_months_s")->entries, 12);
    EXPECT_EQ(inv.find("lg_wkdaysfull")->entries, 7);
    // The two spaces at the end belong to the wording and must survive the parsing of the
    // inventory.
    EXPECT_EQ(inv.find("lg_derir_cont_tandc1")->default_wording, "By continuing you agree to  ");
    EXPECT_EQ(inv.find("lg_welcome_existing")->default_wording,
              "I would like to restore my \"Pelun X Backup\" from the server.");
    // A key without a default wording holds no value at all, which is different from a default
    // that is an empty text.
    EXPECT_FALSE(inv.find("lg_today")->default_wording.has_value());
}

TEST(LanguageTables, EveryFilePassesTheInventoryCheck) {
    ASSERT_TRUE(sources().read_problems.empty()) << problems_text(sources().read_problems);
    std::vector<Problem> problems;
    // Checks the set as a whole, which covers more than single tables: a language without a table
    // or with two of them is reported here too.
    check_table_set(sources().tables, sources().inventory, problems);
    EXPECT_TRUE(problems.empty()) << problems_text(problems);
}

// The same rules, written out once more here so that a fault in the checker
// cannot hide a fault in a table.
TEST(LanguageTables, NoUnknownKeyNoForeignPlaceholderAndListsOfTheirLength) {
    const Inventory& inv = sources().inventory;
    for (const Table& t : sources().tables) {
        SCOPED_TRACE(t.file);
        for (const Entry& e : t.entries) {
            SCOPED_TRACE(e.key);
            const KeyInfo* key = inv.find(e.key);
            // The lines below follow this pointer, so an unknown key has to end the test rather
            // than merely be counted as a failure.
            ASSERT_NE(key, nullptr) << "unknown key";
            // A screen key gets its text from its screen, so no table may define it.
            EXPECT_NE(key->kind, KeyKind::screen);
            if (key->kind == KeyKind::list) {
                ASSERT_TRUE(e.is_list);
                EXPECT_EQ(static_cast<int>(e.items.size()), key->entries);
                for (const auto& item : e.items)
                    EXPECT_FALSE(item.empty());
            } else {
                ASSERT_FALSE(e.is_list);
                // This checks for a subset, not for equality. For a key that takes %1, a
                // translation may leave %1 out, but one that uses %2 fails.
                for (int d : placeholders_in(e.text))
                    EXPECT_TRUE(key->placeholders.count(d)) << "%" << d << " in \"" << e.text << "\"";
            }
        }
        // The language-independent table has no weekday or month names, so the list check applies
        // to the other tables, module tables included.
        if (t.is_global)
            continue;
        for (const char* list : {"lg_wkdays", "lg_wkdaysfull", "lg_months_s", "lg_months"})
            EXPECT_NE(t.find(list), nullptr) << list;
    }
}

TEST(LanguageTables, EveryLanguageHasOneTableWithItsNumberCodeOperationAndLabel) {
    const Table* global = sources().global();
    ASSERT_NE(global, nullptr);
    for (const auto& lang : l10n::k_languages) {
        SCOPED_TRACE(std::string(lang.code));
        const Table* t = sources().live(lang.number);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->code, lang.code);
        // The operation named in the file has to agree with the language list, which is compiled
        // in; the same goes for the number and the code.
        EXPECT_EQ(t->operation, lang.operation);
        ASSERT_TRUE(t->label.has_value());
        ASSERT_NE(global->find(lang.label_key), nullptr);
        // The label is kept twice, in the language's own file and as a text of the global table,
        // and the two copies must be identical.
        EXPECT_EQ(*t->label, global->find(lang.label_key)->text);
        // Every label is the code, two spaces, a colon, a space and the name.
        EXPECT_EQ(t->label->rfind(std::string(lang.code) + "  : ", 0), 0u) << *t->label;
    }
    // The comparisons above would still pass if both copies of a label were changed alike. These
    // two literal values pin the actual wording, one of them with non-Latin characters.
    EXPECT_EQ(global->find("lg_lang_fr")->text, "fr  : French");
    EXPECT_EQ(global->find("lg_lang_zhcn")->text, "zh-cn  : 中文(中华人民共和国)");
}

TEST(EnglishTable, DefinesEveryTableKeyWithExactlyItsPlaceholders) {
    const Table* en = sources().live(1);
    ASSERT_NE(en, nullptr);
    for (const KeyInfo& key : sources().inventory.keys) {
        // Global and screen keys are not defined by a language's table, so they are left out of
        // the completeness check.
        if (key.kind != KeyKind::text && key.kind != KeyKind::list)
            continue;
        SCOPED_TRACE(key.name);
        const Entry* e = en->find(key.name);
        ASSERT_NE(e, nullptr);
        if (key.kind == KeyKind::text) {
            EXPECT_FALSE(e->text.empty());
            // English is held to equality, where other languages need only a subset. A text for a
            // key with %1, %2 and %3 fails if it drops any of the three.
            EXPECT_EQ(placeholders_in(e->text), key.placeholders) << e->text;
        }
    }
    // The reverse direction: a language-independent text belongs in the global table, and a second
    // definition in the English table is refused.
    for (const Entry& e : en->entries)
        EXPECT_NE(sources().inventory.find(e.key)->kind, KeyKind::global) << e.key;
}

TEST(EnglishTable, UsesTheDefaultWordingOfItsReaders) {
    const Table* en = sources().live(1);
    for (const KeyInfo& key : sources().inventory.keys) {
        // Most of the work is done by the inventory: keys that state no default wording put no
        // demand on the English text here.
        if (!key.default_wording)
            continue;
        SCOPED_TRACE(key.name);
        ASSERT_NE(en->find(key.name), nullptr);
        EXPECT_EQ(en->find(key.name)->text, *key.default_wording);
    }
}

TEST(EnglishTable, KeepsTheWordingsOtherPartsRelyOn) {
    // The UTF-8 bytes of U+00A0, the no-break space. They are joined in as a separate string
    // because a hex escape in a literal would swallow following letters such as the "e" of
    // "enter".
    const std::string nbsp = "\xC2\xA0";
    struct Case {
        const char* key;
        std::string text;
    };
    const std::vector<Case> cases{
        {"lg_tapToEdit", "Please tap the number to edit manually"},
        {"lg_alert_title", "Please" + nbsp + "enter" + nbsp + "valid" + nbsp + "inputs"},
        {"lg_alert_message", "Inputs" + nbsp + "must" + nbsp + "be" + nbsp + "in" + nbsp + "between"},
        {"lg_alert_to", "to"},
        {"lg_welcintro", "Welcome"},
        {"lg_welcinfo",
         "- Touch the day where your last period started.\n\n- Then select 'Start Period' to start "
         "predicting.\n\nHighly fertile = (Light Yellow)\nOvulation = (Yellow)\n\n\n- More Help in "
         "Settings/FAQ -"},
        {"lg_ok", "OK"},
        {"lg_wtxtpestart", "Touch the day\nwhen your last period started\nand choose 'Start Period'"},
        {"lg_today", "Today"},
        {"lg_hfertile", "H. Fertile"},
        {"lg_preduedate", "- Predicted due date: "},
        {"lg_tddayweekpreg", "- Today is day %1 (%2 weeks+%3) of your pregnancy"},
        {"lg_tdincycle", "- Today is day %1 in this cycle"},
        {"lg_daysuntilov", "- %1 days until next ovulation"},
        {"lg_peoverduepr", "- Period overdue by %1 days  (!)"},
        {"lg_peoverdue", "- Next period overdue by %1 day(s)"},
        {"lg_tillperiod", "- %1 days until next period"},
        {"lg_autobackup2", "Hi, something went wrong with your AutoBackup! Please check that your internet "
                           "connection is working and your %1 login is entered correctly?"},
        {"lg_pn_himydear", "Hi,"},
        {"lg_pn_ondayimhave", "I expect on:"},
        {"lg_notification_period_title", "Period is expected to start %1 for "},
        {"lg_derir_timely_pill",
         "Would you like to set a timely reminder for when it\u2019s time to take your pill again?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // The comparison is byte for byte, so line breaks, double spaces and trailing blanks in
        // the expected texts count.
        EXPECT_EQ(sources().english(c.key), c.text);
    }
    // No line break may fall between the words of the input-range alert.
    EXPECT_EQ(sources().english("lg_alert_title").find(' '), std::string::npos);
    // The search finds the plain space only. The bytes of a no-break space do not contain it, so a
    // single ordinary space typed by an editor makes this fail.
    EXPECT_EQ(sources().english("lg_alert_message").find(' '), std::string::npos);
}

TEST(EnglishTable, TextsThatAValueFollowsKeepTheirLeadingAndTrailingCharacters) {
    // The partner mail writes these between a date and a weekday.
    for (const char* key : {"lg_pn_myov", "lg_pn_myhf", "lg_pn_mype", "lg_pn_mypest"}) {
        SCOPED_TRACE(key);
        std::string text = sources().english(key);
        // Searching backwards from position 0 can match at position 0 only, which makes this a
        // test of the beginning of the text.
        EXPECT_EQ(text.rfind(" : ", 0), 0u);
        // Three leading and two trailing characters must not overlap. The four characters " :  "
        // would pass both other checks by sharing a space; five is the shortest length at which
        // they are separate.
        ASSERT_GE(text.size(), 5u);
        EXPECT_EQ(text.substr(text.size() - 2), "  ");
    }
    // The calendar's info-bar lines begin with "- ".
    for (const char* key :
         {"lg_tdovulation", "lg_tmovulation", "lg_tdperiod", "lg_tmperiod", "lg_peoverdue"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(sources().english(key).rfind("- ", 0), 0u);
    }
    // The value before or after is joined directly, so the blank at the end of this text is part
    // of it.
    EXPECT_EQ(sources().english("lg_cm").back(), ' ');
}

TEST(LanguageIndependentTexts, KeepTheirExactWording) {
    const Table* global = sources().global();
    ASSERT_NE(global, nullptr);
    struct Case {
        const char* key;
        const char* text;
    };
    // Runs of spaces, odd spellings and the space before an exclamation mark are expected exactly
    // as they stand here.
    for (const Case& c : std::vector<Case>{
             {"lg_multisex_edit_del", "          Edit            Delete"},
             {"lg_hide_alert", "What you select in here, will NOT be shown in  your daily options !"},
             {"lg_pregtest", "Pregnancy Test"},
             {"lg_thc_sunrise", "Pelun Sunrise"},
             {"lg_indi_alpha_menue", "Alpha Menue"},
             {"lg_backup_idcheckspam", "<Check also your eMail Spam Folder if you don't get the eMail>"},
         }) {
        SCOPED_TRACE(c.key);
        ASSERT_NE(global->find(c.key), nullptr);
        EXPECT_EQ(global->find(c.key)->text, c.text);
    }
    for (const char* key : {"lg_wzuploadconfirm", "lg_wzuploadconfirm_nod"}) {
        SCOPED_TRACE(key);
        // The marker has to be present together with its single quotes, but its position in the
        // text is left open.
        EXPECT_NE(global->find(key)->text.find("'###'"), std::string::npos);
    }
    // The text has to open with an empty line, so trimming leading line breaks in the table would
    // fail here.
    EXPECT_EQ(global->find("lg_wzuploadconfirm")->text.rfind("\n\n", 0), 0u);
    const std::string credits = global->find("lg_about_credits")->text;
    EXPECT_EQ(credits.rfind("Credits:\n\nProduction/Coding/Design:\n", 0), 0u);
    EXPECT_NE(credits.find("\n\nSpecial Thanks for Contribution:\n\n"), std::string::npos);
}

TEST(LanguageTables, ListsFollowTheCalendarAndTheirLanguage) {
    const Sources& s = sources();
    // Weekday lists start with Sunday and month lists with January, whatever the local habit. That
    // is why index 1 is Monday in German and index 2 is March.
    EXPECT_EQ(s.items(1, "lg_wkdays").front(), "Sun");
    EXPECT_EQ(s.items(1, "lg_months").back(), "December");
    EXPECT_EQ(s.items(2, "lg_wkdaysfull")[1], "Montag");
    EXPECT_EQ(s.items(2, "lg_months")[2], "März");
    EXPECT_EQ(s.items(7, "lg_wkdaysfull").front(), "Dimanche");
    EXPECT_EQ(s.items(20, "lg_months").front(), "Январь");

    // Languages whose short lists equal their full lists.
    for (int n : {3, 13, 14, 23, 26, 28}) {
        SCOPED_TRACE(n);
        // Both calls return whole lists, so the entries must agree in number, order and spelling.
        EXPECT_EQ(s.items(n, "lg_months_s"), s.items(n, "lg_months"));
    }
    EXPECT_EQ(s.items(3, "lg_wkdays"), s.items(3, "lg_wkdaysfull"));
    // The two Chinese variants share their weekday and month names.
    for (const char* list : {"lg_wkdays", "lg_wkdaysfull", "lg_months_s", "lg_months"}) {
        SCOPED_TRACE(list);
        EXPECT_EQ(s.items(13, list), s.items(14, list));
    }
    // The languages 18 and 22 share their full weekday names, and the line below records that
    // language 29 has the short English ones. Correcting one table of such a pair means looking at
    // the other.
    EXPECT_EQ(s.items(18, "lg_wkdaysfull"), s.items(22, "lg_wkdaysfull"));
    EXPECT_EQ(s.items(29, "lg_wkdays"), s.items(1, "lg_wkdays"));
    // Every other language has names of its own.
    for (int n = 2; n <= 30; ++n) {
        SCOPED_TRACE(n);
        // A table created by copying the English one and left with untranslated months fails here.
        EXPECT_NE(s.items(n, "lg_months"), s.items(1, "lg_months"));
    }
}

TEST(LanguageTables, TheArabicTextsKeepWiFiWholeOnOneLine) {
    // A right-to-left line that breaks after the hyphen shows "Wi-" and
    // "Fi" on two lines (the other-backups button): a word joiner after the
    // hyphen keeps the name whole wherever a text wraps.
    const Table* arabic = sources().live(3);
    ASSERT_TRUE(arabic);
    int named = 0;
    for (const Entry& e : arabic->entries) {
        // Moving on by one byte after each hit finds every mention in a text, not just the first.
        for (std::size_t at = e.text.find("Wi-"); at != std::string::npos; at = e.text.find("Wi-", at + 1)) {
            SCOPED_TRACE(e.key);
            ++named;
            // Eight bytes are compared: three for "Wi-", three for the word joiner U+2060 in UTF-8
            // and two for "Fi". A plain "Wi-Fi" differs at the fourth byte.
            EXPECT_EQ(e.text.compare(at, 8, "Wi-\u2060Fi"), 0) << e.text;
        }
    }
    // Without this the test would pass with nothing checked if the name were spelled in another
    // way throughout the table.
    EXPECT_GT(named, 0) << "the Arabic table names Wi-Fi";
}

TEST(LanguageTables, EmbeddedDataIsWhatTheFilesSay) {
    const Sources& s = sources();
    int live = 0;
    for (const l10n::data::Table& t : l10n::data::tables()) {
        // A module name that is not empty marks a module's table. Those are skipped because live()
        // finds main tables only and would return the wrong file for the same number.
        if (*t.module)
            continue;
        ++live;
        SCOPED_TRACE(t.code);
        const Table* file = s.live(t.number);
        ASSERT_NE(file, nullptr);
        std::size_t lists = 0;
        // Adds one for each entry that is a list, since true counts as 1.
        for (const Entry& e : file->entries)
            lists += e.is_list;
        // Equal totals are half of the proof. The loops below show that each embedded entry is in
        // the file with the same value, and the equal count then rules out file entries that were
        // not embedded.
        ASSERT_EQ(t.texts.size() + t.lists.size(), file->entries.size());
        ASSERT_EQ(t.lists.size(), lists);
        for (const auto& text : t.texts) {
            ASSERT_NE(file->find(text.key), nullptr) << text.key;
            EXPECT_EQ(file->find(text.key)->text, text.text) << text.key;
        }
        // The embedded items are copied into a vector of strings so that they can be compared with
        // what the reader produced.
        for (const auto& list : t.lists)
            EXPECT_EQ(file->find(list.key)->items,
                      std::vector<std::string>(list.items.begin(), list.items.end()));
    }
    // Tables that are absent from the embedded data would not be visited by the loop, so the
    // number of visited tables is checked separately.
    EXPECT_EQ(live, 30);
    EXPECT_EQ(l10n::data::global_texts().texts.size(), 57u);
    EXPECT_EQ(l10n::data::keys().size(), s.inventory.keys.size());
}

TEST(TableReader, DecodesEscapesAndListsOverSeveralLines) {
    std::vector<Problem> problems;
    // Backslashes are doubled for C++: the reader sees a backslash followed by n, by a quote, by
    // another backslash and by u00A0. The expected text below has a line break, a quote, one
    // backslash and the two bytes C2 A0 in their places.
    Table t = parse_table("# comment\n"
                          "@language 2 de setlg_de\n"
                          "@label \"de  : Deutsch\"\n"
                          "lg_today = \"A\\nB \\\"q\\\" \\\\ x\\u00A0y\"   # trailing comment\n"
                          "lg_wkdays = [\"So\", \"Mo\",\n"
                          "   # a comment inside the list\n"
                          "   \"Di\", \"Mi\", \"Do\", \"Fr\", \"Sa\",\n"
                          "]\n"
                          "lg_cm = \"  spaced  \"\n",
                          "t.txt", problems);
    ASSERT_TRUE(problems.empty()) << problems_text(problems);
    EXPECT_EQ(t.number, 2);
    EXPECT_EQ(t.code, "de");
    EXPECT_EQ(t.operation, "setlg_de");
    EXPECT_EQ(t.label, "de  : Deutsch");
    ASSERT_EQ(t.entries.size(), 3u);
    EXPECT_EQ(t.entries[0].text, "A\nB \"q\" \\ x\xC2\xA0y");
    // Seven items come out, so the comma after the last one adds no empty item and the comment
    // line between them is skipped.
    EXPECT_EQ(t.entries[1].items, (std::vector<std::string>{"So", "Mo", "Di", "Mi", "Do", "Fr", "Sa"}));
    EXPECT_EQ(t.entries[1].line, 5);
    EXPECT_EQ(t.entries[2].text, "  spaced  ");
    EXPECT_EQ(t.entries[2].line, 9);
}

TEST(TableReader, ReportsMalformedLinesWithTheirLineNumber) {
    // A source text, the line counted from 1 at which the problem must be reported, and a part of
    // its message.
    struct Case {
        const char* source;
        int line;
        const char* message;
    };
    const std::vector<Case> cases{
        {"lg_today = \"Heute\n", 1, "no closing quote"},
        {"\nlg_today = Heute\n", 2, "double quotes"},
        {"lg_today \"Heute\"\n", 1, "\"=\" expected"},
        {"today = \"Heute\"\n", 1, "not a key name"},
        {"lg_today = \"a\\qb\"\n", 1, "unknown escape"},
        {"lg_today = \"a\\u12\"\n", 1, "four hexadecimal digits"},
        {"lg_today = \"a\\uD800\"\n", 1, "four hexadecimal digits"},
        {"lg_today = \"a\" \"b\"\n", 1, "after the value"},
        {"lg_wkdays = [\"a\" \"b\"]\n", 1, "\",\" or \"]\""},
        {"@language two de setlg_de\n", 1, "@language needs"},
        {"@colour red\n", 1, "unknown directive"},
        {"lg_today = \"\xC3\x28\"\n", 1, "UTF-8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        std::vector<Problem> problems;
        parse_table(c.source, "t.txt", problems);
        // The reader may report more than one problem for a source; what counts is that the
        // expected one is among them.
        auto it = std::find_if(problems.begin(), problems.end(), [&](const Problem& p) {
            return p.message.find(c.message) != std::string::npos;
        });
        ASSERT_NE(it, problems.end()) << problems_text(problems);
        EXPECT_EQ(it->line, c.line);
    }
}

TEST(TableCheck, FindsWhatATranslatorCanGetWrong) {
    const Sources& s = sources();
    struct Case {
        const char* body;
        const char* message;
    };
    // These three lists are valid and go into each small table, so that no missing list is
    // reported beside the fault under test.
    const std::string lists =
        "lg_wkdays = [\"1\",\"2\",\"3\",\"4\",\"5\",\"6\",\"7\"]\n"
        "lg_wkdaysfull = [\"1\",\"2\",\"3\",\"4\",\"5\",\"6\",\"7\"]\n"
        "lg_months = [\"1\",\"2\",\"3\",\"4\",\"5\",\"6\",\"7\",\"8\",\"9\",\"10\",\"11\",\"12\"]\n";
    // The short months are kept apart because two cases define that list themselves. Adding it
    // there as well would give a second problem, "defined twice".
    const std::string short_months =
        "lg_months_s = [\"1\",\"2\",\"3\",\"4\",\"5\",\"6\",\"7\",\"8\",\"9\",\"10\",\"11\",\"12\"]\n";
    const std::vector<Case> cases{
        {"lg_todya = \"x\"\n", "unknown key lg_todya"},
        {"lg_today = \"x\"\nlg_today = \"y\"\n", "defined twice"},
        {"lg_tdincycle = \"Tag %2\"\n", "uses %2; it takes %1"},
        {"lg_today = \"%1 heute\"\n", "uses %1; it takes none"},
        {"lg_backupid3 = \"x\"\n", "set by its screen"},
        {"lg_today = [\"x\"]\n", "must be a text"},
        {"lg_months_s = \"Jan\"\n", "must be a list"},
        {"lg_months_s = [\"1\",\"2\",\"3\",\"4\",\"5\",\"6\",\"7\",\"8\",\"9\",\"10\",\"11\"]\n",
         "must have 12 entries, not 11"},
        // Plural forms: German counts take one and other, no more, no fewer.
        {"lg_peoverdue = \"%1 {%1|one:Tag|few:Tage|other:Tage}\"\n",
         "gives \"few\", which no count of de takes"},
        {"lg_peoverdue = \"%1 {%1|one:Tag}\"\n", "lacks the form \"other\""},
        {"lg_peoverdue = \"%1 {%1|one:Tag|other:Tage\"\n", "no closing \"}\""},
        {"lg_peoverdue = \"%1 {%1|one:Tag|eins:Tage|other:Tage}\"\n", "not a plural category"},
        {"lg_peoverdue = \"{%2|one:Tag|other:Tage}\"\n", "uses %2; it takes %1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        std::vector<Problem> problems;
        std::string body = c.body;
        std::string source = "@language 2 de setlg_de\n@label \"de  : Deutsch\"\n" + lists +
                             (body.find("lg_months_s") == std::string::npos ? short_months : "") + body;
        Table t = parse_table(source, "de.txt", problems);
        // Each of these sources is well-formed, even the one with an unclosed plural form. The
        // fault must therefore be found by check_table, not by the reader.
        ASSERT_TRUE(problems.empty()) << problems_text(problems);
        check_table(t, s.inventory, s.global(), problems);
        // These small tables leave out most keys; what matters here is the one other fault.
        std::erase_if(problems,
                      [](const Problem& p) { return p.message.rfind("the table must define ", 0) == 0; });
        // Exactly one problem means that the fault is found and that it does not set off further
        // messages.
        ASSERT_EQ(problems.size(), 1u) << problems_text(problems);
        EXPECT_NE(problems.front().message.find(c.message), std::string::npos) << problems.front().message;
    }

    // The forms each language needs: Russian three for whole numbers (and
    // "other" besides), Japanese "other" alone, beside forms for exact counts.
    {
        struct Form {
            const char* header;
            const char* text;
            const char* message; // "" for none
        };
        // In Russian "other" may be given or left out, but a missing "many" is a fault. In
        // Japanese "one" is refused, whereas "=1" is allowed because it names an exact count and
        // not a plural category, and it does not replace "other".
        for (const Form& f : std::vector<Form>{
                 {"@language 20 ru setlg_ru3\n", "%1 {%1|one:день|few:дня|many:дней}", ""},
                 {"@language 20 ru setlg_ru3\n", "%1 {%1|one:день|few:дня|many:дней|other:дня}", ""},
                 {"@language 20 ru setlg_ru3\n", "%1 {%1|one:день|few:дня}", "lacks the form \"many\""},
                 {"@language 28 jp setlg_jp\n", "%1{%1|one:日|other:日}", "which no count of jp takes"},
                 {"@language 28 jp setlg_jp\n", "{%1|=1:毎日|other:%1日ごと}", ""},
                 {"@language 28 jp setlg_jp\n", "{%1|=1:毎日}", "lacks the form \"other\""},
             }) {
            SCOPED_TRACE(std::string(f.header) + f.text);
            std::vector<Problem> problems;
            Table t =
                parse_table(std::string(f.header) + "lg_peoverdue = \"" + f.text + "\"\n", "t.txt", problems);
            ASSERT_TRUE(problems.empty()) << problems_text(problems);
            check_table(t, s.inventory, s.global(), problems);
            // The source holds a header and one text, so missing lists, keys and the label are
            // reported too. Only problems that begin with this key and a colon are kept.
            std::erase_if(problems,
                          [](const Problem& p) { return p.message.rfind("lg_peoverdue:", 0) != 0; });
            if (!*f.message) {
                EXPECT_TRUE(problems.empty()) << problems_text(problems);
            } else {
                ASSERT_EQ(problems.size(), 1u) << problems_text(problems);
                EXPECT_NE(problems.front().message.find(f.message), std::string::npos)
                    << problems.front().message;
            }
        }
    }

    // A language's table that leaves a key out is refused: every table is complete.
    {
        std::vector<Problem> problems;
        const std::string german = *read_file(PELUN_SOURCE_DIR "/l10n/tables/de.txt");
        std::string without_today = german;
        // The line break in front ties the match to the start of a line, so the key is not found
        // inside another line.
        const auto at = without_today.find("\nlg_today = ");
        ASSERT_NE(at, std::string::npos);
        // Removes the whole line with its own line break. If the break before it is at 10 and the
        // one after it at 20, ten characters from 11 to 20 go, and the neighbouring lines stay
        // intact.
        without_today.erase(at + 1, without_today.find('\n', at + 1) - at);
        Table full = parse_table(german, "de.txt", problems);
        // The unchanged German table is checked first and must give no problem. The single problem
        // found afterwards is then due to the removed line, and the same vector can be used on.
        check_table(full, s.inventory, s.global(), problems);
        EXPECT_TRUE(problems.empty()) << problems_text(problems);
        Table t = parse_table(without_today, "de.txt", problems);
        check_table(t, s.inventory, s.global(), problems);
        ASSERT_EQ(problems.size(), 1u) << problems_text(problems);
        EXPECT_EQ(problems.front().message, "the table must define lg_today");
    }

    // A table without its lists, with a wrong label or operation.
    std::vector<Problem> problems;
    // Several faults are put into one table, so the messages are looked up in the joined text,
    // without regard to their number or order.
    Table t = parse_table("@language 2 de setlg_ger\n@label \"Deutsch\"\n", "de.txt", problems);
    check_table(t, s.inventory, s.global(), problems);
    std::string all = problems_text(problems);
    EXPECT_NE(all.find("setlg_ger"), std::string::npos) << all;
    EXPECT_NE(all.find("the list lg_wkdays is missing"), std::string::npos) << all;
    EXPECT_NE(all.find("@label does not match"), std::string::npos) << all;

    // An English table that lacks keys, with or without a default wording:
    // every table, English too, defines every key.
    problems.clear();
    // A copy, because the shared sources are const and other tests rely on the complete English
    // table.
    Table en = *s.live(1);
    en.entries.erase(
        std::remove_if(en.entries.begin(), en.entries.end(),
                       [](const Entry& e) { return e.key == "lg_today" || e.key == "lg_cancel"; }),
        en.entries.end());
    check_table(en, s.inventory, s.global(), problems);
    // Each missing key gets its own message, so a translator sees all gaps in one run.
    ASSERT_EQ(problems.size(), 2u) << problems_text(problems);
    all = problems_text(problems);
    EXPECT_NE(all.find("the English table must define lg_today"), std::string::npos) << all;
    EXPECT_NE(all.find("the English table must define lg_cancel"), std::string::npos) << all;
}

TEST(TableCheck, TheWholeSetNeedsEveryLanguageOnceAndTheLanguageIndependentTexts) {
    const Sources& s = sources();
    std::vector<Table> tables;
    // Leaves out language 17 and the global table, and the line after the loop adds German a
    // second time. This one set thus has the three faults that show only when all tables are seen
    // together.
    for (const Table& t : s.tables)
        if (t.number != 17 && !t.is_global)
            tables.push_back(t);
    tables.push_back(*s.live(2));
    std::vector<Problem> problems;
    check_table_set(tables, s.inventory, problems);
    std::string all = problems_text(problems);
    EXPECT_NE(all.find("no table for language 17 (uk)"), std::string::npos) << all;
    EXPECT_NE(all.find("language 2 also comes from"), std::string::npos) << all;
    EXPECT_NE(all.find("(@global) is missing"), std::string::npos) << all;
}

TEST(TableReader, PlaceholdersAreAPercentSignAndADigitFromOneToNine) {
    // %0, a percent sign before a letter and one at the end of the text are ordinary characters
    // and not placeholders.
    EXPECT_EQ(placeholders_in("%1 and %9, %0, %a, 100%"), (std::set<int>{1, 9}));
    // Placeholders may follow each other directly, and a repeated one is held once: %2%1%2 gives 1
    // and 2.
    EXPECT_EQ(placeholders_in("%2%1%2"), (std::set<int>{1, 2}));
    EXPECT_TRUE(placeholders_in("").empty());
    EXPECT_TRUE(valid_utf8("العربيه 中文 \xC2\xA0"));
    EXPECT_FALSE(valid_utf8("\xC0\xAF"));     // overlong
    EXPECT_FALSE(valid_utf8("\xED\xA0\x80")); // surrogate
    // The byte E4 announces three bytes, but the text ends after two.
    EXPECT_FALSE(valid_utf8("\xE4\xB8"));     // cut short
}

TEST(TableCheck, TheFourLanguageModuleHasItsFourLanguagesOnly) {
    const Sources& s = sources();
    struct Case {
        const char* header;
        const char* message; // "" for none
    };
    // All four lists are given, so that the header is the one thing that differs between the
    // cases.
    const std::string lists =
        "lg_wkdays = [\"1\",\"2\",\"3\",\"4\",\"5\",\"6\",\"7\"]\n"
        "lg_wkdaysfull = [\"1\",\"2\",\"3\",\"4\",\"5\",\"6\",\"7\"]\n"
        "lg_months = [\"1\",\"2\",\"3\",\"4\",\"5\",\"6\",\"7\",\"8\",\"9\",\"10\",\"11\",\"12\"]\n"
        "lg_months_s = [\"1\",\"2\",\"3\",\"4\",\"5\",\"6\",\"7\",\"8\",\"9\",\"10\",\"11\",\"12\"]\n";
    // The first case passes with the lists alone: a module's table needs neither a label nor the
    // full set of keys. The other two show that the language number is checked against the module
    // and that the module name must be known.
    for (const Case& c :
         std::vector<Case>{{"@module four\n@language 4 ro setlg_ro\n", ""},
                           {"@module four\n@language 5 pt setlg_pt\n", "languages 1 to 4 only"},
                           {"@module five\n@language 2 de setlg_de\n", "unknown module"}}) {
        SCOPED_TRACE(c.header);
        std::vector<Problem> problems;
        Table t = parse_table(c.header + lists, "four.txt", problems);
        // Reading and checking add to the same vector, so an unexpected problem from the reader
        // would also break the counts below.
        check_table(t, s.inventory, s.global(), problems);
        if (!*c.message) {
            EXPECT_TRUE(problems.empty()) << problems_text(problems);
        } else {
            ASSERT_EQ(problems.size(), 1u) << problems_text(problems);
            EXPECT_NE(problems.front().message.find(c.message), std::string::npos);
        }
    }
}
