/*
 * The ad subsystem's shared values, settings and host, and the consent rule
 * that every ad and data-partner manager applies.
 */
#include "ads/globals.h"

#include "core/db.h"
#include "core/keys.h"
#include "core/value.h"
#include "platform/device/files.h"
#include "platform/net/http.h"
#include "platform/sdk/crash_reporters.h"

#include <stdexcept>

namespace ads {

nlohmann::json default_unit_ids() {
    nlohmann::json ids = nlohmann::json::object();
    int n = 1;
    for (const char* name :
         {"inmobi_android",     "innera_android",    "inmobi_android2",     "admob_android",
          "inmobi_ipad",        "innera_ipad",       "inmobi_ipad2",        "admob_ipad",
          "inmobi_iphone",      "innera_iphone",     "inmobi_iphone2",      "admob_iphone",
          "inmobi_int_android", "inmobi_int_iphone", "admob_int_android",   "admob_int_iphone",
          "vungle_int_android", "vungle_int_iphone", "adrally_int_android", "adrally_int_iphone"}) {
        const std::string key = name;
        if (key.rfind("admob", 0) == 0)
            ids[key] = "ca-app-pub-0000000000000000/" + std::to_string(1000000000 + n);
        else
            ids[key] = "pelun-" + key;
        ++n;
    }
    return ids;
}

AdGlobals& globals() {
    static AdGlobals g;
    return g;
}

AdSettings& settings() {
    static AdSettings s;
    return s;
}

namespace {
AdHost* g_host = nullptr;
}

void set_host(AdHost* host) {
    g_host = host;
}

AdHost& host() {
    if (!g_host)
        throw std::logic_error("ads: no host installed");
    return *g_host;
}

namespace {

template <typename T> void take(const nlohmann::json& file, const char* key, T& target) {
    auto it = file.find(key);
    if (it == file.end())
        return;
    if constexpr (std::is_same_v<T, bool>) {
        if (it->is_boolean())
            target = it->get<bool>();
    } else {
        if (it->is_string())
            target = it->get<std::string>();
    }
}

} // namespace

void load_ad_settings() {
    std::string text;
    if (!platform::file_exists(platform::path_for_file(k_ad_settings_file, platform::Folder::Documents)) ||
        !platform::read_file(k_ad_settings_file, platform::Folder::Documents, text))
        return;
    nlohmann::json file = nlohmann::json::parse(text, nullptr, false);
    if (!file.is_object())
        return;
    AdSettings& s = settings();
#define PELUN_AD_SETTING(member) take(file, #member, s.member)
    PELUN_AD_SETTING(usingIronSource);
    PELUN_AD_SETTING(fullscreenInfoEmbedded);
    PELUN_AD_SETTING(usingAppoDeal);
    PELUN_AD_SETTING(sendGoogleAnalyticsForAds);
    PELUN_AD_SETTING(ironsource_ios_key);
    PELUN_AD_SETTING(ironsource_android_key);
    PELUN_AD_SETTING(ironsource_placement);
    PELUN_AD_SETTING(admob_app_android);
    PELUN_AD_SETTING(admob_app_ios);
    PELUN_AD_SETTING(applovin_sdk_key);
    PELUN_AD_SETTING(applovin_ad_host);
    PELUN_AD_SETTING(applovin_device_host);
    PELUN_AD_SETTING(applovin_app_id);
    PELUN_AD_SETTING(applovin_android);
    PELUN_AD_SETTING(applovin_ios);
    PELUN_AD_SETTING(unity_game_ios);
    PELUN_AD_SETTING(unity_game_android);
    PELUN_AD_SETTING(unity_placement);
    PELUN_AD_SETTING(appodeal_key_ios);
    PELUN_AD_SETTING(appodeal_key_other);
    PELUN_AD_SETTING(vungle_enabled);
    PELUN_AD_SETTING(vungle_app_ios);
    PELUN_AD_SETTING(vungle_app_android);
    PELUN_AD_SETTING(vungle_placement_ios);
    PELUN_AD_SETTING(vungle_placement_android);
    PELUN_AD_SETTING(engineads_key);
    PELUN_AD_SETTING(engineads_banner);
    PELUN_AD_SETTING(engineads_interstitial);
    PELUN_AD_SETTING(kiip_key_ios);
    PELUN_AD_SETTING(kiip_secret_ios);
    PELUN_AD_SETTING(kiip_key_other);
    PELUN_AD_SETTING(kiip_secret_other);
    PELUN_AD_SETTING(fan_banner_placement);
    PELUN_AD_SETTING(fan_interstitial_placement);
    PELUN_AD_SETTING(mediabrix_app_id);
    PELUN_AD_SETTING(mediabrix_zone_android);
    PELUN_AD_SETTING(mediabrix_zone_ios);
    PELUN_AD_SETTING(tappx_enabled);
    PELUN_AD_SETTING(tappx_host);
    PELUN_AD_SETTING(tappx_segment);
    PELUN_AD_SETTING(tappx_key_ios);
    PELUN_AD_SETTING(tappx_key_android);
    PELUN_AD_SETTING(maker_site);
#undef PELUN_AD_SETTING
}

void breadcrumb(const std::string& text) {
    host().breadcrumb(text);
}

bool has_consent() {
    std::optional<double> current = host().consent_version();
    if (!current)
        return false;
    std::optional<double> accepted = core::to_number(core::db_getvaluepref(0, core::keys::tm_ver, "0"));
    return accepted && *accepted >= *current;
}

bool splash_hidden() {
    return host().splashHidden();
}

std::string lg(const std::string& key, const std::string& fallback) {
    return host().text(key, fallback);
}

std::string current_scene() {
    return host().current_scene();
}

std::string server_base() {
    return platform::network::server_base_url();
}

std::optional<double> as_number(const nlohmann::json& value) {
    if (value.is_number())
        return value.get<double>();
    if (value.is_string())
        return core::to_number(value.get_ref<const std::string&>());
    return std::nullopt;
}

std::optional<double> text_number(const std::string& text) {
    return core::to_number(text);
}

std::string number_text(double value) {
    return core::number_text(value);
}

void reset_ad_state() {
    globals() = AdGlobals{};
    settings() = AdSettings{};
    set_host(nullptr);
}

} // namespace ads
