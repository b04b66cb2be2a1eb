/*
 * The app's folders: resources (read-only, shipped with the app), documents
 * (the user's data: database, backups, photos) and temporary files. The
 * documents folder is chosen at start (--docs, else $XDG_DATA_HOME/pelun,
 * else ~/.local/share/pelun) and created when missing.
 *
 * The file operations take a name relative to one of the folders, so that a
 * name from outside ("../x", "/etc/x", "Images/../../x") can
 * never reach a file beyond its folder: such a name is refused before any
 * file is touched. Every operation reports failure as a result with a message
 * (and a log line), never by throwing; a write goes to a temporary file first
 * and replaces the old file only once the new one is complete, so a full disk
 * never leaves a half-written file in place of the user's data.
 *
 * The documents and temporary folders are for the user alone (mode 0700),
 * and so is every file and folder written into them (0600 and 0700),
 * whatever the process's umask: they hold the diary and its passcode.
 */
#pragma once

#include "platform/display/display.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct Folders {
    std::string resource;
    std::string documents;
    std::string temporary;
};

Folders& folders();
// Sets the folders and creates documents and temporary when missing.
void set_folders(const std::string& resource, const std::string& documents, const std::string& temporary);
std::string default_documents_dir();
std::string default_resource_dir();

// system.pathForFile: the full path of a name in a folder. Names that try to
// leave the folder ("..", absolute paths) give the empty text.
std::string path_for_file(const std::string& name, Folder folder);
bool file_exists(const std::string& path);

// The outcome of a file operation: ok, or a message that says what failed.
// What made a file operation fail, in the terms a user can be told: the
// storage is full (or the file outgrew what the system allows), the app may
// not write there, or anything else.
enum class FileFault { none, no_space, no_permission, other };
// The fault that an errno value stands for.
FileFault fault_of_errno(int err);

// Every function that returns one is a read or a write whose caller must
// look at the answer, so the type itself may not be dropped.
struct [[nodiscard]] FileResult {
    bool ok = true;
    // The detail for the log (paths and the system's words); never shown.
    std::string message;
    FileFault fault = FileFault::none;
    explicit operator bool() const { return ok; }
    static FileResult success() { return {}; }
    static FileResult failure(std::string why, FileFault fault = FileFault::other) {
        return {false, std::move(why), fault};
    }
};

enum class EntryKind { file, directory, other };
const char* to_string(EntryKind kind);

struct FolderEntry {
    std::string name;
    EntryKind kind = EntryKind::file;
    double modified = 0;     // seconds since the epoch
    std::uintmax_t size = 0; // bytes; 0 for folders
};

// One app at a time on a documents folder: a lock on the file "pelun.lock"
// in it, held until the process ends (the system lets go of it however the
// process ends). A second app on the same folder finds it in use, so that
// two writers never share one diary.
enum class FolderClaim { taken, in_use, failed };
FolderClaim claim_documents_folder();

// Whole-file reads and writes. Writes create missing parent folders below
// the folder itself.
FileResult read_file(const std::string& name, Folder folder, std::string& contents);
FileResult write_file(const std::string& name, Folder folder, const std::string& contents);
FileResult append_file(const std::string& name, Folder folder, const std::string& contents);
// Size in bytes of a regular file; nothing when it is missing or refused.
std::optional<std::uintmax_t> file_size(const std::string& name, Folder folder);
// The entries of a folder (the empty name lists the folder itself), sorted by name.
FileResult list_folder(const std::string& name, Folder folder, std::vector<FolderEntry>& entries);
// Creates a folder and its missing parents; an existing folder is no error.
FileResult make_folder(const std::string& name, Folder folder);
// Removes a file or an empty folder; a missing one is no error.
FileResult remove_file(const std::string& name, Folder folder);
// Renames within one folder; an existing target file is replaced.
FileResult rename_file(const std::string& from, const std::string& to, Folder folder);

// The same writes on a full path that the caller has already resolved (the
// services of the platform that keep their own files use these). Files are
// the user's alone (0600) unless a mode says otherwise; folders made on the
// way are 0700. A writer whose caller names the folder itself (a picture
// written where a script says) can refuse to make it, so that a mistyped
// folder is a failure and not a new folder.
enum class MissingFolders { make, refuse };
FileResult write_file_at(const std::string& path, const std::string& contents, unsigned mode = 0600,
                         MissingFolders missing = MissingFolders::make);
FileResult read_file_at(const std::string& path, std::string& contents);

// One line to standard error, prefixed with the service's name.
void log_line(const std::string& service, const std::string& message);

} // namespace platform
