/*
 * The feedback page `pelun-feedback`: the app server's redirect page 3 in
 * the web pop-up, opened from the settings hub and leading back to it.
 */
#include "community/webpage.h"

#include "core/dates.h"
#include "l10n/languages.h"

namespace community {

std::string FeedbackScene::title() const {
    return l10n::lg("lg_feed_feedback");
}

std::string FeedbackScene::title_icon() const {
    return "graphics/theme50/list_pref_feedback.png";
}

std::string FeedbackScene::page_address() const {
    return redirect_url(3, core::now_seconds());
}

} // namespace community
