/*
 * The two older month calendars `pelunv1` and `pelunv2`, reached only
 * through news links of the live calendar, and what they need of
 * subsystems that are wired in from the composition root.
 */
#pragma once

#include <functional>
#include <string>

namespace legacy {

struct LegacyHooks {
    // `loginManager.getUserID()`: the signed-in community user id, "" when
    // nobody is signed in (the community button then opens the sign-in).
    std::function<std::string()> getUserID;
    // `statlistsearchdoit` of the history list: the calendars set it to 0
    // when they are built, so the list does not rerun its note search.
    std::function<void(int)> set_statlistsearchdoit;
    // `androidpemail` of the partner e-mail screen: 1 when it is opened
    // from a calendar on Android.
    std::function<void(int)> set_androidpemail;
};

LegacyHooks& hooks();

// Registers the two scenes.
void install();

} // namespace legacy
