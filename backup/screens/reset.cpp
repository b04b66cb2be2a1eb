/*
 * The backup screens' start state for tests (see reset.h).
 */
#include "backup/screens/reset.h"

#include "backup/screens/dropbox_module.h"
#include "backup/screens/email_popup.h"
#include "backup/screens/screens.h"

namespace backup::screens {

void reset_for_tests() {
    set_host(nullptr);
    emailPopup::reset();
    reset_dropbox_globals();
}

} // namespace backup::screens
