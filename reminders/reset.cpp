/*
 * The reminders' start state for tests (see reset.h).
 */
#include "reminders/reset.h"

#include "reminders/derir_manager.h"
#include "reminders/reminders.h"

namespace reminders {

void reset_for_tests() {
    reset_popups();
    reset_derirManager();
    reload_partner_settings();
}

} // namespace reminders
