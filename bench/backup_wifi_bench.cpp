/*
 * Downloading the backup of a 20-year diary from the Wi-Fi backup screen
 * over a real loopback connection: from the connect of a client on its own
 * thread to the last byte of the answer, while the app's loop serves it (the
 * read of the request line, the read of the backup file and the send). The
 * backup file is written once when the screen opens, as on the phone. The
 * loop turns at the real pace of the frames.
 */
#include "app/director.h"
#include "backup/screens/backup_wifi.h"
#include "core/db.h"
#include "core/prefs.h"
#include "core/scenes.h"
#include "core/state.h"
#include "core/theme.h"
#include "l10n/languages.h"
#include "platform/device/files.h"
#include "platform/device/settings.h"
#include "platform/runtime/runtime.h"
#include "support/diary_world.h"
#include "support/goals.h"
#include "support/require.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

using namespace platform;

namespace {

class WifiWorld : public benchsupport::DiaryWorld {
  public:
    WifiWorld() : DiaryWorld("pelun-wifibench-") {
        core::loadbasicprefs();
        core::prefs().acttheme = "19";
        core::setglobalcolors("19");
        l10n::setlg_en();
        benchsupport::require(store_device_setting(backup::screens::k_wifi_address_setting, "127.0.9.2"),
                              "store_device_setting");
        benchsupport::require(store_device_setting(backup::screens::k_wifi_port_setting, 0),
                              "store_device_setting");
        app::load_director();
        app::director().changeScene(core::scenes::backup_wifi);
        Runtime::get().advance(600);
        screen = dynamic_cast<backup::screens::BackupWifiScene*>(
            app::director().module(core::scenes::backup_wifi));
    }
    backup::screens::BackupWifiScene* screen = nullptr;
};

WifiWorld& world() {
    core::store();
    core::prefs();
    platform::folders();
    static WifiWorld w;
    return w;
}

// One download on a blocking socket: every byte the app answered.
std::string download(int port, const std::string& token) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    ::inet_pton(AF_INET, "127.0.9.2", &addr.sin_addr);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    std::string data;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
        const std::string request = "GET /" + token + "/pelunbackup_2026-1-15_10-0-0.pel HTTP/1.1\r\n\r\n";
        ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
        char buffer[65536];
        for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;)
            data.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return data;
}

void BM_DownloadTheBackupOverLoopback(benchmark::State& state) {
    WifiWorld& w = world();
    if (!w.screen || !w.screen->serving()) {
        state.SkipWithError("the Wi-Fi backup screen does not serve");
        return;
    }
    std::size_t bytes = 0;
    std::vector<double> times;
    const auto frame = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double, std::milli>(Runtime::frame_ms));
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::future<std::string> answer =
            std::async(std::launch::async, download, w.screen->port(), w.screen->token());
        // The app's loop turns as it does on the phone, a frame at a time
        // and at the real pace of the frames: the server is polled once a
        // frame, so the pace is part of what the user waits for.
        auto next = start;
        while (answer.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            Runtime::get().advance(Runtime::frame_ms);
            next += frame;
            std::this_thread::sleep_until(next);
        }
        bytes = answer.get().size();
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        times.push_back(ms);
        state.SetIterationTime(ms / 1000.0);
    }
    state.counters["data_rows"] = static_cast<double>(w.stats.data_rows);
    state.counters["answer_kB"] = static_cast<double>(bytes) / 1024.0;
    benchsupport::note_below("Wi-Fi download of the 20-year backup, real frame pacing (median)",
                             benchsupport::median(times), "ms", 200);
}
BENCHMARK(BM_DownloadTheBackupOverLoopback)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
