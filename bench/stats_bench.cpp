/*
 * Benchmarks of the statistics against a real "pelun.db" holding the
 * made-up 20-year diary, with today on the diary's last day: the history
 * list from nothing to its first drawn frame (both queries, every row text,
 * the order, the mail text, the list and one drawing with no picture
 * decoded or text shaped yet), one screen of finger travel through it, the
 * first page of the temperature and the weight chart (scale, grid and the
 * first block of columns with their bands and marks) and a further block
 * painted by the paging, each chart screen to its first drawn frame, the
 * cycle history, and at the end the peak memory (maximum resident set) of
 * the whole run.
 */
#include "app/director.h"
#include "app/state.h"
#include "core/dates.h"
#include "core/db.h"
#include "core/prefs.h"
#include "core/state.h"
#include "core/theme.h"
#include "l10n/languages.h"
#include "l10n/optionlists.h"
#include "platform/device/files.h"
#include "platform/device/profile.h"
#include "platform/display/display.h"
#include "platform/native/native.h"
#include "platform/net/http.h"
#include "platform/render/render.h"
#include "platform/runtime/runtime.h"
#include "root/root.h"
#include "stats/daychart.h"
#include "stats/stat_list.h"
#include "stats/stat_listcyclelength.h"
#include "stats/stat_temp.h"
#include "stats/stat_weight.h"
#include "support/diary_generator.h"
#include "support/diary_world.h"
#include "ui/tableview.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <random>

namespace fs = std::filesystem;
using namespace platform;

namespace {

// One documents folder with the 20-year diary and a headless app around it.
class StatsWorld : public benchsupport::DiaryWorld {
  public:
    StatsWorld() : DiaryWorld("pelun-statsbench-") {
        // Today is the diary's last day, so that the charts open on recorded days.
        Runtime::get().reset(std::make_unique<VirtualClock>(
            static_cast<double>(core::day_to_dayts(stats.last_day)) - 2 * 3600));
        core::loadbasicprefs();
        core::prefs().acttheme = "19";
        core::setglobalcolors("19");
        l10n::setlg_en();
        l10n::setlangarrays();
        app::load_director();
    }
};

StatsWorld& world() {
    core::store();
    core::prefs();
    platform::folders();
    static StatsWorld w;
    return w;
}

void BM_HistoryListFirstFrame(benchmark::State& state) {
    auto& w = world();
    std::size_t rows = 0;
    for (auto _ : state) {
        clear_render_caches();
        auto module = std::make_unique<stats::StatListScene>();
        auto view = module->create(Json::object());
        Display::stage().insert(view);
        Pixmap frame = render_screen();
        benchmark::DoNotOptimize(frame.pixels.data());
        // Every row, made only when asked for, is counted outside the time.
        state.PauseTiming();
        rows = module->rows().size();
        module->removeall();
        state.ResumeTiming();
    }
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["data_rows"] = static_cast<double>(w.stats.data_rows);
}
BENCHMARK(BM_HistoryListFirstFrame)->Unit(benchmark::kMillisecond);

// The list without its drawing: both queries, the rows and the list view.
void BM_HistoryListBuild(benchmark::State& state) {
    world();
    for (auto _ : state) {
        auto module = std::make_unique<stats::StatListScene>();
        auto view = module->create(Json::object());
        benchmark::DoNotOptimize(view.get());
        module->removeall();
    }
}
BENCHMARK(BM_HistoryListBuild)->Unit(benchmark::kMillisecond);

// One screen (1024 units) of finger travel through the middle of the list,
// delivered as the moves of one frame, and the frame that follows. The
// finger starts on a row, above the button band.
void BM_HistoryListScrollOneScreen(benchmark::State& state) {
    world();
    auto module = std::make_unique<stats::StatListScene>();
    auto view = module->create(Json::object());
    Display::stage().insert(view);
    auto& rt = Runtime::get();
    const auto& list = module->list();
    // The frames after the first lay out the rows of every day.
    while (!module->counted_all())
        rt.advance(Runtime::frame_ms);
    const double middle = -list->height() / 2;
    list->setYPos(middle);
    const double y = 700;
    double moved = 0;
    for (auto _ : state) {
        const double before = list->group()->y;
        Display::touch(TouchPhase::began, 300, y, 1, rt.getTimer());
        for (int i = 1; i <= 8; ++i)
            Display::touch(TouchPhase::moved, 300, y - 128.0 * i, 1, rt.getTimer());
        rt.advance(Runtime::frame_ms);
        state.PauseTiming();
        moved = before - list->group()->y;
        Display::touch(TouchPhase::ended, 300, y - 1024, 1, rt.getTimer());
        rt.advance(2000);
        if (list->group()->y < middle - 200000)
            list->setYPos(middle);
        state.ResumeTiming();
    }
    state.counters["built_rows"] = list->built_rows();
    state.counters["moved"] = moved;
    module->removeall();
}
BENCHMARK(BM_HistoryListScrollOneScreen)->Unit(benchmark::kMillisecond);

void chart_page(benchmark::State& state, stats::ChartKind kind) {
    world();
    int columns = 0;
    for (auto _ : state) {
        auto view = Display::newGroup();
        stats::DayChart chart(*view, kind, core::today_key());
        columns = chart.next_index();
        benchmark::DoNotOptimize(chart.values().data());
        state.PauseTiming();
        view->removeSelf();
        state.ResumeTiming();
    }
    state.counters["columns"] = columns;
}
void BM_TemperatureChartFirstPage(benchmark::State& state) {
    chart_page(state, stats::ChartKind::temperature);
}
BENCHMARK(BM_TemperatureChartFirstPage)->Unit(benchmark::kMillisecond);
void BM_WeightChartFirstPage(benchmark::State& state) {
    chart_page(state, stats::ChartKind::weight);
}
BENCHMARK(BM_WeightChartFirstPage)->Unit(benchmark::kMillisecond);

// The block that the paging adds: 44 older days with their bands, marks and line.
void BM_TemperatureChartNextBlock(benchmark::State& state) {
    world();
    auto view = Display::newGroup();
    stats::DayChart chart(*view, stats::ChartKind::temperature, core::today_key());
    for (auto _ : state) {
        if (chart.next_index() + 44 > chart.span())
            state.SkipWithError("the diary is too short for more blocks");
        chart.paintchart(chart.next_index(), 43);
    }
    state.counters["columns"] = chart.next_index();
    view->removeSelf();
}
BENCHMARK(BM_TemperatureChartNextBlock)->Iterations(100)->Unit(benchmark::kMillisecond);

// A drag into the past as the user sees it: the next block painted and
// the frame after it drawn, the chart's pictures and texts already known.
void BM_TemperatureChartPageDrawn(benchmark::State& state) {
    world();
    auto module = std::make_unique<stats::StatTempScene>();
    auto view = module->create(Json::object());
    Display::stage().insert(view);
    stats::DayChart& chart = *module->chart();
    Pixmap frame;
    render_screen(frame);
    for (auto _ : state) {
        const int next = chart.next_index();
        chart.paintchart(next, 43);
        chart.set_shift(-stats::DayChart::column_x(next + 20));
        render_screen(frame);
        benchmark::DoNotOptimize(frame.pixels.data());
    }
    state.counters["columns"] = chart.next_index();
    module->removeall();
}
BENCHMARK(BM_TemperatureChartPageDrawn)->Iterations(50)->Unit(benchmark::kMillisecond);

template <typename Scene> void chart_first_frame(benchmark::State& state) {
    world();
    for (auto _ : state) {
        clear_render_caches();
        auto module = std::make_unique<Scene>();
        auto view = module->create(Json::object());
        Display::stage().insert(view);
        Pixmap frame = render_screen();
        benchmark::DoNotOptimize(frame.pixels.data());
        module->removeall();
    }
}
void BM_TemperatureChartFirstFrame(benchmark::State& state) {
    chart_first_frame<stats::StatTempScene>(state);
}
BENCHMARK(BM_TemperatureChartFirstFrame)->Unit(benchmark::kMillisecond);
void BM_WeightChartFirstFrame(benchmark::State& state) {
    chart_first_frame<stats::StatWeightScene>(state);
}
BENCHMARK(BM_WeightChartFirstFrame)->Unit(benchmark::kMillisecond);

void BM_CycleHistory(benchmark::State& state) {
    world();
    std::size_t rows = 0;
    for (auto _ : state) {
        auto module = std::make_unique<stats::StatListCycleLengthScene>();
        auto view = module->create(Json::object());
        rows = module->history().rows.size();
        benchmark::DoNotOptimize(view.get());
        module->removeall();
    }
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_CycleHistory)->Unit(benchmark::kMillisecond);

void BM_CycleHistoryFirstFrame(benchmark::State& state) {
    world();
    for (auto _ : state) {
        clear_render_caches();
        auto module = std::make_unique<stats::StatListCycleLengthScene>();
        auto view = module->create(Json::object());
        Display::stage().insert(view);
        Pixmap frame = render_screen();
        benchmark::DoNotOptimize(frame.pixels.data());
        module->removeall();
    }
}
BENCHMARK(BM_CycleHistoryFirstFrame)->Unit(benchmark::kMillisecond);

// Runs last: the largest resident set the whole run reached.
void BM_PeakMemory(benchmark::State& state) {
    for (auto _ : state) {
        struct rusage usage {};
        getrusage(RUSAGE_SELF, &usage);
        state.counters["peak_MB"] = usage.ru_maxrss / 1024.0;
    }
}
BENCHMARK(BM_PeakMemory)->Iterations(1);

} // namespace
