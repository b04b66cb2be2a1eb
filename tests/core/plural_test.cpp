/*
 * Tests of the plural rules and of the plural forms that lgformat chooses:
 * the category of a count in the languages whose rules differ (the counts
 * where Slavic, Romanian and Arabic forms change), counts written in
 * Arabic-Indic digits, the form used without a count, and the selectors'
 * faults that the table check reports.
 */
#include "core/plural.h"
#include "core/state.h"
#include "core/text.h"
#include "support/core_fixture.h"

#include <gtest/gtest.h>

using namespace core;

namespace {

std::string category(int language, std::string_view number) {
    auto c = plural_category(language, number);
    return c ? std::string(plural_category_name(*c)) : "none";
}

} // namespace

TEST(PluralRules, CountsTakeTheCategoryOfTheirLanguage) {
    struct Case {
        int language;
        const char* number;
        const char* category;
    };
    const std::vector<Case> cases{
        // English, German: one only for 1.
        {1, "1", "one"},
        {1, "0", "other"},
        {1, "2", "other"},
        {1, "1.0", "other"},
        {2, "1", "one"},
        {2, "21", "other"},
        // French and Portuguese: 0 and 1 are singular; Spanish: 1 only.
        {7, "0", "one"},
        {7, "1", "one"},
        {7, "1.5", "one"},
        {7, "2", "other"},
        {5, "0", "one"},
        {10, "0", "other"},
        {10, "1", "one"},
        {10, "1000000", "other"},
        // Russian and Ukrainian.
        {20, "1", "one"},
        {20, "2", "few"},
        {20, "5", "many"},
        {20, "11", "many"},
        {20, "12", "many"},
        {20, "14", "many"},
        {20, "21", "one"},
        {20, "22", "few"},
        {20, "25", "many"},
        {20, "111", "many"},
        {20, "101", "one"},
        {20, "1.5", "other"},
        {17, "21", "one"},
        {17, "24", "few"},
        // Polish: 1 alone is singular, 21 is many.
        {15, "1", "one"},
        {15, "2", "few"},
        {15, "5", "many"},
        {15, "12", "many"},
        {15, "21", "many"},
        {15, "22", "few"},
        {15, "25", "many"},
        // Czech: 2 to 4 only are few.
        {27, "1", "one"},
        {27, "4", "few"},
        {27, "5", "other"},
        {27, "22", "other"},
        {27, "1.5", "many"},
        // Croatian and Serbian: like Russian without many.
        {8, "21", "one"},
        {8, "11", "other"},
        {8, "22", "few"},
        {8, "25", "other"},
        {19, "1", "one"},
        {19, "3", "few"},
        // Macedonian: every count ending in 1 but 11.
        {21, "21", "one"},
        {21, "11", "other"},
        // Romanian: 20 and more (but 101 to 119 ...) take "de".
        {4, "1", "one"},
        {4, "0", "few"},
        {4, "2", "few"},
        {4, "19", "few"},
        {4, "20", "other"},
        {4, "101", "few"},
        {4, "120", "other"},
        // Arabic: six forms.
        {3, "0", "zero"},
        {3, "1", "one"},
        {3, "2", "two"},
        {3, "3", "few"},
        {3, "10", "few"},
        {3, "11", "many"},
        {3, "99", "many"},
        {3, "100", "other"},
        {3, "102", "other"},
        {3, "103", "few"},
        // Languages whose words do not change with a count.
        {28, "1", "other"},
        {13, "2", "other"},
        {30, "5", "other"},
        // Danish counts a decimal below 2 as one; Persian counts 0 as one.
        {22, "1.5", "one"},
        {26, "0", "one"},
        // An unknown language number follows English.
        {0, "1", "one"},
        {31, "2", "other"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.language) + " " + c.number);
        EXPECT_EQ(category(c.language, c.number), c.category);
    }
}

TEST(PluralRules, ReadCountsAsTheScreensWriteThem) {
    // Arabic-Indic digits, as numbersToLang writes them, with the Arabic
    // decimal separator; blanks and a sign; and texts that are no number.
    EXPECT_EQ(category(3, "\xD9\xA2"), "two");                    // ٢
    EXPECT_EQ(category(3, "\xD9\xA1\xD9\xA1"), "many");           // ١١
    EXPECT_EQ(category(20, "\xD9\xA2\xD9\xA1"), "one");           // ٢١
    EXPECT_EQ(category(20, "\xD9\xA1\xD9\xAB\xD9\xA5"), "other"); // ١٫٥
    EXPECT_EQ(category(20, " 3 "), "few");
    EXPECT_EQ(category(1, "-1"), "one");
    for (const char* text : {"", "x", "1.", "1e3", "3 days", "1:30"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(category(20, text), "none");
    }
    // Digits beyond what a number holds still give the remainder.
    EXPECT_EQ(category(20, "100000000000000000001"), "one");
    EXPECT_EQ(category(1, "100000000000000000001"), "other");
}

TEST(PluralRules, NameTheFormsThatWholeNumbersTake) {
    using C = PluralCategory;
    EXPECT_EQ(plural_categories(2), (std::vector<C>{C::one, C::other}));
    EXPECT_EQ(plural_categories(20), (std::vector<C>{C::one, C::few, C::many}));
    EXPECT_EQ(plural_categories(15), (std::vector<C>{C::one, C::few, C::many}));
    EXPECT_EQ(plural_categories(27), (std::vector<C>{C::one, C::few, C::other}));
    EXPECT_EQ(plural_categories(4), (std::vector<C>{C::one, C::few, C::other}));
    EXPECT_EQ(plural_categories(3), (std::vector<C>{C::zero, C::one, C::two, C::few, C::many, C::other}));
    EXPECT_EQ(plural_categories(28), (std::vector<C>{C::other}));
}

TEST(PluralSelectors, AreReadWithTheirFormsAndTheirFaults) {
    PluralScan scan = scan_plural_selectors("a {%2|one:Tag|other:alle %2 Tage} b {x} {%1} 100%");
    ASSERT_TRUE(scan.problems.empty());
    ASSERT_EQ(scan.selectors.size(), 1u);
    EXPECT_EQ(scan.selectors[0].digit, 2);
    EXPECT_EQ(scan.selectors[0].pos, 2u);
    ASSERT_EQ(scan.selectors[0].forms.size(), 2u);
    EXPECT_EQ(scan.selectors[0].forms[1].category, "other");
    EXPECT_EQ(scan.selectors[0].forms[1].text, "alle %2 Tage");

    struct Case {
        const char* text;
        const char* problem;
    };
    for (const Case& c : std::vector<Case>{
             {"{%1|one:Tag|other:Tage", "no closing"},
             {"{%1|one:Tag|Tage}", "needs a category"},
             {"{%1|single:Tag|other:Tage}", "not a plural category"},
             {"{%1|=x:Tag|other:Tage}", "an exact count"},
             {"{%1|one:Tag|one:Tage}", "given twice"},
             {"{%1|one:{%2|one:a|other:b}|other:c}", "another selector"},
         }) {
        SCOPED_TRACE(c.text);
        scan = scan_plural_selectors(c.text);
        ASSERT_FALSE(scan.problems.empty());
        EXPECT_NE(scan.problems.front().find(c.problem), std::string::npos) << scan.problems.front();
    }
}

class PluralFormatTest : public testsupport::CoreFixture {};

TEST_F(PluralFormatTest, LgformatKeepsTheFormOfEachCountInTheActiveLanguage) {
    const std::string russian = "%1 {%1|one:день|few:дня|many:дней}";
    const std::string german = "{%1|one:jeden Tag|other:alle %1 Tage}";
    const std::string two = "%1 {%1|one:Woche|other:Wochen} + %2 {%2|one:Tag|other:Tage}";
    const std::string romanian_days = "{%1|one:zi|few:zile|other:de zile|alone:zile (alone)}";
    const std::string every = "{%1|=1:каждый день|one:каждый %1 день|few:каждые %1 дня|many:каждые %1 дней}";
    struct Case {
        const char* language;
        std::string text;
        std::vector<std::string> values;
        std::string expected;
    };
    const std::vector<Case> cases{
        {"20", russian, {"1"}, "1 день"},
        {"20", russian, {"2"}, "2 дня"},
        {"20", russian, {"5"}, "5 дней"},
        {"20", russian, {"11"}, "11 дней"},
        {"20", russian, {"21"}, "21 день"},
        {"20", russian, {"22"}, "22 дня"},
        {"20", russian, {"25"}, "25 дней"},
        {"2", german, {"1"}, "jeden Tag"},
        {"2", german, {"3"}, "alle 3 Tage"},
        {"2", two, {"1", "3"}, "1 Woche + 3 Tage"},
        {"2", two, {"4", "1"}, "4 Wochen + 1 Tag"},
        // The rule is the active language's, also for Arabic-Indic digits.
        {"3",
         "{%1|zero:لا أيام|one:يوم واحد|two:يومان|few:%1 أيام|many:%1 يومًا|other:%1 يوم}",
         {"\xD9\xA1\xD9\xA1"},
         "\xD9\xA1\xD9\xA1 يومًا"},
        // Without a count, or with a text that is no number, the "other" form.
        {"2", german, {}, "alle %1 Tage"},
        {"2", "{%1|one:Tag|other:Tage}", {"heute"}, "Tage"},
        // Without "other" (Russian whole numbers take none), the last form.
        {"20", "{%1|one:день|few:дня|many:дней}", {}, "дней"},
        {"20", russian, {"1.5"}, "1.5 дней"},
        // A form that the language lacks is never chosen; another language's
        // text under this rule falls back to "other".
        {"20", "%1 {%1|one:day|other:days}", {"3"}, "3 days"},
        // A form for an exact count wins over the category of that count.
        {"20", every, {"1"}, "каждый день"},
        {"20", every, {"21"}, "каждый 21 день"},
        {"20", every, {"3"}, "каждые 3 дня"},
        {"20", every, {"1.0"}, "каждые 1.0 дней"},
        {"20", every, {}, "каждые %1 дней"},
        // A unit shown without a count takes its form "alone".
        {"4", romanian_days, {"20"}, "de zile"},
        {"4", romanian_days, {"19"}, "zile"},
        {"4", romanian_days, {}, "zile (alone)"},
        {"4", romanian_days, {"x"}, "zile (alone)"},
        {"20", "{%1|one:день|few:дня|many:дней|alone:дни}", {"5"}, "дней"},
        // A value is never read as a selector.
        {"2", "%1", {"{%1|one:a|other:b}"}, "{%1|one:a|other:b}"},
        // A stored language that is not a number uses the English rule.
        {"x", "%1 {%1|one:day|other:days}", {"1"}, "1 day"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + ": " + c.text);
        prefs().actlanguage = c.language;
        EXPECT_EQ(lgformat_args(c.text, c.values), c.expected);
    }
}
