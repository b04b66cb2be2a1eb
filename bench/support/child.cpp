/*
 * The child's start with posix_spawn and the reading of its output.
 */
#include "support/child.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

// Runs one program to its end and hands its output to the caller line by line, each line with the
// milliseconds since just before the spawn. The calling thread does the reading, so on_line runs
// inside run_child and its own time delays the stamps of later lines. The exit status and peak
// memory are collected once the pipe has closed.
extern char** environ;

namespace benchsupport {

ChildEnd run_child(const std::vector<std::string>& args,
                   const std::function<void(const std::string& line, double ms)>& on_line) {
    ChildEnd end;
    if (args.empty())
        return end;
    int out[2];
    if (pipe(out) != 0)
        return end;
    // argv needs writable char pointers, which point into these copies, so the vector must stay
    // unchanged until the spawn.
    std::vector<std::string> copies = args;
    std::vector<char*> argv;
    for (auto& a : copies)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    // Both streams go into one pipe; the lines tell them apart.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, out[1], 2);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const auto t0 = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // Without this close the parent would itself hold a write end, and read would never report the
    // end of output.
    close(out[1]);
    if (rc != 0) {
        close(out[0]);
        return end;
    }
    end.started = true;
    auto since = [&] {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    };
    std::string pending;
    char buffer[4096];
    ssize_t n;
    while ((n = read(out[0], buffer, sizeof buffer)) > 0) {
        pending.append(buffer, static_cast<std::size_t>(n));
        std::size_t line_end;
        // One read may bring several lines or part of one; the unfinished rest waits in pending
        // for its newline.
        while ((line_end = pending.find('\n')) != std::string::npos) {
            const std::string line = pending.substr(0, line_end);
            pending.erase(0, line_end + 1);
            on_line(line, since());
        }
    }
    close(out[0]);
    int status = 0;
    struct rusage usage {};
    if (wait4(pid, &status, 0, &usage) != pid)
        return end;
    end.ended_ms = since();
    // Linux gives ru_maxrss in kilobytes, so 204800 becomes 200 MB.
    end.max_rss_mb = usage.ru_maxrss / 1024.0;
    end.exited_well = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return end;
}

} // namespace benchsupport
