/*
 * `admobManager`: the Google AdMob wrapper for a bottom banner and
 * full-screen interstitials, with the ironSource manager's banner rules and
 * the consent flag handed to the SDK with every load. In this build `init`
 * loads the plug-in but never starts the SDK, so the units handed in are
 * only remembered and wait for a start that does not come; `start_sdk`
 * starts it anyway for the tests of the waiting loads.
 */
#pragma once

#include "platform/runtime/event.h"

#include <optional>
#include <string>

namespace ads {

class AdmobManager {
  public:
    AdmobManager();
    ~AdmobManager();
    AdmobManager(const AdmobManager&) = delete;
    AdmobManager& operator=(const AdmobManager&) = delete;

    void init(const std::string& appId);
    void startTimer();
    // options.y, when given, replaces the banner's place on iOS.
    void showBanner(std::optional<double> y = std::nullopt);
    void showInterstitial();
    void hide();
    bool isLoaded(const std::string& type) const;
    void loadBanner(const std::string& unitId);
    void loadInterstitial(const std::string& unitId);
    void setShowInterstitialOnLoad(bool flag);

    // Starts the SDK, which this build's init never does.
    void start_sdk();

    bool pluginLoaded() const { return m_plugin; }
    bool admobStarted() const { return m_admobStarted; }
    bool bannerWanted() const { return m_bannerWanted; }
    bool bannerLoaded() const { return m_bannerLoaded; }
    bool bannerDelayPassed() const { return m_bannerDelayPassed; }
    double bannerY() const { return m_bannerY; }
    bool showInterstitialOnLoad() const { return m_showInterstitialOnLoad; }

  private:
    void on_event(const nlohmann::json& event);
    void load(const std::string& type, const std::string& unit);
    void on_frame();

    bool m_plugin = false;
    std::string m_appId;
    bool m_admobStarted = false;
    std::optional<std::string> m_bannerUnitId, m_interstitialUnitId;
    double m_bannerY = 930;
    bool m_loadedBanner = false, m_loadedInterstitial = false;
    bool m_bannerLoaded = false;
    bool m_showInterstitialOnLoad = false;
    bool m_bannerWanted = false;
    bool m_firstBannerPending = true;
    bool m_bannerDelayClockStarted = false;
    double m_bannerDelayElapsed = 0;
    double m_lastFrame = -1;
    bool m_bannerDelayPassed = false;
    platform::ListenerId m_frameListener = 0;
};

AdmobManager& admobManager();
void reset_admob_manager();

} // namespace ads
