/*
 * Start-up of the executable. It reads the command line, sets the folders,
 * the device profile, the screen and the clock, lets the app build its first
 * screen, and then hands over to the headless driver or the desktop window.
 */
#include "platform/backends/launch.h"
#include "platform/device/device_services.h"
#include "platform/native/native.h"
#include "platform/net/http.h"

#include "platform/backends/driver.h"
#include "platform/backends/window.h"
#include "platform/device/files.h"
#include "platform/device/profile.h"
#include "platform/display/display.h"
#include "platform/render/render.h"
#include "platform/runtime/runtime.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace platform {

namespace {

LaunchOptions& stored_options() {
    static LaunchOptions options;
    return options;
}

const char* k_usage =
    "usage: pelun [--device NAME] [--docs DIR] [--lang TAG] [--server URL] [--simulator]\n"
    "       pelun --headless --script FILE|- [--docs DIR] [--device NAME] [--now \"YYYY-MM-DD HH:MM\"]\n"
    "             [--lang TAG] [--server URL] [--simulator]\n"
    "\n"
    "  --headless     run without a window, driven by a script on a virtual clock\n"
    "  --script FILE  the driver script (\"-\" reads standard input)\n"
    "  --docs DIR     the documents folder (default: $XDG_DATA_HOME/pelun, else ~/.local/share/pelun)\n"
    "  --device NAME  android (default), iphone, iphone8 or ipad\n"
    "  --now TIME     the local start time of the virtual clock\n"
    "  --lang TAG     the device's interface language, such as de-CH\n"
    "  --server URL   the base address of the app's server\n"
    "  --simulator    run as the simulator environment\n";

std::string known_devices() {
    std::string out;
    for (const auto& name : profile_names())
        out += (out.empty() ? "" : ", ") + name;
    return out;
}

// The temporary folder that belongs to this process alone. It goes on every
// way out: when the run ends, and when something ends the process with
// exit() on the way, as the X library does when its server goes away under
// a window.
std::string& owned_temporary() {
    static std::string path;
    return path;
}

void remove_owned_temporary() {
    std::string& path = owned_temporary();
    if (path.empty())
        return;
    std::error_code ec;
    fs::remove_all(path, ec);
    path.clear();
}

void own_temporary(const std::string& path) {
    // The path is made before the handler is registered, so that it is still
    // there when the handler runs at exit.
    owned_temporary();
    static const bool registered = std::atexit(remove_owned_temporary) == 0;
    if (!registered)
        std::cerr << "pelun: the temporary folder " << path << " may stay behind\n";
    owned_temporary() = path;
}

// The documents folder as an absolute path without a trailing separator.
fs::path documents_path(const LaunchOptions& options) {
    fs::path docs = options.docs.empty() ? fs::path(default_documents_dir()) : fs::path(options.docs);
    std::error_code ec;
    fs::path absolute = fs::absolute(docs, ec);
    if (!ec)
        docs = absolute;
    docs = docs.lexically_normal();
    if (docs.filename().empty() && docs.has_parent_path())
        docs = docs.parent_path();
    return docs;
}

double real_epoch_seconds() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

} // namespace

bool parse_launch_options(int argc, char** argv, LaunchOptions& options, std::string& error) {
    options = LaunchOptions{};
    bool saw_now = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::string value;
        bool has_inline_value = false;
        if (auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            has_inline_value = true;
        }
        auto flag = [&](bool& target) {
            if (has_inline_value) {
                error = arg + " takes no value";
                return false;
            }
            target = true;
            return true;
        };
        auto take = [&](std::string& target) {
            if (!has_inline_value) {
                if (i + 1 >= argc) {
                    error = arg + " needs a value";
                    return false;
                }
                value = argv[i + 1];
                if (value.rfind("--", 0) == 0) {
                    error = arg + " needs a value";
                    return false;
                }
                ++i;
            }
            if (value.empty()) {
                error = arg + " needs a value that is not empty";
                return false;
            }
            target = value;
            return true;
        };
        if (arg == "--headless") {
            if (!flag(options.headless))
                return false;
        } else if (arg == "--simulator") {
            if (!flag(options.simulator))
                return false;
        } else if (arg == "--script") {
            if (!take(options.script))
                return false;
        } else if (arg == "--docs") {
            if (!take(options.docs))
                return false;
        } else if (arg == "--device") {
            if (!take(options.device))
                return false;
            if (!find_profile(options.device)) {
                error = "unknown device \"" + options.device + "\" (known: " + known_devices() + ")";
                return false;
            }
        } else if (arg == "--now") {
            if (!take(options.now))
                return false;
            double epoch = 0;
            if (!parse_local_datetime(options.now, epoch)) {
                error = "--now wants a local time \"YYYY-MM-DD HH:MM\", not \"" + options.now + "\"";
                return false;
            }
            saw_now = true;
        } else if (arg == "--lang") {
            if (!take(options.lang))
                return false;
        } else if (arg == "--server") {
            if (!take(options.server))
                return false;
        } else {
            error = "unknown option " + arg;
            return false;
        }
    }
    if (options.headless && options.script.empty()) {
        error = "--headless needs --script FILE (or --script - to read standard input)";
        return false;
    }
    if (!options.headless && !options.script.empty()) {
        error = "--script works only with --headless";
        return false;
    }
    if (!options.headless && saw_now) {
        error = "--now works only with --headless (the desktop app runs on the real clock)";
        return false;
    }
    return true;
}

namespace {
AppHost* g_app_host = nullptr;
}

void set_app_host(AppHost* host) {
    g_app_host = host;
}

AppHost& app_host() {
    static PlainAppHost plain;
    return g_app_host ? *g_app_host : plain;
}

const LaunchOptions& launch_options() {
    return stored_options();
}

int launch(int argc, char** argv) {
    // The runtime first: everything made later that holds a timer is gone
    // before it at the end of the process.
    Runtime::get();
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::cout << k_usage;
            return 0;
        }
    }

    LaunchOptions options;
    std::string error;
    if (!parse_launch_options(argc, argv, options, error)) {
        std::cerr << "pelun: " << error << "\n\n" << k_usage;
        return 2;
    }

    // The script is read and checked first, so that a malformed one starts nothing.
    std::vector<ScriptCommand> commands;
    std::string script_name = options.script == "-" ? "<stdin>" : options.script;
    if (options.headless) {
        bool ok = false;
        if (options.script == "-") {
            ok = parse_script(std::cin, script_name, commands, error);
        } else {
            std::ifstream in(options.script);
            if (!in) {
                std::cerr << "pelun: cannot read the script \"" << options.script << "\"\n";
                return 2;
            }
            ok = parse_script(in, script_name, commands, error);
        }
        if (!ok) {
            std::cerr << "pelun: " << error << "\n";
            return 2;
        }
    } else if (!window_available(error)) {
        std::cerr << "pelun: " << error << "\n";
        return 1;
    }

    stored_options() = options;

    // Folders. The temporary folder sits beside the documents folder that
    // was asked for; without one, it is a folder of this process alone.
    fs::path docs = documents_path(options);
    std::string temporary;
    if (!options.docs.empty()) {
        temporary = (docs.parent_path() / (docs.filename().string() + "-tmp")).string();
    } else {
        temporary = (fs::temp_directory_path() / ("pelun-" + std::to_string(::getpid()))).string();
        own_temporary(temporary);
    }
    set_folders(default_resource_dir(), docs.string(), temporary);
    // A second app on the same documents folder would write the diary
    // beside the first: it says so and ends before it opens anything.
    if (claim_documents_folder() == FolderClaim::in_use) {
        std::cerr << "pelun: the diary in " << docs.string()
                  << " is already open in another Pelun; this one ends. Close the other one first, or give "
                     "this one a folder of its own with --docs DIR.\n";
        return 3;
    }

    DeviceProfile profile = *find_profile(options.device);
    if (options.simulator)
        profile.environment = "simulator";
    set_device(profile);
    Display::configure(profile.pixelWidth, profile.pixelHeight, profile.safeAreaTopPx);

    Runtime& rt = Runtime::get();
    if (options.headless) {
        double start = real_epoch_seconds();
        if (!options.now.empty())
            parse_local_datetime(options.now, start);
        rt.reset(std::make_unique<VirtualClock>(start));
    } else {
        rt.reset(std::make_unique<RealClock>());
    }
    network::preload();
    install_render_services();
    install_device_services();
    native::install();

    rt.run_catching([&] { app_host().start(options); }, "start");
    Event started;
    started.name = "system";
    started.data["type"] = "applicationStart";
    rt.dispatch(started);

    if (options.headless)
        return run_script(commands, script_name);
    return run_window();
}

} // namespace platform
