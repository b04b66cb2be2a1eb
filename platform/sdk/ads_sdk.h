/*
 * Stand-ins for the vendor ad SDKs (ironSource, Google AdMob, Facebook
 * Audience Network, MediaBrix, AppLovin, Unity Ads, Appodeal, Vungle, Kiip,
 * the engine's own ad mediation and its older generic ads library).
 *
 * Each stand-in offers the calls the app's ad managers make, with the same
 * arguments, records every call in memory (for tests and the driver) and as a
 * line of "adsdk.log" in the documents folder, and answers with the events a
 * real SDK sends, in the same order and a little later on the runtime's
 * clock: a start first, then a loaded ad. Nothing leaves the machine. A shown
 * banner or full-screen ad is drawn as a plainly labelled grey placeholder of
 * the ad's size and place in the native overlay; a tap on a full-screen
 * placeholder closes it.
 *
 * How each stand-in behaves is read from "sdk-settings.json" in the documents
 * folder each time it is needed, so that a test or a person can choose every
 * branch of a manager:
 *   {"ironsource": {"present": true, "init": "succeed", "banner": "fail",
 *                   "interstitial": "never", "delayMs": 200}, ...}
 * "present" false makes the plug-in fail to load; an operation's outcome is
 * "succeed" (the default), "fail" (an error event) or "never" (no answer);
 * "delayMs" is the time before an answer (default 300). Tests may also set
 * the behaviour in memory, which takes precedence over the file.
 */
#pragma once

#include "platform/display/display.h"
#include "platform/runtime/event.h"
#include "platform/runtime/guard.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::sdk {

inline constexpr const char* k_sdk_settings_file = "sdk-settings.json";
inline constexpr const char* k_adsdk_log = "adsdk.log";

enum class Outcome { succeed, fail, never };

// One recorded call of a stand-in: the SDK, the operation and its arguments.
struct SdkCall {
    std::string sdk;
    std::string op;
    Json args = Json::object();
};

using SdkHandler = std::function<void(const Json& event)>;

// What every stand-in shares: its behaviour, its call log, its events and
// its placeholders.
class StandInSdk {
  public:
    explicit StandInSdk(std::string name) : m_name(std::move(name)) {}
    virtual ~StandInSdk();
    StandInSdk(const StandInSdk&) = delete;
    StandInSdk& operator=(const StandInSdk&) = delete;

    const std::string& name() const { return m_name; }
    // Whether the plug-in loads.
    bool present() const;
    Outcome outcome(const std::string& op) const;
    double delay_ms() const;

    // In-memory behaviour (tests); a key set here wins over the file.
    void set_behaviour(const std::string& key, const Json& value) { m_overrides[key] = value; }
    void clear_behaviour() { m_overrides.clear(); }

    const std::vector<SdkCall>& calls() const { return m_calls; }
    // The calls of one operation, oldest first.
    std::vector<SdkCall> calls_of(const std::string& op) const;
    std::size_t count(const std::string& op) const { return calls_of(op).size(); }

    // The handler that hears the SDK's events.
    void set_handler(SdkHandler handler) { m_handler = std::move(handler); }
    // Sends an event to the handler after the stand-in's delay (or the given
    // time); nothing happens while no handler is set. `before` runs first,
    // when the event falls due (the SDK's own state changes with its event).
    void send_later(Json event, double delay = -1, std::function<void()> before = {});

    // Draws a placeholder of one kind ("banner", "interstitial", ...) at the
    // given place on the design canvas; a second one of that kind replaces
    // the first. on_tap, when given, runs when the placeholder is tapped.
    void show_placeholder(const std::string& kind, double left, double top, double width, double height,
                          std::function<void()> on_tap = {});
    void hide_placeholder(const std::string& kind);
    bool placeholder_shown(const std::string& kind) const;
    // The placeholder's group, for tests that check size and place.
    GroupPtr placeholder(const std::string& kind) const;

    // Forgets calls, handler, pending events, placeholders and in-memory behaviour.
    virtual void reset();

  protected:
    void record(const std::string& op, Json args = Json::object());
    // The same, with what the log file gets in place of the arguments: a
    // stand-in keeps a personal value (a phone number, a secret) in memory
    // for the tests, but never writes it into the documents folder.
    void record(const std::string& op, Json args, Json logged_args);
    // One key of the stand-in's entry of the settings (null when unset).
    Json setting(const std::string& key) const;
    // Shows a loaded ad of type as its placeholder and reports it
    // "displayed": a banner in the bottom banner box, with its top at
    // banner_top when one is given; any other type over the whole screen,
    // no longer loaded (`loaded` is cleared), until a tap closes it with a
    // "closed" event.
    void show_loaded(const std::string& type, bool& loaded, std::optional<double> banner_top = std::nullopt);

  private:
    std::string m_name;
    std::map<std::string, Json> m_overrides;
    std::vector<SdkCall> m_calls;
    SdkHandler m_handler;
    std::vector<TimerId> m_timers;
    std::map<std::string, GroupPtr> m_placeholders;
    Liveness m_alive;
};

// The design-canvas box of a banner at the bottom of the visible screen.
struct AdBox {
    double left = 0, top = 0, width = 0, height = 0;
};
AdBox bottom_banner_box(double height = 100);
AdBox full_screen_box();

// ironSource (LevelPlay). Events: {"type": "init"} after init; {"type":
// "banner", "phase": "adLoaded"} after a banner load; {"type":
// "interstitial", "phase": "adReady"} after an interstitial load;
// {"type": "interstitial", "phase": "adShowSucceeded"} when one is shown and
// {"phase": "adClosed"} when its placeholder is tapped. Failures carry
// isError true ("adLoadedFailed", "adLoadFailed", "show").
class IronSourceSdk : public StandInSdk {
  public:
    IronSourceSdk() : StandInSdk("ironsource") {}
    void debugMode();
    std::string getAdId();
    void init(SdkHandler handler, const Json& options);
    void load(const std::string& type, const Json& options = Json::object());
    void show(const std::string& type, const Json& options = Json::object());
    void hide(const std::string& type);
    bool isLoaded(const std::string& type) const;
    void reset() override;

  private:
    bool m_started = false;
    bool m_banner_loaded = false;
    bool m_interstitial_loaded = false;
};

// Google AdMob. Events: {"phase": "init"}, {"phase": "loaded", "type"},
// {"phase": "failed", "type", "isError": true}, {"phase": "displayed",
// "type"}, {"phase": "closed", "type"}.
class AdMobSdk : public StandInSdk {
  public:
    AdMobSdk() : StandInSdk("admob") {}
    void init(SdkHandler handler, const Json& options);
    void load(const std::string& type, const Json& options);
    void show(const std::string& type, const Json& options = Json::object());
    void hide(const std::string& type);
    bool isLoaded(const std::string& type) const;
    void reset() override;

  private:
    bool m_started = false;
    std::map<std::string, bool> m_loaded;
};

// The SDKs the off managers wrap share one simple shape: init with a
// handler and options, load, show and hide of a type, isLoaded, and a few
// calls of their own that are only recorded. Events: {"phase": "init"} (or
// {"type": "adInitialize"} for Vungle), {"phase": "loaded", "type"},
// {"phase": "displayed", "type"}, {"phase": "closed", "type"}; failures with
// isError and phase "failed".
class SimpleAdSdk : public StandInSdk {
  public:
    explicit SimpleAdSdk(std::string name) : StandInSdk(std::move(name)) {}
    void init(SdkHandler handler, const Json& options = Json::object());
    void load(const std::string& type, const Json& options = Json::object());
    void show(const std::string& type, const Json& options = Json::object());
    void hide(const std::string& type);
    bool isLoaded(const std::string& type) const;
    // Any other call of the SDK: recorded, no event.
    void call(const std::string& op, const Json& args = Json::object());
    bool started() const { return m_started; }
    void reset() override;

  private:
    bool m_started = false;
    std::map<std::string, bool> m_loaded;
};

// The app's one instance of each stand-in. Names: "ironsource", "admob",
// "fbaudience", "mediabrix", "applovin", "unityads", "appodeal", "vungle",
// "kiip", "engineads", "genericads".
IronSourceSdk& ironsource_sdk();
AdMobSdk& admob_sdk();
SimpleAdSdk& simple_ad_sdk(const std::string& name);
// Makes every stand-in now. A manager that holds a stand-in calls this before
// it makes its own holder, so that at exit the manager goes first and can
// still let go of its stand-in.
void make_ad_sdks();

// Resets every ad SDK stand-in (a new run, in tests).
void reset_ad_sdks();

} // namespace platform::sdk
