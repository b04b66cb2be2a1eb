/*
 * The common part of the web page scenes (see webpage.h).
 */
#include "community/webpage.h"

#include "ads/banner.h"
#include "app/director.h"
#include "app/services.h"
#include "app/state.h"
#include "community/calendar_help.h"
#include "core/value.h"
#include "l10n/languages.h"
#include "platform/native/native.h"
#include "platform/net/http.h"
#include "ui/button.h"
#include "ui/kit.h"

namespace community {

using namespace platform;

namespace {

void no_connection_alert() {
    native::showAlert(l10n::lg("lg_chat_network"), l10n::lg("lg_chat_network2"), {l10n::lg("lg_ok")});
}

bool is_error_event(const Event& e) {
    return e.data.contains("errorCode") || e.data.contains("errorMessage");
}

} // namespace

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
    if (hides_banner())
        app::call(app::services().hideAds);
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
        m_popup = native::showWebPopup(0, top, m.contentWidth, m.contentHeight - 90, m_address);
        // The pop-up tells nothing of a failed load; this request does.
        network::request(m_address, "GET", [](const Event& e) {
            auto it = e.data.find("isError");
            if (it != e.data.end() && it->is_boolean() && it->get<bool>())
                no_connection_alert();
        });
    } else {
        const double height = app::state().whatplatform == "Android" ? 884 : 934;
        m_view = native::newWebView(0, 90, 768, height);
        m_view->name = scene_name() + " page";
        m_view->addUrlRequestListener([](const Event& e) {
            if (is_error_event(e))
                no_connection_alert();
            return true;
        });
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
        app::director().changeScene("pelun-getpassword");
        return;
    }
    Scene::onSystemEvent(event);
}

} // namespace community
