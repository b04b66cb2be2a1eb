/*
 * The host of the backup screens and the values the screens hand each
 * other (see screens.h).
 */
#include "backup/screens/screens.h"

#include <stdexcept>

namespace backup::screens {

namespace {
ScreensHost* g_host = nullptr;
}

void set_host(ScreensHost* host) {
    g_host = host;
}

ScreensHost& host() {
    if (!g_host)
        throw std::logic_error("backup screens: no host installed");
    return *g_host;
}

} // namespace backup::screens
