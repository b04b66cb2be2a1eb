/*
 * Uploading and restoring a 20-year diary through the own-server backup
 * screen, against the loopback stand-in of the app's server over real HTTP:
 * from the confirmed upload to the server's answer on screen (writing the
 * backup file, its Base64 form, the transfer and the answer), and from the
 * restore button to the calendar after the confirmed restore (the download,
 * the check and the replacement of the database). The app's clock is
 * virtual; the times are real.
 */
#include "app/director.h"
#include "app/scene.h"
#include "app/services.h"
#include "app/state.h"
#include "backup/backup.h"
#include "backup/screens/backup_pelun.h"
#include "backup/screens/screens.h"
#include "core/backup_transport.h"
#include "core/db.h"
#include "core/keys.h"
#include "core/prefs.h"
#include "core/scenes.h"
#include "core/state.h"
#include "core/value.h"
#include "core/xml.h"
#include "l10n/languages.h"
#include "platform/device/files.h"
#include "platform/device/profile.h"
#include "platform/display/display.h"
#include "platform/native/native.h"
#include "platform/net/http.h"
#include "platform/render/render.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/runtime.h"
#include "root/root.h"
#include "support/backup_server.h"
#include "support/diary_generator.h"
#include "support/host_stubs.h"
#include "support/require.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <thread>

namespace fs = std::filesystem;
using namespace platform;

namespace {

constexpr double k_start = 1768467600; // 2026-01-15 10:00 in Berlin
// The loopback server files backups under this pair. The form fields, each lookup and the direct
// `keep` in the restore benchmark all use the same two values; a mismatch would leave the waits
// looking at an empty list.
constexpr const char* k_email = "ann@example.org";
constexpr const char* k_id = "0123456789abcdef-ann";

// Sets up the headless app with its diary, server and temporary folder, and takes them down again.
// It also drives the loop: nothing on the virtual clock moves unless `advance` or `pump_until`
// turns it.
class App {
  public:
    App() {
        setenv("TZ", "Europe/Berlin", 1);
        tzset();
        std::random_device rd;
        m_folder = fs::temp_directory_path() / ("pelun-backup-screens-bench-" + std::to_string(rd()));
        fs::create_directories(m_folder);
        // The folders are redirected before `newdb` runs, so the database and later the backup
        // file are made in this run's own folder.
        set_folders(folders().resource, m_folder.string(), (m_folder / "tmp").string());
        set_device(*find_profile("android"));
        Display::reset();
        Display::configure(1080, 2160, 0);
        Runtime::get().reset(std::make_unique<VirtualClock>(k_start));
        install_render_services();
        native::reset();
        native::install();
        core::xml::set_log_sink([](const std::string&) {});
        core::globals().log = [](const std::string&) {};
        // The server has to be up first, because its base URL is what the network layer is given
        // next.
        server = std::make_unique<testsupport::BackupServer>();
        network::set_server_base_url(server->base_url());
        root::install();
        root::install_services();
        benchsupport::require(core::newdb("0"), "newdb");
        core::prefs().actuserid = core::db_getactualuserid();
        benchsupport::require(core::setbasicprefs(), "setbasicprefs");
        benchsupport::DiaryOptions options;
        options.years = 20;
        stats = benchsupport::write_diary(options);
        benchsupport::require(core::db_insertpref(0, core::keys::tm_bu, "1"), "db_insertpref");
        // The stored value equals the virtual clock's start, so by the app's time it is only
        // moments old when the screens open.
        benchsupport::require(core::db_insertpref(0, core::keys::lb, static_cast<long long>(k_start)),
                              "db_insertpref");
        set_interface_language("en-US");
        l10n::setlg_en();
        l10n::setlocallanguage();
        // The consent pop-up stays out: the stub refuses the consent.
        testsupport::backup_screens_host().install();
        app::register_placeholders({core::scenes::pelun, core::scenes::prefs, core::scenes::getpassword});
        app::load_director();
        app::director().changeScene(core::scenes::pelun);
        advance(500);
    }
    // Order matters here: transfers are cancelled while the scenes and the server still exist, and
    // the store is emptied before the folder holding its database is removed. The `error_code`
    // form keeps a failed removal from throwing out of the destructor.
    ~App() {
        network::cancel_all();
        app::unload_director();
        native::reset();
        Display::reset();
        core::store() = core::Store{};
        server.reset();
        std::error_code ec;
        fs::remove_all(m_folder, ec);
    }

    // Whole steps of 16 ms, so the time is rounded up: 500 gives 32 steps, or 512 ms, and 600
    // gives 38 steps, or 608 ms.
    void advance(double ms) {
        for (double t = 0; t < ms; t += 16)
            Runtime::get().advance(16);
    }
    // Runs the loop (the app's clock 1 ms a turn) until done; false after 30 s.
    bool pump_until(const std::function<bool()>& done) {
        // The limit is taken from the real clock, because the HTTP exchange takes real time while
        // the app's clock moves at whatever pace this loop gives it.
        const auto start = std::chrono::steady_clock::now();
        while (!done()) {
            if (std::chrono::steady_clock::now() - start > std::chrono::seconds(30))
                return false;
            Runtime::get().advance(1);
            // This pause is part of the measured time. An app delay of 500 virtual ms takes 500
            // turns, so it adds at least 25 ms to a figure.
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
        return true;
    }
    // Returns null when the module is missing or of another type; callers then skip the benchmark.
    // The pointer is fetched again in each iteration, since the scene changes in between.
    backup::screens::BackupPelunScene* open_screen() {
        // The restore benchmark stops as soon as the calendar is current, which may be before its
        // scene change has finished.
        while (app::director().changing())
            advance(16);
        app::director().changeScene(core::scenes::backup_pelun);
        advance(600);
        auto* s = dynamic_cast<backup::screens::BackupPelunScene*>(
            app::director().module(core::scenes::backup_pelun));
        if (s) {
            s->email_field()->setText(k_email);
            s->id_field()->setText(k_id);
        }
        return s;
    }
    // The size of the newest backup the server keeps: the device's file is
    // gone once the upload has ended.
    std::size_t kept_bytes() const {
        const auto kept = server->backups(k_email, k_id);
        return kept.empty() ? 0 : kept.back().bytes.size();
    }

    std::unique_ptr<testsupport::BackupServer> server;
    benchsupport::DiaryStats stats;

  private:
    fs::path m_folder;
};

// Built on first use and shared by both benchmarks, so a backup uploaded by the first is there for
// the second to restore. Neither figure includes the set-up, as both report manual times.
App& app_under_test() {
    static App a;
    return a;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_UploadThroughTheScreen(benchmark::State& state) {
    App& a = app_under_test();
    std::size_t bytes = 0;
    for (auto _ : state) {
        backup::screens::BackupPelunScene* s = a.open_screen();
        if (!s) {
            state.SkipWithError("the own-server screen did not open");
            break;
        }
        // Earlier iterations may have left backups, so growth of the list marks the arrival, not
        // its being non-empty.
        const std::size_t before = a.server->backups(k_email, k_id).size();
        const auto start = std::chrono::steady_clock::now();
        s->upload_pressed();
        // Buttons count from 1. The confirmation is answered without a turn of the loop, so
        // `upload_pressed` must have raised it before returning.
        native::answerAlert(2);
        // Both conditions are needed: the server has stored the file, and the app has shown the
        // answer.
        const bool answered = a.pump_until(
            [&] { return a.server->backups(k_email, k_id).size() > before && !native::alerts().empty(); });
        state.SetIterationTime(seconds_since(start));
        if (!answered) {
            state.SkipWithError("no answer to the upload");
            break;
        }
        bytes = a.kept_bytes();
        // Closes the answer's alert; left open, it would satisfy the next iteration's alert
        // condition too early.
        native::answerAlert(1);
    }
    state.counters["data_rows"] = static_cast<double>(a.stats.data_rows);
    state.counters["file_kB"] = static_cast<double>(bytes) / 1024.0;
}
BENCHMARK(BM_UploadThroughTheScreen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_RestoreThroughTheScreen(benchmark::State& state) {
    App& a = app_under_test();
    if (a.server->backups(k_email, k_id).empty()) {
        // The server keeps the diary as the upload benchmark left it, or gets it now.
        benchsupport::require(backup::wzbackup().create_dbxml().ok, "create_dbxml");
        std::string text;
        benchsupport::require(read_file("pelunbackup_email.pel", Folder::Documents, text).ok, "read_file");
        a.server->keep(k_email, k_id, text);
    }
    for (auto _ : state) {
        backup::screens::BackupPelunScene* s = a.open_screen();
        if (!s) {
            state.SkipWithError("the own-server screen did not open");
            break;
        }
        const auto start = std::chrono::steady_clock::now();
        s->restore_pressed();
        bool done = a.pump_until([] { return !native::alerts().empty(); });
        // Runs even if the first wait failed. `done` then stays false and the later waits are
        // short-circuited, so a failure costs one 30 s limit instead of three.
        native::answerAlert(2);
        // A restore the user started ends with its success alert, and the
        // calendar follows that alert's OK.
        done = done && a.pump_until([] {
            // The button count tells this alert from the confirmation, which had at least two.
            const auto shown = native::alerts();
            return !shown.empty() && shown.front().buttons.size() == 1;
        });
        native::answerAlert(1);
        done = done && a.pump_until([] { return app::director().getCurrScene() == core::scenes::pelun; });
        state.SetIterationTime(seconds_since(start));
        if (!done) {
            state.SkipWithError("the restore did not end at the calendar");
            break;
        }
    }
    // Counted in the database as the last restore left it. A missing or non-numeric result becomes
    // 0 and so fails the comparison with the generator's count below.
    const double rows =
        core::to_number(core::db().scalar("SELECT COUNT(*) FROM data").value_or("0")).value_or(0);
    state.counters["data_rows"] = rows;
    if (rows != static_cast<double>(a.stats.data_rows))
        state.SkipWithError("the restored diary lacks rows");
}
BENCHMARK(BM_RestoreThroughTheScreen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
