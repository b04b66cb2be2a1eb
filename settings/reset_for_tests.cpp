/*
 * The start state of this folder's library for tests (see reset_for_tests.h).
 */
#include "settings/reset_for_tests.h"

#include "settings/themestate.h"

namespace settings {

void reset_for_tests() {
    theme_screens() = ThemeScreens{};
}

} // namespace settings
