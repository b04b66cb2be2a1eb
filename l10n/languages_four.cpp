/*
 * The four-language module: its four table operations, its language choice
 * and its shorter option lists (see languages_four.h for how they differ
 * from the live module).
 */
#include "l10n/languages_four.h"

#include "core/db.h"
#include "core/keys.h"
#include "core/state.h"
#include "core/text.h"
#include "l10n/languages.h"
#include "l10n/optionlists.h"
#include "l10n/tables_data.h"
#include "platform/device/profile.h"

#include <initializer_list>
#include <string_view>

namespace l10n::four {

namespace {

// Copies the table with this number into the texts in force. The module test is needed because the
// number alone is ambiguous: 2 is German in the live module too. Keys the table lacks keep their
// earlier wording, and a number without a matching table changes nothing.
void apply(int number) {
    for (const data::Table& t : data::tables()) {
        if (std::string_view(t.module) != "four" || t.number != number)
            continue;
        LanguageTexts& lt = language_texts();
        for (const data::Text& text : t.texts)
            lt.texts.insert_or_assign(text.key, text.text);
        // Each list is replaced as a whole, so a shorter list leaves no entries of the previous
        // language behind.
        for (const data::List& l : t.lists)
            lt.lists.insert_or_assign(l.key, std::vector<std::string>(l.items.begin(), l.items.end()));
        translator() = t.translator;
    }
}

// Writes the current wording of the keys to consecutive positions from `first`. These are copies,
// so a later table change reaches the lists only through another refill.
void fill(OptionList& list, int first, std::initializer_list<std::string_view> keys) {
    int position = first;
    for (std::string_view key : keys)
        list[position++] = lg(key);
}

} // namespace

std::string& translator() {
    static std::string name;
    return name;
}

// The four operations neither store the choice nor refill the option lists; a caller that needs
// both goes through `setlg_auto`.
void setlg_en() {
    apply(1);
}
void setlg_de() {
    apply(2);
}
void setlg_ar() {
    apply(3);
}
void setlg_ro() {
    apply(4);
}

void setlg_auto() {
    auto& prefs = core::prefs();
    // Text that is not a whole number arrives here as 0, fails the range test and leaves the texts
    // in force as they were.
    int n = actlanguage_number();
    if (n >= 1 && n <= 4) {
        // A failed save is reported but does not stop the load: the language still changes on
        // screen.
        if (!core::db_insertpref(prefs.actuserid, core::keys::la, n))
            core::tell_not_saved();
        apply(n);
    }
    // Has to follow `apply`, because the lists copy whatever `lg` returns at this moment.
    setlangarrays();
}

void setlocallanguage() {
    auto& prefs = core::prefs();
    if (core::db_ifsetpref(prefs.actuserid, core::keys::la) == 0) {
        core::core_log("no lang found");
        // The first two letters decide, compared in lower case: "de-CH" gives "de" and so "2",
        // while an empty answer gives "1". `setlg_auto` then stores the result, so a later start
        // finds a choice if the save succeeded.
        std::string code = platform::locale_language().substr(0, 2);
        core::core_log("DEVICE SAYS LANG IS: " + code);
        prefs.actlanguage = code == "de" ? "2" : code == "ar" ? "3" : code == "ro" ? "4" : "1";
    } else {
        // A stored number above 4, such as 7, stays in `actlanguage`, but `setlg_auto` then loads
        // no table for it.
        prefs.actlanguage = core::db_getvaluepref(prefs.actuserid, core::keys::la, "1");
    }
    setlg_auto();
}

// Writes into the same shared lists as the live module. After a live refill, positions beyond the
// ones named here, such as languages 5 to 30, keep their old entries.
void setlangarrays() {
    OptionLists& o = option_lists();
    for (int m = 1; m <= 12; ++m)
        o.monthlist[m] = lg_entry("lg_months", m);
    fill(o.myThemes, 1,
         {"lg_thc_dblack", "lg_thc_blue", "lg_thc_red", "lg_thc_green", "lg_thc_pink", "lg_thc_gold",
          "lg_thc_pblack", "lg_thc_pblue", "lg_thc_pred", "lg_thc_pgreen", "lg_thc_ppink", "lg_thc_pgold",
          "lg_thc_pinkylady", "lg_thc_woodendesk", "lg_thc_wetdocument", "lg_thc_pelunwhite",
          "lg_thc_pelunblack", "lg_thc_individual"});
    fill(o.myLangs, 1, {"lg_lang_english", "lg_lang_deutsch", "lg_lang_arabic", "lg_lang_ro"});
    fill(o.myItems, 1,
         {"lg_d_stperiod", "lg_d_endperiod", "lg_d_note", "lg_d_intimate", "lg_d_tookpill", "lg_d_setovman",
          "lg_tempfull", "lg_weight", "lg_mood", "lg_bloodflow", "lg_d_cervicalmuc", "lg_sympt",
          "lg_pregstarted", "lg_pregended"});
    // Positions 10 and 11 are the exit question and `lg_onoff_showpemail` here; in the live list
    // they are `lg_onoff_showpemail` and the moon phases.
    fill(o.myOnOff, 1,
         {"lg_onoff_showold", "lg_onoff_showcycle", "lg_onoff_predper", "lg_onoff_predov",
          "lg_onoff_playaudio", "lg_onoff_showgender", "lg_onoff_showpoint", "lg_onoff_shortpress",
          "lg_onoff_diffsex", "lg_onoff_askexit", "lg_onoff_showpemail"});
    o.myMucus[1] = "D  : " + lg("lg_dry");
    o.myMucus[2] = "S  : " + lg("lg_sticky");
    o.myMucus[3] = "C  : " + lg("lg_creamy");
    o.myMucus[4] = "W  : " + lg("lg_watery");
    o.myMucus[5] = "E  : " + lg("lg_eggwhite");
    fill(o.mySymptoms, 1,
         {"lg_sym_acne",        "lg_sym_anger",        "lg_sym_anxiety",       "lg_sym_ascites",
          "lg_sym_backache",    "lg_sym_badsleep",     "lg_sym_bodyache",      "lg_sym_breastender",
          "lg_sym_breasexam",   "lg_sym_constipation", "lg_sym_concentration", "lg_sym_cramps",
          "lg_sym_decappetite", "lg_sym_foodcraving",  "lg_sym_cravsalty",     "lg_sym_cravsweet",
          "lg_sym_dizzi",       "lg_sym_fatique",      "lg_sym_frequrin",      "lg_sym_headache",
          "lg_sym_hiccup",      "lg_sym_highenergy",   "lg_sym_heartburn",     "lg_sym_jointpain",
          "lg_sym_lowsex",      "lg_sym_strongsex",    "lg_sym_peritonitis",   "lg_sym_neckaches",
          "lg_sym_stressed",    "lg_sym_swellings"});
    fill(o.myNotifications, 1,
         {"lg_n_tillperiod", "lg_n_tillov", "lg_n_actdaycycle", "lg_n_untildueday", "lg_d_pregweek",
          "lg_n_takedailypill"});
    fill(o.myBadges, 1,
         {"lg_not_none", "lg_n_tillperiod", "lg_n_tillov", "lg_n_actdaycycle", "lg_n_untildueday",
          "lg_preg_week"});
    // Starts at 0, so the eight keys fill positions 0 to 7.
    fill(o.colorPart, 0,
         {"lg_indi_wallphoto", "lg_indi_background", "lg_indi_month", "lg_indi_weekdays", "lg_indi_days",
          "lg_indi_infobar", "lg_indi_dayinfos", "lg_indi_alpha"});
}

} // namespace l10n::four
