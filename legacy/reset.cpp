/*
 * The start state of this folder's library for tests (see reset.h).
 */
#include "legacy/reset.h"

#include "legacy/legacy.h"

namespace legacy {

void reset_for_tests() {
    set_host(nullptr);
}

} // namespace legacy
