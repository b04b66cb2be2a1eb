/*
 * Puts the modules of the app together: the shell calls the server
 * configuration, the logger, the analytics clients and the later operations
 * of the core library through its service table, and the core library reads
 * the shell's globals and the language texts through its own link. Both are
 * filled here, once, before the start-up runs.
 */
#include "root/root.h"

#include "ads/shell_link.h"
#include "app/analytics.h"
#include "app/config.h"
#include "app/director.h"
#include "app/logger.h"
#include "app/services.h"
#include "app/state.h"
#include "backup/backup.h"
#include "backup/screens/dropbox_module.h"
#include "backup/screens/email_popup.h"
#include "calendar/opening.h"
#include "core/backup_transport.h"
#include "core/passcode.h"
#include "core/shell_link.h"
#include "core/status.h"
#include "l10n/languages.h"
#include "reminders/derir_hookpopup.h"
#include "reminders/derir_manager.h"
#include "reminders/derir_valueintroductionpopup.h"
#include "reminders/reminders.h"
#include "users/termspopup.h"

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
    install_subsystem_hosts();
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

    sv.recordNotifications = [] { core::recordNotifications(); };

    // The ad subsystem fills its part of the table itself.
    ads::install_shell_services();
    // The consent pop-up: the calendar asks for the consent when it is
    // outdated.
    calendar::opening_popups().termsPopup_show = [] { users::termsPopup::show(); };

    backup::install();
    sv.loadautobackup = [] { core::loadautobackup(); };
    // The Dropbox client, only in a build whose switch is on; the automatic
    // backup and restore of the core library then go through it.
    sv.load_dropbox = [] {
        backup::screens::reset_dropbox_globals();
        backup::screens::reload_dropbox_settings();
        const bool on = backup::screens::dropbox_settings().canUseDropbox;
        use_dropbox_for_backup(on);
        if (!on) {
            backup::screens::unload_dropbox();
            return false;
        }
        backup::screens::load_dropbox();
        return true;
    };
    sv.dowhenappexit = [] { core::dowhenappexit(); };
    // The calendar's last start-up offer is the e-mail sign-up; the pop-up
    // decides itself whether it is due.
    calendar::opening_popups().emailPopup_show = [] {
        backup::screens::emailPopup::show(backup::screens::emailPopup::Force::no);
    };

    // The partner reminder layer: a fresh one for each run of the start-up,
    // the core library's planner and the calendar asking it, and the
    // pop-ups and tags of the calendar's opening chain and the location
    // pop-up going to it.
    sv.load_derirManager = [] {
        reminders::reset_popups();
        reminders::reset_derirManager();
        reminders::install_derirManager();
        reminders::derirManager().start();
    };
    calendar::OpeningPopups& popups = calendar::opening_popups();
    popups.derirHookPopup_show = [](const std::string& kind) { reminders::derirHookPopup::show(kind); };
    popups.derirIntroductionPopup_show = [](std::function<void(const std::string&)> leave) {
        reminders::derirValueIntroductionPopup::show(std::move(leave));
    };
    popups.tagEngagement = [](const std::string& feature, const std::string& action) {
        reminders::derirManager().tagEngagement(feature, action);
    };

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
