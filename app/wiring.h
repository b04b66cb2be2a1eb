/*
 * Fills the shell's service table and the core library's link to the shell
 * with the modules of this build.
 */
#pragma once

namespace app {

void install_services();

} // namespace app
