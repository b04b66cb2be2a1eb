/*
 * The luteal phase screen `pelun-luthial`: the days between the predicted
 * ovulation and the next period, or half the cycle (see swipevalue.h). The
 * shown value 4 stands for half the cycle and is stored as "4"; every other
 * shown number n is stored as n + 1, the distance in days from the
 * ovulation day to the next period start that the predictions use.
 */
#include "core/db.h"
#include "core/keys.h"
#include "core/state.h"
#include "core/text.h"
#include "l10n/languages.h"
#include "settings/swipevalue.h"

namespace settings {

using l10n::lg;

std::string LuthialScene::title() const {
    return lg("lg_ll_luteallength");
}

int LuthialScene::start_value() const {
    // A setting that is no number is half the cycle, as the predictions read it.
    const std::string stored = core::db_getvaluepref(core::prefs().actuserid, core::keys::ll, "4");
    return stored_whole_number(stored, 4) - 1;
}

std::string LuthialScene::text_of(int value) const {
    if (value == 4)
        return lg("lg_ll_halfcycle");
    return core::numbersToLang(value) + " " + core::lgformat(lg("lg_cl_days"), value);
}

void LuthialScene::updatewert(int value) {
    const std::string stored = value == 4 ? std::string("4") : std::to_string(value + 1);
    core::prefs().luteallength = stored;
    if (!core::db_insertpref(core::prefs().actuserid, core::keys::ll, stored))
        core::tell_not_saved();
    show_text(text_of(value));
    core::saveanychange("1");
}

void LuthialScene::opened() {
    // The opening value of a stored "4" is 3, which still means half the cycle.
    if (value() <= 4)
        show_text(lg("lg_ll_halfcycle"));
}

} // namespace settings
