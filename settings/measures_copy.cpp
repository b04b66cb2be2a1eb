/*
 * The older units screen `pelun-measures copy` (see measures.h): two
 * two-state toggles, Fahrenheit or Celsius and pounds or kilograms, each
 * stored the moment it is touched. It has one look for every theme, on the
 * older title bar, and keeps its layout on a resize. No screen opens it.
 */
#include "app/state.h"
#include "core/db.h"
#include "core/keys.h"
#include "core/state.h"
#include "core/text.h"
#include "core/theme.h"
#include "l10n/languages.h"
#include "settings/measures.h"
#include "ui/button.h"
#include "ui/kit.h"
#include "ui/navbar.h"

namespace settings {

using namespace platform;
using l10n::lg;

namespace {

constexpr double k_temperature_y = 300;
constexpr double k_weight_y = 450;

// Frame 1 for the first unit (Fahrenheit, pounds), frame 2 for any other.
int frame_of(const std::string& unit) {
    return unit == "0" ? 1 : 2;
}

} // namespace

void MeasuresCopyScene::build(Group& view, const Json&) {
    const core::ThemeColours& th = core::theme();

    // The older title bar: the theme's bar picture as an image button, the
    // title on it and the back button at its left end.
    ui::navbar::create_classic(
        view, lg("lg_ms_measures"), app::state().systemFontBold, [](const TouchEvent&) { return true; },
        [this](const TouchEvent&) {
            backBtnRelease();
            return true;
        });

    const Rgba colour = ui::rgba(th.listtextcolor);
    auto row = [&](const std::string& key, double row_y, const std::string& unit, auto on_touch) {
        TextOptions label;
        label.text = lg(key);
        label.font = app::state().systemFontBold;
        label.fontSize = 34 * font_resize();
        TextPtr t = Display::newText(&view, label);
        t->setTextColor(colour.r, colour.g, colour.b, colour.a);
        t->anchorX = 0;
        t->x = ui::min_vis_x() + 80;
        t->y = row_y;
        t->name = key;
        FrameClipPtr clip =
            FrameClip::create(&view, {"graphics/theme0/choose_left.png", "graphics/theme0/choose_right.png"},
                              Folder::Resource, 160, 64);
        clip->x = ui::min_vis_x() + ui::visible_width() - 160;
        clip->y = row_y;
        clip->stopAtFrame(frame_of(unit));
        clip->name = key + " toggle";
        clip->addTouchListener([on_touch](const TouchEvent& e) {
            if (e.phase == TouchPhase::ended)
                on_touch();
            return true;
        });
        return clip;
    };
    const core::Prefs& p = core::prefs();
    m_temperature = row("lg_ms_facel", k_temperature_y, p.temperature, [this] { toggle_temperature(); });
    m_weight = row("lg_ms_pokil", k_weight_y, p.weight, [this] { toggle_weight(); });
}

void MeasuresCopyScene::toggle_temperature() {
    core::Prefs& p = core::prefs();
    p.temperature = p.temperature == "0" ? "1" : "0";
    if (!core::db_insertpref(p.actuserid, core::keys::te, p.temperature))
        core::tell_not_saved();
    if (m_temperature)
        m_temperature->stopAtFrame(frame_of(p.temperature));
}

void MeasuresCopyScene::toggle_weight() {
    // Only pounds and kilograms: a stored stone becomes pounds.
    core::Prefs& p = core::prefs();
    p.weight = p.weight == "0" ? "1" : "0";
    if (!core::db_insertpref(p.actuserid, core::keys::we, p.weight))
        core::tell_not_saved();
    if (m_weight)
        m_weight->stopAtFrame(frame_of(p.weight));
}

void MeasuresCopyScene::on_remove(app::RemoveReason) {
    m_temperature.reset();
    m_weight.reset();
}

} // namespace settings
