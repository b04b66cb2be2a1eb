/*
 * The day screens' start state for tests (see reset.h).
 */
#include "day/reset.h"

#include "day/day.h"
#include "day/storagepermissionchecker.h"

namespace day {

void reset_for_tests() {
    reset_handover();
    storagePermissionChecker::reset();
}

} // namespace day
