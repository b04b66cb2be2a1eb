/*
 * The hidden features `pelun-hidefeatures`: sixteen switches, each of
 * which leaves one kind of entry out of the day screen (see switchlist.h).
 * Hiding changes only what the day screen offers; recorded entries, the
 * calendar and the predictions stay as they are. Every opening reminds the
 * user of that in an alert.
 */
#include "core/keys.h"
#include "core/state.h"
#include "l10n/languages.h"
#include "platform/native/native.h"
#include "settings/switchlist.h"

namespace settings {

using namespace platform;
using l10n::lg;

std::string HideFeaturesScene::title() const {
    return lg("lg_prefs_showhide");
}

const l10n::OptionList& HideFeaturesScene::titles() const {
    return l10n::option_lists().myItems;
}

std::vector<const char*> HideFeaturesScene::header_order() const {
    return {"lg_basic", "lg_common", "lg_protection", "lg_measure", "lg_extra", "lg_pregmode"};
}

std::vector<SwitchSpec> HideFeaturesScene::switches() const {
    core::Prefs& p = core::prefs();
    // The mirrors are numbers; the day screen leaves a row out while its
    // mirror is 1.
    auto mirror = [&p](int core::Prefs::*member) {
        return [&p, member](const std::string& v) { p.*member = v == "1" ? 1 : 0; };
    };
    return {
        {"lg_basic", 1, core::keys::hps, "0", false, mirror(&core::Prefs::hide_periodstart)},
        {"lg_basic", 2, core::keys::hpe, "0", false, mirror(&core::Prefs::hide_periodend)},
        {"lg_common", 4, core::keys::hin, "0", false, mirror(&core::Prefs::hide_intimate)},
        {"lg_common", 3, core::keys::hno, "0", false, mirror(&core::Prefs::hide_note)},
        {"lg_common", 16, core::keys::hph, "0", false, mirror(&core::Prefs::hide_photo)},
        {"lg_protection", 5, core::keys::htp, "0", false, mirror(&core::Prefs::hide_tookpill)},
        {"lg_protection", 15, core::keys::hpt, "0", false, mirror(&core::Prefs::hide_pregtest)},
        {"lg_measure", 7, core::keys::hte, "0", false, mirror(&core::Prefs::hide_temperature)},
        {"lg_measure", 8, core::keys::hwe, "0", false, mirror(&core::Prefs::hide_weight)},
        {"lg_measure", 9, core::keys::hmo, "0", false, mirror(&core::Prefs::hide_mood)},
        {"lg_measure", 12, core::keys::hsy, "0", false, mirror(&core::Prefs::hide_symptoms)},
        {"lg_extra", 10, core::keys::hbf, "0", false, mirror(&core::Prefs::hide_bloodflow)},
        {"lg_extra", 6, core::keys::hov, "0", false, mirror(&core::Prefs::hide_manovulation)},
        {"lg_extra", 11, core::keys::hcm, "0", false, mirror(&core::Prefs::hide_cervical)},
        {"lg_extra", 14, core::keys::hce, "0", false, mirror(&core::Prefs::hide_cervix)},
        {"lg_pregmode", 13, core::keys::hpm, "0", false, mirror(&core::Prefs::hide_pregmode)},
    };
}

void HideFeaturesScene::build(Group& view, const Json& params) {
    SwitchListScene::build(view, params);
    // The alert has no answer to act on, so it needs no guard.
    native::showAlert(lg("lg_p_comm"), lg("lg_hide_alert"), {lg("lg_ok")});
}

} // namespace settings
