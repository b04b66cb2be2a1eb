/*
 * The number editors' shared base (see number_editor.h).
 */
#include "day/number_editor.h"

#include "app/state.h"
#include "core/db.h"
#include "core/state.h"
#include "core/text.h"
#include "core/theme.h"
#include "core/value.h"
#include "day/chday.h"
#include "day/day.h"
#include "l10n/languages.h"
#include "platform/native/native.h"
#include "ui/kit.h"

#include <algorithm>

namespace day {

using namespace platform;
using l10n::lg;

namespace {

// A number rounded to a count of decimals, as the editors show it.
double rounded(double value, int decimals) {
    // The value is written out with that many decimals and read back, so a swipe result matches
    // its text exactly; if the text can't be read, the value passes through unrounded.
    return core::to_number(add_zeros(value, decimals)).value_or(value);
}

} // namespace

std::optional<double> NumberEditor::typed_value(const std::string& text) const {
    return core::to_number(text);
}

// By default the typed text is ignored and only its number counts; an editor that keeps the text
// as typed overrides this.
std::string NumberEditor::held_from_typed(const std::string&, double value) const {
    return held_of(value);
}

double NumberEditor::number() const {
    return core::to_number(m_held).value_or(0);
}

// The entry field is filled even while it is hidden, because backBtnRelease and on_remove read the
// field before m_held. A change that skipped it would be overwritten there by the old number. The
// null checks cover calls made after the controls are gone.
void NumberEditor::show(const std::string& held) {
    m_held = held;
    m_shown = shown_text(held);
    if (m_text)
        m_text->setText(m_shown);
    if (m_field)
        m_field->setText(field_text(held));
}

// An empty normalised value is passed to store but not shown, so the line on screen and m_held
// stay as they were.
bool NumberEditor::save(const std::string& held) {
    const std::string kept = normalised(held);
    if (!kept.empty())
        show(kept);
    return store(kept);
}

void NumberEditor::build_editor(Group& view) {
    m_moved = false;
    m_entry_open = false;
    // start_value comes before scale() because it reads the settings, which a scale may depend on.
    m_held = start_value();
    const Scale sc = scale();
    const bool modern = ui::is_theme50();
    const double cx = ui::min_vis_x() + ui::visible_width() / 2;
    const Rgba text_colour =
        modern ? ui::rgba(ui::derir().sliderValueText) : ui::rgba(core::theme().listtextcolor);

    touch_area(view, [this](const TouchEvent& e) {
        // Lifting the finger on the page ends typing in both looks. In theme 50 the touch stops
        // there, and the value changes by joystick or entry field.
        if (e.phase == TouchPhase::ended)
            close_keyboard();
        return ui::is_theme50() ? true : touch(e);
    });
    if (!modern) {
        const double bottom = Display::metrics().contentHeight - app::state().bannerHeight;
        ImagePtr rainbow = Display::newImageRect(&view, "graphics/theme0/scrollrainbow.png", Folder::Resource,
                                                 ui::visible_width(), bottom - 260);
        rainbow->x = cx;
        // Images are placed by their centre, so this puts the top edge at 260 and the bottom edge
        // at the banner. With a bottom of 924 the height is 664 and the centre 592.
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

    // The field is created hidden together with the page, so show can fill it from the start;
    // open_entry only makes it visible.
    m_field = native::newTextField(cx - 150, 160, 220, 70);
    m_field->inputType = native::InputType::decimal;
    m_field->fontSize = 40;
    m_field->isVisible = false;
    m_field->name = sc.field_name;
    m_field->addUserInputListener([this](const Event& e) {
        const std::string phase = e.text("phase");
        if (phase == "ended" || phase == "submitted")
            entry_ended(e.text("text"));
        else if (phase == "editing" && m_joystick) {
            const auto v = typed_value(e.text("text"));
            // Half-typed numbers are left out: with a lowest value of 35, the "3" of "36.5" does
            // not move the joystick. Nothing is held or stored until the entry ends.
            if (v && *v >= lowest() && *v <= highest())
                m_joystick->updateValue(*v);
        }
        return true;
    });
    TextOptions unit_options;
    unit_options.text = sc.unit_label;
    unit_options.fontSize = 40 * font_resize();
    m_unit_label = Display::newText(&view, unit_options);
    m_unit_label->setTextColor(text_colour.r, text_colour.g, text_colour.b, text_colour.a);
    m_unit_label->x = cx + 120;
    m_unit_label->y = 195;
    m_unit_label->isVisible = false;

    // The classic look leaves m_joystick null, so its other uses test it first.
    if (modern) {
        ui::JoystickOptions options;
        options.parent = &view;
        options.startValue = number();
        options.minValue = sc.lowest;
        options.maxValue = sc.highest;
        options.increments = sc.increments;
        options.marks.topString = label_or(sc.more_key, sc.more_fallback);
        options.marks.bottomStr = label_or(sc.less_key, sc.less_fallback);
        options.moveCallback = [this](double v) { joystick_step(v); };
        m_joystick = ui::Joystick::create(options);
        if (m_joystick && m_joystick->group()) {
            m_joystick->group()->x = cx;
            m_joystick->group()->y = ui::min_vis_y() + ui::visible_height() * 0.55;
        }
    }
    // This comes last because it fills the label and the field made above. It also hands the start
    // value to store, so opening the editor is enough to reach the write.
    save(m_held);
}

bool NumberEditor::touch(const TouchEvent& e) {
    if (m_held.empty())
        return true;
    const Scale sc = scale();
    switch (e.phase) {
    case TouchPhase::began:
        m_start_y = e.y;
        m_start_value = number();
        m_moved = false;
        break;
    case TouchPhase::moved: {
        m_moved = true;
        // The change is measured from where the touch began, not from the last move, so rounding
        // errors don't add up. Up is a smaller y and raises the value: from 70, moving up 100 with
        // a travel of 50 gives 72.
        const double v = rounded(m_start_value - (e.y - m_start_y) / sc.swipe_travel, sc.decimals);
        show(add_zeros(std::clamp(v, sc.lowest, sc.highest), sc.decimals));
        break;
    }
    case TouchPhase::ended:
        // One moved event is enough to make the touch a swipe. A tap between the two bands, from
        // 550 to 580, adds nothing, but the value is still rounded, clamped and saved.
        if (!m_moved) {
            double v = number();
            if (e.y > 220 && e.y < 550)
                v += sc.tap_step;
            else if (e.y > 580 && e.y < 880)
                v -= sc.tap_step;
            v = rounded(v, sc.decimals);
            save(add_zeros(std::clamp(v, sc.lowest, sc.highest), sc.decimals));
        } else {
            // The moves only showed their values; the whole swipe is written once, here.
            save(m_held);
        }
        break;
    default:
        break;
    }
    return true;
}

void NumberEditor::joystick_step(double value) {
    const Scale sc = scale();
    value = std::clamp(value, sc.lowest, sc.highest);
    close_keyboard();
    // The value is shown, not stored; backBtnRelease and on_remove write it later from the field
    // that show fills.
    show(add_zeros(value, sc.joystick_decimals));
    close_entry();
}

void NumberEditor::open_entry() {
    if (!m_field)
        return;
    m_entry_open = true;
    if (m_text)
        m_text->isVisible = false;
    m_field->isVisible = true;
    if (m_unit_label)
        m_unit_label->isVisible = true;
}

// The hidden field keeps its text, so the ways out can still read the number from it.
void NumberEditor::close_entry() {
    if (m_field)
        m_field->isVisible = false;
    if (m_unit_label)
        m_unit_label->isVisible = false;
    if (m_text)
        m_text->isVisible = true;
}

void NumberEditor::close_keyboard() {
    // The focus is dropped only when this field has it, so another field's keyboard is left alone.
    if (m_field && native::keyboardFocus() == m_field)
        native::setKeyboardFocus(nullptr);
}

void NumberEditor::range_alert() {
    native::showAlert(lg("lg_alert_title"),
                      lg("lg_alert_message") + " " + core::number_text(lowest()) + " " + lg("lg_alert_to") +
                          " " + core::number_text(highest()) + scale().range_suffix,
                      {lg("lg_ok")});
}

void NumberEditor::entry_ended(const std::string& text) {
    // The field reports its end more than once (submitted, then the focus
    // lost while it closes): one typed value is handled, and told, once.
    if (!m_entry_open)
        return;
    // Cleared before the keyboard closes, since losing the focus can report another end and lead
    // back into this method.
    m_entry_open = false;
    close_keyboard();
    close_entry();
    const auto v = typed_value(text);
    if (!v) {
        // Text that is no number is dropped, and saving the held value puts that back into the
        // field.
        save(m_held);
        return;
    }
    if (*v < lowest() || *v > highest()) {
        range_alert();
        // A refused number falls back to the low end, even when it was too high: with a range of
        // 35 to 42, typing 50 shows 35. It is not stored at this point.
        show(held_of(lowest()));
        return;
    }
    save(held_from_typed(text, *v));
    // Read after the save, so the joystick follows the number as it was kept, not as it was typed.
    if (m_joystick)
        m_joystick->updateValue(number());
}

double NumberEditor::current_or_typed() const {
    const auto typed = m_field ? typed_value(m_field->text()) : std::nullopt;
    return typed.value_or(number());
}

void NumberEditor::backBtnRelease() {
    close_keyboard();
    const double v = current_or_typed();
    if (v < lowest() || v > highest()) {
        range_alert();
        show(held_of(lowest()));
        return;
    }
    core::audiotap();
    // The value is stored before the editor goes: a write the database
    // refuses keeps the editor, and the typed value, on screen.
    const std::string typed_text = m_field ? m_field->text() : std::string();
    const auto typed = typed_value(typed_text);
    // With nothing typed and nothing held there is nothing to write, and that counts as stored, so
    // the editor can close.
    const bool stored = typed ? save(held_from_typed(typed_text, *typed)) : m_held.empty() || save(m_held);
    if (!stored) {
        tell_not_saved();
        return;
    }
    leave();
}

void NumberEditor::trashBtnRelease() {
    close_keyboard();
    delete_entry(scale().kind);
}

void NumberEditor::onSystemEvent(const Event& event) {
    // The lock screen leaves nothing of the editor behind, its entry field
    // included; the value saved last stays stored.
    if (m_field && lock_takes_over(event)) {
        // Cleared first, so that an end reported while the keyboard closes neither saves nor
        // raises the range alert over the lock screen.
        m_entry_open = false;
        close_keyboard();
        m_field->removeSelf();
        // With the field gone, a later on_remove finds no typed text and falls back to m_held.
        m_field.reset();
    }
    EditorScene::onSystemEvent(event);
}

void NumberEditor::on_remove(app::RemoveReason) {
    // Every way out stores the typed number, else the current value.
    const std::string typed_text = m_field ? m_field->text() : std::string();
    const auto typed = typed_value(typed_text);
    if (typed)
        save(held_from_typed(typed_text, *typed));
    else if (!m_held.empty())
        save(m_held);
    m_entry_open = false;
    close_keyboard();
    // The field was created without a parent view, so it is removed by itself.
    if (m_field)
        m_field->removeSelf();
    m_field.reset();
    m_text.reset();
    m_unit_label.reset();
    m_joystick.reset();
}

} // namespace day
