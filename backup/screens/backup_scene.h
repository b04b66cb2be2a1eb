/*
 * The base of the backup screens: the backup icon in the modern title, a
 * liveness guard for callbacks that can outlive the screen (alert answers,
 * network answers), and the two transfers that the own-server screen and
 * the backup advisor share: the upload of the diary after its confirmation
 * and the restore of the account's newest backup.
 *
 * While such a restore runs, the screen's back key and its suspend and
 * resume handling stand still, since the restore may end in another scene;
 * when it ends on this screen (declined, nothing found) they count again,
 * so that the passcode rule still holds on the next return to the app.
 */
#pragma once

#include "app/scene.h"
#include "platform/runtime/event.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>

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

    // fn wrapped so that it runs only while this screen object exists: an
    // alert that is answered, or a network answer that arrives, after the
    // scene manager dropped the screen reaches nothing.
    template <typename Fn> auto guard(Fn fn) const {
        std::weak_ptr<int> alive = m_alive;
        return [alive, fn = std::move(fn)](auto&&... args) {
            if (!alive.expired())
                fn(std::forward<decltype(args)>(args)...);
        };
    }
    // The same for an alert listener, which reports the event as handled.
    platform::Listener guarded_listener(std::function<void(const platform::Event&)> fn) const;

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

    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
    bool m_restoring = false;
    int m_quiet_polls = 0;
};

} // namespace backup::screens
