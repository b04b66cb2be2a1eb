/*
 * Preference defaults and mirrors. `setbasicprefs` writes the first-start
 * values, `loadbasicprefs` copies the active user's settings and a few
 * device-wide switches into the mirrors of `prefs()` and recomputes the cycle
 * parameters and the theme colours, and `resettempvars` clears the history
 * list's temporary filters.
 *
 * Two default sets exist side by side and differ on purpose: the values that
 * `setbasicprefs` writes and the defaults with which each reader asks for a
 * key that has no row (a user added later has no rows at all).
 */
#pragma once

#include <string>

namespace core {

// False when the database refused one of the first-start values.
[[nodiscard]] bool setbasicprefs();
void loadbasicprefs();
void resettempvars();

// A new anonymous installation id (random, in the usual 8-4-4-4-12 form).
std::string make_installation_id();

// The cycle length setting as the computations may use it: a text that is
// not a number gives the default 28, and a length below one day (a damaged or
// restored "0"), which no prediction could divide by, gives 1. Every other
// stored length is used as it is.
int cyclelength_setting(const std::string& text);

} // namespace core
