/*
 * `tappxManager`: full-screen ads from the Tappx server-to-server service
 * without an SDK. It asks the service for an ad page over HTTP, keeps the
 * returned page as "tappxResponse.html" in the documents folder, and shows
 * it in a web pop-up over a dimmed overlay; closing the ad deletes the page
 * and fetches the next. Its enable switch is off in this build (the setting
 * `tappx_enabled`), so `canShowAd` answers false and nothing else acts.
 *
 * The page comes from outside the app, so it is never shown with the
 * documents folder as its base: the pop-up loads a copy in a folder of its
 * own under the temporary folder, where its relative links find nothing of
 * the user's.
 */
#pragma once

#include "platform/display/display.h"

#include <optional>
#include <string>

namespace ads {

inline constexpr const char* k_tappx_file = "tappxResponse.html";

class TappxManager {
  public:
    // Gathers the advertising id, the tablet flag, the ad size and the public address.
    TappxManager();
    ~TappxManager();
    TappxManager(const TappxManager&) = delete;
    TappxManager& operator=(const TappxManager&) = delete;

    void requestAd();
    bool canShowAd() const;
    void showAd();
    void setLocation(double latitude, double longitude);

    // The address of the next request; nothing while the advertising id or
    // the public address is unknown.
    std::optional<std::string> request_url() const;
    bool tablet() const { return m_tablet; }
    const std::string& ad_size() const { return m_size; }
    // The place of the ad on the design canvas.
    struct Box {
        double left = 0, top = 0, width = 0, height = 0;
    };
    Box ad_box() const;
    bool showing() const { return m_overlay != nullptr; }
    void close();

  private:
    bool enabled() const;
    std::string m_advertisingId;
    bool m_tablet = false;
    std::string m_size;
    std::optional<double> m_lat, m_lon;
    platform::ShapePtr m_overlay;
};

// The screen diagonal in inches the engine reports (5.8 in the simulator).
double screen_diagonal_inches();

} // namespace ads
