/*
 * The reminders subsystem: the reminder settings and their pickers, the
 * contraceptive ring schedule, the older list-based reminder screens, and
 * the partner reminder service layer with its sign-up, offer pop-up and
 * in-app reminder dialog.
 */
#pragma once

namespace reminders {

// Registers the scenes under their names and makes the partner layer the
// core library's. Calling it again changes nothing.
void install();

} // namespace reminders
