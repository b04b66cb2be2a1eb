/*
 * Start and reset of the ad subsystem.
 */
#include "ads/ads.h"

#include "ads/ad_manager.h"
#include "ads/adconfig.h"
#include "ads/admob_manager.h"
#include "ads/applovin_web.h"
#include "ads/banner.h"
#include "ads/ironsource_manager.h"
#include "ads/location_partners.h"
#include "ads/popups.h"
#include "ads/sdk_managers.h"
#include "platform/device/profile.h"

namespace ads {

void start_ads(AdHooks h) {
    hooks() = std::move(h);
    load_ad_settings();
    apply_cache_at_start();
    if (settings().usingIronSource)
        ironSourceManager();
    if (!settings().usingAppoDeal)
        admobManager().init(platform::is_ios() ? settings().admob_app_ios : settings().admob_app_android);
}

void reset_ads() {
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
