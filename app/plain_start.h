/*
 * A plain start screen in place of the app, for trying the backends and for
 * the tests of the platform's driver and window: the environment variable
 * PELUN_START=plain selects it.
 */
#pragma once

#include "platform/backends/launch.h"

namespace app {

void show_plain_start_screen(const platform::LaunchOptions& options);

} // namespace app
