/*
 * The old backup chooser `pelun-backup-choose`: three channels in the older
 * look with fixed English texts, the Wi-Fi backup page, the Dropbox backup
 * screen and a backup mailed as an attachment. No screen opens it; the
 * other-backups menu offers the same in the current look. Unlike that menu
 * it attaches the backup file under its own name and deletes no backup file.
 */
#pragma once

#include "backup/screens/backup_scene.h"
#include "core/scenes.h"

#include <string>

namespace backup::screens {

class BackupChooseScene : public BackupScene {
  public:
    // The three buttons, as a touch that ends on them runs them.
    void wifi_pressed();
    void dropbox_pressed();
    void mail_pressed();

  protected:
    void build(platform::Group& view, const platform::Json& params) override;
    // The older look draws its own title bar.
    std::string title() const override { return {}; }
    std::string parent_scene() const override { return core::scenes::prefs; }
    void on_remove(app::RemoveReason reason) override;
};

} // namespace backup::screens
