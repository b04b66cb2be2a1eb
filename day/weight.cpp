/*
 * The weight editor `pelun-weight` (see weight.h).
 */
#include "day/weight.h"

#include "app/services.h"
#include "app/state.h"
#include "core/dates.h"
#include "core/db.h"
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

namespace {

// The older stored form "11 st 7 lbs": the first and third fields, each
// where it is a number.
std::optional<double> read_stone_text(const std::string& text) {
    std::vector<std::string> fields;
    std::string field;
    for (char ch : text + " ") {
        if (ch == ' ') {
            if (!field.empty())
                fields.push_back(field);
            field.clear();
        } else {
            field += ch;
        }
    }
    if (fields.empty())
        return std::nullopt;
    double pounds = 0;
    if (auto st = core::to_number(fields[0]))
        pounds += *st * 14;
    if (fields.size() > 2)
        if (auto lb = core::to_number(fields[2]))
            pounds += *lb;
    return pounds;
}

} // namespace

std::string WeightScene::title() const {
    return lg("lg_weight");
}

std::string WeightScene::title_icon() const {
    return ui::theme50_folder() + "weight.png";
}

double WeightScene::number() const {
    return core::to_number(m_held).value_or(0);
}

void WeightScene::show(const std::string& held) {
    m_held = held;
    std::string field_text = held;
    switch (m_unit) {
    case Unit::kilograms:
        m_shown = held + " kg";
        break;
    case Unit::pounds:
        m_shown = core::numbersToLang(held) + " lb";
        break;
    case Unit::stone:
        m_shown = pounds_to_stone(number());
        field_text = m_shown;
        break;
    }
    if (m_text)
        m_text->setText(m_shown);
    if (m_field)
        m_field->setText(field_text);
}

void WeightScene::save(const std::string& held) {
    if (held.empty()) {
        core::db_delete(fordate(), "!we!");
        return;
    }
    show(held);
    if (m_unit == Unit::kilograms)
        core::db_insert(fordate(), "!we!", add_zeros(number() / 0.45359237, 1));
    else
        core::db_insert(fordate(), "!we!", held);
}

void WeightScene::build_editor(Group& view) {
    const auto previous = app::director().getPrevScene();
    m_back = previous && *previous == "pelun-stat-weight" ? "pelun-stat-weight" : "pelun-chday";
    const std::string& setting = core::prefs().weight;
    m_unit = setting == "0" ? Unit::pounds : setting == "1" ? Unit::kilograms : Unit::stone;
    m_moved = false;
    std::string stored = core::db_getvalue(fordate(), "!we!", "");
    if (core::db_ifset(fordate(), "!we!") != 1) {
        stored = core::db_weightlatest(fordate());
        if (stored.empty() || core::to_number(stored).value_or(1) == 0)
            stored = "166.00";
    }
    double pounds = 166;
    if (auto n = core::to_number(stored))
        pounds = *n;
    else if (auto st = read_stone_text(stored))
        pounds = *st;
    m_held = m_unit == Unit::kilograms ? add_zeros(pounds * 0.45359237, 1) : core::number_text(pounds);

    const bool modern = ui::is_theme50();
    const double cx = ui::min_vis_x() + ui::visible_width() / 2;
    const Rgba text_colour =
        modern ? ui::rgba(ui::derir().sliderValueText) : ui::rgba(core::theme().listtextcolor);
    touch_area(view, [this](const TouchEvent& e) {
        if (e.phase == TouchPhase::ended)
            close_keyboard();
        return ui::is_theme50() ? true : touch(e);
    });
    if (!modern) {
        const double bottom = Display::metrics().contentHeight - app::state().bannerHeight;
        ImagePtr rainbow = Display::newImageRect(&view, "graphics/theme0/scrollrainbow.png", Folder::Resource,
                                                 ui::visible_width(), bottom - 260);
        rainbow->x = cx;
        rainbow->y = 260 + (bottom - 260) / 2;
        TextOptions o;
        o.text = lg("lg_swipeupdown");
        o.fontSize = 30 * font_resize();
        TextPtr hint = Display::newText(&view, o);
        hint->x = cx;
        hint->y = 565;
    }
    TextOptions hint_options;
    hint_options.text = lg("lg_tapToEdit");
    hint_options.fontSize = 22 * font_resize();
    TextPtr edit_hint = Display::newText(&view, hint_options);
    edit_hint->setTextColor(text_colour.r, text_colour.g, text_colour.b, text_colour.a);
    edit_hint->x = cx;
    edit_hint->y = 125;
    m_text = value_label(view, cx, 195, 60 * font_resize(), text_colour);
    m_text->addTouchListener([this](const TouchEvent& e) {
        if (e.phase == TouchPhase::began)
            open_entry();
        return true;
    });
    ImagePtr edit =
        Display::newImageRect(&view, ui::theme50_folder() + "edit_icon.png", Folder::Resource, 51.2, 50.8);
    edit->x = ui::min_vis_x() + ui::visible_width() - 90;
    edit->y = 195;
    ui::fill_with(*edit, modern ? ui::derir().listArrows : core::theme().listtextcolor);
    edit->addTouchListener([this](const TouchEvent& e) {
        if (e.phase == TouchPhase::ended)
            open_entry();
        return true;
    });
    m_field = native::newTextField(cx - 150, 160, 220, 70);
    m_field->inputType = native::InputType::decimal;
    m_field->fontSize = 40;
    m_field->isVisible = false;
    m_field->name = "weight entry";
    m_field->addUserInputListener([this](const Event& e) {
        const std::string phase = e.text("phase");
        if (phase == "ended" || phase == "submitted")
            entry_ended(e.text("text"));
        else if (phase == "editing" && m_joystick) {
            if (auto v = core::to_number(e.text("text"))) {
                const double value = m_unit == Unit::stone ? *v * 14 : *v;
                if (value >= lowest() && value <= highest())
                    m_joystick->updateValue(value);
            }
        }
        return true;
    });
    TextOptions unit_options;
    unit_options.text = m_unit == Unit::kilograms ? " kg" : m_unit == Unit::pounds ? " lb" : " st";
    unit_options.fontSize = 40 * font_resize();
    m_unit_label = Display::newText(&view, unit_options);
    m_unit_label->setTextColor(text_colour.r, text_colour.g, text_colour.b, text_colour.a);
    m_unit_label->x = cx + 120;
    m_unit_label->y = 195;
    m_unit_label->isVisible = false;
    if (modern) {
        ui::JoystickOptions options;
        options.parent = &view;
        options.startValue = number();
        options.minValue = lowest();
        options.maxValue = highest();
        options.increments = {0.1, 0.1, 0.1, 0.5, 1};
        options.marks.topString = label_or("lg_higher", "Higher");
        options.marks.bottomStr = label_or("lg_lower", "Lower");
        options.moveCallback = [this](double v) { joystick_step(v); };
        m_joystick = ui::Joystick::create(options);
        if (m_joystick && m_joystick->group()) {
            m_joystick->group()->x = cx;
            m_joystick->group()->y = ui::min_vis_y() + ui::visible_height() * 0.55;
        }
    }
    save(m_held);
}

bool WeightScene::touch(const TouchEvent& e) {
    if (m_held.empty())
        return true;
    const double travel = m_unit == Unit::kilograms ? 200 : m_unit == Unit::pounds ? 400 : 36;
    const double step = m_unit == Unit::kilograms ? 1.14 : m_unit == Unit::pounds ? 0.5 : 7;
    switch (e.phase) {
    case TouchPhase::began:
        m_start_y = e.y;
        m_start_value = number();
        m_moved = false;
        break;
    case TouchPhase::moved: {
        m_moved = true;
        const double v =
            core::to_number(add_zeros(m_start_value - (e.y - m_start_y) / travel, 1)).value_or(0);
        show(add_zeros(std::clamp(v, lowest(), highest()), 1));
        break;
    }
    case TouchPhase::ended:
        if (!m_moved) {
            double v = number();
            if (e.y > 220 && e.y < 550)
                v += step;
            else if (e.y > 580 && e.y < 880)
                v -= step;
            v = core::to_number(add_zeros(v, 1)).value_or(v);
            save(add_zeros(std::clamp(v, lowest(), highest()), 1));
        } else {
            save(m_held);
        }
        break;
    default:
        break;
    }
    return true;
}

void WeightScene::joystick_step(double value) {
    close_keyboard();
    show(add_zeros(std::clamp(value, lowest(), highest()), 1));
    if (m_text)
        m_text->isVisible = true;
    if (m_field)
        m_field->isVisible = false;
    if (m_unit_label)
        m_unit_label->isVisible = false;
}

void WeightScene::open_entry() {
    if (!m_field)
        return;
    if (m_text)
        m_text->isVisible = false;
    m_field->isVisible = true;
    if (m_unit_label)
        m_unit_label->isVisible = true;
}

void WeightScene::close_keyboard() {
    if (m_field && native::keyboardFocus() == m_field)
        native::setKeyboardFocus(nullptr);
}

void WeightScene::range_alert() {
    native::showAlert(lg("lg_alert_title"),
                      lg("lg_alert_message") + " " + core::number_text(lowest()) + " " + lg("lg_alert_to") +
                          " " + core::number_text(highest()),
                      {lg("lg_ok")});
}

void WeightScene::entry_ended(const std::string& text) {
    close_keyboard();
    if (auto v = core::to_number(text))
        m_held = m_unit == Unit::stone ? core::number_text(*v * 14) : text;
    if (m_field)
        m_field->isVisible = false;
    if (m_unit_label)
        m_unit_label->isVisible = false;
    if (m_text)
        m_text->isVisible = true;
    const double v = number();
    if (v < lowest() || v > highest()) {
        range_alert();
        show(core::number_text(lowest()));
        return;
    }
    save(m_held);
    if (m_joystick)
        m_joystick->updateValue(v);
}

void WeightScene::backBtnRelease() {
    close_keyboard();
    const double v = number();
    if (v < lowest() || v > highest()) {
        range_alert();
        show(core::number_text(lowest()));
        return;
    }
    core::audiotap();
    leave();
}

void WeightScene::trashBtnRelease() {
    close_keyboard();
    delete_entry("!we!");
}

void WeightScene::onSystemEvent(const Event& event) {
    if (m_field && lock_takes_over(event)) {
        close_keyboard();
        m_field->removeSelf();
        m_field.reset();
    }
    EditorScene::onSystemEvent(event);
}

void WeightScene::on_remove(app::RemoveReason) {
    // Every way out stores the current value.
    if (!m_held.empty())
        save(m_held);
    close_keyboard();
    if (m_field)
        m_field->removeSelf();
    m_field.reset();
    m_text.reset();
    m_unit_label.reset();
    m_joystick.reset();
}

} // namespace day
