/*
 * Benchmarks of the settings hub against a real "pelun.db" holding a
 * made-up 20-year diary: the whole build of `pelun-prefs` in the headless
 * display tree (the preference load with both averages over every recorded
 * period, the rows and the list with the rows on screen), in the theme-50
 * look and in a classic look; and the first frame of it, drawn with no
 * picture decoded and no text shaped yet. The hub has one frame's time,
 * 16 ms, to appear.
 */
#include "app/director.h"
#include "app/state.h"
#include "core/db.h"
#include "core/keys.h"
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
#include "settings/prefs.h"
#include "support/diary_generator.h"
#include "support/diary_world.h"
#include "support/require.h"
#include "ui/tableview.h"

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
class PrefsWorld : public benchsupport::DiaryWorld {
  public:
    PrefsWorld() : DiaryWorld("pelun-prefsbench-") {
        l10n::setlg_en();
        l10n::setlangarrays();
        app::load_director();
    }
    void use_theme(const char* theme) {
        benchsupport::require(core::db_insertpref(core::prefs().actuserid, core::keys::th, theme),
                              "db_insertpref");
    }
};

PrefsWorld& world() {
    core::store();
    core::prefs();
    platform::folders();
    static PrefsWorld w;
    return w;
}

void build_hub(benchmark::State& state, const char* theme) {
    auto& w = world();
    w.use_theme(theme);
    for (auto _ : state) {
        auto module = std::make_unique<settings::PrefsScene>();
        auto view = module->create(Json::object());
        benchmark::DoNotOptimize(view.get());
        module->removeall();
    }
}

void BM_PrefsHubBuild_Theme50(benchmark::State& state) {
    build_hub(state, "50");
}
BENCHMARK(BM_PrefsHubBuild_Theme50)->Unit(benchmark::kMillisecond);

void BM_PrefsHubBuild_Classic(benchmark::State& state) {
    build_hub(state, "19");
}
BENCHMARK(BM_PrefsHubBuild_Classic)->Unit(benchmark::kMillisecond);

void BM_PrefsHubFirstFrame(benchmark::State& state) {
    auto& w = world();
    w.use_theme("50");
    for (auto _ : state) {
        clear_render_caches();
        auto module = std::make_unique<settings::PrefsScene>();
        auto view = module->create(Json::object());
        Display::stage().insert(view);
        Pixmap frame = render_screen();
        benchmark::DoNotOptimize(frame.pixels.data());
        module->removeall();
    }
}
BENCHMARK(BM_PrefsHubFirstFrame)->Unit(benchmark::kMillisecond);

} // namespace
