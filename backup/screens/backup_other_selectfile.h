/*
 * The restore from files on the device `pelun-backup-other-selectfile`. It
 * searches the device's shared storage (the internal card, the external
 * card and, in the simulator, the development machine's desktop folder)
 * with all their subfolders for entries whose path holds the word
 * "pelunbackup", lists them under one header, and restores the one the user
 * taps after a confirmation.
 *
 * Each found file is read once while the list is made: a file that is
 * neither a backup of this app nor an older Android backup (or a folder) is
 * listed as unusable and offers no restore. A restore replaces the diary
 * only when the whole file was read and checked; the database change is
 * the backup module's, all or nothing.
 */
#pragma once

#include "backup/recognise.h"
#include "backup/screens/backup_scene.h"
#include "core/scenes.h"
#include "platform/device/files.h"
#include "platform/native/native.h"
#include "ui/tableview.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace backup::screens {

inline constexpr const char* k_storage_category = "int. Sd-Card";
// The largest file that the list reads to tell whether it is a backup; the
// same bound as the largest text answer the app accepts from a server.
inline constexpr std::uintmax_t k_largest_backup_file = 64u << 20;

class BackupOtherSelectfileScene : public BackupScene {
  public:
    struct Row {
        int id = 0;           // position in the list, from 1
        std::string path;     // the entry's full device path
        std::string title;    // the path below the searched folder
        std::string subtitle; // modification date and searched folder
        std::string folder;   // the searched folder
        platform::EntryKind kind = platform::EntryKind::file;
        BackupKind content = BackupKind::none; // what the file holds
        // Why an entry that is not usable cannot be restored, when that is
        // more than "not a backup" (a link, a file that cannot be read): in
        // a few words for the list and in full for the alert.
        std::string refusal_short;
        std::string refusal;
        bool usable() const { return content != BackupKind::none; }
    };

    // Searches one folder and adds a row for every match.
    void selectfile(const std::string& folder);
    // Every entry below a folder, depth first, with its full device path.
    static void
    dirtree(const std::string& folder,
            const std::function<void(const std::string& path, const platform::FolderEntry& entry)>& yield);
    // The folders searched, in order.
    static std::vector<std::string> searched_folders();

    // A tap on a row, and the answer of the restore question.
    bool listButtonRelease(const platform::TouchEvent& event);
    void choose_row(int id);
    void onComplete(int index);

    void backBtnRelease() override;
    bool onKeyEvent(const platform::Event& event) override;
    void onSystemEvent(const platform::Event& event) override;

    const std::vector<Row>& rows() const { return m_rows; }
    ui::tableView::ListPtr list() const { return m_list; }

  protected:
    void build(platform::Group& view, const platform::Json& params) override;
    std::string title() const override;
    std::string title_icon() const override { return "graphics/theme50/list_pref_about.png"; }
    std::string parent_scene() const override { return core::scenes::backup_others; }
    void on_remove(app::RemoveReason reason) override;

  private:
    platform::ObjectPtr build_row(const platform::Json& row);
    void restore_confirmed();
    void leave_after_restore();

    std::vector<Row> m_rows;
    ui::tableView::ListPtr m_list;
    std::vector<platform::Json> m_order;
    BackupKind m_restore_kind = BackupKind::none;
    std::optional<platform::native::AlertId> m_question;
};

} // namespace backup::screens
