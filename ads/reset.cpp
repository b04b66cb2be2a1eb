/*
 * The ad subsystem's start state for tests (see reset.h).
 */
#include "ads/reset.h"

#include "ads/ad_manager.h"
#include "ads/admob_manager.h"
#include "ads/applovin_web.h"
#include "ads/banner.h"
#include "ads/globals.h"
#include "ads/ironsource_manager.h"
#include "ads/location_partners.h"
#include "ads/popups.h"
#include "ads/sdk_managers.h"

namespace ads {

// Calls the reset functions of the subsystem's parts in turn; the pop-ups go first, since closing
// an open page still calls reloadBanner, which belongs to the banner code reset afterwards.
void reset_for_tests() {
    reset_popups();
    applovin::reset();
    reset_banner_state();
    reset_ironsource_manager();
    reset_admob_manager();
    reset_sdk_managers();
    reset_location_partners();
    adManager::reset();
    reset_ad_state();
}

} // namespace ads
