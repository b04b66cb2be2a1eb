/*
 * The app shell's start state for tests (see reset.h).
 */
#include "app/reset.h"

#include "app/analytics.h"
#include "app/config.h"
#include "app/logger.h"
#include "app/services.h"
#include "app/startup.h"

namespace app {

void reset_for_tests() {
    reset_app();
    set_shell_host(nullptr);
    set_config_host(nullptr);
    reset_plxconfig();
    reset_logging();
    reset_analytics_clients();
}

} // namespace app
