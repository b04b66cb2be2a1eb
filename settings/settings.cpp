/*
 * Registration of the settings scenes (see settings.h).
 */
#include "settings/settings.h"

#include "app/director.h"
#include "settings/measures.h"
#include "settings/prefs.h"
#include "settings/reset.h"
#include "settings/settestadstring.h"
#include "settings/swipevalue.h"
#include "settings/switchlist.h"

namespace settings {

void install() {
    app::register_scene<PrefsScene>("pelun-prefs");
    app::register_scene<AudioPredictionsScene>("pelun-audio-predictions");
    app::register_scene<HideFeaturesScene>("pelun-hidefeatures");
    app::register_scene<CycleLengthScene>("pelun-cyclelength");
    app::register_scene<PeriodLengthScene>("pelun-periodlength");
    app::register_scene<LuthialScene>("pelun-luthial");
    app::register_scene<StartDayWeekScene>("pelun-startdayweek");
    app::register_scene<MeasuresScene>("pelun-measures");
    app::register_scene<MeasuresCopyScene>("pelun-measures copy");
    app::register_scene<ResetScene>("pelun-reset");
    app::register_scene<SetTestAdStringScene>("pelun-settestadstring");
}

} // namespace settings
