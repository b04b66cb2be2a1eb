/*
 * The slider (`slider.new`): a vertical bar with a draggable knob that
 * reports the knob's position as a fraction from 0 (bottom end) to 1 (top
 * end) while the knob moves and once more when it is let go. The part of the
 * bar below the knob is drawn filled, like a level.
 */
#pragma once

#include "platform/display/display.h"
#include "ui/knoblook.h"

#include <functional>
#include <memory>
#include <optional>

namespace ui {

struct SliderOptions {
    platform::Group* parent = nullptr;
    std::optional<double> height; // default: half the visible height
    double width = 10;
    double startPos = 0.5;
    EndMarks marks;
    std::function<void(double)> moveCallback;
    std::function<void(double)> releaseCallback;
};

class Slider : public std::enable_shared_from_this<Slider> {
    struct Key {};

  public:
    explicit Slider(Key) {}
    // slider.new: completes options with the defaults.
    static std::shared_ptr<Slider> create(SliderOptions& options);

    const platform::GroupPtr& group() const { return m_group; }
    double position() const;
    const KnobLook& look() const { return m_look; }
    const platform::ShapePtr& filled_bar() const { return m_fill; }

  private:
    bool touch(const platform::TouchEvent& e);
    void redraw_fill();

    SliderOptions m_options;
    platform::GroupPtr m_group;
    KnobLook m_look;
    platform::ShapePtr m_fill;
    double m_finger_y = 0;
};

} // namespace ui
