/*
 * The mood editor `pelun-mood` (see mood.h).
 */
#include "day/mood.h"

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
#include "platform/render/render.h"
#include "platform/runtime/runtime.h"
#include "ui/button.h"
#include "ui/kit.h"

#include <algorithm>
#include <cmath>

namespace day {

using namespace platform;
using l10n::lg;

// Edits the mood of one day, with m_value as the state that all paths share. build_editor() loads
// it, builds either the faces with the bar or the slider, and stores the value at once. While a
// finger moves, touch() or slider_moved() changes m_value and show() repaints. The end of the
// gesture goes through updatewert(), which also writes to the database.
std::string MoodScene::title() const {
    return lg("lg_mood");
}

std::string MoodScene::title_icon() const {
    return ui::theme50_folder() + "mood_green.png";
}

// Gives the text form for the database: the ends become "0" and "100", a whole number such as 38
// has no decimals, and anything else goes through add_zeros() with two places.
std::string MoodScene::stored_text(double value) {
    if (value <= 0)
        return "0";
    if (value >= 100)
        return "100";
    if (value == std::floor(value))
        return core::number_text(value);
    return add_zeros(value, 2);
}

// The shown percentage runs against the stored value: 30 shows as 70%, and 33.34 gives 66.66,
// shown as 67%.
std::string MoodScene::value_text() const {
    const double shown = static_cast<double>(core::round_half_up(100 - m_value));
    return core::numbersToLang(core::number_text(shown)) + "%";
}

// The bar rises as the value grows: 0 gives y 874, 50 gives 551.5 and 100 gives 229.
double MoodScene::bar_y() const {
    return 1024 - m_value * 6.45 - 150;
}

void MoodScene::paintline(double) {
    if (!m_bar || ui::is_theme50())
        return;
    m_bar->y = bar_y();
}

void MoodScene::paintcircle(double value) {
    if (ui::is_theme50())
        return;
    // The limits belong to the lower band: 67 still lights the middle face and 33 the bottom one.
    // Under theme 50 the early return leaves m_lit at 0.
    m_lit = value > 67 ? 1 : value > 33 ? 2 : 3;
    static const Rgba k_lit[] = {{255, 0, 0, 255}, {255, 255, 0, 255}, {0, 255, 0, 255}};
    for (int i = 0; i < 3; ++i) {
        const bool on = i + 1 == m_lit;
        if (m_circles[i]) {
            const Rgba c = on ? k_lit[i] : Rgba{111, 111, 111, 255};
            m_circles[i]->setFillColor(c.r, c.g, c.b, c.a);
        }
        if (m_faces[i])
            m_faces[i]->alpha = on ? 1 : 0.3;
    }
}

void MoodScene::show() {
    if (m_text)
        m_text->setText(value_text());
    paintline(m_value);
    paintcircle(m_value);
}

// An empty text deletes the entry and repaints nothing. Otherwise show() paints from m_value, not
// from the text passed in, so callers set m_value first.
void MoodScene::updatewert(const std::string& value) {
    if (value.empty()) {
        tell_if_not_stored(core::db_delete(fordate(), core::keys::mo));
        return;
    }
    show();
    tell_if_not_stored(core::db_insert(fordate(), core::keys::mo, value));
}

void MoodScene::build_editor(Group& view) {
    // A day without an entry, or with text that is not a number, starts at 50. The value is
    // rounded to a whole number here, and the updatewert() call below writes it back in that form.
    const double stored = core::to_number(core::db_getvalue(fordate(), core::keys::mo, "50")).value_or(50);
    m_value = std::clamp(static_cast<double>(core::round_half_up(stored)), 0.0, 100.0);
    const bool modern = ui::is_theme50();
    ImagePtr hint = Display::newImage(&view, "graphics/theme0/rowup.png", Folder::Resource);
    if (hint) {
        hint->x = 650;
        hint->y = 550;
        hint->rotation = 180;
        hint->alpha = 0.2;
    }
    if (!modern) {
        touch_area(view, [this](const TouchEvent& e) { return touch(e); });
        static const char* const k_faces[] = {"mood_red.png", "mood_yellow.png", "mood_green.png"};
        static const double k_y[] = {325, 545, 770};
        for (int i = 0; i < 3; ++i) {
            m_circles[i] = Display::newCircle(&view, 384, k_y[i], 100);
            m_faces[i] =
                Display::newImage(&view, std::string("graphics/theme0/") + k_faces[i], Folder::Resource);
            if (m_faces[i]) {
                m_faces[i]->x = 384;
                m_faces[i]->y = k_y[i];
                m_faces[i]->xScale = m_faces[i]->yScale = 1.8;
            }
        }
        m_bar = Display::newRect(&view, 0, bar_y(), 768, 18);
        m_bar->anchorY = 0.5;
        m_bar->y = bar_y();
        ui::fill_with(*m_bar, core::theme().listmoodbar);
        m_bar->name = "bar";
        m_text = value_label(view, 310, 125, 65 * font_resize(), {0, 255, 0, 255});
    } else {
        m_text = value_label(view, 310, 125, 65 * font_resize(), ui::rgba(ui::derir().sliderValueText));
        ui::SliderOptions options;
        options.parent = &view;
        // The slider works with a fraction from 0 to 1, so 50 starts at 0.5; slider_moved()
        // multiplies by 100 again.
        options.startPos = m_value / 100;
        // The slider takes its end icons from the theme-50 folder itself.
        options.marks.topIcon = "mood_red.png";
        options.marks.bottomIcon = "mood_green.png";
        options.moveCallback = [this](double p) { slider_moved(p); };
        options.releaseCallback = [this](double p) { slider_released(p); };
        m_slider = ui::Slider::create(options);
        if (m_slider && m_slider->group()) {
            m_slider->group()->x = ui::min_vis_x() + ui::visible_width() / 2;
            m_slider->group()->y = Display::metrics().contentHeight / 2;
        }
    }
    // This must follow the creation of the text, bar and faces, because show() paints them. The
    // measurement below also needs the text it sets.
    updatewert(stored_text(m_value));
    // Theme 50: the value text of 65 times the text factor reaches up into
    // the title bar (101 high) on tall phones; it moves down until its
    // glyphs clear the bar, and keeps its place wherever they do.
    if (modern && m_text) {
        const Bounds ink = text_ink_bounds(*m_text);
        const double clear = 101 + 8;
        // With the text at y 125 and its ink starting 40 above that, the top is at 85, less than
        // 109, so y becomes 149.
        if (m_text->y + ink.yMin < clear)
            m_text->y = clear - ink.yMin;
    }
}

bool MoodScene::touch(const TouchEvent& e) {
    switch (e.phase) {
    case TouchPhase::began:
        m_start_y = e.y;
        m_start_value = m_value;
        break;
    case TouchPhase::moved: {
        // The change is measured from the start of the touch, so rounding does not add up over
        // many moves. Fifty units make one step: dragging up by 100 from 50 gives 52.
        const double v = static_cast<double>(core::round_half_up(m_start_value - (e.y - m_start_y) / 50));
        m_value = std::clamp(v, 0.0, 100.0);
        show();
        break;
    }
    case TouchPhase::ended:
        updatewert(stored_text(m_value));
        break;
    default:
        break;
    }
    return true;
}

void MoodScene::slider_moved(double position) {
    const double v = 100 * position;
    // Keeps two decimals and cuts off at both ends: position 0.33337 gives 33.34.
    m_value = v >= 100 ? 100 : v <= 0 ? 0 : std::round(v * 100) / 100;
    show();
}

void MoodScene::slider_released(double position) {
    slider_moved(position);
    // The slider writes two decimals between its two ends.
    updatewert(m_value <= 0 ? "0" : m_value >= 100 ? "100" : add_zeros(m_value, 2));
}

void MoodScene::trashBtnRelease() {
    delete_entry(core::keys::mo);
}

void MoodScene::on_remove(app::RemoveReason) {
    // Writing comes before the resets, since updatewert() repaints through the same handles that
    // are released below.
    updatewert(stored_text(m_value));
    m_text.reset();
    m_bar.reset();
    m_slider.reset();
    for (auto& c : m_circles)
        c.reset();
    for (auto& f : m_faces)
        f.reset();
}

} // namespace day
