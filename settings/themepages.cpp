/*
 * What the two theme pages share (see themepages.h): the page in its web
 * pop-up, the connection check, the alert for a page that cannot be loaded,
 * and the rule by which a tagged link counts.
 */
#include "settings/themepages.h"

#include "app/analytics.h"
#include "app/services.h"
#include "app/state.h"
#include "core/dates.h"
#include "core/fileops.h"
#include "core/scenes.h"
#include "core/state.h"
#include "core/value.h"
#include "l10n/languages.h"
#include "platform/native/native.h"
#include "platform/net/http.h"
#include "platform/runtime/runtime.h"
#include "settings/themestate.h"

#include <cmath>

namespace settings {

using namespace platform;
using l10n::lg;

std::string ThemePageScene::page_address(const std::string& path, double epoch_seconds) {
    const long long seconds = static_cast<long long>(std::floor(epoch_seconds));
    return network::server_base_url() + path + "?al=" + app::percent_encode(core::prefs().actlanguage) +
           "&av=" + app::state().appversion + "&a=" + core::number_text(seconds);
}

std::string ThemePageScene::title() const {
    return lg("lg_th_themes");
}

void ThemePageScene::build(Group&, const Json&) {
    core::checkforinternet();
    m_url = page_address(page_path(), core::now_seconds());
    m_last_url = m_url;
    const DisplayMetrics& m = Display::metrics();
    const double top = app::state().iphoneXFix ? 135 : 90;
    native::WebPopupOptions options;
    options.urlRequest = while_alive([this](const Event& e) { return url_request(e); });
    native::showWebPopup(0, top, m.contentWidth, m.contentHeight - 90, m_url, options);
}

bool ThemePageScene::url_request(const Event& event) {
    const std::string url = event.text("url");
    if (event.data.contains("errorCode")) {
        native::showAlert(lg("lg_chat_network"), lg("lg_chat_network2"), {lg("lg_ok")});
        return false;
    }
    const bool repeated = url == m_last_url;
    m_last_url = url;
    if (url.find(tag()) != std::string::npos && !repeated) {
        // Only the app's own page may start what the tag asks for; a link on
        // any other page that the pop-up has come to is passed over.
        const native::WebViewPtr popup = native::webPopup();
        if (popup && is_app_theme_page(popup->url()))
            tagged(url);
        else
            core::core_log("theme page: a tagged link of a page that is not the app's own is passed over");
    }
    return allows(url);
}

bool ThemePageScene::onKeyEvent(const Event& event) {
    if (event.text("phase") != "up")
        return false;
    const std::string key = event.text("keyName");
    if (key == "menu" || key == "back" || (app::state().isSimulator && key == "end")) {
        removeall();
        app::change_scene_soon(core::scenes::prefs);
        return true;
    }
    return false;
}

void ThemePageScene::on_remove(app::RemoveReason) {
    native::cancelWebPopup();
}

void ThemePageScene::onSystemEvent(const Event& event) {
    // The page may not stay over the lock screen.
    if (lock_takes_over(event))
        native::cancelWebPopup();
    app::Scene::onSystemEvent(event);
}

} // namespace settings
