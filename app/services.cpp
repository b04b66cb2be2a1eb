/*
 * The service table and the shell's stand-ins for operations that other
 * modules provide later.
 */
#include "app/services.h"

#include "app/director.h"
#include "app/state.h"
#include "app/sysevents.h"
#include "core/db.h"
#include "core/passcode.h"
#include "platform/native/webview.h"
#include "platform/runtime/runtime.h"

namespace app {

namespace {

bool passcode_set() {
    return !core::db_getvaluepref(0, "!pw!", "").empty();
}

// Without the backup transport there is nothing to restore; the restore's
// scene choice still follows.
void restore_nothing() {
    platform::Runtime::get().perform_with_delay(50, [](const platform::Event&) {
        director().changeScene(passcode_set() ? "pelun-getpassword" : "pelun");
    });
}

ShellServices& instance() {
    static ShellServices s = default_services();
    return s;
}

} // namespace

ShellServices default_services() {
    ShellServices s;
    s.checkadnetwork = [](bool) { run_companion_requests(); };
    // The core library's passcode rule, on the shell's suspend time and
    // simulator switch: the program and the tests ask the same rule.
    s.shouldShowPasswordScreen = [](const std::string&) {
        const RunState& run = state();
        return core::shouldShowPasswordScreen(run.suspendTime, run.isSimulator);
    };
    s.loadautobackup = restore_nothing;
    s.close_web_popups = [] { platform::native::cancelWebPopup(); };
    return s;
}

ShellServices& services() {
    return instance();
}

} // namespace app
