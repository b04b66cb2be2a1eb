/*
 * Day keys, day timestamps and the calendar helpers.
 */
#include "core/dates.h"

#include "core/state.h"
#include "platform/runtime/runtime.h"

#include <charconv>
#include <cmath>
#include <ctime>

namespace core {

namespace {

// Converts between day keys, calendar fields and instants, and counts days with them. A key is cut
// at fixed positions and handed to mktime as local noon; the way back runs through the local
// calendar fields and date_to_string. Results therefore depend on the process time zone, and a few
// helpers also read the shared preferences or the language list.
std::string two_digits(int n)
{
    if (n >= 0 && n < 10)
        return std::string(1, '0').append(std::to_string(n));
    return std::to_string(n);
}

bool parse_int(std::string_view text, int& out)
{
    if (text.empty())
        return false;
    // The second test demands that the whole text was consumed, so "1a" fails. from_chars accepts
    // a minus sign but no leading space or plus.
    auto r = std::from_chars(text.data(), text.data() + text.size(), out);
    return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

// A whole number 0 .. 6 given as number or text; -1 otherwise.
int weekday_number(const TextValue& wday)
{
    auto n = to_number(wday.str());
    // The floor comparison turns away fractions such as 2.5, which the cast below would otherwise
    // cut to 2.
    if (!n || *n != std::floor(*n) || *n < 0 || *n > 6)
        return -1;
    return static_cast<int>(*n);
}

} // namespace

std::string date_to_string(int year, int month, int day)
{
    return std::to_string(year) + "-" + two_digits(month) + "-" + two_digits(day);
}

std::string create_fdate(int year, int month, int day) { return date_to_string(year, month, day); }

std::string makeprezero(const TextValue& n)
{
    auto v = to_number(n.str());
    // The zero is put before the original text, not before a reformatted number; text that is no
    // number comes back unchanged.
    if (v && *v < 10)
        return "0" + n.str();
    return n.str();
}

long long day_to_dayts(std::string_view key)
{
    // Only the digit positions are read: the separators are not checked, and anything after the
    // tenth character is ignored.
    if (key.empty() || key.size() < 10)
        return 0;
    int year = 0, month = 0, day = 0;
    if (!parse_int(key.substr(0, 4), year) || !parse_int(key.substr(5, 2), month) ||
        !parse_int(key.substr(8, 2), day))
        return 0;
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = 12;
    // A negative value lets mktime find out whether daylight-saving time applies on that day.
    t.tm_isdst = -1;
    std::time_t ts = std::mktime(&t);
    return ts == static_cast<std::time_t>(-1) ? 0 : static_cast<long long>(ts);
}

int day_difference_ts(long long from_ts, long long to_ts)
{
    // Noon to noon across a clock change is 23 or 25 hours, about 0.96 or 1.04 days, and both
    // round to 1.
    return static_cast<int>(round_half_up(static_cast<double>(to_ts - from_ts) / seconds_per_day));
}

int day_difference(std::string_view from, std::string_view to)
{
    return day_difference_ts(day_to_dayts(from), day_to_dayts(to));
}

std::string getdayweek(const TextValue& wday)
{
    int n = weekday_number(wday);
    // The list is a callable that may be unset, so it is tested before the call.
    if (n < 0 || !globals().language_list)
        return {};
    auto names = globals().language_list("lg_wkdaysfull");
    return static_cast<std::size_t>(n) < names.size() ? names[static_cast<std::size_t>(n)] : std::string();
}

int get_days_in_month(int month, int year)
{
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    // Century years are leap years only when divisible by 400: 2000 has 29 days here, 1900 has 28.
    if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0))
        return 29;
    return days[month - 1];
}

int blank_days(const TextValue& wday)
{
    auto w = to_number(wday.str());
    auto s = to_number(prefs().startwkday);
    long long wd = w ? static_cast<long long>(*w) : 0;
    long long sd = s ? static_cast<long long>(*s) : 0;
    // With rows starting on 1 and a month starting on 0, 7 + 0 - 1 leaves 6 empty cells. A value
    // that is not a number counts as 0.
    return static_cast<int>(floor_mod(7 + wd - sd, 7));
}

long get_timezone()
{
    // tzset must run first, as it fills the global timezone. That counts seconds west of UTC,
    // hence the minus sign.
    tzset();
    return -timezone;
}

std::vector<std::string> decodeCommunication(std::string_view text, std::string_view separator)
{
    std::vector<std::string> pieces;
    // An empty separator yields the whole text as one piece; it has no front character to read.
    if (separator.empty()) {
        pieces.emplace_back(text);
        return pieces;
    }
    char sep = separator.front();
    std::size_t begin = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == sep) {
            pieces.emplace_back(text.substr(begin, i - begin));
            begin = i + 1;
        }
    }
    // Outside the loop, so "a;b;" split at ";" gives a third, empty piece, and empty text gives
    // one empty piece.
    pieces.emplace_back(text.substr(begin));
    return pieces;
}

double now_seconds()
{
    // The runtime's clock is the app's time: real on the desktop, virtual in
    // headless runs, so that a driver script sees repeatable dates.
    return platform::Runtime::get().clock().epoch_seconds();
}

std::string day_key_of(double epoch_seconds)
{
    // floor, unlike a plain cast, also rounds down before the epoch: -0.5 becomes -1.
    std::time_t t = static_cast<std::time_t>(std::floor(epoch_seconds));
    std::tm lt{};
    localtime_r(&t, &lt);
    return date_to_string(lt.tm_year + 1900, lt.tm_mon + 1, lt.tm_mday);
}

std::string add_days(std::string_view key, long long days)
{
    int year = 0, month = 0, day = 0;
    if (key.size() < 10 || !parse_int(key.substr(0, 4), year) || !parse_int(key.substr(5, 2), month) ||
        !parse_int(key.substr(8, 2), day))
        return {};
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    // The day may leave the month's range; 2014-01-30 plus 3 gives day 33, which mktime turns into
    // 2 February.
    t.tm_mday = static_cast<int>(day + days);
    t.tm_hour = 12;
    t.tm_isdst = -1;
    // Called for its effect on t, whose fields it normalises in place.
    std::mktime(&t);
    return date_to_string(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
}

std::string today_key()
{
    // Follows the date stored in the preferences, not the clock, so it moves only when those
    // fields are updated.
    const auto& p = prefs();
    return date_to_string(p.tdyear, p.tdmonth, p.tdday);
}

// Halves go up for negative values too: -2.5 gives -2, where std::round would give -3.
long long round_half_up(double value) { return static_cast<long long>(std::floor(value + 0.5)); }

long long floor_mod(long long a, long long m)
{
    if (m == 0)
        return 0;
    // The % operator truncates toward zero, so -3 % 28 is -3; adding the divisor gives 25.
    long long r = a % m;
    if (r != 0 && ((r < 0) != (m < 0)))
        r += m;
    return r;
}

} // namespace core
