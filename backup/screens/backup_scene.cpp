/*
 * The base of the backup screens (see backup_scene.h).
 */
#include "backup/screens/backup_scene.h"

#include "app/director.h"
#include "core/backup_transport.h"
#include "core/db.h"
#include "core/fileops.h"
#include "core/scenes.h"
#include "core/text.h"
#include "core/value.h"
#include "l10n/languages.h"
#include "platform/native/native.h"

namespace backup::screens {

using namespace platform;
using l10n::lg;

namespace {

std::string replace_all(std::string text, const std::string& what, const std::string& with) {
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

double count_rows(const char* sql) {
    return core::to_number(core::db().scalar(sql).value_or("0")).value_or(0);
}

} // namespace

Listener BackupScene::handled_while_alive(std::function<void(const Event&)> fn) const {
    return while_alive([fn = std::move(fn)](const Event& e) {
        fn(e);
        return true;
    });
}

bool BackupScene::onKeyEvent(const Event& event) {
    if (m_restoring)
        return false;
    return Scene::onKeyEvent(event);
}

void BackupScene::onSystemEvent(const Event& event) {
    if (m_restoring) {
        // The restore may still lead to another scene, so the screen stays;
        // a return that the lock would take over is kept for the end of
        // the wait (a later, short absence does not undo it).
        if (lock_takes_over(event))
            m_lock_due = true;
        return;
    }
    if (lock_takes_over(event)) {
        lock();
        return;
    }
    Scene::onSystemEvent(event);
}

void BackupScene::lock() {
    m_lock_due = false;
    removeall();
    app::director().changeScene(core::scenes::getpassword);
}

void BackupScene::confirm_and_upload() {
    const std::string restore = lg("lg_badr_restore");
    if (count_rows("SELECT COUNT(*) FROM data") + count_rows("SELECT COUNT(*) FROM multisex") == 0) {
        native::showAlert(lg("lg_badr_upload"), replace_all(lg("lg_wzuploadconfirm_nod"), "###", restore),
                          {lg("lg_cancel")});
        return;
    }
    ask(lg("lg_badr_upload"), lg("lg_res_sure") + replace_all(lg("lg_wzuploadconfirm"), "###", restore),
        {lg("lg_cancel"), lg("lg_badr_upload")}, [this](const Event& e) {
            if (e.text("action") != "clicked" || e.number("index") != 2)
                return;
            after(1, [] {
                if (core::BackupFileModule* module = core::backup_file_module())
                    if (const platform::FileResult written = module->create_dbxml(""); !written) {
                        core::tell_not_saved(written, "lg_notwritten_backup");
                        return;
                    }
                if (!core::fileexists(core::k_backup_mail_file))
                    return;
                core::backup_globals().withoutalertswz = 0;
                core::uploadPelunBackup(core::k_backup_mail_file,
                                        core::upload_path(core::UploadPath::backup));
            });
        });
}

void BackupScene::start_server_restore() {
    after(1, [this] {
        core::BackupGlobals& g = core::backup_globals();
        g.withoutalertswz = 0;
        g.errorjumppelun = 0;
        m_restoring = true;
        m_quiet_polls = 0;
        core::downloadfilepelun("forceload");
        watch_restore();
    });
}

// The restore has ended on this screen when nothing of it is left for a
// while: no activity indicator, no open alert and no change of scene under
// way (a restore that leaves changes scene 50 ms after its end).
void BackupScene::watch_restore() {
    after(100, [this] {
        const bool busy =
            native::activityIndicatorOn() || !native::alerts().empty() || app::director().changing();
        m_quiet_polls = busy ? 0 : m_quiet_polls + 1;
        if (m_quiet_polls < 3) {
            watch_restore();
            return;
        }
        m_restoring = false;
        if (m_lock_due)
            lock();
    });
}

} // namespace backup::screens
