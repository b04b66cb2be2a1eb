/*
 * The four-language module `_languages`: an older, smaller form of the
 * language module with English, German, Arabic and Romanian only. The app
 * does not load it; it is kept beside the live module and differs from it
 * as follows: no language-independent texts and no analytics event, the
 * device's locale language (not the interface language) decides, a number
 * outside 1 to 4 loads and stores nothing, and its option lists are shorter.
 */
#pragma once

#include <string>

namespace l10n::four {

void setlg_en();
void setlg_de();
void setlg_ar();
void setlg_ro();

// Loads the language in `actlanguage` when it is 1 to 4 (storing "!la!"),
// then rebuilds the option lists in every case.
void setlg_auto();
// The stored "!la!", else the device locale's language: "de" 2, "ar" 3,
// "ro" 4, anything else 1.
void setlocallanguage();
void setlangarrays();

// The name of the person who translated the table applied last. Nothing
// reads it; it is kept as each table sets it.
std::string& translator();

} // namespace l10n::four
