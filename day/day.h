/*
 * The day entries: the day screen `pelun-chday` and the entry editors it
 * opens. install() registers their scenes with the app shell; the values
 * that the day screen hands to the calendar and the intercourse editor live
 * in one plain struct reached through handover().
 */
#pragma once

#include <optional>
#include <string>

namespace day {

// Values the day screen hands to other screens through the app's globals.
struct Handover {
    // Set by the period start, period end and intercourse rows; the
    // calendar's opening chain reads and clears it.
    bool specialAdShow = false;
    // "period" or "pill" after such an entry while the matching reminder is
    // off; the calendar's follow-up pop-ups read and clear it.
    std::string triggerDerirHook;
    // 1 while the entry that the intercourse editor was opened on was just
    // created empty.
    int new_multisex = 0;
    // When the day list's position was last kept (seconds since the epoch);
    // nothing until the first row tap.
    std::optional<double> myDayListScrollToTime;
    // The pregnancy week of the shown day, from 1 on; the day screen sets it
    // when it adds the pregnancy-week row, and the pregnancy-week page reads it.
    int pregweek = 1;
    // The symptom that the rename screen renames: its shown name and id.
    std::string symptdummywert;
    int symptdummyid = 0;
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
