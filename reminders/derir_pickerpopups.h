/*
 * The two small pop-ups of the reminder settings: the time picker
 * `derir-timePickerPopup`, which sets the one reminder time "!nft!", and
 * the badge picker `derir-badgePickerPopup`, which sets the badge kind
 * "!bg!" of the app icon. Both share one frame (a panel with a close cross
 * and an OK button over the app's dimming) and differ in their wheels and
 * in what OK stores. Neither plans the reminders: the reminder settings do
 * when they are left, and the re-planning mark covers a suspend.
 *
 * Under the flat modern theme the wheels are the UI kit's wheel pickers;
 * under the other themes the platform's picker wheel, the time with a third
 * column holding the word for hours.
 */
#pragma once

#include <functional>
#include <string>

namespace reminders {

namespace derirTimePickerPopup {
// Opens the time picker; callback runs, without arguments, after OK.
void show(std::function<void()> callback = {});
void hide();
bool is_open();
// The selected hour and minute (entry index less one), and the wheels
// turned to them, for tests and the driver's taps.
int hour();
int minute();
void choose(int hour, int minute);
// OK, as its button does.
void ok();
} // namespace derirTimePickerPopup

namespace derirBadgePickerPopup {
// Opens the badge picker for the pregnancy flag (1 pregnant, 0 not);
// callback runs, without arguments, after OK.
void show(int isPregnant, std::function<void()> callback = {});
void hide();
bool is_open();
// The selected entry (1-based) and the wheel turned to one.
int entry();
void choose(int entry);
void ok();
// The entry that the wheel starts on for a stored badge kind.
int start_entry(const std::string& stored, int isPregnant);
} // namespace derirBadgePickerPopup

// Closes both pickers and forgets their callbacks (a new run of the app).
void reset_pickers();

} // namespace reminders
