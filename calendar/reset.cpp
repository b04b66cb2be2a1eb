/*
 * The month calendar's start state for tests (see reset.h).
 */
#include "calendar/reset.h"

#include "calendar/opening.h"

namespace calendar {

void reset_for_tests() {
    opening::reset();
    set_opening_popups(nullptr);
}

} // namespace calendar
