/*
 * `storagePermissionChecker`: whether the app may read the device's shared
 * storage and, where it may not, the alert that explains why and the
 * system's request for the permission. The day photo asks it before it opens
 * the photo library; the restore from a folder asks it before it lists the
 * backup files on the device.
 *
 * Only Android from API level 23 on asks at run time. Everywhere else (iOS,
 * older Android versions, the simulator, where no API level is known) the
 * permission counts as held and nothing is shown.
 *
 * Callers ask check() first and take their next step at once when it is
 * true; otherwise they hand that step to one of the two alert operations.
 * The module keeps at most one pending step: each alert operation replaces
 * it, it runs at most once and only after the permission was granted (or
 * cannot be asked for), and it is dropped unrun when the user refuses.
 */
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace day::storagePermissionChecker {

// The name under which the system lists and requests the permission.
inline constexpr const char* k_permission = "Storage";

// True, except on Android with a known API level of 23 or more, where it is
// true only while "Storage" is among the app's granted permissions. Shows
// nothing and changes nothing.
bool check();

// Keeps the callback and shows the explanation for backups
// (`lg_storage_req`, `lg_storage_bu`, buttons `lg_ok` and `lg_cancel`).
void showInitialPopup(std::function<void()> callback);
// The same with the explanation for photos (`lg_storage_ph`).
void showPhotoPopup(std::function<void()> callback);

// Whether a list of granted permissions holds "Storage"; without a list the
// device's current list is asked.
bool granted(const std::optional<std::vector<std::string>>& permissions = std::nullopt);

// What tests look at and reset.
bool has_pending();
void reset();

} // namespace day::storagePermissionChecker
