/*
 * The automatic backup settings `pelun-backup-setsync`: the automatic
 * backup to the app's server on or off, the days between two automatic
 * backups, and automatic sync (a backup at every exit after a change, and
 * the server's newer backup restored when the app starts or returns). The
 * screen only writes the preferences; the core library's schedule reads
 * them. The switches are stored at once, the interval when the user leaves
 * by the back button.
 *
 * The own-server backup screen, the Dropbox backup screen and the
 * calendar's offer open it; the back button returns to the own-server
 * screen when that screen opened it, else to the calendar.
 */
#pragma once

#include "backup/screens/backup_scene.h"
#include "platform/native/picker.h"
#include "ui/picker.h"

#include <string>
#include <vector>

namespace backup::screens {

// The change that opens the automatic backup settings from that screen
// ("pelun-backup-pelun" or "pelun-backup-dropbox"); the settings read it from
// the change's params and return there.
app::SceneChange open_backup_setsync(const std::string& from);

class BackupSetsyncScene : public BackupScene {
  public:
    // The touch handlers of the two switches and the answers of their alerts.
    void confirm_bc();
    void confirm_bc_autosync();
    void onCompleteProt(int index);
    void onCompleteSync(int index);
    // Stores both backup switches from the server switch.
    void setswitchafterclick();
    // The picker's row less one (the interval in days); the picker is removed.
    int showpickervalues();

    void backBtnRelease() override;
    bool onKeyEvent(const platform::Event& event) override;

    // What the tests look at.
    bool server_switch_on() const { return m_server_on; }
    // The screen that opened the settings.
    const std::string& coming_from() const { return m_from; }
    bool sync_switch_on() const { return m_sync_on; }
    bool sync_row_visible() const;
    bool picker_visible() const;
    // The picker's row now (1-based).
    int picker_row() const;
    // Turns the picker to a row, as the finger would.
    void pick_row(int row);

    // The picker's labels and its start row for a stored interval.
    static std::vector<std::string> picker_labels();
    static int start_row(const std::string& badays);

  protected:
    // Takes the screen that opened the settings from the change; a rebuild
    // of the same settings, which passes none, keeps it.
    void prepare(const platform::Json& params) override;
    void build(platform::Group& view, const platform::Json& params) override;
    std::string title() const override;
    void on_remove(app::RemoveReason reason) override;

  private:
    void switch_on_server();
    void switch_off_server();
    void show_rows();
    void paint_switches();
    std::string back_target() const;

    std::string m_from;
    bool m_server_on = false;
    bool m_sync_on = false;
    platform::GroupPtr m_server_switch;
    platform::GroupPtr m_sync_switch;
    platform::GroupPtr m_sync_row;
    platform::GroupPtr m_picker_row;
    platform::TextPtr m_picker_label;
    ui::newPicker::Made m_wheel;
    platform::native::PickerWheelPtr m_native_picker;
    bool m_picker_removed = false;
};

} // namespace backup::screens
