/*
 * Registration of the two older calendars and their hooks (see legacy.h).
 */
#include "legacy/legacy.h"

#include "app/director.h"
#include "legacy/pelunv1.h"
#include "legacy/pelunv2.h"

namespace legacy {

LegacyHooks& hooks() {
    static LegacyHooks h;
    return h;
}

void install() {
    app::register_scene<PelunV1Scene>("pelunv1");
    app::register_scene<PelunV2Scene>("pelunv2");
}

} // namespace legacy
