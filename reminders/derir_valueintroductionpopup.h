/*
 * The introduction pop-up `derir-valueIntroductionPopup`: it presents the
 * intelligent reminders of the partner service once per device on the month
 * calendar; its Continue button leads to the sign-up scene
 * `derir-introduction`. The calendar shows it only while the partner layer
 * is live (never in this build) and hands it a callback that leaves the
 * calendar for the scene it names.
 */
#pragma once

#include "platform/display/display.h"

#include <functional>
#include <string>

namespace reminders::derirValueIntroductionPopup {

using ContinueCallback = std::function<void(const std::string& scene)>;

// A given callback replaces the stored one; the pop-up's group (the open
// one when it is open already).
platform::GroupPtr show(ContinueCallback callback = {});
// Closes the pop-up; safe when it is closed.
void hide();
bool is_open();
// Closes the pop-up and forgets its callback (a new run of the app).
void reset();

// The pop-up's buttons take touches this long after it was built.
inline constexpr double k_buttons_after_ms = 200;

} // namespace reminders::derirValueIntroductionPopup
