/*
 * The Base64 codec (RFC 4648, standard alphabet, with "=" padding) of the
 * values that the app keeps encoded in its preferences. Decoding is strict:
 * a text with a character outside the alphabet, a wrong length or stray
 * padding is no Base64 text, so a damaged or foreign value is told apart
 * from an encoded one.
 */
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace core {

std::string base64_encode(std::string_view bytes);
// The bytes of a Base64 text; nothing when the text is not one.
std::optional<std::string> base64_decode(std::string_view text);

} // namespace core
