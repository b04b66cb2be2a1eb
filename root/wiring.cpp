/*
 * Puts the modules of the app together: the shell calls the server
 * configuration, the logger, the analytics clients and the later operations
 * of the core library through its service table, and the core library reads
 * the shell's globals and the language texts through its own link. Both are
 * filled here, once, before the start-up runs.
 */
#include "root/root.h"

#include "ads/globals.h"
#include "ads/shell_link.h"
#include "app/analytics.h"
#include "app/config.h"
#include "app/director.h"
#include "app/logger.h"
#include "app/services.h"
#include "app/state.h"
#include "backup/backup.h"
#include "calendar/opening.h"
#include "community/firststart_old.h"
#include "core/backup_transport.h"
#include "core/passcode.h"
#include "core/shell_link.h"
#include "core/status.h"
#include "l10n/languages.h"
#include "users/termspopup.h"
#include "users/termspopup_backupcommunity.h"

namespace root {

using namespace app;

namespace {

// Release builds write their console output into the log files once file
// logging has run.
void route_console_to_log() {
    RunState& s = state();
    if (s.isDebug)
        return;
    s.print = [](const std::string& line) { console_print({line}); };
    s.dprnt = s.print;
}

} // namespace

// A new subsystem fills the hooks that others call here.
void install_services() {
    ShellServices& sv = services();

    sv.load_plxconfig = [] {
        PlxConfigHooks hooks;
        hooks.hasShownPelunScene = [] { return state().hasShownPelunScene; };
        hooks.showTermsPopup = [] { users::termsPopup::show(); };
        load_plxconfig(hooks);
    };

    sv.startFileLogging = [] {
        RunState& s = state();
        log_context() = LogContext{s.appversion, s.isDebug ? BuildKind::debug : BuildKind::release};
        if (console_route() != ConsoleRoute::platform_and_files)
            set_console_route(s.isDebug ? ConsoleRoute::platform : ConsoleRoute::silent);
        startFileLogging();
        route_console_to_log();
    };
    // Stopping file logging only hands unhandled errors back to the start-up
    // guard: the console output of a release build keeps going into the log
    // files, as the logger's switch says.
    sv.stopFileLogging = [] { stopFileLogging(); };

    sv.googleAnalytics_new = [](const AnalyticsSetup& setup) {
        GoogleAnalytics& ga = create_googleAnalytics(setup.propertyId, setup.protocolVersion, setup.host,
                                                     setup.appName, setup.appVersion, setup.appId);
        ga.first_start_time = [] { return nlohmann::json(state().firststarttime); };
    };
    sv.firebaseAnalyticsManager_init = [] { firebaseAnalyticsManager().init(); };
    sv.amplitudeManager_init = [] {
        amplitudeManager().init(state().isDebug ? BuildKind::debug : BuildKind::release);
    };
    sv.recordMAU = [] { load_plxAnalyticsManager([] { return core::isFromEU(); }).recordMAU(); };

    sv.shouldShowPasswordScreen = [](const std::string& scene) {
        return core::shouldShowPasswordScreen(scene);
    };
    sv.recordNotifications = [] { core::recordNotifications(); };

    // The ad subsystem fills its part of the table itself; the managers
    // derive their consent flag from the server configuration's version.
    ads::install_shell_services();
    ads::hooks().consent_version = []() -> std::optional<double> { return plxconfig().t_and_c.version; };
    // The consent pop-ups: the calendar asks for the consent when it is
    // outdated, and the banner waits while either pop-up shows.
    calendar::opening_popups().termsPopup_show = [] { users::termsPopup::show(); };
    ads::hooks().termsPopupVisible = [] { return users::termsPopup::isVisible(); };
    ads::hooks().termsPopupBackupCommunityVisible = [] {
        return users::termsPopupBackupCommunity::isVisible();
    };
    // The information page that the calendar lays over itself.
    ads::hooks().fullscreenInfoURL = [] { return plxconfig().fullscreenInfoURL; };

    backup::install();
    core::BackupHooks& bh = core::backup_hooks();
    bh.gotoScene = [](const std::string& scene) { director().changeScene(scene); };
    bh.setlocallanguage = [] { l10n::setlocallanguage(); };
    bh.firststarttime_changed = [](const nlohmann::json& value) {
        if (value.is_number())
            state().firststarttime = value.get<double>();
    };
    sv.loadautobackup = [] { core::loadautobackup(); };
    // The older first-start flow restores the newest server backup silently.
    community::onboarding_hooks().silent_forceload_restore = [] {
        core::backup_globals().withoutalertswz = 1;
        core::downloadfilepelun("forceload");
    };
    sv.dowhenappexit = [] { core::dowhenappexit(); };

    core::ShellLink& link = core::shell_link();
    link.language_text = [](std::string_view key) { return l10n::lg(key); };
    link.suspendTime = [] { return state().suspendTime; };
    link.isSimulator = [] { return state().isSimulator; };
    link.isDebug = [] { return state().isDebug; };
    link.appversion = [] { return state().appversion; };
    link.use_mas = []() -> std::optional<bool> { return plxconfig().use_mas; };
    link.consent_version = []() -> std::optional<double> { return plxconfig().t_and_c.version; };
    link.notf_options = &state().notf_options;
}

} // namespace root
