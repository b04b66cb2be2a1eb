/*
 * The real and the virtual clock, and local dates and times through the C
 * library, so that the time zone in TZ and its daylight saving rules apply.
 */
#include "platform/runtime/clock.h"

#include <cmath>
#include <cstdio>
#include <ctime>

namespace platform {

// Supplies elapsed and calendar time and converts between epoch seconds and local date fields.
// Elapsed time runs on the steady clock from construction, so changing the system time does not
// move it, while epoch time follows the system clock. local_time and format_time turn an instant
// into local fields or text; parse_local_datetime checks its text first and then goes the other
// way through make_time.
RealClock::RealClock() : m_start(std::chrono::steady_clock::now()) {}

double RealClock::now_ms() const {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - m_start).count();
}

double RealClock::epoch_seconds() const {
    auto since = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration<double>(since).count();
}

VirtualClock::VirtualClock(double start_epoch_seconds) : m_start_epoch(start_epoch_seconds) {}

LocalTime local_time(double epoch_seconds) {
    // Rounds down so that instants before the epoch fall in the right second: -0.5 becomes -1,
    // where a plain cast would give 0.
    std::time_t t = static_cast<std::time_t>(std::floor(epoch_seconds));
    std::tm tm{};
    LocalTime out;
    // On failure the caller gets LocalTime's defaults, 1 January 1970 at midnight.
    if (!localtime_r(&t, &tm))
        return out;
    out.year = tm.tm_year + 1900;
    out.month = tm.tm_mon + 1;
    out.day = tm.tm_mday;
    out.hour = tm.tm_hour;
    out.min = tm.tm_min;
    out.sec = tm.tm_sec;
    out.wday = tm.tm_wday + 1;
    out.yday = tm.tm_yday + 1;
    out.isdst = tm.tm_isdst > 0 ? 1 : 0;
    return out;
}

// Ignores wday and yday, since mktime derives them from the date.
double make_time(const LocalTime& t) {
    std::tm tm{};
    tm.tm_year = t.year - 1900;
    tm.tm_mon = t.month - 1;
    tm.tm_mday = t.day;
    tm.tm_hour = t.hour;
    tm.tm_min = t.min;
    tm.tm_sec = t.sec;
    tm.tm_isdst = t.isdst;
    return static_cast<double>(std::mktime(&tm));
}

std::string format_time(const std::string& format, double epoch_seconds) {
    std::time_t t = static_cast<std::time_t>(std::floor(epoch_seconds));
    std::tm tm{};
    if (format.empty() || !localtime_r(&t, &tm))
        return {};
    // strftime gives 0 both for "too small" and for an empty result; grow a
    // few times and then give up rather than loop on a format that is empty.
    for (std::size_t size = 64; size <= 4096; size *= 4) {
        std::string buffer(size, '\0');
        std::size_t n = std::strftime(buffer.data(), buffer.size(), format.c_str(), &tm);
        if (n > 0) {
            // Cuts off the unused zero bytes, which would otherwise count as part of the string.
            buffer.resize(n);
            return buffer;
        }
    }
    return {};
}

namespace {

// Needs exactly the given number of digits, so "7" fails where two are wanted; pos moves only on
// success.
bool read_number(const std::string& text, std::size_t& pos, std::size_t digits, int& value) {
    if (pos + digits > text.size())
        return false;
    value = 0;
    for (std::size_t i = 0; i < digits; ++i) {
        char c = text[pos + i];
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    pos += digits;
    return true;
}

bool expect_char(const std::string& text, std::size_t& pos, char c) {
    if (pos >= text.size() || text[pos] != c)
        return false;
    ++pos;
    return true;
}

int days_in_month(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

} // namespace

// Writes epoch_seconds only when the whole text is accepted.
bool parse_local_datetime(const std::string& text, double& epoch_seconds) {
    LocalTime t;
    std::size_t pos = 0;
    if (!read_number(text, pos, 4, t.year) || !expect_char(text, pos, '-') ||
        !read_number(text, pos, 2, t.month) || !expect_char(text, pos, '-') ||
        !read_number(text, pos, 2, t.day))
        return false;
    t.hour = t.min = 0;
    if (pos < text.size()) {
        if (!expect_char(text, pos, ' ') || !read_number(text, pos, 2, t.hour) ||
            !expect_char(text, pos, ':') || !read_number(text, pos, 2, t.min) || pos != text.size())
            return false;
    }
    // The month is checked before days_in_month uses it as a table index. 2023-02-29 fails here,
    // 2024-02-29 passes.
    if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > days_in_month(t.year, t.month) || t.hour > 23 ||
        t.min > 59)
        return false;
    t.sec = 0;
    // The text does not say whether daylight saving applies, so mktime decides.
    t.isdst = -1;
    epoch_seconds = make_time(t);
    return true;
}

} // namespace platform
