/*
 * The Dropbox backup screen `pelun-backup-dropbox` (see dropbox_screens.h):
 * connect and disconnect, a backup uploaded by hand, the way to the list of
 * backups in Dropbox and to the automatic backup settings.
 */
#include "app/director.h"
#include "backup/screens/backup_setsync.h"
#include "backup/screens/dropbox_screens.h"
#include "backup/screens/look.h"
#include "backup/screens/screens.h"
#include "core/db.h"
#include "core/keys.h"
#include "core/scenes.h"
#include "core/state.h"
#include "core/text.h"
#include "core/value.h"
#include "l10n/languages.h"
#include "platform/runtime/runtime.h"
#include "ui/kit.h"

namespace backup::screens {

using namespace platform;
using l10n::lg;

namespace {

// Reads a stored preference as a whole number. Text that is no number counts as 0 and a fraction
// is cut off, so "2.9" gives 2.
int number_of(const std::string& text) {
    return static_cast<int>(core::to_number(text).value_or(0));
}

} // namespace

std::string BackupDropboxScene::title() const {
    return lg("lg_p_backupdropbox");
}

// Words the automatic backup's setting for the second line of its button. The order of the tests
// matters: the switch outranks everything, then automatic sync outranks the interval. With aub_d
// "1" and aus "0", badays "10" gives the every-10-days text, "-1" the disabled text, and "0",
// unreadable text or another negative number the every-exit text.
std::string BackupDropboxScene::autobackup_state(const std::string& aub_d, const std::string& aus,
                                                 const std::string& badays) {
    if (number_of(aub_d) != 1)
        return lg("lg_badr_disabled");
    if (number_of(aus) == 1)
        return "= " + lg("lg_ab_autosync");
    const int n = number_of(badays);
    if (n > 0)
        return core::lgformat(lg("lg_badr_everydays"), core::numbersToLang(n));
    if (n == -1)
        return lg("lg_badr_disabled");
    return lg("lg_badr_everyexit");
}

void BackupDropboxScene::build(Group& view, const Json&) {
    // With nothing stored the defaults "0", "0" and "10" make the button read as disabled. The two
    // switches are also copied into core::prefs(), so the values in memory agree with the stored
    // ones once this screen is open.
    const std::string aub_d = core::db_getvaluepref(0, core::keys::aub_d, "0");
    const std::string aus = core::db_getvaluepref(0, core::keys::aus, "0");
    const std::string badays = core::db_getvaluepref(0, core::keys::badays, "10");
    core::prefs().autobackup_dropbox = number_of(aub_d);
    core::prefs().autosync = number_of(aus);
    // Read once here; from then on connect_pressed keeps it up to date.
    m_connected = DropboxModule::connected();

    TransferColumn column = add_transfer_column(
        view, m_connected, lg("lg_badr_problem"), [this] { connect_pressed(); }, [this] { upload_pressed(); },
        [this] { restore_pressed(); });
    m_connect = column.connect;
    m_upload = column.upload;
    m_restore = column.restore;
    ButtonLook tall = column.look;
    tall.height = 130;
    // The label has two lines, the caption and the current state, hence the taller look.
    m_autobackup = action_button(view, lg("lg_badr_autoback") + "\n" + autobackup_state(aub_d, aus, badays),
                                 column.centre, column.next_y(130), tall, [this] { autobackup_pressed(); });
    m_autobackup->name = "autobackup";
    TextPtr warning = add_text(view, lg("lg_badr_problem2"), column.centre, column.next_y(0),
                               24 * font_resize(), 0.5, column.width);
    warning->anchorY = 0;
    warning->setTextColor(200, 30, 30);
    warning->name = "warning";
    // Comes last because the call reaches the buttons through the members set above; one not yet
    // set would be skipped and stay visible.
    show_connected_controls(m_connected);
}

void BackupDropboxScene::show_connected_controls(bool shown) {
    for (const GroupPtr& g : {m_upload, m_restore, m_autobackup})
        if (g)
            g->isVisible = shown;
}

// One button for both directions: m_connected decides whether a tap disconnects or connects.
void BackupDropboxScene::connect_pressed() {
    if (m_connected) {
        // Disconnect: only the stored credentials go; nothing is sent.
        stop_watchers();
        // When the client is not loaded there is no token to delete, and the screen just goes over
        // to its disconnected state.
        if (DropboxModule* client = dropbox())
            if (const FileResult removed = client->deleteToken(); !removed) {
                // The credentials stay, and so does the connection.
                core::tell_not_saved(removed);
                return;
            }
        m_connected = false;
        set_button_label(*m_connect, lg("lg_badr_connect"));
        show_connected_controls(false);
        return;
    }
    // The client is set up only in the probe's callback, so until that runs the button keeps its
    // connect label.
    probe(dropbox_settings().probeUrl, [this] {
        connect_client();
        // Set before the authorisation has finished, so a second tap in the meantime takes the
        // disconnect branch, which stops the watcher below. The other buttons stay hidden until
        // connectdone arrives.
        m_connected = true;
        set_button_label(*m_connect, lg("lg_badr_disconnect"));
        // The watcher returns false to go on waiting and true to end. It clears connectdone as it
        // takes it, so that a later connection does not see the old signal.
        watch([this] {
            DropboxGlobals& g = dropbox_globals();
            if (!g.connectdone)
                return false;
            g.connectdone = false;
            m_connected = true;
            show_connected_controls(true);
            return true;
        });
        // With the credentials already stored no authorisation runs.
        if (DropboxModule::connected())
            dropbox_globals().connectdone = true;
    });
}

void BackupDropboxScene::upload_pressed() {
    connect_client();
    if (DropboxModule* client = dropbox())
        client->putFile2("0");
    core::savelastbackup();
}

void BackupDropboxScene::restore_pressed() {
    removeall();
    Runtime::get().perform_with_delay(
        10, [](const Event&) { app::director().changeScene(core::scenes::backup_dropbox_selectfile); });
}

void BackupDropboxScene::photos_pressed() {
    removeall();
    Runtime::get().perform_with_delay(
        10, [](const Event&) { app::director().changeScene(core::scenes::backup_dropbox_photos); });
}

// open_backup_setsync is given this screen's own name, and what it returns names the scene to
// change to. It runs inside the timer, after this screen has been taken down.
void BackupDropboxScene::autobackup_pressed() {
    removeall();
    Runtime::get().perform_with_delay(1, [](const Event&) {
        app::director().changeScene(open_backup_setsync(core::scenes::backup_dropbox));
    });
}

// Only the release of the key counts, so one press leaves the screen once. The press itself and
// the other keys go on to DropboxScene.
bool BackupDropboxScene::onKeyEvent(const Event& event) {
    // The back key leads to the settings hub, the back button to the menu.
    const std::string key = event.text("keyName");
    if (event.text("phase") == "up" && (key == "back" || key == "menu")) {
        removeall();
        app::change_scene_soon(core::scenes::prefs);
        return true;
    }
    return DropboxScene::onKeyEvent(event);
}

} // namespace backup::screens
