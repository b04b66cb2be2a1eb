/*
 * `setlangarrays`: refills the translated option lists from the texts in
 * force, position by position. Positions that no table below names are left
 * alone, so a user's own symptom name written into `mySymptoms` survives
 * until the next refill puts the translated name back.
 */
#include "l10n/optionlists.h"

#include "core/db.h"
#include "core/keys.h"
#include "l10n/languages.h"

#include <array>
#include <string_view>

namespace l10n {

namespace {

// The order of the keys is the numbering: the key at index i lands on position `first` + i.
// Inserting a key in the middle would shift the meaning of the stored values behind it, so new
// keys belong at the end.
void fill(OptionList& list, int first, std::initializer_list<std::string_view> keys) {
    int position = first;
    for (std::string_view key : keys)
        list[position++] = lg(key);
}

} // namespace

// One instance serves the whole program. A reset assigns into it, so references obtained earlier
// remain valid.
OptionLists& option_lists() {
    static OptionLists lists;
    return lists;
}

// Looks up with `find` because `operator[]` would add an empty entry for an unknown position, and
// `apply_own_symptom_names` takes its range from the highest position present.
std::string option_entry(const OptionList& list, int position) {
    auto it = list.find(position);
    return it == list.end() ? std::string() : it->second;
}

// Run this after a table operation, since it copies the texts. Own symptom names are overwritten
// here and need `apply_own_symptom_names` afterwards.
void setlangarrays() {
    OptionLists& o = option_lists();

    for (int m = 1; m <= 12; ++m)
        o.monthlist[m] = lg_entry("lg_months", m);
    // Built aside and moved in, so this list is replaced completely, whereas the others are
    // overwritten position by position.
    OptionList short_months;
    for (int m = 1; m <= 12; ++m)
        short_months[m] = lg_entry("lg_months_s", m);
    o.monthList_short = std::move(short_months);

    fill(o.myThemes, 1,
         {"lg_thc_dblack", "lg_thc_blue", "lg_thc_red", "lg_thc_green", "lg_thc_pink", "lg_thc_gold",
          "lg_thc_pblack", "lg_thc_pblue", "lg_thc_pred", "lg_thc_pgreen", "lg_thc_ppink", "lg_thc_pgold",
          "lg_thc_pinkylady", "lg_thc_woodendesk", "lg_thc_wetdocument", "lg_thc_pelunwhite",
          "lg_thc_pelunblack", "lg_thc_individual", "lg_thc_sunrise"});
    o.myThemes[50] = "White 2018"; // the flat modern theme has the same name in every language

    // The order must match the language numbers: German is number 2 and stands second, so a stored
    // choice can be used directly as a position.
    fill(o.myLangs, 1,
         {"lg_lang_english", "lg_lang_deutsch", "lg_lang_arabic", "lg_lang_ro", "lg_lang_pt", "lg_lang_bg",
          "lg_lang_fr",      "lg_lang_hr",      "lg_lang_nl",     "lg_lang_es", "lg_lang_ca", "lg_lang_it",
          "lg_lang_zhcn",    "lg_lang_zhtw",    "lg_lang_pl",     "lg_lang_fi", "lg_lang_uk", "lg_lang_no",
          "lg_lang_sr",      "lg_lang_ru",      "lg_lang_mk",     "lg_lang_da", "lg_lang_ko", "lg_lang_el",
          "lg_lang_id",      "lg_lang_fa",      "lg_lang_cz",     "lg_lang_jp", "lg_lang_sw", "lg_lang_th"});

    fill(o.myItems, 1,
         {"lg_d_stperiod", "lg_d_endperiod", "lg_d_note", "lg_d_intimate", "lg_d_tookpill", "lg_d_setovman",
          "lg_tempfull", "lg_weight", "lg_mood", "lg_bloodflow", "lg_d_cervicalmuc", "lg_sympt",
          "lg_pregmode", "lg_cv_name", "lg_pregtest", "lg_photo"});

    fill(o.myOnOff, 1,
         {"lg_onoff_showold", "lg_onoff_showcycle", "lg_onoff_predper", "lg_onoff_predov",
          "lg_onoff_playaudio", "lg_onoff_showgender", "lg_onoff_showpoint", "lg_onoff_shortpress",
          "lg_onoff_diffsex", "lg_onoff_showpemail", "lg_moonphases", "lg_onoff_askexit",
          "lg_onoff_notifaudio"});

    // The chart letters in front of the mucus kinds are the same in every language.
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
          "lg_sym_stressed",    "lg_sym_swellings",    "lg_sym_nausea"});

    // Gives "name (in/out)" from three texts; the same wording serves reminder 3 and badge 7.
    const std::string ring =
        lg("lg_nr_nuvaring") + " (" + lg("lg_nr_nuvaring_in") + "/" + lg("lg_nr_nuvaring_out") + ")";
    o.myNotifications[1] = lg("lg_n_tillperiod");
    o.myNotifications[2] = lg("lg_n_tillov");
    o.myNotifications[3] = ring;
    o.myNotifications[4] = lg("lg_n_untildueday");
    o.myNotifications[5] = lg("lg_d_pregweek");
    o.myNotifications[6] = lg("lg_n_takedailypill");

    fill(o.myBadges, 1,
         {"lg_not_none", "lg_n_tillperiod", "lg_n_tillov", "lg_n_actdaycycle", "lg_n_untildueday",
          "lg_preg_week"});
    // `fill` has just used positions 1 to 6, so this takes 7. It reads the reminder list and
    // therefore has to come after reminder 3 is set; on a first load it would otherwise copy an
    // empty text.
    o.myBadges[7] = o.myNotifications[3];

    // Counted from 0: the eleven keys take positions 0 to 10.
    fill(o.colorPart, 0,
         {"lg_indi_wallphoto", "lg_indi_background", "lg_indi_month", "lg_indi_weekdays", "lg_indi_days",
          "lg_indi_infobar", "lg_indi_dayinfos", "lg_indi_alpha", "lg_indi_alpha_menue",
          "lg_indi_alpha_infobar", "lg_indi_alpha_preficons"});
}

// Expects freshly refilled lists. Without a refill between two users, a name of the first user
// stays wherever the second has none.
void apply_own_symptom_names(const std::string& user) {
    OptionList& names = option_lists().mySymptoms;
    // Takes the highest position rather than the size, so gaps in the map would not cut the range
    // short. An empty map has no last element, hence the separate case.
    const int count = names.empty() ? 0 : names.rbegin()->first;
    for (int n = 1; n <= count; ++n) {
        const std::string key = core::keys::syn(n);
        // Assigns only where the user has a key, which leaves the translated name in place for the
        // rest.
        if (core::db_ifsetpref(user, key) == 1)
            names[n] = core::db_getvaluepref(user, key, "");
    }
}

} // namespace l10n
