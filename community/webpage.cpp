/*
 * The common part of the web page scenes (see webpage.h).
 */
#include "community/webpage.h"

#include "ads/banner.h"
#include "app/director.h"
#include "app/services.h"
#include "app/state.h"
#include "community/calendar_help.h"
#include "community/look.h"
#include "core/scenes.h"
#include "core/value.h"
#include "l10n/languages.h"
#include "platform/native/native.h"
#include "platform/net/http.h"
#include "ui/button.h"
#include "ui/kit.h"

namespace community {

using namespace platform;

std::optional<WebPageScene::Failure> WebPageScene::failure_of(const Event& e) {
    if (!e.data.contains("errorCode") && !e.data.contains("errorMessage"))
        return std::nullopt;
    const int code = e.data.contains("errorCode") ? static_cast<int>(e.number("errorCode")) : 0;
    switch (code) {
    case native::k_web_error_cancelled:
        return std::nullopt;
    case native::k_web_error_network:
        return Failure::offline;
    case native::k_web_error_http:
        return Failure::not_loaded;
    case native::k_web_error_not_allowed:
    case native::k_web_error_bad_url:
        return Failure::link_refused;
    default:
        return Failure::not_loaded;
    }
}

void WebPageScene::page_failed(Failure why) {
    using l10n::lg;
    std::string title = lg("lg_chat_network");
    std::string message = lg("lg_chat_network2");
    if (why == Failure::not_loaded) {
        title = lg("lg_error");
        message = lg("lg_page_notloaded");
    } else if (why == Failure::link_refused) {
        title = lg("lg_error");
        message = lg("lg_link_notopened");
    }
    // A page that is shown stays: a link that failed leaves it as it was.
    // With nothing shown the web area would stay blank, so the scene's own
    // panel says the same and leads back.
    const native::WebViewPtr shown = web_area();
    if (!shown || shown->url().empty()) {
        // Told once: the panel stands for the rest of this visit.
        if (m_failure_panel)
            return;
        show_failure_panel(title, message);
    }
    native::showAlert(title, message, {lg("lg_ok")});
}

void WebPageScene::show_failure_panel(const std::string& title, const std::string& message) {
    if (m_failure_panel || !view())
        return;
    // The web area lies above every display object; it goes first. Removing
    // it is left to the next loop turn, as a listener of it may be asking.
    after(0, [this] { close_web_area(); });
    Group& view_group = *view();
    m_failure_panel = Display::newGroup(&view_group);
    m_failure_panel->name = "page failure";
    const double cx = ui::min_vis_x() + ui::visible_width() / 2;
    const double width = ui::visible_width() * 0.85;
    const core::Colour colour = page_text_colour();
    auto line = [&](const std::string& text, double y, double size, bool bold) {
        TextOptions o;
        o.text = text;
        o.font = bold ? app::state().systemFontBold : app::state().systemFont;
        o.fontSize = size * text_factor();
        o.width = width;
        o.align = TextAlign::center;
        TextPtr t = Display::newText(m_failure_panel.get(), o);
        ui::fill_with(*t, colour);
        t->x = cx;
        t->y = y + t->height() / 2;
        return t;
    };
    TextPtr head = line(title, 260, 36, true);
    head->name = "failure title";
    TextPtr body = line(message, head->y + head->height() / 2 + 30, 28, false);
    body->name = "failure message";
    ButtonLook look;
    look.width = 300;
    look.height = 80;
    look.label_size = 30;
    GroupPtr back = make_button(*m_failure_panel, l10n::lg("lg_ok"), cx, body->y + body->height() / 2 + 100,
                                look, [this] { backBtnRelease(); });
    back->name = "failure back";
}

std::string redirect_url(int page, double now) {
    return network::server_base_url() + k_redirect_path + "?rd=" + std::to_string(page) +
           "&a=" + core::number_text(static_cast<long long>(now));
}

native::WebViewPtr WebPageScene::web_area() const {
    if (area() == Area::view)
        return m_view;
    return m_popup.lock();
}

void WebPageScene::build(Group& view, const Json&) {
    // A change to this same scene builds it again in the same module.
    close_web_area();
    m_failure_panel.reset();
    if (hides_banner())
        app::shell_host().hideAds();
    if (dark_page() && !ui::is_theme50()) {
        // Right above the base's page background, under the title bar.
        const DisplayMetrics& m = Display::metrics();
        auto dark = Display::newRect(nullptr, 0, 0, m.contentWidth, m.contentHeight - m.screenOriginY);
        dark->setFillColor(5, 5, 5);
        dark->name = "page background";
        view.insert(2, dark);
    }
    m_address = page_address();
    const DisplayMetrics& m = Display::metrics();
    if (area() == Area::popup) {
        const double top = app::state().iphoneXFix ? 135 : 90;
        // The pop-up's own listener hears a link it does not follow; the
        // failures of the page itself come from the request below.
        native::WebPopupOptions options;
        options.urlRequest = while_alive([this](const Event& e) {
            if (const auto why = failure_of(e); why == Failure::link_refused)
                page_failed(*why);
            return true;
        });
        m_popup = native::showWebPopup(0, top, m.contentWidth, m.contentHeight - 90, m_address, options);
        // The pop-up tells nothing of a failed load; this request does: no
        // network, or an answer with an error status that leaves it blank.
        network::request(m_address, "GET", while_alive([this](const Event& e) {
                             if (e.text("phase") != "ended" && !e.data.contains("isError"))
                                 return;
                             auto it = e.data.find("isError");
                             if (it != e.data.end() && it->is_boolean() && it->get<bool>())
                                 page_failed(Failure::offline);
                             else if (e.number("status", 0) >= 400)
                                 page_failed(Failure::not_loaded);
                         }));
    } else {
        const double height = app::state().whatplatform == "Android" ? 884 : 934;
        m_view = native::newWebView(0, 90, 768, height);
        m_view->name = scene_name() + " page";
        m_view->addUrlRequestListener(while_alive([this](const Event& e) {
            if (const auto why = failure_of(e))
                page_failed(*why);
            return true;
        }));
        m_view->request(m_address);
    }
    if (has_web_buttons())
        add_web_buttons(view);
}

void WebPageScene::add_web_buttons(Group& view) {
    const double y = ui::kit().movenavbarfromtop;
    const double right = ui::min_vis_x() + ui::visible_width();
    auto add = [&](const std::string& file, double x, std::function<void()> action, const char* name) {
        ImagePtr image = Display::newImageRect(&view, file, Folder::Resource, 90, 90);
        image->x = x;
        image->y = y;
        image->name = name;
        image->addTouchListener([action = std::move(action)](const TouchEvent& e) {
            if (e.phase == TouchPhase::ended)
                action();
            return true;
        });
        image->addTapListener([](const TapEvent&) { return true; });
    };
    add(
        "graphics/back.png", right - 45,
        [this] {
            if (m_view)
                m_view->back();
        },
        "web back");
    add(
        "graphics/home.png", right - 135,
        [this] {
            if (m_view)
                m_view->request(page_address());
        },
        "web home");
}

WebPageScene::~WebPageScene() {
    close_web_area();
}

void WebPageScene::close_web_area() {
    if (auto popup = m_popup.lock(); popup && native::webPopup() == popup)
        native::cancelWebPopup();
    m_popup.reset();
    if (m_view) {
        m_view->stop();
        m_view->removeSelf();
    }
    m_view.reset();
}

void WebPageScene::on_remove(app::RemoveReason) {
    close_web_area();
}

void WebPageScene::leave_for(const std::string& scene) {
    removeall();
    const bool banner = hides_banner();
    Runtime::get().perform_with_delay(1, [scene, banner](const Event&) {
        if (banner)
            ads::reloadBanner();
        app::director().changeScene(scene);
    });
}

void WebPageScene::backBtnRelease() {
    leave_for(parent_scene());
}

bool WebPageScene::onKeyEvent(const Event& event) {
    if (event.text("phase") != "up")
        return false;
    const std::string key = event.text("keyName");
    const bool back = key == "back" || (app::state().isSimulator && key == "end");
    if (!back && key != "menu")
        return false;
    leave_for(back ? parent_scene() : menu_scene());
    return true;
}

void WebPageScene::onSystemEvent(const Event& event) {
    if (lock_takes_over(event)) {
        // The web area lies above every display object; it goes before the
        // lock screen shows.
        removeall();
        app::director().changeScene(core::scenes::getpassword);
        return;
    }
    Scene::onSystemEvent(event);
}

} // namespace community
