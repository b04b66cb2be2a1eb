/*
 * The driver commands of the device services.
 */
#include "platform/device/device_services.h"

#include "platform/backends/driver.h"
#include "platform/device/notifications.h"
#include "platform/device/permissions.h"
#include "platform/device/photos.h"

#include <cmath>
#include <cstdlib>

namespace platform {

namespace {

bool read_number(const std::string& text, double& value) {
    // On an empty text strtod stops at once on the final null, which would pass the test below as
    // the number 0.
    if (text.empty())
        return false;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return end && *end == '\0' && std::isfinite(value);
}

bool location_command(const std::vector<std::string>& args, std::string& out) {
    if (args.size() == 1 && args[0] == "denied") {
        deny_location();
        return true;
    }
    LocationFix fix;
    // The conversions write straight into the fix, even when they fail, but a failure returns
    // before the fix is delivered.
    if (args.size() != 2 || !read_number(args[0], fix.latitude) || !read_number(args[1], fix.longitude)) {
        out = "usage: location LAT LON, or location denied";
        return false;
    }
    // The limits themselves are valid. A nan would slip through these comparisons, but read_number
    // has already refused it.
    if (fix.latitude < -90 || fix.latitude > 90 || fix.longitude < -180 || fix.longitude > 180) {
        out = "a latitude lies from -90 to 90 and a longitude from -180 to 180";
        return false;
    }
    // The new fix takes over the accuracy of the current one, if there is one; otherwise it keeps
    // the initial value from LocationFix.
    if (auto known = current_location())
        fix.accuracy = known->accuracy;
    deliver_location(fix);
    return true;
}

bool photo_command(const std::vector<std::string>& args, std::string& out) {
    if (args.size() != 1 || args[0].empty()) {
        out = "usage: photo FILE, or photo cancel";
        return false;
    }
    // Cancelling is passed on as an empty name, which is why an empty argument is refused above
    // rather than taken for a cancel.
    return answer_photo_picker(args[0] == "cancel" ? std::string() : args[0], out);
}

bool print_notifications_command(const std::vector<std::string>&, std::string& out) {
    out = notifications().describe();
    return true;
}

// tap notification N [action K]: the user taps the Nth delivered
// notification (as `print notifications` counts them), or its Kth action
// button; the app hears of it at its next start.
bool tap_notification_command(const std::vector<std::string>& args, std::string& out) {
    const auto& delivered = notifications().delivered();
    // A missing or non-numeric N becomes 0 and fails the range test below.
    const long n = args.empty() ? 0 : std::strtol(args[0].c_str(), nullptr, 10);
    // With an action the arguments are N, the word action, and K, so K is args[2]. Without one, 0
    // stands for a tap on the notification itself.
    const long action = args.size() == 3 ? std::strtol(args[2].c_str(), nullptr, 10) : 0;
    // N counts from 1: with two delivered, 1 and 2 pass, and 0 and 3 fail. Refusing 0 also keeps n
    // - 1 from going negative below.
    if (n < 1 || static_cast<std::size_t>(n) > delivered.size()) {
        out = "no delivered notification " + (args.empty() ? std::string() : args[0]) + " (" +
              std::to_string(delivered.size()) + " delivered)";
        return false;
    }
    // The id is copied, so it stays valid even if the tap changes the list that delivered refers
    // to.
    const std::string id = delivered[static_cast<std::size_t>(n - 1)].id;
    return notifications().tap(id, static_cast<int>(action));
}

} // namespace

void install_device_services() {
    register_driver_command("location", location_command);
    register_driver_command("photo", photo_command);
    register_driver_command("print notifications", print_notifications_command);
    register_driver_command("tap notification", tap_notification_command);
    // The returned reference is not needed; the call is made for what the first use sets up.
    notifications();
}

} // namespace platform
