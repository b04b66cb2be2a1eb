/*
 * The e-mail pop-up `emailPopup`: asks for an e-mail address for the app's
 * newsletter and, with a switch in the same pop-up, offers to use that
 * address for the automatic backup to the app's server. One pop-up for the
 * whole app, drawn over whatever scene is current above the shared touch
 * blocker.
 *
 * The calendar calls show(false) as the last of its start-up offers; the
 * due rule here decides from the server's ad configuration
 * (`emailRequestDays`, `emailRequestDaysInterval`) and the last offer
 * ("!askedem!", "!askedemt!") whether it opens. show(true) opens it anyway.
 *
 * The pop-up only undoes what it set up itself: a hide while it is closed
 * (a late subscription answer after a cancel, say) leaves the touch blocker
 * and the open-pop-up flag to whoever holds them now.
 */
#pragma once

#include "platform/display/display.h"
#include "platform/native/textfield.h"

#include <string>

namespace backup::screens::emailPopup {

enum class Force { no, yes };

void show(Force force = Force::no);
void hide();

// The pop-up's controls, as a touch that ends on them runs them.
void switch_pressed();
void ok_pressed();
void cancel_pressed();

// What the tests look at.
bool is_open();
bool switch_on();
platform::native::TextFieldPtr email_field();
platform::GroupPtr view();
// Forgets the module state, as at the start of a run (the switch goes off).
void reset();

} // namespace backup::screens::emailPopup
