/*
 * The shared storage folders and their listings (see storage.h).
 */
#include "platform/device/storage.h"

#include "platform/device/settings.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <system_error>

namespace fs = std::filesystem;

namespace platform::storage {

namespace {

// The device roots and the folders behind them, as the settings file leaves them.
std::map<std::string, std::string> roots() {
    std::map<std::string, std::string> out{{k_internal_card, folders().documents}};
    const Json mapping = device_setting("sharedStorage");
    if (mapping.is_object()) {
        for (auto it = mapping.begin(); it != mapping.end(); ++it) {
            if (it.value().is_string() && !it.value().get<std::string>().empty())
                out[it.key()] = it.value().get<std::string>();
            else if (it.value().is_null())
                out.erase(it.key());
        }
    }
    if (auto desktop = desktop_folder())
        out[*desktop] = *desktop;
    return out;
}

std::string without_trailing_slash(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

bool leaves_folder(const std::string& path) {
    for (const auto& part : fs::path(path))
        if (part == "..")
            return true;
    return false;
}

} // namespace

std::optional<std::string> desktop_folder() {
    const Json value = device_setting("desktopFolder");
    if (!value.is_string() || value.get<std::string>().empty())
        return std::nullopt;
    return without_trailing_slash(value.get<std::string>());
}

std::optional<std::string> host_path(const std::string& device_path) {
    if (device_path.empty() || leaves_folder(device_path))
        return std::nullopt;
    const std::string path = without_trailing_slash(device_path);
    // The longest root that the path lies in.
    std::optional<std::pair<std::string, std::string>> best;
    for (const auto& [root, folder] : roots()) {
        const std::string r = without_trailing_slash(root);
        const bool inside = path == r || (path.size() > r.size() && path.compare(0, r.size(), r) == 0 &&
                                          (r == "/" || path[r.size()] == '/'));
        if (inside && (!best || r.size() > best->first.size()))
            best = std::make_pair(r, folder);
    }
    if (!best)
        return std::nullopt;
    return best->second + path.substr(best->first.size());
}

FileResult list_folder(const std::string& device_path, std::vector<FolderEntry>& entries) {
    entries.clear();
    const auto folder = host_path(device_path);
    if (!folder)
        return FileResult::failure("no such folder on the device: " + device_path);
    std::error_code ec;
    fs::directory_iterator it(*folder, ec);
    if (ec)
        return FileResult::failure("cannot list " + device_path + ": " + ec.message());
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec)
            break;
        FolderEntry e;
        e.name = it->path().filename().string();
        std::error_code sec;
        // The link itself, not what it points to: a walk must not follow a
        // link into a folder it is already in.
        const fs::file_status status = it->symlink_status(sec);
        if (sec)
            continue; // attributes that cannot be read: the entry is skipped
        e.kind = fs::is_directory(status)      ? EntryKind::directory
                 : fs::is_regular_file(status) ? EntryKind::file
                                               : EntryKind::other;
        if (e.kind == EntryKind::file) {
            e.size = it->file_size(sec);
            if (sec)
                e.size = 0;
        }
        const auto mtime = fs::last_write_time(it->path(), sec);
        if (!sec) {
            const auto sys = std::chrono::file_clock::to_sys(mtime);
            e.modified = std::chrono::duration<double>(sys.time_since_epoch()).count();
        }
        entries.push_back(std::move(e));
    }
    if (ec) {
        entries.clear();
        return FileResult::failure("cannot list " + device_path + ": " + ec.message());
    }
    std::sort(entries.begin(), entries.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
    return FileResult::success();
}

FileResult read_file(const std::string& device_path, std::string& contents) {
    contents.clear();
    const auto path = host_path(device_path);
    if (!path)
        return FileResult::failure("no such file on the device: " + device_path);
    // Only a regular file is opened: a named pipe or a device would block
    // the app's one thread on its first read. A failure names the file and
    // then what the system met, as the reads of the app's own folders do.
    std::error_code ec;
    const fs::file_status status = fs::status(*path, ec);
    if (!fs::is_regular_file(status)) {
        const std::string reason = ec ? ec.message()
                                   : !fs::exists(status)
                                       ? std::make_error_code(std::errc::no_such_file_or_directory).message()
                                       : std::string("not a file");
        return FileResult::failure("cannot read \"" + device_path + "\": " + reason);
    }
    return read_file_at(*path, contents);
}

} // namespace platform::storage
