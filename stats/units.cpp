/*
 * Number forms of the statistics (see units.h).
 */
#include "stats/units.h"

#include "core/dates.h"
#include "core/text.h"

#include <cmath>
#include <cstdio>

namespace stats {

// Turns stored numbers into display text. The two formatters, one with fixed decimals and one with
// the shortest form, answer "0" for NaN and infinity. The Celsius and kilogram conversions pass
// their result through the first, while the stone split works on whole pounds and feeds the chart
// text.
std::string fixed_decimals(double value, int decimals) {
    if (!std::isfinite(value))
        return "0";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
    std::string text = buf;
    // "-0.00": a negative value that rounds to zero is written without its sign.
    if (text.size() > 1 && text[0] == '-' && text.find_first_not_of("0.", 1) == std::string::npos)
        text.erase(0, 1);
    return text;
}

std::string shortest_number(double value) {
    if (!std::isfinite(value))
        return "0";
    // Whole numbers, the common case, need no formatting.
    if (value == std::floor(value) && std::fabs(value) < 1e14)
        return std::to_string(static_cast<long long>(value));
    char buf[64];
    // The g form drops trailing zeros by itself; from 1e14 upwards it switches to an exponent.
    std::snprintf(buf, sizeof buf, "%.14g", value);
    std::string text = buf;
    if (text == "-0")
        text = "0";
    return text;
}

std::string fahrenheit_to_celsius(double fahrenheit) {
    return fixed_decimals((fahrenheit - 32) * 5 / 9, 2);
}

std::string pounds_to_kilogram(double pounds) {
    return fixed_decimals(pounds * 0.45359237, 1);
}

Stone pounds_to_stone(double pounds) {
    if (!std::isfinite(pounds))
        return {};
    const auto whole = static_cast<long long>(std::floor(pounds));
    // Taking the remainder off first makes the division exact: 147.8 gives 147, remainder 7, and
    // (147 - 7) / 14 = 10 stones.
    const long long rest = core::floor_mod(whole, 14);
    return {(whole - rest) / 14, rest};
}

std::string stone_chart_text(double pounds) {
    const Stone s = pounds_to_stone(pounds);
    return core::numbersToLang(s.stones) + "," + core::numbersToLang(s.pounds);
}

} // namespace stats
