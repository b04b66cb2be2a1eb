/*
 * The other-backups menu `pelun-backup-others`: the backup channels that
 * need neither the app's server nor Dropbox. Up to three buttons in fixed
 * slots: the Wi-Fi backup page, the backup mailed as an attachment
 * (`sendemailbackup`, not in the desktop build) and, on Android and in the
 * simulator, the restore from a backup file found on the device, which
 * asks for the storage permission first.
 *
 * The menu deletes the backup file and any incoming file when it opens and
 * when it leaves; the mailed copy "pelunbackup_email.txt" stays until the
 * settings hub opens again.
 */
#pragma once

#include "backup/screens/backup_scene.h"
#include "core/scenes.h"

#include <string>

namespace backup::screens {

inline constexpr const char* k_mail_backup_file = "pelunbackup_email.txt";

// Writes a fresh whole backup for a mail, under the attachment's name in the
// documents folder, and stamps it as the last backup. A backup that cannot
// be written (a full disk) stamps nothing, leaves no backup file behind and
// tells the user; false then, and no mail is to be opened.
bool write_mail_backup(const std::string& attachment);

class BackupOthersScene : public BackupScene {
  public:
    // Writes a fresh backup, renames it for the mail and opens the mail
    // composer with it attached.
    void sendemailbackup();
    // The buttons, as a touch that ends on them runs them.
    void wifi_pressed();
    void restore_from_folder_pressed();

    void onSystemEvent(const platform::Event& event) override;

    // What the tests look at: the buttons by their position (1 to 3), null
    // where the slot is empty.
    platform::GroupPtr slot(int position) const;

  protected:
    void build(platform::Group& view, const platform::Json& params) override;
    std::string title() const override;
    std::string parent_scene() const override { return core::scenes::prefs; }
    void on_remove(app::RemoveReason reason) override;

  private:
    platform::GroupPtr m_slots[3];
};

} // namespace backup::screens
