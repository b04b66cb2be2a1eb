/*
 * The premium rotation and its two networks.
 */
#include "ads/ad_manager.h"

#include "ads/globals.h"
#include "platform/device/files.h"
#include "platform/device/profile.h"
#include "platform/runtime/runtime.h"
#include "platform/sdk/ads_sdk.h"

#include <cmath>

namespace ads {

using nlohmann::json;
using platform::Runtime;

namespace {

using Row = std::vector<std::string>;

const std::vector<Row>& banner_rows() {
    static const std::vector<Row> rows = {{}, {"facebook"}};
    return rows;
}

// The order within a row is the order of tries: row 4 offers mediabrix first, row 5 facebook
// first. Rows 1 and 6 to 10 are empty but valid, so selecting one of them empties the rotation,
// whereas index 11 changes nothing.
const std::vector<Row>& interstitial_rows() {
    static const std::vector<Row> rows = {
        {}, {"facebook"}, {"mediabrix"}, {"mediabrix", "facebook"}, {"facebook", "mediabrix"}, {}, {}, {}, {},
        {}};
    return rows;
}

// A cursor of 0 means no entry has been taken; a cursor of n makes row[n - 1] the current one.
struct Rotation {
    Row banner, interstitial;
    int banner_cursor = 0, interstitial_cursor = 0;
};

Rotation& rotation() {
    static Rotation r;
    return r;
}

// A row index that names a row of the table: a whole number from 1 on.
bool select(const std::vector<Row>& rows, double index, Row& target) {
    // These tests run before the cast below, so NaN, infinities, 0, 2.5 and an index past the last
    // row leave the target as it was. Index 2 passes and picks rows[1].
    if (!std::isfinite(index) || index != std::floor(index) || index < 1 ||
        index > static_cast<double>(rows.size()))
        return false;
    target = rows[static_cast<std::size_t>(index) - 1];
    return true;
}

// Advances, then reads, with one empty result between two rounds. On {"mediabrix", "facebook"}
// four calls give mediabrix, facebook, nothing and mediabrix, with the cursor at 1, 2, 0 and 1. An
// empty row gives nothing and puts the cursor back to 0.
std::optional<std::string> next(const Row& row, int& cursor) {
    ++cursor;
    if (cursor <= static_cast<int>(row.size()))
        return row[static_cast<std::size_t>(cursor) - 1];
    cursor = 0;
    return std::nullopt;
}

// Reads without moving. The upper bound matters because selecting a shorter row leaves the cursor
// in place: a cursor of 2 on a one-entry row yields nothing instead of reading past the end.
std::optional<std::string> current(const Row& row, int cursor) {
    if (cursor >= 1 && cursor <= static_cast<int>(row.size()))
        return row[static_cast<std::size_t>(cursor) - 1];
    return std::nullopt;
}

platform::sdk::SimpleAdSdk& fan_sdk() {
    return platform::sdk::simple_ad_sdk("fbaudience");
}

platform::sdk::SimpleAdSdk& mediabrix_sdk() {
    return platform::sdk::simple_ad_sdk("mediabrix");
}

} // namespace

namespace adManager {

// A refused index keeps the previous row. The cursor is untouched either way, so starting the new
// row at its first entry also takes a resetBannerCount call.
void setBannerTable(double index) {
    select(banner_rows(), index, rotation().banner);
}

void setInterstitialTable(double index) {
    select(interstitial_rows(), index, rotation().interstitial);
}

std::vector<std::string> getInterstitialTable() {
    return rotation().interstitial;
}

void resetBannerCount() {
    rotation().banner_cursor = 0;
}

void resetInterstitialCount() {
    rotation().interstitial_cursor = 0;
}

std::optional<std::string> getNextBannerNetwork() {
    return next(rotation().banner, rotation().banner_cursor);
}

std::optional<std::string> getNextInterstitialNetwork() {
    return next(rotation().interstitial, rotation().interstitial_cursor);
}

std::optional<std::string> getCurrentBannerNetwork() {
    return current(rotation().banner, rotation().banner_cursor);
}

std::optional<std::string> getCurrentInterstitialNetwork() {
    return current(rotation().interstitial, rotation().interstitial_cursor);
}

int bannerCursor() {
    return rotation().banner_cursor;
}

int interstitialCursor() {
    return rotation().interstitial_cursor;
}

void reset() {
    rotation() = Rotation{};
}

} // namespace adManager

// Facebook Audience Network.

FbAudienceManager::FbAudienceManager() : m_present(fan_sdk().present()) {}

// The handler passed to init captures this without the m_alive guard, so it is detached here; an
// SDK event could otherwise call into a destroyed manager.
FbAudienceManager::~FbAudienceManager() {
    fan_sdk().set_handler(nullptr);
}

bool FbAudienceManager::timeoutPending() const {
    return m_timeout && Runtime::get().timer_pending(m_timeout);
}

void FbAudienceManager::cancel_timeout() {
    if (m_timeout)
        Runtime::get().cancel_timer(m_timeout);
    m_timeout = 0;
}

// With no current network the empty optional also differs from "facebook", so nothing is
// requested. The old timer is cancelled first, so repeated calls leave one time-out running,
// counted from the latest request.
void FbAudienceManager::resumeBanner() {
    if (!m_fanReady || adManager::getCurrentBannerNetwork() != "facebook")
        return;
    cancel_timeout();
    m_timeout = Runtime::get().perform_with_delay(3000, m_alive.guard()([this](const platform::Event&) {
        // Zeroed before the callback, which may call resumeBanner; clearing it afterwards would
        // lose the id of the new timer.
        m_timeout = 0;
        if (failedPremiumBanner)
            failedPremiumBanner();
    }));
    fan_sdk().load("banner",
                   {{"placementId", settings().fan_banner_placement}, {"bannerSize", "BANNER_HEIGHT_50"}});
}

void FbAudienceManager::show(const std::string& type) {
    if (!m_fanReady)
        return;
    if (type == "interstitial")
        fan_sdk().show("interstitial", {{"placementId", settings().fan_interstitial_placement}});
    else if (type == "banner")
        fan_sdk().show("banner", {{"placementId", settings().fan_banner_placement}, {"yAlign", "bottom"}});
}

void FbAudienceManager::hide(const std::string& type) {
    if (!m_fanReady)
        return;
    if (type.empty() || type == "interstitial")
        fan_sdk().hide("interstitial");
    if (type.empty() || type == "banner")
        fan_sdk().hide("banner");
}

// A false answer from a ready network also requests a load, so a later call may find the ad there.
bool FbAudienceManager::canShow(const std::string& type) {
    if (!m_present || !m_fanReady)
        return false;
    if (fan_sdk().isLoaded(type))
        return true;
    const std::string placement =
        type == "banner" ? settings().fan_banner_placement : settings().fan_interstitial_placement;
    fan_sdk().load(type, {{"placementId", placement}});
    return false;
}

void FbAudienceManager::init() {
    if (!m_present || m_fanReady)
        return;
    json options = json::object();
    if (settings().isDebug)
        options["testDevices"] =
            json::array({"0f1e2d3c4b5a69788796a5b4c3d2e1f0", "00112233445566778899aabbccddeeff"});
    fan_sdk().init([this](const json& e) { on_event(e); }, options);
}

void FbAudienceManager::on_event(const json& event) {
    const std::string phase = event.value("phase", "");
    const std::string type = event.value("type", "");
    if (phase == "init") {
        if (!event.value("isError", false))
            m_fanReady = true;
    } else if (phase == "loaded") {
        if (type == "banner") {
            cancel_timeout();
            // The network is compared before the reset, because at cursor 0 none is current. From
            // then on a failed event or resumeBanner does nothing for the banner until
            // getNextBannerNetwork has moved to "facebook" again.
            if (adManager::getCurrentBannerNetwork() == "facebook") {
                adManager::resetBannerCount();
                show("banner");
            }
        }
    } else if (phase == "closed") {
        if (type == "banner") {
            fan_sdk().load("banner", {{"placementId", settings().fan_banner_placement}});
        } else {
            globals().inmobisuspend = 0;
            fan_sdk().load("interstitial", {{"placementId", settings().fan_interstitial_placement}});
        }
    } else if (phase == "failed") {
        if (type == "banner" && adManager::getCurrentBannerNetwork() == "facebook") {
            // Without this, one failed request could call failedPremiumBanner twice: here and
            // again when the 3 s run out.
            cancel_timeout();
            if (failedPremiumBanner)
                failedPremiumBanner();
        }
    } else {
        platform::log_line("fbAudience", event.dump());
    }
}

// MediaBrix.

MediabrixManager::MediabrixManager() : m_present(mediabrix_sdk().present()) {}

MediabrixManager::~MediabrixManager() {
    mediabrix_sdk().set_handler(nullptr);
}

// On other platforms the zone is empty, which makes init and canShow refuse before anything is
// loaded.
std::string MediabrixManager::zone() const {
    const std::string& p = platform::device().platform;
    if (p == "android")
        return settings().mediabrix_zone_android;
    if (p == "ios")
        return settings().mediabrix_zone_ios;
    return "";
}

void MediabrixManager::load_zone() {
    mediabrix_sdk().load(zone(), {{"zone", zone()}});
}

void MediabrixManager::show() {
    if (m_mediabrixReady)
        mediabrix_sdk().show(zone(), {{"zone", zone()}});
}

bool MediabrixManager::canShow() {
    if (!m_present || !m_mediabrixReady || zone().empty())
        return false;
    if (mediabrix_sdk().isLoaded(zone()))
        return true;
    load_zone();
    return false;
}

void MediabrixManager::init() {
    if (!m_present || settings().mediabrix_app_id.empty() || zone().empty())
        return;
    // Set before the SDK answers, so a second call during a pending start does not start it again
    // but only requests the zone.
    if (!m_started) {
        m_started = true;
        mediabrix_sdk().init([this](const json& e) { on_event(e); },
                             {{"appId", settings().mediabrix_app_id}});
    } else {
        load_zone();
    }
}

void MediabrixManager::on_event(const json& event) {
    const std::string phase = event.value("phase", "");
    if (event.value("isError", false)) {
        if (phase == "init")
            m_mediabrixReady = false;
        return;
    }
    if (phase == "init") {
        m_mediabrixReady = true;
        // The guard keeps the delayed load from running on a manager destroyed within these 2 s.
        Runtime::get().perform_with_delay(2000,
                                          m_alive.guard()([this](const platform::Event&) { load_zone(); }));
    } else if (phase == "loaded") {
        m_failures = 0;
    } else if (phase == "closed") {
        globals().inmobisuspend = 0;
        load_zone();
    } else if (phase == "failed") {
        ++m_failures;
        // Counts 1 to 4 each request a reload and the fifth does not, which ends a chain of
        // failing loads. A loaded event sets the count back to 0.
        if (m_failures < 5)
            load_zone();
    } else {
        platform::log_line("mediabrix", event.dump());
    }
}

} // namespace ads
