/*
 * The passcode rule, the country check and the connectivity answer: when the
 * lock screen must come first, whether the device's country lies in the
 * European Union or one of its associated territories, and whether the app
 * may send a request at all.
 */
#pragma once

#include <string>

namespace core {

// True when a passcode "!pw!" is set and either the app has not been
// suspended in this run or it was away for at least 60 seconds (5 in the
// simulator). The scene name is accepted and not used.
bool shouldShowPasswordScreen(const std::string& sceneName = "");

// True when the first two characters of the locale's country code ("00"
// when there is none) name a country of the European Union, one of its
// outermost regions, overseas countries and territories, or one of the
// associated territories; always false in a debug build.
bool isFromEU();

// Always true: each request reports its own network error.
bool hasInternet();

} // namespace core
