/*
 * The restore as the user sees it: from the tap on a backup file in the list
 * of files on the device, through the restore question answered with
 * "confirm", to the first drawn frame of the restored calendar. Beside it,
 * the floor: SQLite inserting the same rows into a new file with the app's
 * tables and indexes, in one transaction, measured in the same run. The
 * diaries are of 20 and 100 years; the peak memory of the restore is given
 * for both and per thousand rows.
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

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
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
        floor = std::make_unique<benchsupport::InsertFloor>();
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

    std::unique_ptr<benchsupport::InsertFloor> floor;

  private:
    Pixmap m_frame;
};

struct Figures {
    bool ok = false;
    double restore_ms = 0, floor_ms = 0, peak_mb = 0;
    long long rows = 0;
};

Figures measure(int years, int runs) {
    auto w = std::make_unique<RestoreWorld>(years);
    Figures f;
    f.rows = w->floor->rows();
    std::vector<double> restores, floors;
    for (int i = 0; i < runs; ++i) {
        benchsupport::reset_peak();
        const double ms = w->restore_once();
        f.peak_mb = std::max(f.peak_mb, benchsupport::peak_resident_mb());
        const double floor = w->floor->run((w->folder() / "floor.db").string());
        if (ms < 0 || floor < 0)
            return f;
        restores.push_back(ms);
        floors.push_back(floor);
    }
    f.ok = true;
    f.restore_ms = benchsupport::median(restores);
    f.floor_ms = benchsupport::median(floors);
    return f;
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
