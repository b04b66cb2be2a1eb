/*
 * The start-up of the app: the entry sequence `main` that runs once when the
 * process starts, the step that gives the run-time state its values, and the
 * start function `run` with the choice of the first screen.
 */
#pragma once

#include "platform/backends/launch.h"
#include "platform/display/display.h"
#include "platform/runtime/event.h"

#include <string>

namespace app {

// Sends a breadcrumb to the crash reporter.
void breadcrumb(const std::string& text);

// The notch rule: the architecture names a phone with a notch, or the
// simulator shows a tall iPhone, or an x86_64 build runs outside the
// simulator (which also makes it an Xcode build).
struct NotchCheck {
    bool iphoneXFix = false;
    bool isXcode = false;
};
NotchCheck check_notch(const std::string& architecture, const std::string& environment,
                       const std::string& model, int pixel_width, int pixel_height);

// The entry sequence, top to bottom; it ends by calling run().
void start_up(const platform::LaunchOptions& options);

// The run-time state from the stored preferences and the device, with the
// UI defaults and the device-wide preferences written at start.
void load_runtime_state();
void apply_ui_defaults();
void write_start_preferences();

// Tells the user, in her language, of a diary that cannot be opened or that
// could not be read and was replaced by a new one; nothing when all is well.
void tell_about_the_diary();
// The start function and the first-screen choice.
bool run();
void goToFirstScene();
void advertising_step();

// The properties of the "startup" analytics event (without locationPermission).
platform::Json startup_event_properties();

// The start-up group: the white rectangle, the splash and then the scene
// manager's view.
platform::GroupPtr startup_group();

// Forgets everything of a run: state, services' run data, scene manager,
// listeners. The start runs it first (a new run, in tests), and the end of
// the program, so that the screens go while what they use still exists.
void reset_app();

} // namespace app
