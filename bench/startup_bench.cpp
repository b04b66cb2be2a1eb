/*
 * Cold starts of the headless app, each against the floor of the same work.
 *
 * A start runs the program as a child, afresh for every run and on a fresh
 * copy of a documents folder, with a driver script that waits out the
 * splash, expects the calendar, draws frames (the `frame` command, which
 * writes no file) and ends. The diary is the made-up one of 0, 20 or 80
 * years, its consent current (so the first frame is the calendar's, not a
 * pop-up's), as an earlier start of the app left it; the time counted is
 * from the start of the child to the moment it reports the drawn frame on
 * standard error. The floor is the frame floor program (bench/floor) started
 * the same way on the recipe of the same calendar screen: the same libraries
 * shaping the same texts, decoding the same pictures and drawing one frame
 * of 1080 x 2160. App and floor runs take turns, so that a machine busy with
 * other work slows both alike, and the figures are medians.
 *
 * Figures: the start in the sunrise wallpaper theme (19) and the flat theme
 * (50); the second frame after the start beside a warm frame; the start with
 * the 80-year diary beside the empty one, for later starts and for the first
 * start of a diary an older version left (without the app's indexes); and
 * the `shot` of the calendar (render and PNG) beside libpng writing the same
 * frame at level 1.
 *
 * The app is build/pelun beside this program, or the one named by
 * PELUN_BENCH_APP. With PELUN_BENCH_KEEP=DIR the prepared folders are made
 * there and kept, for profiling single runs.
 */
#include "app/director.h"
#include "app/state.h"
#include "calendar/pelun.h"
#include "core/db.h"
#include "core/keys.h"
#include "core/prefs.h"
#include "core/repairs.h"
#include "core/state.h"
#include "l10n/languages.h"
#include "platform/device/files.h"
#include "platform/display/display.h"
#include "platform/render/render.h"
#include "platform/runtime/runtime.h"
#include "support/child.h"
#include "support/diary_world.h"
#include "support/floors.h"
#include "support/frame_recipe.h"
#include "support/goals.h"
#include "support/require.h"

#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

fs::path app_path() {
    if (const char* app = std::getenv("PELUN_BENCH_APP"))
        return app;
    return fs::read_symlink("/proc/self/exe").parent_path() / "pelun";
}

enum class DiaryAge { later_start, older_version };

// The frames each start draws after the first: the second frame, then warm ones.
constexpr int k_warm_frames = 5;
constexpr int k_runs = 15;

// A documents folder with a diary, made once per program run and kind.
class StartWorld : public benchsupport::DiaryWorld {
  public:
    StartWorld(int years, const std::string& theme, DiaryAge age)
        : DiaryWorld("pelun-startbench-" + std::to_string(years) + "y-" + theme + "-", years) {
        if (const char* keep_dir = std::getenv("PELUN_BENCH_KEEP")) {
            m_base = fs::path(keep_dir) / (std::to_string(years) + "y-" + theme +
                                           (age == DiaryAge::older_version ? "-older" : ""));
            m_keep = true;
            fs::remove_all(m_base);
        } else {
            m_base = folder() / "start";
        }
        fs::create_directories(m_base);
        // The first start is long over, the consent is current and the
        // app has run on this diary before (and ended well): the checks of
        // old day keys are done.
        benchsupport::require(core::db_insertpref(0, core::keys::fs, "0"), "db_insertpref");
        benchsupport::require(core::db_insertpref(0, core::keys::tm_ver, "1"), "db_insertpref");
        benchsupport::require(core::db_insertpref(0, core::keys::th, theme), "db_insertpref");
        core::note_repaired();
        write_recipe();
        core::store() = core::Store{}; // closes the database
        fs::create_directories(m_base / "diary");
        for (const auto& entry : fs::directory_iterator(folder()))
            if (entry.path().filename() == "pelun.db")
                fs::copy(entry.path(), m_base / "diary" / "pelun.db");
        script = m_base / "start.pls";
        std::ofstream s(script);
        s << "wait 3100\nexpect scene pelun\nprint scene\n";
        for (int i = 0; i <= k_warm_frames; ++i)
            s << "frame\n";
        s.close();
        shot_script = m_base / "shot.pls";
        std::ofstream t(shot_script);
        t << "wait 3100\nexpect scene pelun\nframe\nframe\nshot " << (m_base / "shot.png").string()
          << "\nprint scene\n";
        t.close();
        // One start, whose documents folder each run copies: the logger's
        // database, the analytics id and the logs, as every start after the
        // first finds them.
        run_once(script);
        fs::remove_all(m_base / "diary");
        fs::rename(m_base / "docs", m_base / "diary");
        if (age == DiaryAge::older_version)
            drop_indexes();
    }
    ~StartWorld() override {
        std::error_code ec;
        if (m_keep)
            return;
        fs::remove_all(m_base, ec);
    }

    struct Run {
        bool ok = false;
        double shown_ms = 0;
        std::vector<double> frame_ms; // the moment of each frame drawn
        double shot_ms = 0;           // from the frame before the shot to its end
        double max_rss_mb = 0;
    };

    // Runs the app once with the script, on a fresh copy of the diary. The
    // moments are read from its output: "pelun" on standard output when the
    // calendar is shown (and after the shot), the frame line on standard
    // error when a frame is drawn.
    Run run_once(const fs::path& which) const {
        Run run;
        std::error_code ec;
        fs::remove_all(m_base / "docs", ec);
        fs::remove_all(m_base / "docs-tmp", ec);
        fs::copy(m_base / "diary", m_base / "docs", fs::copy_options::recursive, ec);
        setenv("PELUN_ANALYTICS_URL", "http://127.0.0.1:9/collect", 1);
        int scenes = 0;
        const benchsupport::ChildEnd end =
            benchsupport::run_child({app_path().string(), "--headless", "--script", which.string(), "--docs",
                                     (m_base / "docs").string(), "--now", stats.last_day + " 10:00",
                                     "--server", "http://127.0.0.1:9"},
                                    [&](const std::string& line, double ms) {
                                        if (line == "pelun") {
                                            if (scenes++ == 0 && which == script)
                                                run.shown_ms = ms;
                                            else if (!run.frame_ms.empty())
                                                run.shot_ms = ms - run.frame_ms.back();
                                        } else if (line == "pelun: frame drawn") {
                                            run.frame_ms.push_back(ms);
                                        }
                                    });
        run.max_rss_mb = end.max_rss_mb;
        const bool finished = which == script ? run.frame_ms.size() == k_warm_frames + 1 : run.shot_ms > 0;
        run.ok = end.exited_well && finished;
        return run;
    }

    fs::path script, shot_script;
    fs::path recipe() const { return m_base / "calendar.recipe"; }
    fs::path shot_file() const { return m_base / "shot.png"; }

  private:
    // The calendar as the start shows it, written as the frame floor's recipe.
    void write_recipe() {
        core::loadbasicprefs();
        l10n::setlg_en();
        app::load_director();
        app::state().showyear = std::stoi(stats.last_day.substr(0, 4));
        app::state().showmonth = std::stoi(stats.last_day.substr(5, 2));
        auto module = std::make_unique<calendar::CalendarScene>();
        auto view = module->create(platform::Json::object());
        platform::Display::stage().insert(view);
        platform::Runtime::get().advance(500);
        benchsupport::write_frame_recipe(recipe().string());
        module->removeall();
        app::unload_director();
        platform::Display::reset();
    }

    // An older version of the app made none of the indexes.
    void drop_indexes() const {
        sqlite3* db = nullptr;
        if (sqlite3_open((m_base / "diary" / "pelun.db").string().c_str(), &db) == SQLITE_OK)
            sqlite3_exec(db,
                         "DROP INDEX IF EXISTS data_userid_kind_day; DROP INDEX IF EXISTS prefs_userid_pref; "
                         "DROP INDEX IF EXISTS multisex_userid_day;",
                         nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }

    fs::path m_base;
    bool m_keep = false;
};

// One world per kind of diary, made when first asked for and kept for the run.
StartWorld& world(int years, const std::string& theme, DiaryAge age = DiaryAge::later_start) {
    static std::map<std::string, std::unique_ptr<StartWorld>> worlds;
    const std::string key =
        std::to_string(years) + "/" + theme + (age == DiaryAge::older_version ? "/older" : "");
    auto& w = worlds[key];
    if (!w)
        w = std::make_unique<StartWorld>(years, theme, age);
    return *w;
}

struct StartFigures {
    bool ok = false;
    double drawn = 0, shown = 0, second = 0, warm = 0, rss = 0;
};

// k_runs starts of the world, each paired with a turn of `also`.
template <class Also> StartFigures median_start(const StartWorld& w, Also also) {
    std::vector<double> drawn, shown, second, warm;
    StartFigures f;
    for (int i = 0; i < k_runs; ++i) {
        const StartWorld::Run run = w.run_once(w.script);
        if (!run.ok)
            return f;
        drawn.push_back(run.frame_ms[0]);
        shown.push_back(run.shown_ms);
        second.push_back(run.frame_ms[1] - run.frame_ms[0]);
        std::vector<double> later;
        for (std::size_t k = 2; k < run.frame_ms.size(); ++k)
            later.push_back(run.frame_ms[k] - run.frame_ms[k - 1]);
        warm.push_back(benchsupport::median(later));
        f.rss = std::max(f.rss, run.max_rss_mb);
        also();
    }
    f.ok = true;
    f.drawn = benchsupport::median(drawn);
    f.shown = benchsupport::median(shown);
    f.second = benchsupport::median(second);
    f.warm = benchsupport::median(warm);
    return f;
}

// The start against the frame floor of the same screen, in one theme.
void start_in_theme(benchmark::State& state, const std::string& theme, const std::string& label) {
    StartWorld& w = world(20, theme);
    for (auto _ : state) {
        std::vector<double> floors;
        const StartFigures f = median_start(w, [&] {
            const auto floor = benchsupport::run_frame_floor(w.recipe().string(), 1080, 2160, 0);
            if (floor.ok)
                floors.push_back(floor.first_frame_ms);
        });
        if (!f.ok || floors.size() != k_runs) {
            state.SkipWithError("the app or the floor did not reach the drawn calendar");
            return;
        }
        const double floor = benchsupport::median(floors);
        state.SetIterationTime(f.drawn / 1000.0);
        state.counters["drawn_ms"] = f.drawn;
        state.counters["floor_ms"] = floor;
        state.counters["shown_ms"] = f.shown;
        state.counters["max_rss_MB"] = f.rss;
        benchsupport::note_against_floor("cold start to the first calendar frame, " + label + ", 20 years",
                                         f.drawn, "ms", floor, 1.3);
        benchsupport::note_figure("  of it until the calendar was shown (before drawing), " + label, f.shown,
                                  "ms");
        benchsupport::note_figure("  peak memory of the start, " + label, f.rss, "MB");
        if (theme == "19")
            benchsupport::note_against_floor("the second frame after the start, " + label +
                                                 ", beside a warm one",
                                             f.second, "ms", f.warm, 1.2);
    }
}

void BM_ColdStartTheme19(benchmark::State& state) {
    start_in_theme(state, "19", "theme 19");
}
void BM_ColdStartTheme50(benchmark::State& state) {
    start_in_theme(state, "50", "theme 50");
}
BENCHMARK(BM_ColdStartTheme19)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColdStartTheme50)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// The start with the 80-year diary beside the start with an empty one (and
// the 20-year one shown between them), runs taking turns.
void start_by_size(benchmark::State& state, DiaryAge age, double goal, const std::string& label) {
    StartWorld& empty = world(0, "19", age);
    StartWorld& twenty = world(20, "19", age);
    StartWorld& eighty = world(80, "19", age);
    for (auto _ : state) {
        std::vector<double> at0, at20, at80;
        bool ok = true;
        for (int i = 0; i < k_runs && ok; ++i) {
            const auto a = empty.run_once(empty.script);
            const auto b = twenty.run_once(twenty.script);
            const auto c = eighty.run_once(eighty.script);
            ok = a.ok && b.ok && c.ok;
            if (ok) {
                at0.push_back(a.frame_ms[0]);
                at20.push_back(b.frame_ms[0]);
                at80.push_back(c.frame_ms[0]);
            }
        }
        if (!ok) {
            state.SkipWithError("the app did not reach the drawn calendar");
            return;
        }
        const double m0 = benchsupport::median(at0), m20 = benchsupport::median(at20),
                     m80 = benchsupport::median(at80);
        state.SetIterationTime(m80 / 1000.0);
        state.counters["empty_ms"] = m0;
        state.counters["20y_ms"] = m20;
        state.counters["80y_ms"] = m80;
        benchsupport::note_figure("start, " + label + ", empty diary", m0, "ms");
        benchsupport::note_figure("start, " + label + ", 20 years", m20, "ms");
        benchsupport::note_figure("start, " + label + ", 80 years", m80, "ms");
        benchsupport::note_figure("  20 years / empty, " + label, m20 / m0, "x");
        benchsupport::note_against_floor("start with 80 years / empty, " + label, m80 / m0, "x", 1.0, goal);
    }
}

void BM_StartByDiarySize(benchmark::State& state) {
    start_by_size(state, DiaryAge::later_start, 1.05, "later starts");
}
void BM_FirstStartOfAnOlderDiaryBySize(benchmark::State& state) {
    start_by_size(state, DiaryAge::older_version, 1.15, "first start after an older version");
}
BENCHMARK(BM_StartByDiarySize)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstStartOfAnOlderDiaryBySize)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// The `shot` of the 1080 x 2160 sunrise calendar, as a user's driver script
// takes it after the start: the frame rendered afresh and written as a PNG.
// Beside it, plain libpng writing the same pixels at level 1.
void BM_ShotOfTheCalendar(benchmark::State& state) {
    StartWorld& w = world(20, "19");
    for (auto _ : state) {
        std::vector<double> shots, floors;
        for (int i = 0; i < k_runs; ++i) {
            const StartWorld::Run run = w.run_once(w.shot_script);
            const platform::Pixmap frame = platform::read_image(w.shot_file().string());
            if (!run.ok || frame.width != 1080 || frame.height != 2160) {
                state.SkipWithError("no 1080 x 2160 calendar shot was written");
                return;
            }
            shots.push_back(run.shot_ms);
            const double floor = benchsupport::png_level1_ms(frame, (w.shot_file().string() + ".floor.png"));
            if (floor < 0) {
                state.SkipWithError("libpng could not write the floor's file");
                return;
            }
            floors.push_back(floor);
        }
        const double shot = benchsupport::median(shots), floor = benchsupport::median(floors);
        state.SetIterationTime(shot / 1000.0);
        state.counters["shot_ms"] = shot;
        state.counters["floor_ms"] = floor;
        state.counters["file_kB"] = static_cast<double>(fs::file_size(w.shot_file())) / 1024.0;
        state.counters["floor_file_kB"] =
            static_cast<double>(fs::file_size(w.shot_file().string() + ".floor.png")) / 1024.0;
        benchsupport::note_below("shot of the 1080 x 2160 calendar, theme 19 (render and PNG)", shot, "ms",
                                 25, floor);
    }
}
BENCHMARK(BM_ShotOfTheCalendar)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
