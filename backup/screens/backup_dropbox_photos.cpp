/*
 * The Dropbox photo transfer `pelun-backup-dropbox-photos` (see
 * dropbox_screens.h): an upload replaces the photos in Dropbox by those on
 * the device, a restore replaces the photos on the device by those in
 * Dropbox, with a running count.
 *
 * The restore removes a photo from the device only once its replacement
 * set has arrived: each downloaded photo replaces the one of its name when
 * its download is complete, and the photos that Dropbox does not hold are
 * removed only after every download succeeded. A restore that fails half
 * way therefore loses no photo.
 */
#include "app/director.h"
#include "backup/screens/dropbox_screens.h"
#include "backup/screens/look.h"
#include "core/state.h"
#include "core/text.h"
#include "l10n/languages.h"
#include "platform/device/files.h"
#include "platform/native/native.h"
#include "ui/kit.h"

#include <algorithm>
#include <set>
#include <sstream>

namespace backup::screens {

using namespace platform;
using l10n::lg;

namespace {

constexpr const char* k_photo_folder = "Images";

} // namespace

std::string BackupDropboxPhotosScene::title() const {
    return lg("lg_p_photobackup");
}

std::vector<std::string> BackupDropboxPhotosScene::local_photos() {
    std::vector<std::string> names;
    std::vector<FolderEntry> entries;
    // A missing folder counts as empty.
    if (!platform::list_folder(k_photo_folder, Folder::Documents, entries))
        return names;
    for (const FolderEntry& e : entries)
        if (e.kind == EntryKind::file && e.name != ".DS_Store" &&
            e.name.find(".download") == std::string::npos)
            names.push_back(e.name);
    return names;
}

void BackupDropboxPhotosScene::build(Group& view, const Json&) {
    // A restore's search writes the list anew before it is read.
    (void)platform::remove_file(k_filelist_file, Folder::Documents);
    m_total = 0;
    dropbox_globals().photosuploaded = 0;
    m_connected = DropboxModule::connected();

    TransferColumn column = add_transfer_column(
        view, m_connected, lg("lg_p_patience"), [this] { connect_pressed(); }, [this] { upload_pressed(); },
        [this] { restore_pressed(); });
    m_connect = column.connect;
    m_upload = column.upload;
    m_restore = column.restore;
    m_progress =
        add_text(view, "", column.centre, column.next_y(60), 40 * font_resize(), 0.5, column.width, true);
    m_progress->name = "progress";
    m_upload->isVisible = m_restore->isVisible = m_connected;
}

std::string BackupDropboxPhotosScene::progress() const {
    return m_progress ? m_progress->text() : std::string();
}

void BackupDropboxPhotosScene::set_progress(const std::string& text) {
    if (m_progress)
        m_progress->setText(text);
}

void BackupDropboxPhotosScene::connect_pressed() {
    if (m_connected) {
        stop_watchers();
        if (DropboxModule* client = dropbox())
            if (const FileResult removed = client->deleteToken(); !removed) {
                // The credentials stay, and so does the connection.
                core::tell_not_saved(removed);
                return;
            }
        m_connected = false;
        set_button_label(*m_connect, lg("lg_badr_connect"));
        m_upload->isVisible = m_restore->isVisible = false;
        return;
    }
    probe(dropbox_settings().apiHost + "/", [this] {
        connect_client();
        m_connected = true;
        set_button_label(*m_connect, lg("lg_badr_disconnect"));
        watch([this] {
            DropboxGlobals& g = dropbox_globals();
            if (!g.connectdone)
                return false;
            g.connectdone = false;
            m_connected = true;
            m_upload->isVisible = m_restore->isVisible = true;
            return true;
        });
        if (DropboxModule::connected())
            dropbox_globals().connectdone = true;
    });
}

void BackupDropboxPhotosScene::upload_pressed() {
    native::showAlert(lg("lg_res_sure"), lg("lg_photoo_delsure"), {lg("lg_cancel"), lg("lg_ok")},
                      handled_while_alive([this](const Event& e) {
                          if (e.text("action") == "clicked" && e.number("index") == 2)
                              probe(dropbox_settings().contentHost + "/", [this] { start_upload(); });
                      }));
}

void BackupDropboxPhotosScene::start_upload() {
    connect_client();
    native::setActivityIndicator(native::Indicator::on);
    core::globals().autoloadnetworkerror = 0;
    set_progress(lg("lg_removeobackup"));
    if (DropboxModule* client = dropbox())
        client->deleteFile("Images");
    watch([this] {
        if (core::globals().autoloadnetworkerror <= 0)
            return false;
        DropboxGlobals& g = dropbox_globals();
        g.photosuploaded = 0;
        const std::vector<std::string> photos = local_photos();
        m_total = static_cast<int>(photos.size());
        for (const std::string& name : photos)
            if (DropboxModule* client = dropbox())
                client->putphoto(name);
        g.photouploaddone = 0;
        watch([this] {
            DropboxGlobals& g = dropbox_globals();
            set_progress("Uploading (" + std::to_string(g.photosuploaded) + "/" + std::to_string(m_total) +
                         ")");
            if (g.photosuploaded < m_total && g.photouploaddone != 2)
                return false;
            native::setActivityIndicator(native::Indicator::off);
            return true;
        });
        return true;
    });
}

void BackupDropboxPhotosScene::restore_pressed() {
    probe(dropbox_settings().contentHost + "/", [this] {
        native::showAlert(lg("lg_res_sure"), lg("lg_photo_delsure"), {lg("lg_cancel"), lg("lg_ok")},
                          handled_while_alive([this](const Event& e) {
                              if (e.text("action") == "clicked" && e.number("index") == 2)
                                  start_restore();
                          }));
    });
}

void BackupDropboxPhotosScene::start_restore() {
    connect_client();
    native::setActivityIndicator(native::Indicator::on);
    set_progress("");
    // The search writes the list anew before it is read.
    (void)platform::remove_file(k_filelist_file, Folder::Documents);
    DropboxGlobals& g = dropbox_globals();
    g.searchlistdone = 0;
    if (DropboxModule* client = dropbox())
        client->searchFileList("images");
    watch([this] {
        DropboxGlobals& g = dropbox_globals();
        if (g.searchlistdone <= 0)
            return false;
        const int outcome = g.searchlistdone;
        g.searchlistdone = 0;
        if (outcome == 2) {
            native::setActivityIndicator(native::Indicator::off);
            return true;
        }
        std::string text;
        // A list that cannot be read restores nothing.
        (void)platform::read_file(k_filelist_file, Folder::Documents, text);
        std::vector<std::string> paths;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            // A remote name that is no day photo's is never written here.
            if (!line.empty() && acceptable_photo_name(remote_file_name(line)))
                paths.push_back(line);
        g.photosuploaded = 0;
        m_total = static_cast<int>(paths.size());
        std::set<std::string> incoming;
        for (const std::string& path : paths) {
            incoming.insert(remote_file_name(path));
            connect_client();
            if (DropboxModule* client = dropbox())
                client->getPhoto(path);
        }
        core::globals().autoloadnetworkerror = 0;
        const int refused_before = g.photo_download_refused;
        watch([this, incoming, refused_before] {
            DropboxGlobals& g = dropbox_globals();
            set_progress("Downloading (" + std::to_string(g.photosuploaded) + "/" + std::to_string(m_total) +
                         ")");
            const bool failed = core::globals().autoloadnetworkerror == 1;
            // A photo the service refused keeps the device's own; only a
            // restore in which every photo arrived removes the others.
            const bool complete = !failed && g.photo_download_refused == refused_before;
            if (g.photosuploaded < m_total && !failed)
                return false;
            native::setActivityIndicator(native::Indicator::off);
            // Every photo arrived: those that Dropbox does not hold go.
            if (complete)
                for (const std::string& name : local_photos())
                    if (!incoming.count(name))
                        // A photo that stays is only one more than Dropbox holds.
                        (void)platform::remove_file(std::string(k_photo_folder) + "/" + name,
                                                    Folder::Documents);
            return true;
        });
        return true;
    });
}

} // namespace backup::screens
