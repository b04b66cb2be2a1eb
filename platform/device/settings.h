/*
 * The device settings file "device-settings.json" in the documents folder:
 * the answers that a real phone takes from its owner or its sensors
 * (permission dialogs, granted permissions, the location fix, the picked
 * photo, the fingerprint prompt, the tracking choice). A test or a person
 * writes it before the run; the device services read it each time they need
 * an answer and write back what the owner decided during the run (a granted
 * permission), as the phone's own settings would keep it.
 *
 * Keys read (all optional):
 *   "grantedPermissions"  Android: names granted at start, such as ["Storage"]
 *   "permissionAnswers"   the owner's answer to a permission dialog by name:
 *                         {"Location": "denied"}; "granted" when unset
 *   "locationPermission"  iOS: "granted", "denied" or "undetermined" (default)
 *   "location"            the device's position: {"latitude", "longitude", "accuracy"}
 *   "photoAnswer"         a picture file (absolute or in the documents folder), or "cancel"
 *   "fingerprintAnswer"   the fingerprint service's answer text; null for no answer
 *   "trackingStatus", "trackingAnswer"   the iOS tracking authorisation
 */
#pragma once

#include "platform/runtime/event.h"

#include <string>

namespace platform {

inline constexpr const char* k_device_settings_file = "device-settings.json";

// The whole file as an object; a missing file gives an empty object, a
// damaged one an empty object and a log line.
Json device_settings();
// One key, or null when unset.
Json device_setting(const std::string& key);
// Writes one key back. A damaged file is set aside as
// "device-settings.json.damaged" first, so the owner's text is not lost.
[[nodiscard]] bool store_device_setting(const std::string& key, const Json& value);

} // namespace platform
