/*
 * The ironSource manager's state machine: SDK start, banner phases and
 * reloads, the banner-delay clock and the interstitial cycle.
 */
#include "ads/ironsource_manager.h"

#include "ads/adconfig.h"
#include "ads/globals.h"
#include "core/dates.h"
#include "core/db.h"
#include "core/keys.h"
#include "core/scenes.h"
#include "platform/device/files.h"
#include "platform/device/profile.h"
#include "platform/runtime/runtime.h"
#include "platform/sdk/ads_sdk.h"

#include <cmath>
#include <memory>

namespace ads {

using nlohmann::json;
using platform::Runtime;

namespace {

std::unique_ptr<IronSourceManager>& instance() {
    platform::sdk::make_ad_sdks(); // they must outlive the managers
    static std::unique_ptr<IronSourceManager> m;
    return m;
}

platform::sdk::IronSourceSdk& sdk() {
    return platform::sdk::ironsource_sdk();
}

// An SDK answer counts as loaded only when it is exactly true.
bool loaded(const std::string& type) {
    return sdk().isLoaded(type) == true;
}

bool banner_suppressed() {
    const std::string scene = current_scene();
    // The year overview hides the banner while it shows (its last row of
    // months lies where the banner would be); a banner that loads or comes
    // due meanwhile waits for the way back to the calendar.
    return scene == core::scenes::community || scene == core::scenes::blog ||
           scene == core::scenes::landscape || host().termsPopupVisible() ||
           host().termsPopupBackupCommunityVisible() || !splash_hidden();
}

void stamp(const char* key) {
    core::bookkeeping(core::db_insertpref(0, key, number_text(std::floor(core::now_seconds()))));
}

} // namespace

IronSourceManager::IronSourceManager() {
    m_sdk_present = sdk().present();
    if (m_sdk_present) {
        platform::log_line("ironSource", "advertising id " + sdk().getAdId());
        sdk().debugMode();
    }
    const std::string& platform = platform::device().platform;
    if (platform == "ios")
        m_app_key = settings().ironsource_ios_key;
    else if (platform == "android")
        m_app_key = settings().ironsource_android_key;
    if (globals().bannerDelay.is_null())
        globals().bannerDelay = 15;
}

IronSourceManager::~IronSourceManager() {
    sdk().set_handler(nullptr);
    if (m_frameListener)
        Runtime::get().remove_listener(m_frameListener);
}

bool IronSourceManager::reloadPending() const {
    return m_bannerReloadTimer && Runtime::get().timer_pending(m_bannerReloadTimer);
}

void IronSourceManager::startTimer() {
    if (!m_sdk_present || m_bannerDelayClockStarted)
        return;
    m_bannerDelayClockStarted = true;
    m_lastFrame = -1;
    m_frameListener = Runtime::get().add_listener("enterFrame", [this](const platform::Event&) {
        on_frame();
        return false;
    });
}

void IronSourceManager::on_frame() {
    const double now = Runtime::get().getTimer();
    if (m_lastFrame >= 0)
        m_bannerDelayElapsed += now - m_lastFrame;
    m_lastFrame = now;
    const double delay = as_number(globals().bannerDelay).value_or(15);
    if (m_bannerDelayElapsed <= delay * 1000)
        return;
    m_bannerDelayPassed = true;
    Runtime::get().remove_listener(m_frameListener);
    m_frameListener = 0;
    if (m_bannerWanted && hasLoaded("banner")) {
        breadcrumb("plx IS showB timerSB");
        showBanner();
    }
}

void IronSourceManager::init() {
    breadcrumb("plx ISI");
    if (m_sdk_present && !m_initRequested && !m_app_key.empty()) {
        m_initRequested = true;
        platform::log_line("ironSource", "advertising id " + sdk().getAdId());
        sdk().debugMode();
        json options = {{"androidAppKey", settings().ironsource_android_key},
                        {"iOSAppKey", settings().ironsource_ios_key}};
        if (has_consent())
            options["GDPR"] = true;
        sdk().init([this](const json& event) { on_event(event); }, options);
    }
    breadcrumb("plx ISI END");
}

void IronSourceManager::load_interstitial() {
    sdk().load("interstitial", {{"placement", settings().ironsource_placement}});
}

void IronSourceManager::on_event(json event) {
    breadcrumb("plx ISL");
    breadcrumb(event.dump());
    const std::string type = event.value("type", "");
    const std::string phase = event.value("phase", "");
    const bool is_error = event.value("isError", false) == true;
    if (is_error) {
        if (phase == "show")
            event["phase"] = "showFail";
        m_interstitialLoadRunning = false;
        m_bannerLoadRunning = false;
    } else if (type == "init" || (phase == "initLevelPlay" && event.value("status", "") == "success")) {
        m_sdkReady = true;
        if (settings().usingIronSource) {
            breadcrumb("plx ISL load banner");
            m_bannerLoadRunning = true;
            sdk().load("banner");
        }
        if (interstitial_due()) {
            breadcrumb("plx ISL load inst");
            if (globals().biddingIOSUnity == 1.0 && !m_interstitialLoadRunning) {
                m_interstitialLoadRunning = true;
                m_showInterstitialOnLoad = false;
                load_interstitial();
            }
        }
    } else if (type == "banner" && (phase == "adLoaded" || phase == "adReady")) {
        m_bannerLoadRunning = false;
        showBanner();
    } else if (type == "interstitial" && phase == "adReady") {
        m_interstitialLoadRunning = false;
        m_interstitialShownSinceReady = false;
        if (m_showInterstitialOnLoad) {
            m_showInterstitialOnLoad = false;
            if (m_specialInterstitialPending) {
                m_specialInterstitialPending = false;
                stamp(core::keys::ri2);
            } else {
                stamp(core::keys::ri);
            }
            show("interstitial");
        }
    } else if (type == "interstitial" && phase == "adShowSucceeded") {
        m_interstitialShownSinceReady = true;
    }
    if (m_eventCallback) {
        AdEventCallback callback = m_eventCallback;
        callback(event);
    }
    breadcrumb("plx ISL END");
}

void IronSourceManager::showBanner() {
    breadcrumb("plx ISB");
    m_bannerWanted = true;
    if (m_firstBannerPending || m_bannerDelayPassed) {
        if (banner_suppressed()) {
            if (m_sdk_present && m_initRequested)
                globals().skippedShowBanner = true;
        } else if (m_sdk_present && m_initRequested) {
            m_firstBannerPending = false;
            sdk().show("banner", {{"position", "bottom"}});
            m_bannerShown = true;
            if (!reloadPending() && !m_bannerLoadRunning) {
                breadcrumb("plx ISB load new");
                m_bannerReloadTimer =
                    Runtime::get().perform_with_delay(25000, m_alive.guard()([this](const platform::Event&) {
                        m_bannerReloadTimer = 0;
                        m_bannerLoadRunning = true;
                        sdk().load("banner");
                    }));
            }
        }
    }
    breadcrumb("plx ISB END");
}

void IronSourceManager::hideBanner() {
    m_bannerWanted = false;
    if (m_sdk_present && m_initRequested && m_bannerShown) {
        sdk().hide("banner");
        m_bannerShown = false;
    }
}

bool IronSourceManager::hasLoaded(const std::string& type) {
    breadcrumb("plx ISL");
    bool answer = false;
    if (m_sdk_present && m_initRequested && m_sdkReady) {
        if (type == "interstitial") {
            answer = loaded("interstitial");
            if (!answer && !m_interstitialLoadRunning) {
                m_interstitialLoadRunning = true;
                load_interstitial();
            }
        } else if (type == "banner") {
            m_bannerWanted = true;
            answer = loaded("banner");
        }
    }
    breadcrumb("plx ISL END");
    return answer;
}

void IronSourceManager::show(const std::string& type, AdEventCallback callback) {
    breadcrumb("plx ISS");
    if (callback)
        m_eventCallback = std::move(callback);
    if (m_sdk_present && m_initRequested && m_sdkReady && type == "interstitial") {
        if (loaded("interstitial") && !m_interstitialShownSinceReady) {
            sdk().show("interstitial", {{"placement", settings().ironsource_placement}});
        } else if (!m_interstitialLoadRunning) {
            m_interstitialLoadRunning = true;
            m_showInterstitialOnLoad = true;
            load_interstitial();
        }
    }
    breadcrumb("plx ISS END");
}

void IronSourceManager::show2(AdEventCallback callback) {
    breadcrumb("plx ISS2");
    if (callback)
        m_eventCallback = std::move(callback);
    if (m_sdk_present && m_initRequested && m_sdkReady) {
        if (loaded("interstitial") && !m_interstitialShownSinceReady) {
            sdk().show("interstitial", {{"placement", settings().ironsource_placement}});
        } else if (!m_interstitialLoadRunning) {
            m_interstitialLoadRunning = true;
            setShowInterstitialOnLoadSpecial(true);
            load_interstitial();
        }
    }
    breadcrumb("plx ISS2 END");
}

void IronSourceManager::setShowInterstitialOnLoad(bool flag) {
    m_showInterstitialOnLoad = flag;
}

void IronSourceManager::setShowInterstitialOnLoadSpecial(bool flag) {
    m_showInterstitialOnLoad = flag;
    m_specialInterstitialPending = true;
}

IronSourceManager& ironSourceManager() {
    if (!instance())
        instance() = std::make_unique<IronSourceManager>();
    return *instance();
}

void reset_ironsource_manager() {
    instance().reset();
}

} // namespace ads
