/*
 * The core library's start state for tests (see reset.h).
 */
#include "core/reset.h"

#include "core/backup_transport.h"
#include "core/db.h"
#include "core/services.h"
#include "core/shell_link.h"
#include "core/state.h"
#include "core/theme.h"

namespace core {

void reset_for_tests() {
    store() = Store{};
    prefs() = Prefs{};
    globals() = CoreGlobals{};
    theme() = ThemeColours{};
    services() = Services{};
    set_shell_link(nullptr);
    reset_backup_transport();
    set_backup_host(nullptr);
    set_backup_file_module(nullptr);
}

} // namespace core
