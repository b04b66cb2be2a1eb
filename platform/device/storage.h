/*
 * The device's shared storage: the folders outside the app's own ones that
 * a phone shows every app with the storage permission, such as the internal
 * card "/mnt/sdcard" (where downloads and saved mail attachments land) and
 * an external card "/mnt/extSdCard". Callers name them by their device
 * paths; this module maps each to a folder of this machine and lists and
 * reads entries below it.
 *
 * The internal card is the documents folder, so that a file put there (a
 * saved mail attachment, a copied backup) is on the card. The device
 * settings file may name other folders: "sharedStorage" maps device paths
 * to folders of this machine ({"/mnt/extSdCard": "/srv/card"}), a null value
 * removes a card, and "desktopFolder" is the development machine's desktop
 * folder that the simulator also offers. A device path without a folder is
 * missing, as a card that is not inserted.
 *
 * Listings report each entry's kind and modification time. A symbolic link
 * to a folder is reported as "other", so a walk over the tree never follows
 * a link back into a folder it is already in.
 */
#pragma once

#include "platform/device/files.h"

#include <optional>
#include <string>
#include <vector>

namespace platform::storage {

inline constexpr const char* k_internal_card = "/mnt/sdcard";
inline constexpr const char* k_external_card = "/mnt/extSdCard";

// The folder of this machine behind a device path of the shared storage
// ("/mnt/sdcard" or a path below it); nothing when the device has no such
// folder. A path with ".." in it is refused.
std::optional<std::string> host_path(const std::string& device_path);

// The development machine's desktop folder of the simulator ("desktopFolder"
// of the device settings); nothing when none is set.
std::optional<std::string> desktop_folder();

// The entries of a folder of the shared storage (a device path, or the
// desktop folder's own path), sorted by name. A folder that is missing or
// cannot be read gives a failure and no entries.
FileResult list_folder(const std::string& device_path, std::vector<FolderEntry>& entries);

// The whole content of a file of the shared storage. A folder, a missing
// file or one that cannot be read gives a failure.
FileResult read_file(const std::string& device_path, std::string& contents);

} // namespace platform::storage
