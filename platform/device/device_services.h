/*
 * Start of the device services for a run: registers their driver commands
 * (`location LAT LON`, `location denied`, `photo FILE`, `photo cancel`,
 * `print notifications`) and opens the notification plan of the documents
 * folder, so that notifications that fell due while the app was closed are
 * known and planned ones are delivered on the runtime's clock. The app's
 * start-up calls it once the folders and the clock are set; calling it again
 * is harmless.
 */
#pragma once

namespace platform {

void install_device_services();

} // namespace platform
