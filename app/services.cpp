/*
 * The service table and the shell's stand-ins for operations that other
 * modules provide later.
 */
#include "app/services.h"

#include "app/director.h"
#include "app/state.h"
#include "app/sysevents.h"
#include "core/dates.h"
#include "core/db.h"
#include "platform/native/webview.h"
#include "platform/runtime/runtime.h"

#include <cmath>

namespace app {

namespace {

bool passcode_set() {
    return !core::db_getvaluepref(0, "!pw!", "").empty();
}

// The passcode rule: a passcode is set, and the app has not been suspended
// in this run or was away for at least the threshold.
bool passcode_rule(const std::string&) {
    if (!passcode_set())
        return false;
    const RunState& s = state();
    if (!s.suspendTime)
        return true;
    const double threshold = s.isSimulator ? 5 : 60;
    return std::floor(core::now_seconds() - *s.suspendTime) >= threshold;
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
    s.shouldShowPasswordScreen = passcode_rule;
    s.loadautobackup = restore_nothing;
    s.close_web_popups = [] { platform::native::cancelWebPopup(); };
    return s;
}

ShellServices& services() {
    return instance();
}

} // namespace app
