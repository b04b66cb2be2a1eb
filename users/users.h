/*
 * The users, lock and privacy screens and the consent pop-ups, as the app
 * sees them from outside: the scenes of this folder under their scene names,
 * the settings that the maker gives, and the hooks through which these
 * screens reach subsystems that are built elsewhere.
 *
 * Scenes: the passcode lock `pelun-getpassword`, the passcode settings
 * `pelun-password`, the recovery address `pelun-pwemail` and the privacy
 * settings `pelun-privacy-settings`; the user list `pelun-usermanagement`,
 * its name editor `pelun-username`, the profile `pelun-userdata`, the
 * statistics sharing `pelun-sharestats` and the research partner page
 * `pelun-sharestats-cambridgenew`. The pop-ups `termsPopup` and
 * `termsPopupBackupCommunity` are modules of their own (termspopup.h,
 * termspopup_backupcommunity.h); the fingerprint service is
 * `touchIDManager` (touchidmanager.h).
 */
#pragma once

#include <functional>
#include <string>

namespace users {

// Registers the scenes of this folder with the scene manager. Calling it
// again changes nothing.
void install();

// Values the maker's accounts give.
struct UserSettings {
    // The maker's address for the users' data-protection requests.
    std::string privacy_recipient = "privacy@pelun.example";
};
UserSettings& settings();

// What these screens ask of other subsystems; the composition root fills
// them. An empty hook gives the answer of a service that is not there.
struct UserHooks {
    // `loginManager.getUserEmail()`: the community account's address; "" without it.
    std::function<std::string()> getUserEmail;
};
UserHooks& hooks();

// The community account's address through its hook.
std::string community_email();

} // namespace users
