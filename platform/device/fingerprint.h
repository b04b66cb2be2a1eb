/*
 * The fingerprint service of the device (Touch ID). Only iOS devices that
 * have it offer it: Android, the simulator and devices without the sensor
 * have no service, and then no prompt can be shown. The owner's answer to a
 * prompt comes from the settings file's "fingerprintAnswer": one of the
 * service's texts ("success", "failed", "Does not support touch id",
 * "enter password", or any other), or null for an answer without a response.
 * Without that key the owner chooses to type the passcode ("enter password"),
 * so that no run passes a lock by default.
 */
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace platform {

bool has_fingerprint_service();
// Shows the prompt with the reason text; the answer comes once, a turn
// later. False, and nothing is called, without the service.
bool fingerprint_prompt(const std::string& reason,
                        std::function<void(const std::optional<std::string>& response)> answer);
// The reason text of the last prompt shown in this run.
const std::string& last_fingerprint_reason();

} // namespace platform
