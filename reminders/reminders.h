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

// Closes every pop-up of the reminders and forgets what they keep between
// calls; a new run of the app starts with none.
void reset_popups();

} // namespace reminders
