/*
 * The loopback Dropbox stand-in as a program of its own, for the driver
 * scenarios: it keeps its app folder in FOLDER and serves until it gets
 * SIGTERM or SIGINT.
 *
 *   fake_dropbox FOLDER LOG
 *
 * It prints "listening on URL" once it listens, and replaces LOG every
 * 100 ms with one line a request: the method, the path with its query and
 * the Authorization header.
 */
#include "support/fake_dropbox.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <thread>

namespace {

volatile std::sig_atomic_t g_stop = 0;

void stop(int) {
    g_stop = 1;
}

// Written beside the log and renamed over it, so that a reader never sees a
// log half written.
void write_log(const testsupport::FakeDropbox& fake, const std::string& file) {
    const std::string next = file + ".next";
    {
        std::ofstream out(next, std::ios::trunc);
        for (const auto& r : fake.requests())
            out << r.method << " " << r.target << " | " << r.header("Authorization") << "\n";
    }
    std::rename(next.c_str(), file.c_str());
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: fake_dropbox FOLDER LOG\n";
        return 2;
    }
    std::signal(SIGTERM, stop);
    std::signal(SIGINT, stop);
    testsupport::FakeDropbox fake(argv[1]);
    std::cout << "listening on " << fake.base_url() << std::endl;
    while (!g_stop) {
        write_log(fake, argv[2]);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    write_log(fake, argv[2]);
    return 0;
}
