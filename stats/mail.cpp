/*
 * Mail of the statistics screens (see mail.h).
 */
#include "stats/mail.h"

#include "app/state.h"
#include "core/state.h"
#include "platform/device/files.h"
#include "platform/native/mail.h"
#include "platform/native/native.h"
#include "platform/render/render.h"

namespace stats {

namespace {

// A chart has thin lines and small texts, which a low quality smears.
constexpr double k_chart_quality = 0.9;

} // namespace

// Works on bytes, so a multi-byte character becomes one escape per byte: é, stored in UTF-8 as C3
// A9, gives "%C3%A9", and "a\nb" gives "a%0D%0Ab".
std::string url_encode(const std::string& text) {
    std::string crlf;
    crlf.reserve(text.size());
    for (char c : text) {
        if (c == '\n')
            crlf += "\r\n";
        else
            crlf += c;
    }
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // A byte grows to three characters at most, so this room is enough for the whole result.
    out.reserve(crlf.size() * 3);
    for (char c : crlf) {
        // Plain char may be signed; without the cast a byte above 127 could turn negative and
        // index outside the hex table.
        const auto u = static_cast<unsigned char>(c);
        const bool plain = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9');
        if (plain) {
            out += c;
        } else if (u == ' ') {
            out += "%20";
        } else {
            out += '%';
            out += hex[u >> 4];
            out += hex[u & 15];
        }
    }
    return out;
}

void mail_text(const std::string& subject, const std::string& body, const std::string& mailto_prefix) {
    if (app::state().osxapp == 1) {
        // The subject parameter goes unused here: the prefix has to carry any subject, and since
        // it is joined on as it stands, it must already be encoded.
        platform::native::openURL(mailto_prefix + url_encode(body));
        return;
    }
    platform::native::MailOptions mail;
    mail.subject = subject;
    mail.body = body;
    // Whether the composer could open is not looked at: a device that cannot
    // send mail shows nothing further.
    platform::native::showMailPopup(mail);
}

bool capture_jpeg(const platform::Bounds& area, const std::string& file_name) {
    const std::string path = platform::path_for_file(file_name, platform::Folder::Documents);
    // An empty path means the name was refused, so nothing is rendered or written.
    if (path.empty()) {
        core::core_log("chart capture: the file name leaves the documents folder: " + file_name);
        return false;
    }
    platform::Pixmap picture = platform::render_bounds(area);
    if (!platform::write_image(picture, path, platform::ImageFormat::jpeg, k_chart_quality)) {
        core::core_log("chart capture: the picture could not be saved as " + file_name);
        return false;
    }
    return true;
}

// Only the name and folder are handed over, so the picture must already have been saved, as
// capture_jpeg does into the same folder.
void mail_picture(const std::string& subject, const std::string& body, const std::string& file_name) {
    platform::native::MailOptions mail;
    mail.subject = subject;
    mail.body = body;
    mail.attachments.push_back({file_name, platform::Folder::Documents, "image/jpeg"});
    platform::native::showMailPopup(mail);
}

} // namespace stats
