/*
 * The nutrition page `pelun-nutrition`: the app server's redirect page 18 in
 * a web view, reached by a news link of the calendar's info bar. Its title
 * is the nutrition button text of the server configuration. Every way out
 * leads to the calendar, with the banner back.
 */
#include "app/config.h"
#include "community/webpage.h"
#include "core/dates.h"

namespace community {

std::string NutritionScene::title() const {
    // An empty text still needs the bar and its back button: a blank title.
    const std::string& text = app::plxconfig().nutritionButtonText;
    return text.empty() ? std::string(" ") : text;
}

std::string NutritionScene::page_address() const {
    return redirect_url(18, core::now_seconds());
}

} // namespace community
