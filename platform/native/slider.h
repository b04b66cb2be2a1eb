/*
 * The slider widget: a horizontal track with a round handle. Its value runs
 * from 0 at the left end to 100 at the right end. A touch on the track moves
 * the handle there, and the handle follows the finger until it lifts; the
 * listener hears each change of the whole-number value while the finger
 * moves, and the value once more when the touch ends. Like the picker wheel
 * it is an ordinary display group that a screen puts into its own view.
 */
#pragma once

#include "platform/display/display.h"

#include <functional>
#include <memory>

namespace platform::native {

struct SliderEvent {
    int value = 0; // 0 to 100
    TouchPhase phase = TouchPhase::moved;
};

struct SliderOptions {
    double left = 0, top = 0;
    double width = 300;
    // The start position, 0 to 100; it may lie between two whole values.
    double value = 50;
    std::function<void(const SliderEvent&)> listener;
};

class SliderWidget : public Group {
  public:
    struct Passkey {
        explicit Passkey() = default;
    };
    SliderWidget(Passkey, SliderOptions options);

    // The handle's position, 0 to 100.
    double value() const { return m_value; }
    // Moves the handle without telling the listener; clamped to 0 to 100.
    void setValue(double value);
    double trackWidth() const { return m_options.width; }

    // Internal: builds the drawing after construction.
    void build();

  private:
    bool touch(const TouchEvent& e);
    void place();

    SliderOptions m_options;
    double m_value = 0;
    ShapePtr m_fill;
    ShapePtr m_handle;
};

using SliderWidgetPtr = std::shared_ptr<SliderWidget>;

// widget.newSlider: made at (left, top) in parent (the stage when null).
SliderWidgetPtr newSlider(Group* parent, const SliderOptions& options);

} // namespace platform::native
