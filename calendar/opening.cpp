/*
 * The calendar's opening chain (see opening.h).
 */
#include "calendar/opening.h"

#include "ads/geoservices.h"
#include "ads/globals.h"
#include "ads/ironsource_manager.h"
#include "ads/popups.h"
#include "app/config.h"
#include "app/director.h"
#include "app/scene.h"
#include "app/startup.h"
#include "app/state.h"
#include "community/calendar_news.h"
#include "core/dates.h"
#include "core/db.h"
#include "core/keys.h"
#include "core/partner_reminders.h"
#include "core/scenes.h"
#include "core/state.h"
#include "core/value.h"
#include "day/day.h"
#include "l10n/languages.h"
#include "platform/device/permissions.h"
#include "platform/device/profile.h"
#include "platform/display/display.h"
#include "platform/native/native.h"
#include "platform/net/http.h"
#include "platform/runtime/runtime.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>

namespace calendar {

using namespace platform;

namespace {
// Picks what comes over the calendar after a build. opening_decision checks the accepted terms and
// then calls do_fullscreenad, at once or after a delay; that takes the information page, one of
// two interstitials, or showOtherAlerts with its follow-up pop-ups. Times and "already seen" marks
// are stored as preferences under id 0, so the waits between showings outlast a restart, while the
// pending location start, its listener and the interstitial number live in variables here. Steps
// passed to Later end with the calendar; steps put on the Runtime carry on after it is left.
OpeningPopups* g_popups = nullptr;
}

// Keeps the bare pointer without taking ownership, so the object must outlive the calls of
// opening_popups(). Passing null uninstalls it, and that function throws again.
void set_opening_popups(OpeningPopups* popups) {
    g_popups = popups;
}

OpeningPopups& opening_popups() {
    if (!g_popups)
        throw std::logic_error("calendar: no opening pop-ups installed");
    return *g_popups;
}

namespace opening {

namespace {

// The pending location start after the user allowed location, and the
// listener that waits for the first location event.
std::optional<TimerId> g_gps_timer;
// 0 means that no listener is waiting; the location handler tests for it too.
ListenerId g_location_listener = 0;

// Each interstitial the chain asks for gets a number; the answers of the
// ad network and the confirmation timer act only for the latest one.
int g_interstitial_ask = 0;

void crumb(const std::string& text) {
    app::breadcrumb(text);
}

double pref_number(const std::string& key, double fallback) {
    return ads::text_number(core::db_getvaluepref(0, key, "")).value_or(fallback);
}

// Rounds down to whole seconds: 1000.9 is stored as 1000, so a time written now does not read back
// as lying in the future.
std::string epoch_text(double seconds) {
    return core::number_text(static_cast<long long>(std::floor(seconds)));
}

// Both flags are texts and only "0" is off, so the "2" that the calendar sets after capturing the
// screenshot still counts as on.
bool in_preview_or_screenshot() {
    const app::RunState& s = app::state();
    return s.showpreview != "0" || s.dothemescreenshot != "0";
}

// The current scene, when it is the calendar; null otherwise.
bool calendar_is_current() {
    // director_loaded() is asked first so that director() is not reached before there is one.
    return app::director_loaded() && app::director().getCurrScene() == core::scenes::pelun;
}

// Removes the calendar and changes to a scene, as the calendar's own
// buttons do.
void leave_for(const std::string& scene) {
    // Only the calendar is torn down here. When another scene has taken its place by the time a
    // callback arrives, just the scene change is made.
    if (calendar_is_current())
        if (auto* current = dynamic_cast<app::Scene*>(app::director().current_module()))
            current->removeall();
    app::director().changeScene(scene);
}

// The interstitial the chain asked for is no longer in front, or never was.
void interstitial_gone(int ask) {
    if (ask == g_interstitial_ask)
        app::state().inmobisuspend = 0;
}

// Shows the loaded interstitial and follows its events: the flag goes when
// the ad closes or fails, or when the network does not confirm the showing.
void show_interstitial_at_once() {
    // Both callbacks below keep this number by value. If ask 4 times out after ask 5 has begun, 4
    // no longer equals the counter and the flag that now belongs to ask 5 stays set.
    const int ask = ++g_interstitial_ask;
    // Shared ownership, because the event callback and the timer both run after this function has
    // returned.
    auto confirmed = std::make_shared<bool>(false);
    auto on_event = [ask, confirmed](const nlohmann::json& event) {
        // The manager hands every later event of the network to this
        // callback, the banner's too.
        if (event.value("type", "interstitial") != "interstitial")
            return;
        const std::string phase = event.value("phase", "");
        const bool error = event.value("isError", false) == true;
        // A success event that carries an error is no confirmation: it falls through to the next
        // branch and clears the flag.
        if (phase == "adShowSucceeded" && !error)
            *confirmed = true;
        else if (error || phase == "adClosed" || phase == "showFail")
            interstitial_gone(ask);
    };
    Display::setFocus(nullptr);
    ads::IronSourceManager& manager = ads::ironSourceManager();
    // Withdraws the request to show on load that an earlier pass may have left when no ad was
    // ready.
    manager.setShowInterstitialOnLoad(false);
    manager.show("interstitial", on_event);
    // Runs on the Runtime and not through Later, so the flag is also cleared when the calendar has
    // been left meanwhile. After a confirmed showing the timer does nothing, and the closing or
    // error event clears the flag.
    Runtime::get().perform_with_delay(k_show_confirm_ms, [ask, confirmed](const Event&) {
        if (!*confirmed)
            interstitial_gone(ask);
    });
}

// Compares minutes with elapsed seconds, strictly: for 30 minutes, 1800 s is not enough and 1801 s
// is. A value that holds no number is never passed, so no ad becomes due from it.
bool interstitial_passed(const nlohmann::json& minutes, double elapsed) {
    const auto m = ads::as_number(minutes);
    return m && *m * 60 < elapsed;
}

// Matches the text "0" alone. Null gives false, so a caller that must rule out null tests for it
// separately.
bool is_text_zero(const nlohmann::json& value) {
    return value.is_string() && value.get<std::string>() == "0";
}

// Doubles the stored wait in days with each showing: an unset value counts as 14 and becomes 28,
// then 56, 112 and 224, and 448 is cut to 365. It is written before the delay, so the longer wait
// holds even if the calendar goes before the pop-up appears.
void location_popup(const Later& later) {
    const double wait = std::min(pref_number(core::keys::locint, 14) * 2, 365.0);
    core::bookkeeping(
        core::db_insertpref(0, core::keys::locint, core::number_text(static_cast<long long>(wait))));
    later(250, [] {
        ads::AdGlobals& g = ads::globals();
        const std::string kind = g.shouldShowLocationPopup.value_or("");
        // The request is copied and cleared before a pop-up opens, so one request leads to one
        // showing. A kind other than "1" or "2" shows nothing.
        g.shouldShowLocationPopup.reset();
        if (kind == "1") {
            ads::locationRequestPopup::show(1, [](bool accepted) {
                if (!accepted) {
                    ads::initialiseGeoServices(false);
                    return;
                }
                Runtime& rt = Runtime::get();
                if (g_gps_timer)
                    rt.cancel_timer(*g_gps_timer);
                // Starts the geo services when no location event arrives within 500 ms; an event
                // that comes sooner cancels this timer and starts them itself.
                g_gps_timer = rt.perform_with_delay(500, [](const Event&) {
                    g_gps_timer.reset();
                    ads::initialiseGeoServices(true);
                });
                // Stays true until the first location event, whose handler below sets it back.
                ads::globals().suspendedByPermissionRequest = true;
                if (g_location_listener)
                    remove_location_listener(g_location_listener);
                // Listening starts the location service, which makes the
                // system ask for the permission.
                g_location_listener = add_location_listener([](const Event& e) {
                    if (!g_location_listener)
                        return false;
                    Runtime& r = Runtime::get();
                    if (g_gps_timer) {
                        r.cancel_timer(*g_gps_timer);
                        g_gps_timer.reset();
                    }
                    ads::globals().suspendedByPermissionRequest = false;
                    ads::initialiseGeoServices(true);
                    if (e.data.contains("errorCode") && e.number("errorCode") == 1)
                        ads::locationRequestPopup::show(2);
                    // Clearing the variable at once makes the handler ignore further events, while
                    // the removal itself waits 10 ms so that it does not happen inside the
                    // listener's own call. The timer needs the copied id because the variable is
                    // already 0 by then.
                    const ListenerId id = g_location_listener;
                    g_location_listener = 0;
                    r.perform_with_delay(10, [id](const Event&) { remove_location_listener(id); });
                    return false;
                });
            });
        } else if (kind == "2") {
            ads::locationRequestPopup::show(2);
        }
    });
}

} // namespace

// With version 3 configured, a stored 2 makes the page due and a stored 3 does not. The address is
// checked last, so the log line appears only for a page that would otherwise be shown.
bool fullscreen_info_due() {
    const app::PlxConfig& c = app::plxconfig();
    if (c.fullscreenInfoURL.empty() || c.fullscreenInfoVersion <= 0 ||
        pref_number(core::keys::fsInfoVer, 0) >= c.fullscreenInfoVersion)
        return false;
    // The address comes from the server: only a web page is shown.
    if (!community::news::is_web_page(c.fullscreenInfoURL)) {
        core::core_log("information page ignored (not a web page): " + c.fullscreenInfoURL);
        return false;
    }
    return true;
}

// Android is tested first, so `whatdevice` matters only elsewhere. Code 99 at time 1000.7 on an
// iPad gives a=1000, fs=99 and wp=2.
std::string counter_url(int code, double now) {
    std::string wp = "3";
    if (platform::is_android())
        wp = "1";
    else if (app::state().whatdevice == "iPad")
        wp = "2";
    return network::server_base_url() + k_counter_path + "?a=" + epoch_text(now) +
           "&fs=" + std::to_string(code) + "&av=" + app::state().appversion + "&wp=" + wp;
}

void report_fullscreen(int code) {
    if (ads::globals().sendapplovinreport != "1" || app::state().isSimulator)
        return;
    // The answer means nothing to the app; a failure is ignored.
    network::request(counter_url(code, core::now_seconds()), "GET", [](const Event&) {});
}

// Outdated terms end the pass, and nothing else of the chain runs. The calendar sets
// `hasShownPelunScene` only after this call, so its first build takes the delayed branch; setting
// it earlier would remove the delay.
void opening_decision(const Later& later) {
    const app::PlxConfig& config = app::plxconfig();
    if (pref_number(core::keys::tm_ver, 0) < config.t_and_c.version) {
        opening_popups().termsPopup_show();
    } else if (!in_preview_or_screenshot()) {
        if (app::state().hasShownPelunScene) {
            do_fullscreenad(later);
        } else {
            const double delay = fullscreen_info_due()
                                     ? 3000
                                     : ads::as_number(ads::globals().interstitial_delay).value_or(3000);
            // The lambda copies `later`, since the caller's object may be gone when the delay
            // ends.
            later(delay, [later] { do_fullscreenad(later); });
        }
    }
    // Reached on every path, also when the terms pop-up or a preview held the decision back.
    if (app::state().usingIronSource)
        ads::ironSourceManager().startTimer();
}

// Takes the first branch that applies. An interstitial that is due but not loaded still uses up
// the pass, so the follow-up alerts then wait for a later one.
void do_fullscreenad(const Later& later) {
    crumb("plx DOFSD");
    if (!calendar_is_current())
        return;
    app::RunState& s = app::state();
    ads::AdGlobals& g = ads::globals();
    const double now = core::now_seconds();

    // A stored time in the future (the clock was set back) makes the
    // interstitial due at once.
    auto elapsed_since = [&](const char* key, const nlohmann::json& minutes) {
        double elapsed = now - pref_number(key, 0);
        if (elapsed < 0) {
            const double m = ads::as_number(minutes).value_or(0);
            // The extra second satisfies the strict comparison in interstitial_passed. With 30
            // minutes, now = 10000 and a stored 12000, elapsed is -2000; 8199 is written and
            // elapsed becomes 1801, just above the limit of 1800.
            core::bookkeeping(core::db_insertpref(0, key, epoch_text(now - m * 60 - 1)));
            elapsed = now - pref_number(key, 0);
        }
        return elapsed;
    };
    // Both times are worked out before any branch is chosen, so a stored future time is corrected
    // even when something else is shown.
    const double since_ri = elapsed_since(core::keys::ri, g.interstitial);
    const double since_ri2 = elapsed_since(core::keys::ri2, g.interstitial2);
    // Test ads use 0.3 minutes, which is 18 seconds, in place of the configured interval.
    const nlohmann::json interstitial = s.testads ? nlohmann::json(0.3) : g.interstitial;
    const bool started_a_second_ago = now - s.appstarttimestamp >= 1;
    day::Handover& handover = day::handover();

    if (fullscreen_info_due()) {
        crumb("plx DOFSD FSINFO");
        ads::fullscreenInfoAd::showAd();
        // While this is set, neither interstitial branch below can be chosen.
        s.shownFullscreenInfoThisSession = true;
        core::bookkeeping(core::db_insertpref(0, core::keys::fsInfoVer,
                                              core::number_text(app::plxconfig().fullscreenInfoVersion)));
    } else if (!is_text_zero(interstitial) && interstitial_passed(interstitial, since_ri) &&
               started_a_second_ago && !s.shownFullscreenInfoThisSession) {
        // Sent before asking whether an ad is loaded, so this report can occur without the one for
        // a shown interstitial.
        report_fullscreen(k_interstitial_due);
        // Set before the ad is shown, so that a failure reported during the call can still clear
        // it.
        s.inmobisuspend = 1;
        crumb("plx DOFSD IM1");
        ads::IronSourceManager& manager = ads::ironSourceManager();
        if (manager.hasLoaded("interstitial")) {
            show_interstitial_at_once();
            // Stored only when a loaded ad was handed over; otherwise the old time stays and the
            // interstitial remains due on the next pass.
            core::bookkeeping(core::db_insertpref(0, core::keys::ri, epoch_text(now)));
            core::bookkeeping(core::db_insertpref(0, core::keys::natad, "1"));
            report_fullscreen(k_interstitial_shown);
        } else {
            // Nothing is in front now; the manager shows the ad on its own
            // once it is ready, whatever scene is then shown.
            manager.setShowInterstitialOnLoad(true);
            ++g_interstitial_ask;
            s.inmobisuspend = 0;
        }
    } else if (handover.specialAdShow && !g.interstitial2.is_null() && !is_text_zero(g.interstitial2) &&
               interstitial_passed(g.interstitial2, since_ri2) && started_a_second_ago &&
               !s.shownFullscreenInfoThisSession) {
        // Used up before the ad is known to be loaded, so setting the flag once gives one attempt
        // at most.
        handover.specialAdShow = false;
        crumb("plx DOFSD IM2");
        ads::IronSourceManager& manager = ads::ironSourceManager();
        if (manager.hasLoaded("interstitial")) {
            // The special interstitial leaves `inmobisuspend` as it is.
            Display::setFocus(nullptr);
            manager.setShowInterstitialOnLoad(false);
            manager.show2();
            core::bookkeeping(core::db_insertpref(0, core::keys::ri2, epoch_text(now)));
            core::bookkeeping(core::db_insertpref(0, core::keys::natad, "1"));
            report_fullscreen(k_interstitial_shown);
        } else {
            manager.setShowInterstitialOnLoadSpecial(true);
        }
    } else {
        crumb("plx DOFSD SHOWOTHER");
        showOtherAlerts(later);
    }
}

void showOtherAlerts(const Later& later) {
    crumb("plx SHOWOTHER");
    core::PartnerReminders& derir = core::derirManager();
    std::string intro_seen = core::db_getvaluepref(0, core::keys::derirIntro, "0");
    // Someone logged in to the partner service counts as having seen the introduction. The mark is
    // stored, so it still holds after a logout.
    if (derir.getIsLive() && derir.isLoggedIn()) {
        intro_seen = "1";
        core::bookkeeping(core::db_insertpref(0, core::keys::derirIntro, "1"));
    }

    ads::AdGlobals& g = ads::globals();
    // Drops the location request everywhere but on Android, so the chain goes on to the next
    // alert.
    if (!platform::is_android())
        g.shouldShowLocationPopup.reset();
    const double shown_at = pref_number(core::keys::locdt, 0);
    const double interval = ads::text_number(core::db_getvaluepref(0, core::keys::locint, ""))
                                .value_or(ads::globals().locationRequestInterval);
    // The interval is in days: 14 days are 1209600 seconds after the last showing. A stored time
    // of 0 means never shown and lets the request through.
    if (shown_at > 0 && core::now_seconds() < shown_at + interval * 86400)
        g.shouldShowLocationPopup.reset();

    day::Handover& handover = day::handover();
    if (g.shouldShowLocationPopup) {
        location_popup(later);
    } else if (intro_seen == "0" && derir.getIsLive()) {
        // The introduction is marked as seen only when the two seconds are over and the calendar
        // is still in front, so leaving early does not use it up.
        later(2000, [] {
            if (!calendar_is_current())
                return;
            core::bookkeeping(core::db_insertpref(0, core::keys::derirIntro, "1"));
            opening_popups().derirIntroductionPopup_show([](const std::string& scene) { leave_for(scene); });
        });
    } else if (!handover.triggerDerirHook.empty()) {
        opening_popups().derirHookPopup_show(handover.triggerDerirHook);
        // Cleared after the call, because the pop-up receives the kind by reference.
        handover.triggerDerirHook.clear();
    } else if (core::db_getvaluepref(0, core::keys::abwarn, "0") == "0" &&
               !core::db_getvaluepref(0, core::keys::pelbem, "").empty() &&
               core::prefs().autobackup_pelun == 0) {
        // Marked before the question is asked, so the offer is not repeated whatever the answer
        // is.
        core::bookkeeping(core::db_insertpref(0, core::keys::abwarn, "1"));
        opening_popups().tagEngagement("autobackupsync", "attempt");
        using l10n::lg;
        // The calendar's own question: it goes when the calendar is left,
        // so that its answer never leads from another screen (the lock
        // screen above all) to the backup settings.
        if (auto* calendar = dynamic_cast<app::Scene*>(app::director().module(core::scenes::pelun)))
            calendar->ask(lg("lg_warning"), lg("lg_review_autobackup"),
                          {lg("lg_d_remtookpilli"), lg("lg_pw_no")}, [](const Event& e) {
                              // Index 1 is the first of the two labels; any other answer leaves
                              // the calendar as it is.
                              if (e.text("action") == "clicked" && e.number("index") == 1) {
                                  opening_popups().tagEngagement("autobackupsync", "success");
                                  leave_for(core::scenes::backup_setsync);
                              }
                          });
    } else {
        opening_popups().emailPopup_show();
    }
}

// Raising the number at the end makes answers still due from an earlier interstitial stale, so
// they no longer touch `inmobisuspend`.
void reset() {
    Runtime& rt = Runtime::get();
    if (g_gps_timer)
        rt.cancel_timer(*g_gps_timer);
    g_gps_timer.reset();
    if (g_location_listener)
        remove_location_listener(g_location_listener);
    g_location_listener = 0;
    ++g_interstitial_ask;
}

} // namespace opening

} // namespace calendar
