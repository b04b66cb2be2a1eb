/*
 * The month calendar in use, against the 20-year diary: flicks made of the
 * touch events of a real flick (a finger down on a day, moved a frame at a
 * time across the screen, lifted), with the frames of the glide that
 * follows drawn as the window draws them; the warm frame of the calendar
 * after a flick on the Android phone and on the iPad, each beside the warm
 * frame of the floor program drawing the same screen; and a long session of
 * 600 flicks forward into months not shown before, which reports the display
 * objects, the frame time, the last 60 flicks beside the first 60 and the
 * memory growth. Beside them: the year overview on the iPad
 * turned to landscape, built and drawn once.
 */
#include "app/director.h"
#include "app/state.h"
#include "calendar/landscape.h"
#include "calendar/pelun.h"
#include "core/prefs.h"
#include "l10n/languages.h"
#include "platform/device/profile.h"
#include "platform/display/display.h"
#include "platform/render/render.h"
#include "platform/runtime/runtime.h"
#include "support/diary_world.h"
#include "support/frame_recipe.h"
#include "support/goals.h"
#include "support/memory.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace platform;

namespace {

class SessionWorld : public benchsupport::DiaryWorld {
  public:
    SessionWorld() : DiaryWorld("pelun-sessionbench-") {
        core::loadbasicprefs();
        l10n::setlg_en();
        app::load_director();
    }
};

SessionWorld& world() {
    static SessionWorld w;
    return w;
}

double ms_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

int count_objects(const DisplayObject& object) {
    int n = 1;
    if (object.kind() == DisplayObject::Kind::Group)
        for (const auto& child : static_cast<const Group&>(object).children())
            if (child)
                n += count_objects(*child);
    return n;
}

// The calendar of the diary's last month, shown on the stage of a device.
class ShownCalendar {
  public:
    explicit ShownCalendar(const char* device) {
        SessionWorld& w = world();
        const DeviceProfile profile = *find_profile(device);
        set_device(profile);
        Display::reset();
        Display::configure(profile.pixelWidth, profile.pixelHeight, profile.safeAreaTopPx);
        app::state().showyear = std::stoi(w.stats.last_day.substr(0, 4));
        app::state().showmonth = std::stoi(w.stats.last_day.substr(5, 2));
        m_module = std::make_unique<calendar::CalendarScene>();
        m_view = m_module->create(Json::object());
        Display::stage().insert(m_view);
        Runtime::get().advance(500);
        draw();
    }
    ~ShownCalendar() {
        m_module->removeall();
        set_device(*find_profile("android"));
        Display::reset();
        Display::configure(1080, 2160, 0);
    }

    // A flick to the next (+1) or the previous (-1) month: the finger goes
    // down on a day of the middle row, moves 300 units in six frames and is
    // lifted; then the strip glides into place frame by frame, each frame
    // drawn when draw_glide is set. Returns the frames drawn.
    int flick(int direction, bool draw_glide) {
        const double y = m_module->row_centre(3), x0 = direction > 0 ? 530 : 230;
        const double x1 = x0 - direction * 300.0;
        Runtime& rt = Runtime::get();
        const std::uint64_t id = m_next_touch++;
        Display::touch(TouchPhase::began, x0, y, id, rt.getTimer());
        for (int i = 1; i <= 6; ++i) {
            rt.advance(Runtime::frame_ms);
            Display::touch(TouchPhase::moved, x0 + (x1 - x0) * i / 6.0, y, id, rt.getTimer());
            if (draw_glide)
                draw();
        }
        rt.advance(Runtime::frame_ms);
        Display::touch(TouchPhase::ended, x1, y, id, rt.getTimer());
        int frames = 0;
        for (int i = 0; i < 40; ++i) {
            rt.advance(Runtime::frame_ms);
            if (draw_glide) {
                draw();
                ++frames;
            }
        }
        return frames;
    }

    // One frame drawn into the frame buffer kept from frame to frame; its time in ms.
    double draw() {
        const auto t0 = std::chrono::steady_clock::now();
        render_screen(m_frame);
        benchmark::DoNotOptimize(m_frame.pixels.data());
        return ms_since(t0);
    }
    double median_frame(int frames) {
        std::vector<double> times;
        for (int i = 0; i < frames; ++i)
            times.push_back(draw());
        return benchsupport::median(times);
    }
    int objects() const { return count_objects(Display::stage()); }
    const calendar::CalendarScene& scene() const { return *m_module; }

  private:
    std::unique_ptr<calendar::CalendarScene> m_module;
    ObjectPtr m_view;
    Pixmap m_frame;
    std::uint64_t m_next_touch = 1;
};

// One flick to the next month with every frame of its glide drawn.
void BM_FlickWithGlideFrames(benchmark::State& state) {
    ShownCalendar calendar("android");
    int frames = 0;
    for (auto _ : state)
        frames += calendar.flick(+1, true);
    state.counters["glide_frames"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
    if (calendar.scene().currentValue() == 2)
        state.SkipWithError("the flicks did not turn the page");
}
BENCHMARK(BM_FlickWithGlideFrames)->Iterations(12)->Unit(benchmark::kMillisecond);

// The frame of the calendar once a flick has come to rest, beside the warm
// frame of the floor program drawing the same screen (the same libraries,
// every picture kept at its drawn size, every text kept shaped).
void warm_frame(benchmark::State& state, const char* device) {
    ShownCalendar calendar(device);
    calendar.flick(+1, false);
    calendar.median_frame(3);
    std::vector<double> times;
    for (auto _ : state) {
        const double ms = calendar.draw();
        times.push_back(ms);
        state.SetIterationTime(ms / 1000.0);
    }
    const std::string recipe = (world().folder() / (std::string(device) + ".recipe")).string();
    const DisplayMetrics& m = Display::metrics();
    benchsupport::FloorRun floor;
    if (benchsupport::write_frame_recipe(recipe))
        floor = benchsupport::median_frame_floor(recipe, m.pixelWidth, m.pixelHeight, 30, 5);
    if (!floor.ok) {
        state.SkipWithError("the frame floor program did not draw the calendar");
        return;
    }
    state.counters["floor_ms"] = floor.warm_frame_ms;
    benchsupport::note_against_floor(std::string("warm frame after a flick, theme 19 (") + device +
                                         ", median)",
                                     benchsupport::median(times), "ms", floor.warm_frame_ms, 2);
}
void BM_WarmFrameAndroid(benchmark::State& state) {
    warm_frame(state, "android");
}
void BM_WarmFrameIpad(benchmark::State& state) {
    warm_frame(state, "ipad");
}
BENCHMARK(BM_WarmFrameAndroid)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WarmFrameIpad)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

// 600 flicks forward, each into a month not shown before, one frame drawn
// after each: the last 60 flicks beside the first 60 and the memory growth.
void BM_Session600FlicksIntoNewMonths(benchmark::State& state) {
    for (auto _ : state) {
        ShownCalendar calendar("android");
        const int objects_start = calendar.objects();
        const double frame_start = calendar.median_frame(15);
        const double memory_start = benchsupport::resident_mb();
        double memory_peak = memory_start;
        std::vector<double> blocks;
        int objects_most = objects_start;
        for (int b = 0; b < 10; ++b) {
            const auto t0 = std::chrono::steady_clock::now();
            for (int i = 0; i < 60; ++i) {
                calendar.flick(+1, false);
                calendar.draw();
                memory_peak = std::max(memory_peak, benchsupport::resident_mb());
            }
            blocks.push_back(ms_since(t0));
            objects_most = std::max(objects_most, calendar.objects());
        }
        const double frame_end = calendar.median_frame(15);
        const double memory_end = benchsupport::resident_mb();
        state.counters["objects_start"] = objects_start;
        state.counters["objects_most"] = objects_most;
        state.counters["frame_start_ms"] = frame_start;
        state.counters["frame_end_ms"] = frame_end;
        state.counters["block60_first_ms"] = blocks.front();
        state.counters["block60_last_ms"] = blocks.back();
        state.counters["rss_start_MB"] = memory_start;
        state.counters["rss_peak_MB"] = memory_peak;
        state.counters["rss_end_MB"] = memory_end;
        benchsupport::note_figure("session: display objects of the first calendar", objects_start, "");
        benchsupport::note_below("session: most display objects in 600 flicks, times the first's",
                                 static_cast<double>(objects_most) / objects_start, "x", 2);
        benchsupport::note_figure("session: frame at the start", frame_start, "ms");
        benchsupport::note_below("session: frame after 600 flicks, times the first's",
                                 frame_end / frame_start, "x", 1.2);
        benchsupport::note_figure("session: the first 60 flicks", blocks.front(), "ms");
        benchsupport::note_figure("session: the last 60 flicks", blocks.back(), "ms");
        benchsupport::note_below("session: the last 60 flicks / the first 60", blocks.back() / blocks.front(),
                                 "x", 1.3);
        benchsupport::note_figure("session: resident memory at the start", memory_start, "MB");
        benchsupport::note_below("session: memory growth in 600 flicks (peak above the start)",
                                 memory_peak - memory_start, "MB", 10);
    }
}
BENCHMARK(BM_Session600FlicksIntoNewMonths)->Iterations(1)->Unit(benchmark::kMillisecond);

// The year overview of the iPad turned to landscape: the scene built and its
// first frame drawn.
void BM_YearOverviewIpadTurned(benchmark::State& state) {
    SessionWorld& w = world();
    const DeviceProfile profile = *find_profile("ipad");
    set_device(profile);
    platform::device().orientation = "landscapeLeft";
    Display::reset();
    Display::configure(profile.pixelHeight, profile.pixelWidth, 0);
    Pixmap frame;
    for (auto _ : state) {
        app::state().showyear_land = std::stoi(w.stats.last_day.substr(0, 4));
        auto module = std::make_unique<calendar::LandscapeScene>();
        auto view = module->create(Json::object());
        Display::stage().insert(view);
        render_screen(frame);
        benchmark::DoNotOptimize(frame.pixels.data());
        state.PauseTiming();
        module->removeall();
        state.ResumeTiming();
    }
    platform::device().orientation = "portrait";
    set_device(*find_profile("android"));
    Display::reset();
    Display::configure(1080, 2160, 0);
}
BENCHMARK(BM_YearOverviewIpadTurned)->Unit(benchmark::kMillisecond);

} // namespace
