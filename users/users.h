/*
 * The users, lock and privacy screens and the consent pop-ups, as the app
 * sees them from outside: the scenes of this folder under their scene names,
 * the settings that the maker gives, and the host through which these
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

// What these screens ask of the layer above them; the composition root
// implements it and installs it at start, tests install a stub.
class UsersHost {
  public:
    virtual ~UsersHost() = default;
    // `loginManager.getUserEmail()`: the community account's address, "" when nobody is signed in.
    virtual std::string getUserEmail() = 0;
};
void set_host(UsersHost* host);
// The installed host; throws std::logic_error("users: no host installed") when none is.
UsersHost& host();

} // namespace users
