/*
 * A web page that is no page: 256 KB of random bytes (with a good share of
 * "<", "&" and ";"), and 256 KB of one word, taken in and drawn by a web
 * view of the phone's size. The view shows what a screen can hold and says
 * that the page was cut; taking such a page in must not hold the app's one
 * thread for longer than a few frames.
 */
#include "platform/device/files.h"
#include "platform/display/display.h"
#include "platform/native/native.h"
#include "platform/native/webview.h"
#include "platform/render/render.h"
#include "platform/runtime/runtime.h"
#include "support/goals.h"
#include "support/stage.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace platform;

namespace {

void set_up() {
    benchsupport::fresh_stage();
    native::reset();
    native::install();
}

std::string garbage(std::size_t size) {
    std::mt19937 random(7);
    const std::string often = "<&;> a";
    std::string page;
    page.reserve(size);
    while (page.size() < size)
        page += random() % 4 == 0 ? often[random() % often.size()] : static_cast<char>(random() % 256);
    return page;
}

void BM_PageTakenIn(benchmark::State& state) {
    set_up();
    const std::string page = state.range(0) == 0 ? garbage(256 * 1024) : std::string(256 * 1024, 'w');
    Pixmap screen;
    std::vector<double> times;
    for (auto _ : state) {
        auto view = native::newWebView(0, 90, 768, 934);
        const auto begin = std::chrono::steady_clock::now();
        view->loaded(0, "https://pelun.example/page", page);
        Runtime::get().advance(Runtime::frame_ms);
        render_screen(screen);
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count());
        state.PauseTiming();
        view->removeSelf();
        state.ResumeTiming();
    }
    benchsupport::note_below(state.range(0) == 0 ? "a page of 256 KB of random bytes taken in and drawn"
                                                 : "a page of one word of 256 KB taken in and drawn",
                             benchsupport::median(times), "ms", 100);
}
BENCHMARK(BM_PageTakenIn)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
