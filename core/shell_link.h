/*
 * What the core library's services read of the layers above it: the language
 * texts of the active language, a few globals of the app shell (the time of
 * the last suspend, the simulator and debug switches, the app version, the
 * notification template), the survey switch and the consent version of the
 * server configuration.
 *
 * The app shell and the localisation install these at start-up. Until a hook
 * is installed the accessors below answer as the app would on its own: no
 * text, no suspend yet, the platform's environment and version, the default
 * notification template, the survey switched off and no consent.
 */
#pragma once

#include "platform/device/notifications.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace core {

struct ShellLink {
    // The text in force for a language key ("lg_ok" -> "OK").
    std::function<std::string(std::string_view key)> language_text;
    // `suspendTime`: epoch seconds of the last suspend in this run, nothing before the first.
    std::function<std::optional<double>()> suspendTime;
    // `isSimulator` and `isDebug`.
    std::function<bool()> isSimulator;
    std::function<bool()> isDebug;
    // `appversion`.
    std::function<std::string()> appversion;
    // `plxconfig.use_mas`; nothing while the configuration does not hold it.
    std::function<std::optional<bool>()> use_mas;
    // The number of the device's interface language, as the language choice
    // takes it without a stored choice ("2" for de-CH, "1" for a language
    // the app does not know).
    std::function<std::string()> device_language;
    // `plxconfig.t_and_c.version`, the version of the data-processing terms
    // the user must have accepted; nothing while the configuration has none.
    std::function<std::optional<double>()> consent_version;
    // The shell's notification template `notf_options`; the core's own copy when null.
    platform::NotificationOptions* notf_options = nullptr;
};

ShellLink& shell_link();

// The accessors, with the fallbacks described above.
std::string lg(std::string_view key);
std::optional<double> shell_suspendTime();
bool shell_isSimulator();
bool shell_isDebug();
std::string shell_appversion();
bool shell_use_mas();
// The device language's number; "1" (English) without the hook.
std::string shell_device_language();
// Whether the user consented to the processing of her data: the accepted
// version "!tm_ver!" (device-wide, read as a number) is above 0 and at least
// the configuration's consent version. Without a configured version there is
// no consent.
bool data_processing_consent();
platform::NotificationOptions& shell_notf_options();

// The template as the start-up defines it: alert "Pelun is waiting for you.",
// badge -1, sound "alert_45.mp3", custom data {msg "Pelun-Message"}.
platform::NotificationOptions default_notf_options();

// The platform code of the requests to the app's server: "1" on Android,
// "2" on an iPad, "3" on every other device.
std::string platform_code();

} // namespace core
