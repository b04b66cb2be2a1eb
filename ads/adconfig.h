/*
 * The ad configuration record: 29 fields separated by "*" with which the
 * app's server steers ads, a few pop-ups and the splash time. This module
 * owns the record's layout and its two default sets, the cache file
 * "netData.json" (`netDataManager`), the choice of the full-screen interval
 * from a schedule by days since installation, and the three ways the record
 * reaches the globals of globals.h: the cached copy at start, a server
 * answer, and the cached copy again after a failed request.
 */
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace ads {

inline constexpr const char* k_netdata_file = "netData.json";

namespace netDataManager {
// Writes "netData.json" as a JSON array holding the text; nothing for an empty text.
void save(const std::string& text);
// The stored text; "" when the file is missing or not an array whose first element is a text.
std::string load();
} // namespace netDataManager

// The interval a schedule field chooses for the given days since
// installation: the text "0" (no full-screen ads) or hours x 60 as a
// number; nothing when the field is not JSON, the days are negative or no
// row governs.
std::optional<nlohmann::json> choose_schedule_row(const std::string& field, std::optional<double> days);

// Applies the cached record at start (and keeps it for apply_cache_again).
void apply_cache_at_start();
// Applies a server answer; false, and nothing changed or cached, when it is
// not a valid record (fields 1 to 5 present and numeric).
bool apply_answer(const std::string& text);
// Applies the record read at start once more (the request failed).
void apply_cache_again();

// Whether a full-screen ad is due: `interstitial` is not "0" and more than
// interstitial x 60 seconds passed since `!ri!`, or the same for
// `interstitial2` and `!ri2!`, or a debug build.
bool interstitial_due();

} // namespace ads
