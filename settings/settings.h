/*
 * The settings: the settings hub `pelun-prefs` and the option screens it
 * opens (general switches, hidden features, cycle and period length, luteal
 * phase, first weekday, units, reset and the hidden test ad string).
 * install() registers their scenes with the app shell; the rows of the hub
 * that lead to screens of other parts of the app open them by scene name.
 */
#pragma once

namespace settings {

void install();

} // namespace settings
