/*
 * The shared values of the ad subsystem: the globals that the ad
 * configuration record fills (read by the calendar, the settings hub, the
 * pop-ups and the ad managers), the flags the banner operations and the
 * managers exchange with the app shell, the build switches and keys of the
 * ad SDKs, and the host through which the ad code reaches the app shell
 * (current scene, consent pop-ups, the server configuration's consent
 * version). The composition root (root/) installs the host at start-up.
 *
 * Keys and ids that a phone build compiles in are plain settings here with
 * their default values; "ads-settings.json" in the documents folder may
 * replace any of them (see load_ad_settings).
 */
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace ads {

// The built-in ad-unit ids of the banner and full-screen providers, by the
// app's names (`admob_android`, `inmobi_int_iphone` ...).
nlohmann::json default_unit_ids();

// The globals of the ad configuration record and the flags around it. Each
// keeps the app's own name and type.
struct AdGlobals {
    // Fields of the record (the cached defaults as the start values).
    std::string usenetwork = "5";
    std::string adinterval = "90";
    std::string freeapps = "0";
    nlohmann::json interstitial = "600"; // text, or a number from the schedule
    bool interstitial_from_schedule = false;
    std::string intadtype = "5";
    std::string showcambridgeresearch = "0";
    std::string adid_banner = "0";
    std::string adid_interstitial = "0";
    std::string sendapplovinreport = "0";
    std::string themedownupload = "0";
    std::string premiumBannerNetwork = "0";
    std::string premiumInterstitialNetwork = "10";
    nlohmann::json interstitial_delay = 3000; // a number, or text from the cache
    double premBannerMin = 20;
    double premBannerMax = 80;
    double splashTime = 3000;
    double emailRequestDays = -1;
    double emailRequestDaysInterval = 7;
    double locationRequestInterval = 14;
    double canShowHelpButton = 0;
    nlohmann::json bannerDelay = nullptr; // seconds: a number, or text from the cache; null while unset
    nlohmann::json currCommCount = 1;     // text, or the number 1 as default
    nlohmann::json interstitial2 = "0";   // text "0" or a number
    std::optional<double> biddingIOSUnity;
    std::string disablebanner = "0";

    // Banner hand-over flags.
    bool splashHidden = false;
    bool popupIsOpen = false;
    bool skippedShowBanner = false;
    int inmobisuspend = 0;
    int admobad_loading = 0;

    // The banner ids of the providers (replaced by adid_banner / adid_interstitial).
    nlohmann::json unit_ids = default_unit_ids();
    std::string admob_banner;

    // Request hand-overs.
    std::optional<std::string> shouldShowLocationPopup;
    bool suspendedByPermissionRequest = false;
    std::optional<std::string> advertisingId;
    std::optional<std::string> testads;
    // The last location fix of the run.
    std::optional<double> latitude, longitude, accuracy;

    // Hand-over values of the AppLovin frame scene.
    std::string applovin_gotopelun = "0";
    std::string applovin_removewebview = "0";
    bool applovin_close = false;
    bool applovin_intfullscreen = false;
};

AdGlobals& globals();

// Build switches, keys and ids. The values are the app's built-in ones.
struct AdSettings {
    bool usingIronSource = true;
    bool usingAppoDeal = false;
    bool sendGoogleAnalyticsForAds = false;
    // Set from the build type when the ad configuration loads (the app
    // shell's `isDebug`); "ads-settings.json" does not change it.
    bool isDebug = false;

    std::string ironsource_ios_key = "1a2b3c4d5";
    std::string ironsource_android_key = "6e7f8a9b";
    std::string ironsource_placement = "Main_Menu";

    std::string admob_app_android = "ca-app-pub-0000000000000000~0000000001";
    std::string admob_app_ios = "ca-app-pub-0000000000000000~0000000002";

    std::string applovin_sdk_key =
        "pelunapplovinkey0000000000000000000000000000000000000000000000000000000000000000-00000";
    std::string applovin_ad_host = "a.applovin.invalid";
    std::string applovin_device_host = "d.applovin.invalid";
    std::string applovin_app_id = "pelunfreeappid";
    std::string applovin_android;
    std::string applovin_ios;

    std::string unity_game_ios = "1000001";
    std::string unity_game_android = "1000002";
    std::string unity_placement = "video";

    std::string appodeal_key_ios = "000000000000000000000000000000000000000000000001";
    std::string appodeal_key_other = "000000000000000000000000000000000000000000000002";

    bool vungle_enabled = false;
    std::string vungle_app_ios = "pelun-vungle-ios";
    std::string vungle_app_android = "pelun-vungle-android";
    std::string vungle_placement_ios = "INTERSTITIAL-IOS";
    std::string vungle_placement_android = "INTERSTITIAL-ANDROID";

    std::string engineads_key = "00000000-0000-4000-8000-000000000000";
    std::string engineads_banner = "banner";
    std::string engineads_interstitial = "interstitial";

    std::string kiip_key_ios = "00000000000000000000000000000001";
    std::string kiip_secret_ios = "00000000000000000000000000000002";
    std::string kiip_key_other = "00000000000000000000000000000003";
    std::string kiip_secret_other = "00000000000000000000000000000004";

    std::string fan_banner_placement = "pelun_fan_banner";
    std::string fan_interstitial_placement = "pelun_fan_interstitial";
    std::string mediabrix_app_id = "pelun-mediabrix";
    std::string mediabrix_zone_android = "Pelun_Android_Rewards";
    std::string mediabrix_zone_ios = "Pelun_iOS_Rewards";

    bool tappx_enabled = false;
    std::string tappx_host = "ssp.tappx.invalid";
    std::string tappx_segment = "pelun";
    std::string tappx_key_ios = "pub-0000-ios-0000";
    std::string tappx_key_android = "pub-0000-android-0000";

    // The information page in an embedded web view instead of the web
    // pop-up (the module's second way to show it; off in this build).
    bool fullscreenInfoEmbedded = false;

    // The maker's web site, for the partners link of the location pop-up.
    std::string maker_site = "https://www.pelun.invalid";
};

AdSettings& settings();

inline constexpr const char* k_ad_settings_file = "ads-settings.json";

// Replaces settings with the keys of "ads-settings.json" in the documents
// folder (same names as the members; values of the wrong type are ignored).
void load_ad_settings();

// What the ad code asks of the app shell and the modules beside it; the
// composition root implements it and installs it at start, tests install a
// stub.
class AdHost {
  public:
    virtual ~AdHost() = default;
    // The current scene's name ("pelun", "pelun-community" ...), "" before the scene manager runs.
    virtual std::string current_scene() = 0;
    // Whether the consent pop-ups are visible.
    virtual bool termsPopupVisible() = 0;
    virtual bool termsPopupBackupCommunityVisible() = 0;
    // plxconfig.t_and_c.version; nothing when the server configuration has none.
    virtual std::optional<double> consent_version() = 0;
    // A crash-reporter breadcrumb.
    virtual void breadcrumb(const std::string& text) = 0;
    // The country check of the core library.
    virtual bool isFromEU() = 0;
    // The survey request of the core library, with or without a position.
    virtual void generateMASData(std::optional<double> latitude, std::optional<double> longitude) = 0;
    // The three small server calls after each ad configuration request.
    virtual void small_server_calls() = 0;
    // plxAnalyticsManager:recordLocationPermission(hasPermission, hasGPS).
    virtual void recordLocationPermission(bool hasPermission, bool hasGPS) = 0;
    // A language text of the active language, or the fallback.
    virtual std::string text(const std::string& key, const std::string& fallback) = 0;
    // plxconfig.fullscreenInfoURL.
    virtual std::string fullscreenInfoURL() = 0;
    // The splash flag of the app shell's run-time state.
    virtual bool splashHidden() = 0;
    // The reminder SDK's system-settings page (`derirManager`).
    virtual bool canOpenSettings() = 0;
    virtual void openSettings() = 0;
    virtual void tagEngagement(const std::string& name, const std::string& value) = 0;
    // Days since installation (from `firststarttime`); nothing while unknown.
    virtual std::optional<double> days_since_install() = 0;
};

void set_host(AdHost* host);
// The installed host; throws std::logic_error("ads: no host installed") when none is.
AdHost& host();

// Leaves a breadcrumb through the host.
void breadcrumb(const std::string& text);
// Whether consent holds: the accepted version `!tm_ver!` (device-wide,
// default "0"), read as a number, is at least the server configuration's
// consent version. A configuration without a consent version gives no consent.
bool has_consent();
// Whether the splash image is gone (the shell's flag).
bool splash_hidden();
// A language text through the host, else the fallback.
std::string lg(const std::string& key, const std::string& fallback);
// The current scene's name.
std::string current_scene();
// The app's server base ("https://host"), from the HTTP client's setting.
std::string server_base();

// A number from a JSON value that is a number or a numeric text.
std::optional<double> as_number(const nlohmann::json& value);
// A number from a text; nothing when the text is not wholly a number.
std::optional<double> text_number(const std::string& text);
// The text of a number as the engine prints it ("5", "2.5").
std::string number_text(double value);

// Puts every global and setting back to its start value and removes the
// installed host (tests).
void reset_ad_state();

} // namespace ads
