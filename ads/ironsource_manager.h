/*
 * `ironSourceManager`: the app's live path for ads. It wraps the ironSource
 * SDK and owns the bottom banner and the full-screen interstitials: the first
 * banner is shown at once, later ones only after the banner delay that the
 * month calendar's banner clock counts, never on the community and blog
 * screens, over a consent pop-up or while the splash image is up; each shown
 * banner is reloaded 25 s later; an interstitial is preloaded when the SDK
 * starts and one is due, and an interstitial loaded on request is shown on
 * arrival and stamped in `!ri!` or `!ri2!`.
 *
 * Without the SDK plug-in, and on platforms other than iOS and Android, the
 * manager is inert: queries answer false and nothing is loaded or shown.
 */
#pragma once

#include "platform/runtime/event.h"
#include "platform/runtime/guard.h"

#include <functional>
#include <string>

namespace ads {

using AdEventCallback = std::function<void(const nlohmann::json& event)>;

class IronSourceManager {
  public:
    // Loads the SDK plug-in and chooses the app key (the module's creation).
    IronSourceManager();
    ~IronSourceManager();
    IronSourceManager(const IronSourceManager&) = delete;
    IronSourceManager& operator=(const IronSourceManager&) = delete;

    void startTimer();
    void init();
    void show(const std::string& type, AdEventCallback callback = {});
    void show2(AdEventCallback callback = {});
    void showBanner();
    void hideBanner();
    bool hasLoaded(const std::string& type);
    void setShowInterstitialOnLoad(bool flag);
    void setShowInterstitialOnLoadSpecial(bool flag);

    // State, for the banner operations and tests.
    bool inert() const { return !m_sdk_present; }
    const std::string& app_key() const { return m_app_key; }
    bool initRequested() const { return m_initRequested; }
    bool sdkReady() const { return m_sdkReady; }
    bool bannerWanted() const { return m_bannerWanted; }
    bool bannerShown() const { return m_bannerShown; }
    bool firstBannerPending() const { return m_firstBannerPending; }
    bool bannerDelayPassed() const { return m_bannerDelayPassed; }
    bool bannerLoadRunning() const { return m_bannerLoadRunning; }
    bool reloadPending() const;
    bool interstitialLoadRunning() const { return m_interstitialLoadRunning; }
    bool showInterstitialOnLoad() const { return m_showInterstitialOnLoad; }
    bool specialInterstitialPending() const { return m_specialInterstitialPending; }

  private:
    void on_event(nlohmann::json event);
    void load_interstitial();
    void on_frame();

    bool m_sdk_present = false;
    std::string m_app_key;
    bool m_initRequested = false;
    bool m_sdkReady = false;
    AdEventCallback m_eventCallback;
    bool m_bannerWanted = false;
    bool m_bannerShown = false;
    bool m_firstBannerPending = true;
    bool m_bannerDelayClockStarted = false;
    double m_bannerDelayElapsed = 0;
    double m_lastFrame = -1;
    bool m_bannerDelayPassed = false;
    bool m_bannerLoadRunning = false;
    platform::TimerId m_bannerReloadTimer = 0;
    platform::ListenerId m_frameListener = 0;
    bool m_interstitialLoadRunning = false;
    bool m_showInterstitialOnLoad = false;
    bool m_specialInterstitialPending = false;
    bool m_interstitialShownSinceReady = false;
    // The banner reload timer goes through its guard, so it never reaches a
    // manager that is gone.
    platform::Liveness m_alive;
};

// The singleton, created when first used.
IronSourceManager& ironSourceManager();
// Drops the singleton (a new run, in tests); the next use creates it again.
void reset_ironsource_manager();

} // namespace ads
