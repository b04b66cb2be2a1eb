/*
 * Registration of the day-entry scenes and the hand-over values (see day.h).
 */
#include "day/day.h"

#include "app/director.h"
#include "core/db.h"
#include "core/state.h"
#include "core/text.h"
#include "day/chday.h"
#include "day/chday_copy.h"
#include "day/editors.h"
#include "day/photo.h"
#include "day/showpregweek.h"
#include "day/temp_pw.h"
#include "l10n/languages.h"
#include "platform/native/native.h"

namespace day {

Handover& handover() {
    static Handover h;
    return h;
}

void reset_handover() {
    handover() = Handover{};
}

void tell_not_saved() {
    // The user reads what happened and why in her language; the database's
    // own words, in English, go to the log.
    core::core_log("An entry could not be saved (SQLite code " +
                   std::to_string(core::db().last_write_failure_code()) + "): " + core::db().error());
    const std::string ok = l10n::lg("lg_ok");
    platform::native::showAlert(
        "Pelun", l10n::lg("lg_notwritten_entry") + "\n" + core::fault_text(core::db_write_fault()),
        {ok.empty() ? "OK" : ok}, {});
}

void install() {
    app::register_scene<ChDayScene>("pelun-chday");
    app::register_scene<ChDayCopyScene>("pelun-chday copy");
    app::register_scene<BflowScene>("pelun-bflow");
    app::register_scene<MoodScene>("pelun-mood");
    app::register_scene<NoteScene>("pelun-note");
    app::register_scene<MucusScene>("pelun-mucus");
    app::register_scene<CervixScene>("pelun-cervix");
    app::register_scene<SymptomsScene>("pelun-symptoms");
    app::register_scene<TempScene>("pelun-temp");
    app::register_scene<TempPwScene>("pelun-temp-pw");
    app::register_scene<ShowPregWeekScene>("pelun-showpregweek");
    app::register_scene<WeightScene>("pelun-weight");
    app::register_scene<MultisexEditScene>("pelun-multisex-edit");
    app::register_scene<MultisexScene>("pelun-multisex");
    app::register_scene<ChangeSymptomNameScene>("pelun-changesymptomname");
    app::register_scene<PhotoScene>("pelun-photo");
}

} // namespace day
