/*
 * The community web site `pelun-twitter`: the start page of the community
 * server in a web view, with a web back button and a home button that
 * loads the start page again. Every way out leads to the calendar, with the
 * banner back.
 */
#include "community/settings.h"
#include "community/webpage.h"

namespace community {

std::string CommunitySiteScene::start_page() {
    return settings().server + "/";
}

} // namespace community
