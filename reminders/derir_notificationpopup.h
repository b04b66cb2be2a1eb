/*
 * The in-app reminder dialog `derirNotificationPopup`: it stands for a
 * reminder of the partner reminder service while the app is in front. The
 * service reports that one of its reminders fired, and the dialog names it
 * over whatever scene is current: for the pill "I took the pill", which
 * records the pill for today and leads to the month calendar, for period
 * and ovulation "Dismiss". Its second button and a touch outside it snooze
 * the reminder at the service; the back and menu keys only close it.
 *
 * It needs the partner layer live (in the simulator it opens without).
 */
#pragma once

#include "platform/display/display.h"

#include <string>

namespace reminders::derirNotificationPopup {

// type: "pill", "period" or "ovulation". The dialog's group when it is
// shown or open already (a second show keeps the first reminder), nothing
// when the partner layer is not live outside the simulator.
platform::GroupPtr show(const std::string& type);
// Closes the dialog; safe when it is closed.
void hide();

bool is_open();
// The open dialog's reminder type, "" while closed.
const std::string& open_type();
// The title of a reminder type as the dialog words it today.
std::string title_for(const std::string& type);

} // namespace reminders::derirNotificationPopup
