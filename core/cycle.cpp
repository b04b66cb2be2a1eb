/*
 * Cycle computations and predictions over the active user's day entries.
 */
#include "core/cycle.h"

#include "core/dates.h"
#include "core/db.h"
#include "core/keys.h"
#include "core/state.h"

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <utility>
#include <vector>

namespace core {

namespace {

// An empty lower bound of the averages stands for this day.
const char* const earliest_day = "1990-01-01";

const std::string& user() {
    return prefs().actuserid;
}

// The sum and count behind an average, kept with what they were read from.
// The preferences are loaded several times while nothing is written (twice
// at every start), and each reading goes through every recorded period.
struct AverageMemo {
    sql::DataState state;
    std::string user, after, zone;
    long long sum = 0, count = 0;
};

// The memo's sum and count when the diary, the user, the bound and the time
// zone (the day differences are counted in local time) are those it was
// read with; otherwise read afresh and kept.
template <class Read>
std::pair<long long, long long> remembered(AverageMemo& memo, const std::string& after, Read read) {
    const sql::DataState state = db().data_state("data");
    const char* tz = std::getenv("TZ");
    const std::string zone = tz ? "=" + std::string(tz) : std::string();
    if (state == memo.state && memo.user == user() && memo.after == after && memo.zone == zone)
        return {memo.sum, memo.count};
    const auto [sum, count] = read();
    memo = AverageMemo{state, user(), after, zone, sum, count};
    return {sum, count};
}

// The latest day of one kind on or before day ("" for no bound), "" when none.
std::string latest_of_kind(const char* kind, std::string_view day) {
    if (day.empty())
        return db()
            .scalar("SELECT day FROM data WHERE userid = ? AND kind = ? ORDER BY day DESC LIMIT 1",
                    {user(), kind})
            .value_or("");
    return db()
        .scalar("SELECT day FROM data WHERE userid = ? AND kind = ? AND day <= ? ORDER BY day DESC LIMIT 1",
                {user(), kind, day})
        .value_or("");
}

struct Mark {
    std::string day;
    std::string kind;
};

// The period start or end nearest to day: the latest on or before it, or the
// first on or after it. On one day a start comes before its end.
// The latest (or earliest) day of one kind on or before (after) a day. One
// kind at a time follows the index on (userid, kind, day) straight to the
// answer; asking for both kinds at once made the database sort every period
// mark of the diary for each day the calendar draws.
std::optional<std::string> nearest_of_kind(const char* kind, std::string_view day, bool before) {
    return db().scalar(before ? "SELECT day FROM data WHERE userid = ? AND kind = ? AND day <= ? "
                                "ORDER BY day DESC LIMIT 1"
                              : "SELECT day FROM data WHERE userid = ? AND kind = ? AND day >= ? "
                                "ORDER BY day ASC LIMIT 1",
                       {user(), kind, day});
}

// The nearest period start or end on or before a day; on the same day the
// end ("!ep!") counts, as it sorts first.
std::optional<Mark> period_mark_on_or_before(std::string_view day) {
    const auto start = nearest_of_kind(core::keys::sp, day, true);
    const auto end = nearest_of_kind(core::keys::ep, day, true);
    if (end && (!start || *end >= *start))
        return Mark{*end, core::keys::ep};
    if (start)
        return Mark{*start, core::keys::sp};
    return std::nullopt;
}

// The nearest period start or end on or after a day; on the same day the
// start counts.
std::optional<Mark> period_mark_on_or_after(std::string_view day) {
    const auto start = nearest_of_kind(core::keys::sp, day, false);
    const auto end = nearest_of_kind(core::keys::ep, day, false);
    if (start && (!end || *start <= *end))
        return Mark{*start, core::keys::sp};
    if (end)
        return Mark{*end, core::keys::ep};
    return std::nullopt;
}

bool luteal_is_half_cycle(double& setting) {
    auto v = to_number(prefs().luteallength);
    // A setting that is not a number is read as half the cycle, the default.
    if (!v || *v == 4)
        return true;
    setting = *v;
    return false;
}

long long floor_div(long long a, long long b) {
    long long q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

std::string actdaywhat(long long start_ts, long long day_ts, std::string_view day,
                       std::string_view limitDay) {
    const long long C = effective_cyclelength();
    const long long P = prefs().periodlength;
    const long long L = luteal_days();
    const long long n = day_difference_ts(start_ts, day_ts);
    const bool periods_shown = limitDay < day || prefs().showoldpredicts == "1";
    const long long m = floor_mod(n, C);
    if (periods_shown && m == 0)
        return "ppe";
    if (periods_shown && m >= 1 && m <= P - 1)
        return "ppr";
    if (floor_mod(n + L, C) == 0)
        return "pov";
    for (long long i = 1; i <= 5; ++i)
        if (floor_mod(n + L + i, C) == 0)
            return "pfe";
    return "";
}

} // namespace

int effective_cyclelength() {
    // A cycle length below one day (a damaged setting) would divide by zero.
    return prefs().cyclelength < 1 ? 1 : prefs().cyclelength;
}

int luteal_days() {
    double setting = 0;
    if (luteal_is_half_cycle(setting))
        return static_cast<int>(round_half_up(effective_cyclelength() / 2.0));
    return static_cast<int>(round_half_up(setting));
}

std::string db_getlastperiod(std::string_view day, int noOvulationRule) {
    const std::string E = db_latestendpregnancy("");
    std::string S = latest_of_kind(core::keys::sp, day);
    if (!E.empty() && !S.empty() && S <= E && (day.empty() || E <= day))
        S.clear();
    if (noOvulationRule != 1 && globals().calcnpfrommanovulation == "1") {
        const std::string V = db_getlastmanov();
        if (!V.empty() && S < V) {
            // The start lies (Lh - C) days before the ovulation mark, where Lh
            // is half the cycle unrounded for the luteal setting "4". Counting
            // whole calendar days (a half day rounds upward) keeps the result
            // on the same day as with the rounded luteal length also where a
            // daylight-saving change lies in between.
            const double C = effective_cyclelength();
            double setting = 0;
            const double Lh = luteal_is_half_cycle(setting) ? C / 2.0 : luteal_days();
            S = add_days(V, round_half_up(Lh - C));
        }
    }
    return S;
}

std::string db_getlastmanov() {
    return db()
        .scalar("SELECT day FROM data WHERE userid = ? AND kind = ? AND value = ? ORDER BY day DESC LIMIT 1",
                {user(), core::keys::ov, ""})
        .value_or("");
}

std::string db_istodayinperiod(std::string_view day) {
    auto before = period_mark_on_or_before(day);
    if (!before || before->kind != core::keys::sp)
        return "0";
    auto after = period_mark_on_or_after(day);
    return after && after->kind == core::keys::ep ? "1" : "0";
}

std::string db_islastfromtodayendperiod(std::string_view day, std::string_view periodStart) {
    auto before = period_mark_on_or_before(day);
    if (before && before->kind == core::keys::ep &&
        day_difference(periodStart, before->day) >= effective_cyclelength())
        return "1";
    return "0";
}

int db_ifpregnant(std::string_view day) {
    const std::string start = latest_of_kind(core::keys::pr, day);
    if (start.empty())
        return 0;
    bool ended =
        db().scalar("SELECT 1 FROM data WHERE userid = ? AND kind = ? AND day > ? AND day <= ? LIMIT 1",
                    {user(), core::keys::pe, start, day})
            .has_value();
    return ended ? 0 : 1;
}

std::string db_getlastpregnancy() {
    return latest_of_kind(core::keys::pr, "");
}

std::string db_latestendpregnancy(std::string_view day) {
    return latest_of_kind(core::keys::pe, day);
}

int db_countpregs() {
    return db().scalar("SELECT 1 FROM data WHERE userid = ? AND kind = ? LIMIT 1", {user(), core::keys::pr})
               ? 1
               : 0;
}

int calc_avgcyclelength(std::string_view afterDay, int fallback) {
    const std::string after = afterDay.empty() ? std::string(earliest_day) : std::string(afterDay);
    thread_local AverageMemo memo;
    const auto [sum, count] = remembered(memo, after, [&] {
        auto st =
            db().prepare("SELECT day FROM data WHERE userid = ? AND kind = ? AND day > ? ORDER BY day DESC");
        st.bind_all({user(), core::keys::sp, after});
        long long sum = 0;
        long long count = 0;
        long long newer_ts = 0;
        bool first = true;
        while (st.step()) {
            const long long ts = day_to_dayts(st.text(0));
            if (!first) {
                const int gap = day_difference_ts(ts, newer_ts);
                if (gap < 60) {
                    sum += gap;
                    ++count;
                }
            }
            first = false;
            newer_ts = ts;
        }
        return std::pair{sum, count};
    });
    if (count == 0)
        return fallback;
    return static_cast<int>(round_half_up(static_cast<double>(sum) / static_cast<double>(count)));
}

int calc_avgperiodlength(std::string_view afterDay, int fallback) {
    const std::string after = afterDay.empty() ? std::string(earliest_day) : std::string(afterDay);
    thread_local AverageMemo memo;
    const auto [sum, count] = remembered(memo, after, [&] {
        // Newest first; on one day the end is met before its start, so a
        // one-day period counts one day.
        auto st = db().prepare("SELECT day, kind FROM data WHERE userid = ? AND kind IN (?, ?) AND day > ? "
                               "ORDER BY day DESC, kind ASC");
        st.bind_all({user(), core::keys::sp, core::keys::ep, after});
        long long sum = 0;
        long long count = 0;
        bool has_pending_end = false;
        long long pending_end = 0;
        while (st.step()) {
            const long long ts = day_to_dayts(st.text(0));
            if (st.text(1) == core::keys::ep) {
                pending_end = ts;
                has_pending_end = true;
            } else if (has_pending_end) {
                sum += day_difference_ts(ts, pending_end) + 1;
                ++count;
                has_pending_end = false;
            }
        }
        return std::pair{sum, count};
    });
    if (count == 0)
        return fallback;
    return static_cast<int>(round_half_up(static_cast<double>(sum) / static_cast<double>(count)));
}

int calc_cycleday(std::string_view start, std::string_view day) {
    return day_difference(start, day) + 1;
}

int calc_tillnextpeold(std::string_view start, std::string_view day) {
    const int C = effective_cyclelength();
    return static_cast<int>(floor_mod(C - day_difference(start, day), C));
}

int calc_tillnextpe(std::string_view start, std::string_view day) {
    return effective_cyclelength() - day_difference(start, day);
}

int calc_tillnextov(std::string_view start, std::string_view day) {
    const int C = effective_cyclelength();
    return static_cast<int>(floor_mod(C - day_difference(start, day) - luteal_days(), C));
}

int calc_tillnextov_once(std::string_view start, std::string_view day) {
    return effective_cyclelength() - day_difference(start, day) - luteal_days();
}

std::string calc_actdaywhat(std::string_view start, std::string_view day, int dayIsTime,
                            std::string_view limitDay) {
    if (dayIsTime == 1) {
        const double t = to_number(day).value_or(0);
        const std::string key = day_key_of(t);
        return actdaywhat(day_to_dayts(start), static_cast<long long>(std::floor(t)), key, limitDay);
    }
    return actdaywhat(day_to_dayts(start), day_to_dayts(day), day, limitDay);
}

std::optional<int> calc_pregday(std::string_view pregnancyStart, std::string_view day) {
    if (pregnancyStart.empty())
        return std::nullopt;
    return day_difference(pregnancyStart, day) + 1;
}

std::optional<int> calc_pregweek(std::optional<int> pregnancyDay) {
    if (!pregnancyDay)
        return std::nullopt;
    return static_cast<int>(floor_div(*pregnancyDay - 1, 7) + 1);
}

std::string pred_duedate(std::string_view pregnancyStart, int form) {
    if (pregnancyStart.empty())
        return "";
    const long long due = day_to_dayts(pregnancyStart) + 280 * seconds_per_day;
    if (form == 99)
        return number_text(due);
    if (form == 1)
        return day_key_of(static_cast<double>(due));
    std::time_t t = static_cast<std::time_t>(due);
    std::tm lt{};
    localtime_r(&t, &lt);
    std::string month;
    if (auto& lists = globals().language_list) {
        auto names = lists("monthlist");
        if (lt.tm_mon >= 0 && static_cast<std::size_t>(lt.tm_mon) < names.size())
            month = names[static_cast<std::size_t>(lt.tm_mon)];
    }
    return std::to_string(lt.tm_mday) + ". " + month + " " + std::to_string(lt.tm_year + 1900);
}

std::string calc_actdaynuva(std::string_view ringStart, std::string_view day) {
    const long long wear = prefs().nuvaring_out;
    const long long rhythm = wear + prefs().nuvaring_in;
    // Without a rhythm of at least one day there are no ring days.
    if (rhythm <= 0)
        return "";
    const long long m = floor_mod(day_difference(ringStart, day), rhythm);
    if (m == 0)
        return "in";
    if (m == wear)
        return "out";
    return "";
}

} // namespace core
