/*
 * The Base64 codec (see base64.h).
 */
#include "core/base64.h"

#include <array>
#include <cstdint>

namespace core {

namespace {

// Converts bytes to Base64 text and back, three bytes against four characters at a time. Both
// directions rest on this one alphabet: encoding indexes it by 6-bit value, and decoding looks
// characters up in a reverse table built from it at compile time, so the two always agree. Each
// group passes through a 24-bit integer whose highest bits hold the first byte or character.
constexpr std::string_view k_alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The 6-bit value of each byte, or -1 for a byte outside the alphabet.
constexpr std::array<int, 256> make_values() {
    std::array<int, 256> values{};
    for (int& v : values)
        v = -1;
    for (std::size_t i = 0; i < k_alphabet.size(); ++i)
        values[static_cast<unsigned char>(k_alphabet[i])] = static_cast<int>(i);
    return values;
}
constexpr std::array<int, 256> k_values = make_values();

} // namespace

std::string base64_encode(std::string_view bytes) {
    std::string out;
    // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t n = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << 16 |
                                static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8 |
                                static_cast<unsigned char>(bytes[i + 2]);
        out += k_alphabet[n >> 18 & 63];
        out += k_alphabet[n >> 12 & 63];
        out += k_alphabet[n >> 6 & 63];
        out += k_alphabet[n & 63];
    }
    // One or two bytes may be left over, and the missing ones count as zero bits. The single byte
    // "A" (0x41) gives the values 16 and 16, hence "QQ==".
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        std::uint32_t n = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << 16;
        if (rest == 2)
            n |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
        out += k_alphabet[n >> 18 & 63];
        out += k_alphabet[n >> 12 & 63];
        out += rest == 2 ? k_alphabet[n >> 6 & 63] : '=';
        out += '=';
    }
    return out;
}

std::optional<std::string> base64_decode(std::string_view text) {
    if (text.size() % 4 != 0)
        return std::nullopt;
    // Empty text passes the length check and decodes to an empty string, which differs from the
    // nullopt of a rejected text.
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        int v[4];
        int padding = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = text[i + k];
            // An "=" anywhere else falls through to the table, where it has the value -1, and is
            // rejected there.
            if (c == '=' && last && k >= 2) {
                v[k] = 0;
                ++padding;
                continue;
            }
            // Padding only at the very end, and nothing after it.
            if (padding > 0)
                return std::nullopt;
            // Without the cast, a byte from 0x80 up would be a negative index where char is
            // signed.
            v[k] = k_values[static_cast<unsigned char>(c)];
            if (v[k] < 0)
                return std::nullopt;
        }
        // For "QR==" n is 0x411000; its low 16 bits are 0x1000, so the check below refuses it,
        // while "QQ==" passes.
        const std::uint32_t n = static_cast<std::uint32_t>(v[0]) << 18 |
                                static_cast<std::uint32_t>(v[1]) << 12 |
                                static_cast<std::uint32_t>(v[2]) << 6 | static_cast<std::uint32_t>(v[3]);
        // The bits that padding leaves over must be zero, or two texts
        // would decode to the same bytes.
        if ((padding == 1 && (n & 0xff) != 0) || (padding == 2 && (n & 0xffff) != 0))
            return std::nullopt;
        out += static_cast<char>(n >> 16 & 0xff);
        if (padding < 2)
            out += static_cast<char>(n >> 8 & 0xff);
        if (padding < 1)
            out += static_cast<char>(n & 0xff);
    }
    return out;
}

} // namespace core
