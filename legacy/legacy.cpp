/*
 * Registration of the two older calendars and their host (see legacy.h).
 */
#include "legacy/legacy.h"

#include "app/director.h"
#include "core/scenes.h"
#include "legacy/pelunv1.h"
#include "legacy/pelunv2.h"

#include <stdexcept>

namespace legacy {

namespace {
LegacyHost* g_host = nullptr;
}

void set_host(LegacyHost* host) {
    g_host = host;
}

LegacyHost& host() {
    if (!g_host)
        throw std::logic_error("legacy: no host installed");
    return *g_host;
}

void install() {
    app::register_scene<PelunV1Scene>(core::scenes::pelunv1);
    app::register_scene<PelunV2Scene>(core::scenes::pelunv2);
}

} // namespace legacy
