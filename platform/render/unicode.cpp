/*
 * Unicode case mapping through GLib (see unicode.h).
 */
#include "platform/render/unicode.h"

#include <glib.h>

#include <memory>

namespace platform {

std::string upper_case(std::string_view utf8) {
    if (!g_utf8_validate(utf8.data(), static_cast<gssize>(utf8.size()), nullptr)) {
        // Not UTF-8: only the ASCII letters change, as a byte-wise mapping would.
        std::string out(utf8);
        for (char& c : out)
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
        return out;
    }
    std::unique_ptr<gchar, decltype(&g_free)> upper(
        g_utf8_strup(utf8.data(), static_cast<gssize>(utf8.size())), g_free);
    return upper ? std::string(upper.get()) : std::string(utf8);
}

} // namespace platform
