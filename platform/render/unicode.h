/*
 * Unicode case mapping for the app's texts. The engine's own upper-casing
 * works on bytes and leaves every letter outside ASCII as it is; labels in
 * Cyrillic, Greek, Armenian or with accents need the Unicode mapping, which
 * GLib (under Pango) provides.
 */
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The UTF-8 text in upper case by the Unicode rules ("ß" becomes "SS").
// Bytes that are not valid UTF-8 are left as they are.
std::string upper_case(std::string_view utf8);

} // namespace platform
