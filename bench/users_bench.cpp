/*
 * Benchmark of the switch between two users who each keep a 20-year diary
 * on the device, in different themes and languages: from the tap on the
 * other user's row in the user list to the first drawn frame of her
 * calendar. The switch reloads her settings, language and colours, cancels
 * the planned reminders, and the calendar is built and drawn for her.
 */
#include "app/director.h"
#include "app/state.h"
#include "core/db.h"
#include "core/keys.h"
#include "core/prefs.h"
#include "core/scenes.h"
#include "core/state.h"
#include "l10n/languages.h"
#include "platform/display/display.h"
#include "platform/render/render.h"
#include "platform/runtime/runtime.h"
#include "support/diary_generator.h"
#include "support/diary_world.h"
#include "support/goals.h"
#include "support/require.h"
#include "users/usermanagement.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

using namespace platform;

namespace {

class TwoUserWorld : public benchsupport::DiaryWorld {
  public:
    TwoUserWorld() : DiaryWorld("pelun-usersbench-") {
        // The default user keeps the modern theme in English; the second
        // user her own diary in Pelun White in German.
        benchsupport::require(core::db_insertpref(0, core::keys::tm_ver, "1"), "db_insertpref");
        benchsupport::require(core::db_insertpref(0, core::keys::fs, "0"), "db_insertpref");
        benchsupport::require(core::db_insertpref(1, core::keys::th, "50"), "db_insertpref");
        benchsupport::require(core::db_insertpref(1, core::keys::la, "1"), "db_insertpref");
        second = std::to_string(core::db_insertUser("Zoë"));
        core::prefs().actuserid = second;
        benchsupport::require(core::setbasicprefs(), "setbasicprefs");
        benchsupport::require(core::db_insertpref(second, core::keys::th, "16"), "db_insertpref");
        benchsupport::require(core::db_insertpref(second, core::keys::la, "2"), "db_insertpref");
        benchsupport::DiaryOptions options;
        options.seed = 20240607;
        benchsupport::write_diary(options);
        core::prefs().actuserid = first;
        benchsupport::require(core::db_setactualuserid(first), "db_setactualuserid");
        core::loadbasicprefs();
        l10n::setlg_en();
        l10n::setlocallanguage();
        app::load_director();
    }
    const std::string first = "1";
    std::string second;
};

TwoUserWorld& world() {
    static TwoUserWorld w;
    return w;
}

void settle_changes() {
    Runtime::get().advance(5);
    for (int i = 0;
         i < 200 && (app::director().changing() || app::director().getCurrScene() != core::scenes::pelun);
         ++i)
        Runtime::get().advance(Runtime::frame_ms);
}

void BM_SwitchUserToFirstCalendarFrame(benchmark::State& state) {
    auto& w = world();
    std::vector<double> times;
    for (auto _ : state) {
        app::director().changeScene(core::scenes::usermanagement);
        for (int i = 0; i < 100 && app::director().changing(); ++i)
            Runtime::get().advance(Runtime::frame_ms);
        auto* list =
            dynamic_cast<users::UserManagementScene*>(app::director().module(core::scenes::usermanagement));
        int other = 0;
        if (list)
            for (const auto& row : list->rows())
                if (!row.active)
                    other = row.position;
        const auto t0 = std::chrono::steady_clock::now();
        if (!list || other == 0) {
            state.SkipWithError("the user list did not open");
            break;
        }
        list->choose_row(other);
        settle_changes();
        Pixmap frame = render_screen();
        benchmark::DoNotOptimize(frame.pixels.data());
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        times.push_back(ms);
        state.SetIterationTime(ms / 1000.0);
        if (app::director().getCurrScene() != core::scenes::pelun) {
            state.SkipWithError("the calendar did not open");
            break;
        }
    }
    state.counters["users"] = 2;
    benchmark::DoNotOptimize(w.second);
    benchsupport::note_below("user switch: tap on the row to her calendar's first frame (median)",
                             benchsupport::median(times), "ms", 100);
}
BENCHMARK(BM_SwitchUserToFirstCalendarFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
