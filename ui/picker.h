/*
 * The wheel picker. `OrbEasyPicker` is the wheel itself: entries stacked
 * vertically inside a box, dragged and flung by the finger, always coming to
 * rest with one entry on the centre line. `newPicker` frames such a wheel in
 * the look of the flat modern theme: a coloured selection band behind the
 * centre line, bold 40-point entries and a stroked frame.
 */
#pragma once

#include "platform/display/display.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

using platform::Json;

class WheelPicker;
using PickerPtr = std::shared_ptr<WheelPicker>;

struct PickerOptions {
    std::optional<std::vector<Json>> entries; // default: the numbers 1 to 12
    bool entriesAreImages = false;
    double imgW = 40, imgH = 40;
    std::string font = "native.systemFont";
    double fontSize = 10;
    platform::Rgba fontColor{0, 0, 0, 255};
    double entrySpacing = 30;
    std::optional<std::string> maskImg; // default: "pickerMask.png"
    double maskW = 128, maskH = 32;     // the mask's pixel size, with maskImg
    double minDelta = 5;
    double spdBump = 500;
    double maxSpd = 3000;
    double maxDist = 15;
    double minSpeed = 10;
    double drag = 0.1;
    double maxThrowTime = 100;
    std::function<void(WheelPicker&)> onSpin;
};

// The screen that makes a picker keeps it (the PickerPtr) as long as the
// picker is shown; the picker goes, with its listener, when the screen lets
// go of it.
class WheelPicker : public std::enable_shared_from_this<WheelPicker> {
    struct Key {};

  public:
    explicit WheelPicker(Key) {}
    ~WheelPicker();
    WheelPicker(const WheelPicker&) = delete;
    WheelPicker& operator=(const WheelPicker&) = delete;
    // OrbEasyPicker.create: turns box into a picker; the wheel's group goes
    // into the box's parent.
    static PickerPtr create(platform::Group& group, const platform::ShapePtr& box, PickerOptions options);

    Json getValue();
    int getIndex();
    bool setValue(const Json& v);
    bool setIndex(double i);
    void appendEntry(const Json& v);

    // The picker's fields, read by screens and tests.
    platform::ShapePtr box;
    std::vector<Json> entries;
    std::vector<platform::ObjectPtr> objs; // index i-1 holds entry i
    platform::GroupPtr group;
    PickerOptions params;
    bool isFocus = false;
    double y0 = 0, dy = 0, dt = 0, spd = 0, lastTime = 0;
    bool scrolling = false;
    Json lastValue;
    int lastIndex = 0;

    // The centre of entry i (1-based) relative to the centre line.
    double entry_centre(int i) const;

  private:
    bool touch(const platform::TouchEvent& e);
    void frame();
    bool out_of_bounds() const;
    void move_all(double by);
    void snap();
    void jump_to(int i);
    platform::ListenerId m_frame_listener = 0;
};

namespace newPicker {

struct Made {
    PickerPtr picker;
    platform::ShapePtr frame;
    platform::GroupPtr group;
};

// newPicker.new: parent defaults to the stage.
Made create(platform::Group* parent, double left, double top, double width, double height,
            const std::vector<Json>& entries, std::function<void(WheelPicker&)> onSpin = {});

} // namespace newPicker

} // namespace ui
