/*
 * Installs the tests' stand-in for the shell's host when a test program starts, before any
 * test runs, as the program's main installs the composition root's. It is
 * linked into every test program on its own (not through the support
 * library, which would leave out a file that nothing calls).
 */
#include "support/shell_stub.h"

namespace {

const bool g_installed = [] {
    testsupport::shell_stub().install();
    return true;
}();

} // namespace
