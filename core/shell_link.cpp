/*
 * The link from the core services to the app shell and the localisation
 * (see shell_link.h).
 */
#include "core/shell_link.h"

#include "core/db.h"
#include "core/keys.h"
#include "core/value.h"
#include "platform/device/profile.h"

#include <stdexcept>

namespace core {

namespace {
// Borrowed pointer: nothing here deletes it, so the installed object must outlive each call made
// through it. Passing null to set_shell_link uninstalls it, and the accessors throw again.
ShellLink* g_link = nullptr;
}

void set_shell_link(ShellLink* link) {
    g_link = link;
}

ShellLink& shell_link() {
    if (!g_link)
        throw std::logic_error("core: no shell link installed");
    return *g_link;
}

std::string lg(std::string_view key) {
    return shell_link().language_text(key);
}

std::optional<double> shell_suspendTime() {
    return shell_link().suspendTime();
}

bool shell_isSimulator() {
    return shell_link().isSimulator();
}

bool shell_isDebug() {
    return shell_link().isDebug();
}

std::string shell_appversion() {
    return shell_link().appversion();
}

// A switch the configuration does not hold counts as off.
bool shell_use_mas() {
    return shell_link().use_mas().value_or(false);
}

std::string shell_device_language() {
    return shell_link().device_language();
}

bool data_processing_consent() {
    const std::optional<double> current = shell_link().consent_version();
    if (!current)
        return false;
    const std::optional<double> accepted = to_number(db_getvaluepref(0, core::keys::tm_ver, "0"));
    // With a current version of 3, an accepted 2 fails while 3 or 4 passes. The test above 0
    // matters when the configured version is 0: an accepted "0" would otherwise pass.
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

// Hands out the link's own template by reference, so a caller's changes stay in it, whereas
// default_notf_options builds a fresh value each time.
platform::NotificationOptions& shell_notf_options() {
    return shell_link().notf_options();
}

std::string platform_code() {
    if (platform::is_android())
        return "1";
    // rfind with position 0 is a prefix test: "iPad7,5" matches, "My iPad" does not.
    if (platform::device().model.rfind("iPad", 0) == 0 || platform::device().name == "ipad")
        return "2";
    return "3";
}

} // namespace core
