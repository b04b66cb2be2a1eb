/*
 * The stub hosts of the tests (see host_stubs.h).
 */
#include "support/host_stubs.h"

#include "core/state.h"
#include "platform/sdk/crash_reporters.h"
#include "support/shell_stub.h"

namespace testsupport {

// Stands in for the hosts that the app's subsystems call, so that tests decide what those calls
// answer. Each call goes to the function a test has put into the stub's on member, and without one
// it falls back to a harmless default such as an empty string, false or no action. The ad stub
// asks a base host in between. install empties on and registers the stub with its subsystem, so a
// test sets its functions after install, not before. The accessors at the end keep one shared stub
// of each kind, and install_host_stubs renews them together.
void UsersHostStub::install() {
    on = {};
    users::set_host(this);
}

std::string UsersHostStub::getUserEmail() {
    // The check comes first because calling an empty std::function throws; the other stubs guard
    // their calls for the same reason.
    return on.getUserEmail ? on.getUserEmail() : std::string();
}

void LegacyHostStub::install() {
    on = {};
    legacy::set_host(this);
}

std::string LegacyHostStub::getUserID() {
    return on.getUserID ? on.getUserID() : std::string();
}

// Without a function from the test the value is dropped; the stub keeps no copy to read back.
void LegacyHostStub::set_statlistsearchdoit(int value) {
    if (on.set_statlistsearchdoit)
        on.set_statlistsearchdoit(value);
}

void CommunityHostStub::install() {
    on = {};
    community::set_host(this);
}

// The caller waits for an answer through callback, so each path passes it on or answers it.
void CommunityHostStub::termsPopupBackupCommunity_show(const std::string& kind,
                                                       std::function<void(bool)> callback, bool manage_ui) {
    if (on.termsPopupBackupCommunity_show) {
        // The callback is moved into the test's function, which from then on has the duty to
        // answer. The return keeps the default refusal below from running as well.
        on.termsPopupBackupCommunity_show(kind, std::move(callback), manage_ui);
        return;
    }
    // Without the consent pop-up no one can agree: the answer is no.
    if (callback)
        callback(false);
}

void CommunityHostStub::tagEngagement(const std::string& feature, const std::string& action) {
    if (on.tagEngagement)
        on.tagEngagement(feature, action);
}

void CommunityHostStub::emailPopup_hide() {
    if (on.emailPopup_hide)
        on.emailPopup_hide();
}

// The log line is the only trace of a restore that was asked for while no test function was set.
void CommunityHostStub::silent_forceload_restore() {
    if (on.silent_forceload_restore)
        on.silent_forceload_restore();
    else
        core::core_log("first start: no backup module for the restore");
}

void BackupScreensHostStub::install() {
    on = {};
    backup::screens::set_host(this);
}

// Works like the community stub's consent call, but also hands on the optional panel and logs the
// refusal. A test that wants consent given sets the function and calls answer(true) in it.
void BackupScreensHostStub::termsPopupBackupCommunity_show(const std::string& kind,
                                                           std::function<void(bool)> answer,
                                                           std::optional<backup::screens::ConsentPanel> rect,
                                                           bool manageUi) {
    if (on.termsPopupBackupCommunity_show) {
        on.termsPopupBackupCommunity_show(kind, std::move(answer), rect, manageUi);
        return;
    }
    // Without the consent pop-up the consent cannot be given, so whatever
    // needs it stays off.
    core::core_log("backup consent: no consent pop-up in this build; the consent stays refused");
    if (answer)
        answer(false);
}

// Short-circuits to false when no function is set, which fits a pop-up that is never shown by
// default.
bool BackupScreensHostStub::termsPopupBackupCommunity_isVisible() {
    return on.termsPopupBackupCommunity_isVisible && on.termsPopupBackupCommunity_isVisible();
}

void BackupScreensHostStub::tagEngagement(const std::string& feature, const std::string& action) {
    if (on.tagEngagement)
        on.tagEngagement(feature, action);
}

std::string BackupScreensHostStub::getUserEmail() {
    return on.getUserEmail ? on.getUserEmail() : std::string();
}

void BackupHostStub::install() {
    on = {};
    // This host is registered with core, unlike the backup screens' host above, so the two are set
    // and replaced independently.
    core::set_backup_host(this);
}

// Without a function the request is swallowed and the scene stays as it is; a test that expects a
// change must record or perform it here.
void BackupHostStub::gotoScene(const std::string& scene) {
    if (on.gotoScene)
        on.gotoScene(scene);
}

void BackupHostStub::setlocallanguage() {
    if (on.setlocallanguage)
        on.setlocallanguage();
}

void BackupHostStub::firststarttime_changed(const nlohmann::json& value) {
    if (on.firststarttime_changed)
        on.firststarttime_changed(value);
}

// Dropbox counts as unusable, and below as not connected, until a test says otherwise; the two
// answers are set separately.
bool BackupHostStub::canUseDropbox() {
    return on.canUseDropbox && on.canUseDropbox();
}

bool BackupHostStub::dropbox_connected() {
    return on.dropbox_connected && on.dropbox_connected();
}

void BackupHostStub::dropbox_autoupload() {
    if (on.dropbox_autoupload)
        on.dropbox_autoupload();
}

// mode is a view of the caller's text, so a test function that keeps it beyond the call must copy
// it into a string.
void BackupHostStub::dropbox_autorestore(std::string_view mode) {
    if (on.dropbox_autorestore)
        on.dropbox_autorestore(mode);
}

void AdHostStub::install() {
    on = {};
    // Cleared together with on, so a base host from an earlier test cannot answer; a test that
    // wants one sets it after install.
    base = nullptr;
    ads::set_host(this);
}

// Each call: the test's answer, else the base host's, else the answer
// without the service.
#define PELUN_AD_STUB_CALL(name, ...)                                                                        \
    if (on.name)                                                                                             \
        return on.name(__VA_ARGS__);                                                                         \
    if (base)                                                                                                \
        return base->name(__VA_ARGS__);

std::string AdHostStub::current_scene() {
    // With on.current_scene set, its result is returned at once; otherwise base->current_scene()
    // answers if there is a base, and only then is the empty string below reached. The macro uses
    // one name for both, so the member of on and the host's method must be called the same.
    PELUN_AD_STUB_CALL(current_scene)
    return {};
}

bool AdHostStub::termsPopupVisible() {
    PELUN_AD_STUB_CALL(termsPopupVisible)
    return false;
}

bool AdHostStub::termsPopupBackupCommunityVisible() {
    PELUN_AD_STUB_CALL(termsPopupBackupCommunityVisible)
    return false;
}

std::optional<double> AdHostStub::consent_version() {
    // The fallback is no value rather than 0, so callers can tell an unknown version from a real
    // number.
    PELUN_AD_STUB_CALL(consent_version)
    return std::nullopt;
}

void AdHostStub::breadcrumb(const std::string& text) {
    // Returning a void call is valid, so the macro also ends void methods early: the breadcrumb
    // goes to Bugsnag only when neither the test nor the base host took it.
    PELUN_AD_STUB_CALL(breadcrumb, text)
    platform::sdk::bugsnag().leaveBreadcrumb(text);
}

bool AdHostStub::isFromEU() {
    PELUN_AD_STUB_CALL(isFromEU)
    return false;
}

void AdHostStub::generateMASData(std::optional<double> latitude, std::optional<double> longitude) {
    // Nothing follows the macro, so without a test function or a base host the call has no effect.
    PELUN_AD_STUB_CALL(generateMASData, latitude, longitude)
}

void AdHostStub::small_server_calls() {
    PELUN_AD_STUB_CALL(small_server_calls)
}

void AdHostStub::recordLocationPermission(bool hasPermission, bool hasGPS){
    PELUN_AD_STUB_CALL(recordLocationPermission, hasPermission, hasGPS)}

std::string AdHostStub::text(const std::string& key, const std::string& fallback) {
    // The caller's own fallback text comes back unchanged when no one supplies a text for the key.
    PELUN_AD_STUB_CALL(text, key, fallback)
    return fallback;
}

std::string AdHostStub::fullscreenInfoURL() {
    PELUN_AD_STUB_CALL(fullscreenInfoURL)
    return {};
}

bool AdHostStub::splashHidden() {
    // Reads the live flag of the ad module instead of a fixed answer, so a test can change it
    // there without setting a function.
    PELUN_AD_STUB_CALL(splashHidden)
    return ads::globals().splashHidden;
}

bool AdHostStub::canOpenSettings() {
    PELUN_AD_STUB_CALL(canOpenSettings)
    return false;
}

void AdHostStub::openSettings() {
    PELUN_AD_STUB_CALL(openSettings)
}

void AdHostStub::tagEngagement(const std::string& name,
                               const std::string& value){PELUN_AD_STUB_CALL(tagEngagement, name, value)}

std::optional<double> AdHostStub::days_since_install() {
    PELUN_AD_STUB_CALL(days_since_install)
    return std::nullopt;
}

#undef PELUN_AD_STUB_CALL

// Built on first use and kept until the program ends, so the registered pointer stays valid
// between tests. Functions set in on also stay until the next install.
UsersHostStub& users_host() {
    static UsersHostStub stub;
    return stub;
}

LegacyHostStub& legacy_host() {
    static LegacyHostStub stub;
    return stub;
}

CommunityHostStub& community_host() {
    static CommunityHostStub stub;
    return stub;
}

BackupScreensHostStub& backup_screens_host() {
    static BackupScreensHostStub stub;
    return stub;
}

BackupHostStub& backup_host() {
    static BackupHostStub stub;
    return stub;
}

AdHostStub& ad_host() {
    static AdHostStub stub;
    return stub;
}

// Discards the functions tests have set in the stubs above, so it runs before a test adds its own;
// HeadlessApp::start calls it on every start, restarts included.
void install_host_stubs() {
    users_host().install();
    legacy_host().install();
    community_host().install();
    backup_screens_host().install();
    backup_host().install();
    opening_popups_stub().install();
    ad_host().install();
}

} // namespace testsupport
