/*
 * The theme upload (see themeupload.h).
 */
#include "settings/themeupload.h"

#include "core/db.h"
#include "core/fileops.h"
#include "core/keys.h"
#include "core/state.h"
#include "l10n/languages.h"
#include "platform/device/files.h"
#include "platform/native/native.h"
#include "platform/net/http.h"
#include "settings/themestate.h"

#include <memory>
#include <utility>
#include <vector>

namespace settings {

using namespace platform;
using l10n::lg;

namespace {

// Separates the server's message from the theme's number; its length is also the step from the
// marker to the first digit.
constexpr std::string_view k_sqlid = "#sqlid:";

// An answer is good only when isError is not true and the status is 200 to 299; one without a
// status reads as -1 and so counts as failed.
bool failed(const Event& answer) {
    auto it = answer.data.find("isError");
    if (it != answer.data.end() && it->is_boolean() && it->get<bool>())
        return true;
    const double status = answer.number("status", -1);
    return status < 200 || status > 299;
}

// The pictures of one upload on their way: the first that arrives well
// ends the wait; when all have failed, the wait ends without a word.
struct PictureUploads {
    std::string message;
    int pending = 0;
    bool done = false;
};

// Runs once per picture, at its end. With two pictures a first failure takes pending from 2 to 1
// and leaves the indicator on, a second takes it to 0 and turns the indicator off. After a
// success, done keeps the other picture's answer from a second alert.
void picture_ended(const std::shared_ptr<PictureUploads>& uploads, const Event& answer) {
    if (uploads->done)
        return;
    --uploads->pending;
    if (failed(answer)) {
        if (uploads->pending <= 0) {
            uploads->done = true;
            native::setActivityIndicator(native::Indicator::off);
        }
        return;
    }
    uploads->done = true;
    native::setActivityIndicator(native::Indicator::off);
    native::showAlert(lg("lg_p_calthemes"), uploads->message, {lg("lg_ok")});
    // The server has the capture; the copy on the device is not needed.
    if (answer.text("response").find("_thumb.jpg") != std::string::npos)
        (void)remove_file(k_screenshot_file,
                          Folder::Documents); // the next capture writes over a copy that stays
}

void send_pictures(const ThemeUploadAnswer& answer) {
    struct Picture {
        const char* file;
        std::string name;
    };
    std::vector<Picture> pictures;
    // A file that is not on the device is left out, so that pending counts only uploads that are
    // started.
    for (Picture p : {Picture{k_screenshot_file, "theme_" + answer.id + "_thumb.jpg"},
                      Picture{k_wallpaper_file, "theme_" + answer.id + ".jpg"}})
        if (core::fileexists(p.file))
            pictures.push_back(std::move(p));
    // With no upload under way no answer would come to turn the indicator off.
    if (pictures.empty()) {
        native::setActivityIndicator(native::Indicator::off);
        return;
    }
    // The callbacks run after this function has returned, so they share ownership of the state.
    // The count is complete before the first request starts; counting up in the loop could let an
    // early failure end the wait too soon.
    auto uploads = std::make_shared<PictureUploads>();
    uploads->message = answer.message;
    uploads->pending = static_cast<int>(pictures.size());
    for (const Picture& p : pictures) {
        network::RequestParams params;
        params.headers = {{"Content-Type", "image/jpeg"}, {"filename", p.file}, {"photoname", p.name}};
        params.body_file = network::FileRef{p.file, Folder::Documents};
        params.timeout = 60;
        params.progress = network::Progress::upload;
        network::request(
            network::server_base_url() + "/themes/_upload_images.php", "PUT",
            [uploads](const Event& e) {
                // Progress events reach the same listener and must not lower the count.
                if (e.text("phase") == "ended")
                    picture_ended(uploads, e);
            },
            std::move(params));
    }
}

} // namespace

// "Thanks! OK!#sqlid:123" with a line end gives the message "Thanks! OK!" and the id "123". Until
// the checks have passed the answer keeps its defaults, so a caller needs to look at ok alone.
ThemeUploadAnswer read_theme_upload_answer(std::string_view body) {
    ThemeUploadAnswer answer;
    const std::size_t marker = body.find(k_sqlid);
    if (body.find("OK!") == std::string_view::npos || marker == std::string_view::npos)
        return answer;
    std::string_view id = body.substr(marker + k_sqlid.size());
    // The number may come with the line end of the server's page.
    while (!id.empty() && (id.back() == '\n' || id.back() == '\r' || id.back() == ' '))
        id.remove_suffix(1);
    // The number names the server's picture files; anything else is not an
    // answer to act on.
    if (!is_theme_id(id))
        return answer;
    answer.ok = true;
    answer.message = std::string(body.substr(0, marker));
    answer.id = std::string(id);
    return answer;
}

void dothemeupload() {
    native::setActivityIndicator(native::Indicator::on);
    network::RequestParams params;
    params.headers = {{"Content-Type", "text/html"},
                      {"eMail", core::db_getvaluepref(0, core::keys::pelbem, "")}};
    for (int i = 1; i <= 10; ++i)
        params.headers.emplace_back("thcol" + std::to_string(i), individual_colour(i));
    const std::string url = network::server_base_url() + "/themes/_upload_theme.php?" +
                            upload_query(theme_screens().themeuploadreststring);
    network::request(
        url, "POST",
        [](const Event& e) {
            if (e.text("phase") != "ended")
                return;
            auto it = e.data.find("isError");
            // A failed request takes a default answer, whose ok is false, and so leaves by the
            // same way as a body that cannot be read.
            const bool error = it != e.data.end() && it->is_boolean() && it->get<bool>();
            const ThemeUploadAnswer answer =
                error ? ThemeUploadAnswer{} : read_theme_upload_answer(e.text("response"));
            if (!answer.ok) {
                native::setActivityIndicator(native::Indicator::off);
                return;
            }
            // The indicator is still on here; turning it off passes to send_pictures and
            // picture_ended.
            send_pictures(answer);
        },
        std::move(params));
}

} // namespace settings
