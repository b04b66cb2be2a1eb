/*
 * `termsPopup`: the pop-up in which the user consents to the processing of
 * personal data. The text is the server configuration's consent record
 * `t_and_c`: a title, an introduction and one statement per entry with a
 * checkbox and its links; agree needs every box ticked. The version agreed
 * to is kept in "!tm_ver!", from which every ad and partner manager takes
 * its consent, so a newer version from the server brings the pop-up back.
 *
 * The month calendar shows it when the accepted version is below the
 * configured one; so does the configuration handler when a newer version
 * arrives after the calendar was shown. A refusal of a mandatory version
 * explains itself and keeps the pop-up; otherwise it closes the pop-up and
 * the next calendar asks again.
 *
 * Where the app records consents on the app's server (iOS with ad tracking
 * allowed), an agreement counts as given only once the server has taken
 * its record: until then, and after a failed record, "!tm_ver!" keeps the
 * version accepted before, and the calendar asks again next time.
 */
#pragma once

#include "platform/display/display.h"

namespace users {

class ConsentPanel;

namespace termsPopup {

// Shows the pop-up when its version is above the accepted one (debug
// builds show it whatever was accepted); nothing while it is shown.
void show();
// Closes the pop-up.
void hide();
bool isVisible();

// What tests and the composition root look at.
ConsentPanel* panel();
// The refusal message's OK button while the message shows, else null.
platform::GroupPtr refusal_ok();
// The version the pop-up shows.
double shown_version();
// Puts the module back to its start state (a new run, in tests).
void reset();

} // namespace termsPopup

} // namespace users
