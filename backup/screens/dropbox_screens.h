/*
 * The Dropbox screens: the backup screen `pelun-backup-dropbox`, the backup
 * file list `pelun-backup-dropbox-selectfile`, the photo transfer
 * `pelun-backup-dropbox-photos`, the automatic backup settings
 * `pelun-dropbox-setsync` and the unavailable screen
 * `pelun-backup-dropbox-disabled`. All but the last need the Dropbox client,
 * which the app loads only while the build switch `canUseDropbox` is on;
 * while it is off (as in this build) their scene names open the unavailable
 * screen, and nothing is sent to Dropbox.
 */
#pragma once

#include "backup/screens/dropbox_scene.h"
#include "core/scenes.h"
#include "platform/native/picker.h"
#include "ui/picker.h"
#include "ui/tableview.h"

#include <string>
#include <vector>

namespace backup::screens {

// Registers the Dropbox screens (the unavailable screen in place of the
// others while the client is not loaded).
void install_dropbox_screens();

// Both keys and the back button lead to the settings hub.
class BackupDropboxDisabledScene : public BackupScene {
  protected:
    void build(platform::Group& view, const platform::Json& params) override;
    std::string title() const override;
    std::string parent_scene() const override { return core::scenes::prefs; }
};

class BackupDropboxScene : public DropboxScene {
  public:
    void connect_pressed();
    void upload_pressed();
    void restore_pressed();
    void photos_pressed();
    void autobackup_pressed();
    bool onKeyEvent(const platform::Event& event) override;

    bool connected() const { return m_connected; }
    // The state text of the automatic backup entry for the stored values.
    static std::string autobackup_state(const std::string& aub_d, const std::string& aus,
                                        const std::string& badays);

  protected:
    void build(platform::Group& view, const platform::Json& params) override;
    std::string title() const override;
    std::string parent_scene() const override { return core::scenes::backup_others; }

  private:
    void show_connected_controls(bool shown);

    bool m_connected = false;
    platform::GroupPtr m_connect;
    platform::GroupPtr m_upload, m_restore, m_autobackup;
};

class BackupDropboxSelectfileScene : public DropboxScene {
  public:
    struct Row {
        std::string name;  // without "pelunbackup_"
        std::string title; // 2014/01/05 12:30:00
        int position = 0;
    };
    // The rows of a list file's text, sorted as the list shows them.
    static std::vector<Row> rows_of(const std::string& text);
    static std::string title_of(const std::string& name);

    // A tap on the row at that position (from 1); delete mode first when asked.
    void choose_row(int position);
    void delete_touched() { m_delete_mode = true; }
    bool delete_mode() const { return m_delete_mode; }
    const std::vector<Row>& rows() const { return m_rows; }
    bool searching() const { return m_searching; }

  protected:
    void build(platform::Group& view, const platform::Json& params) override;
    std::string title() const override;
    std::string parent_scene() const override { return core::scenes::backup_dropbox; }
    void title_tapped() override;
    void on_remove(app::RemoveReason reason) override;

  private:
    void show_list(platform::Group& view);
    platform::ObjectPtr build_row(const platform::Json& row);
    void restore(const Row& row);
    void ask_delete(const Row& row);

    std::vector<Row> m_rows;
    std::vector<platform::Json> m_order;
    ui::tableView::ListPtr m_list;
    std::vector<platform::ObjectPtr> m_hidden;
    bool m_searching = false;
    bool m_delete_mode = false;
    bool m_restore_watch = false;
};

class BackupDropboxPhotosScene : public DropboxScene {
  public:
    void connect_pressed();
    void upload_pressed();
    void restore_pressed();

    bool connected() const { return m_connected; }
    std::string progress() const;
    int total() const { return m_total; }
    // The photo files of the local photo folder.
    static std::vector<std::string> local_photos();

  protected:
    void build(platform::Group& view, const platform::Json& params) override;
    std::string title() const override;
    std::string parent_scene() const override { return core::scenes::prefs; }

  private:
    void start_upload();
    void start_restore();
    void set_progress(const std::string& text);

    bool m_connected = false;
    int m_total = 0;
    platform::GroupPtr m_connect, m_upload, m_restore;
    platform::TextPtr m_progress;
};

class DropboxSetsyncScene : public BackupScene {
  public:
    void switch_tapped();
    void backBtnRelease() override;
    bool switch_on() const { return m_on; }
    bool picker_visible() const;
    int picker_row() const;
    void pick_row(int row);
    // The wheel's row for a stored interval, and its labels.
    static int start_row(const std::string& badays);
    static std::vector<std::string> picker_labels();

  protected:
    void build(platform::Group& view, const platform::Json& params) override;
    std::string title() const override;
    std::string parent_scene() const override { return core::scenes::backup_dropbox; }
    void on_remove(app::RemoveReason reason) override;

  private:
    void show_state();

    bool m_on = false;
    platform::GroupPtr m_switch;
    platform::GroupPtr m_wheel_row;
    ui::newPicker::Made m_wheel;
    platform::native::PickerWheelPtr m_native_picker;
};

} // namespace backup::screens
