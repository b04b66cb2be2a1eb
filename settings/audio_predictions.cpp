/*
 * The general switches `pelun-audio-predictions`: the display and sound
 * switches of the active user (see switchlist.h). The question before
 * leaving the app exists only where a back key can leave it, on Android and
 * in the simulator.
 */
#include "app/state.h"
#include "core/keys.h"
#include "core/state.h"
#include "l10n/languages.h"
#include "settings/switchlist.h"

namespace settings {

namespace {

// The mirrors that loadbasicprefs keeps as numbers.
int as_number(const std::string& stored) {
    // Anything but "1", an empty text included, counts as 0, so the mirrors set through here hold
    // 0 or 1.
    return stored == "1" ? 1 : 0;
}

} // namespace

std::string AudioPredictionsScene::title() const {
    return l10n::lg("lg_onoff_general");
}

const l10n::OptionList& AudioPredictionsScene::titles() const {
    return l10n::option_lists().myOnOff;
}

std::vector<const char*> AudioPredictionsScene::header_order() const {
    return {"lg_onoff_past", "lg_onoff_present", "lg_onoff_future", "lg_onoff_audio", "lg_onoff_cal"};
}

// Each setter copies a switch's stored text into its mirror in core::Prefs. Most mirrors keep the
// text as it is; showmoon and showemailpartnercal are numbers and go through as_number(). The
// setters hold p by reference and are called after this method has returned, so they need the
// object behind core::prefs() to outlive the list. The numbers are not positions: 11 stands after
// 2, and 13 after 5.
std::vector<SwitchSpec> AudioPredictionsScene::switches() const {
    core::Prefs& p = core::prefs();
    std::vector<SwitchSpec> list = {
        {"lg_onoff_past", 1, core::keys::so, "0", false,
         [&p](const std::string& v) { p.showoldpredicts = v; }},
        {"lg_onoff_present", 2, core::keys::sd, "0", false,
         [&p](const std::string& v) { p.showcycledays = v; }},
        {"lg_onoff_present", 11, core::keys::smp, "0", false,
         [&p](const std::string& v) { p.showmoon = as_number(v); }},
        {"lg_onoff_future", 3, core::keys::hp, "0", true, [&p](const std::string& v) { p.hideperiod = v; }},
        {"lg_onoff_future", 4, core::keys::ho, "0", true,
         [&p](const std::string& v) { p.hideovulation = v; }},
        {"lg_onoff_audio", 5, core::keys::ts, "0", false, [&p](const std::string& v) { p.tapsound = v; }},
        {"lg_onoff_audio", 13, core::keys::notsnd, "1", false,
         [&p](const std::string& v) { p.notificationSound = v; }},
        {"lg_onoff_cal", 7, core::keys::sfp, "0", false,
         [&p](const std::string& v) { p.showfollowPointer = v; }},
        {"lg_onoff_cal", 8, core::keys::spb, "0", false,
         [&p](const std::string& v) { p.shortpressButton = v; }},
        {"lg_onoff_cal", 10, core::keys::sep, "0", false,
         [&p](const std::string& v) { p.showemailpartnercal = as_number(v); }},
    };
    // The simulator is recognised by its environment, not by its platform name, so either test is
    // enough. The entry is appended last and so closes the lg_onoff_cal group; elsewhere the list
    // has no number 12.
    const app::RunState& s = app::state();
    if (s.whatplatform == "Android" || s.environment == "simulator")
        list.push_back({"lg_onoff_cal", 12, core::keys::aea, "0", false,
                        [&p](const std::string& v) { p.android_exityn = v; }});
    return list;
}

} // namespace settings
