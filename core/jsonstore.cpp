/*
 * The JSON file store. Reads never fail to their callers: a missing file
 * gives the resource's text or "[]", and a damaged text is handed back as it
 * is for the caller to decode. Writes replace the file atomically.
 */
#include "core/jsonstore.h"

#include "platform/device/files.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace core::jsonHandler {

namespace {

// Owns a POSIX file descriptor.
class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() { close(); }
    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    // Closes now and tells whether the close succeeded (a late write error
    // shows up here).
    bool close() {
        if (m_fd < 0)
            return true;
        const int rc = ::close(m_fd);
        m_fd = -1;
        return rc == 0;
    }

  private:
    int m_fd = -1;
};

// The whole text of a regular file, or nothing when it cannot be read.
std::optional<std::string> read_text(const std::string& path) {
    if (!platform::file_exists(path))
        return std::nullopt;
    std::unique_ptr<std::FILE, decltype(&std::fclose)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!f)
        return std::nullopt;
    std::string data;
    char buf[65536];
    std::size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, f.get())) > 0)
        data.append(buf, n);
    if (std::ferror(f.get()))
        return std::nullopt;
    return data;
}

bool write_all(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Writes the text to a temporary file beside the target and renames it over
// the target once it is complete and on disk.
bool replace_file(const std::string& path, std::string_view text) {
    const std::string temp = path + ".tmp-" + std::to_string(::getpid());
    FileDescriptor fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    if (!fd.valid())
        return false;
    const bool written = write_all(fd.get(), text) && ::fsync(fd.get()) == 0;
    if (!fd.close() || !written || std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

} // namespace

std::string loadFile(const std::string& file_name, platform::Folder folder) {
    if (auto text = read_text(platform::path_for_file(file_name, folder)))
        return *text;
    if (auto text = read_text(platform::path_for_file(file_name, platform::Folder::Resource))) {
        const nlohmann::json value = nlohmann::json::parse(*text, nullptr, /*allow_exceptions=*/false);
        if (!value.is_discarded())
            saveData(value, file_name);
        return *text;
    }
    return "[]";
}

void saveData(const nlohmann::json& value, const std::string& file_name) {
    if (!(value.is_object() || value.is_array()) || value.empty())
        return;
    const std::string path = platform::path_for_file(file_name, platform::Folder::Documents);
    if (path.empty())
        return;
    // Invalid UTF-8 in a text is replaced rather than thrown about: the
    // store's callers expect no failure.
    const std::string text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    // The callers expect no result; a file that cannot be written keeps its
    // previous contents.
    replace_file(path, text);
}

} // namespace core::jsonHandler
