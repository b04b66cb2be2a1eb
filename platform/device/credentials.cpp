/*
 * The credential store: a JSON object of names and secrets in a private file.
 */
#include "platform/device/credentials.h"

#include "platform/runtime/event.h"

#include <filesystem>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace platform {

namespace {

// Reads the store; a damaged file reads as empty (and is replaced by the next write).
Json load(const std::string& path) {
    std::error_code ec;
    // A store that does not exist yet is the normal first state and is not logged.
    if (!fs::exists(path, ec))
        return Json::object();
    std::string text;
    if (!read_file_at(path, text))
        return Json::object();
    // The last argument turns exceptions off, so bad text comes back as a discarded value. Valid
    // JSON of another kind, such as [1], is refused too, because the callers look up members by
    // name.
    Json j = Json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        log_line("credentials", "the credential store is damaged and reads as empty");
        return Json::object();
    }
    return j;
}

FileResult save(const std::string& path, const Json& j) {
    fs::path dir = fs::path(path).parent_path();
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec)
        return FileResult::failure("cannot create \"" + dir.string() + "\": " + ec.message());
    ::chmod(dir.c_str(), 0700);
    // write_file_at swaps the finished file in by a rename, so a failed write leaves the old store
    // in place.
    return write_file_at(path, j.dump() + "\n", 0600);
}

} // namespace

// The file is read afresh on each call. A value that is not a string counts as missing.
std::optional<std::string> CredentialStore::get(const std::string& key) const {
    Json j = load(m_path);
    auto it = j.find(key);
    if (it == j.end() || !it->is_string())
        return std::nullopt;
    return it->get<std::string>();
}

FileResult CredentialStore::set(const std::string& key, const std::string& value) {
    if (key.empty())
        return FileResult::failure("no credential name");
    Json j = load(m_path);
    j[key] = value;
    return save(m_path, j);
}

FileResult CredentialStore::remove(const std::string& key) {
    Json j = load(m_path);
    // Returning here avoids writing, or even creating, the store when there is nothing to delete.
    if (!j.contains(key))
        return FileResult::success();
    j.erase(key);
    return save(m_path, j);
}

std::string default_credentials_path() {
    // A trailing slash leaves an empty file name, which would put the store inside the documents
    // folder. Dropping it turns /a/docs/ into /a/docs, and the result is
    // /a/docs-keychain/credentials.json.
    fs::path docs = fs::path(folders().documents).lexically_normal();
    if (docs.filename().empty() && docs.has_parent_path())
        docs = docs.parent_path();
    fs::path dir = docs.parent_path() / (docs.filename().string() + "-keychain");
    return (dir / "credentials.json").string();
}

CredentialStore credentials() {
    return CredentialStore(default_credentials_path());
}

} // namespace platform
