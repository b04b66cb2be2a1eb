/*
 * The history list against the diary's size: from nothing to its first
 * drawn frame (no picture decoded or text shaped yet) on diaries of 0, 20,
 * 80 and 100 years, each beside the floor of one query that reads and
 * formats every row of the history, and the peak memory while the list is
 * open. The list should cost the same whatever the diary's size: the ratio
 * of the 80-year list to the empty one shows its growth, and the memory is
 * given per thousand rows. The frames after the first, in which the list
 * takes in the rows of the other days, should stay as short.
 */
#include "app/director.h"
#include "core/dates.h"
#include "core/prefs.h"
#include "core/state.h"
#include "core/theme.h"
#include "l10n/languages.h"
#include "l10n/optionlists.h"
#include "platform/display/display.h"
#include "platform/render/render.h"
#include "platform/runtime/runtime.h"
#include "stats/stat_list.h"
#include "support/diary_world.h"
#include "support/floors.h"
#include "support/goals.h"
#include "support/memory.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace platform;

namespace {

class HistoryWorld : public benchsupport::DiaryWorld {
  public:
    explicit HistoryWorld(int years) : DiaryWorld("pelun-historybench-", years) {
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

double ms_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

struct SizeFigures {
    double first_frame_ms = 0, floor_ms = 0, peak_mb = 0;
    double later_frame_ms = 0;  // the longest frame after the first while the list takes in its rows
    double counted_peak_mb = 0; // the peak once it holds them all
    long long rows = 0;
};

SizeFigures measure(int years) {
    // Only one world at a time: each holds its own database and app state.
    auto w = std::make_unique<HistoryWorld>(years);
    SizeFigures f;
    std::vector<double> frames, floors;
    const std::string user = core::prefs().actuserid;
    for (int i = 0; i < 7; ++i) {
        clear_render_caches();
        benchsupport::reset_peak();
        const auto t0 = std::chrono::steady_clock::now();
        auto module = std::make_unique<stats::StatListScene>();
        auto view = module->create(Json::object());
        Display::stage().insert(view);
        Pixmap frame = render_screen();
        benchmark::DoNotOptimize(frame.pixels.data());
        frames.push_back(ms_since(t0));
        f.peak_mb = std::max(f.peak_mb, benchsupport::peak_resident_mb());
        module->removeall();
        floors.push_back(benchsupport::history_floor_ms(user, f.rows));
    }
    // Once more with the frames after the first, which count the rows of
    // the other days, and the memory once the list holds them all.
    {
        clear_render_caches();
        benchsupport::reset_peak();
        auto module = std::make_unique<stats::StatListScene>();
        Display::stage().insert(module->create(Json::object()));
        Pixmap frame = render_screen();
        benchmark::DoNotOptimize(frame.pixels.data());
        while (!module->counted_all()) {
            const auto t1 = std::chrono::steady_clock::now();
            Runtime::get().advance(Runtime::frame_ms);
            f.later_frame_ms = std::max(f.later_frame_ms, ms_since(t1));
        }
        f.counted_peak_mb = benchsupport::peak_resident_mb();
        module->removeall();
    }
    f.first_frame_ms = benchsupport::median(frames);
    f.floor_ms = benchsupport::median(floors);
    return f;
}

void BM_HistoryListBySize(benchmark::State& state) {
    for (auto _ : state) {
        std::map<int, SizeFigures> at;
        for (int years : {0, 20, 80, 100})
            at[years] = measure(years);
        state.SetIterationTime(at[80].first_frame_ms / 1000.0);
        for (int years : {0, 20, 80, 100}) {
            const SizeFigures& f = at[years];
            const std::string size = std::to_string(years) + " years, " + std::to_string(f.rows) + " rows";
            benchsupport::note_below("history list to its first frame, " + size, f.first_frame_ms, "ms", 30,
                                     f.floor_ms);
        }
        benchsupport::note_figure("  80 years / empty", at[80].first_frame_ms / at[0].first_frame_ms, "x");
        benchsupport::note_below("  the longest frame after it, counting the other rows, 100 years",
                                 at[100].later_frame_ms, "ms", 30);
        benchsupport::note_below("peak memory with the history list open, 100 years", at[100].peak_mb, "MB",
                                 80);
        const double per_thousand = at[100].rows > 0 ? (at[100].peak_mb - at[0].peak_mb) /
                                                           (static_cast<double>(at[100].rows) / 1000.0)
                                                     : 0;
        benchsupport::note_below("  its growth per 1,000 rows (100 years beside empty)", per_thousand, "MB",
                                 0.2);
        benchsupport::note_below("  peak memory once the list holds every row, 100 years",
                                 at[100].counted_peak_mb, "MB", 80);
    }
}
BENCHMARK(BM_HistoryListBySize)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
