/*
 * The Tappx interstitial: request, saved page, pop-up and overlay.
 */
#include "ads/tappx_manager.h"

#include "ads/popups.h"
#include "core/keys.h"

#include "ads/digest.h"
#include "ads/globals.h"
#include "core/dates.h"
#include "core/db.h"
#include "platform/device/files.h"
#include "platform/device/profile.h"
#include "platform/native/native.h"
#include "platform/native/webview.h"
#include "platform/net/http.h"

#include <cmath>

namespace ads {

namespace {

// The path is relative to the temporary folder. showAd writes the copy just before it opens the
// pop-up, and close deletes it together with the saved page.
constexpr const char* k_shown_copy = "tappx/tappxResponse.html";
constexpr const char* k_test_id = "00000000-0000-0000-0000-00000000aaaa";

bool is_ios() {
    return platform::is_ios();
}

} // namespace

double screen_diagonal_inches() {
    if (platform::is_simulator())
        return 5.8;
    const platform::DeviceProfile& d = platform::device();
    // The phones' displays are reported at their pixel density; 420 pixels
    // an inch on Android, 326 on iPhones and 264 on iPads.
    const double dpi = d.platform == "android" ? 420 : d.name == "ipad" ? 264 : 326;
    const double w = d.pixelWidth / dpi, h = d.pixelHeight / dpi;
    return std::sqrt(w * w + h * h);
}

TappxManager::TappxManager() {
    if (!enabled())
        return;
    platform::AdvertisingInfo info = platform::advertising_info();
    // Without an available id and the user's tracking permission the id stays empty, and
    // request_url then gives no address on a device. The simulator is left out here because
    // request_url puts the test id in its place.
    if (info.available && info.trackingEnabled && !platform::is_simulator())
        m_advertisingId = info.id;
    // rfind with position 0 tests only whether the model begins with "iPad". Android has no such
    // mark, so the diagonal decides: 1600 by 2560 pixels come to about 7.2 inches and count as a
    // tablet.
    if (is_ios())
        m_tablet = platform::device().model.rfind("iPad", 0) == 0 || platform::device().name == "ipad";
    else
        m_tablet = screen_diagonal_inches() >= 6.5;
    // These shapes match ad_box: 768 to 1024 is its factor 0.75 for tablets, and 480 to 320 is its
    // factor 1.5 for phones. Change them together.
    m_size = m_tablet ? "768x1024" : "320x480";
}

TappxManager::~TappxManager() {
    // The overlay's touch listener holds a plain pointer to this manager, so the overlay has to
    // leave the display before the manager is gone.
    if (m_overlay)
        m_overlay->removeSelf();
}

bool TappxManager::enabled() const {
    return settings().tappx_enabled;
}

std::optional<std::string> TappxManager::request_url() const {
    const std::string aid = platform::is_simulator() ? std::string(k_test_id) : m_advertisingId;
    // Despite the key's name, this preference supplies the public address sent as "ip". The empty
    // default counts as unknown.
    const std::string ip = core::db_getvaluepref(0, core::keys::ipad, "");
    if (aid.empty() || ip.empty())
        return std::nullopt;
    const AdSettings& s = settings();
    std::string url = "https://" + s.tappx_host + "/s2s/v2/" + s.tappx_segment + "?";
    // The helper does no encoding, so a value that may hold reserved characters must be encoded by
    // the caller. Each pair ends with "&", which lets the next part be appended directly.
    auto add = [&](const std::string& key, const std::string& value) { url += key + "=" + value + "&"; };
    add("key", ad_url_encode(is_ios() ? s.tappx_key_ios : s.tappx_key_android));
    add("sz", m_size);
    add("os", platform::device().platform);
    add("ip", ip);
    add("ab", is_ios() ? "com.kervo.ios.pelun" : "com.kervo.android.pelunfree");
    add("aid", aid);
    add("mraid", "0");
    add("ua", "");
    add("cb", number_text(std::floor(core::now_seconds())));
    add("an", ad_url_encode(is_ios() ? "Pelun X_iOS" : "Pelun X_Android"));
    if (m_lat && m_lon) {
        add("lat", number_text(*m_lat));
        add("lon", number_text(*m_lon));
    }
    if (s.isDebug)
        url += "test=0";
    return url;
}

// The result arrives later and only as a file: the call itself reports nothing, and canShowAd
// finds the page once it has been written.
void TappxManager::requestAd() {
    if (!enabled())
        return;
    std::optional<std::string> url = request_url();
    if (!url)
        return;
    // The listener captures nothing, so an answer that arrives after the manager's end touches no
    // dead object.
    platform::network::request(*url, "GET", [](const platform::Event& e) {
        if (!e.data.value("isError", false) && e.number("status") == 200 && !e.text("response").empty()) {
            platform::FileResult r =
                platform::write_file(k_tappx_file, platform::Folder::Documents, e.text("response"));
            if (!r)
                platform::log_line("tappx", r.message);
        } else {
            // An ad that stays is only shown once more.
            (void)platform::remove_file(k_tappx_file, platform::Folder::Documents);
        }
    });
}

// The file itself is the only record of a loaded ad, so a page saved by an earlier run of the app
// counts as well.
bool TappxManager::canShowAd() const {
    return enabled() &&
           platform::file_exists(platform::path_for_file(k_tappx_file, platform::Folder::Documents));
}

void TappxManager::setLocation(double latitude, double longitude) {
    if (!enabled())
        return;
    m_lat = latitude;
    m_lon = longitude;
}

TappxManager::Box TappxManager::ad_box() const {
    const platform::DisplayMetrics& m = platform::Display::metrics();
    const double top = 90 + (m.safeAreaInsetTop > 0 ? 45 : 0);
    const double bottom = m.screenOriginY + m.viewableContentHeight;
    const double free_height = bottom - 10 - top;
    Box b;
    if (m_tablet) {
        b.height = m.contentHeight - 90;
        b.width = b.height * 0.75;
    } else {
        // The stretch is 1 when screen and canvas have the same proportions. On a 320 by 480
        // canvas and 1080 by 1920 pixels it is 1.778 / 1.5 = 1.185, so a box 288 wide becomes 512
        // high. The cast keeps the division from dropping the fraction.
        const double stretch =
            (m.pixelHeight / static_cast<double>(m.pixelWidth)) / (m.contentHeight / m.contentWidth);
        b.width = m.contentWidth * 0.9;
        b.height = b.width * 1.5 * stretch;
    }
    b.left = (m.contentWidth - b.width) / 2;
    // The box is centred in the free band between top and bottom. One that is taller than the band
    // reaches beyond both ends by the same amount.
    b.top = top + free_height / 2 - b.height / 2;
    return b;
}

// The order matters at the end: both files are deleted before requestAd starts, so the clean-up
// cannot remove the page that the new request brings.
void TappxManager::close() {
    platform::native::cancelWebPopup();
    if (m_overlay)
        m_overlay->removeSelf();
    m_overlay.reset();
    // An ad that stays is only shown once more; the next request writes over it.
    (void)platform::remove_file(k_tappx_file, platform::Folder::Documents);
    (void)platform::remove_file(k_shown_copy, platform::Folder::Temporary);
    requestAd();
}

// Without a readable page this call shows nothing and only starts a request, so a later call can
// show the ad.
void TappxManager::showAd() {
    if (!enabled())
        return;
    std::string page;
    if (!canShowAd() || !platform::read_file(k_tappx_file, platform::Folder::Documents, page)) {
        if (settings().isDebug)
            platform::native::showAlert("DebugOnlyAlert", "No Tappx ad available.", {"OK"});
        requestAd();
        return;
    }
    const platform::DisplayMetrics& m = platform::Display::metrics();
    // An overlay left from an earlier showing is taken away first, since m_overlay can hold just
    // one and the old one would otherwise stay on the display.
    if (m_overlay)
        m_overlay->removeSelf();
    m_overlay = platform::Display::newRect(nullptr, m.screenOriginX, m.screenOriginY, m.viewableContentWidth,
                                           m.viewableContentHeight);
    m_overlay->setFillColor(0, 0, 0, 128);
    m_overlay->addTouchListener([this](const platform::TouchEvent& e) {
        if (e.phase == platform::TouchPhase::ended)
            close();
        return true;
    });
    m_overlay->addTapListener([](const platform::TapEvent&) { return true; });
    if (const platform::FileResult copied =
            platform::write_file(k_shown_copy, platform::Folder::Temporary, page);
        !copied)
        platform::log_line("tappx", copied.message);
    const Box b = ad_box();
    platform::native::WebPopupOptions options;
    options.baseUrl = platform::Folder::Temporary;
    // The listener is built before the view exists, so both share this slot, which is filled once
    // showWebPopup returns. The pointer in it is weak so that the listener does not keep its own
    // view alive.
    auto popup = std::make_shared<std::weak_ptr<platform::native::WebView>>();
    options.urlRequest = [popup](const platform::Event& e) {
        if (!e.data.contains("errorCode") && e.text("url").rfind("engine:close", 0) != 0)
            return true;
        close_web_popup_soon(popup->lock()); // refusing ends the pop-up
        return false;
    };
    *popup = platform::native::showWebPopup(b.left, b.top, b.width, b.height, k_shown_copy, options);
}

} // namespace ads
