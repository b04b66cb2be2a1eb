/*
 * The temperature picker variant `pelun-temp-pw`: a second editor for the
 * basal temperature of the shown day, on two picker wheels (the whole
 * degrees and the hundredths) instead of the swipe area, joystick and entry
 * field of `pelun-temp`. No screen opens it; it answers to its name alone.
 * It keeps the classic look in every theme, stores nothing until its back
 * control is used and then writes `!ba!` in degrees Fahrenheit, as the
 * temperature editor does.
 */
#pragma once

#include "day/editor_frame.h"
#include "platform/native/picker.h"

#include <string>

namespace day {

// Where the wheels start: the whole degrees and the two-digit hundredths of
// a reading, or of 99.50 when the reading is missing, not a number or
// outside 94.00 to 104.00.
struct TempWheels {
    int degrees = 99;
    std::string hundredths = "50";
};
TempWheels temp_wheels_of(const std::string& reading);

class TempPwScene : public EditorScene {
  public:
    // The temperature the wheels show, as it would be stored ("98.60").
    std::string wheels_value() const;
    const platform::native::PickerWheelPtr& degrees_wheel() const { return m_degrees; }
    const platform::native::PickerWheelPtr& hundredths_wheel() const { return m_hundredths; }
    void backBtnRelease() override;
    void trashBtnRelease() override;

  protected:
    void build_editor(platform::Group& view) override;
    bool has_trash() const override { return false; }
    bool listens_for_resize() const override { return false; }
    void on_remove(app::RemoveReason reason) override;

  private:
    platform::native::PickerWheelPtr m_degrees, m_hundredths;
};

} // namespace day
