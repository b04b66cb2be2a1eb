/*
 * The installed shell host (see services.h).
 */
#include "app/services.h"

#include <stdexcept>

namespace app {

namespace {

ShellHost* g_host = nullptr;

} // namespace

void set_shell_host(ShellHost* host) {
    g_host = host;
}

ShellHost& shell_host() {
    if (!g_host)
        throw std::logic_error("app: no shell host installed");
    return *g_host;
}

} // namespace app
