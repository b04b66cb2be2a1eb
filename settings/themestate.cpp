/*
 * What the theme screens share (see themestate.h).
 */
#include "settings/themestate.h"

#include "app/analytics.h"
#include "app/director.h"
#include "app/services.h"
#include "app/state.h"
#include "core/db.h"
#include "core/keys.h"
#include "core/scenes.h"
#include "core/state.h"
#include "core/text.h"
#include "core/theme.h"
#include "platform/ascii.h"
#include "platform/net/http.h"
#include "platform/percent.h"
#include "platform/runtime/runtime.h"
#include "ui/kit.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>

namespace settings {

using namespace platform;

// One record for the whole run, made on the first call. It carries values between screens: the
// upload form writes remembertheme here, and the theme list reads it once the calendar has taken
// its capture.
ThemeScreens& theme_screens() {
    static ThemeScreens s;
    return s;
}

std::string colour_key(const std::string& part) {
    return core::keys::ic(part);
}

std::string individual_colour(int part) {
    return core::db_getvaluepref(core::prefs().actuserid, colour_key(std::to_string(part)),
                                 core::theme_indi_org(part));
}

void ColourScreen::onSystemEvent(const Event& event) {
    const std::string type = event.text("type");
    if (type == "applicationSuspend") {
        app::shell_host().dowhenappexit();
        return;
    }
    if (type != "applicationResume")
        return;
    // The resume that the photo library causes keeps the screen as it is.
    app::RunState& s = app::state();
    // The flag is read and then cleared at once, so that only one resume is passed over and the
    // next one reaches the lock check again.
    const bool from_picker = s.photosuspend == 1;
    s.photosuspend = 0;
    if (from_picker)
        return;
    if (lock_takes_over(event)) {
        remove_listeners();
        app::director().changeScene(core::scenes::getpassword);
    } else if (!core::db_getvaluepref(0, core::keys::pw, "").empty()) {
        // A password is set but the lock does not take over now, so the screen is taken down and
        // entered afresh. With no password, a resume leaves it as it is.
        removeall();
        app::change_scene_soon(m_self);
    }
}

// Memory, database and global colours are changed in that order. A failed store is reported, and
// the colours are set all the same.
void set_active_theme(const std::string& theme) {
    core::Prefs& p = core::prefs();
    p.acttheme = theme;
    if (!core::db_insertpref(p.actuserid, core::keys::th, theme))
        core::tell_not_saved();
    core::setglobalcolors(theme);
}

void start_theme_preview(app::Scene& screen, const std::string& mode) {
    app::RunState& s = app::state();
    screen.removeall();
    s.showpreview = mode;
    // Kept before set_active_theme overwrites acttheme; after that call the former theme could no
    // longer be read from there.
    s.showpreviewoldtheme = core::prefs().acttheme;
    set_active_theme(k_individual_theme);
    Runtime::get().perform_with_delay(10,
                                      [](const Event&) { app::director().changeScene(core::scenes::pelun); });
}

void add_preview_button(Group& view, std::function<void()> on_touch) {
    ImagePtr eye = Display::newImageRect(&view, "graphics/theme0/eye.png", Folder::Resource, 72, 48);
    if (!eye)
        return;
    eye->x = ui::min_vis_x() + ui::visible_width() - 60;
    eye->y = ui::is_theme50() ? 50 : ui::kit().movenavbarfromtop;
    eye->yScale = ui::unstretch_scale();
    eye->name = "preview";
    // The listener keeps the flag alive after this function has returned, and the pointer lets it
    // be changed from a lambda whose captures are const. Once it is set, later presses start
    // nothing but are still taken by the button.
    auto started = std::make_shared<bool>(false);
    eye->addTouchListener([on_touch = std::move(on_touch), started](const TouchEvent& e) {
        if (e.phase == TouchPhase::began && !*started) {
            *started = true;
            on_touch();
        }
        return true;
    });
}

namespace {

struct UrlParts {
    std::string scheme; // lower case
    std::string host;   // lower case
    std::string port;   // the scheme's port when none is written
    std::string path;   // "/" when none is written
};

// Splits an absolute http or https address. Nothing for any other form,
// and for an address that names a user ("https://app@elsewhere/"), whose
// host is not what it seems to be.
std::optional<UrlParts> split_url(std::string_view url) {
    UrlParts parts;
    const std::size_t colon = url.find("://");
    if (colon == std::string_view::npos)
        return std::nullopt;
    parts.scheme = ascii_lower(url.substr(0, colon));
    if (parts.scheme != "http" && parts.scheme != "https")
        return std::nullopt;
    std::string_view rest = url.substr(colon + 3);
    const std::size_t end = rest.find_first_of("/?#");
    const std::string_view authority = rest.substr(0, end);
    if (authority.empty() || authority.find('@') != std::string_view::npos)
        return std::nullopt;
    std::string_view host = authority;
    std::string_view port;
    const std::size_t bracket = authority.rfind(']');
    const std::size_t port_colon = authority.rfind(':');
    // A colon starts a port only if it comes after the closing bracket, where there is one. In
    // "[::1]" the last colon is at 2 and the bracket at 4, so no port is read; in "[::1]:8080" the
    // colon is at 5 and the port is 8080.
    if (port_colon != std::string_view::npos && (bracket == std::string_view::npos || port_colon > bracket)) {
        host = authority.substr(0, port_colon);
        port = authority.substr(port_colon + 1);
        if (!std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return std::nullopt;
    }
    if (host.empty())
        return std::nullopt;
    parts.host = ascii_lower(host);
    // Filling in the default makes an https address with ":443" compare equal to one that names no
    // port; a bare colon after the host counts as no port too.
    parts.port = port.empty() ? (parts.scheme == "https" ? "443" : "80") : std::string(port);
    if (end == std::string_view::npos) {
        parts.path = "/";
    } else {
        std::string_view path = rest.substr(end);
        path = path.substr(0, path.find_first_of("?#"));
        parts.path = path.empty() ? "/" : std::string(path);
    }
    return parts;
}

bool is_loopback(const std::string& host) {
    return host == "127.0.0.1" || host == "localhost" || host == "[::1]";
}

} // namespace

bool is_app_theme_page(std::string_view url) {
    const auto page = split_url(url);
    const auto server = split_url(network::server_base_url());
    if (!page || !server)
        return false;
    if (page->scheme != server->scheme || page->host != server->host || page->port != server->port)
        return false;
    // Plain http passes only for a server on this same device.
    if (page->scheme != "https" && !is_loopback(page->host))
        return false;
    // The server's own path, if its address has one, comes before "/themes/".
    std::string base = server->path;
    // Trailing slashes go so that the prefix gets just one: "/app/" leads to "/app/themes/", and
    // "/" to "/themes/". The slash that ends the prefix keeps out a folder such as "/themes2/".
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    const std::string prefix = base + "/themes/";
    if (page->path.compare(0, prefix.size(), prefix) != 0)
        return false;
    // A path that climbs out of the folder again is not one of its pages.
    return page->path.find("/../") == std::string::npos && page->path.find("/./") == std::string::npos;
}

// Pairs without a name are dropped, and a name without "=" gets an empty value: "a=1&&=x&b" gives
// "a=1&b=". Decoding before encoding keeps text that is already escaped from being escaped twice.
std::string upload_query(std::string_view query) {
    std::string out;
    std::size_t from = 0;
    while (from <= query.size()) {
        std::size_t amp = query.find('&', from);
        if (amp == std::string_view::npos)
            amp = query.size();
        const std::string_view pair = query.substr(from, amp - from);
        from = amp + 1;
        const std::size_t eq = pair.find('=');
        const std::string_view name = pair.substr(0, eq);
        if (name.empty())
            continue;
        const std::string_view value =
            eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1);
        if (!out.empty())
            out += '&';
        out += app::percent_encode(platform::percent_decode(name)) + "=" +
               app::percent_encode(platform::percent_decode(value));
    }
    return out;
}

// One to 18 digits: the largest such number, eighteen nines, still fits a signed 64-bit integer.
// id_of hands over all the text after the tag, so a link with more behind the id, such as "12&x",
// is refused here.
bool is_theme_id(std::string_view id) {
    return !id.empty() && id.size() <= 18 &&
           std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace settings
