/*
 * The calendar's opening decision for the information page and the
 * location-permission pop-up.
 */
#include "calendar/opening_chain.h"

#include "ads/geoservices.h"
#include "ads/globals.h"
#include "ads/popups.h"
#include "app/config.h"
#include "app/director.h"
#include "app/startup.h"
#include "app/state.h"
#include "core/dates.h"
#include "core/db.h"
#include "platform/device/permissions.h"
#include "platform/device/profile.h"
#include "platform/runtime/runtime.h"

#include <algorithm>
#include <optional>

namespace calendar {

namespace {

using platform::Event;
using platform::Runtime;

// Chooses between the remote information page and the location pop-up when the calendar opens.
// opening_decision calls do_fullscreenad at once or by timer, and that shows the page or goes on
// through showOtherAlerts and location_popup to permission_callback. The timer and the listener of
// a pending location start sit in one shared state, because callbacks that run later must find and
// clear them; a listener id of 0 means that none is waiting.
struct ChainState {
    std::optional<platform::TimerId> GPSTimer;
    platform::ListenerId location_listener = 0;
};

ChainState& chain() {
    static ChainState s;
    return s;
}

double pref_number(const char* key, double fallback) {
    return ads::text_number(core::db_getvaluepref(0, key, "")).value_or(fallback);
}

bool info_page_due() {
    const app::PlxConfig& c = app::plxconfig();
    return ads::fullscreenInfoAd::due(c.fullscreenInfoURL, c.fullscreenInfoVersion);
}

// A second call cancels the pending timer first, so repeated acceptances within 500 ms lead to one
// start.
void start_geo_later() {
    ChainState& s = chain();
    if (s.GPSTimer)
        Runtime::get().cancel_timer(*s.GPSTimer);
    s.GPSTimer = Runtime::get().perform_with_delay(500, [](const Event&) {
        chain().GPSTimer.reset();
        ads::initialiseGeoServices(true);
    });
}

// Once accepted, the timer is the fallback for a location event that does not come. A listener
// still waiting from an earlier acceptance is kept and no second one is added.
void permission_callback(bool accepted) {
    if (!accepted) {
        ads::initialiseGeoServices(false);
        return;
    }
    start_geo_later();
    ads::globals().suspendedByPermissionRequest = true;
    ChainState& s = chain();
    if (s.location_listener)
        return;
    s.location_listener = platform::add_location_listener([](const Event& e) {
        ChainState& st = chain();
        if (!st.location_listener)
            return false;
        const platform::ListenerId id = st.location_listener;
        // Set to 0 before anything else happens, so later events are ignored during the 10 ms
        // until the listener is removed outside its own call.
        st.location_listener = 0;
        if (st.GPSTimer) {
            Runtime::get().cancel_timer(*st.GPSTimer);
            st.GPSTimer.reset();
        }
        ads::globals().suspendedByPermissionRequest = false;
        ads::initialiseGeoServices(true);
        if (e.data.contains("errorCode") && e.number("errorCode", 0) == 1)
            ads::locationRequestPopup::show(2);
        Runtime::get().perform_with_delay(10, [id](const Event&) { platform::remove_location_listener(id); });
        return false;
    });
}

void location_popup() {
    // The wait before the next showing doubles, up to a year, before this
    // one is shown.
    const double wait = std::min(365.0, pref_number("!locint!", 14) * 2);
    // An unset wait counts as 14 days and is stored as 28; a stored 200 would give 400 and is cut
    // to 365.
    core::db_insertpref(0, "!locint!", ads::number_text(wait));
    Runtime::get().perform_with_delay(250, [](const Event&) {
        std::optional<std::string>& ask = ads::globals().shouldShowLocationPopup;
        // `ask` refers to the global request, so its text is copied before the reset empties it.
        const std::string type = ask.value_or("");
        ask.reset();
        if (type == "1")
            ads::locationRequestPopup::show(1, permission_callback);
        else if (type == "2")
            ads::locationRequestPopup::show(2);
    });
}

void showOtherAlerts() {
    app::breadcrumb("plx SHOWOTHER");
    std::optional<std::string>& ask = ads::globals().shouldShowLocationPopup;
    if (!platform::is_android())
        ask.reset();
    const double locdt = pref_number("!locdt!", 0);
    const double locint = pref_number("!locint!", ads::globals().locationRequestInterval);
    // With a wait of 28 days and a pop-up shown yesterday, the request is dropped for another 27
    // days. Without a stored time the wait does not apply.
    if (locdt > 0 && core::now_seconds() < locdt + locint * 86400)
        ask.reset();
    if (ask)
        location_popup();
}

} // namespace

void do_fullscreenad() {
    app::breadcrumb("plx DOFSD");
    if (app::director().getCurrScene() != "pelun")
        return; // the calendar was left during the delay
    if (info_page_due()) {
        app::breadcrumb("plx DOFSD FSINFO");
        ads::fullscreenInfoAd::showAd();
        app::state().shownFullscreenInfoThisSession = true;
        // Stores the version just shown, so that info_page_due can tell it from a newer one.
        ads::fullscreenInfoAd::mark_shown(app::plxconfig().fullscreenInfoVersion);
        return;
    }
    app::breadcrumb("plx DOFSD SHOWOTHER");
    showOtherAlerts();
}

void opening_decision(bool builtBefore) {
    app::RunState& s = app::state();
    // A missing or unreadable value counts as 0, which is outdated for any terms version above 0.
    const double accepted = ads::text_number(core::db_getvaluepref(0, "!tm_ver!", "0")).value_or(0);
    if (accepted < app::plxconfig().t_and_c.version)
        return; // the consent pop-up comes instead
    if (s.showpreview != "0" || s.dothemescreenshot != "0")
        return;
    if (builtBefore) {
        do_fullscreenad();
        return;
    }
    double delay = ads::as_number(ads::globals().interstitial_delay).value_or(3000);
    if (info_page_due())
        delay = 3000;
    // This timer is not tied to the calendar and fires even after it was left, which is why
    // do_fullscreenad checks the current scene itself.
    Runtime::get().perform_with_delay(delay, [](const Event&) { do_fullscreenad(); });
}

// The timer and the listener are cancelled before the state is overwritten, since their ids would
// be lost with it.
void reset_opening_chain() {
    ChainState& s = chain();
    if (s.GPSTimer)
        Runtime::get().cancel_timer(*s.GPSTimer);
    if (s.location_listener)
        platform::remove_location_listener(s.location_listener);
    s = ChainState{};
}

} // namespace calendar
