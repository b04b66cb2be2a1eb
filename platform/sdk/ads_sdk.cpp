/*
 * The ad SDK stand-ins: behaviour from "sdk-settings.json", a call log, the
 * SDKs' events on the runtime's clock and the labelled placeholders that
 * stand where a real ad would be drawn.
 */
#include "platform/sdk/ads_sdk.h"

#include "platform/device/files.h"
#include "platform/native/overlay.h"
#include "platform/runtime/runtime.h"
#include "platform/sdk/sdk_log.h"

#include <algorithm>

namespace platform::sdk {

namespace {

// Loads the whole settings file. A missing or unreadable file, text that is not JSON, or a top
// level other than an object all give an empty object, so callers can look up keys without further
// checks.
Json read_settings() {
    std::string text;
    if (!file_exists(path_for_file(k_sdk_settings_file, Folder::Documents)) ||
        !read_file(k_sdk_settings_file, Folder::Documents, text))
        return Json::object();
    // With exceptions turned off, a parse error yields a discarded value, which is not an object
    // and so falls to the empty result below.
    Json parsed = Json::parse(text, nullptr, false);
    return parsed.is_object() ? parsed : Json::object();
}

} // namespace

StandInSdk::~StandInSdk() = default;

// An override wins over the file, even when the override is null. Otherwise the key is looked up
// in the object stored under this SDK's name, and null stands for "not set". The file is read
// again on each lookup that no override answers, so an edit to it counts from the next call on.
Json StandInSdk::setting(const std::string& key) const {
    if (auto it = m_overrides.find(key); it != m_overrides.end())
        return it->second;
    Json all = read_settings();
    auto sdk = all.find(m_name);
    if (sdk == all.end() || !sdk->is_object())
        return nullptr;
    auto value = sdk->find(key);
    return value == sdk->end() ? Json(nullptr) : *value;
}

// Only a literal false makes the SDK absent. A missing key, null or the string "false" all leave
// it present.
bool StandInSdk::present() const {
    Json value = setting("present");
    return !value.is_boolean() || value.get<bool>();
}

// Success is the default: only the exact strings "fail" and "never" change it, so a misspelt value
// or one of another type behaves like no setting at all.
Outcome StandInSdk::outcome(const std::string& op) const {
    Json value = setting(op);
    if (value.is_string()) {
        const std::string& text = value.get_ref<const std::string&>();
        if (text == "fail")
            return Outcome::fail;
        if (text == "never")
            return Outcome::never;
    }
    return Outcome::succeed;
}

// A negative or non-numeric setting falls back to 300 ms. Zero is accepted, but the runtime's
// timers wait at least 1 ms.
double StandInSdk::delay_ms() const {
    Json value = setting("delayMs");
    if (value.is_number() && value.get<double>() >= 0)
        return value.get<double>();
    return 300;
}

std::vector<SdkCall> StandInSdk::calls_of(const std::string& op) const {
    std::vector<SdkCall> out;
    std::copy_if(m_calls.begin(), m_calls.end(), std::back_inserter(out),
                 [&](const SdkCall& c) { return c.op == op; });
    return out;
}

void StandInSdk::record(const std::string& op, Json args) {
    // Copied first, because the next line moves args away.
    Json logged = args;
    record(op, std::move(args), std::move(logged));
}

// Keeps args in m_calls, where calls_of finds them, and writes logged_args to the log, so a caller
// can log something different from what it keeps in memory.
void StandInSdk::record(const std::string& op, Json args, Json logged_args) {
    m_calls.push_back({m_name, op, std::move(args)});
    append_record(k_adsdk_log, Json{{"sdk", m_name}, {"op", op}, {"args", std::move(logged_args)}});
}

// Queues one event for the handler on the runtime's clock. A negative delay means the configured
// one; zero becomes 1 ms in perform_with_delay, so the handler does not run inside the call that
// queued the event. Events due at the same time arrive in the order they were queued. The before
// hook runs in the same timer callback, ahead of the handler, so state it sets is already visible
// there. Without a handler the hook and the log entry still happen.
void StandInSdk::send_later(Json event, double delay, std::function<void()> before) {
    if (delay < 0)
        delay = delay_ms();
    TimerId id =
        Runtime::get().perform_with_delay(delay, m_alive.guard()([this, event, before](const Event&) {
            if (before)
                before();
            append_record(k_adsdk_log, Json{{"sdk", m_name}, {"event", event}});
            if (m_handler) {
                SdkHandler handler = m_handler; // the handler may replace itself
                handler(event);
            }
        }));
    // Ids stay here after their timer has fired, until reset; cancelling a timer that is gone just
    // returns false.
    m_timers.push_back(id);
}

// Draws a labelled box in the views layer and keeps it under its kind. Each kind has at most one
// entry, so an earlier placeholder of that kind is removed first.
void StandInSdk::show_placeholder(const std::string& kind, double left, double top, double width,
                                  double height, std::function<void()> on_tap) {
    hide_placeholder(kind);
    Group& parent = native::detail::layer(native::detail::Layer::views);
    GroupPtr group = Display::newGroup(&parent);
    group->name = m_name + " " + kind + " placeholder";
    ShapePtr box = Display::newRect(group.get(), left, top, width, height);
    box->setFillColor(200, 200, 200);
    box->setStrokeColor(90, 90, 90);
    box->strokeWidth = 2;
    TextOptions label;
    label.text = "Ad placeholder: " + m_name + " " + kind + " (" + std::to_string(static_cast<int>(width)) +
                 "x" + std::to_string(static_cast<int>(height)) + ")";
    // A third of the height, kept within 10 to 24. A box 60 high gets size 20, and its label
    // starts 30 - 14 = 16 below the top of the box, which roughly centres one line.
    label.fontSize = std::min(24.0, std::max(10.0, height / 3));
    label.width = width;
    label.align = TextAlign::center;
    label.left = left;
    label.top = top + height / 2 - label.fontSize * 0.7;
    TextPtr text = Display::newText(group.get(), label);
    text->setTextColor(40, 40, 40);
    // A placeholder takes the touches that reach it, as a real ad view does.
    box->addTapListener([guard = m_alive.guard(), on_tap](const TapEvent&) {
        // The listener can outlive the state that on_tap refers to, so the guard is checked before
        // the call. The tap is taken either way, also when no on_tap was given, as for banners.
        if (guard.alive() && on_tap)
            on_tap();
        return true;
    });
    box->addTouchListener([](const TouchEvent&) { return true; });
    m_placeholders[kind] = group;
    native::detail::raise_overlay();
}

// Does nothing when the kind is not shown. It sends no event; callers that need a closing event
// queue it themselves.
void StandInSdk::hide_placeholder(const std::string& kind) {
    auto it = m_placeholders.find(kind);
    if (it == m_placeholders.end())
        return;
    // The pointer is copied out before the erase, which invalidates the iterator, and the entry is
    // gone by the time the group is removed.
    GroupPtr group = it->second;
    m_placeholders.erase(it);
    if (group)
        group->removeSelf();
}

// An entry alone is not enough: the group may have been removed from the display by other code
// while the map still holds it.
bool StandInSdk::placeholder_shown(const std::string& kind) const {
    auto it = m_placeholders.find(kind);
    return it != m_placeholders.end() && it->second && !it->second->removed();
}

GroupPtr StandInSdk::placeholder(const std::string& kind) const {
    auto it = m_placeholders.find(kind);
    return it == m_placeholders.end() ? nullptr : it->second;
}

// Returns the shared state to its start: pending events are cancelled, placeholders removed, and
// calls, handler and overrides dropped. Settings then come from the file alone, and events reach
// no one until a handler is set again. Subclasses call this and then clear their own flags.
void StandInSdk::reset() {
    for (TimerId id : m_timers)
        Runtime::get().cancel_timer(id);
    m_timers.clear();
    for (auto& [kind, group] : m_placeholders)
        if (group)
            group->removeSelf();
    m_placeholders.clear();
    m_calls.clear();
    m_handler = nullptr;
    m_overrides.clear();
    m_alive.renew();
}

// Spans the visible width and sits flush with the visible bottom. With screenOriginY -20, a
// visible height of 520 and a banner of 50, top is -20 + 520 - 50 = 450, and the banner ends at
// 500, the last visible position.
AdBox bottom_banner_box(double height) {
    const DisplayMetrics& m = Display::metrics();
    AdBox box;
    box.left = m.screenOriginX;
    box.width = m.viewableContentWidth;
    box.height = height;
    box.top = m.screenOriginY + m.viewableContentHeight - height;
    return box;
}

// The values are matched by position, so they must follow the order in which AdBox declares its
// fields.
AdBox full_screen_box() {
    const DisplayMetrics& m = Display::metrics();
    return {m.screenOriginX, m.screenOriginY, m.viewableContentWidth, m.viewableContentHeight};
}

// The show path shared by AdMobSdk and SimpleAdSdk, whose callers have already checked that the ad
// is loaded. A banner leaves the loaded flag set and can be shown again. Any other type uses it up
// through the reference, so a new load is needed, and it covers the screen until a tap removes it
// and queues "closed". "displayed" is queued at once and so arrives before "closed".
void StandInSdk::show_loaded(const std::string& type, bool& loaded, std::optional<double> banner_top) {
    if (type == "banner") {
        AdBox box = bottom_banner_box();
        if (banner_top)
            box.top = *banner_top;
        show_placeholder("banner", box.left, box.top, box.width, box.height);
    } else {
        loaded = false;
        AdBox box = full_screen_box();
        show_placeholder(type, box.left, box.top, box.width, box.height, [this, type] {
            hide_placeholder(type);
            send_later({{"phase", "closed"}, {"type", type}, {"isError", false}}, 0);
        });
    }
    send_later({{"phase", "displayed"}, {"type", type}, {"isError", false}}, 0);
}

// ironSource.

void IronSourceSdk::debugMode() {
    record("debugMode");
}

std::string IronSourceSdk::getAdId() {
    record("getAdId");
    return "00000000-0000-0000-0000-000000000000";
}

void IronSourceSdk::init(SdkHandler handler, const Json& options) {
    record("init", options);
    set_handler(std::move(handler));
    switch (outcome("init")) {
    case Outcome::succeed:
        // Set at once, not when the event arrives, so a load made straight after init is accepted.
        // The other outcomes leave the flag as it was.
        m_started = true;
        send_later({{"type", "init"}, {"phase", "initLevelPlay"}, {"status", "success"}, {"isError", false}});
        break;
    case Outcome::fail:
        send_later({{"type", "init"},
                    {"phase", "initLevelPlay"},
                    {"status", "failed"},
                    {"isError", true},
                    {"error", "init failed (stand-in)"}});
        break;
    case Outcome::never:
        break;
    }
}

// The call is recorded even before init, but then has no further effect. The outcome is looked up
// under the ad type, such as "banner", not under "load". Types other than banner and interstitial
// are recorded and send nothing.
void IronSourceSdk::load(const std::string& type, const Json& options) {
    Json args = options;
    args["type"] = type;
    record("load", args);
    if (!m_started)
        return;
    Outcome o = outcome(type);
    if (o == Outcome::never)
        return;
    if (type == "banner") {
        if (o == Outcome::succeed) {
            // The flag changes together with the event: with the default delay, a load at 1000 ms
            // leaves isLoaded false until 1300 ms, and it is true when the handler runs.
            send_later({{"type", "banner"}, {"phase", "adLoaded"}, {"isError", false}}, -1,
                       [this] { m_banner_loaded = true; });
        } else {
            send_later({{"type", "banner"},
                        {"phase", "adLoadedFailed"},
                        {"isError", true},
                        {"error", "no fill (stand-in)"}});
        }
    } else if (type == "interstitial") {
        if (o == Outcome::succeed) {
            send_later({{"type", "interstitial"}, {"phase", "adReady"}, {"isError", false}}, -1,
                       [this] { m_interstitial_loaded = true; });
        } else {
            send_later({{"type", "interstitial"},
                        {"phase", "adLoadFailed"},
                        {"isError", true},
                        {"error", "no fill (stand-in)"}});
        }
    }
}

void IronSourceSdk::show(const std::string& type, const Json& options) {
    Json args = options;
    args["type"] = type;
    record("show", args);
    if (!m_started)
        return;
    if (type == "banner") {
        // A banner that is not loaded is ignored silently, whereas an interstitial answers with an
        // error event.
        if (!m_banner_loaded)
            return;
        AdBox box = bottom_banner_box();
        show_placeholder("banner", box.left, box.top, box.width, box.height);
    } else if (type == "interstitial") {
        // Only "fail" is tested for here. A forced failure returns before the loaded flag is
        // cleared, so the interstitial remains ready for another show.
        if (!m_interstitial_loaded || outcome("show") == Outcome::fail) {
            send_later({{"type", "interstitial"},
                        {"phase", "show"},
                        {"isError", true},
                        {"error", "nothing to show (stand-in)"}},
                       0);
            return;
        }
        // One load serves one show; the banner branch keeps its flag.
        m_interstitial_loaded = false;
        AdBox box = full_screen_box();
        show_placeholder("interstitial", box.left, box.top, box.width, box.height, [this] {
            hide_placeholder("interstitial");
            send_later({{"type", "interstitial"}, {"phase", "adClosed"}, {"isError", false}}, 0);
        });
        send_later({{"type", "interstitial"}, {"phase", "adShowSucceeded"}, {"isError", false}}, 0);
    }
}

// Removes the placeholder without a closing event and without touching the loaded flags.
void IronSourceSdk::hide(const std::string& type) {
    record("hide", {{"type", type}});
    hide_placeholder(type);
}

bool IronSourceSdk::isLoaded(const std::string& type) const {
    if (type == "banner")
        return m_banner_loaded;
    if (type == "interstitial")
        return m_interstitial_loaded;
    return false;
}

void IronSourceSdk::reset() {
    // The base goes first and cancels queued events, whose hooks would otherwise set a loaded flag
    // again.
    StandInSdk::reset();
    m_started = m_banner_loaded = m_interstitial_loaded = false;
}

// AdMob.

void AdMobSdk::init(SdkHandler handler, const Json& options) {
    record("init", options);
    set_handler(std::move(handler));
    // The outcome "never" matches neither branch below, so the app hears nothing and m_started is
    // left alone.
    Outcome o = outcome("init");
    if (o == Outcome::succeed) {
        m_started = true;
        send_later({{"phase", "init"}, {"isError", false}});
    } else if (o == Outcome::fail) {
        send_later({{"phase", "init"}, {"isError", true}});
    }
}

void AdMobSdk::load(const std::string& type, const Json& options) {
    Json args = options;
    args["type"] = type;
    record("load", args);
    if (!m_started)
        return;
    // Any type string works here: it serves both as the settings key for the outcome and as the
    // key in m_loaded.
    Outcome o = outcome(type);
    if (o == Outcome::succeed) {
        send_later({{"phase", "loaded"}, {"type", type}, {"isError", false}}, -1,
                   [this, type] { m_loaded[type] = true; });
    } else if (o == Outcome::fail) {
        send_later({{"phase", "failed"}, {"type", type}, {"isError", true}});
    }
}

void AdMobSdk::show(const std::string& type, const Json& options) {
    Json args = options;
    args["type"] = type;
    record("show", args);
    if (!m_started || !m_loaded[type])
        return;
    std::optional<double> banner_top;
    // Only a numeric "y" moves the banner, as its top edge; otherwise it stays at the bottom of
    // the screen.
    if (type == "banner" && options.contains("y") && options["y"].is_number())
        banner_top = options["y"].get<double>();
    // Passes the slot itself, so that show_loaded can clear it for full-screen types.
    show_loaded(type, m_loaded[type], banner_top);
}

void AdMobSdk::hide(const std::string& type) {
    record("hide", {{"type", type}});
    hide_placeholder(type);
}

bool AdMobSdk::isLoaded(const std::string& type) const {
    // Uses find because this method is const and indexing would insert an entry.
    auto it = m_loaded.find(type);
    return it != m_loaded.end() && it->second;
}

void AdMobSdk::reset() {
    StandInSdk::reset();
    m_started = false;
    m_loaded.clear();
}

// The simpler SDKs.

void SimpleAdSdk::init(SdkHandler handler, const Json& options) {
    record("init", options);
    set_handler(std::move(handler));
    Outcome o = outcome("init");
    // Vungle's events carry a "type" of their own, such as "adInitialize" and "adAvailable", where
    // the other SDKs here send a "phase".
    const bool vungle = name() == "vungle";
    if (o == Outcome::succeed) {
        m_started = true;
        send_later(vungle ? Json{{"type", "adInitialize"}, {"isError", false}}
                          : Json{{"phase", "init"}, {"isError", false}});
    } else if (o == Outcome::fail) {
        send_later(vungle ? Json{{"type", "adInitialize"}, {"isError", true}, {"phase", "failed"}}
                          : Json{{"phase", "init"}, {"isError", true}});
    }
}

void SimpleAdSdk::load(const std::string& type, const Json& options) {
    Json args = options;
    args["type"] = type;
    record("load", args);
    if (!m_started)
        return;
    Outcome o = outcome(type);
    if (o == Outcome::succeed) {
        // Shared by both event shapes, so the type counts as loaded just before the handler hears
        // of it.
        auto mark = [this, type] { m_loaded[type] = true; };
        if (name() == "vungle")
            send_later({{"type", "adAvailable"},
                        {"placementID", options.value("placementID", type)},
                        {"isAdPlayable", true},
                        {"isError", false}},
                       -1, mark);
        else
            send_later({{"phase", "loaded"}, {"type", type}, {"isError", false}}, -1, mark);
    } else if (o == Outcome::fail) {
        // MediaBrix reports a failed load as a plain "failed" phase.
        if (name() == "mediabrix")
            send_later({{"phase", "failed"}, {"type", type}});
        else
            send_later({{"phase", "failed"}, {"type", type}, {"isError", true}});
    }
}

void SimpleAdSdk::show(const std::string& type, const Json& options) {
    Json args = options;
    args["type"] = type;
    record("show", args);
    if (!m_started || !m_loaded[type])
        return;
    show_loaded(type, m_loaded[type]);
}

void SimpleAdSdk::hide(const std::string& type) {
    record("hide", {{"type", type}});
    hide_placeholder(type);
}

bool SimpleAdSdk::isLoaded(const std::string& type) const {
    auto it = m_loaded.find(type);
    return it != m_loaded.end() && it->second;
}

// Only records the call: no outcome is looked up and no event follows.
void SimpleAdSdk::call(const std::string& op, const Json& args) {
    record(op, args);
}

void SimpleAdSdk::reset() {
    StandInSdk::reset();
    m_started = false;
    m_loaded.clear();
}

IronSourceSdk& ironsource_sdk() {
    static IronSourceSdk sdk;
    return sdk;
}

AdMobSdk& admob_sdk() {
    static AdMobSdk sdk;
    return sdk;
}

// Creates the SDK on first use of a name and returns the same object afterwards. Each is held by
// pointer, so references stay valid as more names are added.
SimpleAdSdk& simple_ad_sdk(const std::string& name) {
    static std::map<std::string, std::unique_ptr<SimpleAdSdk>> sdks;
    auto& slot = sdks[name];
    if (!slot)
        slot = std::make_unique<SimpleAdSdk>(name);
    return *slot;
}

// Calling each accessor once is enough to construct its SDK.
void make_ad_sdks() {
    ironsource_sdk();
    admob_sdk();
    for (const char* name : {"fbaudience", "mediabrix", "applovin", "unityads", "appodeal", "vungle", "kiip",
                             "engineads", "genericads"})
        simple_ad_sdk(name);
}

// Keep this list of names equal to the one in make_ad_sdks: an SDK created under another name is
// not reset here.
void reset_ad_sdks() {
    ironsource_sdk().reset();
    admob_sdk().reset();
    for (const char* name : {"fbaudience", "mediabrix", "applovin", "unityads", "appodeal", "vungle", "kiip",
                             "engineads", "genericads"})
        simple_ad_sdk(name).reset();
}

} // namespace platform::sdk
