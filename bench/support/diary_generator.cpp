/*
 * The diary generator of the benchmarks.
 */
#include "support/diary_generator.h"

#include "core/dates.h"
#include "core/db.h"
#include "core/keys.h"
#include "core/value.h"
#include "support/require.h"

#include <cstdio>
#include <random>

namespace benchsupport {

namespace {

// Fills the open database with a diary by walking the days once in order and drawing every random
// entry from one generator seeded by the options. The cycle state carried from day to day decides
// when periods start and end, while weights, moods, symptoms and notes do not depend on it. All
// inserts run in one transaction, and a refused one ends the program. Since the draws share a
// generator, adding or reordering one changes the entries that follow it for the same seed.
std::string two_decimals(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}

} // namespace

DiaryStats write_diary(const DiaryOptions& options) {
    using namespace core;
    std::mt19937 rng(options.seed);
    auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    auto chance = [&](double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; };

    DiaryStats stats;
    const std::string first = date_to_string(options.first_year, 1, 1);
    const std::string end = date_to_string(options.first_year + options.years, 1, 1);
    // The end date is exclusive, so the last day lies total_days - 1 after the first: with the
    // default options 7305 days, from 2005-01-01 to 2024-12-31.
    const int total_days = day_difference(first, end);
    stats.first_day = first;
    stats.last_day = add_days(first, total_days - 1);

    // Without a pregnancy both bounds are -1, which no day equals and which makes the range empty.
    // With one, 7305 days give 3652 to 3922; a diary of 540 days or fewer stops before the end
    // mark is reached.
    const int pregnancy_start = options.with_pregnancy ? total_days / 2 : -1;
    const int pregnancy_end = options.with_pregnancy ? pregnancy_start + 270 : -1;

    db().exec("BEGIN");
    int next_start = uniform(0, 20);
    // Stays -1 until the first period start, which holds back the bleeding and period end entries
    // below.
    int cycle_day = -1;
    int cycle_len = 28;
    int period_len = 5;
    for (int d = 0; d < total_days; ++d) {
        const std::string day = add_days(first, d);
        const bool pregnant = d >= pregnancy_start && d < pregnancy_end;
        if (d == pregnancy_start) {
            benchsupport::require(db_insert(day, core::keys::pr, ""), "db_insert");
        } else if (d == pregnancy_end) {
            benchsupport::require(db_insert(day, core::keys::pe, ""), "db_insert");
            // A start that fell inside the pregnancy was passed over, and a day in the past would
            // never match again, so the cycles need a new start here.
            next_start = d + 40;
        }
        if (!pregnant && d == next_start) {
            benchsupport::require(db_insert(day, core::keys::sp, ""), "db_insert");
            ++stats.period_starts;
            stats.last_period_start = day;
            cycle_day = 0;
            cycle_len = uniform(25, 33);
            // Now and then a long break that the average skips.
            if (chance(0.02))
                cycle_len += 45;
            period_len = uniform(3, 7);
            next_start = d + cycle_len;
            benchsupport::require(db_insert(day, core::keys::bf, uniform(40, 90)), "db_insert");
        } else if (cycle_day >= 0) {
            ++cycle_day;
        }
        // Cycle days count from 0: a period of 5 days starts on day 0 and ends on day 4. The start
        // branch has already written the bleeding of day 0, so the line below covers days 1 to 4.
        if (cycle_day == period_len - 1)
            benchsupport::require(db_insert(day, core::keys::ep, ""), "db_insert");
        if (cycle_day > 0 && cycle_day < period_len)
            benchsupport::require(db_insert(day, core::keys::bf, uniform(10, 80)), "db_insert");

        // A basal temperature nearly every morning, a little higher after ovulation.
        if (chance(0.9)) {
            // With a cycle of 28 days the higher values begin on day 14: 97.20 to 97.60 before it,
            // 97.70 to 98.10 from it on.
            const bool luteal = cycle_day >= cycle_len / 2;
            benchsupport::require(
                db_insert(day, core::keys::ba,
                          two_decimals(97.2 + (luteal ? 0.5 : 0.0) + uniform(0, 40) / 100.0)),
                "db_insert");
        }
        if (d % 3 == 0)
            benchsupport::require(
                db_insert(day, core::keys::we, number_text(140.0 + uniform(-50, 50) / 10.0)), "db_insert");
        if (chance(0.5))
            benchsupport::require(db_insert(day, core::keys::mo, uniform(0, 100)), "db_insert");
        // Gives texts such as 3-2*8-1*. The two leading numbers come from separate ranges, 1 to 5
        // and 6 to 12, so they cannot be the same.
        if (chance(0.2))
            benchsupport::require(
                db_insert(day, core::keys::sy,
                          std::to_string(uniform(1, 5)) + "-" + std::to_string(uniform(1, 3)) + "*" +
                              std::to_string(uniform(6, 12)) + "-" + std::to_string(uniform(1, 3)) + "*"),
                "db_insert");
        if (chance(0.15))
            benchsupport::require(db_insert(day, core::keys::cm, uniform(1, 5)), "db_insert");
        if (d % 7 == 3)
            benchsupport::require(
                db_insert(day, core::keys::no, "Note of day " + std::to_string(d) + ": it's \"fine\""),
                "db_insert");
        if (!pregnant && cycle_day == cycle_len - 14 && chance(0.1))
            benchsupport::require(db_insert(day, core::keys::ov, ""), "db_insert");
        if (chance(0.25)) {
            benchsupport::require(db_insert_multisex(day, chance(0.3) ? "nice" : "", chance(0.5) ? 1 : 0,
                                                     chance(0.5) ? 1 : 0, 0, 0),
                                  "db_insert_multisex");
            // Tallied here because the count below covers the data table alone.
            ++stats.intercourse_rows;
        }
    }
    db().exec("COMMIT");
    stats.data_rows = std::stoll(db().scalar("SELECT count(*) FROM data").value_or("0"));
    return stats;
}

} // namespace benchsupport
