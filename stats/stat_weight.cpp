/*
 * The weight chart (see stat_weight.h).
 */
#include "stats/stat_weight.h"

#include "core/scenes.h"
#include "l10n/languages.h"

namespace stats {

using l10n::lg;

std::string StatWeightScene::title_text() const {
    return lg("lg_chartweight");
}

std::string StatWeightScene::mail_subject() const {
    return lg("lg_wzweightchart");
}

bool StatWeightScene::build_extras(platform::Group&) {
    // Today counts as having a weight when its column showed one.
    return chart()->today_painted();
}

void StatWeightScene::temperature_button() {
    log_switch("temp");
    leave_to(core::scenes::stat_temp);
}

void StatWeightScene::weight_button() {
    leave_to(core::scenes::stat_weight);
}

} // namespace stats
