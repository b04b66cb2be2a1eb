/*
 * The product's page on Facebook `pelun-facebook` in the web pop-up, opened
 * from the settings hub and leading back to it. Its address is a setting
 * (community/settings.h); the brand's icon keeps its own colours.
 */
#include "community/settings.h"
#include "community/webpage.h"
#include "l10n/languages.h"

namespace community {

std::string FacebookScene::title() const {
    return l10n::lg("lg_likefacebook");
}

std::string FacebookScene::title_icon() const {
    return "graphics/theme50/list_facebook.png";
}

std::string FacebookScene::page_address() const {
    return settings().facebookPage;
}

} // namespace community
