/*
 * The registration pop-up `registrationPopup`, which the account client
 * shows after a successful registration: it asks the user to confirm the
 * address from the e-mail the community server sends, and offers automatic
 * backup to the app's server under the same address. A "Yes" asks for the
 * server-backup consent when it is not given yet and then switches the
 * automatic backup on (`saveBackupSettings`); "No" or a touch beside the
 * panel closes it.
 *
 * The pop-up lies on the stage above the scene manager's view, with the
 * shared touch blocker under it, so it stays over the calendar that the
 * sign-in screen changes to after a registration.
 */
#pragma once

#include "platform/display/display.h"

namespace community::registrationPopup {

// Opens the pop-up (the touch blocker only, when it is open) and returns its group.
platform::GroupPtr show();
void hide();
bool isOpen();
// The pop-up's panel and buttons, for tests and the driver.
platform::GroupPtr group();
platform::GroupPtr consent_button();
platform::GroupPtr refusal_button();

// Switches automatic backup to the app's server on for the community
// account's address: stores the address and a backup id, uploads a backup
// at once and, for a new address, asks the server to mail the id to it.
void saveBackupSettings();

} // namespace community::registrationPopup
