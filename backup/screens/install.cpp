/*
 * Registers the backup screens under their scene names (see screens.h).
 */
#include "app/director.h"
#include "backup/screens/backup_choose.h"
#include "backup/screens/backup_other_selectfile.h"
#include "backup/screens/backup_others.h"
#include "backup/screens/backup_pelun.h"
#include "backup/screens/backup_setsync.h"
#include "backup/screens/backup_wifi.h"
#include "backup/screens/backupadvisor.h"
#include "backup/screens/dropbox_screens.h"
#include "backup/screens/screens.h"
#include "backup/screens/subscribe.h"
#include "core/scenes.h"

namespace backup::screens {

// Ties eight scene classes to their names in core::scenes, so that a screen can be opened by name
// by code that does not include its class. The Dropbox screens are registered by their own
// function, called last. A new screen of this folder needs a line here, with its header included
// above, before changeScene can reach it by name.
void install() {
    app::register_scene<BackupPelunScene>(core::scenes::backup_pelun);
    app::register_scene<BackupSetsyncScene>(core::scenes::backup_setsync);
    app::register_scene<BackupOthersScene>(core::scenes::backup_others);
    app::register_scene<BackupOtherSelectfileScene>(core::scenes::backup_other_selectfile);
    app::register_scene<BackupChooseScene>(core::scenes::backup_choose);
    app::register_scene<BackupAdvisorScene>(core::scenes::backupadvisor);
    app::register_scene<SubscribeScene>(core::scenes::subscribe);
    app::register_scene<BackupWifiScene>(core::scenes::backup_wifi);
    install_dropbox_screens();
}

} // namespace backup::screens
