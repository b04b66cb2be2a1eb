/*
 * The community screen (see community_scene.h).
 */
#include "community/community_scene.h"

#include "ads/banner.h"
#include "app/config.h"
#include "app/director.h"
#include "app/services.h"
#include "app/state.h"
#include "community/loginmanager.h"
#include "community/look.h"
#include "community/settings.h"
#include "core/db.h"
#include "core/keys.h"
#include "core/newsletter.h"
#include "core/passcode.h"
#include "core/scenes.h"
#include "core/services.h"
#include "core/state.h"
#include "core/text.h"
#include "core/theme.h"
#include "l10n/languages.h"
#include "platform/native/native.h"
#include "platform/net/http.h"
#include "ui/kit.h"

namespace community {

using namespace platform;

namespace {

// Runs the community screen, whose page area holds the chat, empowerment, survey or info page, as
// choose_page decides. build makes the info page, then the tabs if they are in use, then opens the
// configured first page. The chat takes more steps: choose_page starts a login and a watchdog,
// chat_answer stops the watchdog and opens the popup, and chat_failed leads to the login screen.
// m_web and m_popup track what lies over the screen and are cleared before another page opens.
// Each way out clears the chat callback and calls removeall before the next scene starts.
constexpr double k_bar_h = 90;

// A name not listed here gives a tab with an empty label, not an error.
std::string tab_label(const std::string& name) {
    if (name == "chat")
        return l10n::lg("lg_community_chat");
    if (name == "empowerment")
        return l10n::lg("lg_community_empowerment");
    if (name == "survey")
        return l10n::lg("lg_community_survey");
    return {};
}

// The host name of an address, without scheme, port or path.
std::string host_name(const std::string& url) {
    // The path is cut off before the search for '@' and ':', so that neither can be found inside a
    // path. "u@h:80/p" becomes "u@h:80", then "h:80", then "h".
    std::string rest = url;
    if (const std::size_t p = rest.find("://"); p != std::string::npos)
        rest = rest.substr(p + 3);
    rest = rest.substr(0, rest.find_first_of("/?#"));
    if (const std::size_t at = rest.rfind('@'); at != std::string::npos)
        rest = rest.substr(at + 1);
    // A bracketed host contains colons itself, so it ends at its bracket and not at the first
    // colon: "[a:b]:80" gives "[a:b]".
    if (!rest.empty() && rest.front() == '[')
        return rest.substr(0, rest.find(']') + 1);
    return rest.substr(0, rest.find(':'));
}

void network_alert() {
    native::showAlert(l10n::lg("lg_chat_network"), l10n::lg("lg_pwr_network"), {l10n::lg("lg_ok")});
}

void subscription_alert() {
    native::showAlert(l10n::lg("something_wrong"), l10n::lg("no_server"), {l10n::lg("lg_ok")});
}

// With anchorX at 0, x is the left edge of the text, a tenth of the visible width in from the
// left. The text is returned so that the caller can name it.
TextPtr add_text(Group& g, const std::string& text, double y, bool bold, const core::Colour& colour,
                 double width = 0) {
    TextOptions o;
    o.text = text;
    o.font = bold ? app::state().systemFontBold : app::state().systemFont;
    o.fontSize = 32 * text_factor();
    o.width = width;
    TextPtr t = Display::newText(&g, o);
    ui::fill_with(*t, colour);
    t->anchorX = 0;
    t->x = ui::min_vis_x() + ui::visible_width() * 0.1;
    t->y = y;
    return t;
}

} // namespace

// The host of the app's own server becomes a path part behind "/!" on the community server, so the
// address changes with either of the two.
std::string CommunityScene::survey_url() {
    return settings().server + "/!" + host_name(network::server_base_url()) + k_survey_path;
}

std::string CommunityScene::title() const {
    return l10n::lg("lg_community");
}

// Before the first build has chosen a target, the calendar is the answer.
std::string CommunityScene::parent_scene() const {
    return m_back_target.value_or(core::scenes::pelun);
}

double CommunityScene::page_top() const {
    return k_bar_h;
}

// Popups start lower than the web view when iphoneXFix is set: 90 + 45 = 135 instead of 90. Pass
// this value to page_height as well, or the popup would reach into the tab bar.
double CommunityScene::popup_top() const {
    return app::state().iphoneXFix ? k_bar_h + 45 : k_bar_h;
}

// With the tab bar, a visible height of 1136 from 0 and a top of 135, the page gets 1136 - 90 -
// 135 = 911. Without the tab bar, top plays no part.
double CommunityScene::page_height(double top) const {
    if (!app::state().usingNewCommunityButton)
        return Display::metrics().contentHeight - k_bar_h;
    // The page ends where the tab bar starts, at the foot of the visible
    // screen, wherever the page starts (lower under the iPhone's notch).
    return ui::min_vis_y() + ui::visible_height() - k_bar_h - top;
}

void CommunityScene::build(Group& view, const Json&) {
    app::shell_host().hideAds();
    // A change to this same scene builds it again in the same module.
    remove_web_view();
    close_popup();
    // Chosen once and then kept: on a rebuild the previous scene could be this one, and the way
    // back to the preferences would be lost.
    if (!m_back_target) {
        const std::optional<std::string> prev = app::director().getPrevScene();
        m_back_target = prev && *prev == core::scenes::prefs ? core::scenes::prefs : core::scenes::pelun;
    }
    // Without this, choose_page would take the first page for the one already open and return at
    // once, leaving the rebuilt view empty.
    m_page.clear();
    m_tabs.clear();
    // The info page must exist before choose_page runs, because that hides or shows m_info for
    // every page.
    build_info_page(view);
    if (app::state().usingNewCommunityButton)
        build_tab_bar(view);
    choose_page(app::plxconfig().com_first, true);
}

// Builds the account page hidden; choose_page shows it. The rows sit at fixed shares of the
// visible height, so a missing e-mail or nickname leaves a gap and moves nothing else.
void CommunityScene::build_info_page(Group& view) {
    m_info = Display::newGroup(&view);
    m_info->name = "info page";
    m_info->isVisible = false;
    Group& info = *m_info;
    const double top = ui::min_vis_y();
    const double h = ui::visible_height();
    const core::ThemeColours& theme = core::theme();
    const std::string email = loginManager::getUserEmail();
    if (!email.empty()) {
        add_text(info, l10n::lg("lg_logged_in_as"), top + h * 0.15, true, page_text_colour())->name =
            "logged in";
        add_text(info, "\"" + email + "\"", top + h * 0.15 + 50 * text_factor(), false, theme.listtext2color)
            ->name = "account e-mail";
    }
    if (const std::optional<std::string> nick = loginManager::getNickName()) {
        add_text(info, l10n::lg("lg_pwr_nickname") + ":", top + h * 0.30, true, page_text_colour())->name =
            "nickname label";
        add_text(info, "\"" + *nick + "\"", top + h * 0.30 + 50 * text_factor(), false, theme.listtext2color)
            ->name = "nickname";
    }
    add_text(info, l10n::lg("lg_email_sub"), top + h * 0.45, true, page_text_colour(),
             ui::visible_width() * 0.66)
        ->name = "subscription label";

    const app::RunState& s = app::state();
    // The switch starts as on only if both the flag and an address are stored.
    const bool on = s.isSubscribed && !s.subscriptionEmail.empty();
    const bool modern = ui::is_theme50();
    const std::string folder = modern ? "graphics/theme50/" : "graphics/theme0/";
    // This first picture sets the size, scale, place and name that show_switch copies to each
    // picture after it. The call of show_switch below already replaces it, even when the state is
    // off.
    m_switch = Display::newImage(&info, folder + "switch_off.png", Folder::Resource);
    if (modern) {
        m_switch->set_size(77, 50 * ui::unstretch_scale());
    } else {
        m_switch->xScale = 1.3;
    }
    m_switch->x = ui::min_vis_x() + ui::visible_width() * 0.8;
    m_switch->y = top + h * 0.45;
    m_switch->name = "subscription switch";
    m_switch->addTouchListener([this](const TouchEvent& e) {
        if (e.phase == TouchPhase::ended)
            switch_pressed();
        return true;
    });
    show_switch(on);

    ButtonLook look;
    look.width = 190;
    look.height = 60;
    look.label_size = 25;
    look.image_width_factor = 1.5;
    // The button's x lies half its width plus 30 in from the right edge: with a visible width of
    // 640 from 0, 640 - 95 - 30 = 515 in the modern look and 510 otherwise.
    const double button_w = modern ? look.width : 200;
    m_logout =
        make_button(info, l10n::lg("lg_logout"), ui::min_vis_x() + ui::visible_width() - button_w / 2 - 30,
                    top + h * 0.60, look, [this] { logout_pressed(); });
    m_logout->name = "logout button";
}

void CommunityScene::build_tab_bar(Group& view) {
    const std::vector<std::string>& names = app::plxconfig().com_order;
    const double w = Display::metrics().contentWidth;
    const double y = ui::min_vis_y() + ui::visible_height() - k_bar_h / 2;
    const bool modern = ui::is_theme50();
    // Shared by all tabs: add_tab captures it by reference and lowers it when a label is too long.
    double size = 22 * text_factor() * (modern ? 1.05 : 1);

    auto add_tab = [&](const std::string& name, const std::string& label, double x, double tab_w,
                       double image_factor, double label_size, bool shrink) {
        ButtonLook look;
        look.width = tab_w;
        look.height = 60;
        look.image_width_factor = image_factor;
        // size already contains text_factor, so it is divided out for the look, while setSize
        // below takes the full value.
        look.label_size = label_size / text_factor();
        GroupPtr tab = make_button(view, label, x, y, look, [this, name] { choose_page(name); });
        tab->name = "tab " + name;
        if (TextPtr text = button_label(*tab); text && shrink) {
            // A long label shrinks until it fits the tab; the next tabs
            // start from the shrunk size.
            const double room = (modern ? tab_w : tab->child(1)->width() * image_factor) * 0.95;
            text->xScale = text->yScale = 1;
            // Each round takes one per cent off the size, so 22 falls to about 19.9 after ten. The
            // lower limit of 1 ends the loop even if the text never fits.
            while (text->width() > room && size > 1) {
                size *= 0.99;
                text->setSize(size);
            }
        }
        m_tabs[name] = tab;
    };

    const double n = static_cast<double>(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The named tabs share the left 85 per cent of the width, each centred in its part; the
        // rest is left to the info tab. For w = 640 and three tabs, the centres are about 90.7,
        // 272 and 453.3. With no names the loop does not run, so n = 0 divides nothing.
        const double x = 0.85 * w / (2 * n) * (2 * static_cast<double>(i + 1) - 1);
        add_tab(names[i], tab_label(names[i]), x, 216, 1.7, size, true);
    }
    const double info_w = modern ? 108 : 0;
    double info_x = ui::min_vis_x() + ui::visible_width() - 5;
    if (modern) {
        info_x -= info_w / 2;
    } else {
        // The picture is loaded only to measure its width and is removed at once; the info tab
        // needs half of that width to stay inside the right edge.
        const ImagePtr probe = Display::newImage(nullptr, core::theme().listbtn, Folder::Resource);
        info_x -= probe->width() * 0.85 / 2;
        probe->removeSelf();
    }
    // Uses size as the loop left it, so shrunk labels make the "i" smaller too. It is not fitted
    // itself.
    add_tab("info", "i", info_x, info_w, 0.85, size * 1.33, false);
    highlight();
}

GroupPtr CommunityScene::tab(const std::string& name) const {
    auto it = m_tabs.find(name);
    return it == m_tabs.end() ? nullptr : it->second;
}

// Repaints all tabs from m_page, so it must run after m_page changes. The modern look fades only
// the background and keeps the label at full strength; the other look fades the whole tab.
void CommunityScene::highlight() {
    const bool modern = ui::is_theme50();
    for (auto& [name, tab] : m_tabs) {
        const bool chosen = name == m_page;
        if (modern) {
            if (auto rect = tab->child(1)) {
                core::Colour c = ui::derir().confirmButton;
                c.a = chosen ? 255 : 180;
                ui::fill_with(*rect, c);
            }
            tab->alpha = 1;
        } else {
            tab->alpha = chosen ? 1 : 0.7;
        }
    }
}

CommunityScene::~CommunityScene() {
    remove_web_view();
    close_popup();
}

// The popup is cancelled only if the one now open is the one this screen opened; a popup put up by
// other code stays.
void CommunityScene::close_popup() {
    if (auto popup = m_popup.lock(); popup && native::webPopup() == popup)
        native::cancelWebPopup();
    m_popup.reset();
}

void CommunityScene::remove_web_view() {
    if (m_web) {
        m_web->stop();
        m_web->removeSelf();
    }
    m_web.reset();
}

// Switches to the named page and returns at once if it is already the current one. first is set by
// build, so that opening the screen makes no tap sound. Each branch clears what the last page left
// before it shows its own, and an unknown name only moves the highlight.
void CommunityScene::choose_page(const std::string& name, bool first) {
    if (name == m_page)
        return;
    if (!first)
        core::audiotap();
    if (core::AnalyticsClient* ga = core::services().googleAnalytics)
        ga->logEvent(
            Json{{"hitType", "screenview"}, {"category", "Scene"}, {"screen", name}, {"action", name}});
    m_page = name;
    highlight();
    const double width = Display::metrics().contentWidth;
    if (name == "chat") {
        remove_web_view();
        m_info->isVisible = false;
        close_popup();
        native::setActivityIndicator(native::Indicator::on);
        // A timer left from an earlier visit is cancelled first, or it would report a network
        // error in the middle of the new sign-in.
        if (m_watchdog)
            Runtime::get().cancel_timer(*m_watchdog);
        m_watchdog = after(k_chat_watchdog_ms, [this] {
            m_watchdog.reset();
            native::setActivityIndicator(native::Indicator::off);
            network_alert();
        });
        // Set before the request is sent, so that the answer finds its receiver. The guard ties
        // the callback to this screen.
        loginManager::setChatCallback([this](bool signed_in) { chat_answer(signed_in); }, guard());
        // Every visit of the chat signs in anew.
        loginManager::RequestParams params;
        params.email = loginManager::getUserEmail();
        params.password = loginManager::getUserPassword();
        loginManager::request("login", params);
    } else if (name == "empowerment") {
        app::RunState& s = app::state();
        if (!s.isSimulator) {
            // Opening the page marks the current version as read, in memory and in the database; a
            // simulator leaves both alone.
            s.lastReadSubscVersion = s.currentSubscVersion;
            core::bookkeeping(core::db_insertpref(0, core::keys::lastsubver, s.lastReadSubscVersion));
        }
        m_info->isVisible = false;
        close_popup();
        remove_web_view();
        m_web = native::newWebView(0, page_top(), width, page_height(page_top()));
        m_web->name = "empowerment page";
        m_web->addUrlRequestListener(while_alive([this](const Event& e) {
            if (e.data.contains("errorCode") && e.number("errorCode") != -999)
                native::showAlert("Error!", e.text("errorMessage"), {"OK"});
            // The page's own close link leaves the community as the back
            // control does; the web view is removed only after its listener
            // has returned.
            if (!e.data.contains("errorCode") && e.text("url").rfind("engine:close", 0) == 0) {
                after(1, [this] { backBtnRelease(); });
                return false;
            }
            return true;
        }));
        // A missing or empty custom address falls back to the page packed with the app.
        const std::optional<std::string>& custom = s.customCommunityURL;
        if (custom && !custom->empty())
            m_web->request(*custom);
        else
            m_web->request("www/blog.html", Folder::Resource);
    } else if (name == "survey") {
        remove_web_view();
        m_info->isVisible = false;
        close_popup();
        m_popup = native::showWebPopup(0, popup_top(), width, page_height(popup_top()), survey_url());
    } else if (name == "info") {
        remove_web_view();
        close_popup();
        m_info->isVisible = true;
    }
}

void CommunityScene::chat_answer(bool signed_in) {
    if (m_watchdog)
        Runtime::get().cancel_timer(*m_watchdog);
    m_watchdog.reset();
    native::setActivityIndicator(native::Indicator::off);
    if (!signed_in) {
        network_alert();
        return;
    }
    native::WebPopupOptions options;
    // The listener is made before the popup exists, so it gets a shared holder that is filled once
    // showWebPopup returns. The holder keeps only a weak reference and so does not keep the popup
    // alive.
    auto popup = std::make_shared<std::weak_ptr<native::WebView>>();
    options.urlRequest = while_alive([this, popup](const Event& e) {
        const std::string url = e.text("url");
        const bool has_code = e.data.contains("errorCode");
        const bool silent = has_code && e.number("errorCode") == -999;
        // The size is tested first because url.size() - 5 would wrap around for a shorter address.
        const bool ends_in_error = url.size() >= 5 && url.compare(url.size() - 5, 5, "error") == 0;
        if (!has_code && !ends_in_error && url.rfind("engine:close", 0) != 0)
            return true;
        // Reached for any error code, an address ending in "error" or one beginning with
        // "engine:close". Code -999 closes the popup without the alert and the new sign-in; the
        // others go on to chat_failed.
        close_web_popup_soon(popup->lock());
        if (!silent)
            chat_failed();
        return false;
    });
    *popup = native::showWebPopup(0, popup_top(), Display::metrics().contentWidth, page_height(popup_top()),
                                  loginManager::getChatURL(), options);
    m_popup = *popup;
}

void CommunityScene::chat_failed() {
    ask(l10n::lg("lg_chat_network"), l10n::lg("lg_pwr_network"), {l10n::lg("lg_ok")}, [this](const Event&) {
        // The chat would not take this sign-in: the user signs in again;
        // e-mail and password stay.
        loginManager::clearTokenAndID();
        loginManager::setChatCallback({});
        removeall();
        app::change_scene_soon(core::scenes::login);
    });
}

void CommunityScene::show_switch(bool on) {
    // Stored before the test for a picture, so the state stays right even when on_remove has
    // already dropped m_switch.
    m_switch_on = on;
    if (!m_switch)
        return;
    const std::string folder = ui::is_theme50() ? "graphics/theme50/" : "graphics/theme0/";
    // The picture changes; place, size and listener stay.
    Group* parent = m_switch->parent();
    // Holds the old picture until its place and size are copied; it is removed only after the new
    // one is complete.
    const ImagePtr old = m_switch;
    ImagePtr next =
        Display::newImage(parent, folder + (on ? "switch_on.png" : "switch_off.png"), Folder::Resource);
    next->set_size(old->width(), old->height());
    next->xScale = old->xScale;
    next->yScale = old->yScale;
    next->x = old->x;
    next->y = old->y;
    next->name = old->name;
    // The flat pictures are single-coloured: they take the on and off roles.
    if (ui::is_theme50())
        ui::fill_with(*next, on ? ui::derir().listItemOn : ui::derir().listItemOff);
    next->addTouchListener([this](const TouchEvent& e) {
        if (e.phase == TouchPhase::ended)
            switch_pressed();
        return true;
    });
    old->removeSelf();
    m_switch = next;
}

// Sends the change that is the opposite of the state now shown. Without a connection nothing is
// sent and the switch stays as it is.
void CommunityScene::switch_pressed() {
    if (!core::hasInternet()) {
        native::showAlert(l10n::lg("lg_chat_network2"), l10n::lg("lg_pwr_network"), {l10n::lg("lg_ok")});
        return;
    }
    core::audiotap();
    // The subscription changes only once the app's server confirmed it; the
    // switch then shows the new state. A refusal leaves both as they were.
    const auto shown = [guard = guard(), this](bool on) {
        if (guard.alive())
            show_switch(on);
    };
    if (!m_switch_on) {
        // Read once at the tap and captured, so the address stored on success is the one that was
        // sent, even if the account changes meanwhile.
        const std::string email = loginManager::getUserEmail();
        core::uploadSubscriptionEmail(
            email,
            [email, shown] {
                app::RunState& s = app::state();
                s.isSubscribed = true;
                // If the database refuses the value, the user is told, but the new state still
                // holds in memory, since the server has already accepted it.
                if (!core::db_insertpref(0, core::keys::issubsc, "1"))
                    core::tell_not_saved();
                s.subscriptionEmail = email;
                if (!core::db_insertpref(0, core::keys::subsc, email))
                    core::tell_not_saved();
                shown(true);
            },
            [] { subscription_alert(); });
    } else {
        // Removes the stored subscription address and not the account's e-mail, as the two can
        // differ.
        core::removeSubscriptionEmail(
            app::state().subscriptionEmail,
            [shown] {
                app::RunState& s = app::state();
                s.isSubscribed = false;
                if (!core::db_insertpref(0, core::keys::issubsc, "0"))
                    core::tell_not_saved();
                s.subscriptionEmail.clear();
                if (!core::db_insertpref(0, core::keys::subsc, ""))
                    core::tell_not_saved();
                shown(false);
            },
            [] { subscription_alert(); });
    }
}

void CommunityScene::logout_pressed() {
    core::audiotap();
    loginManager::setChatCallback({});
    // The address must be read before the credentials are cleared, because the logout request
    // below still needs it.
    const std::string email = loginManager::getUserEmail();
    // The account goes first: the logout needs no answer.
    loginManager::clearCredentials();
    // Offline the request is left out and the user is still logged out on this device.
    if (core::hasInternet()) {
        loginManager::RequestParams params;
        params.email = email;
        loginManager::request("logout", params);
    }
    close_popup();
    removeall();
    app::change_scene_soon(core::scenes::login);
}

void CommunityScene::leave_for(const std::string& scene) {
    loginManager::setChatCallback({});
    removeall();
    // The step runs on the Runtime and captures only the scene name, so it does not depend on this
    // screen, which removeall has just taken down.
    Runtime::get().perform_with_delay(1, [scene](const Event&) {
        ads::reloadBanner();
        app::director().changeScene(scene);
    });
}

void CommunityScene::backBtnRelease() {
    leave_for(parent_scene());
}

// Acts when the key is released, and treats menu like back. Returning true marks the key as
// handled; other keys are left to the caller.
bool CommunityScene::onKeyEvent(const Event& event) {
    if (event.text("phase") != "up")
        return false;
    const std::string key = event.text("keyName");
    if (key != "menu" && key != "back" && !(app::state().isSimulator && key == "end"))
        return false;
    const std::string target = parent_scene();
    removeall();
    loginManager::setChatCallback({});
    ads::reloadBanner();
    app::change_scene_soon(target);
    return true;
}

// On suspend the screen stays and only the app's exit work runs. When the lock takes over, the
// change of scene is made directly, without the short delay of the other ways out.
void CommunityScene::onSystemEvent(const Event& event) {
    const std::string type = event.text("type");
    if (type == "applicationSuspend") {
        app::shell_host().dowhenappexit();
    } else if (lock_takes_over(event)) {
        // Nothing of this screen stays above or behind the lock.
        loginManager::setChatCallback({});
        removeall();
        app::director().changeScene(core::scenes::getpassword);
    }
}

void CommunityScene::on_remove(app::RemoveReason) {
    remove_web_view();
    close_popup();
    // m_watchdog is set only while a sign-in is waiting, so the indicator is switched off only if
    // this screen still has it on.
    if (m_watchdog) {
        // A sign-in still under way leaves no indicator over the next screen.
        Runtime::get().cancel_timer(*m_watchdog);
        m_watchdog.reset();
        native::setActivityIndicator(native::Indicator::off);
    }
    // With m_switch empty, a late call of show_switch records the state and draws nothing.
    m_switch.reset();
    m_logout.reset();
}

} // namespace community
