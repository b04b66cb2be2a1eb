/*
 * The peak memory of every driver scenario: each script of tests/scenarios
 * runs through its runner (run.sh) with build/pelun as CTest runs it (once
 * for each device profile its "# profiles:" line names), a few at a time; the peak resident memory of the
 * runner and everything it waited for (the app, sqlite3, the companion's helpers) comes from wait4. The
 * figure is the largest of them, named with its scenario; the runs that fail are listed, since their memory
 * says less.
 *
 * The app is build/pelun beside this program, or the one named by
 * PELUN_BENCH_APP; the scripts are those of the source tree this program
 * was built from. The runs start in the build folder (a profile's run in
 * build/profiles/PROFILE), where the scenarios find their generated files
 * and write their screenshots.
 */
#include "support/goals.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

fs::path build_folder() {
    return fs::read_symlink("/proc/self/exe").parent_path();
}

fs::path app_path() {
    if (const char* app = std::getenv("PELUN_BENCH_APP"))
        return app;
    return build_folder() / "pelun";
}

// One run of a script: on the default device, or on a profile.
struct Run {
    fs::path script;
    std::string profile;
    std::string name() const { return script.stem().string() + (profile.empty() ? "" : "." + profile); }
};

// The profiles a script's "# profiles:" line names, none without one.
std::vector<std::string> profiles_of(const fs::path& script) {
    std::ifstream in(script);
    std::string line;
    const std::string mark = "# profiles:";
    while (std::getline(in, line)) {
        if (line.rfind(mark, 0) != 0)
            continue;
        std::istringstream words(line.substr(mark.size()));
        std::vector<std::string> profiles;
        for (std::string p; words >> p;)
            profiles.push_back(p);
        return profiles;
    }
    return {};
}

std::vector<Run> scenario_runs() {
    std::vector<fs::path> scripts;
    const fs::path folder = fs::path(PELUN_SOURCE_DIR) / "tests" / "scenarios";
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".pls")
            scripts.push_back(entry.path());
    std::sort(scripts.begin(), scripts.end());
    std::vector<Run> runs;
    for (const fs::path& script : scripts) {
        const std::vector<std::string> profiles = profiles_of(script);
        if (profiles.empty())
            runs.push_back({script, ""});
        for (const std::string& p : profiles)
            runs.push_back({script, p});
    }
    return runs;
}

// Starts the runner on one run with its output thrown away; 0 when it
// could not be started.
pid_t start_scenario(const fs::path& runner, const Run& run) {
    std::vector<std::string> args = {runner.string(), app_path().string(), run.script.string()};
    fs::path folder = build_folder();
    if (!run.profile.empty()) {
        args.push_back("--device");
        args.push_back(run.profile);
        folder = folder / "profiles" / run.profile;
        std::error_code ec;
        fs::create_directories(folder, ec);
    }
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, runner.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : 0;
}

void BM_PeakMemoryOfEveryScenario(benchmark::State& state) {
    const fs::path runner = fs::path(PELUN_SOURCE_DIR) / "tests" / "scenarios" / "run.sh";
    const std::vector<Run> runs = scenario_runs();
    const std::size_t at_once = 6;
    for (auto _ : state) {
        std::map<pid_t, std::string> running;
        std::vector<std::string> failed;
        std::string largest;
        double largest_mb = 0;
        std::size_t next = 0;
        while (next < runs.size() || !running.empty()) {
            while (next < runs.size() && running.size() < at_once) {
                const Run& run = runs[next++];
                if (const pid_t pid = start_scenario(runner, run))
                    running[pid] = run.name();
                else
                    failed.push_back(run.name());
            }
            int status = 0;
            struct rusage usage {};
            const pid_t pid = wait4(-1, &status, 0, &usage);
            if (pid <= 0)
                break;
            const auto it = running.find(pid);
            if (it == running.end())
                continue;
            const double mb = usage.ru_maxrss / 1024.0;
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
                failed.push_back(it->second);
            if (mb > largest_mb) {
                largest_mb = mb;
                largest = it->second;
            }
            running.erase(it);
        }
        state.counters["runs"] = double(runs.size());
        state.counters["peak_MB"] = largest_mb;
        benchsupport::note_below("peak memory of any scenario (" + largest + ", of " +
                                     std::to_string(runs.size()) + " runs)",
                                 largest_mb, "MB", 90);
        for (const std::string& name : failed)
            std::fprintf(stderr, "scenario %s did not pass here\n", name.c_str());
    }
}
BENCHMARK(BM_PeakMemoryOfEveryScenario)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
