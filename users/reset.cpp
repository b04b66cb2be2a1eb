/*
 * The start state of this folder's library for tests (see reset.h).
 */
#include "users/reset.h"

#include "users/passcode_wait.h"
#include "users/termspopup.h"
#include "users/termspopup_backupcommunity.h"
#include "users/touchidmanager.h"
#include "users/users.h"

namespace users {

void reset_for_tests() {
    settings() = UserSettings{};
    set_host(nullptr);
    termsPopup::reset();
    termsPopupBackupCommunity::reset();
    touchIDManager::reset();
    passcode_wait::forget_run();
}

} // namespace users
