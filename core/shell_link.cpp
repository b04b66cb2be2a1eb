/*
 * The links from the core services to the app shell and the localisation,
 * with the answers used while nothing is installed.
 */
#include "core/shell_link.h"

#include "core/db.h"
#include "core/keys.h"
#include "core/value.h"
#include "platform/device/profile.h"
#include "platform/version.h"

namespace core {

ShellLink& shell_link() {
    static ShellLink link;
    return link;
}

std::string lg(std::string_view key) {
    const auto& hook = shell_link().language_text;
    return hook ? hook(key) : std::string();
}

std::optional<double> shell_suspendTime() {
    const auto& hook = shell_link().suspendTime;
    return hook ? hook() : std::nullopt;
}

bool shell_isSimulator() {
    const auto& hook = shell_link().isSimulator;
    return hook ? hook() : platform::is_simulator();
}

bool shell_isDebug() {
    const auto& hook = shell_link().isDebug;
    if (hook)
        return hook();
    // The start-up's rule: the simulator, or an application name containing "debug".
    return platform::is_simulator() || platform::app_name().find("debug") != std::string::npos;
}

std::string shell_appversion() {
    const auto& hook = shell_link().appversion;
    if (hook)
        return hook();
    return platform::is_android() ? platform::app_version() : std::string(platform::application_version);
}

bool shell_use_mas() {
    const auto& hook = shell_link().use_mas;
    if (!hook)
        return false;
    return hook().value_or(false);
}

std::string shell_device_language() {
    const auto& hook = shell_link().device_language;
    return hook ? hook() : std::string("1");
}

bool data_processing_consent() {
    const auto& hook = shell_link().consent_version;
    const std::optional<double> current = hook ? hook() : std::nullopt;
    if (!current)
        return false;
    const std::optional<double> accepted = to_number(db_getvaluepref(0, core::keys::tm_ver, "0"));
    return accepted && *accepted > 0 && *accepted >= *current;
}

platform::NotificationOptions default_notf_options() {
    platform::NotificationOptions o;
    o.alert = "Pelun is waiting for you.";
    o.badge = -1;
    o.sound = "alert_45.mp3";
    o.custom = platform::Json{{"msg", "Pelun-Message"}};
    return o;
}

platform::NotificationOptions& shell_notf_options() {
    if (auto* shell = shell_link().notf_options)
        return *shell;
    static platform::NotificationOptions own = default_notf_options();
    return own;
}

std::string platform_code() {
    if (platform::is_android())
        return "1";
    if (platform::device().model.rfind("iPad", 0) == 0 || platform::device().name == "ipad")
        return "2";
    return "3";
}

} // namespace core
