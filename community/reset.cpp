/*
 * The community's start state for tests (see reset.h).
 */
#include "community/reset.h"

#include "community/account_secrets.h"
#include "community/hooks.h"
#include "community/loginmanager.h"
#include "community/settings.h"

namespace community {

void reset_for_tests() {
    loginManager::reset();
    set_host(nullptr);
    forget_memory_key();
    reload_settings();
}

} // namespace community
