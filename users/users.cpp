/*
 * Registration of the scenes of this folder, its settings and its host.
 */
#include "users/users.h"

#include "app/director.h"
#include "users/getpassword.h"
#include "users/passcode_wait.h"
#include "users/password.h"
#include "users/privacy_settings.h"
#include "users/pwemail.h"
#include "users/sharestats.h"
#include "users/sharestats_cambridgenew.h"
#include "users/userdata.h"
#include "users/usermanagement.h"
#include "users/username.h"

#include <stdexcept>

namespace users {

void install() {
    app::register_scene<GetPasswordScene>("pelun-getpassword");
    app::register_scene<PasswordScene>("pelun-password");
    app::register_scene<PwEmailScene>("pelun-pwemail");
    app::register_scene<PrivacySettingsScene>("pelun-privacy-settings");
    app::register_scene<UserManagementScene>("pelun-usermanagement");
    app::register_scene<UserNameScene>("pelun-username");
    app::register_scene<UserDataScene>("pelun-userdata");
    app::register_scene<ShareStatsScene>("pelun-sharestats");
    app::register_scene<ShareStatsCambridgeScene>("pelun-sharestats-cambridgenew");
}

UserSettings& settings() {
    static UserSettings s;
    return s;
}

namespace {
UsersHost* g_host = nullptr;
}

void set_host(UsersHost* host) {
    g_host = host;
}

UsersHost& host() {
    if (!g_host)
        throw std::logic_error("users: no host installed");
    return *g_host;
}

} // namespace users
