/*
 * Registration of the settings scenes (see settings.h).
 */
#include "settings/settings.h"

#include "app/director.h"
#include "core/scenes.h"
#include "settings/colorparts.h"
#include "settings/colorpicker.h"
#include "settings/measures.h"
#include "settings/prefs.h"
#include "settings/reset.h"
#include "settings/settestadstring.h"
#include "settings/swipevalue.h"
#include "settings/switchlist.h"
#include "settings/themepages.h"
#include "settings/themes.h"

namespace settings {

// Ties sixteen scene classes to the names in core::scenes under which the app shell knows them.
// Screens change by name through gotoscene(), as when the reset screen returns to
// core::scenes::prefs, so this has to run before the first move to one of these scenes. A new
// settings screen needs its own line here. The scene core::scenes::pelun, where the reset of all
// data ends, is not among those registered here.
void install() {
    app::register_scene<PrefsScene>(core::scenes::prefs);
    app::register_scene<AudioPredictionsScene>(core::scenes::audio_predictions);
    app::register_scene<HideFeaturesScene>(core::scenes::hidefeatures);
    app::register_scene<CycleLengthScene>(core::scenes::cyclelength);
    app::register_scene<PeriodLengthScene>(core::scenes::periodlength);
    app::register_scene<LuthialScene>(core::scenes::luthial);
    app::register_scene<StartDayWeekScene>(core::scenes::startdayweek);
    app::register_scene<MeasuresScene>(core::scenes::measures);
    app::register_scene<MeasuresCopyScene>(core::scenes::measures_copy);
    app::register_scene<ResetScene>(core::scenes::reset);
    app::register_scene<SetTestAdStringScene>(core::scenes::settestadstring);
    app::register_scene<ThemesScene>(core::scenes::themes);
    app::register_scene<ThemesUploadScene>(core::scenes::themes_upload);
    app::register_scene<ThemesDownloadScene>(core::scenes::themes_download);
    app::register_scene<ColorPartsScene>(core::scenes::colorparts);
    app::register_scene<ColorPickerScene>(core::scenes::colorpicker);
}

} // namespace settings
