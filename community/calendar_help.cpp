/*
 * The help page (see calendar_help.h).
 */
#include "community/calendar_help.h"

#include "app/director.h"
#include "app/services.h"
#include "app/state.h"
#include "core/dates.h"
#include "core/scenes.h"
#include "core/state.h"
#include "core/value.h"
#include "l10n/languages.h"
#include "platform/native/native.h"
#include "platform/net/http.h"
#include "ui/kit.h"

#include <algorithm>

namespace community {

using namespace platform;

namespace {
// The band at the foot of the screen that the ad banner takes.
constexpr double k_banner_band = 100;
} // namespace

std::string HelpScreenScene::page_url(double now) {
    return network::server_base_url() + k_redirect_path +
           "?rd=19&a=" + core::number_text(static_cast<long long>(now));
}

std::string HelpScreenScene::title() const {
    return l10n::lg("lg_p_comm");
}

void HelpScreenScene::build(Group& view, const Json&) {
    if (!ui::is_theme50()) {
        // The other looks show the page on near-black; it goes right above
        // the base's background, under the title bar.
        const DisplayMetrics& m = Display::metrics();
        auto dark = Display::newRect(nullptr, 0, 0, m.contentWidth, m.contentHeight - m.screenOriginY);
        dark->setFillColor(5, 5, 5);
        dark->name = "page background";
        view.insert(2, dark);
    }
    // On Android the ad banner stays at the foot of the screen under this
    // page: the page ends above its band, so that the banner never covers
    // the page's last lines nor the page the banner.
    double height = 934;
    if (app::state().whatplatform == "Android")
        height = std::min(884.0, ui::min_vis_y() + ui::visible_height() - k_banner_band - 90);
    m_web = native::newWebView(0, 90, 768, height);
    m_web->request(page_url(core::now_seconds()));
    m_web->addUrlRequestListener([](const Event& e) {
        if (e.data.contains("errorCode") || e.data.contains("errorMessage"))
            native::showAlert(l10n::lg("lg_chat_network"), l10n::lg("lg_chat_network2"), {l10n::lg("lg_ok")});
        return true;
    });
}

void HelpScreenScene::on_remove(app::RemoveReason) {
    if (m_web) {
        m_web->stop();
        m_web->removeSelf();
    }
    m_web.reset();
}

void HelpScreenScene::onSystemEvent(const Event& event) {
    if (event.text("type") == "applicationResume") {
        if (app::shell_host().shouldShowPasswordScreen(scene_name())) {
            // The web view lies above every display object, so it must go
            // before the lock screen shows.
            removeall();
            app::director().changeScene(core::scenes::getpassword);
        }
        return;
    }
    Scene::onSystemEvent(event);
}

} // namespace community
