/*
 * Registration of the day-entry scenes and the hand-over values (see day.h).
 */
#include "day/day.h"

#include "app/director.h"
#include "core/db.h"
#include "core/scenes.h"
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
    // The static object is built on the first call and lives until the program ends, so the
    // returned reference outlasts scene changes and callers share one set of values.
    static Handover h;
    return h;
}

void reset_handover() {
    // Assigns into the existing object instead of replacing it, so references taken earlier from
    // handover() stay valid and then read the start values.
    handover() = Handover{};
}

void tell_not_saved() {
    // The user reads what happened and why in her language; the database's
    // own words, in English, go to the log.
    core::core_log("An entry could not be saved (SQLite code " +
                   std::to_string(core::db().last_write_failure_code()) + "): " + core::db().error());
    // While the language has no text for the button, the lookup gives an empty string and the
    // caption becomes OK, so the alert is not left with a blank button.
    const std::string ok = l10n::lg("lg_ok");
    platform::native::showAlert(
        "Pelun", l10n::lg("lg_notwritten_entry") + "\n" + core::fault_text(core::db_write_fault()),
        {ok.empty() ? "OK" : ok}, {});
}

void install() {
    // Ties a scene name to the class built for it. A new editor needs its own line here before a
    // scene change can reach it by name.
    app::register_scene<ChDayScene>(core::scenes::chday);
    app::register_scene<ChDayCopyScene>(core::scenes::chday_copy);
    app::register_scene<BflowScene>(core::scenes::bflow);
    app::register_scene<MoodScene>(core::scenes::mood);
    app::register_scene<NoteScene>(core::scenes::note);
    app::register_scene<MucusScene>(core::scenes::mucus);
    app::register_scene<CervixScene>(core::scenes::cervix);
    app::register_scene<SymptomsScene>(core::scenes::symptoms);
    app::register_scene<TempScene>(core::scenes::temp);
    app::register_scene<TempPwScene>(core::scenes::temp_pw);
    app::register_scene<ShowPregWeekScene>(core::scenes::showpregweek);
    app::register_scene<WeightScene>(core::scenes::weight);
    app::register_scene<MultisexEditScene>(core::scenes::multisex_edit);
    app::register_scene<MultisexScene>(core::scenes::multisex);
    app::register_scene<ChangeSymptomNameScene>(core::scenes::changesymptomname);
    app::register_scene<PhotoScene>(core::scenes::photo);
}

} // namespace day
