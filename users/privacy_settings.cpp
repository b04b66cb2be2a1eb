/*
 * The privacy settings screen.
 */
#include "users/privacy_settings.h"

#include "app/config.h"
#include "app/director.h"
#include "app/state.h"
#include "core/db.h"
#include "core/keys.h"
#include "core/scenes.h"
#include "core/text.h"
#include "l10n/languages.h"
#include "platform/device/profile.h"
#include "platform/native/native.h"
#include "ui/kit.h"
#include "users/users.h"

#include <algorithm>

namespace users {

using namespace platform;
using l10n::lg;

namespace {

// Shown in place of the advertising id in the simulator, in its form.
constexpr const char* k_simulator_id = "11111111-2222-4333-8444-555555555555";

// The advertising id where the owner lets it be read, or nothing.
std::string readable_advertising_id() {
    // An empty result stands for another platform, an unavailable id and tracking switched off
    // alike; callers put it into their text without a special case.
    if (!is_ios())
        return {};
    const AdvertisingInfo ad = advertising_info();
    if (!ad.available || !ad.trackingEnabled)
        return {};
    return ad.id;
}

} // namespace

std::string PrivacySettingsScene::title() const {
    return lg("lg_privacy_settings");
}

// The suffix is there even when no id can be read: an iOS device with tracking off gives "AID:
// -io", any other platform "AID: -ad". In the simulator the fixed id appears only on iOS.
std::string PrivacySettingsScene::id_line() {
    std::string line = "AID: ";
    if (is_ios())
        line += app::state().isSimulator ? std::string(k_simulator_id) : readable_advertising_id();
    line += is_ios() ? "-io" : "-ad";
    return line;
}

// Builds the mail as plain text with bare line feeds; encode_for_link() makes it fit for a link
// afterwards. The wording is fixed English and does not go through lg(), whatever language the app
// shows.
std::string PrivacySettingsScene::request_body(Request kind) {
    const bool data = kind == Request::data;
    std::string id;
    if (app::state().isSimulator)
        id = "simulator id";
    else
        id = readable_advertising_id();

    std::string addresses;
    // An address that is not set leaves out its label too. With only a backup address stored, the
    // list is the single line starting "Backup email: ".
    auto line = [&](const char* label, const std::string& value) {
        if (!value.empty())
            addresses += label + value + "\n";
    };
    line("Subscription email: ", core::db_getvaluepref(0, core::keys::subsc, ""));
    line("Backup email: ", core::db_getvaluepref(0, core::keys::pelbem, ""));
    // Only the recovery address is read here; the passcode stored beside it does not enter the
    // mail.
    line("Password Restore email: ", core::db_getvaluepref(0, core::keys::empw, ""));
    line("Community email: ", host().getUserEmail());

    std::string body;
    body += data ? "Please send me any information you may hold relating to the following:"
                 : "Please delete all of my information you may hold relating to the following:";
    body += "\n\n";
    body += "ID: \n" + id + "\n\n";
    body += "Email addresses: \n" + addresses + "\n\n";
    body += data ? "Can you please also send me information you have relating to (please enter any "
                   "additional information you would like to request): "
                 : "Can you please also send delete any information you have relating to (please enter "
                   "any additional information you would like to request): ";
    body += "\n\n";
    return body;
}

// Works in two passes, line ends first and escaping second, so that the added carriage returns are
// escaped as well: "a: b" and a line feed become "a%3A%20b%0D%0A". The input must use bare line
// feeds, since a carriage return already there would be doubled.
std::string PrivacySettingsScene::encode_for_link(const std::string& body) {
    std::string crlf;
    for (char c : body) {
        if (c == '\n')
            crlf += "\r\n";
        else
            crlf += c;
    }
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // The bytes are taken as unsigned because c >> 4 indexes the hex table; a signed negative byte
    // would index before its start. Text in UTF-8 is escaped byte by byte, so é becomes %C3%A9.
    for (unsigned char c : crlf) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (plain) {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            // A plus sign would not do for a space, as mail links take it literally.
            out += "%20";
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string PrivacySettingsScene::request_link(Request kind) {
    // The subjects are already escaped, unlike the body, so a changed subject must be written in
    // escaped form. An ampersand in the body becomes %26 and cannot end the body field early.
    const char* subject = kind == Request::data ? "Data%20Request" : "Delete%20Data%20Request";
    return "mailto:" + settings().privacy_recipient + "?subject=" + subject +
           "&body=" + encode_for_link(request_body(kind));
}

void PrivacySettingsScene::send_request(Request kind) {
    // Whether the system could open the link is not looked at: the screen
    // stays and waits for nothing.
    native::openURL(request_link(kind));
}

void PrivacySettingsScene::revoke() {
    // Button indexes count from 1 in the order of the list, so 2 is OK. Cancel, a different action
    // or an event without an index (read as 0) changes nothing.
    ask(lg("lg_revoke_consent"), lg("lg_res_sure"), {lg("lg_cancel"), lg("lg_ok")}, [this](const Event& e) {
        if (e.text("action") == "clicked" && e.data.value("index", 0) == 2)
            withdraw();
    });
}

void PrivacySettingsScene::withdraw() {
    // Nothing goes to the server: the calendar, built at once, finds the
    // accepted version below the configured one and asks again; the ad and
    // partner services read the withdrawal from "!tm_ver!".
    if (!core::db_insertpref(0, core::keys::tm_ver, "0"))
        core::tell_not_saved();
    // The three values are written independently: a failed write is reported and the next one is
    // still tried. The change to the calendar has to come after them, because it reads the
    // accepted version while it is built.
    if (!core::db_insertpref(0, core::keys::tm_bu, "0"))
        core::tell_not_saved();
    if (!core::db_insertpref(0, core::keys::tm_com, "0"))
        core::tell_not_saved();
    removeall();
    app::director().changeScene(core::scenes::pelun);
}

void PrivacySettingsScene::build(Group& view, const Json&) {
    const app::PlxConfig& config = app::plxconfig();
    const double cx = ui::min_vis_x() + ui::visible_width() / 2;
    const double bw = std::min(560.0, ui::visible_width() - 80), bh = 90;
    // With both requests the buttons stand at 260, 390 and 520, which leaves gaps of 40 between
    // buttons 90 high.
    const bool both = config.pr_request && config.pr_delete;
    double bottom = 0;
    if (config.pr_request) {
        add_button(
            view, lg("lg_request_data"), cx, 260, bw, bh, [this] { send_request(Request::data); },
            "request data");
        bottom = 260 + bh / 2;
    }
    if (config.pr_delete) {
        add_button(
            view, lg("lg_delete_data"), cx, 390, bw, bh, [this] { send_request(Request::deletion); },
            "delete data");
        bottom = 390 + bh / 2;
    }
    // Lowest when both requests are offered, else in the middle of the page.
    const double revoke_y = both ? 520 : ui::min_vis_y() + ui::visible_height() / 2;
    add_button(
        view, lg("lg_revoke_consent"), cx, revoke_y, bw, bh, [this] { revoke(); }, "revoke consent");
    // Tracks the lowest button edge, from which the description is placed. With both requests that
    // is 520 + 45 = 565, so the description starts at 605.
    bottom = std::max(bottom, revoke_y + bh / 2);

    const Rgba c = text_colour();
    // The description belongs to the data request and is left out with it, even when the deletion
    // button is shown.
    if (config.pr_request) {
        TextOptions o;
        o.text = lg("lg_request_data_description");
        o.font = app::state().systemFont;
        o.fontSize = 22 * font_resize();
        o.width = bw;
        o.align = l10n::mirrored_layout() ? TextAlign::right : TextAlign::left;
        TextPtr t = Display::newText(&view, o);
        t->setTextColor(c.r, c.g, c.b, c.a);
        t->anchorY = 0;
        t->x = cx;
        t->y = bottom + 40;
        t->name = "request description";
    }

    TextOptions o;
    o.text = id_line();
    o.font = app::state().systemFont;
    o.fontSize = 22 * font_resize();
    TextPtr aid = Display::newText(&view, o);
    aid->setTextColor(c.r, c.g, c.b, c.a);
    const double room = ui::visible_width() - 30;
    double scale = 1;
    // Shrinks the line in steps of 0.03 until it fits. A width of 700 in a room of 610 takes five
    // steps, to 0.85 and a width of 595. The lower bound ends the loop while the scale is still
    // positive, at 0.01 at the least.
    while (aid->width() * scale > room && scale > 0.03)
        scale -= 0.03;
    aid->xScale = aid->yScale = scale;
    aid->x = cx;
    // Measured up from the bottom of the visible page, with the banner's height left free below
    // the line.
    aid->y = ui::min_vis_y() + ui::visible_height() - app::state().bannerHeight - 30;
    aid->name = "advertising id";
}

} // namespace users
