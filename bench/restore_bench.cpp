/*
 * The restore as the user sees it: from the tap on a backup file in the list
 * of files on the device, through the restore question answered with
 * "confirm", to the first drawn frame of the restored calendar. Beside it,
 * the floor: SQLite inserting the same rows into a new file with the app's
 * tables and indexes, in one transaction, measured in the same run. The
 * diaries are of 20 and 100 years; the peak memory of the restore is given
 * for both and per thousand rows.
 *
 * Each diary is measured in a process of its own, and its floor in one
 * more, before the restores: what an earlier diary or the floor's rows
 * leave in memory would otherwise count in the peak of the restore.
 */
#include "app/director.h"
#include "app/state.h"
#include "backup/backup.h"
#include "backup/screens/backup_other_selectfile.h"
#include "core/db.h"
#include "core/keys.h"
#include "core/prefs.h"
#include "core/scenes.h"
#include "core/state.h"
#include "l10n/languages.h"
#include "platform/device/files.h"
#include "platform/display/display.h"
#include "platform/native/native.h"
#include "platform/render/render.h"
#include "platform/runtime/runtime.h"
#include "root/root.h"
#include "support/diary_world.h"
#include "support/floors.h"
#include "support/goals.h"
#include "support/memory.h"
#include "support/require.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace fs = std::filesystem;
using namespace platform;

namespace {

class RestoreWorld : public benchsupport::DiaryWorld {
  public:
    explicit RestoreWorld(int years) : DiaryWorld("pelun-restorebench-", years) {
        benchsupport::require(core::db_insertpref(0, core::keys::fs, "0"), "db_insertpref");
        benchsupport::require(core::db_insertpref(0, core::keys::tm_ver, "1"), "db_insertpref");
        root::install_services();
        core::loadbasicprefs();
        l10n::setlg_en();
        backup::install();
        // The backup file lies in the Download folder of the internal card,
        // which is the documents folder.
        benchsupport::require(backup::wzbackup().create_dbxml().ok, "create_dbxml");
        std::string text;
        benchsupport::require(read_file("pelunbackup_email.pel", Folder::Documents, text).ok, "read_file");
        fs::create_directories(folder() / "Download");
        benchsupport::require(write_file("Download/pelunbackup_email.pel", Folder::Documents, text).ok,
                              "write_file");
        benchsupport::require(remove_file("pelunbackup_email.pel", Folder::Documents).ok, "remove_file");
        app::load_director();
        app::director().changeScene(core::scenes::pelun);
        settle([] { return false; }, 60);
    }

    // Turns the loop a frame at a time until done, at most `frames` frames.
    static bool settle(const std::function<bool()>& done, int frames = 600) {
        for (int i = 0; i < frames; ++i) {
            if (done())
                return true;
            Runtime::get().advance(Runtime::frame_ms);
        }
        return done();
    }

    // One restore through the screens; its milliseconds, or a negative figure.
    double restore_once() {
        app::director().changeScene(core::scenes::backup_other_selectfile);
        settle([] { return !app::director().changing(); });
        auto* s = dynamic_cast<backup::screens::BackupOtherSelectfileScene*>(
            app::director().module(core::scenes::backup_other_selectfile));
        int id = 0;
        if (s)
            for (const auto& row : s->rows())
                if (row.usable())
                    id = row.id;
        if (id == 0)
            return -1;
        const auto t0 = std::chrono::steady_clock::now();
        s->choose_row(id);
        if (native::alerts().empty())
            return -1;
        native::answerAlert(2);
        const bool home = settle([] {
            return !app::director().changing() && app::director().getCurrScene() == core::scenes::pelun;
        });
        render_screen(m_frame);
        benchmark::DoNotOptimize(m_frame.pixels.data());
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        return home ? ms : -1;
    }

  private:
    Pixmap m_frame;
};

struct Figures {
    bool ok = false;
    double restore_ms = 0, floor_ms = 0, peak_mb = 0;
    long long rows = 0;
};

// Runs work in a child process and hands back what it gave (plain figures,
// copied byte for byte), or nothing when the child failed. What the child
// allocates is no part of this process's memory.
template <typename T> std::optional<T> in_own_process(const std::function<T()>& work) {
    static_assert(std::is_trivially_copyable_v<T>);
    int fds[2];
    if (pipe(fds) != 0)
        return std::nullopt;
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return std::nullopt;
    }
    if (pid == 0) {
        close(fds[0]);
        const T result = work();
        const bool sent = write(fds[1], &result, sizeof result) == static_cast<ssize_t>(sizeof result);
        // Nothing of the parent's (buffers, destructors) runs twice.
        _exit(sent ? 0 : 1);
    }
    close(fds[1]);
    T result{};
    const bool got = read(fds[0], &result, sizeof result) == static_cast<ssize_t>(sizeof result);
    close(fds[0]);
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || !got)
        return std::nullopt;
    return result;
}

struct FloorFigures {
    double ms = 0;
    long long rows = 0;
};

// The floor: the diary of the folder opened anew, its rows inserted `runs`
// times into a new file; the median.
std::optional<FloorFigures> floor_of(const fs::path& folder, int runs) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2((folder / "pelun.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return std::nullopt;
    }
    const benchsupport::InsertFloor floor(db);
    sqlite3_close(db);
    std::vector<double> times;
    for (int i = 0; i < runs; ++i)
        if (const double ms = floor.run((folder / "floor.db").string()); ms >= 0)
            times.push_back(ms);
    if (static_cast<int>(times.size()) != runs)
        return std::nullopt;
    return FloorFigures{benchsupport::median(times), floor.rows()};
}

// Each diary is measured in a process of its own, so that neither an
// earlier diary nor the floor's rows count in its peak; the floor runs in
// a process of its own as well, before the restores. What the allocator
// still holds of the diary's making is given back before each restore.
Figures measure(int years, int runs) {
    return in_own_process<Figures>([years, runs] {
               auto w = std::make_unique<RestoreWorld>(years);
               Figures f;
               const fs::path folder = w->folder();
               const auto floor = in_own_process<FloorFigures>([&] {
                   return floor_of(folder, runs).value_or(FloorFigures{-1, 0});
               });
               if (!floor || floor->ms < 0)
                   return f;
               f.rows = floor->rows;
               f.floor_ms = floor->ms;
               std::vector<double> restores;
               for (int i = 0; i < runs; ++i) {
                   malloc_trim(0);
                   benchsupport::reset_peak();
                   const double ms = w->restore_once();
                   f.peak_mb = std::max(f.peak_mb, benchsupport::peak_resident_mb());
                   if (ms < 0)
                       return f;
                   restores.push_back(ms);
               }
               f.ok = true;
               f.restore_ms = benchsupport::median(restores);
               return f;
           })
        .value_or(Figures{});
}

void BM_RestoreFromAChosenFile(benchmark::State& state) {
    for (auto _ : state) {
        std::map<int, Figures> at;
        for (int years : {0, 20, 100}) {
            at[years] = measure(years, years == 100 ? 3 : 5);
            if (!at[years].ok) {
                state.SkipWithError("the restore did not end at the restored calendar");
                return;
            }
        }
        state.SetIterationTime(at[20].restore_ms / 1000.0);
        for (int years : {20, 100}) {
            const Figures& f = at[years];
            const std::string size = std::to_string(years) + " years, " + std::to_string(f.rows) + " rows";
            benchsupport::note_against_floor("restore: file chosen to restored calendar drawn, " + size,
                                             f.restore_ms, "ms", f.floor_ms, 1.5);
        }
        benchsupport::note_figure("restore: peak memory, empty diary", at[0].peak_mb, "MB");
        benchsupport::note_figure("restore: peak memory, 20 years", at[20].peak_mb, "MB");
        benchsupport::note_below("restore: peak memory, 100 years", at[100].peak_mb, "MB", 80);
        const double per_thousand =
            (at[100].peak_mb - at[0].peak_mb) / (static_cast<double>(at[100].rows) / 1000.0);
        benchsupport::note_below("  its growth per 1,000 rows (100 years beside empty)", per_thousand, "MB",
                                 0.2);
    }
}
BENCHMARK(BM_RestoreFromAChosenFile)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
