/*
 * The passcode rule, the country check and the connectivity answer: when the
 * lock screen must come first, whether the device's country lies in the
 * European Union or one of its associated territories, and whether the app
 * may send a request at all.
 */
#pragma once

#include <optional>
#include <string>

namespace core {

// True when a passcode "!pw!" is set and either the app has not been
// suspended in this run or it was away for at least 60 seconds (5 in the
// simulator). The scene name is accepted and not used. It reads the time of
// the last suspend and the simulator switch through the shell's link.
bool shouldShowPasswordScreen(const std::string& sceneName = "");

// The same rule on the values it reads: `suspendTime` is the epoch time of
// the last suspend in this run (nothing before the first), `isSimulator` the
// simulator switch. The time away counts whole seconds, as the phone's clock
// does: the seconds of now and of the suspend, not the rounded difference.
// The app shell asks this with its own run-time state.
bool shouldShowPasswordScreen(std::optional<double> suspendTime, bool isSimulator);

// True when the first two characters of the locale's country code ("00"
// when there is none) name a country of the European Union, one of its
// outermost regions, overseas countries and territories, or one of the
// associated territories; always false in a debug build.
bool isFromEU();

// Always true: each request reports its own network error.
bool hasInternet();

} // namespace core
