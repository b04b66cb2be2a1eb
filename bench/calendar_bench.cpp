/*
 * Benchmarks of the month calendar against a real "pelun.db" holding a
 * made-up 20-year diary: the description of one month page (every query a
 * page asks), the whole calendar build in the headless display tree, its
 * first frame (the build and a drawing with no picture decoded and no text
 * shaped yet, as after a cold start), and the next month after a flick (the
 * strip's target, the title and the new page that is drawn at the far end);
 * and the year overview of landscape, its description of twelve months and
 * the whole scene build.
 */
#include "app/director.h"
#include "app/state.h"
#include "calendar/landscape.h"
#include "calendar/pelun.h"
#include "core/cycle.h"
#include "core/db.h"
#include "core/prefs.h"
#include "core/state.h"
#include "l10n/languages.h"
#include "platform/device/files.h"
#include "platform/device/profile.h"
#include "platform/display/display.h"
#include "platform/native/native.h"
#include "platform/net/http.h"
#include "platform/render/render.h"
#include "platform/runtime/runtime.h"
#include "root/root.h"
#include "support/diary_generator.h"
#include "support/diary_world.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <random>

namespace fs = std::filesystem;
using namespace platform;

namespace {

// One documents folder with the 20-year diary and a headless app around it.
class CalendarWorld : public benchsupport::DiaryWorld {
  public:
    CalendarWorld() : DiaryWorld("pelun-calbench-") {
        core::loadbasicprefs();
        l10n::setlg_en();
        year = std::stoi(stats.last_day.substr(0, 4));
        month = std::stoi(stats.last_day.substr(5, 2));
        app::load_director();
    }
    void show(int y, int m) {
        app::state().showyear = y;
        app::state().showmonth = m;
    }
    int year = 2024, month = 12;
};

CalendarWorld& world() {
    core::store();
    core::prefs();
    platform::folders();
    static CalendarWorld w;
    return w;
}

void BM_MonthPageDescription(benchmark::State& state) {
    auto& w = world();
    calendar::PageContext context;
    context.today_s = w.stats.last_day;
    context.l_lastp = core::db_getlastperiod("", 1);
    context.l_lastrealp = context.l_lastp;
    for (auto _ : state) {
        calendar::CellRun run;
        auto cells = calendar::describe_page(w.year, w.month, context, run);
        benchmark::DoNotOptimize(cells.data());
    }
}
BENCHMARK(BM_MonthPageDescription)->Unit(benchmark::kMillisecond);

void BM_CalendarBuild(benchmark::State& state) {
    auto& w = world();
    for (auto _ : state) {
        w.show(w.year, w.month);
        auto module = std::make_unique<calendar::CalendarScene>();
        auto view = module->create(Json::object());
        benchmark::DoNotOptimize(view.get());
        module->removeall();
    }
}
BENCHMARK(BM_CalendarBuild)->Unit(benchmark::kMillisecond);

void BM_CalendarFirstFrame(benchmark::State& state) {
    auto& w = world();
    for (auto _ : state) {
        w.show(w.year, w.month);
        clear_render_caches();
        auto module = std::make_unique<calendar::CalendarScene>();
        auto view = module->create(Json::object());
        Display::stage().insert(view);
        Pixmap frame = render_screen();
        benchmark::DoNotOptimize(frame.pixels.data());
        module->removeall();
    }
}
BENCHMARK(BM_CalendarFirstFrame)->Unit(benchmark::kMillisecond);

void BM_NextMonthAfterFlick(benchmark::State& state) {
    auto& w = world();
    w.show(w.year - 1, w.month);
    auto module = std::make_unique<calendar::CalendarScene>();
    auto view = module->create(Json::object());
    for (auto _ : state) {
        // Every step forward draws one new page at the far end of the strip.
        module->changeMonth(+1);
    }
    module->removeall();
}
BENCHMARK(BM_NextMonthAfterFlick)->Iterations(24)->Unit(benchmark::kMillisecond);

void BM_YearDescription(benchmark::State& state) {
    auto& w = world();
    const calendar::YearContext context = calendar::year_context(true);
    for (auto _ : state) {
        auto months = calendar::describe_year(w.year, context);
        benchmark::DoNotOptimize(months.data());
    }
}
BENCHMARK(BM_YearDescription)->Unit(benchmark::kMillisecond);

void BM_YearOverviewBuild(benchmark::State& state) {
    auto& w = world();
    platform::device().orientation = "landscapeLeft";
    for (auto _ : state) {
        app::state().showyear_land = w.year;
        auto module = std::make_unique<calendar::LandscapeScene>();
        auto view = module->create(Json::object());
        benchmark::DoNotOptimize(view.get());
        module->removeall();
    }
    platform::device().orientation = "portrait";
}
BENCHMARK(BM_YearOverviewBuild)->Unit(benchmark::kMillisecond);

} // namespace
