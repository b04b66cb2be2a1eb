/*
 * Moon phase: which of eight moon pictures the month calendar shows on a day,
 * computed from the civil date alone (no place, time of day or time zone),
 * and a coarser phase number in eighths of a lunation.
 */
#pragma once

#include <string>

namespace core {

// The astronomers' continuous day count of a civil date (2451545 for
// 1 January 2000), Julian calendar before 15 October 1582 and Gregorian
// from that day on.
double moon_day_number(int year, int month, int day);

// The moon's age in days on that date, from 0 up to one lunation
// (29.53059 days).
double moon_age_days(int day, int month, int year);

// The picture for that date: "newmoon", "waxingcres", "firstmoon",
// "waxinggib", "fullmoon", "waninggib", "lastquarter" or "waningcres".
std::string moonAge(int day, int month, int year);

// The phase in eighths of a lunation with its fraction, above 0 and at most 8.
double moon_phase(int year, int month, int day);

} // namespace core
