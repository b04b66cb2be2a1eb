/*
 * What the core library's services read of the layers above it: the language
 * texts of the active language, a few globals of the app shell (the time of
 * the last suspend, the simulator and debug switches, the app version, the
 * notification template), the survey switch and the consent version of the
 * server configuration.
 *
 * The core declares them as one interface; the composition root implements
 * it and installs it before the start-up runs, and the start-up stops at
 * once without it. A call while none is installed is an error, never an
 * answer made up here.
 */
#pragma once

#include "platform/device/notifications.h"

#include <optional>
#include <string>
#include <string_view>

namespace core {

class ShellLink {
  public:
    virtual ~ShellLink() = default;
    // The text in force for a language key ("lg_ok" -> "OK").
    virtual std::string language_text(std::string_view key) = 0;
    // `suspendTime`: epoch seconds of the last suspend in this run, nothing before the first.
    virtual std::optional<double> suspendTime() = 0;
    // `isSimulator` and `isDebug`.
    virtual bool isSimulator() = 0;
    virtual bool isDebug() = 0;
    // `appversion`.
    virtual std::string appversion() = 0;
    // `plxconfig.use_mas`; nothing while the configuration does not hold it.
    virtual std::optional<bool> use_mas() = 0;
    // The number of the device's interface language, as the language choice
    // takes it without a stored choice ("2" for de-CH, "1" for a language
    // the app does not know).
    virtual std::string device_language() = 0;
    // `plxconfig.t_and_c.version`, the version of the data-processing terms
    // the user must have accepted; nothing while the configuration has none.
    virtual std::optional<double> consent_version() = 0;
    // The shell's notification template `notf_options`.
    virtual platform::NotificationOptions& notf_options() = 0;
};

void set_shell_link(ShellLink* link);
// The installed link; throws std::logic_error("core: no shell link installed") when none is.
ShellLink& shell_link();

// The accessors: each asks the installed link.
std::string lg(std::string_view key);
std::optional<double> shell_suspendTime();
bool shell_isSimulator();
bool shell_isDebug();
std::string shell_appversion();
bool shell_use_mas();
// The device language's number.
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
