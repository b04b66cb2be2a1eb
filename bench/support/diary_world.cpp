/*
 * The shared set-up and tear-down of the screen benchmarks' headless app.
 */
#include "support/diary_world.h"

#include "app/director.h"
#include "app/state.h"
#include "core/db.h"
#include "core/prefs.h"
#include "core/state.h"
#include "platform/device/files.h"
#include "platform/device/profile.h"
#include "platform/display/display.h"
#include "platform/native/native.h"
#include "platform/net/http.h"
#include "platform/render/render.h"
#include "platform/runtime/runtime.h"
#include "root/root.h"
#include "support/require.h"

#include <cstdlib>
#include <ctime>
#include <memory>
#include <random>

namespace benchsupport {

namespace fs = std::filesystem;
using namespace platform;

// Sets the app's global state up around a new temporary folder and takes it down again in the
// destructor. The order matters: the folder and device come before the services, the stores are
// emptied before the new database is made, and the user id and basic preferences are in place
// before the diary is written for that user. As this state belongs to the whole process, two
// worlds must not be alive at once.
DiaryWorld::DiaryWorld(const std::string& prefix, int years) {
    // A fixed zone, applied by tzset, keeps local times the same on every machine.
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    std::random_device rd;
    // The random number keeps runs with the same prefix in separate folders.
    m_folder = fs::temp_directory_path() / (prefix + std::to_string(rd()));
    fs::create_directories(m_folder);
    platform::set_folders(platform::folders().resource, m_folder.string(), (m_folder / "tmp").string());
    set_device(*find_profile("android"));
    Display::reset();
    Display::configure(1080, 2160, 0);
    Runtime::get().reset(std::make_unique<VirtualClock>(1768467600));
    install_render_services();
    native::reset();
    native::install();
    network::set_server_base_url("http://127.0.0.1:9");
    app::reset_state();
    root::install();
    core::store() = core::Store{};
    core::prefs() = core::Prefs{};
    benchsupport::require(core::newdb("0"), "newdb");
    core::prefs().actuserid = core::db_getactualuserid();
    benchsupport::require(core::setbasicprefs(), "setbasicprefs");
    DiaryOptions options;
    options.years = years;
    if (years > 0) {
        stats = write_diary(options);
    } else {
        // An empty diary is looked at on the day the 20-year one ends.
        stats.first_day = stats.last_day = "2024-12-31";
    }
}

DiaryWorld::~DiaryWorld() {
    app::unload_director();
    native::reset();
    Display::reset();
    core::store() = core::Store{};
    // With an error code a failed removal does not throw out of the destructor.
    std::error_code ec;
    fs::remove_all(m_folder, ec);
}

} // namespace benchsupport
