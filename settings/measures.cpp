/*
 * The units screen `pelun-measures` (see measures.h). Turning a wheel
 * stores nothing; the back arrow and the back and menu keys read both
 * wheels and store the units before they leave. The rebuild after a resize
 * and the lock screen on resume leave without storing.
 */
#include "settings/measures.h"

#include "app/state.h"
#include "core/db.h"
#include "core/keys.h"
#include "core/scenes.h"
#include "core/state.h"
#include "core/text.h"
#include "core/theme.h"
#include "l10n/languages.h"
#include "settings/look.h"
#include "ui/kit.h"

#include <algorithm>

namespace settings {

using namespace platform;
using l10n::lg;

namespace {

// Shows one wheel for the temperature unit and one for the weight unit, and turns the chosen
// entries into stored settings on the way out. build() makes either the framed wheels of the UI
// kit or the platform's picker wheels and fills only the matching pair of members; the entry and
// turn methods test which pair is set. Entries count from 1 while the stored units count from 0,
// so showpickervalues() subtracts one. It must read the wheels before they are removed.
constexpr double k_temperature_label_y = 160;
constexpr double k_weight_label_y = 530;
constexpr double k_wheel_gap = 30; // from a label to its wheel
constexpr double k_wheel_h = 280;
constexpr double k_wheel_w = 480;

std::vector<std::string> temperature_entries() {
    return {lg("lg_p_fahrenheit"), lg("lg_p_celcius")};
}

// The order is tied to the stored values: entry n is stored as n - 1, so kilograms, the second
// entry, becomes "1". Moving an entry would change the meaning of units already stored.
std::vector<std::string> weight_entries() {
    return {lg("lg_p_pounds"), lg("lg_p_kilogram"), lg("lg_p_stone")};
}

} // namespace

int temperature_entry_of(const std::string& unit) {
    return unit == "0" ? 1 : 2;
}

// Undoes the subtraction in showpickervalues(): "0" gives 1, "1" gives 2 and "2" gives 3. An empty
// or unknown unit also gives 3, so the result is always an entry the wheel has.
int weight_entry_of(const std::string& unit) {
    if (unit == "0")
        return 1;
    return unit == "1" ? 2 : 3;
}

std::string MeasuresScene::title() const {
    return lg("lg_ms_measures");
}

std::string MeasuresScene::title_icon() const {
    return ui::theme50_folder() + "list_pref_measures.png";
}

void MeasuresScene::build(Group& view, const Json&) {
    const bool look50 = modern();
    const core::Prefs& p = core::prefs();
    const double cx = ui::min_vis_x() + ui::visible_width() / 2;
    const bool rtl = l10n::mirrored_layout();
    const Rgba colour =
        look50 ? ui::rgba(core::theme().listtextcolorDerir, ui::rgba(core::theme().listtextcolor))
               : ui::rgba(core::theme().listtextcolor);

    // Each label stands above its wheel; a taller script (Arabic) moves up
    // until a small gap is left between the two.
    auto label = [&](const std::string& key, double x, double y) {
        TextOptions o;
        o.text = lg(key);
        o.font = app::state().systemFontBold;
        o.fontSize = 36 * font_resize();
        TextPtr t = Display::newText(&view, o);
        t->setTextColor(colour.r, colour.g, colour.b, colour.a);
        t->x = x;
        // The second value puts the label's lower edge 4 units above the wheel. For the
        // temperature label it is 160 + 30 - 4 - height / 2: a height of 40 gives 166, so y stays
        // 160, while a height of 80 gives 146 and moves the label up.
        t->y = std::min(y, y + k_wheel_gap - 4 - t->height() / 2);
        t->name = key;
    };
    label("lg_tempfull", rtl ? 440 : cx, k_temperature_label_y);
    label("lg_weight", rtl ? 480 : cx, k_weight_label_y);

    const double left = cx - k_wheel_w / 2;
    const double temperature_top = k_temperature_label_y + k_wheel_gap;
    const double weight_top = k_weight_label_y + k_wheel_gap;
    const int temperature_start = temperature_entry_of(p.temperature);
    const int weight_start = weight_entry_of(p.weight);
    if (look50) {
        auto entries = [](const std::vector<std::string>& texts) {
            std::vector<Json> out;
            for (const auto& t : texts)
                out.emplace_back(t);
            return out;
        };
        auto t = ui::newPicker::create(&view, left, temperature_top, k_wheel_w, k_wheel_h,
                                       entries(temperature_entries()));
        auto w =
            ui::newPicker::create(&view, left, weight_top, k_wheel_w, k_wheel_h, entries(weight_entries()));
        m_temperature50 = t.picker;
        m_weight50 = w.picker;
        m_frames50[0] = t.group;
        m_frames50[1] = w.group;
        if (m_temperature50)
            m_temperature50->setIndex(temperature_start);
        if (m_weight50)
            m_weight50->setIndex(weight_start);
        return;
    }
    auto wheel = [&](const std::vector<std::string>& labels, int start, double top) {
        native::PickerOptions o;
        o.left = left;
        o.top = top;
        o.width = k_wheel_w;
        o.height = k_wheel_h;
        o.fontSize = 40 * font_resize();
        o.rowHeight = o.fontSize * 1.4;
        o.font = app::state().systemFontBold;
        native::PickerColumn column;
        column.labels = labels;
        column.startIndex = start;
        o.columns = {column};
        return native::newPickerWheel(&view, o);
    };
    m_temperature = wheel(temperature_entries(), temperature_start, temperature_top);
    m_weight = wheel(weight_entries(), weight_start, weight_top);
    if (m_temperature)
        m_temperature->name = "temperature wheel";
    if (m_weight)
        m_weight->name = "weight wheel";
}

// 0 means that there is no wheel, as after remove_wheels(), and showpickervalues() then stores
// nothing. A platform wheel that reports no values counts as standing on its first entry.
int MeasuresScene::temperature_entry() const {
    if (m_temperature50)
        return m_temperature50->getIndex();
    if (m_temperature) {
        const auto values = m_temperature->getValues();
        return values.empty() ? 1 : values[0].index;
    }
    return 0;
}

int MeasuresScene::weight_entry() const {
    if (m_weight50)
        return m_weight50->getIndex();
    if (m_weight) {
        const auto values = m_weight->getValues();
        return values.empty() ? 1 : values[0].index;
    }
    return 0;
}

void MeasuresScene::turn_temperature(int entry) {
    if (m_temperature50)
        m_temperature50->setIndex(entry);
    if (m_temperature)
        m_temperature->selectValue(1, entry);
}

void MeasuresScene::turn_weight(int entry) {
    if (m_weight50)
        m_weight50->setIndex(entry);
    if (m_weight)
        m_weight->selectValue(1, entry);
}

// Stores both units or neither: a missing wheel gives 0 and skips the whole block. The clamp
// bounds what is stored, so a temperature entry of 3 would still become "1". Because the wheels
// are removed at the end, a second call finds none and stores nothing.
void MeasuresScene::showpickervalues() {
    const int t = temperature_entry();
    const int w = weight_entry();
    if (t >= 1 && w >= 1) {
        core::Prefs& p = core::prefs();
        p.temperature = std::to_string(std::clamp(t, 1, 2) - 1);
        p.weight = std::to_string(std::clamp(w, 1, 3) - 1);
        if (!core::db_insertpref(p.actuserid, core::keys::te, p.temperature))
            core::tell_not_saved();
        if (!core::db_insertpref(p.actuserid, core::keys::we, p.weight))
            core::tell_not_saved();
    }
    remove_wheels();
}

// The pointers are reset after the removal, so a second call, as when on_remove() follows
// showpickervalues(), finds nothing left to remove.
void MeasuresScene::remove_wheels() {
    for (GroupPtr& g : m_frames50) {
        if (g)
            g->removeSelf();
        g.reset();
    }
    if (m_temperature)
        m_temperature->removeSelf();
    if (m_weight)
        m_weight->removeSelf();
    m_temperature50.reset();
    m_weight50.reset();
    m_temperature.reset();
    m_weight.reset();
}

void MeasuresScene::backBtnRelease() {
    showpickervalues();
    gotoscene(core::scenes::prefs);
}

// Acts when the key is released, not when it goes down. In the simulator the "end" key leaves too.
// Other keys and phases go on to the base scene.
bool MeasuresScene::onKeyEvent(const Event& event) {
    const std::string key = event.text("keyName");
    const bool leaves = key == "menu" || key == "back" || (app::state().isSimulator && key == "end");
    if (event.text("phase") == "up" && leaves) {
        showpickervalues();
        gotoscene(core::scenes::prefs);
        return true;
    }
    return app::Scene::onKeyEvent(event);
}

// Takes the wheels down on the ways out that do not pass through showpickervalues(); nothing is
// stored here.
void MeasuresScene::on_remove(app::RemoveReason) {
    remove_wheels();
}

} // namespace settings
