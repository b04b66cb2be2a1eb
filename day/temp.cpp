/*
 * The temperature editor `pelun-temp` (see temp.h).
 */
#include "day/temp.h"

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

double round2(double v) {
    return core::to_number(add_zeros(v, 2)).value_or(v);
}

double f_to_c(double f) {
    return round2((f - 32) * 0.5555555555555556);
}

double c_to_f(double c) {
    return round2(c * 9 / 5 + 32);
}

} // namespace

std::string TempScene::title() const {
    return lg("lg_tempfull");
}

std::string TempScene::title_icon() const {
    return ui::theme50_folder() + "temp.png";
}

double TempScene::lowest() const {
    return m_celsius ? f_to_c(94) : 94;
}

double TempScene::highest() const {
    return m_celsius ? f_to_c(104) : 104;
}

std::string TempScene::value_text() const {
    return m_shown;
}

void TempScene::show(const std::string& number) {
    m_shown = (m_celsius ? number : core::numbersToLang(number)) + unit_text();
    if (m_text)
        m_text->setText(m_shown);
    if (m_field)
        m_field->setText(number);
}

void TempScene::save(double value) {
    const std::string text = add_zeros(value, 2);
    m_value = round2(value);
    show(text);
    core::db_insert(fordate(), "!ba!", m_celsius ? add_zeros(c_to_f(m_value), 2) : text);
}

void TempScene::build_editor(Group& view) {
    const auto previous = app::director().getPrevScene();
    m_back = previous && *previous == "pelun-stat-temp" ? "pelun-stat-temp" : "pelun-chday";
    m_celsius = core::prefs().temperature != "0";
    m_moved = false;
    const std::string stored = core::db_getvalue(fordate(), "!ba!", core::db_templatest(fordate()));
    double f = core::to_number(stored).value_or(99.5);
    m_value = m_celsius ? f_to_c(f) : round2(f);
    const bool modern = ui::is_theme50();
    const double cx = ui::min_vis_x() + ui::visible_width() / 2;
    const Rgba text_colour =
        modern ? ui::rgba(ui::derir().sliderValueText) : ui::rgba(core::theme().listtextcolor);

    auto background = touch_area(view, [this](const TouchEvent& e) {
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
    edit_hint->name = "edit hint";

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
    edit->name = "edit";
    edit->addTouchListener([this](const TouchEvent& e) {
        if (e.phase == TouchPhase::ended)
            open_entry();
        return true;
    });

    m_field = native::newTextField(cx - 150, 160, 220, 70);
    m_field->inputType = native::InputType::decimal;
    m_field->fontSize = 40;
    m_field->isVisible = false;
    m_field->name = "temperature entry";
    m_field->addUserInputListener([this](const Event& e) {
        const std::string phase = e.text("phase");
        if (phase == "ended" || phase == "submitted")
            entry_ended(e.text("text"));
        else if (phase == "editing" && m_joystick) {
            const auto v = core::to_number(e.text("text"));
            if (v && *v >= lowest() && *v <= highest())
                m_joystick->updateValue(*v);
        }
        return true;
    });
    TextOptions unit_options;
    unit_options.text = unit_text();
    unit_options.fontSize = 40 * font_resize();
    m_unit_label = Display::newText(&view, unit_options);
    m_unit_label->setTextColor(text_colour.r, text_colour.g, text_colour.b, text_colour.a);
    m_unit_label->x = cx + 120;
    m_unit_label->y = 195;
    m_unit_label->isVisible = false;

    if (modern) {
        ui::JoystickOptions options;
        options.parent = &view;
        options.startValue = m_value;
        options.minValue = lowest();
        options.maxValue = highest();
        const double step = m_celsius ? 0.01 : 0.1;
        options.increments = {step, step, step, step, step};
        options.marks.topString = label_or("lg_warmer", "Warmer");
        options.marks.bottomStr = label_or("lg_colder", "Colder");
        options.moveCallback = [this](double v) { joystick_step(v); };
        m_joystick = ui::Joystick::create(options);
        if (m_joystick && m_joystick->group()) {
            m_joystick->group()->x = cx;
            m_joystick->group()->y = ui::min_vis_y() + ui::visible_height() * 0.55;
        }
    }
    (void)background;
    save(m_value);
}

bool TempScene::touch(const TouchEvent& e) {
    const double step = m_celsius ? 0.18 : 0.1;
    switch (e.phase) {
    case TouchPhase::began:
        m_start_y = e.y;
        m_start_value = m_value;
        m_moved = false;
        break;
    case TouchPhase::moved:
        m_moved = true;
        m_value = std::clamp(round2(m_start_value - (e.y - m_start_y) / 2000), lowest(), highest());
        show(add_zeros(m_value, 2));
        break;
    case TouchPhase::ended:
        if (!m_moved) {
            if (e.y > 220 && e.y < 550)
                m_value = round2(m_value + step);
            else if (e.y > 580 && e.y < 880)
                m_value = round2(m_value - step);
            m_value = std::clamp(m_value, lowest(), highest());
        }
        save(m_value);
        break;
    default:
        break;
    }
    return true;
}

void TempScene::joystick_step(double value) {
    value = std::clamp(value, lowest(), highest());
    close_keyboard();
    // Fahrenheit steps show one decimal, Celsius steps two.
    const std::string text = add_zeros(value, m_celsius ? 2 : 1);
    m_value = core::to_number(text).value_or(value);
    show(text);
}

void TempScene::open_entry() {
    if (!m_field)
        return;
    if (m_text)
        m_text->isVisible = false;
    m_field->isVisible = true;
    if (m_unit_label)
        m_unit_label->isVisible = true;
}

void TempScene::close_keyboard() {
    if (m_field && native::keyboardFocus() == m_field)
        native::setKeyboardFocus(nullptr);
}

void TempScene::range_alert() {
    native::showAlert(lg("lg_alert_title"),
                      lg("lg_alert_message") + " " + core::number_text(lowest()) + " " + lg("lg_alert_to") +
                          " " + core::number_text(highest()) + " " + unit_text(),
                      {lg("lg_ok")});
}

void TempScene::entry_ended(const std::string& text) {
    close_keyboard();
    if (m_field)
        m_field->isVisible = false;
    if (m_unit_label)
        m_unit_label->isVisible = false;
    if (m_text)
        m_text->isVisible = true;
    const auto v = core::to_number(text);
    if (!v) {
        save(m_value);
        return;
    }
    if (*v < lowest() || *v > highest()) {
        range_alert();
        m_value = lowest();
        show(add_zeros(m_value, 2));
        return;
    }
    save(*v);
    if (m_joystick)
        m_joystick->updateValue(m_value);
}

void TempScene::backBtnRelease() {
    close_keyboard();
    const auto typed = m_field ? core::to_number(m_field->text()) : std::nullopt;
    const double v = typed.value_or(m_value);
    if (v < lowest() || v > highest()) {
        range_alert();
        m_value = lowest();
        show(add_zeros(m_value, 2));
        return;
    }
    core::audiotap();
    leave();
}

void TempScene::trashBtnRelease() {
    close_keyboard();
    delete_entry("!ba!");
}

void TempScene::onSystemEvent(const Event& event) {
    // The lock screen leaves nothing of the editor behind, its entry field
    // included; the value saved last stays stored.
    if (m_field && lock_takes_over(event)) {
        close_keyboard();
        m_field->removeSelf();
        m_field.reset();
    }
    EditorScene::onSystemEvent(event);
}

void TempScene::on_remove(app::RemoveReason) {
    // Every way out stores the typed number, else the current value.
    const auto typed = m_field ? core::to_number(m_field->text()) : std::nullopt;
    save(typed.value_or(m_value));
    close_keyboard();
    if (m_field)
        m_field->removeSelf();
    m_field.reset();
    m_text.reset();
    m_unit_label.reset();
    m_joystick.reset();
}

} // namespace day
