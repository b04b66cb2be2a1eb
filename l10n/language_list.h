/*
 * The 30 interface languages in their fixed numbering: the number stored in
 * "!la!", the app's own code (shown in the language labels and reported to
 * analytics), the name of the table operation that applies the language's
 * texts and the ISO 639-1 code of the device language that selects it.
 *
 * Both the app and the build-time table generator read this list, so a table
 * file can only claim a number, code and operation that exist here.
 */
#pragma once

#include <array>
#include <string_view>

namespace l10n {

struct LanguageInfo {
    int number;
    std::string_view code;        // the app's own code: "en", "zh-cn", "cz", "jp"
    std::string_view operation;   // "setlg_en", "setlg_ru3"
    std::string_view device_code; // the device language that selects it ("" for English, the fallback)
    std::string_view label_key;   // the language label among the language-independent texts
};

inline constexpr std::array<LanguageInfo, 30> k_languages{{
    {1, "en", "setlg_en", "", "lg_lang_english"},
    {2, "de", "setlg_de", "de", "lg_lang_deutsch"},
    {3, "ar", "setlg_ar", "ar", "lg_lang_arabic"},
    {4, "ro", "setlg_ro", "ro", "lg_lang_ro"},
    {5, "pt", "setlg_pt", "pt", "lg_lang_pt"},
    {6, "bg", "setlg_bg", "bg", "lg_lang_bg"},
    {7, "fr", "setlg_fr", "fr", "lg_lang_fr"},
    {8, "hr", "setlg_hr", "hr", "lg_lang_hr"},
    {9, "nl", "setlg_nl", "nl", "lg_lang_nl"},
    {10, "es", "setlg_es", "es", "lg_lang_es"},
    {11, "ca", "setlg_ca", "ca", "lg_lang_ca"},
    {12, "it", "setlg_it", "it", "lg_lang_it"},
    // Both Chinese variants answer to "zh"; the device country tells them apart.
    {13, "zh-cn", "setlg_zhcn", "zh", "lg_lang_zhcn"},
    {14, "zh-tw", "setlg_zhtw", "zh", "lg_lang_zhtw"},
    {15, "pl", "setlg_pl", "pl", "lg_lang_pl"},
    {16, "fi", "setlg_fi", "fi", "lg_lang_fi"},
    {17, "uk", "setlg_uk", "uk", "lg_lang_uk"},
    {18, "no", "setlg_no", "no", "lg_lang_no"},
    {19, "sr", "setlg_sr", "sr", "lg_lang_sr"},
    {20, "ru", "setlg_ru3", "ru", "lg_lang_ru"},
    {21, "mk", "setlg_mk", "mk", "lg_lang_mk"},
    {22, "da", "setlg_da", "da", "lg_lang_da"},
    {23, "ko", "setlg_ko", "ko", "lg_lang_ko"},
    {24, "el", "setlg_el", "el", "lg_lang_el"},
    {25, "id", "setlg_id", "id", "lg_lang_id"},
    {26, "fa", "setlg_fa", "fa", "lg_lang_fa"},
    // The app's codes for Czech and Japanese are not the ISO codes of the device.
    {27, "cz", "setlg_cz", "cs", "lg_lang_cz"},
    {28, "jp", "setlg_jp", "ja", "lg_lang_jp"},
    {29, "sw", "setlg_sw", "sw", "lg_lang_sw"},
    {30, "th", "setlg_th", "th", "lg_lang_th"},
}};

// The language of a number, nullptr outside 1 to 30.
constexpr const LanguageInfo* find_language(int number) {
    return number >= 1 && number <= static_cast<int>(k_languages.size()) ? &k_languages[number - 1] : nullptr;
}

} // namespace l10n
