/*
 * Number forms of the statistics: temperatures are stored in degrees
 * Fahrenheit and weights in pounds, and shown in the user's unit; these
 * helpers turn a stored number into the text shown.
 */
#pragma once

#include <string>

namespace stats {

// A number with a fixed count of decimals ("37.00"); no minus sign on a
// value that rounds to zero.
std::string fixed_decimals(double value, int decimals);
// The shortest decimal form with at most 14 significant digits, without a
// trailing zero or point ("66.75", "104", "104.5").
std::string shortest_number(double value);

// (F - 32) x 5 / 9 with two decimals.
std::string fahrenheit_to_celsius(double fahrenheit);
// pounds x 0.45359237 with one decimal.
std::string pounds_to_kilogram(double pounds);

// The whole pounds (fraction dropped) as stones of 14 pounds and the pounds
// left over.
struct Stone {
    long long stones = 0;
    long long pounds = 0;
};
Stone pounds_to_stone(double pounds);
// The chart's form: stones, a comma and the pounds, digits in the user's
// language, no unit ("10,7").
std::string stone_chart_text(double pounds);

} // namespace stats
