/*
 * The hosts through which the subsystems above the app shell reach the
 * modules beside and above them, and the core library's backup transport
 * the modules above it: one class per interface that a lower library
 * declares, each answering with the module of this build. They are
 * installed once, by install_services, before the start-up runs.
 */
#include "root/root.h"

#include "ads/globals.h"
#include "app/analytics.h"
#include "app/config.h"
#include "app/director.h"
#include "app/startup.h"
#include "app/state.h"
#include "app/sysevents.h"
#include "backup/screens/dropbox_module.h"
#include "backup/screens/email_popup.h"
#include "backup/screens/screens.h"
#include "calendar/opening.h"
#include "community/hooks.h"
#include "community/loginmanager.h"
#include "core/backup_transport.h"
#include "core/dates.h"
#include "core/passcode.h"
#include "core/shell_link.h"
#include "core/survey.h"
#include "l10n/languages.h"
#include "legacy/legacy.h"
#include "reminders/derir_hookpopup.h"
#include "reminders/derir_manager.h"
#include "reminders/derir_valueintroductionpopup.h"
#include "users/termspopup.h"
#include "users/termspopup_backupcommunity.h"
#include "users/users.h"

namespace root {

namespace {

// The users' screens: the privacy requests name the community account.
class UsersHost final : public users::UsersHost {
  public:
    std::string getUserEmail() override { return community::loginManager::getUserEmail(); }
};

// The older calendars: the signed-in community user and the history list's
// note search flag.
class LegacyHost final : public legacy::LegacyHost {
  public:
    std::string getUserID() override { return community::loginManager::getUserID().value_or(""); }
    void set_statlistsearchdoit(int value) override { app::state().statlistsearchdoit = value; }
};

// The community screens: the registration asks for the community consent,
// and its pop-up's offer of automatic backup for the backup consent, through
// the one consent pop-up; the about slides close the e-mail pop-up; the
// older first-start flow restores the newest server backup silently.
class CommunityHost final : public community::CommunityHost {
  public:
    void termsPopupBackupCommunity_show(const std::string& kind, std::function<void(bool)> callback,
                                        bool manage_ui) override {
        users::termsPopupBackupCommunity::show(kind, std::move(callback), std::nullopt, manage_ui);
    }
    void tagEngagement(const std::string& feature, const std::string& action) override {
        reminders::derirManager().tagEngagement(feature, action);
    }
    void emailPopup_hide() override { backup::screens::emailPopup::hide(); }
    void silent_forceload_restore() override {
        core::backup_globals().withoutalertswz = 1;
        core::downloadfilepelun("forceload");
    }
};

// The backup screens ask for the consent to the server backup through the
// consent pop-up, and leave the back key to it while it shows.
class BackupScreensHost final : public backup::screens::ScreensHost {
  public:
    void termsPopupBackupCommunity_show(const std::string& kind, std::function<void(bool)> answer,
                                        std::optional<backup::screens::ConsentPanel> rect,
                                        bool manage_ui) override {
        std::optional<users::termsPopupBackupCommunity::PanelRect> panel;
        if (rect)
            panel = users::termsPopupBackupCommunity::PanelRect{rect->x, rect->w, rect->h};
        users::termsPopupBackupCommunity::show(kind, std::move(answer), panel, manage_ui);
    }
    bool termsPopupBackupCommunity_isVisible() override {
        return users::termsPopupBackupCommunity::isVisible();
    }
    void tagEngagement(const std::string& feature, const std::string& action) override {
        reminders::derirManager().tagEngagement(feature, action);
    }
    std::string getUserEmail() override { return community::loginManager::getUserEmail(); }
};

// The pop-ups over the month calendar and the older calendars: the consent
// pop-up when the accepted terms are outdated, the e-mail sign-up (which
// decides itself whether it is due), and the partner reminder layer's
// offer, introduction and tags (a fresh layer for each run of the start-up,
// see the shell host's load_derirManager).
class OpeningPopups final : public calendar::OpeningPopups {
  public:
    void termsPopup_show() override { users::termsPopup::show(); }
    void emailPopup_show() override {
        backup::screens::emailPopup::show(backup::screens::emailPopup::Force::no);
    }
    void derirHookPopup_show(const std::string& kind) override { reminders::derirHookPopup::show(kind); }
    void derirIntroductionPopup_show(std::function<void(const std::string& scene)> leave) override {
        reminders::derirValueIntroductionPopup::show(std::move(leave));
    }
    void tagEngagement(const std::string& name, const std::string& value) override {
        reminders::derirManager().tagEngagement(name, value);
    }
};

// The backup transport of the core library: the scene manager, the
// language module, the shell's copy of the first-start time, and the Dropbox
// client while the start-up has it loaded.
class BackupHost final : public core::BackupHost {
  public:
    void gotoScene(const std::string& scene) override { app::director().changeScene(scene); }
    void setlocallanguage() override { l10n::setlocallanguage(); }
    void firststarttime_changed(const nlohmann::json& value) override {
        if (value.is_number())
            app::state().firststarttime = value.get<double>();
    }
    bool canUseDropbox() override { return m_dropbox; }
    bool dropbox_connected() override { return backup::screens::DropboxModule::connected(); }
    void dropbox_autoupload() override { backup::screens::dropbox_autoupload(); }
    void dropbox_autorestore(std::string_view mode) override {
        backup::screens::dropbox_autorestore(std::string(mode));
    }
    void set_dropbox(bool on) { m_dropbox = on; }

  private:
    bool m_dropbox = false;
};

BackupHost& backup_host() {
    static BackupHost host;
    return host;
}

// The ad code: the shell's scene manager and run-time state, the consent
// pop-ups (the banner waits while either shows), the server configuration,
// the core library's country check, survey request and texts, the analytics
// manager, and the partner reminder layer's settings page and tags.
class AdHost final : public ads::AdHost {
  public:
    std::string current_scene() override {
        app::Director* d = app::state().director;
        return d ? d->getCurrScene() : std::string();
    }
    bool termsPopupVisible() override { return users::termsPopup::isVisible(); }
    bool termsPopupBackupCommunityVisible() override { return users::termsPopupBackupCommunity::isVisible(); }
    std::optional<double> consent_version() override { return app::plxconfig().t_and_c.version; }
    void breadcrumb(const std::string& text) override { app::breadcrumb(text); }
    bool isFromEU() override { return core::isFromEU(); }
    void generateMASData(std::optional<double> latitude, std::optional<double> longitude) override {
        core::generateMASData(latitude, longitude);
    }
    void small_server_calls() override { app::run_companion_requests(); }
    void recordLocationPermission(bool hasPermission, bool hasGPS) override {
        if (app::PlxAnalyticsManager* m = app::plxAnalyticsManager())
            m->recordLocationPermission(app::LocationPermissionInfo{hasPermission, hasGPS});
    }
    std::string text(const std::string& key, const std::string& fallback) override {
        std::string text = core::lg(key);
        return text.empty() ? fallback : text;
    }
    std::string fullscreenInfoURL() override { return app::plxconfig().fullscreenInfoURL; }
    bool splashHidden() override { return app::state().splashHidden; }
    bool canOpenSettings() override { return reminders::derirManager().canOpenSettings(); }
    void openSettings() override { reminders::derirManager().openSettings(); }
    void tagEngagement(const std::string& name, const std::string& value) override {
        reminders::derirManager().tagEngagement(name, value);
    }
    std::optional<double> days_since_install() override {
        const double first = app::state().firststarttime;
        if (first <= 0)
            return std::nullopt;
        return (core::now_seconds() - first) / 86400.0;
    }
};

} // namespace

ads::AdHost& ad_host() {
    static AdHost host;
    return host;
}

void use_dropbox_for_backup(bool on) {
    backup_host().set_dropbox(on);
}

void install_subsystem_hosts() {
    static UsersHost users_host;
    static LegacyHost legacy_host;
    static CommunityHost community_host;
    static BackupScreensHost backup_screens_host;
    static OpeningPopups opening_popups;
    users::set_host(&users_host);
    legacy::set_host(&legacy_host);
    community::set_host(&community_host);
    backup::screens::set_host(&backup_screens_host);
    calendar::set_opening_popups(&opening_popups);
    core::set_backup_host(&backup_host());
    ads::set_host(&ad_host());
}

} // namespace root
