/*
 * Day keys and day counts. Every day in the app is named by a day key,
 * "YYYY-MM-DD" with zero-padded month and day, and every count of days is the
 * difference of two day keys taken from local noon to local noon, so that a
 * daylight-saving change of one hour never changes a whole-day result. Also
 * the small calendar helpers of the month grids and the splitter for texts
 * whose fields are separated by one character.
 */
#pragma once

#include "core/value.h"

#include <string>
#include <string_view>
#include <vector>

namespace core {

constexpr long long seconds_per_day = 86400;

// The day key of year, month and day (unchecked: day 45 gives "2014-01-45").
std::string date_to_string(int year, int month, int day);
std::string create_fdate(int year, int month, int day);

// "0" followed by n when n, read as a number, is below 10; otherwise n's text.
std::string makeprezero(const TextValue& n);

// Local 12:00 of the day key in seconds since the epoch; out-of-range days and
// months are normalised (2014-01-32 is 1 February). 0 for "" and for a key
// whose fixed positions do not hold numbers.
long long day_to_dayts(std::string_view key);

// Whole days from day `from` to day `to`: the difference of their local-noon
// times divided by 86400, rounded with halves upward; negative when `to` lies
// before `from`.
int day_difference(std::string_view from, std::string_view to);
// The same for two day timestamps.
int day_difference_ts(long long from_ts, long long to_ts);

// The full weekday name (0 Sunday .. 6 Saturday, as a number or as text) from
// the active language's "lg_wkdaysfull"; "" for any other value.
std::string getdayweek(const TextValue& wday);

// Days of the month (1 to 12) in the year; 0 for a month out of range.
int get_days_in_month(int month, int year);

// Empty cells before day 1 of a month grid whose rows start on `startwkday`,
// for the weekday "0" to "6" of the month's first day.
int blank_days(const TextValue& wday);

// The local offset from UTC in seconds, east positive, of standard time.
long get_timezone();

// The pieces of text between occurrences of the one-character separator, in
// order; the piece after the last separator is always appended.
std::vector<std::string> decodeCommunication(std::string_view text, std::string_view separator);

// The key of the day that lies `days` calendar days after the day key (before
// it for negative days); "" for a key that does not hold numbers.
std::string add_days(std::string_view key, long long days);

// The current time in seconds since the epoch (the app's clock).
double now_seconds();
// The day key of the local date of an instant.
std::string day_key_of(double epoch_seconds);
// The key of today from the globals tdyear, tdmonth and tdday.
std::string today_key();

// Rounds to the nearest whole number, halves upward.
long long round_half_up(double value);
// The remainder of a by m with the sign of the divisor (0 .. m-1 for m > 0).
long long floor_mod(long long a, long long m);

} // namespace core
