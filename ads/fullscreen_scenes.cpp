/*
 * The full-screen ad scenes: frame, house ad, server ad with countdown and
 * the AppLovin frame with its counter.
 */
#include "ads/fullscreen_scenes.h"

#include "ads/popups.h"
#include "core/scenes.h"

#include "ads/banner.h"
#include "ads/globals.h"
#include "app/director.h"
#include "app/state.h"
#include "core/dates.h"
#include "platform/device/files.h"
#include "platform/device/profile.h"
#include "platform/native/native.h"
#include "platform/net/http.h"
#include "platform/runtime/runtime.h"
#include "ui/kit.h"

#include <cmath>

namespace ads {

using platform::Display;
using platform::Event;
using platform::Json;
using platform::Runtime;

namespace {

bool starts_with(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

double epoch_now() {
    return std::floor(core::now_seconds());
}

} // namespace

std::string redirect_url(int rd, WithAppVersion av) {
    std::string url = server_base() + "/!extras/redirectforpelun.php?rd=" + std::to_string(rd);
    if (av == WithAppVersion::yes)
        url += "&av=" + platform::app_version();
    url += "&a=" + number_text(epoch_now());
    url += std::string("&p=") + (platform::is_android() ? "1" : "2");
    return url;
}

void AdFrameScene::build_frame(platform::Group& view) {
    const platform::DisplayMetrics& m = Display::metrics();
    auto bg = Display::newRect(&view, 0, 0, m.contentWidth, m.contentHeight);
    bg->setFillColor(5, 5, 5);
    bg->name = "ad background";
    const double bar_y = ui::kit().movenavbarfromtop;
    auto bar = Display::newImage(&view, "graphics/theme0/navBar.png", platform::Folder::Resource, 0, 0);
    bar->xScale = bar->yScale = 2.5;
    bar->anchorX = 0;
    bar->anchorY = 0;
    bar->x = 0;
    bar->y = bar_y - 40;
    bar->name = "navBar";
    m_back =
        Display::newImage(&view, "graphics/theme0/backButton_back.png", platform::Folder::Resource, 0, 0);
    m_back->anchorX = 0;
    m_back->x = 10;
    m_back->y = bar_y;
    m_back->name = "back button";
    m_back->addTouchListener([this](const platform::TouchEvent& e) {
        if (e.phase == platform::TouchPhase::ended && m_back && m_back->isVisible)
            backBtnRelease();
        return true;
    });
    platform::TextOptions t;
    t.text = "";
    t.fontSize = 30;
    t.left = m.contentWidth - 220;
    t.top = bar_y - 18;
    t.width = 200;
    t.align = platform::TextAlign::right;
    m_counter = Display::newText(&view, t);
    m_counter->setTextColor(255, 255, 255);
}

void AdFrameScene::onSystemEvent(const Event& event) {
    if (event.text("type") == "applicationResume")
        platform::native::setActivityIndicator(platform::native::Indicator::off);
    if (lock_takes_over(event)) {
        // The page lies above everything the app draws: the scene leaves as
        // by its other ways out (counter stopped, web area gone) before the
        // lock screen shows.
        removeall();
        app::director().changeScene(core::scenes::getpassword);
        return;
    }
    app::Scene::onSystemEvent(event);
}

// The house ad.

FullscreenAdScene::~FullscreenAdScene() {
    // The pop-up lies outside the view: a scene that the scene manager drops
    // without its ways out takes it along.
    if (m_popup && platform::native::webPopup() == m_popup)
        platform::native::cancelWebPopup();
}

void FullscreenAdScene::build(platform::Group& view, const Json&) {
    build_frame(view);
    m_counter->setText(lg("lg_free_header", "Free Apps"));
    m_counter->setFont("Helvetica-Bold");
    const std::string url = redirect_url(7, WithAppVersion::no);
    platform::native::WebPopupOptions options;
    options.urlRequest = [this](const Event& e) { return on_navigation(e); };
    m_popup = platform::native::showWebPopup(0, 90, 768, 934, url, options);
    // The scene asks for the page itself to tell the user about a network error.
    std::weak_ptr<platform::native::WebView> weak = m_popup;
    platform::network::request(url, "GET", while_alive([weak](const Event& e) {
                                   if (!e.data.value("isError", false) || weak.expired())
                                       return;
                                   platform::native::showAlert(
                                       lg("lg_chat_network", "Network error"),
                                       lg("lg_chat_network2", "Please check your internet connection."),
                                       {lg("lg_ok", "OK")});
                               }));
}

bool FullscreenAdScene::on_navigation(const Event& e) {
    const std::string url = e.text("url");
    if (e.data.contains("errorCode")) {
        // The pop-up closes itself; the scene stays with its bar and back button.
        m_popup_closed_itself = true;
        close_web_popup_soon(m_popup);
        return false;
    }
    if (starts_with(url, "market://")) {
        // The store opens the app's page outside the app; the pop-up refuses
        // the address and closes itself, and the scene returns to the calendar.
        platform::native::openURL(url);
        m_popup_closed_itself = true;
        removeall(app::RemoveReason::full);
        app::change_scene_soon(core::scenes::pelun);
        return false;
    }
    if (starts_with(url, "itms-apps://") || starts_with(url, "itms-appss://")) {
        removeall(app::RemoveReason::full);
        app::change_scene_soon(core::scenes::pelun);
        return false;
    }
    return true;
}

void FullscreenAdScene::on_remove(app::RemoveReason) {
    // A pop-up that closed itself is gone already; any other (also one that
    // only refused an address) closes with the scene.
    if (!m_popup_closed_itself || (m_popup && platform::native::webPopup() == m_popup))
        platform::native::cancelWebPopup();
    m_popup.reset();
}

// The server's full-screen ad with its countdown.

AdPhpFullScene::~AdPhpFullScene() {
    // The web view lies outside the view: a scene that the scene manager
    // drops without its ways out takes it along.
    stop();
    if (m_web)
        m_web->removeSelf();
}

void AdPhpFullScene::build(platform::Group& view, const Json&) {
    build_frame(view);
    m_start = epoch_now();
    globals().applovin_gotopelun = "0";
    globals().applovin_close = false;
    m_back->isVisible = false;
    m_counter->setText("10 Sec.");
    m_web = platform::native::newWebView(0, 90, 768, 934);
    m_web->addUrlRequestListener([this](const Event& e) { return on_navigation(e); });
    m_web->request(redirect_url(10, WithAppVersion::yes));
    m_frame_listener = Runtime::get().add_listener("enterFrame", [this](const Event&) {
        const double passed = epoch_now() - m_start;
        if (passed >= 10) {
            stop();
            m_back->isVisible = true;
            m_counter->isVisible = false;
            return false;
        }
        m_counter->setText(number_text(10 - passed) + " Sec.");
        return false;
    });
}

void AdPhpFullScene::stop() {
    if (m_frame_listener)
        Runtime::get().remove_listener(m_frame_listener);
    m_frame_listener = 0;
}

bool AdPhpFullScene::on_navigation(const Event& e) {
    if (e.data.contains("errorCode")) {
        platform::log_line("adphp", e.text("errorMessage"));
        return true;
    }
    const std::string url = e.text("url");
    if (starts_with(url, "market://")) {
        stop();
        if (m_web)
            m_web->isVisible = false;
        platform::native::openURL(url);
        after(100, [this] { backBtnRelease(); });
        return false;
    }
    if (starts_with(url, "itms-apps://") || starts_with(url, "itms-appss://") ||
        starts_with(url, "itmss://")) {
        backBtnRelease();
        return false;
    }
    return true;
}

void AdPhpFullScene::backBtnRelease() {
    globals().applovin_removewebview = "1";
    removeall();
    Runtime::get().perform_with_delay(
        100, while_alive([](const Event&) { app::director().changeScene(core::scenes::pelun); }));
}

void AdPhpFullScene::on_remove(app::RemoveReason) {
    stop();
    if (m_web)
        m_web->removeSelf();
    m_web.reset();
}

// The AppLovin frame.

ApplovinFullScene::~ApplovinFullScene() {
    stop();
}

void ApplovinFullScene::build(platform::Group& view, const Json&) {
    build_frame(view);
    m_start = epoch_now();
    globals().applovin_gotopelun = "0";
    globals().applovin_close = false;
    globals().applovin_intfullscreen = true;
    m_counter->setText("15 Sec.");
    m_frame_listener = Runtime::get().add_listener("enterFrame", [this](const Event&) {
        m_counter->setText(number_text(15 - (epoch_now() - m_start)) + " Sec.");
        if (globals().applovin_gotopelun == "1") {
            stop();
            backBtnRelease();
        }
        return false;
    });
}

void ApplovinFullScene::stop() {
    if (m_frame_listener)
        Runtime::get().remove_listener(m_frame_listener);
    m_frame_listener = 0;
}

void ApplovinFullScene::backBtnRelease() {
    globals().applovin_gotopelun = "1";
    globals().applovin_removewebview = "1";
    removeall();
    Runtime::get().perform_with_delay(
        100, while_alive([](const Event&) { app::director().changeScene(core::scenes::pelun); }));
}

void ApplovinFullScene::on_remove(app::RemoveReason) {
    stop();
    globals().applovin_removewebview = "1";
    globals().applovin_intfullscreen = false;
}

void register_ad_scenes() {
    app::register_scene<FullscreenAdScene>(core::scenes::fullscreenad);
    app::register_scene<AdPhpFullScene>(core::scenes::adphp_full);
    app::register_scene<ApplovinFullScene>(core::scenes::applovin_full);
}

} // namespace ads
