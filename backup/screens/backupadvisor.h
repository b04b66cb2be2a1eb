/*
 * The backup advisor `pelun-backupadvisor`: a first-start offer of the
 * backup to the app's server, in fixed English texts over the start
 * picture. It offers to set up a backup, to restore an existing one with a
 * backup id, or to go on without; the first two draw a panel with the
 * account fields of the own-server backup and one action, upload or
 * restore. No screen opens it; it works when the scene manager is asked
 * for its name. It switches no automatic backup on.
 */
#pragma once

#include "backup/screens/backup_scene.h"
#include "platform/native/textfield.h"

#include <string>

namespace backup::screens {

class BackupAdvisorScene : public BackupScene {
  public:
    enum class Field { email = 1, backup_id = 2 };
    enum class Panel { upload = 1, restore = 2 };

    ~BackupAdvisorScene() override;

    // Draws the offer; draws the panel of a mode over what is shown.
    void wannahavebackup();
    void setautobackup(Panel mode);
    // Tests and stores one field; an alert when it fails. True when it passed.
    bool checkfielddata(Field field);

    // The offer's buttons and the panel's action, as a touch runs them.
    void offer_upload();
    void offer_restore();
    void not_interested();
    void action_pressed();

    // The key listener only writes the key's name to the log.
    bool onKeyEvent(const platform::Event& event) override;

    // What the tests look at.
    platform::native::TextFieldPtr email_field() const { return m_email; }
    platform::native::TextFieldPtr id_field() const { return m_id; }
    int panels() const { return m_panels; }
    Panel mode() const { return m_mode; }

  protected:
    void build(platform::Group& view, const platform::Json& params) override;
    // The offer has its own look and no title bar.
    std::string title() const override { return {}; }
    void on_remove(app::RemoveReason reason) override;

  private:
    platform::GroupPtr new_panel();
    platform::GroupPtr panel_button(platform::Group& panel, const std::string& label, double y, double height,
                                    std::function<void()> action);

    platform::native::TextFieldPtr m_email;
    platform::native::TextFieldPtr m_id;
    int m_panels = 0;
    Panel m_mode = Panel::upload;
};

} // namespace backup::screens
