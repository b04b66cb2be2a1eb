/*
 * The location-data partner managers and the (switched-off) partner uploads.
 */
#include "ads/location_partners.h"

#include "ads/digest.h"
#include "ads/globals.h"
#include "core/db.h"
#include "core/keys.h"
#include "platform/ascii.h"
#include "platform/device/files.h"
#include "platform/device/profile.h"
#include "platform/net/http.h"
#include "platform/sdk/partners_sdk.h"

#include <algorithm>
#include <cctype>

namespace ads {

using nlohmann::json;

const char* const k_location_legal_text = "When using the app services, we might share anonymous location "
                                          "data with our servers, service providers and "
                                          "trusted partners for the purposes of ad targeting, analytics, "
                                          "attribution, and research. You may withdraw your "
                                          "consent at any time in settings.";

namespace {

const char* sdk_name(PartnerKind kind) {
    switch (kind) {
    case PartnerKind::xmode:
        return "xmode";
    case PartnerKind::unacast:
        return "unacast";
    case PartnerKind::cuebiq:
        return "cuebiq";
    case PartnerKind::placed:
        return "placed";
    }
    return "xmode";
}

platform::sdk::LocationPartnerSdk& sdk_of(PartnerKind kind) {
    return platform::sdk::partner_sdk(sdk_name(kind));
}

void log_event(const char* name, const json& event) {
    platform::log_line(name, event.dump());
}

} // namespace

bool LocationSdkManager::platform_allowed() const {
    if (m_kind == PartnerKind::cuebiq)
        return !platform::is_ios() && !platform::is_simulator();
    if (m_kind == PartnerKind::placed)
        return platform::is_android() && !platform::is_simulator();
    return true;
}

void LocationSdkManager::init() {
    if (m_started || !platform_allowed())
        return;
    const char* name = sdk_name(m_kind);
    auto& sdk = sdk_of(m_kind);
    // Placed marks itself started only once its plug-in loaded, so a later
    // init tries again; the others mark the start first.
    if (m_kind != PartnerKind::placed)
        m_started = true;
    if (!sdk.present()) {
        platform::log_line(name, "plug-in could not be loaded");
        return;
    }
    m_started = true;
    m_plugin = true;
    auto listener = [name](const json& e) { log_event(name, e); };
    if (m_kind == PartnerKind::xmode && settings().isDebug && sdk.hasDebugStart())
        sdk.initWithDebug(listener);
    else if (m_kind == PartnerKind::placed)
        sdk.init(listener, "");
    else
        sdk.init(listener);
    if (m_kind == PartnerKind::xmode && settings().isDebug) {
        enable();
        return;
    }
    if (has_consent())
        enable();
    else
        disable();
}

void LocationSdkManager::disable() {
    if (!m_started || !m_plugin)
        return;
    auto& sdk = sdk_of(m_kind);
    if (m_kind == PartnerKind::placed) {
        if (platform::is_android())
            sdk.deregisterUser();
        return;
    }
    sdk.disableSDKCollection();
}

void LocationSdkManager::enable() {
    if (!m_started || !m_plugin)
        return;
    auto& sdk = sdk_of(m_kind);
    if (m_kind == PartnerKind::placed) {
        sdk.registerUser();
        return;
    }
    sdk.enableSDKCollection();
    if (m_kind == PartnerKind::cuebiq)
        sdk.userUpdatedConsentGrantingInit(k_location_legal_text);
}

void LocationSdkManager::suspend() {
    platform::log_line(sdk_name(m_kind), "suspend");
}

void LocationSdkManager::resume() {
    platform::log_line(sdk_name(m_kind), "resume");
}

namespace {

LocationSdkManager& manager(PartnerKind kind) {
    static LocationSdkManager managers[] = {
        LocationSdkManager(PartnerKind::xmode), LocationSdkManager(PartnerKind::unacast),
        LocationSdkManager(PartnerKind::cuebiq), LocationSdkManager(PartnerKind::placed)};
    return managers[static_cast<int>(kind)];
}

std::string or_unknown(const std::string& value) {
    return value.empty() ? "unknown" : value;
}

std::vector<std::pair<std::string, std::string>> upload_headers() {
    const platform::DeviceProfile& d = platform::device();
    return {{"Content-Type", "text/plain"},
            {"id", globals().advertisingId.value_or("")},
            {"it", platform::is_android() ? "afid" : "idfa"},
            {"c", platform::locale_country()},
            {"av", platform::app_version()},
            {"dm", or_unknown(d.model)},
            {"dmn", or_unknown(platform::is_ios()       ? "Apple"
                               : platform::is_android() ? "Google"
                                                        : "")},
            {"os", platform::is_simulator() ? "simulator" : or_unknown(d.platform)},
            {"ov", or_unknown(d.platformVersion)},
            {"ip", core::db_getvaluepref(0, core::keys::ipad, "")}};
}

bool upload_ready() {
    return globals().advertisingId && !globals().advertisingId->empty() &&
           !core::db_getvaluepref(0, core::keys::ipad, "").empty();
}

void post(const std::string& path, std::vector<std::pair<std::string, std::string>> headers) {
    platform::network::RequestParams params;
    params.headers = std::move(headers);
    params.body = "data=null";
    platform::network::request(
        server_base() + path, "POST",
        [](const platform::Event& e) { platform::log_line("venpath", e.text("response")); }, params);
}

std::string upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

} // namespace

LocationSdkManager& xmodeManager() {
    return manager(PartnerKind::xmode);
}
LocationSdkManager& unacastManager() {
    return manager(PartnerKind::unacast);
}
LocationSdkManager& cuebiqManager() {
    return manager(PartnerKind::cuebiq);
}
LocationSdkManager& placedManager() {
    return manager(PartnerKind::placed);
}

namespace venpathManager {

void sendEmailData(const std::string& email) {
    if constexpr (k_enabled)
        sendEmailDataEnabled(email);
}

void sendLocationData(std::optional<double> latitude, std::optional<double> longitude,
                      std::optional<double> accuracy, std::optional<double> speed) {
    if constexpr (k_enabled)
        sendLocationDataEnabled(latitude, longitude, accuracy, speed);
}

void sendEmailDataEnabled(const std::string& email) {
    if (!upload_ready() || email.empty())
        return;
    auto headers = upload_headers();
    const std::string up = upper(email), low = platform::ascii_lower(email);
    headers.push_back({"esu", hex_digest(Digest::sha1, up)});
    headers.push_back({"esl", hex_digest(Digest::sha1, low)});
    headers.push_back({"es2u", hex_digest(Digest::sha256, up)});
    headers.push_back({"es2l", hex_digest(Digest::sha256, low)});
    headers.push_back({"emu", hex_digest(Digest::md5, up)});
    headers.push_back({"eml", hex_digest(Digest::md5, low)});
    post("/!venpath/email_v2.php", std::move(headers));
}

void sendLocationDataEnabled(std::optional<double> latitude, std::optional<double> longitude,
                             std::optional<double> accuracy, std::optional<double> speed) {
    if (!upload_ready() || !latitude || !longitude || !accuracy)
        return;
    auto headers = upload_headers();
    headers.push_back({"lat", number_text(*latitude)});
    headers.push_back({"lon", number_text(*longitude)});
    headers.push_back({"acc", number_text(*accuracy)});
    headers.push_back({"spd", number_text(speed.value_or(0))});
    headers.push_back({"fg", "1"});
    post("/!venpath/loc_v2.php", std::move(headers));
}

} // namespace venpathManager

void reset_location_partners() {
    for (PartnerKind k : {PartnerKind::xmode, PartnerKind::unacast, PartnerKind::cuebiq, PartnerKind::placed})
        manager(k) = LocationSdkManager(k);
}

} // namespace ads
