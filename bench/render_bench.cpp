/*
 * Rendering a screen of 300 mixed objects (shapes, texts in several scripts,
 * pictures) at the pixel sizes of a phone and a tablet, and hit-testing a
 * tap on that screen. The warm case is a frame as the app draws it again
 * and again; the cold case drops the decoded pictures and shaped texts
 * first, as the first frame of a new screen finds them. The same screen
 * also lies over the full-screen wallpaper of the sunrise theme, cold and
 * warm.
 */
#include "platform/device/files.h"
#include "platform/display/display.h"
#include "platform/render/render.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <string>

using namespace platform;

namespace {

const char* const phrases[] = {
    "Today",
    "Cycle day 14",
    "Next period in 5 days",
    "مرحبا بالعالم",
    "สวัสดีครับ",
    "你好，世界",
    "こんにちは",
    "안녕하세요",
    "Temperature 36.7",
    "Notes about the day that run over more than one line",
};

// Builds 300 objects in a list-like layout: per row a background shape, an
// icon picture, a text and a small marker shape, plus decorations.
void build_screen(int pixel_width, int pixel_height) {
    static bool folders_set = false;
    if (!folders_set) {
        const auto tmp = (std::filesystem::temp_directory_path() / "pelun-bench").string();
        set_folders(default_resource_dir(), tmp, tmp);
        install_render_services();
        folders_set = true;
    }
    Display::reset();
    Display::configure(pixel_width, pixel_height, 0);
    auto bg = Display::newRect(nullptr, 0, 0, 768, 1024);
    bg->setFillGradient({240, 240, 250, 255}, {200, 210, 235, 255});
    int count = 1;
    auto list = Display::newGroup();
    // Three columns of 24 rows fill the screen, so every object is drawn.
    for (int i = 0; count < 299; ++i) {
        const double top = 6 + (i % 24) * 42, left = (i / 24) * 256;
        auto row = Display::newRoundedRect(list.get(), left + 3, top, 250, 38, 8);
        row->setFillColor(255, 255, 255, 200);
        row->setStrokeColor(120, 120, 160);
        row->strokeWidth = 1;
        auto icon = Display::newImageRect(list.get(), i % 3 ? "test/picture.png" : "test/quad.png",
                                          Folder::Resource, 32, 32);
        icon->x = left + 22;
        icon->y = top + 19;
        if (i % 4 == 0)
            icon->setFillColor(255, 180, 180);
        const bool wrapped = i % 10 == 9;
        auto text = Display::newText(
            list.get(), {phrases[i % 10], left + 42, top + 4, wrapped ? 180.0 : 0.0, wrapped ? 32.0 : 0.0,
                         i % 2 ? "Helvetica" : "Helvetica-Bold", wrapped ? 13.0 : 18.0});
        text->setTextColor(30, 30, 60);
        auto dot = Display::newCircle(list.get(), left + 238, top + 19, 6);
        dot->setFillColor(220, 60, 90);
        count += 4;
        if (i % 5 == 0 && count < 299) {
            auto line = Display::newLine(list.get(), left + 40, top + 36, left + 225, top + 36);
            line->setStrokeColor(150, 150, 200);
            line->strokeWidth = 2;
            ++count;
        }
    }
    auto star = Display::newPolygon(
        nullptr, 700, 980,
        {{0, -30}, {9, -9}, {30, -9}, {13, 4}, {19, 25}, {0, 13}, {-19, 25}, {-13, 4}, {-30, -9}, {-9, -9}});
    star->setFillColor(250, 200, 40);
    star->addTapListener([](const TapEvent&) { return true; });
    for (int i = 1; i <= list->numChildren(); i += 7)
        list->child(i)->addTouchListener([](const TouchEvent&) { return false; });
}

void BM_RenderScreen(benchmark::State& state) {
    build_screen(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        Pixmap pm = render_screen();
        benchmark::DoNotOptimize(pm.pixels.data());
    }
    state.counters["objects"] = 300;
    state.SetLabel(std::to_string(state.range(0)) + "x" + std::to_string(state.range(1)));
    Display::reset();
}
BENCHMARK(BM_RenderScreen)
    ->Args({1080, 2160})
    ->Args({1536, 2048})
    ->Args({768, 1024})
    ->Unit(benchmark::kMillisecond);

// As a window redraws: into the same pixmap every frame.
void BM_RenderScreenReused(benchmark::State& state) {
    build_screen(int(state.range(0)), int(state.range(1)));
    Pixmap pm;
    for (auto _ : state) {
        render_screen(pm);
        benchmark::DoNotOptimize(pm.pixels.data());
    }
    state.SetLabel(std::to_string(state.range(0)) + "x" + std::to_string(state.range(1)));
    Display::reset();
}
BENCHMARK(BM_RenderScreenReused)->Args({1080, 2160})->Args({1536, 2048})->Unit(benchmark::kMillisecond);

void BM_RenderScreenCold(benchmark::State& state) {
    build_screen(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        clear_render_caches();
        Pixmap pm = render_screen();
        benchmark::DoNotOptimize(pm.pixels.data());
    }
    state.SetLabel(std::to_string(state.range(0)) + "x" + std::to_string(state.range(1)));
    Display::reset();
}
BENCHMARK(BM_RenderScreenCold)->Args({1080, 2160})->Unit(benchmark::kMillisecond);

// A screen under the full-screen wallpaper of the sunrise theme, as the
// calendar shows it: the cold frame decodes the picture and scales it, the
// warm ones draw what was kept of it. Phone and tablet.
void wallpaper_screen(int pixel_width, int pixel_height) {
    build_screen(pixel_width, pixel_height);
    // The wallpaper takes the place of the screen's background gradient.
    Display::stage().child(1)->removeSelf();
    auto wallpaper =
        Display::newImage(nullptr, "graphics/theme999/bg_background_sunrise.jpg", Folder::Resource);
    wallpaper->xScale = 768 / std::max(1.0, wallpaper->width());
    wallpaper->yScale = 1024 / std::max(1.0, wallpaper->height());
    wallpaper->x = 384;
    wallpaper->y = 512;
    wallpaper->toBack();
}

void BM_WallpaperScreenCold(benchmark::State& state) {
    wallpaper_screen(int(state.range(0)), int(state.range(1)));
    Pixmap pm;
    for (auto _ : state) {
        state.PauseTiming();
        clear_render_caches();
        state.ResumeTiming();
        render_screen(pm);
        benchmark::DoNotOptimize(pm.pixels.data());
    }
    state.SetLabel(std::to_string(state.range(0)) + "x" + std::to_string(state.range(1)));
    Display::reset();
}
BENCHMARK(BM_WallpaperScreenCold)->Args({1080, 2160})->Args({1536, 2048})->Unit(benchmark::kMillisecond);

void BM_WallpaperScreenWarm(benchmark::State& state) {
    wallpaper_screen(int(state.range(0)), int(state.range(1)));
    Pixmap pm;
    render_screen(pm);
    render_screen(pm);
    for (auto _ : state) {
        render_screen(pm);
        benchmark::DoNotOptimize(pm.pixels.data());
    }
    state.SetLabel(std::to_string(state.range(0)) + "x" + std::to_string(state.range(1)));
    Display::reset();
}
BENCHMARK(BM_WallpaperScreenWarm)->Args({1080, 2160})->Args({1536, 2048})->Unit(benchmark::kMillisecond);

void BM_HitTestTap(benchmark::State& state) {
    build_screen(1080, 2160);
    // A point over a row of the list (row, icon or text, all under it).
    const double x = 100, y = 6 + 7 * 42 + 20;
    for (auto _ : state) {
        auto hits = Display::hit_test(x, y);
        benchmark::DoNotOptimize(hits.data());
    }
    Display::reset();
}
BENCHMARK(BM_HitTestTap)->Unit(benchmark::kMicrosecond);

void BM_TapDispatch(benchmark::State& state) {
    build_screen(1080, 2160);
    // A whole tap, began and ended, on the star at the bottom of the screen.
    double t = 0;
    std::uint64_t id = 1;
    for (auto _ : state) {
        Display::touch(TouchPhase::began, 700, 980, id, t);
        Display::touch(TouchPhase::ended, 700, 980, id, t + 80);
        t += 200;
        ++id;
    }
    Display::reset();
}
BENCHMARK(BM_TapDispatch)->Unit(benchmark::kMicrosecond);

void BM_MeasureNewText(benchmark::State& state) {
    build_screen(1080, 2160);
    int n = 0;
    for (auto _ : state) {
        // A text not seen before, as a screen full of new numbers needs.
        auto size = measure_text("Cycle day " + std::to_string(n++), "Helvetica", 24, 0, TextAlign::left);
        benchmark::DoNotOptimize(size);
    }
    Display::reset();
}
BENCHMARK(BM_MeasureNewText)->Unit(benchmark::kMicrosecond);

} // namespace
