/*
 * Tests of the language module on a real database: the layers in which the
 * tables are applied, the choice of the language from the stored setting or
 * the device, what a load stores and reports, and the option lists that
 * every load rebuilds.
 */
#include "core/db.h"
#include "core/services.h"
#include "core/state.h"
#include "core/text.h"
#include "l10n/l10n.h"
#include "l10n/languages.h"
#include "l10n/optionlists.h"
#include "platform/device/profile.h"
#include "platform/native/webview.h"
#include "support/core_fixture.h"

#include <gtest/gtest.h>

#include <set>

using namespace l10n;

namespace {

// Stands in for the analytics service: keeps each event it is sent.
class RecordingAnalytics : public core::AnalyticsClient {
  public:
    void logEvent(const nlohmann::json& record) override { events.push_back(record); }
    std::vector<nlohmann::json> events;
};

class LanguageTest : public testsupport::CoreFixture {
  protected:
    // Texts and option lists are shared by the whole process, so each test begins by emptying
    // them. The interface language is fixed too; otherwise a test without a stored choice would
    // depend on the machine it runs on.
    void SetUp() override {
        CoreFixture::SetUp();
        open_database();
        clear_language_texts();
        option_lists() = OptionLists{};
        core::services().googleAnalytics = &analytics;
        platform::set_interface_language("en-US");
    }
    void TearDown() override {
        // The pointer refers to a member of this fixture, so it is taken back before the fixture
        // is destroyed.
        core::services().googleAnalytics = nullptr;
        platform::set_interface_language("");
        clear_language_texts();
        option_lists() = OptionLists{};
        CoreFixture::TearDown();
    }

    // What the start function does: English first, then the user's language.
    void start() {
        clear_language_texts();
        // The English table lies underneath: a text that the user's own table does not define
        // keeps its English wording instead of being empty.
        setlg_en();
        setlocallanguage();
    }

    // Acts like a choice made on screen: memory and database get the number, then the table is
    // loaded as a change. Unlike start, it does not clear the texts first, so the new table is
    // laid over the previous language.
    void choose(int number) {
        core::prefs().actlanguage = std::to_string(number);
        EXPECT_TRUE(core::db_insertpref(core::prefs().actuserid, "!la!", number));
        setlg_auto(LanguageLoad::changed);
    }

    // The default is a text that no load stores, so a missing preference cannot be mistaken for a
    // stored one.
    std::string stored_language() { return core::db_getvaluepref("1", "!la!", "<none>"); }

    RecordingAnalytics analytics;
};

} // namespace

TEST_F(LanguageTest, DeviceLanguagesAndCountriesSelectTheirNumbers) {
    struct Case {
        const char* tag;
        const char* country;
        int number;
    };
    // The country matters only for Chinese: TW in either case gives 14, and everything else gives
    // 13. "cz" and "jp" are country codes, not language codes, so they fall back to 1, while "cs"
    // and "ja" are found. "no" is known but "nb" is not, and capital letters in the language part
    // are accepted.
    const std::vector<Case> cases{
        {"de-CH", "CH", 2},  {"de", "", 2},       {"zh-Hant-TW", "TW", 14}, {"zh-Hant", "tw", 14},
        {"zh-HK", "HK", 13}, {"zh", "", 13},      {"pt-BR", "BR", 5},       {"en-GB", "GB", 1},
        {"he", "", 1},       {"cs-CZ", "CZ", 27}, {"ja-JP", "JP", 28},      {"cz", "", 1},
        {"jp", "", 1},       {"ar-EG", "EG", 3},  {"fa-IR", "IR", 26},      {"ru", "", 20},
        {"no", "", 18},      {"nb-NO", "NO", 1},  {"th", "", 30},           {"sw-KE", "KE", 29},
        {"", "", 1},         {"x", "", 1},        {"DE-de", "DE", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        EXPECT_EQ(device_language_number(c.tag, c.country), c.number);
    }
}

TEST_F(LanguageTest, WithoutAStoredChoiceTheDeviceDecidesAndTheNumberIsStored) {
    struct Case {
        const char* tag;
        int number;
    };
    // The script part of the tag does not decide: zh-Hant-HK gives 13 although zh-Hant-TW gives
    // 14.
    for (const Case& c : std::vector<Case>{{"de-CH", 2}, {"zh-Hant-TW", 14}, {"zh-Hant-HK", 13}, {"he", 1}}) {
        SCOPED_TRACE(c.tag);
        // Every pass stores a number, which would win over the device in the next one, so it is
        // removed first.
        EXPECT_TRUE(core::db_deletepref("1", "!la!"));
        platform::set_interface_language(c.tag);
        start();
        EXPECT_EQ(actlanguage_number(), c.number);
        EXPECT_EQ(stored_language(), std::to_string(c.number));
    }
}

TEST_F(LanguageTest, AStoredChoiceWinsOverTheDeviceAndABadOneGivesEnglish) {
    struct Case {
        const char* stored;
        int number;
    };
    // The device speaks German on purpose. A bad stored value must give 1, and if the device were
    // asked instead, the result would be 2 and the test would fail.
    platform::set_interface_language("de-DE");
    for (const Case& c :
         std::vector<Case>{{"7", 7}, {"31", 1}, {"0", 1}, {"x", 1}, {"3.5", 1}, {"", 1}, {"20", 20}}) {
        SCOPED_TRACE(c.stored);
        EXPECT_TRUE(core::db_insertpref("1", "!la!", c.stored));
        start();
        EXPECT_EQ(actlanguage_number(), c.number);
        EXPECT_EQ(core::prefs().actlanguage, std::to_string(c.number));
        // A bad value does not stay in the database: after "31" or "x" the stored preference reads
        // "1".
        EXPECT_EQ(stored_language(), std::to_string(c.number));
        if (c.number == 1) {
            EXPECT_EQ(lg("lg_today"), "Today");
            EXPECT_EQ(lg_entry("lg_months", 1), "January");
            EXPECT_EQ(option_entry(option_lists().monthlist, 1), "January");
        }
    }
}

TEST_F(LanguageTest, TheLanguageIsStoredPerUser) {
    start();
    choose(2);
    long long second = core::db_insertUser("Second");
    // The new user is made active both in the database and in memory. With no language stored for
    // that user, the device decides and French, number 7, is stored without touching the first
    // user's 2.
    EXPECT_TRUE(core::db_setactualuserid(second));
    core::prefs().actuserid = std::to_string(second);
    platform::set_interface_language("fr-FR");
    setlocallanguage();
    EXPECT_EQ(actlanguage_number(), 7);
    EXPECT_EQ(core::db_getvaluepref(second, "!la!", ""), "7");
    EXPECT_EQ(core::db_getvaluepref(1, "!la!", ""), "2");

    // Switching the number in memory is enough for the next load to read the first user's
    // language; the device still says French, but the stored 2 wins.
    core::prefs().actuserid = "1";
    setlocallanguage();
    EXPECT_EQ(actlanguage_number(), 2);
    EXPECT_EQ(lg("lg_today"), "Heute");
}

TEST_F(LanguageTest, EveryLoadStoresTheChoiceAndMarksTheDataAsChanged) {
    start();
    // The load within start has already set the mark, so it is cleared to see the next load set it
    // again, even though the language stays the same.
    core::store().anychangebeforeautobackup = 0;
    core::prefs().actlanguage = "1";
    setlg_auto();
    EXPECT_EQ(stored_language(), "1");
    EXPECT_EQ(core::store().anychangebeforeautobackup, 1);
}

TEST_F(LanguageTest, EachLoadSendsOneLanguageEvent) {
    start();
    // One event, although start also applies the English table: setlg_en by itself reports
    // nothing, only the load of the user's language does.
    ASSERT_EQ(analytics.events.size(), 1u);
    EXPECT_EQ(analytics.events[0],
              (nlohmann::json{
                  {"category", "Language"}, {"label", "CurrentLanguage"}, {"action", 1}, {"value", 1}}));

    choose(12);
    ASSERT_EQ(analytics.events.size(), 2u);
    EXPECT_EQ(analytics.events[1]["label"], "ChangedLanguage");
    EXPECT_EQ(analytics.events[1]["action"], 12);
    EXPECT_EQ(analytics.events[1]["value"], 12);

    // Without an argument the load counts as current, not as changed, so it gives the same label
    // as the next call. Together with the one from start and the one from choose that makes four
    // events.
    setlg_auto();
    EXPECT_EQ(analytics.events.back()["label"], "CurrentLanguage");
    setlg_auto(LanguageLoad::current);
    EXPECT_EQ(analytics.events.back()["label"], "CurrentLanguage");
    EXPECT_EQ(analytics.events.size(), 4u);
}

TEST_F(LanguageTest, WithoutTheAnalyticsClientTheLoadStillCompletes) {
    // The fixture has installed a client, so it has to be taken away before the load.
    core::services().googleAnalytics = nullptr;
    platform::set_interface_language("de-AT");
    start();
    EXPECT_EQ(actlanguage_number(), 2);
    EXPECT_EQ(lg("lg_today"), "Heute");
    EXPECT_TRUE(analytics.events.empty());
}

TEST_F(LanguageTest, AKeyTheNewTableLacksKeepsThePreviousWordingUntilTheNextStart) {
    EXPECT_TRUE(core::db_insertpref("1", "!la!", "2"));
    start();
    EXPECT_EQ(lg("lg_today"), "Heute");
    EXPECT_EQ(lg_entry("lg_wkdaysfull", 1), "Sonntag");

    // Every table defines every table key, so the layers show on a text that
    // a screen assigns itself: no table has it, and a change of language
    // keeps it while the new table's own texts replace the old ones.
    language_texts().texts["lg_backupid3"] = "Sicherungs-ID";
    // This must be choose and not start, because start clears the texts and would remove the added
    // one, as the end of the test shows.
    choose(30);
    EXPECT_EQ(lg_entry("lg_wkdaysfull", 1), "วันอาทิตย์");
    EXPECT_NE(lg("lg_today"), "Heute");
    EXPECT_EQ(lg("lg_backupid3"), "Sicherungs-ID");

    start();
    EXPECT_EQ(actlanguage_number(), 30);
    EXPECT_NE(lg("lg_backupid3"), "Sicherungs-ID") << "a new start begins from the English table";
}

TEST_F(LanguageTest, LanguageIndependentTextsShowInEveryLanguage) {
    EXPECT_TRUE(core::db_insertpref("1", "!la!", "2"));
    start();
    EXPECT_EQ(lg("lg_lang_fr"), "fr  : French");
    EXPECT_EQ(lg("lg_sharecambridge"), "Cambridge University");
    // A table that defines one of these texts shows its own wording.
    EXPECT_EQ(lg("lg_pregtest"), "Schwangerschaftstest");

    choose(1);
    EXPECT_EQ(lg("lg_pregtest"), "Pregnancy Test");
    std::string upload = lg("lg_wzuploadconfirm");
    // Replaces every "###" by the button's word. The loop ends because the inserted word contains
    // no "###" itself.
    for (auto pos = upload.find("###"); pos != std::string::npos; pos = upload.find("###"))
        upload.replace(pos, 3, "Restore");
    EXPECT_TRUE(upload.ends_with("click 'Restore' instead.")) << upload;
}

TEST_F(LanguageTest, ReadersGetTheirDefaultWordingWhenNoTableDefinesAKey) {
    // Before any table has been applied, only the readers' own wordings exist.
    EXPECT_EQ(lg("lg_cancel"), "Cancel");
    // Searching backwards from position 0 can match only at the very beginning, so this compares
    // the start of the text and leaves the rest open.
    EXPECT_EQ(lg("lg_location_legal").rfind("When using the app services", 0), 0u);
    // The wording ends after "for ", so the caller has to add the person. That is why "you" is
    // joined on here.
    EXPECT_EQ(core::lgformat(lg("lg_notification_ovulation_title"), "tomorrow") + "you",
              "Ovulation is expected to start tomorrow for you");
    // A key without a default wording gives an empty text, whether it is a real key whose table is
    // not yet applied or an unknown one. Lists behave alike: an empty list, and an empty entry
    // instead of an error.
    EXPECT_EQ(lg("lg_today"), "");
    EXPECT_EQ(lg("lg_no_such_key"), "");
    EXPECT_TRUE(lg_list("lg_wkdays").empty());
    EXPECT_EQ(lg_entry("lg_wkdays", 1), "");
}

TEST_F(LanguageTest, TextsAreFilledWithTheirValuesInAnyOrder) {
    EXPECT_TRUE(core::db_insertpref("1", "!la!", "2"));
    start();
    EXPECT_EQ(core::lgformat(lg("lg_his_shortlong"), 21, 35), "Kürzester: 21 Tage, längster: 35 Tage");
    // The values go by number, not by where they stand in the sentence: 40 is the day, 5 and 4
    // make "5+4".
    EXPECT_EQ(core::lgformat(lg("lg_tddayweekpreg"), 40, 5, 4),
              "- Heute ist Tag 40 (SSW 5+4) deiner Schwangerschaft");
    // Without a value the marker stays in the text as it is.
    EXPECT_EQ(core::lgformat(lg("lg_tdincycle")), "- Heute ist Tag %1 in diesem Zyklus");
    EXPECT_EQ(core::lgformat("%2 vor %1", "a", "b"), "b vor a");
}

// Every language whose words change with a count gives a count of one its
// singular and the counts where the forms change (21, 22, 25 and 11 in the
// Slavic languages, 0 to 100 in Arabic) their own forms, read from the real
// tables as the screens fill them.
TEST_F(LanguageTest, CountedTextsTakeTheFormOfTheirCount) {
    struct Case {
        int language;
        const char* key;
        int count;
        const char* expected;
    };
    // The number need not appear in the result: a count of 1 turns the German "alle 2 Tage" into
    // "jeden Tag". A caller therefore cannot count on finding the digits in the text.
    const std::vector<Case> cases{
        {1, "lg_p_days", 1, "day"},
        {1, "lg_p_days", 2, "days"},
        {1, "lg_not_startdays", 1, "1 day before"},
        {1, "lg_not_startdays", 5, "5 days before"},
        {2, "lg_peoverdue", 1, "- Nächste Periode 1 Tag überfällig"},
        {2, "lg_peoverdue", 2, "- Nächste Periode 2 Tage überfällig"},
        {2, "lg_peoverduepr", 5, "- Periode 5 Tage überfällig  (!)"},
        {2, "lg_badr_everydays", 1, "jeden Tag"},
        {2, "lg_badr_everydays", 2, "alle 2 Tage"},
        {7, "lg_peoverduepr", 1, "- Règles en retard de 1 jour  (!)"},
        {7, "lg_peoverduepr", 2, "- Règles en retard de 2 jours  (!)"},
        {10, "lg_peoverduepr", 1, "- Periodo con 1 día de retraso  (!)"},
        {10, "lg_peoverduepr", 5, "- Periodo con 5 días de retraso  (!)"},
        {10, "lg_n_bdaysleft", 1, "Falta 1 día para tu fecha de parto"},
        {10, "lg_n_bdaysleft", 2, "Faltan 2 días para tu fecha de parto"},
        {12, "lg_p_days", 1, "giorno"},
        {12, "lg_p_days", 5, "giorni"},
        {5, "lg_p_days", 1, "dia"},
        {5, "lg_p_days", 2, "dias"},
        {11, "lg_p_days", 1, "dia"},
        {11, "lg_p_days", 2, "dies"},
        {9, "lg_p_days", 1, "dag"},
        {9, "lg_p_days", 2, "dagen"},
        {18, "lg_p_days", 1, "dag"},
        {18, "lg_p_days", 5, "dager"},
        {22, "lg_p_days", 1, "dag"},
        {22, "lg_p_days", 2, "dage"},
        {16, "lg_p_days", 1, "päivä"},
        {16, "lg_p_days", 2, "päivää"},
        {24, "lg_p_days", 1, "ημέρα"},
        {24, "lg_p_days", 5, "ημέρες"},
        {6, "lg_p_days", 1, "ден"},
        {6, "lg_p_days", 2, "дни"},
        {29, "lg_badr_everydays", 1, "kila siku"},
        {29, "lg_badr_everydays", 3, "kila baada ya siku 3"},
        // Russian and Ukrainian: one, few, many.
        {20, "lg_p_days", 1, "день"},
        {20, "lg_p_days", 2, "дня"},
        {20, "lg_p_days", 5, "дней"},
        {20, "lg_p_days", 11, "дней"},
        {20, "lg_p_days", 21, "день"},
        {20, "lg_p_days", 22, "дня"},
        {20, "lg_p_days", 25, "дней"},
        {20, "lg_n_bdaysleft", 21, "До предполагаемых родов остался 21 день"},
        {20, "lg_n_bdaysleft", 22, "До предполагаемых родов осталось 22 дня"},
        {20, "lg_badr_everydays", 1, "каждый день"},
        {20, "lg_badr_everydays", 21, "каждый 21 день"},
        {20, "lg_badr_everydays", 5, "каждые 5 дней"},
        {17, "lg_p_days", 1, "день"},
        {17, "lg_p_days", 3, "дні"},
        {17, "lg_p_days", 5, "днів"},
        {17, "lg_p_days", 21, "день"},
        // Polish: 21 is many, 22 is few.
        {15, "lg_n_bdaysleft", 1, "Do terminu porodu został 1 dzień"},
        {15, "lg_n_bdaysleft", 2, "Do terminu porodu zostały 2 dni"},
        {15, "lg_n_bdaysleft", 5, "Do terminu porodu zostało 5 dni"},
        {15, "lg_n_bdaysleft", 21, "Do terminu porodu zostało 21 dni"},
        {15, "lg_n_bdaysleft", 22, "Do terminu porodu zostały 22 dni"},
        // Czech: only 2 to 4 are few.
        {27, "lg_p_days", 1, "den"},
        {27, "lg_p_days", 2, "dny"},
        {27, "lg_p_days", 5, "dní"},
        {27, "lg_p_days", 22, "dní"},
        // Croatian, Serbian, Macedonian.
        {8, "lg_p_days", 1, "dan"},
        {8, "lg_p_days", 21, "dan"},
        {8, "lg_p_days", 11, "dana"},
        {19, "lg_badr_everydays", 1, "svaki dan"},
        {19, "lg_badr_everydays", 3, "svaka 3 dana"},
        {19, "lg_badr_everydays", 5, "svakih 5 dana"},
        {21, "lg_p_days", 1, "ден"},
        {21, "lg_p_days", 2, "дена"},
        {21, "lg_p_days", 21, "ден"},
        {21, "lg_p_days", 11, "дена"},
        // Romanian: de from 20 on.
        {4, "lg_p_days", 1, "zi"},
        {4, "lg_p_days", 2, "zile"},
        {4, "lg_p_days", 19, "zile"},
        {4, "lg_p_days", 20, "de zile"},
        {4, "lg_p_days", 101, "zile"},
        // Languages whose words do not change, with a form for one day.
        {28, "lg_badr_everydays", 1, "毎日"},
        {28, "lg_badr_everydays", 3, "3日ごと"},
        {13, "lg_badr_everydays", 1, "每天"},
        {13, "lg_badr_everydays", 3, "每 3 天"},
        {25, "lg_badr_everydays", 1, "setiap hari"},
        {25, "lg_badr_everydays", 2, "setiap 2 hari"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.language) + " " + c.key + " " + std::to_string(c.count));
        // The language is loaded anew for each case, so a case does not depend on the one before
        // it and can be moved or added freely.
        choose(c.language);
        EXPECT_EQ(core::lgformat(lg(c.key), c.count), c.expected);
    }

    // Arabic, with the Arabic-Indic digits that the calendar hands over.
    struct ArabicCase {
        int count;
        const char* expected;
    };
    choose(3);
    for (const ArabicCase& c : std::vector<ArabicCase>{
             {0, "- تأخرت الدورة القادمة \u0660 يوم"},
             {1, "- تأخرت الدورة القادمة يومًا واحدًا"},
             {2, "- تأخرت الدورة القادمة يومين"},
             {3, "- تأخرت الدورة القادمة \u0663 أيام"},
             {11, "- تأخرت الدورة القادمة \u0661\u0661 يومًا"},
             {100, "- تأخرت الدورة القادمة \u0661\u0660\u0660 يوم"},
         }) {
        SCOPED_TRACE(c.count);
        // The count is turned into Arabic-Indic digits before it is filled in, so lgformat has to
        // read its value from those digits to choose the form. Forms for 1 and 2 spell the number
        // as a word and drop the digits; 3, 11 and 100 each take another form of the word for day.
        EXPECT_EQ(core::lgformat(lg("lg_peoverdue"), core::numbersToLang(c.count)), c.expected);
    }

    // A unit above a picker's numbers, shown without a count.
    choose(4);
    // With no count the plain plural is used: in Romanian the form of 2 or 19, not the "de zile"
    // of 20, and in Russian the form of 5.
    EXPECT_EQ(core::lgformat(lg("lg_p_days")), "zile");
    choose(20);
    EXPECT_EQ(core::lgformat(lg("lg_p_days")), "дней");
}

TEST_F(LanguageTest, ArabicMirrorsTheLayoutAndShowsArabicIndicDigits) {
    EXPECT_TRUE(core::db_insertpref("1", "!la!", "3"));
    start();
    EXPECT_TRUE(mirrored_layout());
    // Here the number is filled in first and the digits of the whole sentence are converted
    // afterwards, the reverse of the order used for the counted texts.
    EXPECT_EQ(core::numbersToLang(core::lgformat(lg("lg_tdincycle"), 12)),
              "- اليوم هو اليوم \u0661\u0662 من هذه الدورة");
    EXPECT_EQ(lg_list("lg_wkdays"), lg_list("lg_wkdaysfull"));

    // Number 26 is Persian, which is also written from right to left. Mirroring and changed digits
    // are nevertheless tied to Arabic alone.
    choose(26);
    EXPECT_FALSE(mirrored_layout());
    EXPECT_EQ(core::numbersToLang(12), "12");
}

TEST_F(LanguageTest, EveryTableOperationAppliesItsLanguage) {
    for (int n = 1; n <= 30; ++n) {
        SCOPED_TRACE(n);
        // Cleared before every table, so that the sizes below come from this table. Otherwise
        // lists left by the previous language would hide a missing one.
        clear_language_texts();
        ASSERT_TRUE(apply_language_table(n));
        EXPECT_EQ(lg_list("lg_wkdays").size(), 7u);
        EXPECT_EQ(lg_list("lg_wkdaysfull").size(), 7u);
        EXPECT_EQ(lg_list("lg_months_s").size(), 12u);
        EXPECT_EQ(lg_list("lg_months").size(), 12u);
    }
    // The numbers just outside 1 to 30 are refused by the return value, with no fallback to
    // English at this level.
    EXPECT_FALSE(apply_language_table(0));
    EXPECT_FALSE(apply_language_table(31));

    clear_language_texts();
    setlg_ru3();
    EXPECT_EQ(lg_entry("lg_months", 1), "Январь");
    setlg_zhtw();
    EXPECT_EQ(lg_entry("lg_months", 12), "十二月");
    setlg_en();
    // Applied twice on purpose: a table replaces its lists and does not append to them, so
    // December is still entry 12.
    setlg_en();
    EXPECT_EQ(lg_entry("lg_months", 12), "December");
    EXPECT_EQ(lg("lg_today"), "Today");
}

// A web view that cuts a page says so in the user's language, and every
// table has its own words for it.
TEST_F(LanguageTest, TheWebViewsCutMarkFollowsTheLanguage) {
    // The set keeps one copy of equal marks, so 30 languages with two pairs alike leave 28. A
    // table without its own words would leave the English mark in force and lower the count.
    std::set<std::string> marks;
    for (int n = 1; n <= 30; ++n) {
        SCOPED_TRACE(n);
        setlg_en();
        ASSERT_TRUE(apply_language_table(n));
        const std::string& mark = platform::native::pageCutMark();
        EXPECT_EQ(mark, lg("lg_pagecut"));
        EXPECT_EQ(mark.rfind("\u2026", 0), 0u) << mark;
        marks.insert(mark);
    }
    // Danish and Norwegian say it alike, as do Croatian and Serbian.
    EXPECT_EQ(marks.size(), 28u);
    setlg_de();
    EXPECT_EQ(platform::native::pageCutMark(), "\u2026 (Seite gek\u00fcrzt)");
    setlg_en();
    EXPECT_EQ(platform::native::pageCutMark(), "\u2026 (page cut)");
}

TEST_F(LanguageTest, TheCoreLibraryReadsWeekdayAndMonthNamesOfTheActiveLanguage) {
    // This sets the function through which the core library asks for names. It is checked before
    // use, as calling an empty std::function throws.
    install();
    EXPECT_TRUE(core::db_insertpref("1", "!la!", "2"));
    start();
    ASSERT_TRUE(core::globals().language_list);
    // The list handed to the core library counts from zero, while lg_entry and option_entry count
    // from one. Sunday is entry 0 here and 1 there, and March is 2 instead of 3.
    EXPECT_EQ(core::globals().language_list("lg_wkdaysfull").at(0), "Sonntag");
    EXPECT_EQ(core::globals().language_list("monthlist").at(2), "März");
    EXPECT_EQ(core::globals().language_list("monthlist").size(), 12u);
}

TEST_F(LanguageTest, OptionListsAreRebuiltOnEveryLoad) {
    EXPECT_TRUE(core::db_insertpref("1", "!la!", "2"));
    start();
    // The reference is used again after another language is loaded, so a load has to refill the
    // same object.
    OptionLists& o = option_lists();
    EXPECT_EQ(option_entry(o.monthlist, 3), "März");
    EXPECT_EQ(option_entry(o.monthList_short, 3), "Mär");
    EXPECT_EQ(o.myMucus.at(1).rfind("D  : ", 0), 0u);
    EXPECT_EQ(o.myMucus.at(5), "E  : Eiweißartig");
    EXPECT_EQ(o.myThemes.at(50), "White 2018");
    EXPECT_EQ(o.myThemes.at(19), "Pelun-Sonnenaufgang");
    EXPECT_EQ(o.myBadges.at(7), o.myNotifications.at(3));
    EXPECT_EQ(o.myNotifications.at(3), "Ring (Ring einsetzen/Ring entfernen)");
    EXPECT_EQ(o.myItems.at(15), "Schwangerschaftstest");
    EXPECT_EQ(o.myItems.at(16), "Foto");
    EXPECT_EQ(o.myOnOff.at(11), "Mondphasen anzeigen");
    EXPECT_TRUE(o.colorPart.count(0));
    EXPECT_FALSE(o.colorPart.count(11));
    EXPECT_EQ(o.colorPart.at(10), "Alpha-Symbole (Kurven/Einstellungen)");
    // Numbers 20 to 49 are left free by a load. Of the 20 themes, number 50 stands beyond this
    // gap, so the size of the list is not its highest number.
    for (int id = 20; id < 50; ++id)
        EXPECT_FALSE(o.myThemes.count(id)) << id;
    EXPECT_EQ(o.myThemes.size(), 20u);
    EXPECT_EQ(o.mySymptoms.size(), 31u);
    EXPECT_EQ(o.mySymptoms.at(18), "Müdigkeit");
    EXPECT_EQ(o.mySymptoms.at(31), "Übelkeit");
    ASSERT_EQ(o.myLangs.size(), 30u);
    EXPECT_EQ(o.myLangs.at(1), "en  : English");
    EXPECT_EQ(o.myLangs.at(3), "ar  : العربية");
    EXPECT_EQ(o.myLangs.at(30), "th  : ไทย");

    // A user's own symptom name lasts until the next load puts the translation back.
    o.mySymptoms[5] = "My back";
    // Number 25 lies in that gap. The load writes its own numbers into the list without clearing
    // it, so this entry stays while symptom 5 is overwritten.
    o.myThemes[25] = "kept";
    choose(7);
    EXPECT_EQ(o.mySymptoms.at(5), "Mal de dos");
    EXPECT_EQ(option_entry(o.monthlist, 1), "Janvier");
    EXPECT_EQ(option_entry(o.monthList_short, 2), "Févr");
    EXPECT_EQ(o.myThemes.at(25), "kept");
}

TEST_F(LanguageTest, TheDiagnosticDumpListsTheLanguageTexts) {
    install();
    start();
    std::vector<std::string> log;
    // Set after start, so that only lines written from here on are collected and a message from
    // the load cannot be taken for part of the dump.
    core::globals().log = [&](const std::string& line) { log.push_back(line); };
    core::showallvariables("lg_to");
    EXPECT_NE(std::find(log.begin(), log.end(), "lg_today = Today"), log.end());
}
