/*
 * Permissions and the location service.
 */
#include "platform/device/permissions.h"

#include "platform/device/files.h"
#include "platform/device/profile.h"
#include "platform/device/settings.h"
#include "platform/runtime/runtime.h"

#include <algorithm>

namespace platform {

namespace {

// Decides whether the app may see the device's position and turns fixes and refusals into
// "location" events. Grants, the iOS permission state and the owner's prepared answers are read
// from the device settings on each call, so there is no cached copy to keep in step. The only
// state held in memory is the driver's last fix, which takes precedence over the position in the
// settings. Starting a listener and requesting a permission both answer through a zero-delay
// timer, while the driver's calls dispatch directly.
struct LocationState {
    std::optional<LocationFix> fix; // given by the driver in this run
};

LocationState& state() {
    static LocationState s;
    return s;
}

bool known_permission(const std::string& name) {
    return name == "Storage" || name == "Location";
}

// A stored list wins over the installation default, even when it is empty. At API level 22 with
// nothing stored both names are held; once Location is taken away the list holds just "Storage",
// and that is what later calls read.
std::vector<std::string> stored_grants() {
    std::vector<std::string> names;
    Json list = device_setting("grantedPermissions");
    if (list.is_array()) {
        for (const auto& item : list)
            if (item.is_string())
                names.push_back(item.get<std::string>());
    } else if (android_api_level() > 0 && android_api_level() < 23) {
        // Before API level 23 the permissions are granted at installation.
        names = {"Location", "Storage"};
    }
    return names;
}

void store_grants(std::vector<std::string> names) {
    // std::unique drops only neighbouring duplicates, so the names must be sorted first: Storage,
    // Location, Storage becomes Location, Storage.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    // The grants hold for this run; the stand-in's file only keeps them for the next.
    (void)store_device_setting("grantedPermissions", names);
}

// The owner's answer to a permission dialog: true unless the settings file says "denied".
bool owner_grants(const std::string& name) {
    Json answers = device_setting("permissionAnswers");
    if (answers.is_object()) {
        auto it = answers.find(name);
        // Only the text "denied" refuses. A missing entry, another word or a value that is not
        // text, such as false, counts as consent.
        if (it != answers.end() && it->is_string())
            return it->get<std::string>() != "denied";
    }
    return true;
}

// Rewrites the whole list from what stored_grants reports. Below API level 23 this turns the
// implied default into a stored list, so taking one name away keeps the other.
void set_granted(const std::string& name, bool granted) {
    auto names = stored_grants();
    names.erase(std::remove(names.begin(), names.end(), name), names.end());
    if (granted)
        names.push_back(name);
    store_grants(std::move(names));
}

Event location_error(int code, const std::string& message) {
    Event e;
    e.name = "location";
    e.data["errorCode"] = code;
    e.data["errorMessage"] = message;
    return e;
}

Event location_event(const LocationFix& fix) {
    Event e;
    e.name = "location";
    e.data["latitude"] = fix.latitude;
    e.data["longitude"] = fix.longitude;
    e.data["accuracy"] = fix.accuracy;
    // The time is that of building the event, not of taking the fix, so an old position handed to
    // a new listener carries the current time.
    e.data["time"] = Runtime::get().clock().epoch_seconds();
    return e;
}

// Both coordinates must be present as numbers, or there is no fix. Accuracy is optional and keeps
// the default of LocationFix, 10.
std::optional<LocationFix> settings_fix() {
    Json loc = device_setting("location");
    if (!loc.is_object())
        return std::nullopt;
    auto lat = loc.find("latitude");
    auto lon = loc.find("longitude");
    if (lat == loc.end() || lon == loc.end() || !lat->is_number() || !lon->is_number())
        return std::nullopt;
    LocationFix fix;
    fix.latitude = lat->get<double>();
    fix.longitude = lon->get<double>();
    if (auto acc = loc.find("accuracy"); acc != loc.end() && acc->is_number())
        fix.accuracy = acc->get<double>();
    // The limits themselves are valid: latitude 90 passes, while 90.1 discards the whole fix
    // instead of being clamped.
    if (fix.latitude < -90 || fix.latitude > 90 || fix.longitude < -180 || fix.longitude > 180) {
        log_line("device", "the location in the settings file is out of range and is ignored");
        return std::nullopt;
    }
    return fix;
}

bool location_allowed() {
    return location_permission_state() == "granted";
}

// Asks the owner when the permission is still open; true when it is granted afterwards.
bool settle_location_permission() {
    if (is_ios()) {
        // The owner is asked only while the state is open; a stored "denied" stands without a new
        // question.
        if (location_permission_state() == "undetermined")
            // The answer holds for this run; the stand-in's file only keeps it for the next.
            (void)store_device_setting("locationPermission", owner_grants("Location") ? "granted" : "denied");
        return location_allowed();
    }
    // A refusal is not stored on Android, so the next start of a listener asks again. Below API
    // level 23 nothing can be asked, and a permission taken away stays away.
    if (is_android() && !permission_granted("Location") && can_request_permissions() &&
        owner_grants("Location"))
        set_granted("Location", true);
    return location_allowed();
}

} // namespace

std::vector<std::string> granted_permissions() {
    if (!is_android())
        return {};
    return stored_grants();
}

// Gives false for every name off Android, because the list is empty there. Code that must also
// work on iOS has to use location_permission_state.
bool permission_granted(const std::string& name) {
    auto names = granted_permissions();
    return std::find(names.begin(), names.end(), name) != names.end();
}

bool can_request_permissions() {
    return is_android() && android_api_level() >= 23;
}

bool request_permission(const std::string& name, Listener listener) {
    if (!can_request_permissions())
        return false;
    Runtime::get().perform_with_delay(0, [name, listener = std::move(listener)](const Event&) {
        // The grant is looked up when the timer fires, so one made since the call is reported
        // without asking again.
        bool granted = permission_granted(name);
        // An unknown name is never granted here; unless the stored list already holds it, the
        // listener gets granted false.
        if (!granted && known_permission(name) && owner_grants(name)) {
            set_granted(name, true);
            granted = true;
        }
        Event e;
        e.name = "permission";
        e.data["name"] = name;
        e.data["granted"] = granted;
        // Read after set_granted, so the list already includes a permission granted just now.
        e.data["grantedAppPermissions"] = granted_permissions();
        if (listener)
            listener(e);
    });
    return true;
}

bool has_location_service() {
    return device().hasLocation;
}

// On iOS any stored value other than the two settled words reads as "undetermined", which lets the
// next listener start ask the owner. Android has no open state.
std::string location_permission_state() {
    if (is_ios()) {
        Json s = device_setting("locationPermission");
        if (s.is_string() && (s == "granted" || s == "denied"))
            return s.get<std::string>();
        return "undetermined";
    }
    return permission_granted("Location") ? "granted" : "denied";
}

// The listener is registered before the start is queued, so it is in place for the first event.
// Removing it does not cancel the queued start, which still settles the permission.
ListenerId add_location_listener(Listener listener) {
    ListenerId id = Runtime::get().add_listener("location", std::move(listener));
    // The start of the service answers a turn later, as a phone does.
    Runtime::get().perform_with_delay(0, [](const Event&) {
        // The service is checked before the permission, so a device without location never asks
        // the owner.
        if (!has_location_service()) {
            Runtime::get().dispatch(location_error(2, "Location services are not available"));
            return;
        }
        if (!settle_location_permission()) {
            Runtime::get().dispatch(location_error(1, "Permission denied"));
            return;
        }
        // With the permission granted but no position known, neither a fix nor an error is sent;
        // the listener waits for deliver_location.
        if (auto fix = current_location())
            Runtime::get().dispatch(location_event(*fix));
    });
    return id;
}

void remove_location_listener(ListenerId id) {
    Runtime::get().remove_listener(id);
}

void deliver_location(const LocationFix& fix) {
    // The fix is kept before any check, so one given while the permission is refused can still be
    // reported after a later grant.
    state().fix = fix;
    if (!has_location_service())
        return;
    // The owner is not asked here: an undetermined iOS permission gives the error of code 1, just
    // as a refusal does.
    Runtime::get().dispatch(location_allowed() ? location_event(fix)
                                               : location_error(1, "Permission denied"));
}

void deny_location() {
    if (is_ios())
        // The refusal holds for this run; the stand-in's file only keeps it for the next.
        (void)store_device_setting("locationPermission", "denied");
    else if (is_android())
        set_granted("Location", false);
    // The new state is stored before the event goes out, so a listener that checks the permission
    // already sees the refusal. The last fix is not cleared.
    if (has_location_service())
        Runtime::get().dispatch(location_error(1, "Permission denied"));
}

std::optional<LocationFix> current_location() {
    if (state().fix)
        return state().fix;
    return settings_fix();
}

// Drops only the driver's fix; stored grants and answers stay as they are.
void reset_location_state() {
    state() = LocationState{};
}

} // namespace platform
