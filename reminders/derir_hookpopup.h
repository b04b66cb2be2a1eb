/*
 * The reminder offer pop-up `derirHookPopup`: right after an entry that
 * shows a reminder would help (a period start or end while the period
 * reminder is off, the pill while the pill reminder is off), the month
 * calendar offers that reminder. Accepting switches the reminder kind on
 * for the active user and opens the reminder settings; a switch "Ask me
 * later" turned off stops the offer of that type for good.
 *
 * The offer belongs to the partner reminder service: it is shown only while
 * the partner layer is live, so in this build `show` returns at once.
 */
#pragma once

#include "platform/display/display.h"

#include <string>

namespace reminders::derirHookPopup {

// type: "pill", "period" or "ovulation". The pop-up's group when it is
// shown or open already, nothing when it is not shown.
platform::GroupPtr show(const std::string& type);
// Closes the pop-up; safe when it is closed.
void hide();

bool is_open();
// The type of the last show.
const std::string& offer_type();
// The device-wide key that holds whether a type is offered again.
std::string ask_again_key(const std::string& type);

} // namespace reminders::derirHookPopup
