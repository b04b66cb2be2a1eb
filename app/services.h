/*
 * What the app shell calls of modules that are built elsewhere: the server
 * configuration, the logger, the analytics managers, the ad managers and
 * their configuration, the later operations of the core library (passcode
 * rule, automatic restore, exit work, reminder report) and the language
 * module. Each owner installs its operations here at start-up; a member that
 * is still empty is skipped, so the shell runs before every module exists.
 *
 * The few members with a stand-in behaviour say so below; the stand-ins
 * (see default_services()) keep the app usable until the owner's version
 * replaces them.
 */
#pragma once

#include "platform/runtime/event.h"

#include <functional>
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

struct ShellServices {
    // ---- Server configuration -------------------------------------------
    // Defaults, the cached copy, then the request to the app's server.
    std::function<void()> load_plxconfig;

    // ---- Logger ----------------------------------------------------------
    std::function<void()> startFileLogging;
    std::function<void()> stopFileLogging;
    // Receives the console output of release builds once file logging runs.
    std::function<void(const std::string&)> log;

    // ---- Analytics -------------------------------------------------------
    // `googleAnalytics.new`; installs core::services().googleAnalytics.
    std::function<void(const AnalyticsSetup&)> googleAnalytics_new;
    // `firebaseAnalyticsManager.init` and `amplitudeManager.init`; they
    // install core::services().firebaseAnalyticsManager and .amplitudeManager.
    std::function<void()> firebaseAnalyticsManager_init;
    std::function<void()> amplitudeManager_init;
    // `plxAnalyticsManager:recordMAU()`.
    std::function<void()> recordMAU;

    // ---- Dropbox ---------------------------------------------------------
    // Loads the Dropbox client as `dropbox` when the build switch
    // `canUseDropbox` is on, and gives the switch; off without it.
    std::function<bool()> load_dropbox;

    // ---- Ads and partner services ----------------------------------------
    std::function<void()> load_ironSourceManager;
    std::function<void()> load_adManager;
    // The ad SDK managers of the run-time state step (ads, ads2, AdMob).
    std::function<void()> init_ad_sdk_managers;
    // The cached ad configuration with its defaults and the full-screen
    // schedules; then the ad globals taken from it.
    std::function<void()> load_ad_configuration;
    std::function<void()> apply_ad_globals;
    // Ad listeners, web banner and banner operations.
    std::function<void()> install_ad_listeners;
    // The ad configuration request with its companion requests. Stand-in:
    // only the companion requests (log status, blog version, community
    // address) go out.
    std::function<void(bool fromResume)> checkadnetwork;
    std::function<void()> hideAds;
    std::function<void()> showBannerAd;
    std::function<void()> vungleManager_newSession;
    // The splash time of the ad configuration, in ms; nothing when unset.
    std::function<std::optional<double>()> splashTime;
    // `premiumInterstitialNetwork` of the ad configuration, for the
    // "startup" event; null when unset.
    std::function<platform::Json()> premiumInterstitialNetwork;
    // The partner reminder layer `derirManager`, loaded with the shared
    // modules; a live build connects to its service here.
    std::function<void()> load_derirManager;

    // ---- Core library, later operations ------------------------------------
    // The passcode rule: the core library's (core/passcode.h) on the
    // shell's suspend time and simulator switch, already in the stand-ins;
    // a test puts its own answer here.
    std::function<bool(const std::string& sceneName)> shouldShowPasswordScreen;
    // The automatic restore from the app's server. Stand-in: nothing to
    // restore; 50 ms later the lock screen when a passcode is set, else the
    // calendar.
    std::function<void()> loadautobackup;
    // The exit work on suspend (automatic backup upload, reminder planning).
    std::function<void()> dowhenappexit;
    // The analytics event that tells which reminders are set.
    std::function<void()> recordNotifications;

    // ---- Language module -------------------------------------------------
    // Creates the option lists empty.
    std::function<void()> create_option_lists;
    std::function<void()> setlg_en;
    std::function<void()> setlocallanguage;

    // ---- Native views ------------------------------------------------------
    // Closes any open web pop-up (the native web pop-up by default).
    std::function<void()> close_web_popups;
};

ShellServices& services();
// The shell's stand-ins only (the state of a fresh run, in tests).
ShellServices default_services();

// Calls a service when it is installed.
template <typename Fn, typename... Args> void call(const Fn& fn, Args&&... args) {
    if (fn)
        fn(std::forward<Args>(args)...);
}

} // namespace app
