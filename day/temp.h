/*
 * The temperature editor `pelun-temp`: the basal temperature, always stored
 * in degrees Fahrenheit with two decimals, shown and typed in the user's
 * unit.
 */
#pragma once

#include "day/editor_frame.h"
#include "platform/native/textfield.h"
#include "ui/joystick.h"

#include <memory>
#include <string>

namespace day {

// The basal temperature, always stored in degrees Fahrenheit with two
// decimals; shown and typed in the user's unit.
class TempScene : public EditorScene {
  public:
    bool celsius() const { return m_celsius; }
    double value() const { return m_value; }
    // The value line as shown ("98.60 F", "37.00 c").
    std::string value_text() const;
    // The one write: a value in the shown unit.
    void save(double value);
    bool touch(const platform::TouchEvent& event);
    // What a joystick step hands over.
    void joystick_step(double value);
    // The manual entry: the field shows, takes the typed text and ends.
    void open_entry();
    void entry_ended(const std::string& text);
    const platform::native::TextFieldPtr& field() const { return m_field; }
    void backBtnRelease() override;
    void trashBtnRelease() override;
    double lowest() const;
    double highest() const;
    void onSystemEvent(const platform::Event& event) override;

  protected:
    void build_editor(platform::Group& view) override;
    std::string title() const override;
    std::string title_icon() const override;
    double title_icon_width() const override { return 0.54; }
    std::string parent_scene() const override { return m_back; }
    void on_remove(app::RemoveReason reason) override;

  private:
    void show(const std::string& number_text);
    void range_alert();
    void close_keyboard();
    std::string unit_text() const { return m_celsius ? " c" : " F"; }

    bool m_celsius = false;
    double m_value = 99.5;
    double m_start_y = 0, m_start_value = 0;
    bool m_moved = false;
    std::string m_back = "pelun-chday";
    std::string m_shown;
    platform::TextPtr m_text;
    platform::native::TextFieldPtr m_field;
    platform::TextPtr m_unit_label;
    std::shared_ptr<ui::Joystick> m_joystick;
};

} // namespace day
