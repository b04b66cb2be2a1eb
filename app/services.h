/*
 * What the app shell calls of modules that are built above it: the server
 * configuration, the logger, the analytics managers, the ad managers and
 * their configuration, the later operations of the core library (passcode
 * rule, automatic restore, exit work, reminder report) and the language
 * module. The shell declares them as one interface; the composition root
 * implements it and installs it before the start-up runs, so a call never
 * finds the operation missing.
 */
#pragma once

#include "platform/runtime/event.h"

#include <optional>
#include <string>

namespace app {

// The constants that `googleAnalytics.new` keeps for every hit.
struct AnalyticsSetup {
    std::string propertyId;
    int protocolVersion = 1;
    std::string host;
    std::string appName;
    std::string appVersion;
    std::string appId;
};

// What the shell asks of the modules above it. The composition root
// implements every operation in one class and installs it before the
// start-up runs; tests install a stub.
class ShellHost {
  public:
    virtual ~ShellHost() = default;

    // ---- Server configuration -------------------------------------------
    // Defaults, the cached copy, then the request to the app's server.
    virtual void load_plxconfig() = 0;

    // ---- Logger ----------------------------------------------------------
    virtual void startFileLogging() = 0;
    virtual void stopFileLogging() = 0;

    // ---- Analytics -------------------------------------------------------
    // `googleAnalytics.new`; installs core::services().googleAnalytics.
    virtual void googleAnalytics_new(const AnalyticsSetup& setup) = 0;
    // `firebaseAnalyticsManager.init` and `amplitudeManager.init`; they
    // install core::services().firebaseAnalyticsManager and .amplitudeManager.
    virtual void firebaseAnalyticsManager_init() = 0;
    virtual void amplitudeManager_init() = 0;
    // `plxAnalyticsManager:recordMAU()`.
    virtual void recordMAU() = 0;

    // ---- Dropbox ---------------------------------------------------------
    // Loads the Dropbox client as `dropbox` when the build switch
    // `canUseDropbox` is on, and gives the switch.
    virtual bool load_dropbox() = 0;

    // ---- Ads and partner services ----------------------------------------
    virtual void load_ironSourceManager() = 0;
    virtual void load_adManager() = 0;
    // The ad SDK managers of the run-time state step (ads, ads2, AdMob).
    virtual void init_ad_sdk_managers() = 0;
    // The cached ad configuration with its defaults and the full-screen
    // schedules.
    virtual void load_ad_configuration() = 0;
    // Ad listeners, web banner and banner operations.
    virtual void install_ad_listeners() = 0;
    // The ad configuration request with its companion requests (log status,
    // blog version, community address).
    virtual void checkadnetwork(bool fromResume) = 0;
    virtual void hideAds() = 0;
    virtual void showBannerAd() = 0;
    virtual void vungleManager_newSession() = 0;
    // The splash time of the ad configuration, in ms; nothing when unset.
    virtual std::optional<double> splashTime() = 0;
    // `premiumInterstitialNetwork` of the ad configuration, for the
    // "startup" event; null when unset.
    virtual platform::Json premiumInterstitialNetwork() = 0;
    // The partner reminder layer `derirManager`, loaded with the shared
    // modules; a live build connects to its service here.
    virtual void load_derirManager() = 0;

    // ---- Core library, later operations ------------------------------------
    // The passcode rule (core/passcode.h) on the shell's suspend time and
    // simulator switch.
    virtual bool shouldShowPasswordScreen(const std::string& sceneName) = 0;
    // The automatic restore from the app's server.
    virtual void loadautobackup() = 0;
    // The exit work on suspend (automatic backup upload, reminder planning).
    virtual void dowhenappexit() = 0;
    // The analytics event that tells which reminders are set.
    virtual void recordNotifications() = 0;

    // ---- Language module -------------------------------------------------
    // Creates the option lists empty.
    virtual void create_option_lists() = 0;
    virtual void setlg_en() = 0;
    virtual void setlocallanguage() = 0;

    // ---- Native views ------------------------------------------------------
    // Closes any open web pop-up.
    virtual void close_web_popups() = 0;
};

// The composition root installs its host at start; tests install a stub.
// Null takes the host away again.
void set_shell_host(ShellHost* host);
// Throws std::logic_error("app: no shell host installed") when none is.
ShellHost& shell_host();

} // namespace app
