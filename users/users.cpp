/*
 * Registration of the scenes of this folder, its settings and its hooks.
 */
#include "users/users.h"

#include "app/director.h"
#include "users/getpassword.h"
#include "users/password.h"
#include "users/privacy_settings.h"
#include "users/pwemail.h"
#include "users/termspopup.h"
#include "users/termspopup_backupcommunity.h"
#include "users/touchidmanager.h"

namespace users {

void install() {
    app::register_scene<GetPasswordScene>("pelun-getpassword");
    app::register_scene<PasswordScene>("pelun-password");
    app::register_scene<PwEmailScene>("pelun-pwemail");
    app::register_scene<PrivacySettingsScene>("pelun-privacy-settings");
}

UserSettings& settings() {
    static UserSettings s;
    return s;
}

UserHooks& hooks() {
    static UserHooks h;
    return h;
}

std::string community_email() {
    return hooks().getUserEmail ? hooks().getUserEmail() : std::string();
}

void reset() {
    settings() = UserSettings{};
    hooks() = UserHooks{};
    termsPopup::reset();
    termsPopupBackupCommunity::reset();
    touchIDManager::reset();
}

} // namespace users
