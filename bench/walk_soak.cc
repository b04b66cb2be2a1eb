/*
 * The long run of the suite's random walk (tests/monkey/walk.h): walks from
 * every start on every device profile, round after round with new seeds,
 * until they have taken the number of actions asked for, and a report of
 * what they found: the actions and starts, the scenes reached (and the
 * registered scenes that no walk reached), and every finding with its seed
 * and last actions. `make soak` runs it in the sanitizer build with leak
 * detection on.
 *
 *   walk_soak [--actions N] [--per-walk M] [--jobs J] [--report FILE]
 *             [--start NAME] [--device NAME] [--avoid-known]
 *
 * N is the total of actions (100000), M the actions of one walk (by
 * default the total shared out over every start and device, so that each
 * gets one walk at least), J the walks run side by side (4). The walks meet
 * the faults that are known and being mended and report them, unless
 * --avoid-known asks them to step around them as the suite's walks do, so
 * that the run looks for new ones only. Each walk runs in a process of its own
 * (this program, called with --one), so that the sanitizers judge every
 * walk on its own, a leak included, and one walk's fault does not end the
 * others. The exit status is 0 when nothing was found.
 *
 * (The source ends in .cc so that the benchmark programs' glob leaves it
 * out: it is a program of the test build, built with the tests.)
 */
#include "app/director.h"
#include "root/root.h"
#include "tests/monkey/walk.h"

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

struct Job {
    std::string start, device;
    std::uint32_t seed = 0;
    int actions = 0;
    fs::path report, log;
    pid_t pid = 0;
};

std::string read_all(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The last lines of a log, where a sanitizer writes its report.
std::string tail(const std::string& text, std::size_t lines) {
    std::size_t at = text.size();
    for (std::size_t n = 0; at > 0 && n <= lines; --at)
        if (text[at - 1] == '\n')
            ++n;
    return text.substr(at);
}

// One walk in this process; its report goes to a JSON file.
int run_one(const std::string& start_name, const std::string& device, std::uint32_t seed, int actions,
            monkey::KnownFaults known, const std::string& out) {
    const monkey::WalkStart* start = monkey::find_walk_start(start_name);
    if (!start) {
        std::cerr << "walk_soak: no start " << start_name << "\n";
        return 2;
    }
    const auto began = std::chrono::steady_clock::now();
    const monkey::WalkReport r =
        monkey::run_walk(*start, device, seed, actions, std::chrono::hours(2), known);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    nlohmann::json j = {{"start", r.start},
                        {"device", r.device},
                        {"seed", r.seed},
                        {"actions", r.actions},
                        {"starts", r.starts},
                        {"scenes", r.scenes},
                        {"findings", r.findings},
                        {"cut_short", r.cut_short},
                        {"seconds", seconds},
                        {"lock_checks", r.lock_checks},
                        {"way_back_checks", r.way_back_checks}};
    std::ofstream(out) << j.dump(1);
    return 0;
}

pid_t spawn(const std::vector<std::string>& args, const fs::path& log) {
    std::vector<char*> argv;
    std::vector<std::string> copy = args;
    for (auto& a : copy)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : 0;
}

struct Totals {
    long long actions = 0;
    int walks = 0, starts = 0, cut_short = 0, lock_checks = 0, way_back_checks = 0;
    double walk_seconds = 0;
    std::map<std::string, long long> scenes;
    std::map<std::string, std::set<std::string>> scenes_by_start;
    std::vector<std::string> findings;
};

// Takes in what one finished walk reports; false when it found something.
bool collect(const Job& job, int status, Totals& t) {
    const std::string label = job.start + " on " + job.device + ", seed " + std::to_string(job.seed);
    nlohmann::json j;
    if (fs::exists(job.report))
        j = nlohmann::json::parse(read_all(job.report), nullptr, false);
    bool clean = true;
    if (j.is_object()) {
        t.actions += j.value("actions", 0);
        t.starts += j.value("starts", 0);
        t.walk_seconds += j.value("seconds", 0.0);
        t.cut_short += j.value("cut_short", false) ? 1 : 0;
        t.lock_checks += j.value("lock_checks", 0);
        t.way_back_checks += j.value("way_back_checks", 0);
        for (const auto& [scene, n] : j["scenes"].items()) {
            t.scenes[scene] += n.get<long long>();
            t.scenes_by_start[job.start].insert(scene);
        }
        for (const auto& f : j["findings"]) {
            t.findings.push_back(f.get<std::string>());
            clean = false;
        }
    }
    const bool exited = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!exited || !j.is_object()) {
        std::string why = WIFEXITED(status) ? "ended with status " + std::to_string(WEXITSTATUS(status))
                                            : "was ended by signal " + std::to_string(WTERMSIG(status));
        t.findings.push_back(label + ": the walk's process " + why + " (" + job.log.string() + "):\n" +
                             tail(read_all(job.log), 60));
        clean = false;
    }
    ++t.walks;
    return clean;
}

std::string report_text(const Totals& t, long long asked, double wall_seconds, int jobs, bool avoid_known) {
    std::ostringstream out;
    out << "Random walk soak\n================\n";
    out << "actions: " << t.actions << " (asked for " << asked << ") in " << t.walks << " walks, " << t.starts
        << " starts of the app";
    if (t.cut_short)
        out << ", " << t.cut_short << " walks cut short by their time bound";
    out << "\n";
    out << "time: " << static_cast<long long>(wall_seconds) << " s with " << jobs << " walks side by side ("
        << static_cast<long long>(t.walk_seconds) << " s of walks, "
        << (t.walk_seconds > 0 ? static_cast<long long>(t.actions / t.walk_seconds) : 0)
        << " actions a second in one walk)\n";
    out << "checks: " << t.lock_checks << " returns after a minute away with a passcode ended on the lock, "
        << t.way_back_checks << " screens had a way back; the diary after every action\n";
    out << "known faults: " << (avoid_known ? "stepped around" : "met and reported") << "\n";
    out << "findings: " << t.findings.size() << "\n\n";

    out << "Scenes reached (" << t.scenes.size() << "), with the actions taken on each:\n";
    for (const auto& [scene, n] : t.scenes)
        out << "  " << scene << ": " << n << "\n";
    std::vector<std::string> missing;
    for (const auto& name : app::module_names())
        if (!t.scenes.contains(name))
            missing.push_back(name);
    out << "\nRegistered scenes that no walk reached (" << missing.size() << "):";
    for (const auto& m : missing)
        out << " " << m;
    out << "\n\nScenes by start:\n";
    for (const auto& [start, scenes] : t.scenes_by_start) {
        out << "  " << start << " (" << scenes.size() << "):";
        for (const auto& s : scenes)
            out << " " << s;
        out << "\n";
    }
    out << "\nFindings:\n";
    if (t.findings.empty())
        out << "  none\n";
    for (const auto& f : t.findings)
        out << "\n" << f << "\n";
    return out.str();
}

int usage() {
    std::cerr << "usage: walk_soak [--actions N] [--per-walk M] [--jobs J] [--report FILE] [--start NAME] "
                 "[--device NAME] [--avoid-known]\n";
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    root::install_services();
    root::install();
    if (argc == 8 && std::strcmp(argv[1], "--one") == 0)
        return run_one(argv[2], argv[3], static_cast<std::uint32_t>(std::stoul(argv[4])), std::stoi(argv[5]),
                       std::strcmp(argv[6], "avoid") == 0 ? monkey::KnownFaults::avoid
                                                          : monkey::KnownFaults::meet,
                       argv[7]);

    long long total = 100000;
    int per_walk = 0, jobs = 4;
    std::string report_file, only_start, only_device;
    bool avoid_known = false;
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        if (flag == "--avoid-known") {
            avoid_known = true;
            continue;
        }
        if (i + 1 >= argc)
            return usage();
        const std::string value = argv[++i];
        if (flag == "--actions")
            total = std::stoll(value);
        else if (flag == "--per-walk")
            per_walk = std::max(1, std::stoi(value));
        else if (flag == "--jobs")
            jobs = std::max(1, std::stoi(value));
        else if (flag == "--report")
            report_file = value;
        else if (flag == "--start")
            only_start = value;
        else if (flag == "--device")
            only_device = value;
        else
            return usage();
    }

    // Every start and device, round after round; a round gives each walk a
    // seed of its own.
    std::vector<std::pair<std::string, std::string>> plan;
    for (const auto& start : monkey::walk_starts())
        for (const auto& device : monkey::walk_profiles())
            if ((only_start.empty() || start.name == only_start) &&
                (only_device.empty() || device == only_device))
                plan.emplace_back(start.name, device);
    if (plan.empty())
        return usage();
    if (per_walk == 0)
        per_walk = static_cast<int>(std::max<long long>(1, (total + plan.size() - 1) / plan.size()));

    const fs::path work = fs::current_path() / "walk-soak";
    fs::remove_all(work);
    fs::create_directories(work);
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const auto began = std::chrono::steady_clock::now();

    Totals totals;
    std::vector<Job> running;
    long long planned = 0;
    std::size_t next = 0;
    int finished = 0;
    // Walks are planned until their actions reach the total; a walk that
    // ends early at a finding leaves its remaining actions to later walks.
    auto plan_more = [&] { return totals.actions + planned < total; };
    while (plan_more() || !running.empty()) {
        while (static_cast<int>(running.size()) < jobs && plan_more()) {
            Job job;
            const auto& [start, device] = plan[next % plan.size()];
            const std::uint32_t round = static_cast<std::uint32_t>(next / plan.size());
            ++next;
            job.start = start;
            job.device = device;
            job.seed = monkey::walk_seed(start, device, round + 1);
            job.actions = static_cast<int>(std::min<long long>(per_walk, total - totals.actions - planned));
            const std::string stem = start + "-" + device + "-" + std::to_string(job.seed);
            job.report = work / (stem + ".json");
            job.log = work / (stem + ".log");
            job.pid =
                spawn({self, "--one", start, device, std::to_string(job.seed), std::to_string(job.actions),
                       avoid_known ? "avoid" : "meet", job.report.string()},
                      job.log);
            if (!job.pid) {
                std::cerr << "walk_soak: cannot start a walk\n";
                return 2;
            }
            planned += job.actions;
            running.push_back(job);
        }
        int status = 0;
        const pid_t done = ::waitpid(-1, &status, 0);
        auto it = std::find_if(running.begin(), running.end(), [&](const Job& j) { return j.pid == done; });
        if (it == running.end())
            continue;
        Job job = *it;
        running.erase(it);
        planned -= job.actions;
        if (collect(job, status, totals))
            fs::remove(job.log);
        ++finished;
        std::cerr << "walk_soak: " << finished << " walks, " << totals.actions << " actions, "
                  << totals.findings.size() << " findings\n";
    }

    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    const std::string text = report_text(totals, total, wall, jobs, avoid_known);
    std::cout << text;
    if (!report_file.empty())
        std::ofstream(report_file) << text;
    return totals.findings.empty() ? 0 : 1;
}
