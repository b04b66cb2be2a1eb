/*
 * The own-server backup screen `pelun-backup-pelun`. The user enters the
 * backup account (an e-mail address and a backup id), uploads a backup of
 * the diary, restores the account's newest backup, asks the server to mail
 * forgotten backup ids, and opens the automatic backup settings. The
 * transfers are the core library's; the screen decides what is sent, when,
 * and with which account.
 *
 * Every transfer and every file write starts from a 1 ms timer after the
 * touch has ended. An upload needs the consent to the server backup and
 * refuses an empty diary, so that an empty new device never overwrites a
 * good backup on the server. While a restore runs the screen ignores the
 * back key and suspend and resume, since the restore may end in another
 * scene; when it ends on this screen, they count again, and a return in
 * the meantime that the lock takes over brings the lock screen then.
 *
 * A change to it with the params {"emptyBackupId": true} (the welcome's
 * restore choice) starts it with an empty backup-id field instead of
 * proposing an id: the user types the id of the backup to restore. A
 * rebuild passes no params and proposes the id again.
 */
#pragma once

#include "backup/screens/backup_scene.h"
#include "core/scenes.h"
#include "platform/native/textfield.h"

#include <string>

namespace backup::screens {

class BackupPelunScene : public BackupScene {
  public:
    enum class FieldMode { plain, back };
    enum class Purpose { all, recovery };
    ~BackupPelunScene() override;

    // Tests both fields and stores the valid ones; an alert for each wrong
    // one. The recovery tests only the e-mail. With FieldMode::back, empty
    // fields are allowed and the screen leaves for the settings hub when
    // nothing was refused. True when nothing was refused.
    bool checkfielddata(FieldMode mode, Purpose purpose = Purpose::all);

    // The buttons, as a touch that ends on them runs them.
    void upload_pressed();
    void restore_pressed();
    void recovery_pressed();
    void autobackup_pressed();
    void backBtnRelease() override;

    // What the tests look at.
    platform::native::TextFieldPtr email_field() const { return m_email; }
    platform::native::TextFieldPtr id_field() const { return m_id; }
    // The second line of the automatic backup button.
    const std::string& autobackup_state() const { return m_autobackup_state; }

    // The state line of the automatic backup button for the stored values.
    static std::string autobackup_state_text(const std::string& aub_m, const std::string& aus,
                                             const std::string& badays);

  protected:
    void build(platform::Group& view, const platform::Json& params) override;
    std::string title() const override;
    std::string parent_scene() const override { return core::scenes::prefs; }
    void on_remove(app::RemoveReason reason) override;

  private:
    void show_fields(bool visible);
    void upload_after_consent();

    platform::native::TextFieldPtr m_email;
    platform::native::TextFieldPtr m_id;
    std::string m_autobackup_state;
};

} // namespace backup::screens
