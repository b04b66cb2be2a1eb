/*
 * The day entries: the day screen `pelun-chday` and the entry editors it
 * opens. install() registers their scenes with the app shell; the values
 * that outlive the screen which set them live in one plain struct reached
 * through handover().
 */
#pragma once

#include <optional>
#include <string>

namespace day {

// The values that must outlive the screen which set them. A value handed
// from one screen to the next travels in that screen's params instead (the
// pregnancy week, the symptom to rename, the intercourse entry to edit).
struct Handover {
    // Set by the period start, period end and intercourse rows; the
    // calendar's opening chain reads and clears it, maybe only after several
    // other screens.
    bool specialAdShow = false;
    // "period" or "pill" after such an entry while the matching reminder is
    // off; the calendar's follow-up pop-ups read and clear it, maybe only
    // after several other screens.
    std::string triggerDerirHook;
    // When the day list's position was last kept (seconds since the epoch);
    // nothing until the first row tap. Every later day screen, after any
    // number of other screens, reads it to decide whether to keep its
    // list's position.
    std::optional<double> myDayListScrollToTime;
};

Handover& handover();
// Puts the hand-over values back to their start values (a new run, in tests).
void reset_handover();

// Registers the day screen and the entry editors.
void install();

// Tells the user that what she entered was not stored: the database refused
// the write (a full disk, a diary that may only be read). The alert names
// what went wrong, as the transfer alerts do; the caller keeps what was
// entered on screen, so nothing seems saved that is not.
void tell_not_saved();

} // namespace day
