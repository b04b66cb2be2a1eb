/*
 * The process's memory, read from /proc.
 */
#include "support/memory.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace benchsupport {

// Reads the process's own memory from Linux's /proc files, in MB of 1024 * 1024 bytes, with 0 for
// a figure that cannot be read.
double resident_mb() {
    long pages = 0, resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    // The kernel counts pages here: 25600 pages of 4096 bytes are 100 MB.
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double peak_resident_mb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    // This file gives kB, so 204800 becomes 200.
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atof(line.c_str() + 6) / 1024.0;
    return 0;
}

void reset_peak() {
    // The temporary stream closes with the statement, so the write is out on return.
    std::ofstream("/proc/self/clear_refs") << "5";
}

} // namespace benchsupport
