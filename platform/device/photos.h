/*
 * The photo library and the camera. Opening either hands the screen to the
 * system's picker; its answer arrives later as one "completion" event to the
 * listener: completed true with the picture's file (a copy in the temporary
 * folder, so the app may keep or drop it) and its pixel size, or completed
 * false when the owner cancelled. The picture comes from the settings file's
 * "photoAnswer" or from the driver (`photo FILE`, `photo cancel`).
 */
#pragma once

#include "platform/runtime/event.h"

#include <string>

namespace platform {

enum class PhotoSource { library, camera };

// Whether the device offers the source (the simulator has no camera).
bool has_photo_source(PhotoSource source);
// Opens the picker; false, and the listener is not kept, when the source is
// missing or a picker is already open.
bool show_photo_picker(PhotoSource source, Listener listener);
bool photo_picker_open();
// Answers the open picker with a picture file, or cancels it with the empty
// text. False with a message when no picker is open or the file cannot be read.
bool answer_photo_picker(const std::string& file, std::string& message);
// Closes a picker without an answer; for tests.
void reset_photo_picker();

} // namespace platform
