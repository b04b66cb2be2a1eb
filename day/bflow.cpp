/*
 * The bleeding-strength editor `pelun-bflow` (see bflow.h).
 */
#include "day/bflow.h"

#include "app/services.h"
#include "app/state.h"
#include "core/dates.h"
#include "core/db.h"
#include "core/keys.h"
#include "core/state.h"
#include "core/text.h"
#include "core/theme.h"
#include "core/value.h"
#include "day/chday.h"
#include "day/day.h"
#include "l10n/languages.h"
#include "l10n/optionlists.h"
#include "platform/native/native.h"
#include "platform/runtime/runtime.h"
#include "ui/button.h"
#include "ui/kit.h"

#include <algorithm>
#include <cmath>

namespace day {

using namespace platform;
using l10n::lg;

std::string BflowScene::title() const {
    return lg("lg_bloodflow");
}

std::string BflowScene::title_icon() const {
    return ui::theme50_folder() + "bloodflow.png";
}

// Turns a value into the text the database keeps: "0" and "100" at or beyond the ends, otherwise
// rounded to one decimal. For 33.333, 333.33 rounds to 333 and gives 33.3.
std::string BflowScene::stored_text(double value) {
    if (value <= 0)
        return "0";
    if (value >= 100)
        return "100";
    return core::number_text(std::round(value * 10) / 10);
}

// Under theme 50 the value may hold tenths, but only a whole percent is shown: 33.6 reads as 34%
// while `m_value` stays 33.6.
std::string BflowScene::value_text() const {
    const double shown = ui::is_theme50() ? static_cast<double>(core::round_half_up(m_value)) : m_value;
    return core::numbersToLang(core::number_text(shown)) + "%";
}

void BflowScene::show() {
    // The label exists only between `build_editor` and `on_remove`, so a change outside that span
    // is simply not drawn.
    if (m_text)
        m_text->setText(value_text());
}

// An empty text deletes the day's entry and leaves `m_value` and the label untouched. Any other
// text is stored as it stands, which is why callers pass it through `stored_text` first.
void BflowScene::updatewert(const std::string& value) {
    if (value.empty()) {
        tell_if_not_stored(core::db_delete(fordate(), core::keys::bf));
        return;
    }
    tell_if_not_stored(core::db_insert(fordate(), core::keys::bf, value));
    show();
}

void BflowScene::build_editor(Group& view) {
    // Text that is not a number counts as 50. The fraction is dropped, so 33.7 opens as 33, and
    // the store at the end of this method writes that 33.
    m_value = std::floor(core::to_number(core::db_getvalue(fordate(), core::keys::bf, "50")).value_or(50));
    m_moved = false;
    const bool modern = ui::is_theme50();
    const double cx = ui::min_vis_x() + ui::visible_width() / 2;
    if (!modern) {
        touch_area(view, [this](const TouchEvent& e) { return touch(e); });
        const double bottom = Display::metrics().contentHeight - app::state().bannerHeight;
        ImagePtr rainbow = Display::newImageRect(&view, "graphics/theme0/scrollrainbow.png", Folder::Resource,
                                                 ui::visible_width(), bottom - 200);
        if (rainbow) {
            rainbow->x = cx;
            // Midpoint of the strip from y 200 down to the banner: with `bottom` at 1100 the
            // centre is 650.
            rainbow->y = 200 + (bottom - 200) / 2;
            rainbow->name = "rainbow";
        }
        TextOptions o;
        o.text = lg("lg_swipeupdown");
        o.fontSize = 30 * font_resize();
        TextPtr hint = Display::newText(&view, o);
        // With the large text factor of a tall phone the hint is wider than
        // the screen; it is made smaller to fit it.
        const double room = ui::visible_width() - 20;
        if (hint->width() > room && hint->width() > 0)
            hint->xScale = hint->yScale = room / hint->width();
        hint->x = cx;
        hint->y = 565;
        hint->name = "hint";
        m_text = value_label(view, cx, 150, 65 * font_resize(), ui::rgba(core::theme().listtextcolor));
    } else {
        m_text = value_label(view, cx, 150, 65 * font_resize(), ui::rgba(ui::derir().titleRect));
        ui::SliderOptions options;
        options.parent = &view;
        // The slider works in fractions of its travel, so 50 percent starts it at 0.5;
        // `slider_moved` multiplies by 100 to get back.
        options.startPos = m_value / 100;
        options.marks.topString = label_or("lg_higher", "Higher");
        options.marks.bottomStr = label_or("lg_lower", "Lower");
        options.moveCallback = [this](double p) { slider_moved(p); };
        options.releaseCallback = [this](double p) { slider_released(p); };
        m_slider = ui::Slider::create(options);
        if (m_slider && m_slider->group()) {
            m_slider->group()->x = cx;
            m_slider->group()->y = Display::metrics().contentHeight / 2 + 40;
        }
    }
    // Opening stores the shown value at once.
    updatewert(stored_text(m_value));
}

// A drag only redraws the label; the database is written once, when the finger lifts.
bool BflowScene::touch(const TouchEvent& e) {
    switch (e.phase) {
    case TouchPhase::began:
        m_start_y = e.y;
        m_start_value = m_value;
        m_moved = false;
        break;
    case TouchPhase::moved:
        m_moved = true;
        // Measured from where the touch began, not from the last event, so rounding does not add
        // up. Fifty units make one percent and upwards raises: from 50, a drag from y 600 to 480
        // gives 52.4, floored to 52.
        m_value = std::clamp(std::floor(m_start_value - (e.y - m_start_y) / 50), 1.0, 100.0);
        show();
        break;
    case TouchPhase::ended:
        // Without a move the touch is a tap: the upper band adds one, the lower takes one off, and
        // elsewhere the value stays.
        if (!m_moved) {
            if (e.y > 220 && e.y < 550)
                m_value += 1;
            else if (e.y > 580 && e.y < 880)
                m_value -= 1;
        }
        // A tap can step past an end, such as 100 to 101, so the range is applied again before
        // storing.
        m_value = std::clamp(m_value, 1.0, 100.0);
        updatewert(stored_text(m_value));
        break;
    default:
        break;
    }
    return true;
}

// Follows the slider without storing; 0.337 becomes 33.7. Unlike the swipe area, it can reach 0.
void BflowScene::slider_moved(double position) {
    const double v = 100 * position;
    m_value = v >= 100 ? 100 : v <= 0 ? 0 : std::round(v * 10) / 10;
    show();
}

void BflowScene::slider_released(double position) {
    // Takes over the final position first, so that the stored value is the one released on.
    slider_moved(position);
    updatewert(stored_text(m_value));
}

void BflowScene::trashBtnRelease() {
    delete_entry(core::keys::bf);
}

void BflowScene::on_remove(app::RemoveReason) {
    // Also keeps a drag that was still under way, since `touch` stores only at its end.
    updatewert(stored_text(m_value));
    m_text.reset();
    m_slider.reset();
}

} // namespace day
