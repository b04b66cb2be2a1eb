/*
 * The day screen in use, against the 20-year diary on the Android phone: a
 * tap on a day cell of the month calendar until the first frame of that
 * day's screen is drawn, and an entry saved on the day screen ("Took Pill",
 * set and taken off again in turns) until the first frame of the calendar
 * that shows it is drawn. Both go through the scene manager with real touch
 * events, the virtual clock moved a frame at a time, as the window runs
 * them; the frames in between are not drawn, so the figure is the app's own
 * work from the touch to the first new frame. Beside each figure stands the
 * time of that frame alone (the rest is the screen's own work: the entry
 * stored, the screen built).
 */
#include "app/director.h"
#include "app/state.h"
#include "calendar/pelun.h"
#include "core/dates.h"
#include "core/db.h"
#include "core/keys.h"
#include "core/prefs.h"
#include "core/scenes.h"
#include "core/value.h"
#include "l10n/languages.h"
#include "platform/display/display.h"
#include "platform/render/render.h"
#include "platform/runtime/runtime.h"
#include "support/diary_world.h"
#include "support/goals.h"
#include "support/require.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace platform;

namespace {

class DayWorld : public benchsupport::DiaryWorld {
  public:
    DayWorld() : DiaryWorld("pelun-daybench-") {
        // A backup made just now: the calendar does not remind of one.
        benchsupport::require(
            core::db_insertpref(0, core::keys::lb, core::number_text(std::floor(core::now_seconds()))),
            "db_insertpref");
        core::loadbasicprefs();
        l10n::setlg_en();
        app::load_director();
        app::state().showyear = std::stoi(stats.last_day.substr(0, 4));
        app::state().showmonth = std::stoi(stats.last_day.substr(5, 2));
        app::director().changeScene(core::scenes::pelun);
        settle_on(core::scenes::pelun);
        render_screen(frame);
    }

    // Moves the clock a frame at a time until the named screen is current
    // and no change runs. False when it did not come.
    static bool settle_on(const std::string& scene) {
        Runtime& rt = Runtime::get();
        for (int i = 0; i < 200; ++i) {
            rt.advance(Runtime::frame_ms);
            if (!app::director().changing() && app::director().getCurrScene() == scene)
                return true;
        }
        return false;
    }

    // A touch that begins and ends a frame later at a point.
    void tap(double x, double y) {
        Runtime& rt = Runtime::get();
        const std::uint64_t id = m_next_touch++;
        Display::touch(TouchPhase::began, x, y, id, rt.getTimer());
        rt.advance(Runtime::frame_ms);
        Display::touch(TouchPhase::ended, x, y, id, rt.getTimer());
    }

    void draw() {
        render_screen(frame);
        benchmark::DoNotOptimize(frame.pixels.data());
    }
    // The moment the new screen stood built, before its frame was drawn.
    void mark_built() { built = std::chrono::steady_clock::now(); }
    std::chrono::steady_clock::time_point built;

    // The first visible text object of the screen in view with that text.
    static TextPtr find_text(const std::string& text) {
        TextPtr found;
        std::function<void(const Group&)> walk = [&](const Group& g) {
            for (const ObjectPtr& child : g.children()) {
                if (found || !child || !child->isVisible)
                    continue;
                if (auto t = std::dynamic_pointer_cast<TextObject>(child); t && t->text() == text)
                    found = t;
                else if (child->kind() == DisplayObject::Kind::Group)
                    walk(static_cast<const Group&>(*child));
            }
        };
        if (auto view = app::director().current_view(); view && view->kind() == DisplayObject::Kind::Group)
            walk(static_cast<const Group&>(*view));
        return found;
    }

    Pixmap frame;

  private:
    std::uint64_t m_next_touch = 1;
};

DayWorld& world() {
    static DayWorld w;
    return w;
}

double ms_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// From the calendar: a tap on the Thursday of the month's third row, until
// the day screen's first frame is drawn.
bool open_day(DayWorld& w) {
    auto* calendar = dynamic_cast<calendar::CalendarScene*>(app::director().module(core::scenes::pelun));
    if (!calendar)
        return false;
    w.tap(384, calendar->row_centre(2));
    if (!DayWorld::settle_on(core::scenes::chday))
        return false;
    w.mark_built();
    w.draw();
    return true;
}

// From the day screen: a tap on the pill row, which stores or removes the
// day's pill and goes back to the calendar, until its first frame is drawn.
// `set` tells which of the two the tap did.
bool save_pill(DayWorld& w, bool& set) {
    TextPtr row = DayWorld::find_text("Took Pill");
    set = row != nullptr;
    if (!row)
        row = DayWorld::find_text("(-) Took Pill");
    if (!row)
        return false;
    const Bounds b = row->contentBounds();
    w.tap((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
    if (!DayWorld::settle_on(core::scenes::pelun))
        return false;
    w.mark_built();
    w.draw();
    return true;
}

// The calendar on screen shows the pill mark on the chosen day.
bool calendar_shows_pill() {
    auto* calendar = dynamic_cast<calendar::CalendarScene*>(app::director().module(core::scenes::pelun));
    const std::vector<calendar::CellInfo>* cells =
        calendar ? calendar->cells_of(calendar->currentValue()) : nullptr;
    if (!cells)
        return false;
    for (const calendar::CellInfo& cell : *cells)
        if (cell.rday == app::state().choosedday)
            for (const calendar::CellMark& mark : cell.marks)
                if (mark.kind == "pill")
                    return true;
    return false;
}

// One round of a tap on a day and the pill saved; `time_open` picks the
// half whose time is the iteration's.
void day_round(benchmark::State& state, bool time_open, const char* what, double goal_ms) {
    DayWorld& w = world();
    std::vector<double> times, frames;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        const bool opened = open_day(w);
        const double open_ms = ms_since(t0), open_frame_ms = ms_since(w.built);
        t0 = std::chrono::steady_clock::now();
        bool set = false;
        const bool saved = opened && save_pill(w, set);
        const double save_ms = ms_since(t0), save_frame_ms = ms_since(w.built);
        if (!opened || !saved || calendar_shows_pill() != set) {
            state.SkipWithError(opened ? "the calendar does not show the saved pill"
                                       : "the day screen did not open");
            return;
        }
        const double ms = time_open ? open_ms : save_ms;
        times.push_back(ms);
        frames.push_back(time_open ? open_frame_ms : save_frame_ms);
        state.SetIterationTime(ms / 1000.0);
    }
    const double frame_ms = benchsupport::median(frames);
    state.counters["frame_ms"] = frame_ms;
    benchsupport::note_below(what, benchsupport::median(times), "ms", goal_ms);
    benchsupport::note_figure(std::string(what) + ": its frame", frame_ms, "ms");
}

void BM_TapDayToDayScreenFrame(benchmark::State& state) {
    day_round(state, true, "day screen from a tap on a day cell (android, median)", 25);
}
void BM_SaveEntryToCalendarFrame(benchmark::State& state) {
    day_round(state, false, "entry saved back to the drawn calendar (android, median)", 25);
}
BENCHMARK(BM_TapDayToDayScreenFrame)->UseManualTime()->Iterations(21)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveEntryToCalendarFrame)->UseManualTime()->Iterations(21)->Unit(benchmark::kMillisecond);

} // namespace
