/*
 * Benchmarks of the core library against a real "pelun.db" holding a made-up
 * diary: the 42 calendar classes of a month page (with the cycle start and
 * both averages read from the database first), and loadbasicprefs.
 */
#include "core/cycle.h"
#include "core/dates.h"
#include "core/db.h"
#include "core/prefs.h"
#include "core/state.h"
#include "platform/device/files.h"
#include "support/diary_generator.h"
#include "support/require.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <random>

namespace fs = std::filesystem;

namespace {

// One documents folder with a diary of the given length, made once per length.
class DiaryDatabase {
  public:
    explicit DiaryDatabase(int years) {
        setenv("TZ", "Europe/Berlin", 1);
        tzset();
        std::random_device rd;
        m_folder =
            fs::temp_directory_path() / ("pelun-bench-" + std::to_string(years) + "-" + std::to_string(rd()));
        fs::create_directories(m_folder);
        platform::set_folders(platform::folders().resource, m_folder.string(), (m_folder / "tmp").string());
        core::store() = core::Store{};
        core::prefs() = core::Prefs{};
        benchsupport::require(core::newdb("0"), "newdb");
        core::prefs().actuserid = core::db_getactualuserid();
        benchsupport::require(core::setbasicprefs(), "setbasicprefs");
        benchsupport::DiaryOptions options;
        options.years = years;
        stats = benchsupport::write_diary(options);
        core::loadbasicprefs();
    }
    ~DiaryDatabase() {
        core::store() = core::Store{};
        std::error_code ec;
        fs::remove_all(m_folder, ec);
    }
    benchsupport::DiaryStats stats;

  private:
    fs::path m_folder;
};

DiaryDatabase& diary(int years) {
    // The core library's state must outlive the diaries kept below, which
    // close their database when the program ends.
    core::store();
    core::prefs();
    platform::folders();
    static std::map<int, std::unique_ptr<DiaryDatabase>> made;
    auto& slot = made[years];
    if (!slot) {
        made.clear(); // one open database at a time
        auto& fresh = made[years];
        fresh = std::make_unique<DiaryDatabase>(years);
        return *fresh;
    }
    return *slot;
}

// The 42 cells of the month page of the diary's last month, as the calendar
// lays them out: the blank days of the previous month, the month, and the
// start of the next one.
std::vector<std::string> month_cells(const std::string& last_day) {
    const int year = std::stoi(last_day.substr(0, 4));
    const int month = std::stoi(last_day.substr(5, 2));
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = 1;
    t.tm_hour = 12;
    t.tm_isdst = -1;
    std::mktime(&t);
    const int blanks = core::blank_days(std::to_string(t.tm_wday));
    const std::string first = core::date_to_string(year, month, 1);
    std::vector<std::string> cells;
    for (int i = 0; i < 42; ++i)
        cells.push_back(core::add_days(first, i - blanks));
    return cells;
}

void BM_MonthPageClasses(benchmark::State& state) {
    auto& d = diary(static_cast<int>(state.range(0)));
    const auto cells = month_cells(d.stats.last_day);
    auto& p = core::prefs();
    for (auto _ : state) {
        const std::string start = core::db_getlastperiod("");
        p.periodlength = core::calc_avgperiodlength("", 5);
        p.cyclelength = core::calc_avgcyclelength(core::db_latestendpregnancy(""), 28);
        int marked = 0;
        for (const auto& cell : cells)
            marked += !core::calc_actdaywhat(start, cell, 0, start).empty();
        benchmark::DoNotOptimize(marked);
    }
    state.counters["data_rows"] = static_cast<double>(d.stats.data_rows);
    state.counters["period_starts"] = d.stats.period_starts;
}
BENCHMARK(BM_MonthPageClasses)->Arg(1)->Arg(5)->Arg(20)->Unit(benchmark::kMicrosecond);

void BM_MonthPageCellsOnly(benchmark::State& state) {
    auto& d = diary(static_cast<int>(state.range(0)));
    const auto cells = month_cells(d.stats.last_day);
    const std::string start = core::db_getlastperiod("");
    for (auto _ : state) {
        int marked = 0;
        for (const auto& cell : cells)
            marked += !core::calc_actdaywhat(start, cell, 0, start).empty();
        benchmark::DoNotOptimize(marked);
    }
}
BENCHMARK(BM_MonthPageCellsOnly)->Arg(20)->Unit(benchmark::kMicrosecond);

void BM_Loadbasicprefs(benchmark::State& state) {
    auto& d = diary(static_cast<int>(state.range(0)));
    for (auto _ : state)
        core::loadbasicprefs();
    state.counters["data_rows"] = static_cast<double>(d.stats.data_rows);
}
BENCHMARK(BM_Loadbasicprefs)->Arg(1)->Arg(5)->Arg(20)->Unit(benchmark::kMicrosecond);

// Opening the database as the start-up does, with the check for a damaged file.
void BM_OpenDatabase(benchmark::State& state) {
    auto& d = diary(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        core::store().db.close();
        benchsupport::require(core::newdb("0"), "newdb");
    }
    state.counters["data_rows"] = static_cast<double>(d.stats.data_rows);
}
BENCHMARK(BM_OpenDatabase)->Arg(20)->Unit(benchmark::kMicrosecond);

} // namespace
