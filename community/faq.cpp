/*
 * The FAQ `pelun-faq`: the app server's redirect page 5 in the web pop-up,
 * opened from the settings hub and leading back to it.
 */
#include "community/webpage.h"

#include "core/dates.h"
#include "l10n/languages.h"

namespace community {

std::string FaqScene::title() const {
    return l10n::lg("lg_p_faq");
}

std::string FaqScene::title_icon() const {
    return "graphics/theme50/list_pref_feedback.png";
}

std::string FaqScene::page_address() const {
    return redirect_url(5, core::now_seconds());
}

} // namespace community
