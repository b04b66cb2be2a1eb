/*
 * The ad configuration request, its location branch and the ad start step.
 */
#include "ads/adrequest.h"

#include "ads/ad_manager.h"
#include "ads/adconfig.h"
#include "ads/admob_manager.h"
#include "ads/banner.h"
#include "ads/geoservices.h"
#include "ads/globals.h"
#include "ads/ironsource_manager.h"
#include "ads/sdk_managers.h"
#include "core/dates.h"
#include "core/db.h"
#include "core/keys.h"
#include "core/services.h"
#include "core/state.h"
#include "platform/device/files.h"
#include "platform/device/permissions.h"
#include "platform/device/profile.h"
#include "platform/net/http.h"
#include "platform/runtime/runtime.h"
#include "platform/sdk/ads_sdk.h"

#include <cmath>
#include <memory>

namespace ads {

using nlohmann::json;
using platform::Runtime;

namespace {

// Sends the ad configuration request, holding it back for one location fix where that is allowed,
// and turns the answer into provider set-up and a banner. checkadnetwork creates one Call, which
// the timer, location and HTTP callbacks share, so it lives as long as one of them holds it.
// Control runs through location_branch, sometimes ask_location, then send, on_answer and
// ad_start_step. Results travel through the AdGlobals record, which has to hold the applied answer
// before the providers and the start step read it. A late answer runs the start step a second
// time, after the 5 s timer has already run it.
int& start_steps() {
    static int n = 0;
    return n;
}

// The state of one call: its address, its timers and its location listener.
struct Call {
    std::string url;
    // Zero in these three ids means that nothing is pending. The callbacks clear their own id when
    // they run, so the rest of the call can tell what is left to cancel.
    platform::TimerId location_timer = 0;
    platform::TimerId answer_timer = 0;
    platform::ListenerId location_listener = 0;
    // Set by the first send, which keeps one call to one request even if both the fix and the
    // time-out get there.
    bool sent = false;
};

// On iOS just the state "granted" counts, so an undetermined permission is later reported as
// "refused".
bool location_granted() {
    if (platform::is_ios())
        return platform::location_permission_state() == "granted";
    return platform::permission_granted("Location");
}

void report_permission() {
    const bool granted = location_granted();
    const bool gps = platform::has_location_service();
    const char* action = granted ? "accepted" : "refused";
    if (core::services().googleAnalytics)
        core::services().googleAnalytics->logEvent(
            {{"category", "Location"}, {"label", "request"}, {"action", action}});
    if (core::services().firebaseAnalyticsManager)
        core::services().firebaseAnalyticsManager->logEvent("location_request", {{"action", action}});
    host().recordLocationPermission(granted, gps);
}

bool from_eu() {
    return host().isFromEU();
}

// A missing status reads as -1 and therefore fails. The text is PHP's own message for a script it
// cannot find, so it is checked besides the status; the match is exact, line break included.
bool failed_answer(const platform::Event& e) {
    return e.data.value("isError", false) || e.number("status", -1) != 200 ||
           e.text("response") == "No input file specified.\n";
}

void on_answer(const std::shared_ptr<Call>& call, const platform::Event& e) {
    // A quick answer has to stop the timer, or the start step would run again at 5 s. Once the
    // timer has fired its id is 0, and the late answer is still applied.
    if (call->answer_timer && Runtime::get().timer_pending(call->answer_timer))
        Runtime::get().cancel_timer(call->answer_timer);
    call->answer_timer = 0;
    if (failed_answer(e)) {
        // After a failed request the providers are prepared from the cached record in any case,
        // whereas a received body prepares them just when apply_answer returns true.
        apply_cache_again();
        if (settings().isDebug)
            globals().premiumInterstitialNetwork = "10";
        init_fullscreen_providers();
    } else {
        std::string body = e.text("response");
        // The test body replaces a successful answer; a failed request never gets this far.
        if (globals().testads)
            body = *globals().testads;
        if (apply_answer(body))
            init_fullscreen_providers();
    }
    ad_start_step();
}

void send(const std::shared_ptr<Call>& call) {
    if (call->sent)
        return;
    call->sent = true;
    AdGlobals& g = globals();
    if (platform::is_simulator()) {
        g.advertisingId = "simadvertisingId";
        g.latitude = 47.3769;
        g.longitude = 8.5417;
        g.accuracy = 10;
    }
    // An id that is present but empty is replaced by the stored rnd_id. An absent id stays absent.
    if (g.advertisingId && g.advertisingId->empty())
        g.advertisingId = core::db_getvaluepref(0, core::keys::rnd_id, "");
    // Coordinates go out as a pair or not at all: with one of them missing the host gets none.
    // They live in the globals, so a resume without a new fix can pass on those of an earlier
    // call.
    if (g.latitude && g.longitude)
        host().generateMASData(g.latitude, g.longitude);
    else
        host().generateMASData(std::nullopt, std::nullopt);
    // When the 5 s are over the start step runs with what the globals hold by then. The request
    // itself is not cancelled.
    call->answer_timer = Runtime::get().perform_with_delay(5000, [call](const platform::Event&) {
        call->answer_timer = 0;
        ad_start_step();
    });
    platform::network::request(call->url + "&locdata=", "GET",
                               [call](const platform::Event& e) { on_answer(call, e); });
}

void ask_location(const std::shared_ptr<Call>& call) {
    call->location_listener = platform::add_location_listener([call](const platform::Event& e) {
        // A zero id means that the time-out or an earlier event has already taken the call over,
        // so this event is dropped.
        if (!call->location_listener)
            return false;
        if (e.data.contains("errorCode")) {
            initialiseGeoServices(false);
        } else {
            initialiseGeoServices(true);
            globals().latitude = e.number("latitude");
            globals().longitude = e.number("longitude");
            globals().accuracy = e.number("accuracy");
        }
        // The listener is removed 10 ms later and not from inside its own callback. Clearing the
        // id first makes events that arrive in between stop at the check above.
        const platform::ListenerId id = call->location_listener;
        call->location_listener = 0;
        Runtime::get().perform_with_delay(
            10, [id](const platform::Event&) { platform::remove_location_listener(id); });
        if (call->location_timer)
            Runtime::get().cancel_timer(call->location_timer);
        call->location_timer = 0;
        send(call);
        return false;
    });
    // Without a fix the request still goes out after 1 s, or after 100 ms in the simulator. The
    // listener is removed before sending, so a later fix no longer changes the globals.
    call->location_timer = Runtime::get().perform_with_delay(
        platform::is_simulator() ? 100 : 1000, [call](const platform::Event&) {
            call->location_timer = 0;
            if (call->location_listener) {
                platform::remove_location_listener(call->location_listener);
                call->location_listener = 0;
            }
            if (settings().isDebug)
                initialiseGeoServices(true);
            send(call);
        });
}

void location_branch(const std::shared_ptr<Call>& call, RequestKind kind) {
    AdGlobals& g = globals();
    if (platform::has_location_service() && !from_eu()) {
        // The value "1", which is also the default when nothing is stored, sends at once without
        // waiting for a fix. The popup is then asked for at a start but not at a resume.
        if (core::db_getvaluepref(0, core::keys::fs, "1") == "1") {
            send(call);
            if (kind == RequestKind::start)
                g.shouldShowLocationPopup = "1";
        } else if (g.suspendedByPermissionRequest) {
            // The permission dialog has the app suspended: no request now.
        } else if (platform::is_ios()) {
            const std::string state = platform::location_permission_state();
            if (state == "undetermined") {
                g.shouldShowLocationPopup = "1";
                send(call);
            } else if (state == "granted") {
                ask_location(call);
            } else {
                send(call);
            }
        } else if (platform::permission_granted("Location")) {
            ask_location(call);
        } else {
            send(call);
        }
    } else {
        // Without a location service, or for a user from the EU, an earlier wish for the popup is
        // withdrawn and no fix is awaited.
        g.shouldShowLocationPopup.reset();
        send(call);
    }
}

// The result completes keys such as "admob_ipad", so its three values must match the key endings
// in ad_start_step.
std::string device_class() {
    if (platform::is_android())
        return "android";
    if (platform::device().name == "ipad")
        return "ipad";
    return "iphone";
}

// A missing or non-string entry gives an empty text, so a provider is then started with an empty
// id instead of an exception being thrown.
std::string unit(const std::string& key) {
    const json& ids = globals().unit_ids;
    auto it = ids.find(key);
    return it != ids.end() && it->is_string() ? it->get<std::string>() : std::string();
}

} // namespace

std::string adnetwork_url(double epoch_seconds) {
    const std::string a = number_text(std::floor(epoch_seconds));
    const std::string base = server_base() + "/!extras/pelun_adnetwork_all.php";
    if (core::db_getusername(core::prefs().actuserid) == "dizuzer")
        return base + "?a=" + a + "&testads=true";
    // The wp value is "2" for a real iPad and "3" for the rest, Android and a simulated iPad
    // included.
    const bool ipad = platform::device().name == "ipad" && !platform::is_simulator();
    return base + "?a=" + a + "&av=" + platform::app_version() + "&wp=" + (ipad ? "2" : "3");
}

void checkadnetwork(RequestKind kind) {
    // Has to come first, because adnetwork_url looks up the user name by this id.
    core::prefs().actuserid = core::db_getactualuserid();
    auto call = std::make_shared<Call>();
    call->url = adnetwork_url(core::now_seconds());
    report_permission();
    location_branch(call, kind);
    // Does not wait for the answer; while a location fix is awaited, these calls even go out
    // before the request.
    host().small_server_calls();
}

void ad_start_step() {
    ++start_steps();
    AdGlobals& g = globals();
    // An id other than "0" overwrites the banner units of all device classes at once, while "0"
    // leaves the units as they are. The interstitial id below works the same way.
    if (g.adid_banner != "0") {
        for (const char* key : {"inmobi_android", "innera_android", "inmobi_android2", "admob_android",
                                "inmobi_ipad", "innera_ipad", "inmobi_ipad2", "admob_ipad", "inmobi_iphone",
                                "innera_iphone", "inmobi_iphone2", "admob_iphone"})
            g.unit_ids[key] = g.adid_banner;
    }
    if (g.adid_interstitial != "0") {
        for (const char* key :
             {"inmobi_int_android", "inmobi_int_iphone", "admob_int_android", "admob_int_iphone",
              "vungle_int_android", "vungle_int_iphone", "adrally_int_android", "adrally_int_iphone"})
            g.unit_ids[key] = g.adid_interstitial;
    }
    const std::string cls = device_class();
    auto& generic = platform::sdk::simple_ad_sdk("genericads");
    auto listener = [](const json& e) { inmobilistener(platform::Event{"adsRequest", e}); };
    // The network code picks both the provider and the unit key: on an iPad "0" reads
    // "inmobi_ipad" and "3" reads "inmobi_ipad2". Codes not listed here start nothing.
    if (g.usenetwork == "0") {
        generic.init(listener, {{"provider", "inmobi"}, {"appId", unit("inmobi_" + cls)}});
    } else if (g.usenetwork == "1") {
        generic.init(nullptr, {{"provider", "inneractive"}, {"appId", unit("innera_" + cls)}});
    } else if (g.usenetwork == "3") {
        generic.init(listener, {{"provider", "inmobi"}, {"appId", unit("inmobi_" + cls + "2")}});
    } else if (g.usenetwork == "5") {
        g.admob_banner = unit("admob_" + cls);
        admobManager().loadBanner(g.admob_banner);
    } else if (g.usenetwork == "6") {
        initiatephpbanner();
    }
    // The field can hold other JSON types, and just the string "0" switches interstitials off; a
    // null or the number 0 leaves them on.
    const bool off = g.interstitial.is_string() && g.interstitial.get<std::string>() == "0";
    if (!off) {
        const bool android = platform::is_android();
        if (g.intadtype == "2")
            generic.call("init ads2",
                         {{"provider", "inmobi"},
                          {"appId", unit(android ? "inmobi_int_android" : "inmobi_int_iphone")}});
        else if (g.intadtype == "5")
            admobManager().loadInterstitial(unit(android ? "admob_int_android" : "admob_int_iphone"));
    }
    // Comes last, so that the network chosen above has been started before its banner is asked
    // for.
    showBannerAd();
}

void init_fullscreen_providers() {
    AdGlobals& g = globals();
    if (settings().usingIronSource) {
        ironSourceManager().init();
        return;
    }
    // When text_number finds no number, the table set earlier stays in force.
    if (std::optional<double> n = text_number(g.premiumBannerNetwork))
        adManager::setBannerTable(*n);
    if (std::optional<double> n = text_number(g.premiumInterstitialNetwork)) {
        adManager::setInterstitialTable(*n);
        if (interstitial_due()) {
            if (g.biddingIOSUnity == 1.0)
                ironSourceManager().init();
            // Read after setInterstitialTable, whose choice decides which managers start. Other
            // names in the table are passed over here.
            for (const std::string& name : adManager::getInterstitialTable()) {
                if (name == "applovin")
                    applovinManager().init();
                else if (name == "unityads")
                    unityAdsManager().init();
                else if (name == "vungle")
                    vungleManager().init();
            }
        }
    }
}

int ad_start_steps() {
    return start_steps();
}

} // namespace ads
