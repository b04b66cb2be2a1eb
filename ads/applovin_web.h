/*
 * `applovin_old`: an SDK-free client of the AppLovin web ad service. It
 * registers the device with the service, builds ad request addresses from
 * device information and shows the returned ad pages in native web views,
 * as a bottom banner or as a full-screen interstitial that closes itself
 * after 15 s. Clicks open the advertiser's page in the system browser (http
 * and https only). Nothing loads the module in this build.
 */
#pragma once

#include "platform/native/webview.h"
#include "platform/runtime/event.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ads::applovin {

inline constexpr const char* version = "1.6";
inline constexpr const char* POSITION_TOP = "-1";
inline constexpr const char* POSITION_BOTTOM = "-2";
inline constexpr const char* POSITION_CENTER = "-3";
inline constexpr const char* POSITION_LEFT = "-4";
inline constexpr const char* POSITION_RIGHT = "-5";

std::string endpoint();
std::string dendpoint();

using Params = std::vector<std::pair<std::string, std::string>>;

class AdView : public std::enable_shared_from_this<AdView> {
  public:
    enum class Size { BANNER, INTER };
    AdView(Size size, double left, double top, double width, double height);
    ~AdView();
    AdView(const AdView&) = delete;
    AdView& operator=(const AdView&) = delete;

    void loadNextAd();
    void remove();
    // The answer of an ad request.
    void handleAdResponse(const platform::Event& event);

    Size applovin_size;
    std::string adURL;
    bool clicked = false;
    platform::native::WebViewPtr view;
    bool removed() const { return m_removed; }
    bool back_key_listening() const { return m_key_listener != 0; }

  private:
    friend std::shared_ptr<AdView> make_view(Size, const std::string&, const std::string&);
    void start();
    bool on_navigation(const platform::Event& event);
    void drop_key_listener();
    bool m_removed = false;
    platform::ListenerId m_key_listener = 0;
    platform::ListenerId m_frame_listener = 0;
    platform::ListenerId m_resume_listener = 0;
    platform::ListenerId m_nav_listener = 0;
    std::vector<platform::TimerId> m_timers;
};

using AdViewPtr = std::shared_ptr<AdView>;

// AppLovinAdView.init(size, x, y): none for a size other than "BANNER" and "INTER".
AdViewPtr init_view(const std::string& size, const std::string& x = POSITION_CENTER,
                    const std::string& y = POSITION_BOTTOM);
AdViewPtr newAdView(const std::string& x = POSITION_CENTER, const std::string& y = POSITION_BOTTOM);
AdViewPtr showInterstitial();

std::string buildAdUrl(const std::string& size);
Params getDeviceInfo();
std::string parametersToUrl(const Params& params);
std::string urlEncode(const std::string& text);
bool isValidString(const std::optional<std::string>& text);
void initializeSdk();
void initResponseListener(const platform::Event& event);
void log(const std::string& message);
// Hands a click to the system browser; false when it was ignored.
bool safeOpenUrl(const std::string& url, AdView& view);

bool initialized();
// The client's log lines of this run (tests).
const std::vector<std::string>& log_lines();
void reset();

} // namespace ads::applovin
