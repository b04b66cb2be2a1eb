/*
 * The value joystick (`joystick.new`): a spring-loaded vertical control that
 * changes a number while the user holds its knob away from the rest
 * position. The farther the knob is pushed, the larger each step and the
 * shorter the wait between steps; up adds, down subtracts. On release the
 * knob springs back to the centre and the number keeps its last value.
 */
#pragma once

#include "platform/display/display.h"
#include "ui/knoblook.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace ui {

struct JoystickOptions {
    platform::Group* parent = nullptr;
    std::optional<double> height; // default: half the visible height
    double width = 10;
    platform::Json startValue;    // a number or numeric text; default: the latest weight
    platform::Json minValue = 55; // number or numeric text
    platform::Json maxValue = 500;
    std::array<double, 5> increments{0.1, 0.5, 1, 5, 10};
    double timerDelay = 50; // kept; the stepping does not depend on it
    EndMarks marks;
    std::function<void(double)> moveCallback;
    double currentValue = 0; // set by the joystick
};

class Joystick : public std::enable_shared_from_this<Joystick> {
    struct Key {};

  public:
    explicit Joystick(Key) {}
    // joystick.new: completes options with the defaults; the joystick keeps
    // its own copy, with the current value in it.
    static std::shared_ptr<Joystick> create(JoystickOptions& options);

    const platform::GroupPtr& group() const { return m_group; }
    const JoystickOptions& options() const { return m_options; }
    double currentValue() const { return m_options.currentValue; }
    // Sets the value without clamping or reporting it.
    void updateValue(std::optional<double> v);

    const KnobLook& look() const { return m_look; }
    bool step_pending() const;

  private:
    bool touch(const platform::TouchEvent& e);
    void schedule(double delay);
    void step();

    JoystickOptions m_options;
    platform::GroupPtr m_group;
    KnobLook m_look;
    double m_min = 55, m_max = 500;
    double m_finger_y = 0;
    double m_interval = 250;
    bool m_held = false;
    platform::TimerId m_timer = 0;
};

} // namespace ui
