/*
 * The fingerprint service stand-in.
 */
#include "platform/device/fingerprint.h"

#include "platform/device/profile.h"
#include "platform/device/settings.h"
#include "platform/runtime/runtime.h"

namespace platform {

namespace {

// Shows a fingerprint prompt only on a real iOS device with the sensor, takes the answer from the
// device settings on a zero-delay runtime timer, and keeps the last reason text in a
// function-local static.
std::string& reason_shown() {
    static std::string reason;
    return reason;
}

} // namespace

bool has_fingerprint_service() {
    const DeviceProfile& dev = device();
    return is_ios() && !is_simulator() && dev.hasFingerprint;
}

bool fingerprint_prompt(const std::string& reason,
                        std::function<void(const std::optional<std::string>& response)> answer) {
    if (!has_fingerprint_service())
        return false;
    reason_shown() = reason;
    Runtime::get().perform_with_delay(0, [answer = std::move(answer)](const Event&) {
        // The settings are looked up when the timer fires, not when the prompt is requested. An
        // answer that is neither text nor null, such as 5, leaves "enter password" in place.
        Json settings = device_settings();
        std::optional<std::string> response = std::string("enter password");
        if (auto it = settings.find("fingerprintAnswer"); it != settings.end()) {
            if (it->is_string())
                response = it->get<std::string>();
            else if (it->is_null())
                response.reset();
        }
        if (answer)
            answer(response);
    });
    return true;
}

const std::string& last_fingerprint_reason() {
    return reason_shown();
}

} // namespace platform
