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

#include <cmath>

namespace core {

namespace {

constexpr double k_screenshot_quality = 0.7;

} // namespace

void screenshot(const std::string& fileName) {
    createimagefolder();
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

void remove_backupfiles() {
    platform::remove_file(k_backup_mail_file, platform::Folder::Documents);
    platform::remove_file(k_imported_file, platform::Folder::Documents);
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
