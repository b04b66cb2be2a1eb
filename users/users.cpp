/*
 * Registration of the scenes of this folder, its settings and its host.
 */
#include "users/users.h"

#include "app/director.h"
#include "core/scenes.h"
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

// Scene changes name their target by these constants, so a scene must be registered here before a
// change to it can find its class; a new screen of this folder needs its own line.
void install() {
    app::register_scene<GetPasswordScene>(core::scenes::getpassword);
    app::register_scene<PasswordScene>(core::scenes::password);
    app::register_scene<PwEmailScene>(core::scenes::pwemail);
    app::register_scene<PrivacySettingsScene>(core::scenes::privacy_settings);
    app::register_scene<UserManagementScene>(core::scenes::usermanagement);
    app::register_scene<UserNameScene>(core::scenes::username);
    app::register_scene<UserDataScene>(core::scenes::userdata);
    app::register_scene<ShareStatsScene>(core::scenes::sharestats);
    app::register_scene<ShareStatsCambridgeScene>(core::scenes::sharestats_cambridgenew);
}

// Built on the first call and kept until the program ends. Callers share the one object, so a
// value set through the reference is seen by later readers.
UserSettings& settings() {
    static UserSettings s;
    return s;
}

namespace {
UsersHost* g_host = nullptr;
}

// The pointer is stored, not owned: the host must live as long as these screens may ask for it.
// Passing null uninstalls it, and host() throws from then on.
void set_host(UsersHost* host) {
    g_host = host;
}

UsersHost& host() {
    if (!g_host)
        throw std::logic_error("users: no host installed");
    return *g_host;
}

} // namespace users
