/*
 * Keeps the single shared record of analytics clients.
 */
#include "core/services.h"

namespace core {

// Built on first call; returned by reference, so installs persist.
Services& services() {
    static Services s;
    return s;
}

} // namespace core
