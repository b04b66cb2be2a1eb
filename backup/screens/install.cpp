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

namespace backup::screens {

void install() {
    app::register_scene<BackupPelunScene>("pelun-backup-pelun");
    app::register_scene<BackupSetsyncScene>("pelun-backup-setsync");
    app::register_scene<BackupOthersScene>("pelun-backup-others");
    app::register_scene<BackupOtherSelectfileScene>("pelun-backup-other-selectfile");
    app::register_scene<BackupChooseScene>("pelun-backup-choose");
    app::register_scene<BackupAdvisorScene>("pelun-backupadvisor");
    app::register_scene<SubscribeScene>("pelun-subscribe");
    app::register_scene<BackupWifiScene>("pelun-backup-wifi");
    install_dropbox_screens();
}

} // namespace backup::screens
