/*
 * The full-screen advertising of the two older calendars: whether an
 * interstitial is due, the walk over the premium rotation, the fallback to
 * the network the ad configuration names, the stamps in "!ri!" and
 * "!natad!", the counter report of each attempt, and whether the gift
 * (reward) button may show.
 *
 * The first calendar dispatches while it is the current scene; the second
 * one only while the live calendar `pelun` is current, which in practice
 * means its delayed start after the user went on to the live calendar.
 *
 * `inmobisuspend` tells the suspend and resume handlers that an ad may
 * send the app to the background. Both calendars hold it only while an
 * ad may really be in front: a dispatch that shows nothing gives it back
 * at once, so the next resume still asks for the passcode.
 */
#pragma once

#include "legacy/look.h"

#include <functional>
#include <string>

namespace legacy::fullscreen {

// Event codes of the counter report.
inline constexpr int k_due = 99;

// `report_fullscreenad(code)`: the counter request to the app's server
// (over the server's own scheme) and, when asked, the analytics event.
void report_fullscreenad(int code, Variant variant);

// True when an interstitial is due now: an interval that is not "0" (0.3
// minutes in test-ads mode), passed since "!ri!", and a launch that lies
// in the past.
bool interstitial_due(double now);

// The dispatchers. leave_for(scene, ms) removes the screen in front and
// opens a full-screen scene after ms; the first calendar passes its own
// guarded way out.
using LeaveFor = std::function<void(const std::string& scene, double ms)>;
void do_fullscreenad_v1(const LeaveFor& leave_for);
void do_fullscreenad_v2(const LeaveFor& leave_for);

// Runs before() and opens scene once the scene manager is idle: a change
// asked for while another one still runs would be dropped, and a
// full-screen page may be due while the calendar itself is coming in.
void open_when_idle(const std::string& scene, std::function<void()> before, int tries = 40);

// The one-time notice about the flat look (second calendar).
void showThemeNotice();

// Whether the gift button may show.
bool gift_available(Variant variant);

} // namespace legacy::fullscreen
