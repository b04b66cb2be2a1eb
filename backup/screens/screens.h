/*
 * The backup screens: the own-server backup `pelun-backup-pelun`, the
 * automatic backup settings `pelun-backup-setsync`, the other-backups menu
 * `pelun-backup-others` with the e-mail backup, the restore from files on
 * the device `pelun-backup-other-selectfile`, the old chooser
 * `pelun-backup-choose`, the backup advisor `pelun-backupadvisor`, the
 * subscription screen `pelun-subscribe` and the e-mail pop-up `emailPopup`.
 *
 * They sit above the app shell and the backup module: every file they send
 * or restore is the backup module's, every transfer to the app's server is
 * the core library's, and a restore replaces the diary only through the
 * backup module's checked, all-or-nothing path.
 *
 * What they need of subsystems that are built elsewhere comes through the
 * hooks below, which the composition root fills; a hook that is still empty
 * gives the answer of a service that is not there.
 */
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace backup::screens {

// Registers the scenes of this folder with the scene manager.
void install();

// Where the consent pop-up for the server backup stands: the panel's centre
// and size; an unset value keeps the pop-up's own default.
struct ConsentPanel {
    std::optional<double> x, w, h;
};

struct ScreenHooks {
    // `termsPopupBackupCommunity.show(kind, answer, rect, manageUi)`: asks for
    // the consent of that kind ("backup") and answers true or false. Without
    // it no consent can be given: the answer is false at once.
    std::function<void(const std::string& kind, std::function<void(bool)> answer,
                       std::optional<ConsentPanel> rect, bool manageUi)>
        termsPopupBackupCommunity_show;
    // `termsPopupBackupCommunity.isVisible()`; false without it.
    std::function<bool()> termsPopupBackupCommunity_isVisible;
    // `derirManager.tagEngagement(feature, action)`; nothing without it.
    std::function<void(const std::string& feature, const std::string& action)> tagEngagement;
    // `loginManager.getUserEmail()`: the community account's address; "" without it.
    std::function<std::string()> getUserEmail;
};

ScreenHooks& hooks();

// The calls through the hooks, with their answers when a hook is empty.
void ask_backup_consent(std::function<void(bool)> answer, std::optional<ConsentPanel> rect, bool manageUi);
bool consent_popup_visible();
void tag_engagement(const std::string& feature, const std::string& action);
std::string community_email();

// Values the backup screens hand each other.
struct Handover {
    // `comingfrom`: the screen that opened the automatic backup settings,
    // "pelun-backup-pelun" or "pelun-backup-dropbox"; the settings return there.
    std::string comingfrom;
};

Handover& handover();
// Puts the hand-over values back to their start values (a new run, in tests).
void reset_handover();

} // namespace backup::screens
