/*
 * The full-screen ad dispatchers of the older calendars (see fullscreen.h).
 * The networks that no module of this build provides (RevMob, AdRally,
 * Fuse Powered, TapIt, the AppLovin plug-in and web view, and every call
 * of the engine's older ads library) are stamped and reported as their
 * rows say, and show nothing.
 */
#include "legacy/fullscreen.h"

#include "ads/ad_manager.h"
#include "ads/admob_manager.h"
#include "ads/globals.h"
#include "ads/sdk_managers.h"
#include "app/director.h"
#include "app/scene.h"
#include "app/state.h"
#include "calendar/opening.h"
#include "core/dates.h"
#include "core/db.h"
#include "core/keys.h"
#include "core/scenes.h"
#include "core/services.h"
#include "core/state.h"
#include "core/text.h"
#include "core/value.h"
#include "l10n/languages.h"
#include "platform/display/display.h"
#include "platform/native/native.h"
#include "platform/net/http.h"
#include "platform/runtime/runtime.h"
#include <map>

#include <cmath>

namespace legacy::fullscreen {

namespace {

// The value is read as text for user 0, and the fallback applies whenever that text does not
// convert to a number.
double pref_number(const char* key, double fallback) {
    return core::to_number(core::db_getvaluepref(0, key, "")).value_or(fallback);
}

// Whole seconds only: 1700000000.9 is stored as "1700000000", so an elapsed time computed from the
// stored text can be up to a second too long.
std::string epoch_text(double t) {
    return core::number_text(static_cast<long long>(std::floor(t)));
}

// Both calendars write this one time, and interstitial_due and gift_available measure from it, so
// an ad in one calendar also delays the other's.
void stamp(double now) {
    core::bookkeeping(core::db_insertpref(0, core::keys::ri, epoch_text(now)));
}

// The interval in minutes; test-ads mode makes it 0.3 minutes.
double interval_minutes() {
    ads::AdGlobals& g = ads::globals();
    // This overwrites the shared setting, not just the result, so later readers of the globals see
    // 0.3 too. The wait is then 18 seconds.
    if (app::state().testads)
        g.interstitial = 0.3;
    return ads::as_number(g.interstitial).value_or(0);
}

// The setting may hold text or a number. As text, only "0" and the empty string count as zero
// here; any other type goes through as_number, and a value without a number counts as zero.
bool interval_is_zero() {
    const nlohmann::json& v = ads::globals().interstitial;
    if (v.is_string())
        return v.get<std::string>() == "0" || v.get<std::string>().empty();
    return ads::as_number(v).value_or(0) == 0;
}

std::string current_scene() {
    return app::director_loaded() ? app::director().getCurrScene() : std::string();
}

// Nothing came to the front: the next suspend and resume are real ones.
void nothing_shown() {
    // Takes back the 1 that both dispatchers set before they pick a network, so each branch that
    // puts no ad in front has to call this.
    app::state().inmobisuspend = 0;
}

} // namespace

// The server counter and the analytics event are independent of each other, and a simulator sends
// neither. The first variant logs to analytics whenever the service exists, the second only when
// the setting allows it.
void report_fullscreenad(int code, Variant variant) {
    const app::RunState& s = app::state();
    if (s.isSimulator)
        return;
    // The counter goes over the scheme of the app's server like every
    // other request of the app; the answer means nothing to it.
    if (ads::globals().sendapplovinreport == "1")
        platform::network::request(calendar::opening::counter_url(code, core::now_seconds()), "GET",
                                   [](const platform::Event&) {});
    const bool analytics = variant == Variant::first || ads::settings().sendGoogleAnalyticsForAds;
    if (auto* ga = core::services().googleAnalytics; ga && analytics)
        ga->logEvent({{"category", "Advert"},
                      {"label", "interstitial"},
                      {"action", code == k_due ? "total" : "request"},
                      {"value", code}});
}

// The comparison is strict: with an interval of 5 minutes and a stamp at 1000, 1300 is not yet due
// and 1301 is. A missing stamp reads as 0, so the first ad is due at once. An interval of zero
// turns the ads off outside test mode.
bool interstitial_due(double now) {
    const double minutes = interval_minutes();
    if (interval_is_zero() && !app::state().testads)
        return false;
    const double elapsed = now - pref_number(core::keys::ri, 0);
    return minutes * 60 < elapsed && now - app::state().appstarttimestamp > 0;
}

// Works in two stages: the premium row is run through to its end, then either Appodeal or the code
// in intadtype decides. Branches that do not stamp leave the ad due, so the next call tries again.
void do_fullscreenad_v1(const LeaveFor& leave_for) {
    if (current_scene() != core::scenes::pelunv1)
        return;
    app::RunState& s = app::state();
    const double now = core::now_seconds();
    if (!interstitial_due(now))
        return;
    report_fullscreenad(k_due, Variant::first);
    s.inmobisuspend = 1;
    // Premium networks are only stepped over: this calendar has none of
    // its own. The row's end gives no name and starts the row again.
    if (ads::adManager::getNextInterstitialNetwork()) {
        // Nothing has been stamped yet, so the nested call still finds the ad due and asks for the
        // next name. The recursion ends when the row gives none.
        do_fullscreenad_v1(leave_for);
        return;
    }
    ads::adManager::resetInterstitialCount();
    // With Appodeal in use the code in intadtype is never consulted, even when no ad has loaded;
    // do_fullscreenad_v2 goes on to the code in that case.
    if (ads::settings().usingAppoDeal) {
        if (ads::appodealManager().hasLoaded("interstitial")) {
            stamp(now);
            report_fullscreenad(14, Variant::first);
            ads::appodealManager().show("interstitial");
        } else {
            nothing_shown();
        }
        return;
    }
    ads::AdGlobals& g = ads::globals();
    const std::string code = g.intadtype;
    // For the ads that are scenes of the app. The stamp and report are made even without a
    // leave_for callback, and inmobisuspend stays 1.
    auto page = [&](const char* scene, double ms, int report) {
        stamp(now);
        report_fullscreenad(report, Variant::first);
        if (leave_for)
            leave_for(scene, ms);
    };
    if (code == "0" || code == "3") {
        stamp(now);
        g.applovin_close = code == "0";
        report_fullscreenad(1, Variant::first);
        nothing_shown();
    } else if (code == "1" || code == "2") {
        stamp(now);
        nothing_shown();
    } else if (code == "4") {
        // The Vungle listener would stamp "!ri!" when its ad ends.
        nothing_shown();
    } else if (code == "5") {
        stamp(now);
        report_fullscreenad(11, Variant::first);
        nothing_shown();
    } else if (code == "6") {
        stamp(now);
        report_fullscreenad(2, Variant::first);
        nothing_shown();
    } else if (code == "7") {
        page(core::scenes::fullscreenad, 150, 3);
    } else if (code == "8") {
        page(core::scenes::applovin_full, 300, 4);
    } else if (code == "9") {
        page(core::scenes::adphp_full, 300, 5);
    } else if (code == "10" || code == "11" || code == "12" || code == "14" || code == "15") {
        // The map needs an entry for every code in the condition above, because at() throws for a
        // missing one.
        static const std::map<std::string, int> reports{
            {"10", 6}, {"11", 6}, {"12", 7}, {"14", 9}, {"15", 10}};
        stamp(now);
        report_fullscreenad(reports.at(code), Variant::first);
        nothing_shown();
    } else if (code == "13") {
        stamp(now);
        ads::EngineAdsManager& engine = ads::engineAdsManager();
        // Readiness is read before show(), so the test below judges the state the engine was in
        // when asked. The stamp and the report are made either way.
        const bool ready = engine.ready();
        engine.show();
        report_fullscreenad(8, Variant::first);
        if (!ready)
            nothing_shown();
    } else {
        nothing_shown();
    }
}

// Looks again every 50 ms while a scene change is running. With tries = 3 it checks at about 0,
// 50, 100 and 150 ms, and at the last check it goes ahead even if the change is still running. The
// before callback runs once, directly ahead of the scene change, and may be empty.
void open_when_idle(const std::string& scene, std::function<void()> before, int tries) {
    if (app::director().changing() && tries > 0) {
        platform::Runtime::get().perform_with_delay(
            50, [scene, before = std::move(before), tries](const platform::Event&) {
                open_when_idle(scene, before, tries - 1);
            });
        return;
    }
    if (before)
        before();
    app::director().changeScene(scene);
}

void showThemeNotice() {
    if (!core::globals().derirUIAvailable)
        return;
    const std::string user = core::prefs().actuserid;
    // Kept per user, unlike the ad times, which are stored for user 0. Any value other than "0"
    // means the notice was already given.
    if (core::db_getvaluepref(user, core::keys::sNTA, "0") != "0")
        return;
    // Saved before the alert appears. If saving fails the user is told and still sees the notice,
    // which will then come again on a later call.
    if (!core::db_insertpref(user, core::keys::sNTA, "1"))
        core::tell_not_saved();
    std::string message = l10n::lg("lg_derir_theme_alert");
    // An empty text or the bare key counts as a missing translation, and the English wording is
    // used instead.
    if (message.empty() || message == "lg_derir_theme_alert")
        message = "Welcome to the new Pelun X theme. If you prefer your old theme you can change back in "
                  "settings.";
    platform::native::showAlert(l10n::lg("lg_p_calthemes"), message, {l10n::lg("lg_ok")},
                                [](const platform::Event&) { return true; });
}

// Unlike the first dispatcher, this one can really show a premium network, and it uses the time
// between two interstitials for a native ad or the theme notice.
void do_fullscreenad_v2(const LeaveFor& leave_for) {
    if (current_scene() != core::scenes::pelun)
        return;
    app::RunState& s = app::state();
    ads::AdGlobals& g = ads::globals();
    const double now = core::now_seconds();
    // In debug mode a stamp that lies in the future is moved back to the interval plus one second,
    // which makes the ad due now: for 5 minutes, 301 seconds ago. The elapsed time must therefore
    // be computed after this.
    if (s.isDebug && now - pref_number(core::keys::ri, 0) < 0)
        core::bookkeeping(
            core::db_insertpref(0, core::keys::ri, epoch_text(now - interval_minutes() * 60 - 1)));
    const double elapsed = now - pref_number(core::keys::ri, 0);
    // Setting natad to "1" along with the stamp allows one native ad in the coming interval;
    // showing it sets the flag back to "0".
    auto stamp2 = [&] {
        stamp(now);
        core::bookkeeping(core::db_insertpref(0, core::keys::natad, "1"));
    };
    if (!interstitial_due(now)) {
        const double minutes = interval_minutes();
        // The two settings are percentages of the interval. For 10 minutes with 40 and 60, the
        // native ad may appear after more than 240 and less than 360 seconds.
        const double low = minutes * 60 * g.premBannerMin / 100, high = minutes * 60 * g.premBannerMax / 100;
        if (minutes > 0 && g.premBannerMin > 0 && g.premBannerMax > 0 &&
            pref_number(core::keys::natad, 1) > 0 && elapsed > low && elapsed < high &&
            ads::vungleManager().hasLoaded("native", 1)) {
            core::bookkeeping(core::db_insertpref(0, core::keys::natad, "0"));
            ads::vungleManager().showNative();
        } else {
            showThemeNotice();
        }
        return;
    }
    report_fullscreenad(k_due, Variant::second);
    s.inmobisuspend = 1;
    const std::optional<std::string> next = ads::adManager::getNextInterstitialNetwork();
    if (next) {
        if (*next == "vungle" && ads::vungleManager().hasLoaded("interstitial", 1)) {
            platform::Display::setFocus(nullptr);
            ads::adManager::resetInterstitialCount();
            ads::vungleManager().showInterstitial(1);
            s.inmobisuspend = 1;
            stamp2();
            report_fullscreenad(15, Variant::second);
            return;
        }
        if (*next == "vungle" && s.isSimulator) {
            app::console("vungle interstitial not loaded (simulator)");
            ads::adManager::resetInterstitialCount();
            stamp2();
            nothing_shown();
            return;
        }
        // Reached for any other network, or for Vungle without a loaded ad on a device. Nothing is
        // stamped, so the nested call moves on along the row.
        do_fullscreenad_v2(leave_for);
        return;
    }
    ads::adManager::resetInterstitialCount();
    if (ads::settings().usingAppoDeal && ads::appodealManager().hasLoaded("interstitial")) {
        stamp2();
        report_fullscreenad(14, Variant::second);
        ads::appodealManager().show("interstitial");
        return;
    }
    const std::string code = g.intadtype;
    if (code == "5") {
        g.admobad_loading = 1;
        ads::AdmobManager& admob = ads::admobManager();
        if (admob.isLoaded("interstitial")) {
            platform::Display::setFocus(nullptr);
            // Clears a request left by an earlier call that found no ad loaded, so that the
            // manager does not show one by itself later.
            admob.setShowInterstitialOnLoad(false);
            stamp2();
            admob.showInterstitial();
            report_fullscreenad(11, Variant::second);
        } else {
            // The manager shows the ad itself once it has loaded.
            admob.setShowInterstitialOnLoad(true);
            g.admobad_loading = 0;
            nothing_shown();
        }
    } else if (code == "7" || code == "9") {
        stamp2();
        report_fullscreenad(code == "7" ? 3 : 5, Variant::second);
        if (leave_for)
            leave_for(code == "7" ? core::scenes::fullscreenad : core::scenes::adphp_full,
                      code == "7" ? 150 : 300);
    } else if (code == "13") {
        stamp2();
        ads::EngineAdsManager& engine = ads::engineAdsManager();
        const bool ready = engine.ready();
        engine.show();
        report_fullscreenad(8, Variant::second);
        if (!ready)
            nothing_shown();
    } else if (code == "1" || code == "2" || code == "6" || code == "10" || code == "11" || code == "12" ||
               code == "15") {
        // Codes "1" and "2" are stamped but have no report number, hence find() instead of at().
        static const std::map<std::string, int> reports{
            {"6", 2}, {"10", 6}, {"11", 6}, {"12", 7}, {"15", 10}};
        stamp2();
        if (auto it = reports.find(code); it != reports.end())
            report_fullscreenad(it->second, Variant::second);
        nothing_shown();
    } else {
        if (code == "8")
            app::console("applovin page not offered by this calendar");
        // Without a stamp the interstitial stays due, so the next call goes through the row again.
        nothing_shown();
    }
}

// Decides whether the gift can be offered: the reward must be active and loaded, and on a normal
// run two waiting times must also have passed. Debug mode skips the waits, and the second variant
// on a simulator asks only whether the manager is active.
bool gift_available(Variant variant) {
    const app::RunState& s = app::state();
    ads::KiipManager& kiip = ads::kiipManager();
    auto reward_ready = [&] { return kiip.isActive() && kiip.isLoaded("giftButton"); };
    // No rewards manager is started in this build, so none is "registered".
    if (variant == Variant::second && s.isSimulator)
        return kiip.isActive();
    if (s.isDebug)
        return reward_ready();
    const double minutes = ads::text_number(ads::globals().freeapps).value_or(0);
    if (ads::globals().freeapps == "0")
        return false;
    const double now = core::now_seconds();
    // The limits differ at the edge. With freeapps at 10, exactly 600 seconds since the time under
    // re is enough, while exactly 60 seconds since the last interstitial stamp is still too soon.
    if (now - pref_number(core::keys::re, 0) < minutes * 60 || now - pref_number(core::keys::ri, 0) <= 60)
        return false;
    return reward_ready();
}

} // namespace legacy::fullscreen
