/*
 * The tests' stand-in hosts (see stub_hosts.h).
 */
#include "support/stub_hosts.h"

#include "ads/banner.h"
#include "ads/sdk_managers.h"
#include "ads/shell_link.h"
#include "app/director.h"
#include "app/startup.h"
#include "app/state.h"
#include "app/sysevents.h"
#include "core/db.h"
#include "core/passcode.h"
#include "platform/native/webview.h"
#include "platform/runtime/runtime.h"

namespace testsupport {

namespace {

// Calls a member that a test set, else does nothing.
template <typename Fn, typename... Args> void call_if_set(const Fn& fn, Args&&... args) {
    // Arguments are forwarded only when a member is set, so with an empty one nothing is moved
    // from.
    if (fn)
        fn(std::forward<Args>(args)...);
}

// The functions below share this one object. It is built at the first call, so it can be used from
// a global's initialiser in another source file.
ShellStub& the_shell_stub() {
    static ShellStub stub;
    return stub;
}

} // namespace

// The scene name is ignored: each scene gets the same answer, from the run state as it stands at
// the call. A test that needs different answers by scene sets shouldShowPasswordScreen_fn, which
// does receive the name.
bool ShellStub::passcode_rule(const std::string&) {
    const app::RunState& run = app::state();
    return core::shouldShowPasswordScreen(run.suspendTime, run.isSimulator);
}

// Only schedules the change; the caller goes on in the old scene until the runtime has delivered
// the event. The preference is checked at that moment: a value of "1234" leads to
// pelun-getpassword, an empty one to pelun.
void ShellStub::restore_nothing() {
    platform::Runtime::get().perform_with_delay(50, [](const platform::Event&) {
        const bool passcode = !core::db_getvaluepref(0, "!pw!", "").empty();
        app::director().changeScene(passcode ? "pelun-getpassword" : "pelun");
    });
}

void ShellStub::load_plxconfig() {
    if (load_plxconfig_fn)
        load_plxconfig_fn();
    else
        app::breadcrumb("main load PLXC");
}
void ShellStub::startFileLogging() {
    call_if_set(startFileLogging_fn);
}
void ShellStub::stopFileLogging() {
    call_if_set(stopFileLogging_fn);
}
void ShellStub::googleAnalytics_new(const app::AnalyticsSetup& setup) {
    call_if_set(googleAnalytics_new_fn, setup);
}
void ShellStub::firebaseAnalyticsManager_init() {
    call_if_set(firebaseAnalyticsManager_init_fn);
}
void ShellStub::amplitudeManager_init() {
    call_if_set(amplitudeManager_init_fn);
}
void ShellStub::recordMAU() {
    call_if_set(recordMAU_fn);
}
// The fallback returns the current flag, so a caller that stores the result back leaves the run
// state as it was.
bool ShellStub::load_dropbox() {
    return load_dropbox_fn ? load_dropbox_fn() : app::state().canUseDropbox;
}
void ShellStub::load_ironSourceManager() {
    call_if_set(load_ironSourceManager_fn);
}
void ShellStub::load_adManager() {
    call_if_set(load_adManager_fn);
}
void ShellStub::init_ad_sdk_managers() {
    call_if_set(init_ad_sdk_managers_fn);
}
void ShellStub::load_ad_configuration() {
    call_if_set(load_ad_configuration_fn);
}
void ShellStub::apply_ad_globals() {
    call_if_set(apply_ad_globals_fn);
}
void ShellStub::install_ad_listeners() {
    call_if_set(install_ad_listeners_fn);
}
void ShellStub::checkadnetwork(bool fromResume) {
    if (checkadnetwork_fn)
        checkadnetwork_fn(fromResume);
    else
        app::run_companion_requests();
}
void ShellStub::hideAds() {
    call_if_set(hideAds_fn);
}
void ShellStub::showBannerAd() {
    call_if_set(showBannerAd_fn);
}
void ShellStub::vungleManager_newSession() {
    call_if_set(vungleManager_newSession_fn);
}
// An empty optional, not 0, stands for no splash time, so callers can tell the two apart.
std::optional<double> ShellStub::splashTime() {
    return splashTime_fn ? splashTime_fn() : std::nullopt;
}
platform::Json ShellStub::premiumInterstitialNetwork() {
    return premiumInterstitialNetwork_fn ? premiumInterstitialNetwork_fn() : platform::Json();
}
void ShellStub::load_derirManager() {
    call_if_set(load_derirManager_fn);
}
bool ShellStub::shouldShowPasswordScreen(const std::string& sceneName) {
    return shouldShowPasswordScreen_fn ? shouldShowPasswordScreen_fn(sceneName) : passcode_rule(sceneName);
}
// A member set here also takes over the move to the next scene, because restore_nothing and its
// delayed change are then skipped.
void ShellStub::loadautobackup() {
    if (loadautobackup_fn)
        loadautobackup_fn();
    else
        restore_nothing();
}
void ShellStub::dowhenappexit() {
    call_if_set(dowhenappexit_fn);
}
void ShellStub::recordNotifications() {
    call_if_set(recordNotifications_fn);
}
void ShellStub::create_option_lists() {
    call_if_set(create_option_lists_fn);
}
void ShellStub::setlg_en() {
    call_if_set(setlg_en_fn);
}
void ShellStub::setlocallanguage() {
    call_if_set(setlocallanguage_fn);
}
void ShellStub::close_web_popups() {
    if (close_web_popups_fn)
        close_web_popups_fn();
    else
        platform::native::cancelWebPopup();
}

ShellStub& shell_stub() {
    return the_shell_stub();
}

// Has to follow install_stub_hosts(), which replaces the stub's members. It changes only the ad
// operations and does not install the host itself.
void route_shell_stub_ads() {
    ShellStub& s = the_shell_stub();
    s.load_ironSourceManager_fn = [] { ads::load_ironSourceManager(); };
    s.load_adManager_fn = [] {};
    s.init_ad_sdk_managers_fn = [] { ads::init_ad_sdk_managers(); };
    s.load_ad_configuration_fn = [] { ads::load_ad_configuration(); };
    s.apply_ad_globals_fn = [] { ads::apply_ad_globals(); };
    s.install_ad_listeners_fn = [] {};
    s.checkadnetwork_fn = [](bool fromResume) { ads::checkadnetwork_with_run_state(fromResume); };
    s.hideAds_fn = [] { ads::hideAds(); };
    s.showBannerAd_fn = [] { ads::showBannerAd(); };
    s.vungleManager_newSession_fn = [] { ads::vungleManager().newSession(); };
    s.splashTime_fn = [] { return ads::splashTime(); };
    s.premiumInterstitialNetwork_fn = [] { return ads::premiumInterstitialNetwork(); };
}

void install_stub_hosts() {
    // A fresh stub is assigned into the existing object, so its address stays the same and
    // references from shell_stub() remain valid, while the callbacks of an earlier test, the ad
    // routing included, are dropped.
    the_shell_stub() = ShellStub{};
    app::set_shell_host(&the_shell_stub());
}

} // namespace testsupport
