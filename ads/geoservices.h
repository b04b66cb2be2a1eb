/*
 * `initialiseGeoServices`: starts the location-data partners for users
 * outside the European country list once the app can obtain the device's
 * position. It asks the app's server for the partner switch list `logPlug`,
 * keeps the last good answer in "logPlug.json" (`remotePluginManager`) and
 * starts X-Mode when its switch for the device's platform is on; the other
 * switches start nothing.
 */
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace ads {

inline constexpr const char* k_logplug_file = "logPlug.json";

void initialiseGeoServices(bool hasLocation);

namespace remotePluginManager {
// Writes the text unchanged; nothing for an empty text.
void save(const std::string& text);
// The decoded record; an empty object when the file is not a JSON object;
// the empty text when the file is missing.
nlohmann::json load();
} // namespace remotePluginManager

// Whether a switch value counts as on: a number, or a numeric text, above 0.
bool partner_switch_on(const nlohmann::json& value);

} // namespace ads
