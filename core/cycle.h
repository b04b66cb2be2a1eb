/*
 * Cycle computations and predictions. From the period starts and ends, the
 * pregnancy marks and the manual ovulation marks of the active user, and the
 * cycle parameters held in the preference mirrors (`cyclelength`,
 * `periodlength`, `luteallength`, `showoldpredicts`), these operations find
 * the start of the current cycle, the calendar class of a day, the days until
 * the next period or ovulation, pregnancy days and weeks, the due date and
 * the contraceptive-ring days. Predictions repeat with the cycle length in
 * both directions. They keep no state of their own.
 */
#pragma once

#include "core/value.h"

#include <optional>
#include <string>
#include <string_view>

namespace core {

// Period and pregnancy queries (rows of the active user).
// The start of the cycle that day belongs to, "" when none; day "" means the
// latest cycle. noOvulationRule 1 switches off the move by a manual ovulation mark.
std::string db_getlastperiod(std::string_view day = "", int noOvulationRule = 0);
std::string db_getlastmanov();
std::string db_istodayinperiod(std::string_view day);
std::string db_islastfromtodayendperiod(std::string_view day, std::string_view periodStart);
int db_ifpregnant(std::string_view day);
std::string db_getlastpregnancy();
std::string db_latestendpregnancy(std::string_view day = "");
int db_countpregs();

// Averages; an empty afterDay stands for 1990-01-01.
int calc_avgcyclelength(std::string_view afterDay, int fallback);
int calc_avgperiodlength(std::string_view afterDay, int fallback);

// Day counts from a cycle start.
int calc_cycleday(std::string_view start, std::string_view day);
int calc_tillnextpeold(std::string_view start, std::string_view day);
int calc_tillnextpe(std::string_view start, std::string_view day);
int calc_tillnextov(std::string_view start, std::string_view day);
int calc_tillnextov_once(std::string_view start, std::string_view day);

// The calendar class of day: "ppe", "ppr", "pov", "pfe" or "". dayIsTime 1
// means day holds epoch seconds instead of a day key; callers pass 0.
std::string calc_actdaywhat(std::string_view start, std::string_view day, int dayIsTime,
                            std::string_view limitDay);

// Pregnancy day (1 on the start day) and week (1 for days 1 to 7); nothing
// when the start or the day is unknown.
std::optional<int> calc_pregday(std::string_view pregnancyStart, std::string_view day);
std::optional<int> calc_pregweek(std::optional<int> pregnancyDay);

// The due date, 280 days after the pregnancy start: form 99 the instant in
// epoch seconds, form 1 its day key, any other form "8. October 2014".
// "" when pregnancyStart is "".
std::string pred_duedate(std::string_view pregnancyStart, int form);

// "in" on a ring insertion day, "out" on a removal day, "" otherwise.
std::string calc_actdaynuva(std::string_view ringStart, std::string_view day);

// The cycle parameters as the computations use them: C at least 1, and the
// luteal length L (half the cycle, rounded, for the luteal setting "4").
int effective_cyclelength();
int luteal_days();

} // namespace core
