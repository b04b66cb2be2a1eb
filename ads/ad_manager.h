/*
 * `adManager`: the rotation of premium ad networks. Two small tables of rows
 * (banners and interstitials), a row selected by the ad configuration, and a
 * cursor per table that walks the selected row one network name at a time.
 *
 * Also here are the two networks the rows name: Facebook Audience Network
 * (`fbAudienceManager`, banner and interstitial, with a 3-s banner time-out
 * that hands over to the next entry) and MediaBrix (`mediabrixManager`,
 * interstitial, with a cap of 5 automatic reloads after failures).
 */
#pragma once

#include "platform/runtime/event.h"
#include "platform/runtime/guard.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ads {

namespace adManager {
void setBannerTable(double index);
void setInterstitialTable(double index);
std::vector<std::string> getInterstitialTable();
void resetBannerCount();
void resetInterstitialCount();
std::optional<std::string> getNextBannerNetwork();
std::optional<std::string> getNextInterstitialNetwork();
std::optional<std::string> getCurrentBannerNetwork();
std::optional<std::string> getCurrentInterstitialNetwork();
// The cursors, for tests.
int bannerCursor();
int interstitialCursor();
// Back to the start state (empty rows, cursors 0).
void reset();
} // namespace adManager

class FbAudienceManager {
  public:
    FbAudienceManager();
    ~FbAudienceManager();
    FbAudienceManager(const FbAudienceManager&) = delete;
    FbAudienceManager& operator=(const FbAudienceManager&) = delete;

    void resumeBanner();
    void show(const std::string& type);
    // No type hides both placements.
    void hide(const std::string& type = {});
    bool canShow(const std::string& type);
    void init();
    bool getHasInit() const { return m_fanReady; }
    bool timeoutPending() const;

    // Called when a Facebook banner is given up (the app shell's failedPremiumBanner).
    std::function<void()> failedPremiumBanner;

  private:
    void on_event(const nlohmann::json& event);
    void cancel_timeout();
    bool m_present = false;
    bool m_fanReady = false;
    platform::TimerId m_timeout = 0;
    // The banner timeout goes through its guard, so it never reaches a
    // manager that is gone.
    platform::Liveness m_alive;
};

class MediabrixManager {
  public:
    MediabrixManager();
    ~MediabrixManager();
    MediabrixManager(const MediabrixManager&) = delete;
    MediabrixManager& operator=(const MediabrixManager&) = delete;

    void show();
    bool canShow();
    void init();
    bool ready() const { return m_mediabrixReady; }
    int failures() const { return m_failures; }

  private:
    void on_event(const nlohmann::json& event);
    void load_zone();
    std::string zone() const;
    bool m_present = false;
    bool m_started = false;
    bool m_mediabrixReady = false;
    int m_failures = 0;
    platform::Liveness m_alive;
};

} // namespace ads
