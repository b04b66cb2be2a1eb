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
 * host below, which the composition root implements.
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

// What the backup screens ask of the layer above them; the composition root
// implements it and installs it at start, tests install a stub.
class ScreensHost {
  public:
    virtual ~ScreensHost() = default;
    // `termsPopupBackupCommunity.show(kind, answer, rect, manageUi)`: asks for
    // the consent of that kind ("backup") and answers true or false.
    virtual void termsPopupBackupCommunity_show(const std::string& kind, std::function<void(bool)> answer,
                                                std::optional<ConsentPanel> rect, bool manageUi) = 0;
    // `termsPopupBackupCommunity.isVisible()`.
    virtual bool termsPopupBackupCommunity_isVisible() = 0;
    // `derirManager.tagEngagement(feature, action)`.
    virtual void tagEngagement(const std::string& feature, const std::string& action) = 0;
    // `loginManager.getUserEmail()`: the community account's address, "" when nobody is signed in.
    virtual std::string getUserEmail() = 0;
};

void set_host(ScreensHost* host);
// The installed host; throws std::logic_error("backup screens: no host installed") when none is.
ScreensHost& host();

} // namespace backup::screens
