/*
 * Case folding of ASCII letters, for the texts the app compares without
 * regard to case: URL schemes and header names, language tags, key words
 * of server answers. Letters outside ASCII are left as they are; a text
 * shown to the user needs a Unicode case mapping instead.
 */
#pragma once

#include <string>
#include <string_view>

namespace platform {

inline std::string ascii_lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

} // namespace platform
