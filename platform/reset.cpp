/*
 * The platform layer's start state for tests (see reset.h).
 */
#include "platform/reset.h"

#include "platform/device/notifications.h"
#include "platform/device/permissions.h"
#include "platform/device/photos.h"
#include "platform/display/display.h"
#include "platform/native/native.h"
#include "platform/net/http.h"
#include "platform/sdk/ads_sdk.h"
#include "platform/sdk/analytics.h"
#include "platform/sdk/crash_reporters.h"
#include "platform/sdk/derir_sdk.h"
#include "platform/sdk/partners_sdk.h"

namespace platform {

// Keeps no state of its own: it calls the reset of each library in turn, from the display and
// native views through the device and SDK state to the request log. A library whose state outlives
// a test needs its own call here.
void reset_for_tests() {
    Display::reset();
    native::reset();
    reset_notifications();
    reset_photo_picker();
    reset_location_state();
    sdk::reset_ad_sdks();
    sdk::reset_partner_sdks();
    sdk::reset_crash_reporters();
    sdk::reset_analytics();
    sdk::derir_sdk().reset();
    network::clear_request_log();
}

} // namespace platform
