/*
 * Installs the tests' stand-in hosts when a test program starts, before any
 * test runs, as the program's main installs the composition root's. It is
 * linked into every test program on its own (not through the support
 * library, which would leave out a file that nothing calls).
 */
#include "support/stub_hosts.h"

namespace {

const bool g_installed = [] {
    testsupport::install_stub_hosts();
    return true;
}();

} // namespace
