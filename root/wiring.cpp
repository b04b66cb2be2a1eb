/*
 * Puts the modules of the app together: the shell calls the server
 * configuration, the logger, the analytics clients and the later operations
 * of the core library through its host (Shell below), and the core library reads
 * the shell's globals and the language texts through its own link (CoreLink
 * below). Both are installed here, once, before the start-up runs.
 */
#include "root/root.h"

#include "ads/banner.h"
#include "ads/globals.h"
#include "ads/sdk_managers.h"
#include "ads/shell_link.h"
#include "app/analytics.h"
#include "app/config.h"
#include "app/director.h"
#include "app/logger.h"
#include "app/services.h"
#include "app/state.h"
#include "backup/backup.h"
#include "backup/screens/dropbox_module.h"
#include "core/backup_transport.h"
#include "core/passcode.h"
#include "core/shell_link.h"
#include "core/status.h"
#include "l10n/languages.h"
#include "l10n/optionlists.h"
#include "legacy/legacy.h"
#include "platform/native/webview.h"
#include "platform/sdk/crash_reporters.h"
#include "reminders/derir_manager.h"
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

// What the server configuration asks of the shell and the consent pop-up.
class Config final : public ConfigHost {
  public:
    bool hasShownPelunScene() override { return state().hasShownPelunScene; }
    void showTermsPopup() override { users::termsPopup::show(); }
    void breadcrumb(const std::string& text) override { platform::sdk::bugsnag().leaveBreadcrumb(text); }
};

// What the shell asks of the modules above it, done by the modules of this
// build.
class Shell final : public ShellHost {
  public:
    void load_plxconfig() override { app::load_plxconfig(); }

    void startFileLogging() override {
        RunState& s = state();
        log_context() = LogContext{s.appversion, s.isDebug ? BuildKind::debug : BuildKind::release};
        if (console_route() != ConsoleRoute::platform_and_files)
            set_console_route(s.isDebug ? ConsoleRoute::platform : ConsoleRoute::silent);
        app::startFileLogging();
        route_console_to_log();
    }
    // Stopping file logging only hands unhandled errors back to the start-up
    // guard: the console output of a release build keeps going into the log
    // files, as the logger's switch says.
    void stopFileLogging() override { app::stopFileLogging(); }

    void googleAnalytics_new(const AnalyticsSetup& setup) override {
        GoogleAnalytics& ga = create_googleAnalytics(setup.propertyId, setup.protocolVersion, setup.host,
                                                     setup.appName, setup.appVersion, setup.appId);
        ga.first_start_time = [] { return nlohmann::json(state().firststarttime); };
    }
    void firebaseAnalyticsManager_init() override { firebaseAnalyticsManager().init(); }
    void amplitudeManager_init() override {
        amplitudeManager().init(state().isDebug ? BuildKind::debug : BuildKind::release);
    }
    void recordMAU() override {
        load_plxAnalyticsManager([] { return core::isFromEU(); }).recordMAU();
    }

    // The Dropbox client, only in a build whose switch is on; the automatic
    // backup and restore of the core library then go through it.
    bool load_dropbox() override {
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
    }

    // The ad subsystem's managers, configuration, request and banner.
    void load_ironSourceManager() override { ads::load_ironSourceManager(); }
    void load_adManager() override {}
    void init_ad_sdk_managers() override { ads::init_ad_sdk_managers(); }
    void load_ad_configuration() override { ads::load_ad_configuration(); }
    void install_ad_listeners() override {}
    void checkadnetwork(bool fromResume) override { ads::checkadnetwork_with_run_state(fromResume); }
    void hideAds() override { ads::hideAds(); }
    void showBannerAd() override { ads::showBannerAd(); }
    void vungleManager_newSession() override { ads::vungleManager().newSession(); }
    std::optional<double> splashTime() override { return ads::splashTime(); }
    platform::Json premiumInterstitialNetwork() override { return ads::premiumInterstitialNetwork(); }

    // The partner reminder layer: a fresh one for each run of the start-up.
    void load_derirManager() override {
        reminders::reset_popups();
        reminders::reset_derirManager();
        reminders::install_derirManager();
        reminders::derirManager().start();
    }

    // The core library's passcode rule, on the shell's suspend time and
    // simulator switch.
    bool shouldShowPasswordScreen(const std::string&) override {
        const RunState& run = state();
        return core::shouldShowPasswordScreen(run.suspendTime, run.isSimulator);
    }
    void loadautobackup() override { core::loadautobackup(); }
    void dowhenappexit() override { core::dowhenappexit(); }
    void recordNotifications() override { core::recordNotifications(); }

    void create_option_lists() override { l10n::option_lists() = l10n::OptionLists{}; }
    void setlg_en() override { l10n::setlg_en(); }
    void setlocallanguage() override { l10n::setlocallanguage(); }

    void close_web_popups() override { platform::native::cancelWebPopup(); }
};

// What the core library reads of the shell and the localisation: the
// language texts, the run state's globals and the server configuration.
class CoreLink final : public core::ShellLink {
  public:
    std::string language_text(std::string_view key) override { return l10n::lg(key); }
    std::optional<double> suspendTime() override { return state().suspendTime; }
    bool isSimulator() override { return state().isSimulator; }
    bool isDebug() override { return state().isDebug; }
    std::string appversion() override { return state().appversion; }
    std::optional<bool> use_mas() override { return plxconfig().use_mas; }
    std::string device_language() override { return l10n::device_language(); }
    std::optional<double> consent_version() override { return plxconfig().t_and_c.version; }
    platform::NotificationOptions& notf_options() override { return state().notf_options; }
};

} // namespace

// A new subsystem installs the hosts that others call here.
void install_services() {
    static Shell shell;
    set_shell_host(&shell);
    static Config config;
    set_config_host(&config);
    static CoreLink core_link;
    core::set_shell_link(&core_link);
    install_subsystem_hosts();

    // The full-screen ad scenes.
    ads::install_shell_services();
    backup::install();
}

} // namespace root
