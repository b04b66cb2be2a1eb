/*
 * The language module (handle `wzlang`): the texts of the 30 interface
 * languages, the operations that apply them in layers, the choice of the
 * active user's language and the language-independent texts.
 *
 * The texts in force live in one plain struct reached through
 * `language_texts()`; readers ask for a text by its key with `lg("lg_today")`
 * at the moment they build their output. A table operation assigns every
 * key of its table and leaves every other key as it was, so a key that the
 * new language lacks keeps the wording of the table applied before it.
 */
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace l10n {

struct LanguageTexts {
    // "lg_today" -> "Today": every text that a table has assigned.
    std::map<std::string, std::string, std::less<>> texts;
    // "lg_wkdays" -> seven names, Sunday first; "lg_months" -> twelve, January first.
    std::map<std::string, std::vector<std::string>, std::less<>> lists;
};

LanguageTexts& language_texts();

// The text in force for a key; when no applied table defines it, the wording
// that its readers carry (the key inventory's default), else the empty text.
const std::string& lg(std::string_view key);
// A list in force ("lg_wkdays", "lg_wkdaysfull", "lg_months_s", "lg_months"),
// empty before the first table is applied.
const std::vector<std::string>& lg_list(std::string_view key);
// Entry n of a list, counted from 1 as readers index them (weekday + 1,
// month 1 to 12); the empty text outside the list.
std::string lg_entry(std::string_view list, int n);

// The table operations, one per language. Each assigns every text of its
// table; nothing else.
void setlg_en();
void setlg_de();
void setlg_ar();
void setlg_ro();
void setlg_pt();
void setlg_bg();
void setlg_fr();
void setlg_hr();
void setlg_nl();
void setlg_es();
void setlg_ca();
void setlg_it();
void setlg_zhcn();
void setlg_zhtw();
void setlg_pl();
void setlg_fi();
void setlg_uk();
void setlg_no();
void setlg_sr();
void setlg_ru3();
void setlg_mk();
void setlg_da();
void setlg_ko();
void setlg_el();
void setlg_id();
void setlg_fa();
void setlg_cz();
void setlg_jp();
void setlg_sw();
void setlg_th();

// Runs the table operation of a language number; false (and nothing is
// applied) outside 1 to 30.
bool apply_language_table(int number);

// The language-independent texts: the 30 language labels and the texts that
// exist in English only. Applied at the start of every language load.
void setlg_global();

enum class LanguageLoad { current, changed };

// Loads the language now in `actlanguage`: the language-independent texts,
// the stored choice "!la!" of the active user, the language's table, the
// option lists and the analytics event (label "ChangedLanguage" for
// LanguageLoad::changed, "CurrentLanguage" otherwise). A value that is not
// a number from 1 to 30 loads English and stores "1".
void setlg_auto(LanguageLoad load = LanguageLoad::current);

// Chooses the active user's language (the stored "!la!", else the device's
// interface language), refreshes the theme colours and loads it.
void setlocallanguage();

// The language number that a device language tag ("de-CH", "zh-Hant-TW")
// and locale country ("TW") select; 1 for any language without a table.
int device_language_number(std::string_view language_tag, std::string_view country);
// The number of the device's interface language as a text ("2" for de-CH),
// as the language choice takes it while no choice is stored.
std::string device_language();

// `actlanguage` as a number; 0 when it is not a whole number.
int actlanguage_number();

// True while Arabic is active: the screens mirror their layout.
bool mirrored_layout();

// Forgets every text, as before the first start. For tests.
void clear_language_texts();

} // namespace l10n
