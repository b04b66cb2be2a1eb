/*
 * The other-backups menu and the e-mail backup (see backup_others.h).
 */
#include "backup/screens/backup_others.h"

#include "app/director.h"
#include "app/state.h"
#include "backup/screens/look.h"
#include "core/backup_transport.h"
#include "core/db.h"
#include "core/fileops.h"
#include "core/keys.h"
#include "core/scenes.h"
#include "core/text.h"
#include "day/storagepermissionchecker.h"
#include "l10n/languages.h"
#include "platform/device/files.h"
#include "platform/device/profile.h"
#include "platform/native/mail.h"
#include "platform/native/native.h"
#include "platform/native/textfield.h"
#include "platform/runtime/runtime.h"
#include "ui/kit.h"

namespace backup::screens {

using namespace platform;
using l10n::lg;

namespace {

void leave_for(const std::string& scene, double ms) {
    Runtime::get().perform_with_delay(ms, [scene](const Event&) { app::director().changeScene(scene); });
}

} // namespace

bool write_mail_backup(const std::string& attachment) {
    // The time of this backup goes into the file, as the last backup's; it
    // stays only when the backup is there to be sent, since it silences the
    // backup reminder.
    const std::optional<std::string> last_backup = core::db_getvaluepref(0, core::keys::lb);
    core::savelastbackup();
    core::BackupFileModule* module = core::backup_file_module();
    FileResult done = module ? module->create_dbxml("") : FileResult::failure("no backup module");
    if (attachment != core::k_backup_mail_file) {
        // The copy of an earlier mail goes first: it must never go out as
        // the current one.
        const FileResult removed = platform::remove_file(attachment, Folder::Documents);
        if (done)
            done = removed;
        if (done)
            done = platform::rename_file(core::k_backup_mail_file, attachment, Folder::Documents);
    }
    if (done)
        return true;
    // Nothing goes out, and the next backup writes the file anew.
    (void)platform::remove_file(core::k_backup_mail_file, Folder::Documents);
    if (last_backup)
        core::bookkeeping(core::db_insertpref(0, core::keys::lb, *last_backup));
    else
        core::bookkeeping(core::db_deletepref(0, core::keys::lb));
    log_line("e-mail backup", "not written: " + done.message);
    native::showAlert(lg("lg_p_backupemail"),
                      core::lgformat(lg("lg_bamail_notwritten"), failure_reason(done.message)),
                      {lg("lg_ok")});
    return false;
}

std::string BackupOthersScene::title() const {
    return lg("lg_p_otherbackup");
}

GroupPtr BackupOthersScene::slot(int position) const {
    return position >= 1 && position <= 3 ? m_slots[position - 1] : nullptr;
}

void BackupOthersScene::build(Group& view, const Json&) {
    native::setActivityIndicator(native::Indicator::off);
    core::remove_backupfiles();
    for (auto& slot : m_slots)
        slot.reset();

    const double top = ui::min_vis_y() + 120;
    // The banner keeps the bottom of the screen.
    const double free = Display::metrics().contentHeight - app::state().bannerHeight - top;
    const double centre = ui::min_vis_x() + ui::visible_width() / 2;
    ButtonLook look;
    look.width = std::min(560.0, ui::visible_width() - 100);
    look.height = 110;
    look.font_size = 36 * font_resize();
    const auto slot_y = [&](int position) { return top + free * position / 4; };

    m_slots[0] =
        action_button(view, lg("lg_p_backupwifi"), centre, slot_y(1), look, [this] { wifi_pressed(); });
    m_slots[0]->name = "wifi";
    if (app::state().osxapp != 1) {
        m_slots[1] = action_button(view, lg("lg_p_backupemail"), centre, slot_y(2), look,
                                   [this] { sendemailbackup(); });
        m_slots[1]->name = "email";
    }
    if (is_android() || is_simulator()) {
        m_slots[2] = action_button(view, lg("lg_p_restorefromfolder"), centre, slot_y(3), look,
                                   [this] { restore_from_folder_pressed(); });
        m_slots[2]->name = "restore from folder";
    }
}

void BackupOthersScene::on_remove(app::RemoveReason) {
    native::setKeyboardFocus(nullptr);
    core::remove_backupfiles();
    for (auto& slot : m_slots)
        slot.reset();
}

void BackupOthersScene::wifi_pressed() {
    removeall();
    leave_for(core::scenes::backup_wifi, 10);
}

void BackupOthersScene::restore_from_folder_pressed() {
    // The leave needs nothing of this screen, so it may run after the
    // permission pop-up whatever has become of the screen by then.
    auto leave = [] {
        if (auto* menu = dynamic_cast<BackupOthersScene*>(app::director().current_module()))
            menu->removeall();
        leave_for(core::scenes::backup_other_selectfile, 1);
    };
    if (day::storagePermissionChecker::check()) {
        leave();
        return;
    }
    day::storagePermissionChecker::showInitialPopup(leave);
}

void BackupOthersScene::sendemailbackup() {
    if (!write_mail_backup(k_mail_backup_file))
        return;
    after(1, [] {
        native::MailOptions mail;
        mail.subject = lg("lg_p_backupfile");
        mail.body = lg("lg_p_backupfileinfo");
        mail.isBodyHtml = false;
        mail.attachments.push_back({k_mail_backup_file, Folder::Documents, "text/html"});
        native::showMailPopup(mail);
    });
}

void BackupOthersScene::onSystemEvent(const Event& event) {
    if (event.text("type") == "applicationResume")
        native::setActivityIndicator(native::Indicator::off);
    BackupScene::onSystemEvent(event);
}

} // namespace backup::screens
