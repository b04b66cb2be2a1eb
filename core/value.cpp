/*
 * Number and text conversions shared by the core library.
 */
#include "core/value.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace core {

// Writes numbers as text and reads text back as numbers. Both directions use conversions that
// ignore the locale, so the decimal sign is a point on every device. Reading is stricter than
// writing: the words "nan" and "inf" that number_text can produce are refused by to_number.
std::string number_text(long long value) { return std::to_string(value); }

std::string number_text(double value)
{
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value > 0 ? "inf" : "-inf";
    // Below 1e15 the cast to long long is exact, so 5.0 gives "5" and -0.0 gives "0". Larger
    // values take the shortest form, such as "1e+15".
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        return std::to_string(static_cast<long long>(value));
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, res.ptr);
}

std::optional<double> to_number(std::string_view text)
{
    auto is_blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!text.empty() && is_blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && is_blank(text.back()))
        text.remove_suffix(1);
    if (text.empty())
        return std::nullopt;
    // Hexadecimal numbers are read as the engine reads them ("0x1A").
    std::string_view body = text;
    bool negative = false;
    if (!body.empty() && (body.front() == '-' || body.front() == '+')) {
        negative = body.front() == '-';
        body.remove_prefix(1);
    }
    // A bare "0x" is too short for this branch and fails in the decimal parse, which stops at the
    // x.
    if (body.size() > 2 && body[0] == '0' && (body[1] == 'x' || body[1] == 'X')) {
        unsigned long long v = 0;
        auto r = std::from_chars(body.data() + 2, body.data() + body.size(), v, 16);
        if (r.ec != std::errc() || r.ptr != body.data() + body.size())
            return std::nullopt;
        return negative ? -static_cast<double>(v) : static_cast<double>(v);
    }
    // Only decimal digits make a number: no "inf" or "nan" words.
    if (body.empty() || !((body.front() >= '0' && body.front() <= '9') || body.front() == '.'))
        return std::nullopt;
    // from_chars accepts a minus but no plus.
    if (text.front() == '+')
        text.remove_prefix(1);
    double v = 0;
    auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    // Leftover characters refuse the whole text, so "12a" is not read as 12.
    if (r.ec != std::errc() || r.ptr != text.data() + text.size())
        return std::nullopt;
    return v;
}

} // namespace core
