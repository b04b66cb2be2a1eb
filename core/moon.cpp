/*
 * Moon phase from the civil date. All arithmetic is done in floating point
 * so that no year, however far off, can overflow an integer.
 */
#include "core/moon.h"

#include <cmath>

namespace core {

namespace {

constexpr double kLunation = 29.53059;
constexpr double kHalfLunation = 14.765295;

double fraction(double v) {
    return v - std::floor(v);
}

} // namespace

double moon_day_number(int year, int month, int day) {
    // Years count from March so that the leap day ends the year: January and
    // February belong to the year before.
    const double y = static_cast<double>(year) - std::floor((12.0 - month) / 10.0);
    double m = static_cast<double>(month) + 9;
    if (m >= 12)
        m -= 12;
    double j = std::floor(365.25 * (y + 4712)) + std::floor(30.6001 * m + 0.5) + day + 59;
    // The Gregorian correction applies from 15 October 1582 (day 2299161) on.
    if (j > 2299160)
        j -= std::floor(std::floor(y / 100 + 49) * 0.75) - 38;
    return j;
}

double moon_age_days(int day, int month, int year) {
    const double f = fraction((moon_day_number(year, month, day) + 4.867) / kLunation);
    return f < 0.5 ? f * kLunation + kHalfLunation : f * kLunation - kHalfLunation;
}

std::string moonAge(int day, int month, int year) {
    const double age = moon_age_days(day, month, year);
    if (age >= 29)
        return "newmoon";
    if (age > 23 && age < 29)
        return "waningcres";
    if (age > 22 && age < 23)
        return "lastquarter";
    if (age > 15 && age < 22)
        return "waninggib";
    if (age > 13 && age < 15)
        return "fullmoon";
    if (age > 8 && age < 13)
        return "waxinggib";
    if (age > 6 && age < 8)
        return "firstmoon";
    if (age > 1 && age < 6)
        return "waxingcres";
    return "newmoon";
}

double moon_phase(int year, int month, int day) {
    double y = year;
    double m = month;
    if (month < 3) {
        y -= 1;
        m += 12;
    }
    m += 1;
    const double x = (365.25 * y + 30.6 * m + day - 694039.09 - 2.45) / 29.53;
    double p = fraction(x) * 8 + 0.5;
    if (p > 8)
        p -= 8;
    return p;
}

} // namespace core
