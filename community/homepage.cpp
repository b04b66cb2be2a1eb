/*
 * The home page `pelun-homepage`: the app server's redirect page 2 in the
 * web pop-up, opened from the about slides. Back leads to the slides, the
 * menu key to the settings hub.
 */
#include "community/webpage.h"

#include "core/dates.h"
#include "l10n/languages.h"

namespace community {

std::string HomepageScene::title() const {
    return l10n::lg("lg_about_homepage");
}

std::string HomepageScene::page_address() const {
    return redirect_url(2, core::now_seconds());
}

} // namespace community
