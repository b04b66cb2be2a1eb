/*
 * The two older month calendars `pelunv1` and `pelunv2`, reached only
 * through news links of the live calendar, and what they need of
 * subsystems that are wired in from the composition root.
 */
#pragma once

#include <string>

namespace legacy {

// What the two calendars ask of the layer above them; the composition root
// implements it and installs it at start, tests install a stub.
class LegacyHost {
  public:
    virtual ~LegacyHost() = default;
    // `loginManager.getUserID()`: the signed-in community user id, "" when
    // nobody is signed in (the community button then opens the sign-in).
    virtual std::string getUserID() = 0;
    // `statlistsearchdoit` of the history list: the calendars set it to 0
    // when they are built, so the list does not rerun its note search.
    virtual void set_statlistsearchdoit(int value) = 0;
};
void set_host(LegacyHost* host);
// The installed host; throws std::logic_error("legacy: no host installed") when none is.
LegacyHost& host();

// Registers the two scenes.
void install();

} // namespace legacy
