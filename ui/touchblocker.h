/*
 * The touch blocker (`touchBlocker`): one dimming rectangle for the whole app
 * that lies behind a pop-up and keeps touches from the screen below, with an
 * optional callback for a touch that ends on it. And the screen capture
 * helper (`screenShot`), which saves a PNG of the whole screen into the
 * documents folder.
 */
#pragma once

#include "platform/display/display.h"

#include <functional>
#include <optional>
#include <string>

namespace ui {

namespace touchBlocker {

// Creates the rectangle when there is none, in parent or on the stage.
// When it already exists nothing changes.
void show(platform::Group* parent = nullptr);
// Forgets the callback and removes the rectangle.
void hide();
void toFront();
// The callback for a touch that ends on the rectangle, until the next hide.
void addTouchCallback(std::function<void()> callback);
// The rectangle, or nothing while hidden.
platform::ShapePtr rectangle();

} // namespace touchBlocker

namespace screenShot {

struct SaveOptions {
    std::optional<std::string> filename;
};

// Takes the picture now and writes it 100 ms later into the documents folder.
bool save(const SaveOptions& options = {});
// The name used without a filename: YYYYMMDDhhmmss_<width>x<height>.png.
std::string default_name(double epoch_seconds);

} // namespace screenShot

} // namespace ui
