/*
 * The temperature chart (see stat_temp.h): the hint under the chart and
 * the screen's own buttons.
 */
#include "stats/stat_temp.h"

#include "app/state.h"
#include "core/dates.h"
#include "core/db.h"
#include "core/keys.h"
#include "core/scenes.h"
#include "core/state.h"
#include "core/value.h"
#include "l10n/languages.h"
#include "stats/units.h"
#include "ui/kit.h"

#include <cmath>

namespace stats {

using namespace platform;
using l10n::lg;

namespace {

enum class TrendEvent { drop, rise, stable };

} // namespace

TrendHint temperature_trend(const std::vector<double>& values) {
    std::vector<TrendEvent> events;
    int calm = 0;
    for (std::size_t k = 1; k < values.size(); ++k) {
        // Cut down, not rounded: a step of 0.4 that comes out as 0.39999 is calm.
        const double step = std::floor((values[k] - values[k - 1]) * 1000) / 1000;
        if (step <= -0.4) {
            events.push_back(TrendEvent::drop);
            calm = 0;
        } else if (step >= 0.4) {
            events.push_back(TrendEvent::rise);
            calm = 0;
        } else if (++calm > 7) {
            events.push_back(TrendEvent::stable);
        }
    }
    if (events.empty() || events.back() == TrendEvent::stable)
        return {"lg_ovuTempPrediction1", HintColour::plain};
    if (events.back() == TrendEvent::rise)
        return {"lg_ovuTempPrediction2", HintColour::green};
    // The last event is a drop: what came before it decides.
    if (events.size() >= 2) {
        const TrendEvent before = events[events.size() - 2];
        if (before == TrendEvent::drop)
            return {"lg_ovuTempPrediction3", HintColour::green};
        if (before == TrendEvent::rise)
            return {"lg_ovuTempPrediction4", HintColour::blue};
    }
    return {"lg_ovuTempPrediction5", HintColour::green};
}

TrendHint ovulation_hint(bool chosen_day_starts_pregnancy, const std::vector<double>& values,
                         bool today_has_value) {
    if (chosen_day_starts_pregnancy)
        return {"", HintColour::plain};
    if (values.size() < 10 || !today_has_value)
        return {"lg_ovuTempPrediction7", HintColour::plain};
    return temperature_trend(values);
}

std::string StatTempScene::title_text() const {
    return lg("lg_charttemp");
}

std::string StatTempScene::mail_subject() const {
    return lg("lg_wztempchart");
}

bool StatTempScene::build_extras(Group& view) {
    const DayChart& c = *chart();
    const ChartScale& scale = c.scale();
    // The values of the 30 days from today back, in degrees Celsius.
    const std::string today = core::today_key();
    std::vector<double> newest_first;
    bool today_has = false;
    for (int i = 0; i < 30; ++i) {
        const std::string text = core::db_getvalue(core::add_days(today, -i), core::keys::ba, "");
        const auto f = core::to_number(text);
        if (text.empty() || !f || *f < scale.bottom || *f > scale.top)
            continue;
        newest_first.push_back(std::round((*f - 32) * 5 / 9 * 100) / 100);
        if (i == 0)
            today_has = true;
    }
    const std::vector<double> oldest_first(newest_first.rbegin(), newest_first.rend());
    const app::RunState& s = app::state();
    const std::string chosen = core::date_to_string(s.showyear, s.showmonth, s.choosedday);
    m_hint = ovulation_hint(core::db_ifset(chosen, core::keys::pr) == 1, oldest_first, today_has);
    m_hint_text =
        "BETA: " + (m_hint.key.empty() ? std::string() : lg(m_hint.key)) + lg("lg_ovuTempPrediction6");

    Rgba colour = row_text_colour();
    if (m_hint.colour == HintColour::green)
        colour = {50, 220, 50, 255};
    else if (m_hint.colour == HintColour::blue)
        colour = {100, 100, 255, 255};
    const double w = ui::visible_width();
    const double bottom = ui::min_vis_y() + ui::visible_height() - 100;
    TextOptions o;
    o.text = m_hint_text;
    o.font = s.systemFont;
    o.fontSize = 20;
    o.width = w * 0.95;
    o.align = TextAlign::center;
    const double cx = ui::min_vis_x() + w / 2;
    const double cy = (k_below_buttons + bottom) / 2;
    // The hint ends with the warning that the curve is no method of
    // contraception, so all of it must show above the ad banner: a long
    // language shrinks it by one per cent a step until the block fits
    // between the buttons and the banner (the floor only keeps an endless
    // text from stalling the loop).
    const double room = bottom - k_below_buttons - 4;
    TextPtr hint = Display::newText(&view, o);
    while (hint->height() > room && hint->size() > 6)
        hint->setSize(hint->size() * 0.99);
    o.fontSize = hint->size();
    // A dark copy 1 unit off gives the classic looks' light text an edge.
    if (!ui::is_theme50()) {
        TextPtr shade = Display::newText(&view, o);
        shade->setTextColor(0, 0, 0, 102);
        shade->x = cx + 1;
        shade->y = cy + 1;
        shade->name = "hint shadow";
        hint->toFront();
    }
    hint->setTextColor(colour.r, colour.g, colour.b, colour.a);
    hint->x = cx;
    hint->y = cy;
    hint->name = "hint";
    return today_has;
}

void StatTempScene::temperature_button() {
    leave_to(core::scenes::stat_temp);
}

void StatTempScene::weight_button() {
    log_switch("weight");
    leave_to(core::scenes::stat_weight);
}

} // namespace stats
