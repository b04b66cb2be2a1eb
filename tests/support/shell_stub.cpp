/*
 * The tests' stand-in for the shell's host (see shell_stub.h).
 */
#include "support/shell_stub.h"

#include "ads/banner.h"
#include "ads/sdk_managers.h"
#include "ads/shell_link.h"
#include "app/director.h"
#include "app/startup.h"
#include "app/state.h"
#include "app/sysevents.h"
#include "core/db.h"
#include "core/passcode.h"
#include "l10n/languages.h"
#include "platform/device/profile.h"
#include "platform/native/webview.h"
#include "platform/runtime/runtime.h"
#include "platform/sdk/crash_reporters.h"
#include "platform/version.h"

namespace testsupport {

namespace {

// Calls a member that a test set, else does nothing.
template <typename Fn, typename... Args> void call_if_set(const Fn& fn, Args&&... args) {
    // An empty std::function throws std::bad_function_call when called, so the member is tested
    // first. The result is dropped, which is why the operations that return a value choose their
    // fallback with a conditional of their own.
    if (fn)
        fn(std::forward<Args>(args)...);
}

} // namespace

// The scene name plays no part in the answer. The run state is read anew at each call, so a test
// that changes suspendTime or isSimulator between two calls gets the rule's answer for the new
// values.
bool ShellStub::passcode_rule(const std::string&) {
    const app::RunState& run = app::state();
    return core::shouldShowPasswordScreen(run.suspendTime, run.isSimulator);
}

// Returns at once; the scene changes only when the runtime delivers the delayed event, so a test
// has to let that time pass. The passcode is read inside the callback, not here: one stored 20 ms
// after this call still leads to pelun-getpassword.
void ShellStub::restore_nothing() {
    platform::Runtime::get().perform_with_delay(50, [](const platform::Event&) {
        const bool passcode = !core::db_getvaluepref(0, "!pw!", "").empty();
        app::director().changeScene(passcode ? "pelun-getpassword" : "pelun");
    });
}

void ShellStub::load_plxconfig() {
    if (on.load_plxconfig)
        on.load_plxconfig();
    else
        app::breadcrumb("main load PLXC");
}
void ShellStub::startFileLogging() {
    call_if_set(on.startFileLogging);
}
void ShellStub::stopFileLogging() {
    call_if_set(on.stopFileLogging);
}
void ShellStub::googleAnalytics_new(const app::AnalyticsSetup& setup) {
    call_if_set(on.googleAnalytics_new, setup);
}
void ShellStub::firebaseAnalyticsManager_init() {
    call_if_set(on.firebaseAnalyticsManager_init);
}
void ShellStub::amplitudeManager_init() {
    call_if_set(on.amplitudeManager_init);
}
void ShellStub::recordMAU() {
    call_if_set(on.recordMAU);
}
bool ShellStub::load_dropbox() {
    return on.load_dropbox ? on.load_dropbox() : app::state().canUseDropbox;
}
void ShellStub::load_ironSourceManager() {
    call_if_set(on.load_ironSourceManager);
}
void ShellStub::load_adManager() {
    call_if_set(on.load_adManager);
}
void ShellStub::init_ad_sdk_managers() {
    call_if_set(on.init_ad_sdk_managers);
}
void ShellStub::load_ad_configuration() {
    call_if_set(on.load_ad_configuration);
}
void ShellStub::install_ad_listeners() {
    call_if_set(on.install_ad_listeners);
}
// fromResume reaches only a member that a test set; the fallback does the same for a start and a
// resume.
void ShellStub::checkadnetwork(bool fromResume) {
    if (on.checkadnetwork)
        on.checkadnetwork(fromResume);
    else
        app::run_companion_requests();
}
void ShellStub::hideAds() {
    call_if_set(on.hideAds);
}
void ShellStub::showBannerAd() {
    call_if_set(on.showBannerAd);
}
void ShellStub::vungleManager_newSession() {
    call_if_set(on.vungleManager_newSession);
}
std::optional<double> ShellStub::splashTime() {
    return on.splashTime ? on.splashTime() : std::nullopt;
}
platform::Json ShellStub::premiumInterstitialNetwork() {
    return on.premiumInterstitialNetwork ? on.premiumInterstitialNetwork() : platform::Json();
}
void ShellStub::load_derirManager() {
    call_if_set(on.load_derirManager);
}
bool ShellStub::shouldShowPasswordScreen(const std::string& sceneName) {
    return on.shouldShowPasswordScreen ? on.shouldShowPasswordScreen(sceneName) : passcode_rule(sceneName);
}
void ShellStub::loadautobackup() {
    if (on.loadautobackup)
        on.loadautobackup();
    else
        restore_nothing();
}
void ShellStub::dowhenappexit() {
    call_if_set(on.dowhenappexit);
}
void ShellStub::recordNotifications() {
    call_if_set(on.recordNotifications);
}
void ShellStub::create_option_lists() {
    call_if_set(on.create_option_lists);
}
void ShellStub::setlg_en() {
    call_if_set(on.setlg_en);
}
void ShellStub::setlocallanguage() {
    call_if_set(on.setlocallanguage);
}
void ShellStub::close_web_popups() {
    if (on.close_web_popups)
        on.close_web_popups();
    else
        platform::native::cancelWebPopup();
}

bool ConfigStub::hasShownPelunScene() {
    return on.hasShownPelunScene && on.hasShownPelunScene();
}

void ConfigStub::showTermsPopup() {
    call_if_set(on.showTermsPopup);
}

void ConfigStub::breadcrumb(const std::string& text) {
    if (on.breadcrumb)
        on.breadcrumb(text);
    else
        platform::sdk::bugsnag().leaveBreadcrumb(text);
}

void ConfigStub::install() {
    on = {};
    app::set_config_host(this);
}

// The template is assigned in place, so a reference obtained earlier from notf_options() stays
// valid and sees the fresh values.
void ShellLinkStub::install() {
    on = {};
    m_notf_options = core::default_notf_options();
    core::set_shell_link(this);
}

// Has to follow install(), which would clear the member again. The lookup runs at each call of
// device_language(), not here.
void ShellLinkStub::use_device_language() {
    on.device_language = [] { return l10n::device_language(); };
}

std::string ShellLinkStub::language_text(std::string_view key) {
    return on.language_text ? on.language_text(key) : std::string();
}

std::optional<double> ShellLinkStub::suspendTime() {
    return on.suspendTime ? on.suspendTime() : std::nullopt;
}

bool ShellLinkStub::isSimulator() {
    return on.isSimulator ? on.isSimulator() : platform::is_simulator();
}

bool ShellLinkStub::isDebug() {
    if (on.isDebug)
        return on.isDebug();
    // Asks the platform itself and not on.isSimulator, so a test that sets only that member leaves
    // this answer unchanged. The search is case-sensitive: off the simulator, "myapp-debug" counts
    // as a debug build and "MyApp Debug" does not.
    return platform::is_simulator() || platform::app_name().find("debug") != std::string::npos;
}

std::string ShellLinkStub::appversion() {
    if (on.appversion)
        return on.appversion();
    return platform::is_android() ? platform::app_version() : std::string(platform::application_version);
}

std::optional<bool> ShellLinkStub::use_mas() {
    return on.use_mas ? on.use_mas() : std::nullopt;
}

std::string ShellLinkStub::device_language() {
    return on.device_language ? on.device_language() : std::string("1");
}

std::optional<double> ShellLinkStub::consent_version() {
    return on.consent_version ? on.consent_version() : std::nullopt;
}

// Hands out the stub's own object, not a copy, so what a caller writes through the reference stays
// for later callers until install() puts the template back.
platform::NotificationOptions& ShellLinkStub::notf_options() {
    return m_notf_options;
}

// The function-local static is built at the first call. That lets the start-up initialiser in
// install_stub_hosts.cc use it before main, whatever order the source files' globals are
// initialised in.
ShellLinkStub& shell_link_stub() {
    static ShellLinkStub stub;
    return stub;
}

void OpeningPopupsStub::install() {
    on = {};
    calendar::set_opening_popups(this);
}

void OpeningPopupsStub::termsPopup_show() {
    if (on.termsPopup_show)
        on.termsPopup_show();
}

void OpeningPopupsStub::emailPopup_show() {
    if (on.emailPopup_show)
        on.emailPopup_show();
}

void OpeningPopupsStub::derirHookPopup_show(const std::string& kind) {
    if (on.derirHookPopup_show)
        on.derirHookPopup_show(kind);
}

// With no member set, leave is destroyed uncalled, so whatever the caller tied to leaving the
// pop-up does not run. A set member receives it by move and may call it at once with a scene name
// or keep it for later.
void OpeningPopupsStub::derirIntroductionPopup_show(std::function<void(const std::string& scene)> leave) {
    if (on.derirIntroductionPopup_show)
        on.derirIntroductionPopup_show(std::move(leave));
}

void OpeningPopupsStub::tagEngagement(const std::string& name, const std::string& value) {
    if (on.tagEngagement)
        on.tagEngagement(name, value);
}

OpeningPopupsStub& opening_popups_stub() {
    static OpeningPopupsStub stub;
    return stub;
}

ConfigStub& config_stub() {
    static ConfigStub stub;
    return stub;
}

ShellStub& shell_stub() {
    static ShellStub stub;
    return stub;
}

// Call it after install(), which clears these members again. Only the ad operations are assigned;
// the others keep what a test gave them. From then on checkadnetwork passes fromResume on and no
// longer takes its fallback.
void ShellStub::use_ad_subsystem() {
    auto& s = on;
    s.load_ironSourceManager = [] { ads::load_ironSourceManager(); };
    s.load_adManager = [] {};
    s.init_ad_sdk_managers = [] { ads::init_ad_sdk_managers(); };
    s.load_ad_configuration = [] { ads::load_ad_configuration(); };
    s.install_ad_listeners = [] {};
    s.checkadnetwork = [](bool fromResume) { ads::checkadnetwork_with_run_state(fromResume); };
    s.hideAds = [] { ads::hideAds(); };
    s.showBannerAd = [] { ads::showBannerAd(); };
    s.vungleManager_newSession = [] { ads::vungleManager().newSession(); };
    s.splashTime = [] { return ads::splashTime(); };
    s.premiumInterstitialNetwork = [] { return ads::premiumInterstitialNetwork(); };
}

// The host is passed as a bare pointer to this stub, so the stub has to outlive its use;
// shell_stub() meets that with a static object. Installing again also undoes use_ad_subsystem().
void ShellStub::install() {
    on = {};
    app::set_shell_host(this);
}

} // namespace testsupport
