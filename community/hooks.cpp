/*
 * The host of the community screens (see hooks.h).
 */
#include "community/hooks.h"

#include <stdexcept>

namespace community {

namespace {
CommunityHost* g_host = nullptr;
}

void set_host(CommunityHost* host) {
    g_host = host;
}

CommunityHost& host() {
    if (!g_host)
        throw std::logic_error("community: no host installed");
    return *g_host;
}

} // namespace community
