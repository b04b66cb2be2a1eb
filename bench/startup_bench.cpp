/*
 * A cold start of the headless app on a documents folder that holds the
 * made-up 20-year diary: the program is executed afresh for every run with
 * a driver script that waits out the splash, expects the calendar, draws it
 * once (a shot) and ends. The time counted is from the exec to the end of
 * the first drawn calendar frame; the counters give the time until the
 * calendar was shown (before it was drawn), until the process had ended,
 * and the peak memory (maximum resident set) of the whole run.
 *
 * The shot writes the frame as a PNG file, which a frame on a screen does
 * not: png_encode_ms is the time this program takes to write the same
 * picture again the same way, and drawn_wo_png_ms the drawn time less it.
 *
 * The app is build/pelun beside this program, or the one named by
 * PELUN_BENCH_APP. With PELUN_BENCH_KEEP=DIR the prepared folder (DIR/docs,
 * DIR/start.pls) is made there and kept, for profiling single runs.
 */
#include "core/db.h"
#include "core/prefs.h"
#include "core/state.h"
#include "platform/device/files.h"
#include "platform/render/render.h"
#include "support/diary_generator.h"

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
        // The first start is long over.
        core::db_insertpref(0, "!fs!", "0");
        core::store() = core::Store{}; // closes the database
        script = folder / "start.pls";
        std::ofstream s(script);
        s << "wait 3100\nexpect scene pelun\nprint scene\nshot " << (folder / "first.png").string()
          << "\nprint scene\n";
    }
    ~StartWorld() {
        std::error_code ec;
        if (!keep)
            fs::remove_all(folder, ec);
    }
    fs::path folder, script;
    bool keep = false;
    benchsupport::DiaryStats stats;
};

StartWorld& world() {
    static StartWorld w;
    return w;
}

struct StartRun {
    bool ok = false;
    double shown_ms = 0, drawn_ms = 0, ended_ms = 0;
    double max_rss_mb = 0;
};

StartRun start_once(const StartWorld& w) {
    StartRun run;
    int out[2];
    if (pipe(out) != 0)
        return run;
    const std::string app = app_path().string();
    const std::string now = w.stats.last_day + " 10:00";
    std::vector<std::string> args = {
        app,     "--headless", "--script", w.script.string(),   "--docs", (w.folder / "docs").string(),
        "--now", now,          "--server", "http://127.0.0.1:9"};
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    setenv("PELUN_ANALYTICS_URL", "http://127.0.0.1:9/collect", 1);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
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
    // Each "print scene" line marks a point of the script.
    std::string line;
    int marks = 0;
    char c;
    while (read(out[0], &c, 1) == 1) {
        if (c != '\n') {
            line += c;
            continue;
        }
        if (line == "pelun") {
            ++marks;
            (marks == 1 ? run.shown_ms : run.drawn_ms) = since();
        }
        line.clear();
    }
    close(out[0]);
    int status = 0;
    struct rusage usage {};
    if (wait4(pid, &status, 0, &usage) != pid)
        return run;
    run.ended_ms = since();
    run.max_rss_mb = usage.ru_maxrss / 1024.0;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && marks == 2;
    return run;
}

void BM_ColdStartToFirstCalendarFrame(benchmark::State& state) {
    StartWorld& w = world();
    double shown = 0, drawn = 0, ended = 0, rss = 0;
    for (auto _ : state) {
        const StartRun run = start_once(w);
        if (!run.ok) {
            state.SkipWithError("the app did not reach the drawn calendar");
            return;
        }
        state.SetIterationTime(run.drawn_ms / 1000.0);
        shown += run.shown_ms;
        drawn += run.drawn_ms;
        ended += run.ended_ms;
        rss = std::max(rss, run.max_rss_mb);
    }
    const double n = static_cast<double>(state.iterations());
    // The cost of writing the shot, measured on the picture the app wrote.
    const platform::Pixmap frame = platform::read_image((w.folder / "first.png").string());
    std::vector<double> writes;
    for (int i = 0; i < 5; ++i) {
        const auto e0 = std::chrono::steady_clock::now();
        platform::write_image(frame, (w.folder / "again.png").string(), platform::ImageFormat::png);
        writes.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - e0).count());
    }
    std::sort(writes.begin(), writes.end());
    const double encode = writes[2];
    state.counters["png_encode_ms"] = encode;
    state.counters["drawn_wo_png_ms"] = drawn / n - encode;
    state.counters["shown_ms"] = shown / n;
    state.counters["ended_ms"] = ended / n;
    state.counters["max_rss_MB"] = rss;
}
BENCHMARK(BM_ColdStartToFirstCalendarFrame)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

} // namespace
