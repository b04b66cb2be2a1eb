/*
 * The news link page (see calendar_newslink.h).
 */
#include "community/calendar_newslink.h"

#include "app/director.h"
#include "app/services.h"
#include "app/state.h"
#include "community/calendar_help.h"
#include "community/calendar_news.h"
#include "core/scenes.h"
#include "l10n/languages.h"
#include "platform/device/profile.h"
#include "platform/native/native.h"

#include <memory>

namespace community {

using namespace platform;

std::string InfoBarLinkScene::title() const {
    return l10n::lg("lg_p_notification");
}

app::SceneChange open_news_link_page(const std::string& link) {
    return app::SceneChange{.scene = core::scenes::infobarlink, .params = Json{{"link", link}}};
}

void InfoBarLinkScene::prepare(const Json& params) {
    const auto handed = params.find("link");
    if (handed != params.end() && handed->is_string())
        m_link = handed->get<std::string>();
}

void InfoBarLinkScene::build(Group&, const Json&) {
    app::shell_host().hideAds();

    const news::LinkTarget target = news::classify_news_link(m_link);
    if (target.kind == news::LinkKind::store) {
        native::openURL(m_link);
        back_to_calendar_soon();
        return;
    }
    if (target.kind != news::LinkKind::page) {
        // Only web pages are shown here; the link was logged.
        back_to_calendar_soon();
        return;
    }

    const app::RunState& s = app::state();
    const double top = s.iphoneXFix ? 80 : 90;
    const double height = s.iphoneXFix ? s._H - 60 : s._H - 90;
    m_web = native::newWebView(0, top, Display::metrics().contentWidth, height);
    const bool ios_device = device().platform == "ios" && !s.isSimulator;
    if (ios_device)
        m_web->addUrlRequestListener([](const Event& e) {
            // The in-app browser of iOS declines a navigation that failed.
            if (e.data.contains("errorCode") || e.data.contains("errorMessage")) {
                app::console("Error: " + e.text("errorMessage"));
                return false;
            }
            return true;
        });
    m_web->request(m_link);

    // The connectivity check tells the user when the server is out of reach.
    m_check = network::request(network::server_base_url() + k_redirect_path, "GET",
                               m_shown.guard()([](const Event& e) {
                                   const auto error = e.data.find("isError");
                                   if (error != e.data.end() && error->is_boolean() && error->get<bool>())
                                       native::showAlert(l10n::lg("lg_chat_network"),
                                                         l10n::lg("lg_chat_network2"), {l10n::lg("lg_ok")});
                               }));
}

void InfoBarLinkScene::back_to_calendar_soon() {
    after(100, [this] {
        // The change that brought this page in may still be running, and
        // the scene manager drops a request made meanwhile; the page then
        // asks again a little later.
        if (app::director().changing()) {
            back_to_calendar_soon();
            return;
        }
        remove_listeners();
        app::director().changeScene(core::scenes::pelun);
    });
}

void InfoBarLinkScene::on_remove(app::RemoveReason) {
    app::shell_host().close_web_popups();
    if (m_web) {
        m_web->stop();
        m_web->removeSelf();
    }
    m_web.reset();
    if (m_check)
        network::cancel(m_check);
    m_check = 0;
    m_shown.renew();
}

void InfoBarLinkScene::onSystemEvent(const Event& event) {
    if (event.text("type") == "applicationResume") {
        if (app::shell_host().shouldShowPasswordScreen(scene_name())) {
            removeall();
            app::director().changeScene(core::scenes::getpassword);
        }
        return;
    }
    Scene::onSystemEvent(event);
}

} // namespace community
