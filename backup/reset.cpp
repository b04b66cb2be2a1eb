/*
 * The backup module's start state for tests (see reset.h).
 */
#include "backup/reset.h"

#include "backup/backup.h"

namespace backup {

void reset_for_tests() {
    wzbackup().reset();
    set_restore_observer({});
}

} // namespace backup
