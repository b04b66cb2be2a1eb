/*
 * How the ad subsystem plugs into the app shell (see shell_link.h).
 */
#include "ads/shell_link.h"

#include "ads/adconfig.h"
#include "ads/admob_manager.h"
#include "ads/adrequest.h"
#include "ads/banner.h"
#include "ads/fullscreen_scenes.h"
#include "ads/globals.h"
#include "ads/ironsource_manager.h"
#include "ads/sdk_managers.h"
#include "app/analytics.h"
#include "app/config.h"
#include "app/director.h"
#include "app/startup.h"
#include "app/state.h"
#include "app/sysevents.h"
#include "core/dates.h"
#include "core/passcode.h"
#include "core/shell_link.h"
#include "core/survey.h"
#include "platform/device/profile.h"

namespace ads {

void install_shell_services() {
    register_ad_scenes();
}

void load_ironSourceManager() {
    if (settings().usingIronSource)
        ironSourceManager();
}

void init_ad_sdk_managers() {
    if (!settings().usingAppoDeal)
        admobManager().init(platform::is_ios() ? settings().admob_app_ios : settings().admob_app_android);
}

void load_ad_configuration() {
    load_ad_settings();
    // Test ads, debug starts and logging of the ad networks follow the
    // build, as the app shell tells it (the simulator and the builds
    // named "debug"), not a setting that a release could ship with.
    settings().isDebug = app::state().isDebug;
    apply_cache_at_start();
}

void checkadnetwork_with_run_state(bool fromResume) {
    AdGlobals& g = globals();
    g.testads = app::state().testads;
    if (platform::is_ios())
        g.advertisingId = app::state().advertisingId;
    checkadnetwork(fromResume ? RequestKind::resume : RequestKind::start);
}

std::optional<double> splashTime() {
    return globals().splashTime;
}

platform::Json premiumInterstitialNetwork() {
    return platform::Json(globals().premiumInterstitialNetwork);
}

} // namespace ads
