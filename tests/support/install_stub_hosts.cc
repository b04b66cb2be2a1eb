/*
 * Installs the tests' stand-ins for the shell's hosts, the core library's
 * link to the shell and the calendars' opening pop-ups when a test program
 * starts, before any test runs, as the program's main installs the
 * composition root's. It is linked into every test program on its own (not
 * through the support library, which would leave out a file that nothing
 * calls).
 */
#include "support/shell_stub.h"

namespace {

const bool g_installed = [] {
    testsupport::shell_stub().install();
    testsupport::config_stub().install();
    testsupport::shell_link_stub().install();
    testsupport::opening_popups_stub().install();
    return true;
}();

} // namespace
