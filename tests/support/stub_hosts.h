/*
 * The stand-ins that the tests install for what a lower library asks of the
 * layers above it, in place of the composition root's hosts. Every test
 * program starts with them installed (install_stub_hosts.cc); the
 * headless-app fixture installs fresh ones with each start and stop.
 *
 * A test changes one operation by setting its member, for example
 *     testsupport::shell_stub().hideAds = [&] { ++hidden; };
 * an operation whose member is empty does what the shell's stand-in does
 * (said at each member), mostly nothing.
 */
#pragma once

#include "app/services.h"

#include <functional>
#include <optional>
#include <string>

namespace testsupport {

class ShellStub final : public app::ShellHost {
  public:
    // The stand-ins that the empty members fall back on.
    // The core library's passcode rule on the run state's suspend time and
    // simulator switch, as the program asks it.
    static bool passcode_rule(const std::string& sceneName);
    // Nothing to restore: 50 ms later the lock screen when a passcode is
    // set, else the calendar.
    static void restore_nothing();

    // Empty: only the configuration's first breadcrumb.
    std::function<void()> load_plxconfig_fn;
    std::function<void()> startFileLogging_fn, stopFileLogging_fn;
    std::function<void(const app::AnalyticsSetup&)> googleAnalytics_new_fn;
    std::function<void()> firebaseAnalyticsManager_init_fn, amplitudeManager_init_fn, recordMAU_fn;
    // Empty: the run state's canUseDropbox stays as it is.
    std::function<bool()> load_dropbox_fn;
    std::function<void()> load_ironSourceManager_fn, load_adManager_fn, init_ad_sdk_managers_fn;
    std::function<void()> load_ad_configuration_fn, apply_ad_globals_fn, install_ad_listeners_fn;
    // Empty: only the companion requests go out.
    std::function<void(bool fromResume)> checkadnetwork_fn;
    std::function<void()> hideAds_fn, showBannerAd_fn, vungleManager_newSession_fn;
    // Empty: nothing (no splash time, a null network).
    std::function<std::optional<double>()> splashTime_fn;
    std::function<platform::Json()> premiumInterstitialNetwork_fn;
    std::function<void()> load_derirManager_fn;
    // Empty: passcode_rule.
    std::function<bool(const std::string& sceneName)> shouldShowPasswordScreen_fn;
    // Empty: restore_nothing.
    std::function<void()> loadautobackup_fn;
    std::function<void()> dowhenappexit_fn, recordNotifications_fn;
    std::function<void()> create_option_lists_fn, setlg_en_fn, setlocallanguage_fn;
    // Empty: the native web pop-up is closed.
    std::function<void()> close_web_popups_fn;

    void load_plxconfig() override;
    void startFileLogging() override;
    void stopFileLogging() override;
    void googleAnalytics_new(const app::AnalyticsSetup& setup) override;
    void firebaseAnalyticsManager_init() override;
    void amplitudeManager_init() override;
    void recordMAU() override;
    bool load_dropbox() override;
    void load_ironSourceManager() override;
    void load_adManager() override;
    void init_ad_sdk_managers() override;
    void load_ad_configuration() override;
    void apply_ad_globals() override;
    void install_ad_listeners() override;
    void checkadnetwork(bool fromResume) override;
    void hideAds() override;
    void showBannerAd() override;
    void vungleManager_newSession() override;
    std::optional<double> splashTime() override;
    platform::Json premiumInterstitialNetwork() override;
    void load_derirManager() override;
    bool shouldShowPasswordScreen(const std::string& sceneName) override;
    void loadautobackup() override;
    void dowhenappexit() override;
    void recordNotifications() override;
    void create_option_lists() override;
    void setlg_en() override;
    void setlocallanguage() override;
    void close_web_popups() override;
};

// The stub that install_stub_hosts() installed last.
ShellStub& shell_stub();

// Points the shell stub's ad operations at the ad subsystem, as the
// composition root does, for tests of the ads with the shell.
void route_shell_stub_ads();

// Installs fresh stubs (every member empty) in every library that asks a
// host of the layers above it.
void install_stub_hosts();

} // namespace testsupport
