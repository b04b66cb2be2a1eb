/*
 * The pregnancy-week page (see showpregweek.h).
 */
#include "day/showpregweek.h"

#include "app/services.h"
#include "app/state.h"
#include "core/scenes.h"
#include "day/fixedbar.h"
#include "l10n/languages.h"
#include "platform/native/native.h"
#include "platform/native/webview.h"
#include "platform/net/http.h"

namespace day {

using namespace platform;
using l10n::lg;

std::string pregweek_url(int week) {
    const app::RunState& s = app::state();
    const std::string part = week <= 2 ? "s-1-and-2" : "-" + std::to_string(week);
    return s.protocol + "://" + s.pregnancySiteHost + "/pregnancy/week-by-week/week" + part + ".aspx";
}

app::SceneChange open_showpregweek(int week) {
    return app::SceneChange{.scene = core::scenes::showpregweek, .params = Json{{"week", week}}};
}

void ShowPregWeekScene::prepare(const Json& params) {
    const auto handed = params.find("week");
    if (handed != params.end() && handed->is_number())
        m_week = handed->get<int>();
}

void ShowPregWeekScene::build_editor(Group& view) {
    // The page keeps the classic look in every theme, on near-black.
    for (const ObjectPtr& child : view.children())
        if (child->name == "background")
            child->setFillColor(5, 5, 5, 255);
    FixedBarOptions bar;
    bar.title = lg("lg_preg_week");
    bar.backImage = "graphics/theme0/backButton_back.png";
    bar.onBack = [this] { backBtnRelease(); };
    add_fixed_bar(view, bar);

    m_url = pregweek_url(m_week);
    native::showWebPopup(0, 90, 768, 934, m_url);
    // The pop-up shows whatever the platform shows for a page it cannot
    // load; this request only tells the user that the connection is missing.
    network::request(m_url, "GET", while_alive([](const Event& answer) {
                         auto it = answer.data.find("isError");
                         if (it != answer.data.end() && it->is_boolean() && it->get<bool>())
                             native::showAlert(lg("lg_chat_network"), lg("lg_chat_network2"), {lg("lg_ok")});
                     }));
}

void ShowPregWeekScene::backBtnRelease() {
    // No tap sound on this page.
    leave();
}

void ShowPregWeekScene::on_remove(app::RemoveReason) {
    native::cancelWebPopup();
}

void ShowPregWeekScene::onSystemEvent(const Event& event) {
    // The pop-up lies above every scene: it goes before the lock screen shows.
    if (lock_takes_over(event))
        native::cancelWebPopup();
    EditorScene::onSystemEvent(event);
}

} // namespace day
