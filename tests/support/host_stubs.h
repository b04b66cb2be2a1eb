/*
 * Stand-ins for the hosts that the composition root installs in the app:
 * one stub per interface, answering as a build without the service would
 * (no consent is given, nothing is reported, no one is signed in). A test
 * that needs an answer sets the stub's `on` member of that call.
 *
 * The headless app installs fresh stubs at every start; a fixture that
 * resets a library after that (which removes its host) installs that
 * library's stub again with its install().
 */
#pragma once

#include "ads/globals.h"
#include "backup/screens/screens.h"
#include "community/hooks.h"
#include "core/backup_transport.h"
#include "legacy/legacy.h"
#include "users/users.h"

#include <functional>
#include <optional>
#include <string>

namespace testsupport {

class UsersHostStub final : public users::UsersHost {
  public:
    struct {
        std::function<std::string()> getUserEmail;
    } on;
    // Empties `on` and installs this stub as its library's host.
    void install();
    std::string getUserEmail() override;
};

class LegacyHostStub final : public legacy::LegacyHost {
  public:
    struct {
        std::function<std::string()> getUserID;
        std::function<void(int)> set_statlistsearchdoit;
    } on;
    // Empties `on` and installs this stub as its library's host.
    void install();
    std::string getUserID() override;
    void set_statlistsearchdoit(int value) override;
};

class CommunityHostStub final : public community::CommunityHost {
  public:
    struct {
        std::function<void(const std::string& kind, std::function<void(bool)> callback, bool manage_ui)>
            termsPopupBackupCommunity_show;
        std::function<void(const std::string& feature, const std::string& action)> tagEngagement;
        std::function<void()> emailPopup_hide;
        std::function<void()> silent_forceload_restore;
    } on;
    // Empties `on` and installs this stub as its library's host.
    void install();
    void termsPopupBackupCommunity_show(const std::string& kind, std::function<void(bool)> callback,
                                        bool manage_ui) override;
    void tagEngagement(const std::string& feature, const std::string& action) override;
    void emailPopup_hide() override;
    void silent_forceload_restore() override;
};

class BackupScreensHostStub final : public backup::screens::ScreensHost {
  public:
    struct {
        std::function<void(const std::string& kind, std::function<void(bool)> answer,
                           std::optional<backup::screens::ConsentPanel> rect, bool manageUi)>
            termsPopupBackupCommunity_show;
        std::function<bool()> termsPopupBackupCommunity_isVisible;
        std::function<void(const std::string& feature, const std::string& action)> tagEngagement;
        std::function<std::string()> getUserEmail;
    } on;
    // Empties `on` and installs this stub as its library's host.
    void install();
    void termsPopupBackupCommunity_show(const std::string& kind, std::function<void(bool)> answer,
                                        std::optional<backup::screens::ConsentPanel> rect,
                                        bool manageUi) override;
    bool termsPopupBackupCommunity_isVisible() override;
    void tagEngagement(const std::string& feature, const std::string& action) override;
    std::string getUserEmail() override;
};

class BackupHostStub final : public core::BackupHost {
  public:
    struct {
        std::function<void(const std::string& scene)> gotoScene;
        std::function<void()> setlocallanguage;
        std::function<void(const nlohmann::json& value)> firststarttime_changed;
        std::function<bool()> canUseDropbox;
        std::function<bool()> dropbox_connected;
        std::function<void()> dropbox_autoupload;
        std::function<void(std::string_view mode)> dropbox_autorestore;
    } on;
    // Empties `on` and installs this stub as the transport's host.
    void install();
    void gotoScene(const std::string& scene) override;
    void setlocallanguage() override;
    void firststarttime_changed(const nlohmann::json& value) override;
    bool canUseDropbox() override;
    bool dropbox_connected() override;
    void dropbox_autoupload() override;
    void dropbox_autorestore(std::string_view mode) override;
};

// The ad code's stub. A call whose `on` member is unset goes to `base` when
// a test sets it (the app's own host, root::ad_host()), else it answers as
// without the service: no scene, no pop-up, no consent version, the
// crash reporter's own breadcrumb, not in the EU, the fallback text, the ad
// globals' splash flag, no settings page, no days since installation.
class AdHostStub final : public ads::AdHost {
  public:
    struct {
        std::function<std::string()> current_scene;
        std::function<bool()> termsPopupVisible;
        std::function<bool()> termsPopupBackupCommunityVisible;
        std::function<std::optional<double>()> consent_version;
        std::function<void(const std::string& text)> breadcrumb;
        std::function<bool()> isFromEU;
        std::function<void(std::optional<double> latitude, std::optional<double> longitude)> generateMASData;
        std::function<void()> small_server_calls;
        std::function<void(bool hasPermission, bool hasGPS)> recordLocationPermission;
        std::function<std::string(const std::string& key, const std::string& fallback)> text;
        std::function<std::string()> fullscreenInfoURL;
        std::function<bool()> splashHidden;
        std::function<bool()> canOpenSettings;
        std::function<void()> openSettings;
        std::function<void(const std::string& name, const std::string& value)> tagEngagement;
        std::function<std::optional<double>()> days_since_install;
    } on;
    ads::AdHost* base = nullptr;
    // Empties `on`, drops `base` and installs this stub as the ad code's host.
    void install();
    std::string current_scene() override;
    bool termsPopupVisible() override;
    bool termsPopupBackupCommunityVisible() override;
    std::optional<double> consent_version() override;
    void breadcrumb(const std::string& text) override;
    bool isFromEU() override;
    void generateMASData(std::optional<double> latitude, std::optional<double> longitude) override;
    void small_server_calls() override;
    void recordLocationPermission(bool hasPermission, bool hasGPS) override;
    std::string text(const std::string& key, const std::string& fallback) override;
    std::string fullscreenInfoURL() override;
    bool splashHidden() override;
    bool canOpenSettings() override;
    void openSettings() override;
    void tagEngagement(const std::string& name, const std::string& value) override;
    std::optional<double> days_since_install() override;
};

// The stubs (one each for the whole test program).
UsersHostStub& users_host();
LegacyHostStub& legacy_host();
CommunityHostStub& community_host();
BackupScreensHostStub& backup_screens_host();
BackupHostStub& backup_host();
AdHostStub& ad_host();

// Empties every stub's `on` members and installs the stubs as the hosts,
// the calendars' opening pop-ups among them (shell_stub.h).
void install_host_stubs();

} // namespace testsupport
