/*
 * The settings: the settings hub `pelun-prefs` and the option screens it
 * opens (general switches, hidden features, cycle and period length, luteal
 * phase, first weekday, units, reset and the hidden test ad string), and the
 * themes: the theme list, the colour parts and colour picker of the
 * individual theme, the theme upload and the theme gallery.
 * install() registers their scenes with the app shell; the rows of the hub
 * that lead to screens of other parts of the app open them by scene name.
 */
#pragma once

namespace settings {

void install();

} // namespace settings
