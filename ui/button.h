/*
 * Image buttons: a picture with a pressed look. A touch that begins on the
 * button shows the pressed picture and runs the press handler; while the
 * finger stays down the pressed look follows whether it is over the button;
 * lifting the finger over the button runs the release handler. The button
 * swallows every phase of the touches it takes.
 */
#pragma once

#include "platform/display/display.h"

#include <functional>
#include <string>

namespace ui {

using ButtonHandler = std::function<bool(const platform::TouchEvent&)>;

struct ButtonOptions {
    platform::Group* parent = nullptr;
    std::string defaultFile;      // normal picture (resource folder)
    std::string overFile;         // pressed picture; none keeps the normal one
    double width = 0, height = 0; // 0: the picture's own size
    ButtonHandler onPress;
    ButtonHandler onRelease;
};

// The button is a group holding the normal picture (child 1) and, when given,
// the pressed picture (child 2, hidden at rest). Its origin is its centre.
platform::GroupPtr newImageButton(const ButtonOptions& options);

// True while the button shows its pressed look.
bool button_pressed(const platform::Group& button);

} // namespace ui
