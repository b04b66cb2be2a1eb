/*
 * App permissions and location.
 *
 * Android lists the permissions the app holds and, from API level 23 on,
 * asks the owner at run time; the names the app uses are "Storage" and
 * "Location". iOS keeps one location-permission state. The owner's answers
 * come from the device settings file (settings.h) and are written back there,
 * so a later run still knows them.
 *
 * Location arrives as one-shot "location" runtime events: each fix is one
 * event with latitude, longitude and accuracy, or an event with errorCode
 * and errorMessage (code 1: permission denied; code 2: the device has no
 * location service). A fix comes from the settings file's "location" when a
 * listener starts, or from the driver (`location LAT LON`, `location denied`).
 */
#pragma once

#include "platform/runtime/event.h"

#include <optional>
#include <string>
#include <vector>

namespace platform {

// Android: the permissions the app holds. Empty on every other platform.
std::vector<std::string> granted_permissions();
bool permission_granted(const std::string& name);
// True where the system's run-time permission request can be shown
// (Android from API level 23 on).
bool can_request_permissions();
// Shows the system's request for one permission; later the listener gets a
// "permission" event with name, granted (a switch) and grantedAppPermissions
// (the list after the answer). False, and nothing is called, where the
// request cannot be shown.
bool request_permission(const std::string& name, Listener listener);

// Whether the device offers location events.
bool has_location_service();
// iOS: "granted", "denied" or "undetermined". Android: "granted" when
// "Location" is held, else "denied".
std::string location_permission_state();

// Adds a runtime "location" listener and starts the location service: with
// the permission undetermined the system asks first (the settings file's
// answer decides), then one fix or one error event follows.
ListenerId add_location_listener(Listener listener);
void remove_location_listener(ListenerId id);

struct LocationFix {
    double latitude = 0, longitude = 0, accuracy = 10;
};
// The position the device reports; the driver's `location LAT LON` sets it
// and delivers it at once to the listeners that hold the permission.
void deliver_location(const LocationFix& fix);
// The owner refuses location (`location denied`): the permission is taken
// away and listeners get the error event of code 1.
void deny_location();
// The last position known in this run, else the settings file's.
std::optional<LocationFix> current_location();

// Forgets the run's state (the position the driver gave); for tests.
void reset_location_state();

} // namespace platform
