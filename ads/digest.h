/*
 * Hexadecimal digests (SHA-1, SHA-256, MD5) of a text, in lower case, and
 * the URL encoding that the ad clients use for query values.
 */
#pragma once

#include <string>

namespace ads {

enum class Digest { sha1, sha256, md5 };

std::string hex_digest(Digest kind, const std::string& text);

// Each line feed becomes carriage return and line feed; every byte that is
// neither a letter, a digit nor a space becomes "%" and two upper-case
// hexadecimal digits; each space becomes "+".
std::string ad_url_encode(const std::string& text);

} // namespace ads
