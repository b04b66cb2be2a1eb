/*
 * Start of the ad subsystem.
 */
#include "ads/ads.h"

#include "ads/adconfig.h"
#include "ads/admob_manager.h"
#include "ads/ironsource_manager.h"
#include "platform/device/profile.h"

namespace ads {

// Loads the settings first, since both manager choices and the AdMob app id depend on them;
// ironSourceManager() is called merely to have the manager loaded.
void start_ads() {
    load_ad_settings();
    apply_cache_at_start();
    if (settings().usingIronSource)
        ironSourceManager();
    if (!settings().usingAppoDeal)
        admobManager().init(platform::is_ios() ? settings().admob_app_ios : settings().admob_app_android);
}

} // namespace ads
