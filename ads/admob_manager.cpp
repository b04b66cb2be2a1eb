/*
 * The AdMob manager: remembered units, loads that wait for the SDK's start,
 * the banner rules and the show-on-load interstitial.
 */
#include "ads/admob_manager.h"

#include "ads/globals.h"
#include "core/dates.h"
#include "core/db.h"
#include "core/keys.h"
#include "core/scenes.h"
#include "platform/device/profile.h"
#include "platform/runtime/runtime.h"
#include "platform/sdk/ads_sdk.h"

#include <cmath>
#include <memory>

namespace ads {

using nlohmann::json;
using platform::Runtime;

namespace {

platform::sdk::AdMobSdk& sdk() {
    return platform::sdk::admob_sdk();
}

// The manager's destructor still calls the SDK, and statics are destroyed in reverse order of
// construction, so the SDK set-up has to stand before the static.
std::unique_ptr<AdmobManager>& instance() {
    platform::sdk::make_ad_sdks(); // they must outlive the managers
    static std::unique_ptr<AdmobManager> m;
    return m;
}

bool suppressed() {
    const std::string scene = current_scene();
    // The year overview hides the banner while it shows (its last row of
    // months lies where the banner would be); a banner that loads or comes
    // due meanwhile waits for the way back to the calendar.
    return scene == core::scenes::community || scene == core::scenes::blog ||
           scene == core::scenes::landscape || host().termsPopupVisible() ||
           host().termsPopupBackupCommunityVisible() || !splash_hidden();
}

} // namespace

AdmobManager::AdmobManager() {
    if (globals().bannerDelay.is_null())
        globals().bannerDelay = 15;
}

// Both the SDK handler and the frame listener capture a bare this, so neither may outlive the
// manager. The listener id is 0 once on_frame has removed it.
AdmobManager::~AdmobManager() {
    sdk().set_handler(nullptr);
    if (m_frameListener)
        Runtime::get().remove_listener(m_frameListener);
}

// Only records the id and whether the SDK is there; start_sdk must follow to start it. Once the
// SDK was found, further calls return early and a different appId is ignored.
void AdmobManager::init(const std::string& appId) {
    // The simulator build has only the manager's stub: nothing loads.
    if (m_plugin || platform::is_simulator())
        return;
    m_appId = appId;
    m_plugin = sdk().present();
}

void AdmobManager::start_sdk() {
    if (m_plugin)
        sdk().init([this](const json& e) { on_event(e); }, {{"appId", m_appId}});
}

// The clock runs once per manager: the flag stays set after the delay has passed, so later calls
// do not restart it.
void AdmobManager::startTimer() {
    if (!m_plugin || m_bannerDelayClockStarted)
        return;
    m_bannerDelayClockStarted = true;
    m_frameListener = Runtime::get().add_listener("enterFrame", [this](const platform::Event&) {
        on_frame();
        return false;
    });
}

void AdmobManager::on_frame() {
    const double now = Runtime::get().getTimer();
    // A negative m_lastFrame means no frame has been seen yet, so the first one only sets the
    // starting point and adds no time.
    if (m_lastFrame >= 0)
        m_bannerDelayElapsed += now - m_lastFrame;
    m_lastFrame = now;
    // The delay is in seconds and the clock in milliseconds: 15 ends the wait at the first frame
    // past 15000. It is read anew each frame, so a changed configuration counts while the clock
    // runs.
    if (m_bannerDelayElapsed <= as_number(globals().bannerDelay).value_or(15) * 1000)
        return;
    m_bannerDelayPassed = true;
    Runtime::get().remove_listener(m_frameListener);
    m_frameListener = 0;
    if (m_bannerWanted && m_bannerLoaded)
        showBanner();
}

void AdmobManager::showBanner(std::optional<double> y) {
    breadcrumb("main ADMBB SHOW1");
    // Noted even when nothing can be shown yet, so that on_frame can show the banner once the
    // delay is over.
    m_bannerWanted = true;
    // While m_firstBannerPending is set, a loaded banner need not wait for the delay. The flag is
    // cleared only where the SDK is asked to show, so a suppressed attempt does not use up this
    // exemption.
    if (m_bannerLoaded && (m_bannerDelayPassed || m_firstBannerPending)) {
        breadcrumb("main ADMBB SHOW2");
        if (y)
            m_bannerY = *y;
        breadcrumb("main ADMBB SHOW3");
        if (suppressed()) {
            breadcrumb("main ADMBB SHOW4");
            if (m_plugin && m_admobStarted)
                globals().skippedShowBanner = true;
        } else {
            breadcrumb("main ADMBB SHOW5");
            if (m_plugin) {
                m_firstBannerPending = false;
                breadcrumb("main ADMBB SHOW6");
                if (platform::is_ios()) {
                    breadcrumb("main ADMBB SHOW7");
                    sdk().show("banner", {{"y", m_bannerY}});
                } else {
                    breadcrumb("main ADMBB SHOW8");
                    sdk().show("banner");
                }
            }
        }
        breadcrumb("main ADMBB SHOW1 END");
    }
}

void AdmobManager::showInterstitial() {
    if (m_plugin)
        sdk().show("interstitial");
}

void AdmobManager::hide() {
    m_bannerWanted = false;
    if (m_plugin && m_admobStarted)
        sdk().hide("banner");
}

// Two similar flags differ: m_loadedBanner, reported here, drops when the banner is displayed,
// while m_bannerLoaded stays set until a load fails, so that showBanner can bring back a banner
// hidden earlier.
bool AdmobManager::isLoaded(const std::string& type) const {
    if (type == "banner")
        return m_loadedBanner;
    if (type == "interstitial")
        return m_loadedInterstitial;
    return false;
}

void AdmobManager::load(const std::string& type, const std::string& unit) {
    sdk().load(type, {{"adUnitId", unit}, {"hasUserConsent", has_consent()}});
}

// The unit is stored before the checks: a call made before the SDK has started loads nothing now,
// and the init event loads the stored unit later.
void AdmobManager::loadBanner(const std::string& unitId) {
    m_bannerUnitId = unitId;
    m_bannerWanted = true;
    if (m_plugin && !unitId.empty() && m_admobStarted)
        load("banner", unitId);
}

void AdmobManager::loadInterstitial(const std::string& unitId) {
    m_interstitialUnitId = unitId;
    if (m_plugin && !unitId.empty() && m_admobStarted)
        load("interstitial", unitId);
}

void AdmobManager::setShowInterstitialOnLoad(bool flag) {
    m_showInterstitialOnLoad = flag;
}

void AdmobManager::on_event(const json& event) {
    const std::string phase = event.value("phase", "");
    const std::string type = event.value("type", "");
    if (phase == "failed" && event.value("isError", false)) {
        if (type == "banner")
            m_bannerLoaded = false;
    } else if (phase == "init") {
        if (event.value("isError", false))
            return;
        m_admobStarted = true;
        if (m_bannerUnitId && !m_bannerUnitId->empty())
            load("banner", *m_bannerUnitId);
        if (m_interstitialUnitId && !m_interstitialUnitId->empty())
            load("interstitial", *m_interstitialUnitId);
    } else if (phase == "loaded") {
        if (type == "banner") {
            m_loadedBanner = true;
            m_bannerLoaded = true;
            showBanner();
        } else if (type == "interstitial") {
            m_loadedInterstitial = true;
            if (m_showInterstitialOnLoad) {
                // Cleared before the scene is tested, so the request is spent even when the user
                // is elsewhere and a later load does not show an ad unexpectedly.
                m_showInterstitialOnLoad = false;
                if (current_scene() == core::scenes::pelun) {
                    // interstitial_due measures from this time: with an interval of 600 minutes,
                    // `interstitial` is not due again until more than 36000 s have passed.
                    core::bookkeeping(
                        core::db_insertpref(0, core::keys::ri, number_text(std::floor(core::now_seconds()))));
                    showInterstitial();
                }
            }
        }
    } else if (phase == "displayed") {
        if (type == "banner")
            m_loadedBanner = false;
        else if (type == "interstitial") {
            m_loadedInterstitial = false;
            // An interstitial shown by another route also cancels a pending show-on-load, so a
            // second one does not follow as soon as it loads.
            m_showInterstitialOnLoad = false;
        }
    }
}

AdmobManager& admobManager() {
    if (!instance())
        instance() = std::make_unique<AdmobManager>();
    return *instance();
}

// Destroys the manager, so references from admobManager() become invalid; the next call there
// builds a new one, which needs init and start_sdk again.
void reset_admob_manager() {
    instance().reset();
}

} // namespace ads
