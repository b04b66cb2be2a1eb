/*
 * Scene registration: every subsystem registers its scenes here, and the
 * app hands the platform its start hook, which runs the start-up sequence,
 * and the queries of the headless driver (the scene on screen, the requests
 * made). With PELUN_START=plain in the environment a plain start screen
 * stands in for the app, for trying the backends alone.
 */
#include "root/root.h"

#include "app/director.h"
#include "app/plain_start.h"
#include "app/startup.h"
#include "backup/screens/screens.h"
#include "calendar/pelun.h"
#include "community/community.h"
#include "day/day.h"
#include "l10n/l10n.h"
#include "l10n/languages.h"
#include "legacy/legacy.h"
#include "platform/backends/launch.h"
#include "platform/net/http.h"
#include "reminders/reminders.h"
#include "settings/settings.h"
#include "stats/stats.h"
#include "users/users.h"

#include <cstdlib>
#include <cstring>

namespace root {

using app::director;
using app::director_loaded;

void install() {
    // A new subsystem registers its scenes here.
    l10n::install();
    community::install();
    calendar::install();
    legacy::install();
    day::install();
    backup::screens::install();
    settings::install();
    stats::install();
    reminders::install();
    users::install();
    auto& hooks = platform::app_hooks();
    const char* start = std::getenv("PELUN_START");
    if (start && std::strcmp(start, "plain") == 0) {
        hooks.start = app::show_plain_start_screen;
        return;
    }
    hooks.start = [](const platform::LaunchOptions& options) { app::start_up(options); };
    hooks.current_scene = [] { return director_loaded() ? director().getCurrScene() : std::string("main"); };
    hooks.language_text = [](const std::string& key) { return l10n::lg(key); };
    hooks.print = [](const std::string& what, std::string& out) {
        if (what != "requests")
            return false;
        out.clear();
        for (const auto& line : platform::network::request_log())
            out += line + "\n";
        if (out.empty())
            out = "no requests\n";
        return true;
    };
}

void shut_down() {
    app::reset_app();
}

} // namespace root
