/*
 * The base of the backup screens: the backup icon in the modern title, alert
 * listeners behind the screen's guard, and the two transfers that the own-server screen and
 * the backup advisor share: the upload of the diary after its confirmation
 * and the restore of the account's newest backup.
 *
 * While such a restore runs, the screen's back key and its suspend and
 * resume handling stand still, since the restore may end in another scene;
 * when it ends on this screen (declined, nothing found) they count again,
 * so that the passcode rule still holds on the next return to the app. A
 * return during the restore that the lock would have taken over is kept:
 * when the restore ends on this screen, the lock screen comes then.
 */
#pragma once

#include "app/scene.h"
#include "platform/runtime/event.h"

#include <functional>
#include <string>

namespace backup::screens {

class BackupScene : public app::Scene {
  public:
    // True while a restore started here has not ended.
    bool restoring() const { return m_restoring; }

    bool onKeyEvent(const platform::Event& event) override;
    // Suspend: the exit work. Resume while the passcode rule holds: the
    // screen removes itself and the lock screen comes at once.
    void onSystemEvent(const platform::Event& event) override;

  protected:
    std::string title_icon() const override { return "graphics/theme50/list_pref_backup.png"; }
    bool rebuilds_on_resize() const override { return false; }

    // An alert listener that runs fn only while this screen exists (the
    // screen's guard) and reports the event as handled.
    platform::Listener handled_while_alive(std::function<void(const platform::Event&)> fn) const;

    // The upload of the whole diary to the backup account: an empty diary is
    // refused with a warning (it would overwrite a good backup of the same
    // id); otherwise the user confirms, and 1 ms later the backup file is
    // written and sent with the server's answer shown.
    void confirm_and_upload();
    // Starts the restore of the account's newest backup, with the server's
    // answers shown and a declined restore staying on this screen.
    void start_server_restore();

  private:
    void watch_restore();
    // Leaves for the lock screen as on every other way out.
    void lock();

    bool m_restoring = false;
    bool m_lock_due = false;
    int m_quiet_polls = 0;
};

} // namespace backup::screens
