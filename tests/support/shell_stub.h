/*
 * The stand-ins that the tests install for what the shell and its server
 * configuration ask of the modules above them, in place of the composition
 * root's hosts, for what the core library reads of the shell, and for the
 * pop-ups that the calendars open. Every test program starts with them
 * installed (install_stub_hosts.cc), benchmarks included; the headless-app
 * fixture installs them afresh with each start, and the fixtures that
 * reset the core library install its link stub again.
 *
 * A test changes one operation by setting its `on` member, for example
 *     testsupport::shell_stub().on.hideAds = [&] { ++hidden; };
 * an operation whose member is empty does what the shell's stand-in does
 * (said at each member), mostly nothing.
 */
#pragma once

#include "app/config.h"
#include "app/services.h"
#include "calendar/opening.h"
#include "core/shell_link.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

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

    // What the test wants in place of the stand-in, by operation.
    struct {
        // Empty: only the configuration's first breadcrumb.
        std::function<void()> load_plxconfig;
        std::function<void()> startFileLogging, stopFileLogging;
        std::function<void(const app::AnalyticsSetup&)> googleAnalytics_new;
        std::function<void()> firebaseAnalyticsManager_init, amplitudeManager_init, recordMAU;
        // Empty: the run state's canUseDropbox stays as it is.
        std::function<bool()> load_dropbox;
        std::function<void()> load_ironSourceManager, load_adManager, init_ad_sdk_managers;
        std::function<void()> load_ad_configuration, install_ad_listeners;
        // Empty: only the companion requests go out.
        std::function<void(bool fromResume)> checkadnetwork;
        std::function<void()> hideAds, showBannerAd, vungleManager_newSession;
        // Empty: nothing (no splash time, a null network).
        std::function<std::optional<double>()> splashTime;
        std::function<platform::Json()> premiumInterstitialNetwork;
        std::function<void()> load_derirManager;
        // Empty: passcode_rule.
        std::function<bool(const std::string& sceneName)> shouldShowPasswordScreen;
        // Empty: restore_nothing.
        std::function<void()> loadautobackup;
        std::function<void()> dowhenappexit, recordNotifications;
        std::function<void()> create_option_lists, setlg_en, setlocallanguage;
        // Empty: the native web pop-up is closed.
        std::function<void()> close_web_popups;
    } on;

    // Empties `on` and installs this stub as the shell's host.
    void install();
    // Points the ad operations at the ad subsystem, as the composition root
    // does, for tests of the ads with the shell.
    void use_ad_subsystem();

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

// The stand-in for what the server configuration asks of the shell.
class ConfigStub final : public app::ConfigHost {
  public:
    struct {
        // Empty: not shown (so no consent pop-up).
        std::function<bool()> hasShownPelunScene;
        std::function<void()> showTermsPopup;
        // Empty: the crash reporter's, as the app leaves them.
        std::function<void(const std::string&)> breadcrumb;
    } on;

    // Empties `on` and installs this stub as the configuration's host.
    void install();

    bool hasShownPelunScene() override;
    void showTermsPopup() override;
    void breadcrumb(const std::string& text) override;
};

// The stand-in for what the core library reads of the shell and the
// localisation. An empty member answers as the core library does without
// the shell: no text, no suspend yet, the platform's simulator switch, the
// start-up's debug rule (the simulator, or an application name containing
// "debug"), the platform's version, no survey switch, English as the device
// language and no consent version. The notification template is the stub's
// own, the start-up's template when installed.
class ShellLinkStub final : public core::ShellLink {
  public:
    struct {
        std::function<std::string(std::string_view key)> language_text;
        std::function<std::optional<double>()> suspendTime;
        std::function<bool()> isSimulator, isDebug;
        std::function<std::string()> appversion;
        std::function<std::optional<bool>()> use_mas;
        std::function<std::string()> device_language;
        std::function<std::optional<double>()> consent_version;
    } on;

    // Empties `on`, puts the template back and installs this stub as the
    // core library's link.
    void install();
    // Takes the device language from the localisation, as the composition
    // root does.
    void use_device_language();

    std::string language_text(std::string_view key) override;
    std::optional<double> suspendTime() override;
    bool isSimulator() override;
    bool isDebug() override;
    std::string appversion() override;
    std::optional<bool> use_mas() override;
    std::string device_language() override;
    std::optional<double> consent_version() override;
    platform::NotificationOptions& notf_options() override;

  private:
    platform::NotificationOptions m_notf_options = core::default_notf_options();
};

// The calendars' opening pop-ups: none shows, nothing is tagged.
class OpeningPopupsStub final : public calendar::OpeningPopups {
  public:
    struct {
        std::function<void()> termsPopup_show;
        std::function<void()> emailPopup_show;
        std::function<void(const std::string& kind)> derirHookPopup_show;
        std::function<void(std::function<void(const std::string& scene)> leave)> derirIntroductionPopup_show;
        std::function<void(const std::string& name, const std::string& value)> tagEngagement;
    } on;
    // Empties `on` and installs this stub as the calendar's pop-ups.
    void install();
    void termsPopup_show() override;
    void emailPopup_show() override;
    void derirHookPopup_show(const std::string& kind) override;
    void derirIntroductionPopup_show(std::function<void(const std::string& scene)> leave) override;
    void tagEngagement(const std::string& name, const std::string& value) override;
};

// The one shell stub, the one configuration stub, the one link stub and the
// one stub of the calendars' opening pop-ups.
ShellStub& shell_stub();
ConfigStub& config_stub();
ShellLinkStub& shell_link_stub();
OpeningPopupsStub& opening_popups_stub();

} // namespace testsupport
