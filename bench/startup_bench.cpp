/*
 * A cold start of the headless app on a documents folder that holds the
 * made-up 20-year diary, as one earlier start of the app left it (so that
 * every run is a later start, not the first one on the device): the
 * program is started as a child, afresh for
 * every run and on a fresh copy of the documents folder, with a driver
 * script that waits out the splash, expects the calendar, draws one frame
 * (the `frame` command, which writes no file) and ends. The time counted is
 * from the start of the child to the moment it reports the drawn frame on
 * standard error; the figures are medians of the runs. The counters also
 * give the median time until the calendar was shown (before it was drawn)
 * and until the process had ended, and the peak memory of the whole run.
 *
 * Writing a capture is measured apart: the PNG of the calendar frame of
 * the Android phone (1080 x 2160) is written again and again the way `shot`
 * and the app's screenshots write it.
 *
 * The app is build/pelun beside this program, or the one named by
 * PELUN_BENCH_APP. With PELUN_BENCH_KEEP=DIR the prepared folder (DIR/diary,
 * DIR/start.pls) is made there and kept, for profiling single runs.
 */
#include "core/db.h"
#include "core/prefs.h"
#include "core/repairs.h"
#include "core/state.h"
#include "platform/device/files.h"
#include "platform/render/render.h"
#include "support/diary_generator.h"
#include "support/goals.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

fs::path app_path() {
    if (const char* app = std::getenv("PELUN_BENCH_APP"))
        return app;
    return fs::read_symlink("/proc/self/exe").parent_path() / "pelun";
}

// A documents folder with the diary, made once per program run.
struct StartWorld {
    StartWorld() {
        setenv("TZ", "Europe/Berlin", 1);
        tzset();
        std::random_device rd;
        if (const char* keep_dir = std::getenv("PELUN_BENCH_KEEP")) {
            folder = keep_dir;
            keep = true;
            fs::remove_all(folder / "docs");
            fs::remove_all(folder / "diary");
        } else {
            folder = fs::temp_directory_path() / ("pelun-startbench-" + std::to_string(rd()));
        }
        fs::create_directories(folder / "docs");
        platform::set_folders(platform::folders().resource, (folder / "docs").string(),
                              (folder / "docs-tmp").string());
        core::store() = core::Store{};
        core::prefs() = core::Prefs{};
        core::newdb("0");
        core::prefs().actuserid = core::db_getactualuserid();
        core::setbasicprefs();
        benchsupport::DiaryOptions options;
        options.years = 20;
        stats = benchsupport::write_diary(options);
        // The first start is long over, and the app has run on this diary
        // before (and ended well): the checks of old day keys are done.
        core::db_insertpref(0, "!fs!", "0");
        core::note_repaired();
        core::store() = core::Store{}; // closes the database
        fs::rename(folder / "docs", folder / "diary");
        script = folder / "start.pls";
        std::ofstream s(script);
        s << "wait 3100\nexpect scene pelun\nprint scene\nframe\n";
        shot_script = folder / "shot.pls";
        std::ofstream t(shot_script);
        t << "wait 3100\nexpect scene pelun\nshot " << (folder / "first.png").string() << "\n";
    }
    // A documents folder as the diary left it, for one run.
    void fresh_documents() const {
        std::error_code ec;
        fs::remove_all(folder / "docs", ec);
        fs::remove_all(folder / "docs-tmp", ec);
        fs::copy(folder / "diary", folder / "docs", fs::copy_options::recursive);
    }
    ~StartWorld() {
        std::error_code ec;
        if (!keep)
            fs::remove_all(folder, ec);
    }
    fs::path folder, script, shot_script;
    bool keep = false;
    benchsupport::DiaryStats stats;
};

struct StartRun {
    bool ok = false;
    double shown_ms = 0, drawn_ms = 0, ended_ms = 0;
    double max_rss_mb = 0;
};

// Runs the app once with the script; the moments are read from its output:
// "pelun" on standard output when the calendar is shown, the frame line on
// standard error when it is drawn.
StartRun start_once(const StartWorld& w, const fs::path& script) {
    StartRun run;
    w.fresh_documents();
    int out[2];
    if (pipe(out) != 0)
        return run;
    const std::string app = app_path().string();
    const std::string now = w.stats.last_day + " 10:00";
    std::vector<std::string> args = {
        app,     "--headless", "--script", script.string(),     "--docs", (w.folder / "docs").string(),
        "--now", now,          "--server", "http://127.0.0.1:9"};
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    setenv("PELUN_ANALYTICS_URL", "http://127.0.0.1:9/collect", 1);
    // Both streams go into one pipe; the lines tell them apart.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, out[1], 2);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const auto t0 = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, app.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (rc != 0) {
        close(out[0]);
        return run;
    }
    auto since = [&] {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    };
    std::string line, pending;
    bool shown = false, drawn = false;
    char buffer[4096];
    ssize_t n;
    while ((n = read(out[0], buffer, sizeof buffer)) > 0) {
        pending.append(buffer, static_cast<std::size_t>(n));
        std::size_t end;
        while ((end = pending.find('\n')) != std::string::npos) {
            line = pending.substr(0, end);
            pending.erase(0, end + 1);
            if (line == "pelun" && !shown) {
                shown = true;
                run.shown_ms = since();
            } else if (line == "pelun: frame drawn" && !drawn) {
                drawn = true;
                run.drawn_ms = since();
            }
        }
    }
    close(out[0]);
    int status = 0;
    struct rusage usage {};
    if (wait4(pid, &status, 0, &usage) != pid)
        return run;
    run.ended_ms = since();
    run.max_rss_mb = usage.ru_maxrss / 1024.0;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && (drawn || script == w.shot_script);
    return run;
}

// The world, once the app has started on its diary one time: the documents
// folder that each run copies is the one that run left (the logger's
// database, the analytics id, the logs), as for every start after the first.
StartWorld& world() {
    static StartWorld* w = [] {
        static StartWorld made;
        start_once(made, made.script);
        std::error_code ec;
        fs::remove_all(made.folder / "diary", ec);
        fs::rename(made.folder / "docs", made.folder / "diary", ec);
        return &made;
    }();
    return *w;
}

void BM_ColdStartToFirstCalendarFrame(benchmark::State& state) {
    StartWorld& w = world();
    const int runs = 21;
    for (auto _ : state) {
        std::vector<double> shown, drawn, ended;
        double rss = 0;
        for (int i = 0; i < runs; ++i) {
            const StartRun run = start_once(w, w.script);
            if (!run.ok) {
                state.SkipWithError("the app did not reach the drawn calendar");
                return;
            }
            shown.push_back(run.shown_ms);
            drawn.push_back(run.drawn_ms);
            ended.push_back(run.ended_ms);
            rss = std::max(rss, run.max_rss_mb);
        }
        const double drawn_median = benchsupport::median(drawn);
        state.SetIterationTime(drawn_median / 1000.0);
        state.counters["shown_ms"] = benchsupport::median(shown);
        state.counters["drawn_ms"] = drawn_median;
        state.counters["ended_ms"] = benchsupport::median(ended);
        state.counters["max_rss_MB"] = rss;
        benchsupport::note_below("cold start to the first drawn calendar frame (Android, median of 21)",
                                 drawn_median, "ms", 100);
        benchsupport::note_figure("  of it until the calendar was shown (before drawing)",
                                  state.counters["shown_ms"], "ms");
        benchsupport::note_figure("  peak memory of the start", rss, "MB");
    }
}
BENCHMARK(BM_ColdStartToFirstCalendarFrame)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// A capture of the 1080 x 2160 calendar: the drawn frame written as a PNG
// file, as `shot`, the app's screenshots and its chart images write it.
void BM_CapturePng(benchmark::State& state) {
    StartWorld& w = world();
    static const platform::Pixmap frame = [&] {
        start_once(w, w.shot_script);
        return platform::read_image((w.folder / "first.png").string());
    }();
    if (frame.width != 1080 || frame.height != 2160) {
        state.SkipWithError("no 1080 x 2160 calendar frame to write");
        return;
    }
    std::vector<double> writes;
    for (auto _ : state) {
        const auto e0 = std::chrono::steady_clock::now();
        const bool ok =
            platform::write_image(frame, (w.folder / "again.png").string(), platform::ImageFormat::png);
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - e0).count();
        if (!ok) {
            state.SkipWithError("the PNG was not written");
            return;
        }
        writes.push_back(ms);
        state.SetIterationTime(ms / 1000.0);
    }
    state.counters["file_kB"] = static_cast<double>(fs::file_size(w.folder / "again.png")) / 1024.0;
    benchsupport::note_below("capture: PNG of the 1080 x 2160 calendar frame written (median)",
                             benchsupport::median(writes), "ms", 40);
}
BENCHMARK(BM_CapturePng)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);

} // namespace
