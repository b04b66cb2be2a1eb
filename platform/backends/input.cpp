/*
 * Keys, system events and turns of the device, shared by both backends.
 */
#include "platform/backends/input.h"

#include "platform/device/profile.h"
#include "platform/display/display.h"
#include "platform/runtime/runtime.h"

#include <utility>

namespace platform {

namespace {

// Packs keys, system notices and turns into named events for the runtime to dispatch; only the key
// path passes the result back. A turn also rewrites the shared device profile, and does so before
// its events go out, so listeners find the new state. An orientation name not matched here counts
// as 0 degrees.
double orientation_angle(const std::string& orientation) {
    if (orientation == "landscapeLeft")
        return 90;
    if (orientation == "portraitUpsideDown")
        return 180;
    if (orientation == "landscapeRight")
        return 270;
    return 0;
}

} // namespace

bool send_key(const std::string& key_name, const char* phase) {
    Event e;
    e.name = "key";
    e.data["keyName"] = key_name;
    e.data["phase"] = phase;
    return Runtime::get().dispatch(e);
}

bool key_leaves_app(const std::string& key_name) {
    return key_name == "back" && device().hasBackKey;
}

void send_system(const char* type) {
    Event e;
    e.name = "system";
    e.data["type"] = type;
    Runtime::get().dispatch(e);
}

bool is_landscape(const std::string& orientation) {
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    return orientation.rfind("landscape", 0) == 0;
}

void rotate_screen(const std::string& orientation) {
    DeviceProfile& dev = device();
    // A copy, since dev refers to the profile whose orientation is overwritten below.
    const std::string before = dev.orientation;
    if (is_landscape(before) != is_landscape(orientation)) {
        std::swap(dev.pixelWidth, dev.pixelHeight);
        // The notch sits at the side of a phone lying on its side, so the top inset is gone.
        Display::configure(dev.pixelWidth, dev.pixelHeight,
                           is_landscape(orientation) ? 0 : dev.safeAreaTopPx);
    }
    dev.orientation = orientation;

    Runtime& rt = Runtime::get();
    Event turned;
    turned.name = "orientation";
    turned.data["type"] = orientation;
    // Brought into the range above -180 up to 180: portrait to landscapeRight gives 270, so -90; a
    // half turn is 180 either way.
    double delta = orientation_angle(orientation) - orientation_angle(before);
    if (delta > 180)
        delta -= 360;
    if (delta <= -180)
        delta += 360;
    turned.data["delta"] = delta;
    rt.dispatch(turned);
    // Sent even when the pixel size stayed the same.
    Event resized;
    resized.name = "resize";
    rt.dispatch(resized);
}

} // namespace platform
