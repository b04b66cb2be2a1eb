/*
 * The language module: applying the embedded tables, the language-
 * independent texts, and choosing and loading the active user's language.
 */
#include "l10n/languages.h"

#include "core/db.h"
#include "core/keys.h"
#include "core/services.h"
#include "core/state.h"
#include "core/text.h"
#include "core/theme.h"
#include "core/value.h"
#include "l10n/language_list.h"
#include "l10n/optionlists.h"
#include "l10n/tables_data.h"
#include "platform/ascii.h"
#include "platform/device/profile.h"
#include "platform/native/webview.h"

#include <cctype>
#include <cmath>

namespace l10n {

namespace {

// Scans the embedded tables for the first one matching both module and number; nullptr if there is
// none.
const data::Table* find_table(std::string_view module, int number) {
    for (const data::Table& t : data::tables())
        if (t.module == module && t.number == number)
            return &t;
    return nullptr;
}

// Lays a table over what is already loaded: its keys replace earlier values, and keys it lacks
// keep theirs. Nothing is cleared first, so the order of application decides which text wins.
void apply(const data::Table& table) {
    LanguageTexts& lt = language_texts();
    for (const data::Text& t : table.texts)
        lt.texts.insert_or_assign(t.key, t.text);
    // A list is replaced as a whole, never merged item by item.
    for (const data::List& l : table.lists)
        lt.lists.insert_or_assign(l.key, std::vector<std::string>(l.items.begin(), l.items.end()));
    // The web views write this under a page that they had to cut.
    if (auto mark = lt.texts.find("lg_pagecut"); mark != lt.texts.end())
        platform::native::setPageCutMark(mark->second);
}

// A number without a table leaves the loaded texts as they are.
void apply_number(int number) {
    if (const data::Table* t = find_table("", number))
        apply(*t);
}

// The default wordings that readers carry, by key.
const std::map<std::string, std::string, std::less<>>& default_wordings() {
    // Built once, on the first lookup that needs it; keys without a default wording are left out,
    // so lg gives an empty string for them.
    static const auto defaults = [] {
        std::map<std::string, std::string, std::less<>> out;
        for (const data::Key& k : data::keys())
            if (k.default_wording)
                out.emplace(k.name, k.default_wording);
        return out;
    }();
    return defaults;
}

} // namespace

// The one shared instance that the lookups read and the table operations change.
LanguageTexts& language_texts() {
    static LanguageTexts texts;
    return texts;
}

// Looks in the applied texts, then in the default wordings, and last gives an empty string. The
// reference may point into the shared texts, so copy the string if it must outlive another table
// load or clear_language_texts.
const std::string& lg(std::string_view key) {
    static const std::string empty;
    const auto& texts = language_texts().texts;
    if (auto it = texts.find(key); it != texts.end())
        return it->second;
    const auto& defaults = default_wordings();
    if (auto it = defaults.find(key); it != defaults.end())
        return it->second;
    return empty;
}

// Unlike lg, there is no default to fall back on: an unknown key gives an empty list.
const std::vector<std::string>& lg_list(std::string_view key) {
    static const std::vector<std::string> empty;
    const auto& lists = language_texts().lists;
    auto it = lists.find(key);
    return it == lists.end() ? empty : it->second;
}

// n counts from 1, so entry 1 is items[0]; 0, negatives and numbers past the end give an empty
// string.
std::string lg_entry(std::string_view list, int n) {
    const auto& items = lg_list(list);
    return n >= 1 && n <= static_cast<int>(items.size()) ? items[n - 1] : std::string();
}

// The number in each of these operations must be that language's number in k_languages, since
// tables are found by it.
void setlg_en() {
    apply_number(1);
}
void setlg_de() {
    apply_number(2);
}
void setlg_ar() {
    apply_number(3);
}
void setlg_ro() {
    apply_number(4);
}
void setlg_pt() {
    apply_number(5);
}
void setlg_bg() {
    apply_number(6);
}
void setlg_fr() {
    apply_number(7);
}
void setlg_hr() {
    apply_number(8);
}
void setlg_nl() {
    apply_number(9);
}
void setlg_es() {
    apply_number(10);
}
void setlg_ca() {
    apply_number(11);
}
void setlg_it() {
    apply_number(12);
}
void setlg_zhcn() {
    apply_number(13);
}
void setlg_zhtw() {
    apply_number(14);
}
void setlg_pl() {
    apply_number(15);
}
void setlg_fi() {
    apply_number(16);
}
void setlg_uk() {
    apply_number(17);
}
void setlg_no() {
    apply_number(18);
}
void setlg_sr() {
    apply_number(19);
}
void setlg_ru3() {
    apply_number(20);
}
void setlg_mk() {
    apply_number(21);
}
void setlg_da() {
    apply_number(22);
}
void setlg_ko() {
    apply_number(23);
}
void setlg_el() {
    apply_number(24);
}
void setlg_id() {
    apply_number(25);
}
void setlg_fa() {
    apply_number(26);
}
void setlg_cz() {
    apply_number(27);
}
void setlg_jp() {
    apply_number(28);
}
void setlg_sw() {
    apply_number(29);
}
void setlg_th() {
    apply_number(30);
}

bool apply_language_table(int number) {
    // The table operations by number, in the fixed order of the language list.
    using Operation = void (*)();
    // Position is number - 1, so setlg_ru3, language 20, sits at index 19. A language added to
    // k_languages needs its operation at the same place here.
    static constexpr Operation operations[] = {
        setlg_en, setlg_de, setlg_ar, setlg_ro,  setlg_pt,   setlg_bg,   setlg_fr, setlg_hr,
        setlg_nl, setlg_es, setlg_ca, setlg_it,  setlg_zhcn, setlg_zhtw, setlg_pl, setlg_fi,
        setlg_uk, setlg_no, setlg_sr, setlg_ru3, setlg_mk,   setlg_da,   setlg_ko, setlg_el,
        setlg_id, setlg_fa, setlg_cz, setlg_jp,  setlg_sw,   setlg_th,
    };
    // This check also keeps the index below within the array. True means the number is a known
    // language, not that a table was found.
    if (!find_language(number))
        return false;
    operations[number - 1]();
    return true;
}

void setlg_global() {
    apply(data::global_texts());
}

// Gives 0, which is no language, for text that is not a whole number. The limit of 1e6 is checked
// before the cast so that the value fits an int.
int actlanguage_number() {
    auto n = core::to_number(core::prefs().actlanguage);
    if (!n || *n != std::floor(*n) || std::abs(*n) > 1e6)
        return 0;
    return static_cast<int>(*n);
}

// Number 3 is Arabic in k_languages.
bool mirrored_layout() {
    return actlanguage_number() == 3;
}

// The global texts go in first, so the language's own table wins where both have a key.
void setlg_auto(LanguageLoad load) {
    setlg_global();
    auto& prefs = core::prefs();
    int n = actlanguage_number();
    if (find_language(n)) {
        // Writes the number back in plain form. A failed save is only reported; the language is
        // still applied for this session.
        prefs.actlanguage = std::to_string(n);
        if (!core::db_insertpref(prefs.actuserid, core::keys::la, prefs.actlanguage))
            core::tell_not_saved();
        apply_language_table(n);
    } else {
        // An unreadable or unknown number, such as 0 or 31, becomes English, and that replaces the
        // stored preference too.
        if (!core::db_insertpref(prefs.actuserid, core::keys::la, "1"))
            core::tell_not_saved();
        prefs.actlanguage = "1";
        setlg_en();
        // Keeps the number reported below in step with the language applied.
        n = 1;
    }
    setlangarrays();
    if (core::AnalyticsClient* analytics = core::services().googleAnalytics) {
        analytics->logEvent({{"category", "Language"},
                             {"label", load == LanguageLoad::changed ? "ChangedLanguage" : "CurrentLanguage"},
                             {"action", n},
                             {"value", n}});
    }
}

// Only the first two characters count, so "de-DE" selects 2. Tags that match no language give 1,
// English.
int device_language_number(std::string_view language_tag, std::string_view country) {
    std::string code = platform::ascii_lower(language_tag.substr(0, 2));
    // Handled before the loop, which would stop at the first "zh" entry, 13, and never reach 14.
    if (code == "zh")
        return platform::ascii_lower(country) == "tw" ? 14 : 13;
    if (code.size() == 2) {
        for (const LanguageInfo& lang : k_languages)
            if (lang.device_code == code)
                return lang.number;
    }
    return 1;
}

std::string device_language() {
    return std::to_string(device_language_number(platform::interface_language(), platform::locale_country()));
}

void setlocallanguage() {
    auto& prefs = core::prefs();
    core::setglobalcolors(prefs.acttheme);
    // A user without a stored language gets the device's. setlg_auto then stores that choice, so
    // later starts take the other branch once the save has succeeded.
    if (core::db_ifsetpref(prefs.actuserid, core::keys::la) == 0) {
        prefs.actlanguage = device_language();
    } else {
        prefs.actlanguage = core::db_getvaluepref(prefs.actuserid, core::keys::la, "1");
    }
    core::core_log("language: " + prefs.actlanguage);
    setlg_auto(LanguageLoad::current);
}

// Afterwards lg gives only default wordings and lists are empty, until a table is applied again.
void clear_language_texts() {
    language_texts() = LanguageTexts{};
}

} // namespace l10n
