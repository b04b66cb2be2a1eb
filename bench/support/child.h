/*
 * A program started as a child of the benchmark, its standard output and
 * error read line by line as they come, each line with the moment it came
 * (milliseconds since the start of the child), so that a benchmark can time
 * what the child reports from outside it.
 */
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace benchsupport {

struct ChildEnd {
    bool started = false;
    bool exited_well = false; // ended by itself with status 0
    double ended_ms = 0;
    double max_rss_mb = 0;
};

// Runs args[0] with the arguments after it, standard input from /dev/null.
ChildEnd run_child(const std::vector<std::string>& args,
                   const std::function<void(const std::string& line, double ms)>& on_line);

} // namespace benchsupport
