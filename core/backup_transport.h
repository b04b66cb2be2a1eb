/*
 * The backup transport of the core library: moving the XML backup between
 * the device and the app's server, and deciding when that happens by itself.
 *
 * It holds the schedule test of the automatic backup, the work done when the
 * app is suspended or quit (automatic upload, re-planning of the reminders),
 * the upload and the download with their answer handlers, the confirmation
 * and installation of a downloaded backup, and the automatic restore run at
 * start and on resume. The file itself is written, tested and installed by
 * the backup module (global handle `wzbackup`), which lives above the core
 * library and installs itself here through `BackupFileModule`; the scene
 * manager, the language module and the Dropbox client are reached through
 * the host `BackupHost`, the language texts and the app version through the core's
 * link to the app shell (shell_link.h), all filled at start.
 *
 * Every request goes to `platform::network::server_base_url()` followed by
 * the path. Everything runs on the app's one thread: requests return at
 * once and their answers arrive later as events on the loop.
 */
#pragma once

#include "core/keys.h"
#include "platform/device/files.h"
#include "platform/display/display.h"
#include "platform/runtime/event.h"

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace core {

// Device-wide preferences (user id "0") that a restore sets in the same
// transaction, in place of what the file holds: each key with its value, or
// with none to leave no row of it.
using DevicePrefs = std::vector<std::pair<std::string, std::optional<std::string>>>;

// The longest user's text (a note, a comment, a name, a setting's value)
// that a restore keeps; a longer one is cut there.
inline constexpr std::size_t k_restored_text_bound = 64u << 10;

// What the transport needs of the backup module.
class BackupFileModule {
  public:
    virtual ~BackupFileModule() = default;
    // Writes "pelunbackup_email.pel" from the database; mode "" or
    // "noprivatedata" (the anonymous form, whose "!rnd_id!" row carries
    // installation_id when one is given). A write that fails leaves no
    // backup file at all.
    virtual platform::FileResult create_dbxml(std::string_view mode,
                                              std::string_view installation_id = {}) = 0;
    // 1 when "imported.xml" is a complete backup (its tree is kept), else 0.
    virtual int check_imported() = 0;
    // Replaces the database by the tree of the last check, only when that
    // check found a complete backup, and sets the given device-wide
    // preferences in the same transaction. True when the new database is in
    // place; false when the old one was kept.
    virtual bool create_newdb(const DevicePrefs& set_after) = 0;
    // The user's texts that the last restore had to cut to fit, one
    // description each; empty when nothing was cut.
    virtual std::vector<std::string> cut_by_last_restore() const = 0;
};

// The shared globals of the backup flows (owned by the app shell, set here).
struct BackupGlobals {
    int withoutalertswz = 0; // 1: the transfer runs silently
    int errorjumppelun = 0;  // 1: a download that installs nothing moves to the next scene
    int setsync = 0;         // 1 while a restore started by switching sync on runs
    // The cloud picture shown while an automatic restore runs.
    platform::ImagePtr loadbackupimg;
    // The UTC time of the last backup file, "2014-01-01 09:05:00".
    std::string lastcreate_dbxml;
    // The first-start time: the text "0" until it is known, then a number.
    nlohmann::json firststarttime = "0";
    // 1 in the desktop build: no reminder planning at suspend.
    int osxapp = 0;
};

BackupGlobals& backup_globals();

enum class UploadPath { backup, sharestat };

// What the transport asks of the layers above the core library; the
// composition root implements it and installs it at start, tests install a
// stub.
class BackupHost {
  public:
    virtual ~BackupHost() = default;
    // Changes to the scene of that name (the scene manager's gotoScene).
    virtual void gotoScene(const std::string& scene) = 0;
    // Loads the active user's language again (after a restore).
    virtual void setlocallanguage() = 0;
    // Told each new value of `firststarttime`, for the app shell's own copy.
    virtual void firststarttime_changed(const nlohmann::json& value) = 0;
    // Whether the automatic backup may use Dropbox: the build switch, and
    // the client loaded. Off in this build.
    virtual bool canUseDropbox() = 0;
    // The Dropbox client's side of it, asked only while canUseDropbox():
    // whether it holds a connection, its automatic upload, and its automatic
    // restore (mode "setsync" when the user switched sync on), which ends in
    // the next scene itself.
    virtual bool dropbox_connected() = 0;
    virtual void dropbox_autoupload() = 0;
    virtual void dropbox_autorestore(std::string_view mode) = 0;
};

void set_backup_host(BackupHost* host);
// The installed host; throws std::logic_error("backup transport: no host installed") when none is.
BackupHost& backup_host();

// The backup module, which installs itself here; without it no file is
// written or installed (each such step fails with "no backup module").
void set_backup_file_module(BackupFileModule* module);
BackupFileModule* backup_file_module();

// Sets `firststarttime` and tells the app shell through the host.
void set_firststarttime(const nlohmann::json& value);

// Puts the transport back to its state when the library loads: quitting
// and upload-error flags cleared, globals at their defaults. The host and
// the backup module stay.
void reset_backup_transport();

// True once the exit work ran with "applicationExit" (no alerts any more).
bool backup_quitting();

// The schedule test of the automatic backup.
bool checkifbackupneeded();
// The exit work: "" at every suspend, "applicationExit" before the app ends.
void dowhenappexit(std::string_view eventType = "");
// Writes the backup file and uploads it silently.
void doautobackup();
// Uploads a file of the documents folder to a path of the app's server.
// The header "UIDID" carries the device's installation id, or the one given
// here, which the file was written with.
void uploadPelunBackup(const std::string& fileName, const std::string& path,
                       const std::optional<std::string>& installation_id = std::nullopt);
// The upload path with the language number: "/!uploaduserdata/upload_backup.php?al=1".
std::string upload_path(UploadPath which);
// Downloads the newest backup; "forceload" asks for it even when this device stored it.
void downloadfilepelun(std::string_view mode = "");
// The automatic restore; "setsync" when the user switched automatic sync on.
void loadautobackup(std::string_view mode = "");

// The rule of the start function and of the screens' resume for the
// automatic restore: automatic backup to the app's server and automatic sync
// on (the mirrors) and, unless the caller ignores it, the last automatic
// upload not left unconfirmed ("!abs!" "1": this device may hold data that
// the server lacks, so restoring would overwrite them).
enum class UploadStateCheck { honour, ignore };
bool autorestore_due(UploadStateCheck check);
// The wait before that restore: 500 ms on Android while an automatic upload
// is still on its way ("!laulm!" is ""), else 0.
double autorestore_delay_ms();

// The automatic restore of a screen's resume, the one path of every screen
// that restores on resume. With automatic backup and sync off it does
// nothing (off). With the last automatic upload unconfirmed it restores
// nothing either (unconfirmed): the diary's last change may not have reached
// the server, and the server's older copy must not replace it. Otherwise it
// runs restore (the automatic restore of the service table), after the
// Android wait of autorestore_delay_ms(), and returns started; the restore
// then leads to the next scene.
enum class ResumeRestore { off, unconfirmed, started };
ResumeRestore restore_on_resume(std::function<void()> restore);

// How a restore came about, which decides what of this device it keeps.
// An automatic restore (at a start, on a resume, or when the user switched
// automatic sync on) brings the account's diary but never this device's
// lock: the passcode, its recovery address and the fingerprint switch stay
// as they were, and a device without a passcode stays without one. A restore
// that the user chose on a screen takes the whole file, as the user asked.
enum class RestoreOrigin { automatic, asked };

// The device-wide preferences that make up this device's lock.
inline constexpr const char* k_device_lock_keys[] = {core::keys::pw, core::keys::empw, core::keys::tchID};

// The one way a checked backup replaces the diary, for every channel (the
// app's server, a file on the device or from a mail, the Wi-Fi page,
// Dropbox): the backup module installs the file that its last check
// passed and, in the same transaction, the upload state becomes confirmed
// ("!abs!" "2", whatever the other device had stored): the diary now is a
// backup's, nothing of it waits for an upload, so the next automatic restore
// takes a newer server copy instead of skipping it. An automatic restore
// keeps this device's lock as well. A text of the file that the module had
// to cut to fit is told to the user. True when the new diary is in place;
// false, with the old diary kept, when there was nothing checked to install
// or the database refused it. `also` are device-wide preferences that the
// channel records after a restore (the times of the last backup and
// notification, the change mark), written in the same transaction, so that
// they cost no write of their own.
bool install_checked_backup(RestoreOrigin origin, const DevicePrefs& also = {});

// Tells the user that the last restore or import had to cut texts of the
// backup to fit (an alert that names their bound; the log names each text;
// nothing when none was cut or the app is quitting).
void tell_cut_texts();

// The answer handlers, and the listener of the restore alerts.
void networkListenerPelunBackup(const platform::Event& event);
void dbnetworkListenerPelunDownload(const platform::Event& event);
void onCompletePelunDownload(const platform::Event& event);
// The same listener for a button press with that index (1 cancel, 2 confirm).
void onCompletePelunDownload(int index);

// The answer text between the first "<!" and the last "!>", and the answer
// with that stretch (markers included) removed. marker is empty and found
// false when the answer has no such stretch.
struct UploadAnswer {
    bool found = false;
    std::string marker;
    std::string shown;
};
UploadAnswer split_upload_answer(const std::string& answer);

} // namespace core
