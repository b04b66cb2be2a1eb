/*
 * Benchmarks of the reminder planner against a real "pelun.db" holding the
 * made-up diary of 20 years: the whole run (the plan, the cancellation and
 * the scheduling of the platform's local notifications, which keeps its plan
 * in a file) and the plan alone. Period, ovulation and pill reminders with
 * the cycle-day badge fill the limit of 44, with the come-back notices on top.
 */
#include "core/db.h"
#include "core/keys.h"
#include "core/planner.h"
#include "core/prefs.h"
#include "core/state.h"
#include "platform/device/files.h"
#include "platform/device/notifications.h"
#include "platform/device/profile.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/runtime.h"
#include "support/diary_generator.h"
#include "support/require.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <random>

namespace fs = std::filesystem;

namespace {

class PlannerDiary {
  public:
    PlannerDiary() {
        setenv("TZ", "Europe/Berlin", 1);
        tzset();
        std::random_device rd;
        m_folder = fs::temp_directory_path() / ("pelun-planner-bench-" + std::to_string(rd()));
        fs::create_directories(m_folder);
        platform::set_folders(platform::folders().resource, m_folder.string(), (m_folder / "tmp").string());
        platform::set_device(*platform::find_profile("iphone"));
        core::store() = core::Store{};
        core::prefs() = core::Prefs{};
        benchsupport::require(core::newdb("0"), "newdb");
        core::prefs().actuserid = core::db_getactualuserid();
        benchsupport::require(core::setbasicprefs(), "setbasicprefs");
        benchsupport::DiaryOptions options;
        options.years = 20;
        stats = benchsupport::write_diary(options);
        // Plan on the morning after the diary's last day.
        double now = 0;
        platform::parse_local_datetime(stats.last_day + " 06:00", now);
        platform::Runtime::get().reset(std::make_unique<platform::VirtualClock>(now + 86400));
        platform::reset_notifications();
        const std::string u = core::prefs().actuserid;
        benchsupport::require(core::db_insertpref(u, core::keys::nf, "126"), "db_insertpref");
        benchsupport::require(core::db_insertpref(u, core::keys::bg, "4"), "db_insertpref");
        benchsupport::require(core::db_insertpref(0, core::keys::setnot, "1"), "db_insertpref");
        core::loadbasicprefs();
    }
    ~PlannerDiary() {
        platform::reset_notifications();
        core::store() = core::Store{};
        std::error_code ec;
        fs::remove_all(m_folder, ec);
    }
    benchsupport::DiaryStats stats;

  private:
    fs::path m_folder;
};

PlannerDiary& diary() {
    core::store();
    core::prefs();
    platform::folders();
    static PlannerDiary made;
    return made;
}

void BM_setNotifications(benchmark::State& state) {
    auto& d = diary();
    for (auto _ : state)
        core::setNotifications();
    state.counters["planned"] = static_cast<double>(platform::notifications().scheduled().size());
    state.counters["rows"] = static_cast<double>(d.stats.data_rows);
}
BENCHMARK(BM_setNotifications)->Unit(benchmark::kMillisecond);

void BM_plan_notifications(benchmark::State& state) {
    diary();
    std::size_t planned = 0;
    for (auto _ : state)
        planned = core::plan_notifications().size();
    state.counters["planned"] = static_cast<double>(planned);
}
BENCHMARK(BM_plan_notifications)->Unit(benchmark::kMillisecond);

} // namespace
