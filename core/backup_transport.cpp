/*
 * The backup transport: schedule test, exit work, upload and download of the
 * XML backup with their answers, the restore alerts and the automatic
 * restore. See backup_transport.h.
 */
#include "core/backup_transport.h"

#include "core/cycle.h"
#include "core/dates.h"
#include "core/db.h"
#include "core/fileops.h"
#include "core/keys.h"
#include "core/planner.h"
#include "core/prefs.h"
#include "core/repairs.h"
#include "core/scenes.h"
#include "core/shell_link.h"
#include "core/state.h"
#include "core/text.h"
#include "core/value.h"
#include "platform/device/files.h"
#include "platform/device/profile.h"
#include "platform/native/native.h"
#include "platform/net/http.h"
#include "platform/runtime/runtime.h"

#include <openssl/evp.h>

#include <cmath>
#include <stdexcept>
#include <vector>

namespace core {

namespace {

const char* const backup_file = k_backup_mail_file;
const char* const imported_file = k_imported_file;
const char* const upload_backup_path = "/!uploaduserdata/upload_backup.php?al=";
const char* const upload_sharestat_path = "/!uploaduserdata/upload_sharestat.php?al=";
const char* const download_path = "/!uploaduserdata/download_backup.php";
const char* const cloud_picture = "graphics/cloudwork.jpg";

// The module's own state: set once the app is quitting, and whether the
// current upload already showed its error alert.
struct TransportState {
    bool quitting = false;
    bool upload_error_shown = false;
    // The file of the upload in flight, deleted once its answer came: the
    // backup holds the whole diary and the passcode, and nothing reads it
    // after the upload.
    std::string uploaded_file;
};

TransportState& state() {
    static TransportState s;
    return s;
}

int& change_flag() {
    return store().anychangebeforeautobackup;
}

int number_or(const std::string& text, int fallback) {
    const auto n = to_number(text);
    return n ? static_cast<int>(*n) : fallback;
}

double number_or(const std::string& text, double fallback) {
    return to_number(text).value_or(fallback);
}

std::string device_pref(const char* key, const char* fallback = "") {
    return db_getvaluepref(0, key, fallback);
}

// The text of the automatic-backup alert for the provider that is on.
std::string autobackup_alert_text() {
    if (prefs().autobackup_pelun == 1)
        return lgformat(lg("lg_autobackup2"), "Pelun");
    if (backup_host().canUseDropbox())
        return lgformat(lg("lg_autobackup2"), "Dropbox");
    return {};
}

void alert(const std::string& title, const std::string& message, std::vector<std::string> buttons,
           platform::Listener listener = {}) {
    platform::native::showAlert(title, message, buttons, std::move(listener));
}

platform::Listener restore_alert_listener() {
    return [](const platform::Event& event) {
        onCompletePelunDownload(event);
        return true;
    };
}

void indicator(platform::native::Indicator on) {
    platform::native::setActivityIndicator(on);
}

void remove_cloud_picture() {
    auto& img = backup_globals().loadbackupimg;
    if (img) {
        img->removeSelf();
        img.reset();
    }
}

// 50 ms later: the lock screen when a passcode is set, else the calendar.
void scene_after_restore() {
    platform::Runtime::get().perform_with_delay(50, [](const platform::Event&) {
        const std::string scene =
            device_pref(core::keys::pw).empty() ? core::scenes::pelun : core::scenes::getpassword;
        backup_host().gotoScene(scene);
    });
}

std::string base64(const std::string& bytes) {
    std::string out(4 * ((bytes.size() + 2) / 3), '\0');
    const int n =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                        reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    out.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return out;
}

// The detail of a network error: the status of an answer and the failure
// text, each only when there is one.
std::string error_detail(const platform::Event& event) {
    std::string detail;
    const double status = event.number("status", -1);
    if (status > 0)
        detail = number_text(status);
    const std::string response = event.text("response");
    if (!response.empty()) {
        if (!detail.empty())
            detail += " ";
        detail += response;
    }
    return detail;
}

bool is_error(const platform::Event& event) {
    auto it = event.data.find("isError");
    return it != event.data.end() && it->is_boolean() && it->get<bool>();
}

bool has_ended(const platform::Event& event) {
    return event.text("phase") == "ended";
}

// The text of a transfer failure: the automatic-backup text filled with the
// provider, then " : " and what went wrong.
std::string network_error_text(const std::string& detail) {
    std::string text = lgformat(lg("lg_autobackup2"), "Pelun") + " : ";
    text += detail;
    return text;
}

// One upload failure, shown at most once per upload and never while quitting.
void report_upload_failure(const std::string& detail) {
    if (state().upload_error_shown || state().quitting)
        return;
    alert(lg("lg_autobackup"), network_error_text(detail), {lg("lg_ok")});
    state().upload_error_shown = true;
}

// A backup file that could not be written or read: the user is told in her
// language what failed and why in plain words, not as trouble with the
// network or the login; the path and the system's words went to the log.
void report_file_failure(std::string_view what, const platform::FileResult& result) {
    if (state().upload_error_shown || state().quitting)
        return;
    alert(lg("lg_autobackup"), lg(what) + "\n" + fault_text(result.fault), {lg("lg_ok")});
    state().upload_error_shown = true;
}

// The upload has ended, whatever its outcome: its file goes.
void remove_uploaded_file() {
    std::string& name = state().uploaded_file;
    // A file that stays is written anew by the next backup before it is sent.
    if (!name.empty())
        (void)platform::remove_file(name, platform::Folder::Documents);
    name.clear();
}

// An automatic upload that could not be sent leaves the upload state
// unconfirmed ("!abs!" "1") and the diary marked as changed, so that the next
// suspend tries again and no automatic restore replaces it meanwhile.
void upload_not_sent() {
    if (!db_insertpref(0, core::keys::abs, "1"))
        core::tell_not_saved();
    change_flag() = 1;
}

} // namespace

BackupGlobals& backup_globals() {
    static BackupGlobals g;
    return g;
}

namespace {
BackupHost* g_host = nullptr;
BackupFileModule* g_file_module = nullptr;
} // namespace

void set_backup_host(BackupHost* host) {
    g_host = host;
}

BackupHost& backup_host() {
    if (!g_host)
        throw std::logic_error("backup transport: no host installed");
    return *g_host;
}

void set_backup_file_module(BackupFileModule* module) {
    g_file_module = module;
}

BackupFileModule* backup_file_module() {
    return g_file_module;
}

void set_firststarttime(const nlohmann::json& value) {
    backup_globals().firststarttime = value;
    backup_host().firststarttime_changed(value);
}

void reset_backup_transport() {
    state() = TransportState{};
    remove_cloud_picture();
    backup_globals() = BackupGlobals{};
}

bool backup_quitting() {
    return state().quitting;
}

std::string upload_path(UploadPath which) {
    return std::string(which == UploadPath::backup ? upload_backup_path : upload_sharestat_path) +
           prefs().actlanguage;
}

bool checkifbackupneeded() {
    const double last_backup = number_or(device_pref(core::keys::lb, "0"), 0.0);
    Prefs& p = prefs();
    p.autobackup_dropbox = number_or(device_pref(core::keys::aub_d, "0"), 0);
    p.autobackup_pelun = number_or(device_pref(core::keys::aub_m, "0"), 0);
    p.autosync = number_or(device_pref(core::keys::aus, "0"), 0);
    const double interval = number_or(device_pref(core::keys::badays, "5"), 5.0);

    const bool enabled =
        p.autobackup_pelun == 1 || (p.autobackup_dropbox == 1 && backup_host().canUseDropbox());
    if (!enabled)
        return false;
    const bool changed = change_flag() == 1;
    if (interval == 0 && changed)
        return true;
    if (interval > 0 && last_backup + 86400 * interval < now_seconds())
        return true;
    return p.autosync == 1 && changed;
}

void dowhenappexit(std::string_view eventType) {
    if (eventType == "applicationExit")
        state().quitting = true;
    if (checkifbackupneeded()) {
        change_flag() = 0;
        if (!db_insertpref(0, core::keys::abs, "1"))
            core::tell_not_saved();
        doautobackup();
    }
    if (backup_globals().osxapp == 1)
        return;
    const double last_planning = number_or(device_pref(core::keys::ln, "0"), 0.0);
    if (last_planning + 86400 < now_seconds() || number_or(device_pref(core::keys::ac, "0"), 0) == 1) {
        savelastnotification();
        setNotifications();
        saveanychange("0");
    }
}

void doautobackup() {
    const std::string alert_text = autobackup_alert_text();
    if (prefs().autobackup_pelun == 1) {
        if (!device_pref(core::keys::pelbem).empty() && !device_pref(core::keys::pelbid).empty()) {
            BackupFileModule* module = backup_file_module();
            const platform::FileResult written =
                module ? module->create_dbxml("") : platform::FileResult::failure("no backup module");
            if (!written) {
                // A file from an earlier backup must not go out in its place;
                // nothing goes out now, and the next backup writes it anew.
                (void)platform::remove_file(backup_file, platform::Folder::Documents);
                upload_not_sent();
                core_log("Automatic backup: the backup file could not be written: " + written.message);
                // This backup's own failure, whatever an earlier upload showed.
                state().upload_error_shown = false;
                report_file_failure("lg_notwritten_backup", written);
                return;
            }
            if (fileexists(backup_file)) {
                backup_globals().withoutalertswz = 1;
                indicator(platform::native::Indicator::on);
                if (!db_insertpref(0, core::keys::laulm, ""))
                    core::tell_not_saved();
                uploadPelunBackup(backup_file, upload_path(UploadPath::backup));
            }
        } else {
            saveanychange("1");
            if (!state().quitting)
                alert(lg("lg_autobackup"), alert_text, {lg("lg_ok")});
        }
        return;
    }
    // The Dropbox variant, through its client while the client is loaded
    // and connected; otherwise the user is told that it is unavailable.
    BackupHost& host = backup_host();
    if (host.canUseDropbox()) {
        if (host.dropbox_connected())
            host.dropbox_autoupload();
        return;
    }
    if (!state().quitting)
        alert(lg("lg_autobackup"), lg("lg_dropbox_disabled"), {lg("lg_ok")});
}

void uploadPelunBackup(const std::string& fileName, const std::string& path,
                       const std::optional<std::string>& installation_id) {
    indicator(platform::native::Indicator::on);
    state().upload_error_shown = false;
    std::string bytes;
    const platform::FileResult read = platform::read_file(fileName, platform::Folder::Documents, bytes);
    if (!read) {
        // Nothing can be sent: end the wait and say so, as for a failed request.
        indicator(platform::native::Indicator::off);
        if (path.rfind(upload_backup_path, 0) == 0)
            upload_not_sent();
        core_log("Backup upload: " + fileName + " cannot be read: " + read.message);
        report_file_failure("lg_notread_backup", read);
        return;
    }

    const Prefs& p = prefs();
    const int default_cycle = number_or(db_getvaluepref(p.actuserid, core::keys::cl, "28"), 28);
    platform::network::RequestParams params;
    params.headers = {
        {"Content-Type", "multipart/text"},
        {"UIDID", installation_id ? *installation_id : device_pref(core::keys::rnd_id)},
        {"eMail", device_pref(core::keys::pelbem)},
        {"BackupId", device_pref(core::keys::pelbid)},
        {"BackupTime", backup_globals().lastcreate_dbxml},
        {"savgcyclel",
         number_text(static_cast<long long>(calc_avgcyclelength(db_latestendpregnancy(), default_cycle)))},
        {"savgluteall", db_getvaluepref(p.actuserid, core::keys::ll, "4")},
        {"savgperl", db_getvaluepref(p.actuserid, core::keys::pl, "5")},
        {"spregnant", db_countpregs() > 0 ? "1" : "0"},
        {"stheme", p.acttheme},
        {"cambridge", number_text(static_cast<long long>(globals().gocambridge))},
        {"platform", platform_code()},
        {"appversion", shell_appversion()},
        {"slang", p.actlanguage},
    };
    // The statistics upload is anonymous: the backup account (its e-mail
    // address and backup id) stays off it, as it stays out of its file.
    if (path.rfind(upload_sharestat_path, 0) == 0)
        std::erase_if(params.headers, [](const auto& header) {
            return header.first == "eMail" || header.first == "BackupId";
        });
    params.body = base64(bytes);
    // The request carries the whole diary and the account: it goes to the
    // server it names and nowhere a redirect points.
    params.redirects = platform::network::Redirects::none;
    state().uploaded_file = fileName;
    platform::network::request(platform::network::server_base_url() + path, "POST",
                               networkListenerPelunBackup, std::move(params));
}

UploadAnswer split_upload_answer(const std::string& answer) {
    UploadAnswer out;
    out.shown = answer;
    const std::size_t open = answer.find("<!");
    const std::size_t close = answer.rfind("!>");
    if (open == std::string::npos || close == std::string::npos || close < open + 2)
        return out;
    out.found = true;
    out.marker = answer.substr(open + 2, close - open - 2);
    out.shown = answer.substr(0, open) + answer.substr(close + 2);
    return out;
}

void networkListenerPelunBackup(const platform::Event& event) {
    if (is_error(event)) {
        remove_uploaded_file();
        indicator(platform::native::Indicator::off);
        report_upload_failure(error_detail(event));
        return;
    }
    if (!has_ended(event))
        return;
    remove_uploaded_file();
    indicator(platform::native::Indicator::off);
    const std::string response = event.text("response");
    const UploadAnswer answer = split_upload_answer(response);
    if (answer.found) {
        if (!db_insertpref(0, core::keys::laulm, answer.marker))
            core::tell_not_saved();
        savelastbackup();
        if (!db_insertpref(0, core::keys::abs, "2"))
            core::tell_not_saved();
        change_flag() = 0;
    }
    const bool ok = response.find("OK!") != std::string::npos;
    const bool started_by_user = backup_globals().withoutalertswz == 0;
    if (started_by_user || !ok) {
        if (globals().gocambridge == 1 && ok) {
            globals().gocambridge = 2;
        } else if (!state().quitting) {
            // An upload the user started is no automatic backup, and an
            // answer without a word of its own (a redirect that was not
            // followed, an empty page) still tells that the server did not
            // take the backup.
            std::string shown = answer.shown;
            if (shown.find_first_not_of(" \t\r\n") == std::string::npos)
                shown = ok ? std::string("OK!") : lg("no_server");
            alert(lg(started_by_user ? "lg_badr_upload" : "lg_autobackup"), shown, {lg("lg_ok")});
        }
    }
}

void downloadfilepelun(std::string_view mode) {
    indicator(platform::native::Indicator::on);
    platform::network::RequestParams params;
    params.headers = {
        {"BTime", number_text(static_cast<long long>(std::floor(now_seconds())))},
        {"eMail", device_pref(core::keys::pelbem)},
        {"BackupTime", mode == "forceload" ? std::string() : device_pref(core::keys::laulm)},
        {"BackupId", device_pref(core::keys::pelbid)},
    };
    params.response_file = platform::network::FileRef{imported_file, platform::Folder::Documents};
    params.progress = platform::network::Progress::download;
    params.redirects = platform::network::Redirects::none;
    platform::network::request(platform::network::server_base_url() + download_path, "GET",
                               dbnetworkListenerPelunDownload, std::move(params));
}

void dbnetworkListenerPelunDownload(const platform::Event& event) {
    BackupGlobals& g = backup_globals();
    if (is_error(event)) {
        globals().autoloadnetworkerror = 1;
        if (!state().quitting)
            alert(lg("lg_autobackup"), network_error_text(error_detail(event)), {lg("lg_ok")},
                  g.errorjumppelun == 1 ? restore_alert_listener() : platform::Listener{});
        onCompletePelunDownload(2);
        return;
    }
    if (!has_ended(event))
        return;
    change_flag() = 0;
    BackupFileModule* module = backup_file_module();
    std::string text;
    if (module && module->check_imported() == 1) {
        if (g.withoutalertswz == 1)
            onCompletePelunDownload(2);
        else if (!state().quitting)
            alert(lg("lg_bawi_alert1"), lg("lg_bawi_alert2"), {lg("lg_cancel"), lg("lg_confirm")},
                  restore_alert_listener());
    } else if (platform::read_file(imported_file, platform::Folder::Documents, text).ok && !text.empty()) {
        remove_backupfiles();
        g.errorjumppelun = 1;
        if (text == "!already_i!") {
            onCompletePelunDownload(1);
        } else {
            change_flag() = 1;
            if (!state().quitting)
                alert(lg("lg_bawi_alert1"), lg("lg_bawi_alert6"), {lg("lg_ok")}, restore_alert_listener());
        }
    } else {
        // No answer body at all: nothing was found on the server.
        remove_backupfiles();
        change_flag() = 1;
        if (!state().quitting)
            alert(lg("lg_bawi_alert1"), lg("lg_nobackupfound"), {lg("lg_ok")}, restore_alert_listener());
    }
    db_convertSingleToMultiSex();
    db_removeInvalidDates();
}

void onCompletePelunDownload(const platform::Event& event) {
    // A cancelled alert (the back key, or closed by the system) is answered
    // as its cancel button: every answer ends the wait on the cloud picture.
    if (event.text("action") == "cancelled") {
        onCompletePelunDownload(1);
        return;
    }
    if (event.text("action") != "clicked")
        return;
    onCompletePelunDownload(static_cast<int>(event.number("index", 0)));
}

void onCompletePelunDownload(int index) {
    BackupGlobals& g = backup_globals();
    if (index == 2) {
        change_flag() = 0;
        if (globals().autoloadnetworkerror == 0) {
            // A silent restore is the automatic one; the restore button
            // shows the answers.
            const bool replaced = install_checked_backup(g.withoutalertswz == 1 ? RestoreOrigin::automatic
                                                                                : RestoreOrigin::asked);
            remove_backupfiles();
            if (replaced) {
                if (g.setsync == 1) {
                    if (!db_insertpref(0, core::keys::aub_m, "1"))
                        core::tell_not_saved();
                    if (!db_insertpref(0, core::keys::aus, "1"))
                        core::tell_not_saved();
                    g.setsync = 0;
                }
                if (g.firststarttime.is_string() && g.firststarttime.get<std::string>() == "0") {
                    const double first = std::floor(now_seconds()) - 5000000;
                    set_firststarttime(first);
                    core::bookkeeping(db_insertpref(0, core::keys::fst, first));
                }
                savelastbackup();
                savelastnotification();
                saveanychange("1");
                backup_host().setlocallanguage();
                resettempvars();
                // A restore the user started ends with a word that it worked;
                // the automatic one stays silent.
                if (g.withoutalertswz == 0 && !state().quitting)
                    alert(lg("lg_bawi_alert1"), lg("lg_restore_done"), {lg("lg_ok")});
            } else {
                // The old diary is still in place; the next suspend uploads it.
                core_log("Backup restore: the backup could not be installed; the diary is unchanged.");
                change_flag() = 1;
            }
        }
        indicator(platform::native::Indicator::off);
        remove_cloud_picture();
        scene_after_restore();
        return;
    }
    remove_backupfiles();
    indicator(platform::native::Indicator::off);
    remove_cloud_picture();
    if (g.errorjumppelun == 1)
        scene_after_restore();
}

void tell_cut_texts() {
    BackupFileModule* module = backup_file_module();
    const std::vector<std::string> cut = module ? module->cut_by_last_restore() : std::vector<std::string>{};
    if (cut.empty() || state().quitting)
        return;
    // The alert names no text: an automatic restore may end on the lock
    // screen, where no day of the diary may show (the module's log names
    // each).
    alert(lg("lg_bawi_alert1"),
          lgformat(lg("lg_barestore_cut"),
                   numbersToLang(number_text(static_cast<long long>(k_restored_text_bound >> 10)))),
          {lg("lg_ok")});
}

bool install_checked_backup(RestoreOrigin origin, const DevicePrefs& also) {
    BackupFileModule* module = backup_file_module();
    if (!module)
        return false;
    DevicePrefs set_after = {{core::keys::abs, "2"}};
    if (origin == RestoreOrigin::automatic)
        for (const char* key : k_device_lock_keys)
            set_after.emplace_back(key, db_getvaluepref(0, key));
    set_after.insert(set_after.end(), also.begin(), also.end());
    if (!module->create_newdb(set_after))
        return false;
    tell_cut_texts();
    return true;
}

void loadautobackup(std::string_view mode) {
    BackupGlobals& g = backup_globals();
    remove_cloud_picture();
    g.loadbackupimg = platform::Display::newImage(nullptr, cloud_picture, platform::Folder::Resource, 0, 0);
    if (prefs().autobackup_pelun == 1) {
        g.withoutalertswz = 1;
        globals().autoloadnetworkerror = 0;
        g.setsync = mode == "setsync" ? 1 : 0;
        g.errorjumppelun = 1;
        downloadfilepelun();
        return;
    }
    // The Dropbox variant, through its client while it is loaded; without
    // it there is nothing to load. The user is told, as the automatic backup
    // tells, and never left on the cloud picture.
    if (backup_host().canUseDropbox()) {
        backup_host().dropbox_autorestore(mode);
        return;
    }
    indicator(platform::native::Indicator::off);
    remove_cloud_picture();
    if (!state().quitting)
        alert(lg("lg_autobackup"), lg("lg_dropbox_disabled"), {lg("lg_ok")});
    platform::Runtime::get().perform_with_delay(1, [](const platform::Event&) {
        change_flag() = 0;
        scene_after_restore();
    });
}

bool autorestore_due(UploadStateCheck check) {
    const Prefs& p = prefs();
    const bool dropbox = p.autobackup_dropbox == 1 && backup_host().canUseDropbox();
    if ((p.autobackup_pelun != 1 && !dropbox) || p.autosync != 1)
        return false;
    return check == UploadStateCheck::ignore || device_pref(core::keys::abs, "0") != "1";
}

double autorestore_delay_ms() {
    const char* last_upload = prefs().autobackup_pelun == 1 ? core::keys::laulm : core::keys::lauld;
    return platform::is_android() && device_pref(last_upload, "").empty() ? 500 : 0;
}

ResumeRestore restore_on_resume(std::function<void()> restore) {
    if (!autorestore_due(UploadStateCheck::ignore))
        return ResumeRestore::off;
    backup_globals().errorjumppelun = 0;
    if (!autorestore_due(UploadStateCheck::honour))
        return ResumeRestore::unconfirmed;
    if (!restore)
        restore = [] { loadautobackup(); };
    const double wait = autorestore_delay_ms();
    if (wait > 0)
        platform::Runtime::get().perform_with_delay(wait, [restore](const platform::Event&) { restore(); });
    else
        restore();
    return ResumeRestore::started;
}

} // namespace core
