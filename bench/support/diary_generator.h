/*
 * Writes a made-up diary of several years into the open "pelun.db", through
 * the same operations the day screen uses: period starts and ends, a basal
 * temperature every morning, weights, moods, symptoms, notes, manual
 * ovulation marks and intercourse entries. The benchmarks measure the
 * calendar and the preference load against it.
 */
#pragma once

#include <string>

namespace benchsupport {

struct DiaryOptions {
    int years = 20;
    int first_year = 2005;
    unsigned seed = 20140101;
    // A pregnancy in the middle of the diary (the averages then count from its end).
    bool with_pregnancy = false;
};

struct DiaryStats {
    long long data_rows = 0;
    long long intercourse_rows = 0;
    int period_starts = 0;
    std::string first_day;
    std::string last_day;
    std::string last_period_start;
};

// Writes the diary for the active user into the open database, in one transaction.
DiaryStats write_diary(const DiaryOptions& options);

} // namespace benchsupport
