/*
 * Plural forms of the language texts that carry a count. A text gives the
 * words that depend on a count as a selector, and `lgformat` keeps the form
 * that the count takes under the plural rule of the active language:
 *
 *   "- Periode %1 {%1|one:Tag|other:Tage} überfällig"
 *   "%1 {%1|one:день|few:дня|many:дней}"
 *
 * A selector is "{%" and the digit of the value that holds the count, then
 * one or more alternatives, each "|", a category, ":" and the form. A form
 * may hold placeholders itself ("{%1|one:jeden Tag|other:alle %1 Tage}") but
 * no other selector, "|" or "}". Any other brace is plain text.
 *
 * The categories are those of the Unicode CLDR plural rules: zero, one, two,
 * few, many and other. The rules below are CLDR's for the integer and
 * decimal values the app shows, written out per language number; the
 * "many" that French, Spanish, Italian, Catalan and Portuguese use for
 * whole millions is left out (no count of the app comes near), so a million
 * takes their "other" form.
 *
 * A form may also stand for one exact count, "=1:jeden Tag", and then wins
 * over the form of that count's category ("{%1|=1:каждый день|one:каждый %1
 * день|few:...}" says "every day" for 1 and keeps "каждый 21 день").
 *
 * A text gives one form for each category that whole numbers reach in its
 * language (German: one and other; Russian: one, few and many; Arabic: all
 * six; Japanese: other alone); "other" may always be given as well, and
 * forms for exact counts in any language. When the chosen category has no
 * form the "other" form is used, and without one the last form.
 *
 * A unit shown without a count, such as the one above a picker's numbers,
 * takes the form "alone" when the text gives one ("{%1|one:zi|few:zile|
 * other:de zile|alone:zile}": "20 de zile" after a number, "zile" above
 * them), else the form for "other" or the last form as above. A value that
 * is missing or not a number counts as no count.
 */
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace core {

enum class PluralCategory { zero, one, two, few, many, other };

std::string_view plural_category_name(PluralCategory category);
std::optional<PluralCategory> plural_category_named(std::string_view name);

// The category of a number written as text (ASCII or Arabic-Indic digits, a
// sign, a decimal point "." or "٫"; blanks around it) under the rule of a
// language number 1 to 30, whose own numbering is that of the language
// tables; any other number uses the English rule. Nothing when the text is
// not a number.
std::optional<PluralCategory> plural_category(int language, std::string_view number);

// The categories that whole numbers take in a language, in the order of
// PluralCategory: the forms a text of that language gives. {other} for a
// language whose words do not change with a count.
std::vector<PluralCategory> plural_categories(int language);

struct PluralForm {
    std::string category; // as written
    std::string text;
};

struct PluralSelector {
    std::size_t pos = 0;    // of the "{"
    std::size_t length = 0; // up to and including the "}"
    int digit = 0;          // of the value that holds the count
    std::vector<PluralForm> forms;
};

struct PluralScan {
    std::vector<PluralSelector> selectors;
    std::vector<std::string> problems; // malformed selectors, for the table check
};

// Every selector of a text, with what is malformed about them.
PluralScan scan_plural_selectors(std::string_view text);

// The text with every selector replaced by the form its value takes in the
// language; placeholders are left for the caller to fill.
std::string resolve_plural_forms(std::string_view text, const std::vector<std::string>& values, int language);

} // namespace core
