/*
 * The base of the Dropbox screens: the client's calls with the app key and
 * secret of the settings, the connectivity probe, and the per-frame
 * watchers that follow the client's shared globals. Watchers are the
 * screen's own: they stop when the screen is removed, so none reaches a
 * screen that is gone.
 */
#pragma once

#include "backup/screens/backup_scene.h"
#include "backup/screens/dropbox_module.h"
#include "backup/screens/look.h"

#include <functional>
#include <string>
#include <vector>

namespace backup::screens {

class DropboxScene : public BackupScene {
  public:
    // Running watchers, for the tests.
    std::size_t watchers() const { return m_watchers.size(); }

  protected:
    // `dropbox.connect(dropbox_consumerkey, dropbox_consumersecret, "dropbox")`.
    void connect_client();
    // A GET request to url; on a network error the network alert, otherwise
    // then() (the answer's status and body do not count).
    void probe(const std::string& url, std::function<void()> then);
    // Runs check on every frame until it answers true or the screen goes.
    void watch(std::function<bool()> check);
    void stop_watchers();
    // The screen's own removal stops its watchers and closes an
    // authorisation page that is still open.
    void on_remove(app::RemoveReason reason) override;

    // The column both transfer screens open with: the connect button, a
    // note under it, then the upload and restore buttons. Each control
    // stands under the one before, so that a note that wraps on a narrow
    // screen pushes the rest down; next_y() places the screen's own
    // controls under them the same way.
    struct TransferColumn {
        double centre = 0;
        double width = 0;
        ButtonLook look;
        platform::GroupPtr connect, upload, restore;
        double bottom = 0;
        // The centre y of a control of that height under the last one.
        double next_y(double height);
    };
    TransferColumn add_transfer_column(platform::Group& view, bool connected, const std::string& note,
                                       std::function<void()> on_connect, std::function<void()> on_upload,
                                       std::function<void()> on_restore);

  private:
    std::vector<platform::ListenerId> m_watchers;
};

} // namespace backup::screens
