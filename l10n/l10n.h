/*
 * What the localisation hands the rest of the app at start-up: the weekday
 * and month names for the core library, the language operations that the
 * start function calls, and the language chooser and help-translate screens
 * under their scene names.
 */
#pragma once

namespace l10n {

// Installs everything above. Calling it again changes nothing.
void install();

} // namespace l10n
