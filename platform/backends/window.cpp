/*
 * Opening the desktop window. The window itself (SDL, its sound and its
 * loop) is a module of its own, loaded here with dlopen only when a window
 * is opened: a headless run never loads SDL or the window system's many
 * libraries, which would cost it a good part of its start-up.
 */
#include "platform/backends/window.h"

#include "platform/backends/banner.h"
#include "platform/window/entry.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>

namespace fs = std::filesystem;

namespace platform {

bool window_available(std::string& why) {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((x11 && *x11) || (wayland && *wayland))
        return true;
    why = "no display found (neither DISPLAY nor WAYLAND_DISPLAY is set), so no window can open.\n"
          "Run the app headless with a driver script instead:\n"
          "  pelun --headless --script tests/scenarios/start.pls\n"
          "or start it under a virtual X server:\n"
          "  xvfb-run -a pelun";
    return false;
}

int run_window() {
    // The module lies beside the program; the program's own folder is asked
    // by its path, so that no other library of the same name is picked up.
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    const fs::path module = ec ? fs::path(PELUN_WINDOW_MODULE) : exe.parent_path() / PELUN_WINDOW_MODULE;
    // The module stays loaded until the process ends: SDL registers exit
    // handlers of its own.
    void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* error = dlerror();
        std::cerr << "pelun: cannot load the window module: " << (error ? error : module.string()) << "\n"
                  << "Run the app headless instead: pelun --headless --script FILE\n";
        return 1;
    }
    using Entry = int (*)();
    auto entry = reinterpret_cast<Entry>(dlsym(handle, PELUN_WINDOW_ENTRY));
    if (!entry) {
        std::cerr << "pelun: the window module " << module << " has no entry point\n";
        return 1;
    }
    // The notification banner is drawn in the display tree, which the
    // program holds; it runs while the window is open.
    start_notification_banner();
    const int status = entry();
    stop_notification_banner();
    return status;
}

} // namespace platform
