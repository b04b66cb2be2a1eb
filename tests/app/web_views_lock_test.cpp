/*
 * The lock over the screens that show a web page. Web views and the web
 * pop-up float above everything the app draws, so a screen that the lock
 * replaces on a return to the app must take its web area away first, as
 * on every other way out: nothing of the page may lie over the lock
 * screen, where it would cover the passcode field and the login button.
 */
#include "ads/fullscreen_scenes.h"
#include "ads/globals.h"
#include "ads/popups.h"
#include "app/director.h"
#include "app/state.h"
#include "community/calendar_newslink.h"
#include "community/community_scene.h"
#include "community/settings.h"
#include "core/db.h"
#include "platform/native/native.h"
#include "platform/native/webview.h"
#include "platform/runtime/runtime.h"
#include "support/fake_server.h"
#include "support/headless_app.h"
#include "support/host_stubs.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace platform;

// Every web view on the stage that is still shown.
std::vector<native::WebViewPtr> shown_web_views() {
    std::vector<native::WebViewPtr> found;
    std::function<void(const ObjectPtr&)> walk = [&](const ObjectPtr& object) {
        if (!object || !object->isVisible)
            return;
        if (auto web = std::dynamic_pointer_cast<native::WebView>(object)) {
            if (!web->removed())
                found.push_back(web);
            return;
        }
        if (object->kind() == DisplayObject::Kind::Group)
            for (const ObjectPtr& child : std::static_pointer_cast<Group>(object)->children())
                walk(child);
    };
    walk(Display::stage_ptr());
    return found;
}

std::string names(const std::vector<native::WebViewPtr>& views) {
    std::string out;
    for (const auto& v : views)
        out += (out.empty() ? "" : ", ") + (v->name.empty() ? v->url() : v->name);
    return out;
}

// The app's server on the loopback interface, answering every page.
class WebViewsLockTest : public testsupport::HeadlessApp {
  protected:
    void SetUp() override {
        testsupport::FakeResponse page;
        page.body = "<html><title>Page</title><p>A page.</p></html>";
        page.headers = {{"Content-Type", "text/html"}};
        m_server.route("*", "*", page);
        HeadlessApp::SetUp();
    }
    testsupport::AppOptions options() const override {
        testsupport::AppOptions o;
        o.server = m_server.base_url();
        return o;
    }

    testsupport::FakeServer m_server;
};

TEST_F(WebViewsLockTest, NoWebPageStaysOverTheLockScreen) {
    struct Case {
        const char* scene;
        // What the screen needs before it is opened, and after.
        std::function<void()> before = [] {};
        std::function<void()> after = [] {};
        // What the change that opens it hands the screen.
        std::optional<Json> params = std::nullopt;
    };
    const std::vector<Case> cases = {
        {"pelun-faq"},
        {"pelun-feedback"},
        // The product's page lies elsewhere than the app's server: here on
        // the loopback server too, so that no page depends on the internet.
        {"pelun-facebook",
         [this] { community::settings().facebookPage = m_server.base_url() + "/facebook.html"; }},
        {"pelun-homepage"},
        {"pelun-nutrition"},
        {"pelun-twitter", [this] { community::settings().server = m_server.base_url(); }},
        {"pelun-blog"},
        {"pelun-community", [] {},
         [] { module<community::CommunityScene>("pelun-community")->choose_page("empowerment"); }},
        {"pelun-community", [] {},
         [] { module<community::CommunityScene>("pelun-community")->choose_page("survey"); }},
        {"pelun-helpscreen"},
        {"pelun-infobarlink", [] {}, [] {},
         community::open_news_link_page(m_server.base_url() + "/news.html").params},
        {"pelun-sharestats-cambridgenew"},
        {"pelun-prefs", [] { app::state().showcssads = true; }},
        {"pelun-themes-download"},
        {"pelun-themes-upload"},
        {"pelun-translate"},
        {"pelun-showpregweek",
         [this] {
             app::state().protocol = "http";
             app::state().pregnancySiteHost = "127.0.0.1:" + std::to_string(m_server.port());
         }},
        {"pelun", [] {},
         [this] {
             const std::string url = m_server.base_url() + "/info.html";
             testsupport::ad_host().on.fullscreenInfoURL = [url] { return url; };
             ads::fullscreenInfoAd::showAd();
         }},
        {"pelun-fullscreenad"},
        {"pelun-adphp-full"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        restart(options());
        // The full-screen ad scenes come with the app's wiring of the ads.
        ads::register_ad_scenes();
        c.before();
        open(app::SceneChange{.scene = c.scene, .params = c.params});
        c.after();
        advance(600);
        ASSERT_EQ(current_scene(), c.scene);
        ASSERT_FALSE(shown_web_views().empty()) << "the screen shows a web page";
        store_passcode();
        away_for(120);
        advance(600);
        EXPECT_EQ(current_scene(), "pelun-getpassword");
        const auto left = shown_web_views();
        EXPECT_TRUE(left.empty()) << "left over the lock: " << names(left);
    }
    testsupport::ad_host().on.fullscreenInfoURL = nullptr;
    community::reload_settings();
}

} // namespace
