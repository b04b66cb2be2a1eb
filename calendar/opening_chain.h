/*
 * What comes over the month calendar when it opens, as far as the ad
 * subsystem's pop-ups go: the remote information page, once per version,
 * and the location-permission pop-up with its permission callback. The
 * consent check goes first (an outdated consent leaves the chain for the
 * consent pop-up), and the first build after a start or a resume decides
 * after the interstitial delay, exactly 3000 ms when the information page
 * is due; later builds decide at once.
 */
#pragma once

namespace calendar {

// Called at the end of every build of `pelun`. builtBefore: the calendar was
// built before since the last start or resume (`hasShownPelunScene` as it
// stood when the build began).
void opening_decision(bool builtBefore);

// The decision itself (a timer calls it); acts only while `pelun` is the
// current scene.
void do_fullscreenad();

// Forgets the pending location start (a new run, in tests).
void reset_opening_chain();

} // namespace calendar
