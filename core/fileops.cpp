/*
 * Screen capture, the temporary backup files, file tests and the
 * connectivity probe.
 */
#include "core/fileops.h"

#include "core/dates.h"
#include "core/shell_link.h"
#include "core/state.h"
#include "core/text.h"
#include "platform/device/files.h"
#include "platform/display/display.h"
#include "platform/native/native.h"
#include "platform/net/http.h"
#include "platform/render/render.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <string>
#include <string_view>

namespace core {

namespace {

constexpr double k_screenshot_quality = 0.7;

} // namespace

void screenshot(const std::string& fileName) {
    (void)createimagefolder(); // without it the picture's own write fails, and that is logged
    const std::string path = platform::path_for_file(fileName, platform::Folder::Documents);
    if (path.empty()) {
        core_log("screenshot: the file name leaves the documents folder: " + fileName);
        return;
    }
    const auto& m = platform::Display::metrics();
    platform::Bounds whole{0, 0, m.contentWidth, m.contentHeight};
    platform::Pixmap picture = platform::render_bounds(whole);
    if (!platform::write_image(picture, path, platform::ImageFormat::jpeg, k_screenshot_quality))
        core_log("screenshot: the picture could not be saved as " + fileName);
}

namespace {

bool all_digits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool ends_with(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// A temporary file that a write or a download of an earlier run left: the
// write path's "NAME.tmp-PID" of a process that is gone, a picture's or a
// mail's "NAME.part", a download's ".NAME.partN", or the new database of a
// reset that never took the diary's place, with its journals.
bool is_leftover(std::string_view name) {
    if (const std::size_t at = name.rfind(".tmp-"); at != std::string_view::npos) {
        const std::string_view pid = name.substr(at + 5);
        if (!all_digits(pid) || pid.size() > 9)
            return false;
        const long n = std::stol(std::string(pid));
        return n != static_cast<long>(::getpid()) && ::kill(static_cast<pid_t>(n), 0) != 0 && errno == ESRCH;
    }
    if (ends_with(name, ".part"))
        return true;
    if (name.size() > 1 && name[0] == '.')
        if (const std::size_t at = name.rfind(".part");
            at != std::string_view::npos && all_digits(name.substr(at + 5)))
            return true;
    return name == "pelun.db-new" || name == "pelun.db-new-journal" || name == "pelun.db-new-wal" ||
           name == "pelun.db-new-shm";
}

} // namespace

void remove_leftovers() {
    remove_backupfiles();
    const std::string documents = platform::folders().documents;
    if (documents.empty())
        return;
    for (const char* folder : {"", "Images", "Outbox"}) {
        std::error_code ec;
        const std::filesystem::path dir = std::filesystem::path(documents) / folder;
        for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
            std::error_code fec;
            if (!it->is_regular_file(fec) || !is_leftover(it->path().filename().string()))
                continue;
            if (std::filesystem::remove(it->path(), fec))
                core_log("Removed " + it->path().string() + ", left half-done by an earlier run.");
        }
    }
}

void remove_backupfiles() {
    // Leftovers that stay are written anew before they are used again.
    (void)platform::remove_file(k_backup_mail_file, platform::Folder::Documents);
    (void)platform::remove_file(k_imported_file, platform::Folder::Documents);
}

bool fileexists(const std::string& name) {
    return fileexists2(name);
}

void checkforinternet() {
    const std::string url = platform::network::server_base_url() +
                            "/?a=" + number_text(static_cast<long long>(std::floor(now_seconds())));
    platform::network::request(url, "GET", [](const platform::Event& e) {
        if (e.text("phase") != "ended")
            return;
        if (e.data.value("isError", false))
            platform::native::showAlert(lg("lg_chat_network"), lg("lg_chat_network2"), {lg("lg_ok")});
    });
}

} // namespace core
