/*
 * The list view with long lists: building a list of 5,000 rows (the history
 * of a twenty-year diary, with a header per year), scrolling it by one
 * screen with the finger (the rows that come into view are built, those
 * that leave are dropped), and one frame of a fling drawn to the screen.
 * Each should stay well under one frame of 16.7 ms.
 */
#include "core/theme.h"
#include "platform/device/files.h"
#include "platform/display/display.h"
#include "platform/render/render.h"
#include "platform/runtime/runtime.h"
#include "support/stage.h"
#include "ui/tableview.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

using namespace platform;

namespace {

void set_up() {
    benchsupport::fresh_stage();
    ui::tableView::reset_module();
    core::setglobalcolors(19);
}

std::vector<Json> history_rows(int n) {
    std::vector<Json> rows;
    rows.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i) {
        int year = 2024 - i / 250;
        rows.push_back({{"name", "Period from day " + std::to_string(i % 250 + 1) + " for 5 days"},
                        {"category", std::to_string(year)}});
    }
    return rows;
}

ui::tableView::ListOptions history_options(int n) {
    ui::tableView::ListOptions o;
    o.data = history_rows(n);
    o.cat = "category";
    o.backgroundColor = Rgba{0, 0, 0, 255};
    o.callback = [](const Json& row) {
        auto g = Display::newGroup(nullptr);
        auto r = Display::newRect(g.get(), 0, 0, 768, 90);
        r->setFillColor(30, 30, 30);
        TextOptions t;
        t.text = row.value("name", "");
        t.fontSize = 28;
        auto text = Display::newText(g.get(), t);
        text->setFillColor(200, 200, 200);
        text->anchorX = 0;
        text->x = 20;
        text->y = 45;
        return g;
    };
    return o;
}

void BM_BuildList5000(benchmark::State& state) {
    set_up();
    for (auto _ : state) {
        // The screen's own row records are made outside the measured time.
        state.PauseTiming();
        auto options = history_options(5000);
        state.ResumeTiming();
        auto list = ui::tableView::newList(std::move(options));
        benchmark::DoNotOptimize(list->row_count());
        state.PauseTiming();
        list->cleanUp();
        list->group()->removeSelf();
        ui::tableView::reset_module();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BuildList5000)->Unit(benchmark::kMillisecond);

// One screen (1024 units) of finger travel, delivered as the moves of one
// frame, and the frame that follows.
void BM_ScrollOneScreen(benchmark::State& state) {
    set_up();
    auto list = ui::tableView::newList(history_options(5000));
    auto& rt = Runtime::get();
    double y = 900;
    list->setYPos(-200000);
    for (auto _ : state) {
        Display::touch(TouchPhase::began, 300, y, 1, rt.getTimer());
        for (int i = 1; i <= 8; ++i)
            Display::touch(TouchPhase::moved, 300, y - 128.0 * i, 1, rt.getTimer());
        rt.advance(Runtime::frame_ms);
        state.PauseTiming();
        Display::touch(TouchPhase::ended, 300, y - 1024, 1, rt.getTimer());
        rt.advance(200);
        if (list->group()->y < -400000)
            list->setYPos(-200000);
        state.ResumeTiming();
    }
    state.counters["built_rows"] = list->built_rows();
}
BENCHMARK(BM_ScrollOneScreen)->Unit(benchmark::kMillisecond);

// A frame of a fling through the middle of the list, drawn at phone size.
void BM_FlingFrameDrawn(benchmark::State& state) {
    set_up();
    auto list = ui::tableView::newList(history_options(5000));
    auto& rt = Runtime::get();
    Pixmap screen;
    list->setYPos(-200000);
    for (auto _ : state) {
        state.PauseTiming();
        Display::touch(TouchPhase::began, 300, 900, 1, rt.getTimer());
        for (int i = 1; i <= 3; ++i) {
            Display::touch(TouchPhase::moved, 300, 900 - 60.0 * i, 1, rt.getTimer());
            rt.advance(Runtime::frame_ms);
        }
        Display::touch(TouchPhase::ended, 300, 720, 1, rt.getTimer());
        state.ResumeTiming();
        rt.advance(Runtime::frame_ms);
        render_screen(screen);
        state.PauseTiming();
        rt.advance(2000);
        if (list->group()->y < -400000)
            list->setYPos(-200000);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FlingFrameDrawn)->Unit(benchmark::kMillisecond);

} // namespace
