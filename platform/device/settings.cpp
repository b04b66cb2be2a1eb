/*
 * Reading and writing the device settings file.
 */
#include "platform/device/settings.h"

#include "platform/device/files.h"

#include <filesystem>

namespace platform {

namespace {

// Nothing is cached: each lookup reads the file again, and a store reads it, changes one key and
// writes the whole object back. Damaged lets the store tell text that is no JSON object from a
// missing file, as both read as an empty object.
enum class Damaged { no, yes };

Json read_settings(Damaged& damaged) {
    damaged = Damaged::no;
    std::string path = path_for_file(k_device_settings_file, Folder::Documents);
    if (!file_exists(path))
        return Json::object();
    std::string text;
    if (!read_file_at(path, text))
        return Json::object();
    // With exceptions turned off a syntax error comes back as a discarded value. An array or a
    // bare number parses, but has no keys to look up.
    Json j = Json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        log_line("device",
                 std::string(k_device_settings_file) + " is not a JSON object; its answers are ignored");
        damaged = Damaged::yes;
        return Json::object();
    }
    return j;
}

} // namespace

Json device_settings() {
    Damaged damaged;
    return read_settings(damaged);
}

Json device_setting(const std::string& key) {
    Json all = device_settings();
    auto it = all.find(key);
    return it == all.end() ? Json() : *it;
}

bool store_device_setting(const std::string& key, const Json& value) {
    Damaged damaged;
    Json all = read_settings(damaged);
    if (damaged == Damaged::yes) {
        std::string name = std::string(k_device_settings_file);
        // The rename must come before the write, which would otherwise replace the owner's text
        // with the single new key.
        if (!rename_file(name, name + ".damaged", Folder::Documents))
            return false;
    }
    all[key] = value;
    return static_cast<bool>(write_file(k_device_settings_file, Folder::Documents, all.dump(2) + "\n"));
}

} // namespace platform
