/*
 * The theme gallery `pelun-themes-download` (see themepages.h). A theme
 * chosen on the gallery page is downloaded into the individual theme (see
 * themedownload.h) while the activity indicator turns; the screen watches
 * the download frame by frame and, when it has ended, makes the individual
 * theme active and shows the calendar. A download that failed changes no
 * theme: the user is told, and the calendar comes back as it was.
 */
#include "app/state.h"
#include "core/scenes.h"
#include "core/state.h"
#include "platform/native/native.h"
#include "platform/runtime/runtime.h"
#include "settings/themedownload.h"
#include "settings/themepages.h"
#include "settings/themestate.h"
#include "ui/kit.h"

namespace settings {

using namespace platform;

std::string ThemesDownloadScene::title_icon() const {
    return ui::theme50_folder() + "list_pref_colors.png";
}

std::string ThemesDownloadScene::id_of(const std::string& url) {
    static constexpr std::string_view tag = "dl:theme:";
    const std::size_t at = url.find(tag);
    return at == std::string::npos ? std::string() : url.substr(at + tag.size());
}

void ThemesDownloadScene::tagged(const std::string& url) {
    if (theme_download_running() || m_watcher)
        return;
    const std::string id = id_of(url);
    if (!is_theme_id(id)) {
        core::core_log("theme gallery: \"" + id + "\" is no theme id; nothing is downloaded");
        return;
    }
    if (!download_theme(id))
        return;
    native::setActivityIndicator(native::Indicator::on);
    m_watcher = Runtime::get().add_listener("enterFrame", while_alive([this](const Event& e) {
                                                watch(e);
                                                return false;
                                            }));
}

void ThemesDownloadScene::watch(const Event&) {
    const std::string& state = theme_screens().gotnet_themes;
    if (state != "1" && state != "-1")
        return;
    stop_watching();
    native::setActivityIndicator(native::Indicator::off);
    if (state == "1")
        set_active_theme(k_individual_theme);
    else
        native::showAlert("Error while Theme Download", "Please try again later", {"OK"});
    removeall();
    app::director().changeScene(core::scenes::pelun);
}

void ThemesDownloadScene::stop_watching() {
    if (m_watcher)
        Runtime::get().remove_listener(m_watcher);
    m_watcher = 0;
}

void ThemesDownloadScene::on_remove(app::RemoveReason reason) {
    // A download under way goes on; only its watch ends with the screen, and
    // the indicator with it, so that the next screen can be touched.
    if (m_watcher)
        native::setActivityIndicator(native::Indicator::off);
    stop_watching();
    ThemePageScene::on_remove(reason);
}

} // namespace settings
