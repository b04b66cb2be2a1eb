/*
 * What comes over the month calendar when it is built: the consent pop-up
 * when the accepted terms are outdated; otherwise, outside the theme preview
 * and theme screenshot builds, one run of the full-screen decision
 * `do_fullscreenad`: the server's full-screen information page, an
 * interstitial ad, the special interstitial after a period or intercourse
 * entry, or else the first due follow-up pop-up of `showOtherAlerts`
 * (location permission, partner-service introduction or reminder offer,
 * automatic-backup offer, e-mail sign-up). At most one of them per build.
 *
 * The calendar hands the chain a way to run something later that ends with
 * the calendar (its own timers): a decision whose delay ends after the
 * calendar was left or rebuilt never runs.
 *
 * `inmobisuspend` (an interstitial is in front) keeps the calendar's suspend
 * from running the exit work and its resume from applying the passcode rule.
 * So that an interstitial that was asked for but never came to the front
 * cannot leave those skipped, the chain holds the flag only while one may
 * really be in front: it is cleared when the ad was not ready (the manager
 * shows it later on its own), when the ad closes or fails to show, and when
 * the ad network has not confirmed the showing within a few seconds.
 */
#pragma once

#include <functional>
#include <string>

namespace calendar {

// The pop-ups of other subsystems that the chain shows (and the older
// calendars with it). The calendar declares them as one interface; the
// composition root implements it and installs it before the start-up runs.
class OpeningPopups {
  public:
    virtual ~OpeningPopups() = default;
    // `termsPopup.show()`: the consent pop-up.
    virtual void termsPopup_show() = 0;
    // `emailPopup.show()`: the e-mail sign-up; it decides itself whether it is due.
    virtual void emailPopup_show() = 0;
    // `derirHookPopup.show(kind)`: the partner reminder offer ("period" or "pill").
    virtual void derirHookPopup_show(const std::string& kind) = 0;
    // `derir-valueIntroductionPopup.show(callback)`: the partner-service
    // introduction; the callback leaves the calendar for a scene.
    virtual void derirIntroductionPopup_show(std::function<void(const std::string& scene)> leave) = 0;
    // `derirManager.tagEngagement(name, value)`.
    virtual void tagEngagement(const std::string& name, const std::string& value) = 0;
};

void set_opening_popups(OpeningPopups* popups);
// The installed pop-ups; throws std::logic_error("calendar: no opening pop-ups installed") when none are.
OpeningPopups& opening_popups();

namespace opening {

// Runs fn after ms unless the calendar that asked is gone by then.
using Later = std::function<void(double ms, std::function<void()> fn)>;

// Event codes of the full-screen counter.
inline constexpr int k_interstitial_due = 99;
inline constexpr int k_interstitial_shown = 19;
inline constexpr const char* k_counter_path = "/!extras/pelun_fullscreencount.php";
// How long the ad network may take to confirm that an interstitial shows.
inline constexpr double k_show_confirm_ms = 3000;

// The opening decision of one calendar build (after the button bar).
void opening_decision(const Later& later);
// The full-screen decision; stops when the current scene is not `pelun`.
void do_fullscreenad(const Later& later);
// The follow-up chain.
void showOtherAlerts(const Later& later);

// True when the full-screen information page of the server configuration
// is due: an address, a version above 0 and a newer one than last shown.
bool fullscreen_info_due();
// The address of the counter report for an event code at that time.
std::string counter_url(int code, double now);
// Sends the counter report when the ad configuration asks for it.
void report_fullscreen(int code);

// Forgets the chain's pending location start (a new run, in tests).
void reset();

} // namespace opening

} // namespace calendar
