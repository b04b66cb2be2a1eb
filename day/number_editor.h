/*
 * The number editors' shared base: one value on screen, changed by a swipe
 * on the page (the classic look), by taps above or below the middle, by the
 * value joystick (theme 50) or typed into the entry field that a tap on the
 * value opens. Every finished change and every way out store the value;
 * a typed value outside the editor's range brings the range alert once.
 *
 * The editors built on it (temperature, weight) give only what differs:
 * their scale (range, steps, rounding, joystick), the text shown for the
 * value and the value they store. The value is held as the text of a number
 * in the editor's working unit, so that a typed number is kept as typed.
 */
#pragma once

#include "core/scenes.h"
#include "day/editor_frame.h"
#include "platform/native/textfield.h"
#include "ui/joystick.h"

#include <array>
#include <memory>
#include <optional>
#include <string>

namespace day {

class NumberEditor : public EditorScene {
  public:
    // The value line as shown ("98.60 F", "70.3 kg").
    const std::string& value_text() const { return m_shown; }
    bool touch(const platform::TouchEvent& event);
    // What a joystick step hands over.
    void joystick_step(double value);
    // The manual entry: the field shows, takes the typed text and ends.
    void open_entry();
    void entry_ended(const std::string& text);
    const platform::native::TextFieldPtr& field() const { return m_field; }
    void backBtnRelease() override;
    void trashBtnRelease() override;
    void onSystemEvent(const platform::Event& event) override;
    double lowest() const { return scale().lowest; }
    double highest() const { return scale().highest; }

  protected:
    // What differs between the editors besides the value's texts.
    struct Scale {
        double lowest = 0, highest = 0;
        // Swipes and taps round to this many decimals.
        int decimals = 1;
        // A swipe changes the value by one for this many units of travel.
        double swipe_travel = 1;
        // A tap above the middle adds this much, one below takes it away.
        double tap_step = 1;
        // The joystick's steps and how many decimals its values show.
        std::array<double, 5> increments{};
        int joystick_decimals = 1;
        // The joystick's labels: language keys with their fallbacks.
        const char* more_key = "";
        const char* more_fallback = "";
        const char* less_key = "";
        const char* less_fallback = "";
        // The unit beside the entry field, and the text after the range in
        // the range alert.
        std::string unit_label;
        std::string range_suffix;
        // The entry field's name.
        const char* field_name = "";
        // The kind of the stored entry ("!ba!", "!we!").
        const char* kind = "";
    };
    virtual Scale scale() const = 0;
    // Reads the settings and the stored value when the editor is built;
    // returns the value to start with, as held text.
    virtual std::string start_value() = 0;
    // The value line for a held value, and what the entry field shows.
    virtual std::string shown_text(const std::string& held) const = 0;
    virtual std::string field_text(const std::string& held) const { return held; }
    // The held text of a number (the range's end after a refused entry).
    virtual std::string held_of(double value) const = 0;
    // The number typed into the field, in the working unit, and the held
    // text it becomes.
    virtual std::optional<double> typed_value(const std::string& text) const;
    virtual std::string held_from_typed(const std::string& text, double value) const;
    // How a held value is kept once it is saved, and its one write.
    virtual std::string normalised(const std::string& held) const { return held; }
    // False when the database refused the write.
    virtual bool store(const std::string& held) = 0;

    void build_editor(platform::Group& view) final;
    std::string parent_scene() const override { return m_back; }
    void on_remove(app::RemoveReason reason) override;

    // Shows a held value; save also stores it.
    void show(const std::string& held);
    bool save(const std::string& held);
    double number() const;
    const std::string& held() const { return m_held; }
    // Where the back arrow leads: the chart the editor was opened from, or
    // the day screen.
    void set_back(std::string scene) { m_back = std::move(scene); }

  private:
    void range_alert();
    void close_keyboard();
    void close_entry();
    // The typed number while the field holds one, else the held value.
    double current_or_typed() const;

    std::string m_held;
    std::string m_shown;
    double m_start_y = 0, m_start_value = 0;
    bool m_moved = false;
    // Between open_entry and the entry's end: the field's end is handled
    // once, however many ends it reports (submitted, then focus lost).
    bool m_entry_open = false;
    std::string m_back = core::scenes::chday;
    platform::TextPtr m_text;
    platform::native::TextFieldPtr m_field;
    platform::TextPtr m_unit_label;
    std::shared_ptr<ui::Joystick> m_joystick;
};

} // namespace day
