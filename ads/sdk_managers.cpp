/*
 * The further ad SDK managers over their stand-ins.
 */
#include "ads/sdk_managers.h"

#include "ads/globals.h"
#include "platform/device/files.h"
#include "platform/device/profile.h"
#include "platform/runtime/runtime.h"
#include "platform/sdk/ads_sdk.h"

#include <random>

namespace ads {

using nlohmann::json;
using platform::Runtime;
using platform::sdk::simple_ad_sdk;

namespace {

// Wraps several ad SDKs in manager objects that are built when their accessor is first called and
// kept in one static set. A typical manager's init checks the settings and the SDK's presence and
// hands over on_event as the handler; the SDK's start event then sets a ready flag, and calls made
// earlier are mostly dropped. Later events drive reloading, waiting banners and logging. Because
// handlers hold a pointer to their manager, reset_sdk_managers detaches them before it destroys
// the set.
std::string joined(const std::vector<std::string>& items) {
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i)
        out += (i ? "," : "") + items[i];
    return out;
}

// Owns the managers; an empty slot means that the manager has not been asked for since the start
// or the last reset.
struct Managers {
    std::unique_ptr<VungleManager> vungle;
    std::unique_ptr<ApplovinManager> applovin;
    std::unique_ptr<UnityAdsManager> unity;
    std::unique_ptr<AppodealManager> appodeal;
    std::unique_ptr<EngineAdsManager> engine;
    std::unique_ptr<KiipManager> kiip;
    std::unique_ptr<VungleManagerV4> vungle4;
};

Managers& managers() {
    platform::sdk::make_ad_sdks(); // they must outlive the managers
    static Managers m;
    return m;
}

// Builds the manager on first use. The reference is good until reset_sdk_managers empties the
// slot, so callers should ask the accessor again and not keep it across a reset.
template <typename T> T& get(std::unique_ptr<T>& slot) {
    if (!slot)
        slot = std::make_unique<T>();
    return *slot;
}

} // namespace

// Vungle.

VungleManager::VungleManager() {
    // The placement is read once, when the manager is built. A later change of the setting reaches
    // this list only with a new manager, while the app id is read again at init.
    if (platform::is_ios()) {
        interstitialPlacements = {settings().vungle_placement_ios};
    } else {
        interstitialPlacements = {settings().vungle_placement_android};
    }
}

bool VungleManager::switch_on() const {
    // The real plug-in is used only with the switch on and on a device; the
    // stub SDK otherwise does nothing.
    return settings().vungle_enabled && !platform::is_simulator();
}

// Packs the app id and both placement lists into one text. The commas between the parts are
// written even for an empty list: app "A", interstitial "P" and no native placement give "A,P,".
std::string VungleManager::start_text() const {
    const std::string app = platform::is_ios() ? settings().vungle_app_ios : settings().vungle_app_android;
    return app + "," + joined(interstitialPlacements) + "," + joined(nativePlacements);
}

// The index counts from 1, so 1 reads element 0, and values outside the list give false. An
// unknown type has no list and also gives false, as does a placement for which no availability has
// been reported. Native ads further need the permission that showNative takes away.
bool VungleManager::hasLoaded(const std::string& type, int index) const {
    if (!settings().vungle_enabled || !m_vungleReady)
        return false;
    if (type == "native" && !m_nativeAllowed)
        return false;
    const std::vector<std::string>* list = type == "interstitial" ? &interstitialPlacements
                                           : type == "native"     ? &nativePlacements
                                                                  : nullptr;
    if (!list || index < 1 || index > static_cast<int>(list->size()))
        return false;
    auto it = m_playable.find((*list)[static_cast<std::size_t>(index) - 1]);
    return it != m_playable.end() && it->second;
}

void VungleManager::showInterstitial(int index) {
    if (!switch_on() || !m_vungleReady || index < 1 ||
        index > static_cast<int>(interstitialPlacements.size()))
        return;
    simple_ad_sdk("vungle").show(
        "interstitial", {{"placementID", interstitialPlacements[index - 1]}, {"isSoundEnabled", false}});
}

void VungleManager::showNative(int index) {
    if (!switch_on() || !m_vungleReady || index < 1 || index > static_cast<int>(nativePlacements.size()))
        return;
    // One native ad uses up the permission; hasLoaded then says no for native ads until newSession
    // grants it again.
    m_nativeAllowed = false;
    simple_ad_sdk("vungle").show("native",
                                 {{"placementID", nativePlacements[index - 1]}, {"isSoundEnabled", false}});
}

// Does nothing once the SDK has reported ready, so repeated calls are harmless after a start.
// Readiness comes with the "adInitialize" event, not with the return of this call.
void VungleManager::init() {
    if (!switch_on() || !simple_ad_sdk("vungle").present() || interstitialPlacements.empty() || m_vungleReady)
        return;
    const std::string app = platform::is_ios() ? settings().vungle_app_ios : settings().vungle_app_android;
    if (app.empty())
        return;
    // The handler holds `this`, so it must be detached before the manager is destroyed;
    // reset_sdk_managers does so.
    simple_ad_sdk("vungle").init([this](const json& e) { on_event(e); },
                                 {{"provider", "vungle"}, {"appId", start_text()}});
}

// Gives back the permission for one native ad, which hasLoaded checks.
void VungleManager::newSession() {
    if (switch_on())
        m_nativeAllowed = true;
}

void VungleManager::optIn() {
    if (switch_on())
        simple_ad_sdk("vungle").call("updateConsentStatus", {{"status", 1}});
}

void VungleManager::optOut() {
    if (switch_on())
        simple_ad_sdk("vungle").call("updateConsentStatus", {{"status", 2}});
}

std::string VungleManager::getPluginVersion() const {
    if (!settings().vungle_enabled)
        return "v5";
    // With the setting on but on the simulator the text is just "v5: ", which tells this case from
    // "v5" for the setting being off.
    return std::string("v5: ") + (switch_on() ? "6.12.0 (stand-in)" : "");
}

// Errors leave before the type is looked at, so a failed "adInitialize" does not set the ready
// flag and init may be tried again.
void VungleManager::on_event(const json& event) {
    const std::string type = event.value("type", "");
    if (event.value("isError", false)) {
        platform::log_line("vungle", "failed " + event.dump());
        return;
    }
    auto& sdk = simple_ad_sdk("vungle");
    if (type == "adInitialize") {
        // The start itself grants the first native ad, without a call of newSession.
        m_vungleReady = m_nativeAllowed = true;
        // Only the first placement of each list is loaded here.
        if (!interstitialPlacements.empty())
            sdk.load("interstitial", {{"placementID", interstitialPlacements[0]}});
        if (!nativePlacements.empty())
            sdk.load("native", {{"placementID", nativePlacements[0]}});
    } else if (type == "adAvailable") {
        const std::string id = event.value("placementID", "");
        // Only placements from the two lists enter the map, so an event for a foreign id changes
        // nothing. A later event with isAdPlayable false, or without the field, takes an earlier
        // yes back.
        for (const auto& p : interstitialPlacements)
            if (p == id)
                m_playable[p] = event.value("isAdPlayable", false);
        for (const auto& p : nativePlacements)
            if (p == id)
                m_playable[p] = event.value("isAdPlayable", false);
    } else if (type == "adStart") {
        // The next ad is requested as soon as one starts, for the placement named in the event.
        sdk.load("interstitial", {{"placementID", event.value("placementID", "")}});
    }
}

// The older Vungle manager through the generic library.

bool VungleManagerV4::hasLoaded() const {
    return simple_ad_sdk("genericads").isLoaded("interstitial");
}

// The provider option tells the generic library whose ad is meant; hasLoaded, by contrast, asks by
// type alone.
void VungleManagerV4::show(const std::string& type) {
    simple_ad_sdk("genericads").show(type, {{"provider", "vungle"}});
}

void VungleManagerV4::showInterstitial() {
    show("interstitial");
}

void VungleManagerV4::init() {
    const std::string app = platform::is_ios() ? settings().vungle_app_ios : settings().vungle_app_android;
    simple_ad_sdk("genericads")
        .init([](const json& e) { platform::log_line("vungle4", e.dump()); },
              {{"provider", "vungle"}, {"appId", app}});
}

// AppLovin.

bool ApplovinManager::hasLoaded(const std::string& type) const {
    return m_ready && simple_ad_sdk("applovin").isLoaded(type);
}

// Before the start event the request is dropped, not queued; the handler of that event loads the
// first interstitial itself.
void ApplovinManager::load(const std::string& type) {
    if (m_ready)
        simple_ad_sdk("applovin").load(type);
}

void ApplovinManager::show(const std::string& type) {
    if (m_ready)
        simple_ad_sdk("applovin").show(type);
}

void ApplovinManager::hide(const std::string& type) {
    if (m_ready)
        simple_ad_sdk("applovin").hide(type);
}

// A consent given before the start is not passed on here. The init event makes up for it by asking
// has_consent().
void ApplovinManager::hasConsent(bool flag) {
    if (m_ready)
        simple_ad_sdk("applovin").call("setHasUserConsent", {{"flag", flag}});
}

// An empty key means that the SDK is not configured and is never started. `testMode` is sent only
// in debug settings.
void ApplovinManager::init() {
    if (m_ready || settings().applovin_sdk_key.empty() || !simple_ad_sdk("applovin").present())
        return;
    json options = {{"sdkKey", settings().applovin_sdk_key}};
    if (settings().isDebug)
        options["testMode"] = true;
    simple_ad_sdk("applovin").init([this](const json& e) { on_event(e); }, options);
}

void ApplovinManager::on_event(const json& event) {
    const std::string phase = event.value("phase", "");
    if (phase == "init") {
        // After a failed start m_ready stays false, so init can be called again.
        if (event.value("isError", false))
            return;
        m_ready = true;
        // Only a yes is sent at the start; without consent no call is made. Unity's handler below
        // differs and sends either value.
        if (has_consent())
            simple_ad_sdk("applovin").call("setHasUserConsent", {{"flag", true}});
        simple_ad_sdk("applovin").load("interstitial");
    } else if (phase == "hidden" || phase == "playbackEnded" || phase == "closed") {
        // Once an ad is gone the next of the same type is loaded; an event without a type counts
        // as an interstitial.
        simple_ad_sdk("applovin").load(event.value("type", "interstitial"));
    } else if (phase == "failed") {
        platform::log_line("applovin", "failed " + event.dump());
    }
}

// Unity Ads.

std::string UnityAdsManager::game_id() const {
    // The empty id makes init return, so the SDK is not started on the simulator.
    if (platform::is_simulator())
        return "";
    return platform::is_ios() ? settings().unity_game_ios : settings().unity_game_android;
}

bool UnityAdsManager::hasLoaded(const std::string& type) const {
    // This manager knows one placement, the interstitial's; other types give false here and are
    // ignored by load and show.
    return m_ready && type == "interstitial" &&
           simple_ad_sdk("unityads").isLoaded(settings().unity_placement);
}

void UnityAdsManager::load(const std::string& type) {
    // While biddingIOSUnity is 1 no load is sent from here, though show still works for an ad that
    // is there.
    if (!m_ready || globals().biddingIOSUnity == 1.0 || type != "interstitial")
        return;
    simple_ad_sdk("unityads").load(settings().unity_placement);
}

void UnityAdsManager::show(const std::string& type) {
    if (m_ready && type == "interstitial")
        simple_ad_sdk("unityads").show(settings().unity_placement);
}

void UnityAdsManager::hasConsent(bool flag) {
    if (m_ready)
        simple_ad_sdk("unityads").call("setHasUserConsent", {{"flag", flag}});
}

void UnityAdsManager::init() {
    if (m_ready || game_id().empty() || !simple_ad_sdk("unityads").present())
        return;
    simple_ad_sdk("unityads")
        .init([this](const json& e) { on_event(e); }, {{"gameId", game_id()}, {"testMode", false}});
}

void UnityAdsManager::on_event(const json& event) {
    // Only the start is handled. The manager does not load again after an ad was shown, so the
    // next one has to be requested through load().
    if (event.value("phase", "") != "init")
        return;
    if (event.value("isError", false)) {
        platform::log_line("unityads", "start failed");
        return;
    }
    // Must be set before hasConsent below, which does nothing while the flag is false.
    m_ready = true;
    if (globals().biddingIOSUnity != 1.0) {
        hasConsent(has_consent());
        simple_ad_sdk("unityads").load(settings().unity_placement);
    }
}

// Appodeal.

AppodealManager::AppodealManager() = default;

// The timer's function holds `this` and would otherwise run on a destroyed manager.
AppodealManager::~AppodealManager() {
    if (m_retry)
        Runtime::get().cancel_timer(m_retry);
}

bool AppodealManager::retrying() const {
    return m_retry && Runtime::get().timer_pending(m_retry);
}

bool AppodealManager::hasLoaded(const std::string& type) const {
    return m_ready && simple_ad_sdk("appodeal").isLoaded(type);
}

void AppodealManager::load(const std::string& type) {
    if (m_ready)
        simple_ad_sdk("appodeal").load(type);
}

// Starts one repeating timer that asks once a second for the waiting types. A pending timer is
// left as it is, so repeated show calls do not stack timers, and the simulator gets none.
void AppodealManager::start_retry() {
    if (platform::is_simulator() || retrying())
        return;
    m_retry = Runtime::get().perform_with_delay(
        1000,
        [this](const platform::Event&) {
            for (auto& [type, pending] : m_pending)
                if (pending && m_ready)
                    simple_ad_sdk("appodeal").show(type);
        },
        0);
}

// A banner that cannot be shown yet is remembered and retried. Other types are not: before the
// start they are dropped, afterwards the request goes straight to the SDK.
void AppodealManager::show(const std::string& type) {
    if (type == "banner" && (!m_ready || !simple_ad_sdk("appodeal").isLoaded("banner"))) {
        m_pending["banner"] = true;
        start_retry();
        return;
    }
    if (m_ready)
        simple_ad_sdk("appodeal").show(type);
}

// Clearing m_ready lets init start the SDK anew; until it reports back, the other calls are
// ignored.
void AppodealManager::destroy() {
    if (m_retry)
        Runtime::get().cancel_timer(m_retry);
    m_retry = 0;
    m_ready = false;
}

void AppodealManager::hide(const std::string& type) {
    if (m_ready)
        simple_ad_sdk("appodeal").hide(type);
}

void AppodealManager::init() {
    if (m_ready || !simple_ad_sdk("appodeal").present())
        return;
    const std::string key = platform::is_ios() ? settings().appodeal_key_ios : settings().appodeal_key_other;
    simple_ad_sdk("appodeal").init([this](const json& e) { on_event(e); }, {{"appKey", key}});
}

void AppodealManager::on_event(const json& event) {
    const std::string phase = event.value("phase", "");
    if (phase == "init") {
        m_ready = !event.value("isError", false);
        if (m_ready)
            simple_ad_sdk("appodeal").call("setUserDetails", {{"gender", "female"}});
    } else if (phase == "displayed") {
        // The ad is up, so its request is settled and the retry timer can stop.
        m_pending[event.value("type", "")] = false;
        if (m_retry)
            Runtime::get().cancel_timer(m_retry);
        m_retry = 0;
    }
}

// The engine's ad mediation.

void EngineAdsManager::show() {
    if (m_ready)
        simple_ad_sdk("engineads")
            .show("interstitial", {{"placement", settings().engineads_interstitial}, {"second", false}});
}

void EngineAdsManager::hide() {
    if (m_ready)
        simple_ad_sdk("engineads").hide("interstitial");
}

void EngineAdsManager::hideBanner() {
    // Withdraws the wish as well, so that a banner hidden before the start event does not appear
    // when it arrives.
    m_bannerWanted = false;
    if (m_ready)
        simple_ad_sdk("engineads").hide("banner");
}

// The wish is noted even before the SDK is ready; on_event then calls this again after a
// successful start.
void EngineAdsManager::showBanner() {
    m_bannerWanted = true;
    if (m_ready)
        simple_ad_sdk("engineads")
            .show("banner", {{"placement", settings().engineads_banner}, {"second", false}});
}

void EngineAdsManager::init() {
    // m_starting covers the time between the call and its event, when m_ready is still false and a
    // second init would otherwise go through.
    if (m_ready || m_starting || settings().engineads_key.empty() || !simple_ad_sdk("engineads").present())
        return;
    // Set before the call, so that an event delivered during init can clear it; set afterwards, it
    // would stay true and block later starts.
    m_starting = true;
    simple_ad_sdk("engineads")
        .init([this](const json& e) { on_event(e); }, {{"apiKey", settings().engineads_key}});
}

void EngineAdsManager::on_event(const json& event) {
    const std::string phase = event.value("phase", "");
    if (phase == "init") {
        // Cleared on success and failure alike, so a failed start may be repeated.
        m_starting = false;
        m_ready = !event.value("isError", false);
        if (m_ready && m_bannerWanted)
            showBanner();
    } else if (phase == "closed") {
        globals().inmobisuspend = 0;
    }
}

// Kiip.

void KiipManager::startSession() {
    if (m_active)
        simple_ad_sdk("kiip").call("startSession");
}

void KiipManager::endSession() {
    if (m_active)
        simple_ad_sdk("kiip").call("endSession");
}

// Shows the reward of a moment once. The flag is cleared before the call, so the same moment needs
// another moment_finished with a reward before it can be shown again. An unknown moment reads as
// false.
void KiipManager::showPoptart(const std::string& momentId) {
    if (!m_active || !m_reward[momentId])
        return;
    m_reward[momentId] = false;
    simple_ad_sdk("kiip").call("showPoptart", {{"moment", momentId}});
}

void KiipManager::saveMoment(const std::string& momentId, double value) {
    if (!m_active)
        return;
    simple_ad_sdk("kiip").call("saveMoment", {{"moment", momentId}, {"value", value}});
}

// Records whether a finished moment earned a reward; a later result for the same moment replaces
// the earlier one.
void KiipManager::moment_finished(const std::string& momentId, bool reward) {
    if (m_active)
        m_reward[momentId] = reward;
}

void KiipManager::init() {
    if (!simple_ad_sdk("kiip").present())
        return;
    const bool ios = platform::is_ios();
    simple_ad_sdk("kiip").init(
        nullptr, {{"appKey", ios ? settings().kiip_key_ios : settings().kiip_key_other},
                  {"appSecret", ios ? settings().kiip_secret_ios : settings().kiip_secret_other},
                  {"testMode", settings().isDebug},
                  {"gender", "female"}});
    // No handler is passed, so no start event is awaited: the manager counts as active as soon as
    // the call has been made.
    m_active = true;
}

bool KiipManager::isLoaded(const std::string& momentId) {
    if (platform::is_simulator()) {
        // On the simulator the answer is a coin toss, whatever the moment or the active flag, so
        // callers meet both outcomes. The generator is static and seeded once.
        static std::mt19937 rng{std::random_device{}()};
        return std::uniform_int_distribution<int>(0, 1)(rng) == 1;
    }
    return m_active && m_reward[momentId];
}

VungleManager& vungleManager() {
    return get(managers().vungle);
}
ApplovinManager& applovinManager() {
    return get(managers().applovin);
}
UnityAdsManager& unityAdsManager() {
    return get(managers().unity);
}
AppodealManager& appodealManager() {
    return get(managers().appodeal);
}
EngineAdsManager& engineAdsManager() {
    return get(managers().engine);
}
KiipManager& kiipManager() {
    return get(managers().kiip);
}
VungleManagerV4& vungleManagerV4() {
    return get(managers().vungle4);
}

void reset_sdk_managers() {
    // The handlers go first, since several hold a pointer to their manager. Only then does the
    // assignment destroy the managers; the Appodeal one cancels its retry timer in its destructor.
    // The accessors build new ones on the next call.
    for (const char* name : {"vungle", "applovin", "unityads", "appodeal", "engineads", "kiip", "genericads"})
        simple_ad_sdk(name).set_handler(nullptr);
    managers() = Managers{};
}

} // namespace ads
