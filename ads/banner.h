/*
 * The banner operations of the app shell. Screens never talk to an ad
 * manager about banners: they call `hideAds`, `showBannerAd`,
 * `reloadBanner`, `resumeAds` and `failedPremiumBanner`, which pass the wish
 * on to the ad set-up that the build switches and the ad configuration
 * select (in this build always the ironSource manager). Also here: the app's
 * own web banner (banner code "6") with its tap handling, the listeners for
 * the engine's generic ads library, and the optional advert analytics.
 */
#pragma once

#include "platform/native/webview.h"
#include "platform/runtime/event.h"

namespace ads {

class FbAudienceManager;

void hideAds();
void showBannerAd();
void reloadBanner();
void resumeAds(const nlohmann::json& ignored = nullptr);
void failedPremiumBanner(const nlohmann::json& ignored = nullptr);

// Starts (or restarts) the own web banner.
void initiatephpbanner();
// The web banner's view and address, for tests.
platform::native::WebViewPtr phpbanner_view();
const std::string& phpbanner_url();
// Whether an address may be handed to the system from an ad: http and https only.
bool may_leave_app(const std::string& url);

// Listeners handed to the engine's generic ads library.
bool vunglelistener(const platform::Event& event);
bool inmobilistener(const platform::Event& event);
bool admoblistener(const platform::Event& event);
bool adrallylistener(const platform::Event& event);
bool fuselistener(const platform::Event& event);

// The shared handles of the optional managers; nothing sets them in this build.
struct OptionalManagers {
    FbAudienceManager* fbAudienceManager = nullptr;
    bool appodeal = false; // an Appodeal manager is present
    bool enginead = false; // the engine ad plugin is present
};
OptionalManagers& optional_managers();

// Drops the web banner and the handles (tests).
void reset_banner_state();

} // namespace ads
