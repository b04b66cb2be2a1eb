/*
 * The weight editor `pelun-weight`: the body weight, always stored in
 * pounds, shown and typed in pounds, kilograms or stone.
 */
#pragma once

#include "day/editor_frame.h"
#include "platform/native/textfield.h"
#include "ui/joystick.h"

#include <memory>
#include <string>

namespace day {

// The body weight, always stored in pounds; shown and typed in pounds,
// kilograms or stone. The value is held as text in the form it will be
// stored in (pounds, or kilograms in the kilogram mode).
class WeightScene : public EditorScene {
  public:
    enum class Unit { pounds, kilograms, stone };
    Unit unit() const { return m_unit; }
    const std::string& held() const { return m_held; }
    std::string value_text() const { return m_shown; }
    void save(const std::string& held);
    bool touch(const platform::TouchEvent& event);
    void joystick_step(double value);
    void open_entry();
    void entry_ended(const std::string& text);
    const platform::native::TextFieldPtr& field() const { return m_field; }
    void backBtnRelease() override;
    void trashBtnRelease() override;
    void onSystemEvent(const platform::Event& event) override;
    double lowest() const { return m_unit == Unit::kilograms ? 24.9 : 55; }
    double highest() const { return m_unit == Unit::kilograms ? 226.8 : 500; }

  protected:
    void build_editor(platform::Group& view) override;
    std::string title() const override;
    std::string title_icon() const override;
    double title_icon_width() const override { return 0.84; }
    std::string parent_scene() const override { return m_back; }
    void on_remove(app::RemoveReason reason) override;

  private:
    void show(const std::string& held);
    void range_alert();
    void close_keyboard();
    double number() const;

    Unit m_unit = Unit::pounds;
    std::string m_held;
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
