/*
 * The statistics and charts: the history list with its filter and time
 * range, the cycle history and the temperature and weight charts.
 * install() registers their scenes with the app shell; the other screens
 * reach them only by these scene names.
 */
#pragma once

namespace stats {

// Registers `pelun-stat-list`, `pelun-stat-list-select`,
// `pelun-stat-list-time`, `pelun-stat-listcyclelength`, `pelun-stat-temp`
// and `pelun-stat-weight`.
void install();

} // namespace stats
