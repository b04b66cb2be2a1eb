/*
 * The first weekday screen `pelun-startdayweek`: the weekday, 0 (Sunday) to
 * 6, on which the weeks of the month calendar begin for the active user
 * (see swipevalue.h). A swipe needs twice the travel of the length screens
 * for one step, and there is no wrap-around. The choice does not touch the
 * reminders, so it sets no change mark.
 */
#include "core/dates.h"
#include "core/db.h"
#include "core/keys.h"
#include "core/state.h"
#include "core/text.h"
#include "l10n/languages.h"
#include "settings/swipevalue.h"

namespace settings {

std::string StartDayWeekScene::title() const {
    return l10n::lg("lg_sw_startday");
}

int StartDayWeekScene::start_value() const {
    const std::string stored = core::db_getvaluepref(core::prefs().actuserid, core::keys::ws, "1");
    return stored_whole_number(stored, 1);
}

std::string StartDayWeekScene::text_of(int value) const {
    return core::getdayweek(value);
}

void StartDayWeekScene::updatewert(int value) {
    core::prefs().startwkday = std::to_string(value);
    if (!core::db_insertpref(core::prefs().actuserid, core::keys::ws, value))
        core::tell_not_saved();
    show_text(text_of(value));
}

} // namespace settings
