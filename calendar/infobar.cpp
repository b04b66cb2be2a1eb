/*
 * The info bar's status lines (see infobar.h).
 */
#include "calendar/infobar.h"

#include "core/cycle.h"
#include "core/state.h"
#include "core/text.h"
#include "l10n/languages.h"

#include <cstdlib>

namespace calendar {

namespace {

// A hide switch counts as off only when it reads as the number 0.
bool switched_off(const std::string& value) {
    // Empty text is not off, so an unset switch hides its line in `status_lines`. The end check
    // rejects text with no number or with trailing characters, such as "0x".
    if (value.empty())
        return false;
    char* end = nullptr;
    const double v = std::strtod(value.c_str(), &end);
    return end != value.c_str() && *end == '\0' && v == 0;
}

std::string n2l(int n) {
    return core::numbersToLang(n);
}

} // namespace

// 11, 12 and 13 fall through to "th", which is why the days are listed instead of tested by last
// digit.
std::string ordinal_suffix(int day) {
    if (day == 1 || day == 21 || day == 31)
        return "st";
    if (day == 2 || day == 22)
        return "nd";
    if (day == 3 || day == 23)
        return "rd";
    return "th";
}

// Pregnancy is tested first and returns early, so its lines never mix with cycle lines and
// `l_lastp` is ignored. An empty `l_lastp` must return before the cycle calculations, which need a
// start date.
StatusLines status_lines(const std::string& today_s, const std::string& l_lastp) {
    using l10n::lg;
    StatusLines out;
    const core::Prefs& p = core::prefs();
    if (core::db_ifpregnant(today_s) == 1) {
        out.kind = StatusLines::Kind::pregnant;
        const std::string start = core::db_getlastpregnancy();
        const int day = core::calc_pregday(start, today_s).value_or(1);
        const int week = core::calc_pregweek(day).value_or(1);
        // Day of the current week, counted from 1. The wording takes completed weeks and days,
        // hence the two subtractions below: day 17 in week 3 gives 3 here, and the text receives
        // 17, 2 and 2.
        const int in_week = day - (week - 1) * 7;
        out.lines.push_back(
            {'A', "lg_tddayweekpreg",
             core::lgformat(lg("lg_tddayweekpreg"), n2l(day), n2l(week - 1), n2l(in_week - 1)), day});
        out.lines.push_back({'D', "lg_preduedate",
                             lg("lg_preduedate") + core::numbersToLang(core::pred_duedate(start, 0)), 0});
        out.dueDateKey = core::pred_duedate(start, 1);
        return out;
    }
    if (l_lastp.empty()) {
        out.kind = StatusLines::Kind::no_start;
        out.lines.push_back({'A', "lg_wtxtpestart", lg("lg_wtxtpestart"), 0});
        return out;
    }
    out.kind = StatusLines::Kind::cycle;
    if (switched_off(p.hideperiod)) {
        const int n = core::calc_tillnextpe(l_lastp, today_s);
        StatusLine line{'A', "", "", n};
        // The order of the tests matters: -7 takes this wording, while -6 to -1 fall to the next
        // branch. Both negate n, so the text shows a positive count, yet `value` keeps the sign.
        if (n < -6) {
            line.key = "lg_peoverduepr";
            line.text = core::lgformat(lg(line.key), n2l(-n));
        } else if (n < 0) {
            line.key = "lg_peoverdue";
            line.text = core::lgformat(lg(line.key), n2l(-n));
        } else if (n == 0) {
            line.key = "lg_tdperiod";
            line.text = lg(line.key);
        } else if (n == 1) {
            line.key = "lg_tmperiod";
            line.text = lg(line.key);
        } else {
            line.key = "lg_tillperiod";
            line.text = core::lgformat(lg(line.key), n2l(n));
        }
        out.lines.push_back(line);
    }
    if (switched_off(p.hideovulation)) {
        const int n = core::calc_tillnextov(l_lastp, today_s);
        StatusLine line{'B', "", "", n};
        if (n == 0) {
            line.key = "lg_tdovulation";
            line.text = lg(line.key);
        } else if (n == 1) {
            line.key = "lg_tmovulation";
            line.text = lg(line.key);
        } else {
            line.key = "lg_daysuntilov";
            line.text = core::lgformat(lg(line.key), n2l(n));
        }
        out.lines.push_back(line);
    }
    // The cycle day depends on neither hide switch, so a cycle result has at least this line even
    // when both others are hidden.
    const int cd = core::calc_cycleday(l_lastp, today_s);
    out.lines.push_back({'C', "lg_tdincycle", core::lgformat(lg("lg_tdincycle"), n2l(cd)), cd});
    return out;
}

} // namespace calendar
