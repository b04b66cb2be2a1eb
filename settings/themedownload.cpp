/*
 * The download of a shared theme (see themedownload.h).
 */
#include "settings/themedownload.h"

#include "backup/backup.h"
#include "core/dates.h"
#include "core/fileops.h"
#include "core/state.h"
#include "core/text.h"
#include "core/theme.h"
#include "core/value.h"
#include "core/xml.h"
#include "platform/device/files.h"
#include "platform/net/http.h"
#include "platform/render/render.h"
#include "settings/themestate.h"

#include <cmath>
#include <memory>

namespace settings {

using namespace platform;

namespace {

// The colour elements of a theme text, parts 1 to 10 in this order.
constexpr std::string_view k_colour_elements[] = {"bg",   "month", "wkdays", "days",   "ibar",
                                                  "temp", "alpha", "alpham", "alphai", "alphap"};

bool is_colour_element(std::string_view name) {
    for (std::string_view n : k_colour_elements)
        if (n == name)
            return true;
    return false;
}

// One flag for the whole program, handed out by reference so that download_theme can set it and
// finish can clear it.
bool& running() {
    static bool r = false;
    return r;
}

// Each way a started download ends comes through here, which frees the flag for the next one and
// sets the result the gallery watches. The reason is logged only on failure, so callers may pass
// one along with a result that can still be true.
void finish(bool ok, const std::string& why = {}) {
    running() = false;
    // A leftover download is written over by the next one.
    (void)remove_file(k_wallpaper_download_file, Folder::Documents);
    if (!ok)
        core::core_log("theme download: " + why + "; the theme stays as it was");
    theme_screens().gotnet_themes = ok ? "1" : "-1";
}

// A missing or non-boolean "isError" counts as no error; the callers look at the status as well.
bool is_error(const Event& answer) {
    auto it = answer.data.find("isError");
    return it != answer.data.end() && it->is_boolean() && it->get<bool>();
}

// A file that starts as a JPEG file does and decodes as a picture.
bool is_jpeg_file(const std::string& name) {
    const std::string path = path_for_file(name, Folder::Documents);
    std::string bytes;
    if (path.empty() || !read_file(name, Folder::Documents, bytes))
        return false;
    // The size is tested before the bytes are indexed. The casts matter where char is signed:
    // there 0xFF would read as -1 and never equal 255.
    if (bytes.size() < 4 || static_cast<unsigned char>(bytes[0]) != 0xFF ||
        static_cast<unsigned char>(bytes[1]) != 0xD8 || static_cast<unsigned char>(bytes[2]) != 0xFF)
        return false;
    // The first bytes alone would also accept a damaged file, so the picture must decode to a real
    // width and height too.
    const Pixmap picture = read_image(path);
    return picture.width > 0 && picture.height > 0;
}

// Stores the checked theme: the colours through the backup module, which
// also makes them the start colours until the next start. False when the
// colours could not be stored; the theme is then as it was.
bool store_theme(const std::string& text) {
    return backup::wzbackup().create_newtheme(text);
}

// The second half of the download. The text was checked before the wallpaper was requested, and
// the colours are stored last, so a failed wallpaper step returns before store_theme is reached.
void wallpaper_arrived(const std::string& text, const Event& answer) {
    if (is_error(answer)) {
        finish(false, "the wallpaper did not arrive (" + answer.text("errorMessage") + ")");
        return;
    }
    // An answer without a status becomes -1 and ends in the branch for anything other than 200.
    const int status = static_cast<int>(answer.number("status", -1));
    // Must come before the general status test, which would turn a theme without a wallpaper into
    // a failure.
    if (status == 404) {
        // The shared theme has no wallpaper of its own.
        if (!remove_file(k_wallpaper_file, Folder::Documents)) {
            finish(false, "the old wallpaper could not be removed");
            return;
        }
        finish(store_theme(text), "the colours could not be stored");
        return;
    }
    if (status != 200) {
        finish(false, "the wallpaper request answered with status " + std::to_string(status));
        return;
    }
    // Checked under its download name, so the wallpaper in use is replaced only by a file that has
    // already decoded.
    if (!is_jpeg_file(k_wallpaper_download_file)) {
        finish(false, "the wallpaper is no JPEG picture");
        return;
    }
    if (!rename_file(k_wallpaper_download_file, k_wallpaper_file, Folder::Documents)) {
        finish(false, "the wallpaper could not be put in place");
        return;
    }
    finish(store_theme(text), "the colours could not be stored");
}

void theme_text_arrived(const Event& answer) {
    const std::string body = answer.text("response");
    // Status 200 is not enough: an empty body is refused, and so is the plain line PHP answers
    // with when it finds no script.
    if (is_error(answer) || answer.number("status", -1) != 200 || body.empty() ||
        body == "No input file specified.\n") {
        finish(false, "the theme text did not arrive");
        return;
    }
    const ThemeCheck check = check_theme_text(body, core::globals().theme_indi_oid);
    if (!check.ok) {
        finish(false, check.why);
        return;
    }
    (void)core::createimagefolder(); // without it the download's own file is refused, which ends it
    network::RequestParams params;
    params.response_file = network::FileRef{k_wallpaper_download_file, Folder::Documents};
    params.max_response_bytes = k_wallpaper_limit;
    // The handler keeps its own copy of the body, since the local one ends with this function.
    // Only the "ended" phase is acted on; earlier phases are ignored.
    network::request(
        network::server_base_url() + "/themes/images/theme_" + check.id + ".jpg", "GET",
        [body](const Event& e) {
            if (e.text("phase") == "ended")
                wallpaper_arrived(body, e);
        },
        std::move(params));
}

} // namespace

// Stops at the first fault and puts its reason in why; ok and id are set only at the very end, so
// a refused text never yields an id.
ThemeCheck check_theme_text(std::string_view text, const std::string& fallback_id) {
    ThemeCheck check;
    const std::optional<core::xml::XmlNode> root = core::xml::newParser().ParseXmlText(text);
    if (!root) {
        check.why = "the theme text is no XML";
        return check;
    }
    bool has_data = false;
    std::string id = fallback_id;
    for (const core::xml::XmlNode& data : root->child) {
        if (data.name != "data")
            continue;
        has_data = true;
        for (const core::xml::XmlNode& part : data.child) {
            // Empty elements are skipped, so an empty colour passes and an empty "id" leaves the
            // fallback in place.
            if (!part.value || part.value->empty())
                continue;
            if (is_colour_element(part.name) && !core::is_colour_text(*part.value)) {
                check.why = "the colour \"" + part.name + "\" is not eight hexadecimal digits";
                return check;
            }
            // With several "id" elements the last one counts, across all "data" elements.
            if (part.name == "id")
                id = *part.value;
        }
    }
    if (!has_data) {
        check.why = "the theme text has no colours";
        return check;
    }
    // Tested after the loop so that the fallback is checked as well. The id becomes part of the
    // wallpaper's address: "12" asks for theme_12.jpg.
    if (!is_theme_id(id)) {
        check.why = "the theme id is not a number";
        return check;
    }
    check.ok = true;
    check.id = id;
    return check;
}

bool theme_download_running() {
    return running();
}

// True means the call was taken up, not that it succeeded: a malformed id also returns true, with
// `gotnet_themes` already "-1".
bool download_theme(const std::string& id) {
    if (running())
        return false;
    // Flag and "0" are set before anything can fail, because finish overwrites both; set later,
    // they would hide a result already given.
    running() = true;
    theme_screens().gotnet_themes = "0";
    if (!is_theme_id(id)) {
        finish(false, "the theme id is not a number");
        return true;
    }
    network::RequestParams params;
    params.max_response_bytes = k_theme_text_limit;
    // The time is cut to whole seconds, so the address changes from one second to the next.
    const std::string url = network::server_base_url() + "/themes/_download_theme.php?themeid=" + id + "&a=" +
                            core::number_text(static_cast<long long>(std::floor(core::now_seconds())));
    network::request(
        url, "GET",
        [](const Event& e) {
            if (e.text("phase") == "ended")
                theme_text_arrived(e);
        },
        std::move(params));
    return true;
}

} // namespace settings
