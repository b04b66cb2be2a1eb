/*
 * The benchmarks' fresh stage (see stage.h).
 */
#include "support/stage.h"

#include "platform/device/files.h"
#include "platform/display/display.h"
#include "platform/render/render.h"
#include "platform/runtime/runtime.h"

#include <filesystem>
#include <memory>
#include <string>

namespace benchsupport {

// Gives successive benchmarks in one process the same starting point, keeping their files in a
// directory under the system's temporary folder.
void fresh_stage() {
    using namespace platform;
    // Set last, so a throw during the setup leaves it false and the next call tries again.
    static bool done = false;
    if (!done) {
        const auto tmp = (std::filesystem::temp_directory_path() / "pelun-bench").string();
        set_folders(default_resource_dir(), tmp, tmp);
        install_render_services();
        done = true;
    }
    // A new clock with the same start value each time, so time advanced by one benchmark does not
    // carry into the next.
    Runtime::get().reset(std::make_unique<VirtualClock>(1704445387));
    Display::reset();
    Display::configure(1080, 1920, 0);
}

} // namespace benchsupport
