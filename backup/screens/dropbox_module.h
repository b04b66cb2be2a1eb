/*
 * The Dropbox client `pelun-dropbox-module` (global handle `dropbox`) and
 * its second variant `pelun-dropbox-module_v2`: backups and day photos in
 * the app folder of the user's Dropbox, authorised with OAuth 1.0 and the
 * PLAINTEXT signature. The app loads the client only while the build switch
 * `canUseDropbox` is on; it is off in this build, and then dropbox() is null
 * and the Dropbox screens show the unavailable screen instead.
 *
 * Every operation returns at once. Results reach the callers through the
 * shared globals below (polled on every frame), through files in the
 * documents folder and through alerts; the download of a backup runs its
 * whole restore dialogue itself.
 *
 * The signature is a secret: it travels in the Authorization header of
 * every request, never in an address that a log or a proxy may keep, and
 * nothing the client sends or receives is written to the log. The app key
 * and secret and the three host addresses are settings (empty key and
 * secret in this build). A photo from Dropbox is stored only under a day
 * photo's name (or the wallpaper's), so a remote name can never write
 * outside the photo folder or over another file.
 */
#pragma once

#include "platform/device/files.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace backup::screens {

// The settings of the Dropbox feature. The file "build-settings.json" in
// the resource folder may set them: {"canUseDropbox": true, "dropbox":
// {"consumerKey": "...", "consumerSecret": "...", "apiHost": "https://...",
// "contentHost": "https://...", "webHost": "https://...", "probeUrl":
// "https://..."}}. Hosts must be https (plain http only on the loopback
// address); an unfit value keeps the default.
struct DropboxSettings {
    bool canUseDropbox = false;
    std::string consumerKey;    // `dropbox_consumerkey`
    std::string consumerSecret; // `dropbox_consumersecret`
    std::string apiHost = "https://api.dropbox.com";
    std::string contentHost = "https://api-content.dropbox.com";
    std::string webHost = "https://www.dropbox.com";
    // The well-known page that the backup screen's connectivity probe asks.
    std::string probeUrl = "https://www.example.com/";
};

DropboxSettings& dropbox_settings();
// Reads the settings file again (tests, after the resource folder changed).
void reload_dropbox_settings();

// The shared globals of the Dropbox feature (start values as the app shell
// sets them).
struct DropboxGlobals {
    bool connectdone = false;
    int searchlistdone = 0;
    bool backupinstalled = false;
    int photosuploaded = 0;
    int photouploaddone = 0;
    // The modification text asked for, "notime" without one, or true after a
    // network error (held as metadl_error).
    std::optional<std::string> metadltrue;
    bool metadl_error = false;
    // Counts the downloads of a backup whose dialogue has ended (restored,
    // declined, refused or failed), for the automatic restore's watcher.
    int getfile_ended = 0;
    // Counts photo downloads that the service answered with an error, so
    // that a restore knows not to remove the photos it could not replace.
    int photo_download_refused = 0;
};

DropboxGlobals& dropbox_globals();
void reset_dropbox_globals();

inline constexpr const char* k_filelist_file = "filelistvar";
inline constexpr const char* k_autobackup_name = "pelunbackup_autobackup";
// The theme wallpaper, the one photo of the folder that is no day photo.
inline constexpr const char* k_wallpaper_photo = "Images/dphoto-wallpaper.jpg";

// The request paths and the announced OAuth version of one client variant.
struct DropboxPaths {
    std::string oauth_version;
    std::string request_token;
    std::string authorize;
    std::string access_token;
    std::string metadata; // followed by the name
    std::string search;   // backups
    std::string search_photos;
    std::string download;     // followed by the name or path
    std::string upload;       // followed by the name
    std::string upload_photo; // followed by the name
    std::string delete_file;
    // The variant's authorisation page answers as an OAuth 2.0
    // authorisation-code grant: the return to the callback carries code and
    // state, and the code is exchanged at the access-token path.
    bool code_grant = false;
    // The variant's authorisation page address for a request token.
    std::function<std::string(const std::string& request_token, const std::string& state)> authorize_url;
};

// The paths of the client and of its second variant.
DropboxPaths dropbox_v1_paths();
DropboxPaths dropbox_v2_paths();

class DropboxModule {
  public:
    explicit DropboxModule(DropboxPaths paths);
    ~DropboxModule();
    DropboxModule(const DropboxModule&) = delete;
    DropboxModule& operator=(const DropboxModule&) = delete;

    void connect(const std::string& appKey, const std::string& appSecret, const std::string& root);
    void searchFileList(const std::string& kind = "");
    void getFile(const std::string& name, bool indicator = true);
    void getPhoto(const std::string& path);
    void putFile2(const std::string& autoFlag);
    void putphoto(const std::string& name);
    void deleteFile(const std::string& path);
    void getMeta(const std::string& name);
    // Removes the stored credentials; the answer says whether both went.
    platform::FileResult deleteToken();

    // Both credentials are in the credential store.
    static bool connected();

    // What the tests look at.
    // The anti-forgery value of the authorisation under way.
    std::string authorize_state() const;
    const DropboxPaths& paths() const { return m_paths; }

    struct Impl;

  private:
    std::shared_ptr<Impl> m_impl;
    DropboxPaths m_paths;
};

// The loaded client: null while the switch is off. load_dropbox() makes it
// when the switch is on (the app shell at start); tests may load it on a
// variant of their choice.
DropboxModule* dropbox();
void load_dropbox(std::optional<DropboxPaths> paths = std::nullopt);
void unload_dropbox();

// Helpers of the client, also for the screens and tests.
// "pelunbackup_" and the local date and time of t: YYYY-MM-DD_HH-MM-SS.
std::string dropbox_backup_name(double t);
// True for a day photo's name, dphoto-YYYY-MM-DD.jpg (a plausible date), and
// the wallpaper's.
bool acceptable_photo_name(const std::string& name);
// The last component of a remote path.
std::string remote_file_name(const std::string& path);
// The modification text of an upload or metadata answer, nothing without one.
std::optional<std::string> modified_text(const std::string& answer);
// Percent-encoding as UTF-8: keep_slash leaves "/" as it is.
std::string dropbox_escape(const std::string& text, bool keep_slash);
// 16 random letters and digits, made afresh for each authorisation.
std::string random_state_text();
// The header form of the OAuth parameters.
std::string oauth_header(const std::string& version, const std::string& key, const std::string& token,
                         const std::string& signature);

// The automatic backup and restore of the core library through the client.
void dropbox_autoupload();
void dropbox_autorestore(const std::string& mode);

} // namespace backup::screens
