/*
 * `touchIDManager`: the app's one contact with the device's fingerprint
 * login. It tells whether this device can offer fingerprint login at all
 * and runs one prompt when asked; whether the user allows fingerprint login
 * is the device-wide preference "!tchID!", which the lock screen and the
 * passcode settings read themselves.
 *
 * The device's fingerprint service is taken when the module is first used,
 * and only on an iOS device build (not in the simulator, nor on a desktop,
 * web or Xcode build). The simulator always offers fingerprint login but
 * shows no prompt: after a second it answers that the user wants to type
 * the passcode.
 */
#pragma once

#include <functional>
#include <string>

namespace users::touchIDManager {

// True when fingerprint login can be offered on this device.
bool supportsTouchLogin();

using Callback = std::function<void(bool success, const std::string& response)>;

// Shows the fingerprint prompt and calls back exactly once: (true,
// "success") for a recognised finger, otherwise false with "failed",
// "Does not support touch id", "enter password", "Unknown response" or
// "No response" as the service answered. Without the service the answer
// (false, "Touch ID is not supported") comes at once, before the call
// returns; in the simulator (false, "enter password") comes after 1000 ms.
void touchLogin(Callback callback);

// The model rule: whether a device model identifier ("iPhone9,3",
// "iPad6,11") names a device with a fingerprint sensor.
bool model_has_sensor(const std::string& identifier);

// The reason text of the prompt.
inline constexpr const char* k_reason = "Use Touch ID to login to Pelun X.";

// Forgets the service taken at the first use (a new run, in tests).
void reset();

} // namespace users::touchIDManager
