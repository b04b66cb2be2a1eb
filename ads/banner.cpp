/*
 * The banner operations, the own web banner and the generic library's listeners.
 */
#include "ads/banner.h"

#include "ads/ad_manager.h"
#include "ads/admob_manager.h"
#include "ads/globals.h"
#include "ads/ironsource_manager.h"
#include "core/dates.h"
#include "core/db.h"
#include "core/keys.h"
#include "core/services.h"
#include "platform/device/files.h"
#include "platform/device/profile.h"
#include "platform/native/native.h"
#include "platform/runtime/runtime.h"
#include "platform/sdk/ads_sdk.h"

#include <cmath>

namespace ads {

using nlohmann::json;

namespace {

// Shows, hides and reloads the banner through the source that settings and globals select, and
// runs a web banner of its own. hideAds and showBannerAd test the sources in the same order:
// ironSource, Appodeal, then the remaining ones, so a change to one usually needs its match in the
// other. The web banner moves in a circle: initiatephpbanner builds the view, and
// on_banner_navigation handles a click and schedules the next build, both working on the one
// static WebBanner. The library listeners mainly log and lift the inmobisuspend flag.
struct WebBanner {
    platform::native::WebViewPtr view;
    platform::ListenerId listener = 0;
    std::string url;
    std::optional<double> last_request; // clock seconds of the previous navigation request
};

WebBanner& web_banner() {
    static WebBanner b;
    return b;
}

platform::sdk::SimpleAdSdk& generic_ads() {
    return platform::sdk::simple_ad_sdk("genericads");
}

// Code 99 is labelled "total" and the others "request", so the 8, 11 and 12 sent from here go out
// as requests.
void report(int code) {
    if (!settings().sendGoogleAnalyticsForAds || !core::services().googleAnalytics)
        return;
    core::services().googleAnalytics->logEvent({{"category", "Advert"},
                                                {"label", "banner"},
                                                {"action", code == 99 ? "total" : "request"},
                                                {"value", code}});
}

bool starts_with(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

// The banner of the generic library (only with the ironSource switch off).
void generic_banner() {
    const std::string& code = globals().usenetwork;
    // An interval that is no number falls back to 90.
    const double interval = text_number(globals().adinterval).value_or(90);
    if (code == "0" || code == "3") {
        // The iPad format is 728 wide; in the 768 units that the web banner spans, 40 remain, and
        // x = 20 centres it.
        if (platform::device().name == "ipad")
            generic_ads().show("banner728x90",
                               {{"x", 20}, {"y", 925}, {"interval", interval}, {"testMode", false}});
        else
            generic_ads().show("banner320x50",
                               {{"x", 0}, {"y", 930}, {"interval", interval}, {"testMode", false}});
    } else if (code == "1") {
        const double y = platform::device().model == "iPhone" ? 428 : 930;
        generic_ads().show("banner", {{"x", 0}, {"y", y}, {"interval", interval}, {"testMode", false}});
    } else if (code == "5") {
        // ad_start_step loads this network's banner through admobManager, so here the request is
        // just counted.
        report(11);
    }
}

} // namespace

OptionalManagers& optional_managers() {
    platform::sdk::make_ad_sdks(); // they must outlive the managers
    static OptionalManagers m;
    return m;
}

void hideAds() {
    if (settings().usingIronSource) {
        ironSourceManager().hideBanner();
    } else if (settings().usingAppoDeal && optional_managers().appodeal) {
        platform::sdk::simple_ad_sdk("appodeal").hide("banner");
    } else {
        // Nothing records which source showed the last banner, so each one that may have done so
        // is told to hide.
        if (generic_ads().started() && !globals().usenetwork.empty() && globals().usenetwork != "5")
            generic_ads().hide("banner");
        admobManager().hide();
        if (optional_managers().enginead)
            platform::sdk::simple_ad_sdk("engineads").hide("banner");
        if (optional_managers().fbAudienceManager)
            optional_managers().fbAudienceManager->hide("banner");
    }
}

void showBannerAd() {
    // A row of premium networks is walked entry by entry; an entry that
    // cannot be served moves on to the next (the loop stands for starting
    // over at the first step, which the row's cursor makes finite).
    for (;;) {
        // Hiding first in each round keeps a new banner from lying on top of an old one.
        hideAds();
        if (settings().usingIronSource) {
            // With nothing loaded the screen stays without a banner, and no other source steps in.
            if (ironSourceManager().hasLoaded("banner"))
                ironSourceManager().showBanner();
            return;
        }
        if (settings().usingAppoDeal && optional_managers().appodeal) {
            platform::sdk::simple_ad_sdk("appodeal").show("banner");
            return;
        }
        // Each call moves on in the row. A first entry that cannot be served costs one round, and
        // a "facebook" entry behind it is shown in the second, provided its manager exists.
        std::optional<std::string> name = adManager::getNextBannerNetwork();
        if (name) {
            if (*name == "facebook" && optional_managers().fbAudienceManager) {
                optional_managers().fbAudienceManager->resumeBanner();
                report(12);
                return;
            }
            continue;
        }
        // Reached once the row has no further entry. Code "4" shows nothing, and "7" is counted
        // even without its manager.
        if (globals().usenetwork == "7") {
            if (optional_managers().enginead)
                platform::sdk::simple_ad_sdk("engineads").show("banner");
            report(8);
        } else if (globals().usenetwork != "4") {
            generic_banner();
        }
        return;
    }
}

void reloadBanner() {
    if (settings().usingIronSource) {
        if (ironSourceManager().hasLoaded("banner"))
            ironSourceManager().showBanner();
    } else {
        // Uses the unit that ad_start_step stored when network "5" was chosen.
        admobManager().loadBanner(globals().admob_banner);
    }
}

void resumeAds(const json&) {
    showBannerAd();
}

void failedPremiumBanner(const json&) {
    // The row's cursor has already passed the failed entry, so this tries the one after it.
    showBannerAd();
}

bool may_leave_app(const std::string& url) {
    return starts_with(url, "http://") || starts_with(url, "https://");
}

platform::native::WebViewPtr phpbanner_view() {
    return web_banner().view;
}

const std::string& phpbanner_url() {
    return web_banner().url;
}

namespace {

bool on_banner_navigation(const platform::Event& event) {
    WebBanner& b = web_banner();
    const std::string url = event.text("url");
    const double now = std::floor(core::now_seconds());
    // Kept before the overwrite, because the click test below needs the gap to the request before
    // this one. Failed navigations move the time on as well.
    const std::optional<double> previous = b.last_request;
    b.last_request = now;
    if (event.data.contains("errorCode")) {
        platform::log_line("webbanner", "navigation error: " + event.text("errorMessage"));
        return true;
    }
    if (starts_with(url, "market://")) {
        if (b.view)
            b.view->alpha = 0;
        // The store opens the app's page; the banner starts afresh.
        platform::native::openURL(url);
        // Put off until this callback has returned, because initiatephpbanner removes the very
        // view and listener that are calling.
        platform::Runtime::get().perform_with_delay(0, [](const platform::Event&) { initiatephpbanner(); });
        return false;
    }
    if (starts_with(url, "itms-apps://") || starts_with(url, "itms-appss://") ||
        starts_with(url, "itmss://")) {
        if (b.view)
            b.view->alpha = 0;
        platform::Runtime::get().perform_with_delay(0, [](const platform::Event&) { initiatephpbanner(); });
        return false;
    }
    // Tells a redirect from a click by time, in whole seconds. After a request at 100, another
    // address at 101 has a gap of 1 and loads in the banner, while one at 102 has a gap of 2 and
    // counts as a click.
    if (url != b.url && (!previous || now - *previous > 1)) {
        if (b.view)
            b.view->removeSelf();
        globals().inmobisuspend = 1;
        // A refused link is logged, and the banner is rebuilt just as after an opened one.
        if (may_leave_app(url))
            platform::native::openURL(url);
        else
            platform::log_line("webbanner", "link not opened: " + url);
        platform::Runtime::get().perform_with_delay(0, [](const platform::Event&) { initiatephpbanner(); });
        return false;
    }
    return true;
}

} // namespace

void initiatephpbanner() {
    WebBanner& b = web_banner();
    if (b.view) {
        // The old listener goes first, so the view being removed can no longer report into the
        // shared state.
        if (b.listener)
            b.view->removeUrlRequestListener(b.listener);
        b.view->removeSelf();
    }
    b.listener = 0;
    const double a = std::floor(core::now_seconds());
    b.url = server_base() + "/!extras/redirectforpelun.php?rd=11&av=" + platform::app_version() +
            "&a=" + number_text(a) + "&p=" + (platform::is_android() ? "1" : "2");
    // Set for the first build; rebuilds keep the time of the last real navigation.
    if (!b.last_request)
        b.last_request = a;
    // 928 + 96 = 1024, which puts the strip at the lower edge of a 768 by 1024 area.
    b.view = platform::native::newWebView(0, 928, 768, 96);
    // Attached before the request, so that the banner's own first navigation is timed too.
    b.listener = b.view->addUrlRequestListener(on_banner_navigation);
    b.view->request(b.url);
}

bool vunglelistener(const platform::Event& event) {
    if (event.text("type") == "adEnd") {
        // The end of the ad is stored in whole clock seconds before the suspension is lifted;
        // other events are just logged.
        core::bookkeeping(
            core::db_insertpref(0, core::keys::ri, number_text(std::floor(core::now_seconds()))));
        globals().inmobisuspend = 0;
    } else {
        platform::log_line("vungle", event.data.dump());
    }
    return true;
}

bool inmobilistener(const platform::Event& event) {
    platform::log_line("inmobi", std::string(event.data.value("isError", false) ? "error " : "event ") +
                                     event.text("response"));
    return true;
}

bool admoblistener(const platform::Event& event) {
    // Cleared whatever the phase, so a failed load does not leave the loading flag set.
    globals().admobad_loading = 0;
    const std::string phase = event.text("phase");
    if (phase == "init" || phase == "loaded" || phase == "shown")
        platform::log_line("admob", phase);
    return true;
}

bool adrallylistener(const platform::Event& event) {
    // Just an error lifts the suspension here, whereas fuselistener lifts it on "shown" too.
    if (event.data.value("isError", false))
        globals().inmobisuspend = 0;
    platform::log_line("adrally", event.text("phase"));
    return true;
}

bool fuselistener(const platform::Event& event) {
    if (event.data.value("isError", false) || event.text("phase") == "shown")
        globals().inmobisuspend = 0;
    platform::log_line("fuse", event.text("phase"));
    return true;
}

void reset_banner_state() {
    WebBanner& b = web_banner();
    // The view is removed before the assignment below drops the pointer to it.
    if (b.view)
        b.view->removeSelf();
    b = WebBanner{};
    optional_managers() = OptionalManagers{};
}

} // namespace ads
