/*
 * The analytics clients that the start-up loads:
 *
 * - `googleAnalytics`: the app's own client for the Google Analytics
 *   Measurement Protocol, version 1. One GET request per event carrying the
 *   event and a fixed set of device and app values, identified by a client
 *   id made once per installation and kept in "GAGUID.json".
 * - `firebaseAnalyticsManager`: named events to Firebase Analytics, each with
 *   the platform added.
 * - `amplitudeManager`: events to Amplitude; its enable switch is off in this
 *   build, so it sends nothing.
 * - `plxAnalyticsManager`: activity pings to the app's server, at most one
 *   per calendar month and one per 24 hours (the daily one with the
 *   location-permission flag).
 * - `fabricManager`: log lines and the app version to Fabric, on iOS only.
 * - `gameanalyticsManager`: design events to GameAnalytics, with a switch
 *   for their submission.
 * The start-up loads the first four; nothing in the app loads the last two
 * yet, but they stand ready on their SDKs' stand-ins.
 *
 * Every hit and ping is fire and forget: nothing is queued, retried or
 * reported to the caller.
 */
#pragma once

#include "app/logger.h"
#include "core/services.h"

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace app {

// Build settings of the analytics client.
inline constexpr const char* k_ga_tracking_id = "UA-00000000-1";
inline constexpr const char* k_ga_host = "www.pelun.example";
inline constexpr const char* k_ga_collect_url = "https://www.google-analytics.com/collect";
inline constexpr const char* k_ga_client_file = "GAGUID.json";
inline constexpr double k_ga_timeout_seconds = 3;

// The parameters of one hit, in the order they were filled.
using HitParams = std::vector<std::pair<std::string, std::string>>;

class GoogleAnalytics final : public core::AnalyticsClient {
  public:
    // The six settings of `new`.
    struct Settings {
        std::string tid;
        double v = 1;
        std::string domain; // stored, never sent
        std::string appname;
        std::string version;
        std::string aid;
    };

    GoogleAnalytics(Settings settings, std::string cid);

    // One hit, fire and forget. The record's fields are all optional:
    // hitType, category, action, label, value, screen, sc, exd, skiplistener,
    // reminders {period, ovulation, pill}, customDimension1..16.
    void logEvent(const nlohmann::json& params) override;

    // The parameters of the hit for a record, without the cache buster.
    HitParams build_hit(const nlohmann::json& params) const;

    const Settings& settings() const { return m_settings; }
    const std::string& cid() const { return m_cid; }
    const std::string& uid() const { return m_uid; }
    const std::string& screen_resolution() const { return m_sr; }
    const std::string& interface_language() const { return m_ul; }

    // Where hits go; the tests point it at a loopback server.
    std::string collect_url = k_ga_collect_url;
    // The global first-start time `firststarttime` (a number or a numeric
    // text; anything else sends no days since the first start).
    std::function<nlohmann::json()> first_start_time;

  private:
    Settings m_settings;
    std::string m_cid;
    std::string m_uid; // sent when set; nothing sets it in this build
    std::string m_sr;
    std::string m_ul;
};

// `googleAnalytics.new`: loads the client id from "GAGUID.json" or makes and
// saves a new one, stores the settings and makes the client the shared one
// (also core::services().googleAnalytics).
GoogleAnalytics& create_googleAnalytics(const std::string& tid, double v, const std::string& domain,
                                        const std::string& appname, const std::string& version,
                                        const std::string& aid);
// The shared client, or nullptr before it was created (callers then skip
// their events).
GoogleAnalytics* googleAnalytics();

// A new client id: 36 characters in 8-4-4-4-12 groups of "-", each other
// character drawn uniformly from "ABCDEF123456789" with the system's secure
// random source.
std::string make_client_id();
// The client id stored in "GAGUID.json", or a new one saved there.
std::string load_or_make_client_id();

// Every byte other than an ASCII letter, digit or "_" as "%" and two
// lower-case hexadecimal digits.
std::string percent_encode(std::string_view text);
// "name=value&..." with the values percent-encoded.
std::string build_query(const HitParams& params);

// ---- Firebase -----------------------------------------------------------------

class FirebaseAnalyticsManager final : public core::EventLogger {
  public:
    // Starts the Firebase client where the platform offers it.
    void init();
    // Logs one event with the platform added to its parameters; nothing
    // before init or without a name.
    void logEvent(const std::string& name, const nlohmann::json& params = nlohmann::json::object()) override;
    bool initialised() const { return m_initialised; }

  private:
    bool m_initialised = false;
};

FirebaseAnalyticsManager& firebaseAnalyticsManager();

// ---- Amplitude ----------------------------------------------------------------

enum class Switch { off, on };
// The manager's enable switch in this build.
inline constexpr Switch k_amplitude_switch = Switch::off;
inline constexpr const char* k_amplitude_key = "3f9c2b7e1d4a6b8c0e5f7a9b1c3d5e7f";
inline constexpr const char* k_amplitude_debug_key = "a1b2c3d4e5f60718293a4b5c6d7e8f90";

class AmplitudeManager final : public core::EventLogger {
  public:
    explicit AmplitudeManager(Switch enabled = k_amplitude_switch) : m_enabled(enabled) {}
    // Acts once, and only while the switch is on: starts the client with the
    // debug key in debug and simulator builds, else the release key.
    void init(BuildKind build = BuildKind::release);
    void logEvent(const std::string& name, const nlohmann::json& params = nlohmann::json::object()) override;
    bool started() const { return m_started; }

  private:
    Switch m_enabled;
    bool m_init_ran = false;
    bool m_started = false;
};

AmplitudeManager& amplitudeManager();

// ---- Fabric -------------------------------------------------------------------

class FabricManager {
  public:
    // Usable on iOS only, never in the simulator nor in an Xcode, desktop or
    // web build.
    FabricManager();
    bool usable() const { return m_usable; }
    // Acts once: starts Fabric with the debug flag of the build and sets the
    // app version as the value "version".
    void init(BuildKind build, const std::string& appversion);
    // Hands a log line to Fabric.
    void addLog(const std::string& text);

  private:
    bool m_usable = false;
    bool m_init_ran = false;
};

FabricManager& fabricManager();

// ---- GameAnalytics --------------------------------------------------------------

// The game keys (32 hexadecimal digits) and secrets (40), one pair a
// platform; the simulator takes placeholders.
inline constexpr const char* k_gameanalytics_android_key = "5c0d8e2f7a1b3c4d6e8f0a2b4c6d8e0f";
inline constexpr const char* k_gameanalytics_android_secret = "0f1e2d3c4b5a69788796a5b4c3d2e1f0a1b2c3d4";
inline constexpr const char* k_gameanalytics_ios_key = "a7b6c5d4e3f20110fedcba9876543210";
inline constexpr const char* k_gameanalytics_ios_secret = "9a8b7c6d5e4f3a2b1c0d9e8f7a6b5c4d3e2f1a0b";
inline constexpr const char* k_gameanalytics_placeholder_key = "simulator-game-key";
inline constexpr const char* k_gameanalytics_placeholder_secret = "simulator-game-secret";

struct DesignEvent {
    std::string event;
    double value = 0;
};

class GameAnalyticsManager {
  public:
    // Chooses the key pair by platform. With one it configures the SDK's
    // build with the app version; on any other platform a substitute writes
    // each call to the log, and the build is "Non supported platform".
    explicit GameAnalyticsManager(const std::string& appversion);
    bool supported() const { return m_supported; }
    void init();
    // Event submission on or off, once init ran.
    void enable();
    void disable();
    // One design event, once init ran and with a record.
    void logEvent(const std::optional<DesignEvent>& record);
    bool initialised() const { return m_initialised; }

  private:
    // The substitute's log block of one call.
    static void log_call(const std::string& what);

    bool m_supported = false;
    bool m_initialised = false;
    std::string m_key;
    std::string m_secret;
};

GameAnalyticsManager& gameanalyticsManager();

// ---- Activity pings -----------------------------------------------------------

inline constexpr const char* k_mau_path = "/!uploaduserdata/plx_mau_v2.php";
inline constexpr const char* k_dau_path = "/!uploaduserdata/plx_dau_v2.php";

struct LocationPermissionInfo {
    bool hasPermission = false;
    bool hasGPS = false; // accepted, not sent
};

class PlxAnalyticsManager {
  public:
    // Works out the locale code once: "us", "gb", "de", else "eu" when
    // isFromEU answers true, else "other".
    explicit PlxAnalyticsManager(std::function<bool()> isFromEU = {});

    // The monthly ping, when this calendar month has none yet ("!recmau!").
    void recordMAU();
    // The daily ping, when the last one is 86400 seconds old ("!recdau!").
    void recordLocationPermission(std::optional<LocationPermissionInfo> info = std::nullopt);

    const std::string& locale() const { return m_locale; }

  private:
    void send(const char* path, std::vector<std::pair<std::string, std::string>> headers);

    std::string m_locale;
};

// Loads the manager (the start-up calls recordMAU at once) and returns it;
// plxAnalyticsManager() is nullptr until then.
PlxAnalyticsManager& load_plxAnalyticsManager(std::function<bool()> isFromEU = {});
PlxAnalyticsManager* plxAnalyticsManager();

// The platform's own lower-case name ("android", "ios"), "unknown" when none.
std::string analytics_platform_name();

// Forgets every client and manager and removes them from core::services()
// (a new run, in tests).
void reset_analytics_clients();

} // namespace app
