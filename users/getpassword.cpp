/*
 * The passcode lock screen.
 */
#include "users/getpassword.h"

#include "ads/popups.h"
#include "app/state.h"
#include "core/db.h"
#include "core/keys.h"
#include "core/scenes.h"
#include "core/state.h"
#include "core/text.h"
#include "core/theme.h"
#include "l10n/languages.h"
#include "platform/native/mail.h"
#include "platform/native/native.h"
#include "platform/native/textfield.h"
#include "platform/net/http.h"
#include "platform/runtime/runtime.h"
#include "ui/button.h"
#include "ui/kit.h"
#include "ui/navbar.h"
#include "users/passcode_wait.h"
#include "users/termspopup.h"
#include "users/termspopup_backupcommunity.h"
#include "users/touchidmanager.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

namespace users {

using namespace platform;
using l10n::lg;

namespace {

constexpr const char* k_recovery_path = "/!extras/pelungetpw.php";

// The passcode's first encoding: every byte but an ASCII letter, digit or
// underscore becomes "%" and two lower-case hex digits.
std::string escape(const std::string& text) {
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) && c < 0x80) {
            out += static_cast<char>(c);
        } else if (c == '_') {
            out += '_';
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// A value as it may stand in a query: everything but the unreserved
// characters percent-encoded, so that no "&", "#", "+" or space of an
// address or of the Base64 text can change what the server reads.
std::string query_value(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if ((std::isalnum(c) && c < 0x80) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// "0:45", "12:05", "1:00:00". The seconds count up to the next whole one;
// a rest below a millisecond is the running time's rounding, not a second
// still to wait.
std::string wait_for(double seconds) {
    const long total = std::lround(std::ceil(seconds - 0.001));
    char buf[32];
    if (total >= 3600)
        std::snprintf(buf, sizeof buf, "%ld:%02ld:%02ld", total / 3600, total / 60 % 60, total % 60);
    else
        std::snprintf(buf, sizeof buf, "%ld:%02ld", total / 60, total % 60);
    return core::numbersToLang(std::string(buf));
}

} // namespace

std::string GetPasswordScene::recovery_url(const std::string& base, const std::string& email,
                                           const std::string& passcode) {
    return base + k_recovery_path + "?email=" + query_value(email) +
           "&password=" + query_value(native::base64_encode(escape(passcode)));
}

void GetPasswordScene::build(Group& view, const Json&) {
    // Nothing of the information page, nor of a consent question, may stay
    // over the lock; the calendar asks again after the unlock.
    ads::fullscreenInfoAd::closeAd();
    if (termsPopup::isVisible())
        termsPopup::hide();
    if (termsPopupBackupCommunity::isVisible())
        termsPopupBackupCommunity::hide();

    const bool modern = ui::is_theme50();
    const double cx = ui::min_vis_x() + ui::visible_width() / 2;
    const double field_w = std::min(600.0, ui::visible_width() - 80);

    add_label(view, lg("lg_pw_password"), cx - field_w / 2, 215);
    m_field = add_field(cx - field_w / 2, 250, field_w, 90);
    m_field->isSecure = true;
    m_field->name = "passcode";
    // A passcode stored longer than a new one may be can still be typed.
    m_field->maxLength = std::max(ui::k_passcode_length, core::db_getvaluepref(0, core::keys::pw, "").size());
    if (modern) {
        const Rgba c = ui::rgba(core::theme().listcattext);
        m_field->setTextColor(c.r, c.g, c.b, c.a);
    }

    m_login = add_button(
        view, lg("lg_pw_login"), cx, 430, 400, 90, [this] { login(); }, "login");

    const bool touch =
        touchIDManager::supportsTouchLogin() && core::db_getvaluepref(0, core::keys::tchID, "0") == "1";
    if (touch) {
        hide_keyboard();
        after(500, [this] { start_fingerprint(); });
    } else {
        after(500, [this] { focus_field(); });
    }

    add_title(view);
    show_wait();
    native::setActivityIndicator(native::Indicator::off);
}

void GetPasswordScene::add_title(Group& view) {
    const std::string title = lg("lg_pw_password");
    const bool modern = ui::is_theme50();
    // Tapping the bar does nothing; there is no way back from the lock.
    ui::navbar::create(view, modern ? std::string() : title);
    double bar_y = ui::kit().movenavbarfromtop;
    if (modern) {
        const double block_w = ui::visible_width() / 3, block_h = 101;
        bar_y = block_h / 2;
        auto block = Display::newRect(&view, ui::min_vis_x(), 0, block_w, block_h);
        ui::fill_with(*block, ui::derir().titleRect);
        block->name = "title block";
        // The title as every screen's title plate shows it.
        TextOptions o;
        o.text = title;
        o.font = app::state().systemFontBold;
        o.fontSize = ui::navbar::title_size();
        TextPtr label = Display::newText(&view, o);
        ui::fill_with(*label, ui::derir().navHeaderTitle);
        if (label->width() > block_w * 0.95 && label->width() > 0)
            label->xScale = label->yScale = block_w * 0.95 / label->width();
        label->x = ui::min_vis_x() + block_w / 2;
        label->y = bar_y;
        const double icon = app::state().titleIconSize;
        ImagePtr lock = Display::newImageRect(&view, ui::theme50_folder() + "list_pref_password.png",
                                              Folder::Resource, icon, icon);
        lock->x = ui::min_vis_x() + block_w + icon;
        lock->y = bar_y;
        ui::fill_with(*lock, ui::derir().titleRect);
        lock->name = "title icon";
    }

    if (core::db_getvaluepref(0, core::keys::empw, "").empty())
        return;
    auto release = [this](const TouchEvent&) {
        recover();
        return true;
    };
    const double right = ui::min_vis_x() + ui::visible_width();
    if (modern) {
        ImagePtr envelope =
            Display::newImageRect(&view, ui::theme50_folder() + "envelope.png", Folder::Resource, 62, 40);
        envelope->x = right - 60;
        envelope->y = bar_y;
        ui::fill_with(*envelope, ui::derir().titleRect);
        envelope->name = "recovery";
        // The picture is small; the touch area is as high as the bar.
        auto area = Display::newRect(&view, right - 120, 0, 120, 101);
        area->isVisible = false;
        area->isHitTestable = true;
        area->name = "recovery area";
        area->addTouchListener([release](const TouchEvent& e) {
            if (e.phase == TouchPhase::ended)
                release(e);
            return true;
        });
    } else {
        ui::ButtonOptions options;
        options.parent = &view;
        options.defaultFile = core::theme().listmailbtn;
        options.onRelease = release;
        GroupPtr mail = ui::newImageButton(options);
        mail->x = right - 60;
        mail->y = bar_y;
        mail->name = "recovery";
    }
}

void GetPasswordScene::focus_field() {
    if (m_field)
        native::setKeyboardFocus(m_field);
}

void GetPasswordScene::start_fingerprint() {
    // The answer can come after the screen is gone (the simulator answers a
    // second later), or after an unlock by passcode; then it is dropped.
    touchIDManager::touchLogin(while_alive([this](bool success, const std::string& response) {
        if (m_left)
            return;
        if (success) {
            after(500, [this] {
                passcode_wait::record_unlock();
                backBtnRelease();
            });
        } else if (response == "enter password") {
            after(500, [this] { focus_field(); });
        }
    }));
}

void GetPasswordScene::show_wait() {
    const double left = passcode_wait::remaining();
    if (m_wait_text) {
        m_wait_text->removeSelf();
        m_wait_text.reset();
    }
    if (m_login)
        m_login->alpha = left > 0 ? 0.3 : 1;
    if (!(left > 0) || !view())
        return;
    TextOptions o;
    o.text = core::lgformat(lg("lg_pw_waittry"), wait_for(left));
    o.font = app::state().systemFont;
    o.fontSize = 26 * font_resize();
    o.width = std::min(600.0, ui::visible_width() - 80);
    o.align = TextAlign::center;
    m_wait_text = Display::newText(view().get(), o);
    const Rgba c = text_colour();
    m_wait_text->setTextColor(c.r, c.g, c.b, c.a);
    m_wait_text->x = ui::min_vis_x() + ui::visible_width() / 2;
    m_wait_text->y = 530;
    m_wait_text->name = "wait";
    // Ticks on the second, so the shown time counts down evenly.
    const double tick = left - std::floor(left);
    after((tick > 0.001 ? tick : 1) * 1000, [this] { show_wait(); });
}

void GetPasswordScene::login() {
    if (!m_field || m_left)
        return;
    if (passcode_wait::remaining() > 0)
        return;
    // Exact text equality: case, spaces and every character count.
    if (m_field->text() == core::db_getvaluepref(0, core::keys::pw, "")) {
        passcode_wait::record_unlock();
        hide_keyboard();
        backBtnRelease();
        return;
    }
    passcode_wait::record_wrong();
    native::showAlert(lg("lg_pw_wrong"), lg("lg_pw_tryagain"), {lg("lg_ok")});
    show_wait();
}

void GetPasswordScene::recover() {
    hide_keyboard();
    const native::AlertId sending =
        native::showAlert(lg("lg_pwr_pwrecover"), lg("lg_pwr_sending"), {lg("lg_pwr_wait")});
    const std::string email = core::db_getvaluepref(0, core::keys::empw, "");
    const std::string passcode = core::db_getvaluepref(0, core::keys::pw, "");
    network::RequestParams params;
    // The address carries the passcode: it stays out of every log line.
    params.private_query = true;
    // The answer only shows alerts; it needs nothing of the screen, which
    // may be gone by then.
    network::request(
        recovery_url(network::server_base_url(), email, passcode), "GET",
        [sending, email](const Event& e) {
            if (e.text("phase") != "ended")
                return;
            native::cancelAlert(sending);
            const bool sent = !e.data.value("isError", false) && e.text("response") == "OK";
            if (sent)
                native::showAlert(lg("lg_pwr_pwrecover"), lg("lg_pwr_sendto") + "\n" + email, {lg("lg_ok")});
            else
                native::showAlert(lg("lg_pwr_pwrecover"), lg("lg_pwr_network"), {lg("lg_ok")});
        },
        std::move(params));
}

void GetPasswordScene::backBtnRelease() {
    if (m_left)
        return;
    m_left = true;
    hide_keyboard();
    gotoscene(core::scenes::pelun);
}

} // namespace users
