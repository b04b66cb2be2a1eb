/*
 * The help-translate page (see translate.h).
 */
#include "l10n/translate.h"

#include "app/services.h"
#include "app/state.h"
#include "app/sysevents.h"
#include "core/dates.h"
#include "core/state.h"
#include "core/text.h"
#include "core/theme.h"
#include "l10n/languages.h"
#include "platform/native/native.h"
#include "platform/native/webview.h"
#include "platform/net/http.h"
#include "ui/button.h"
#include "ui/kit.h"

#include <cmath>

namespace l10n {

using namespace platform;

std::string help_translate_url(double epoch_seconds) {
    const long long seconds = static_cast<long long>(std::floor(epoch_seconds));
    return app::server_url("/!extras/redirectforpelun.php?rd=6&a=" + std::to_string(seconds));
}

std::string TranslateScene::title() const {
    return lg("lg_helptranslate");
}

std::string TranslateScene::title_icon() const {
    return "graphics/theme" + core::globals().derirThemeID + "/list_worldcube.png";
}

void TranslateScene::build(Group& view, const Json&) {
    const bool modern = ui::is_theme50();
    for (const ObjectPtr& child : view.children()) {
        if (child->name == "background" && !modern)
            child->setFillColor(5, 5, 5, 255);
    }
    // Outside the modern theme this page has the plain back arrow of the
    // classic look, whatever the theme's own arrow is.
    if (!modern) {
        for (const ObjectPtr& child : std::vector<ObjectPtr>(view.children())) {
            if (child->name != "back")
                continue;
            ui::ButtonOptions options;
            options.parent = &view;
            options.defaultFile = "graphics/theme0/backButton_back.png";
            options.onRelease = [this](const TouchEvent&) {
                backBtnRelease();
                return true;
            };
            GroupPtr arrow = ui::newImageButton(options);
            arrow->x = child->x;
            arrow->y = child->y;
            arrow->name = "back";
            child->removeSelf();
            break;
        }
    }

    m_url = help_translate_url(core::now_seconds());
    const DisplayMetrics& m = Display::metrics();
    const double top = app::state().iphoneXFix ? 135 : 90;
    native::showWebPopup(0, top, m.contentWidth, m.contentHeight - 90, m_url);

    // The page shows whatever the platform shows for a page it cannot load;
    // this request only tells the user that the connection is missing.
    network::request(m_url, "GET", while_alive([](const Event& answer) {
                         auto it = answer.data.find("isError");
                         if (it != answer.data.end() && it->is_boolean() && it->get<bool>())
                             native::showAlert(lg("lg_chat_network"), lg("lg_chat_network2"), {lg("lg_ok")});
                     }));
}

void TranslateScene::on_remove(app::RemoveReason) {
    native::cancelWebPopup();
}

void TranslateScene::onSystemEvent(const Event& event) {
    // Neither the page nor a key of this screen may act over the lock screen.
    if (event.text("type") == "applicationResume") {
        if (app::shell_host().shouldShowPasswordScreen(scene_name()))
            native::cancelWebPopup();
    }
    app::Scene::onSystemEvent(event);
}

} // namespace l10n
