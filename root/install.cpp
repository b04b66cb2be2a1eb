/*
 * Scene registration: every subsystem registers its scenes here, and the
 * app hands the platform its host, whose start runs the start-up sequence
 * and which answers the queries of the headless driver (the scene on
 * screen, the requests made, the language texts). With PELUN_START=plain
 * in the environment a plain start screen stands in for the app, for trying
 * the backends alone.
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

namespace {

// The plain start screen in place of the app, on the platform alone.
class PlainStart final : public platform::PlainAppHost {
  public:
    void start(const platform::LaunchOptions& options) override { app::show_plain_start_screen(options); }
};

// The app: its start-up sequence, the scene on screen, the requests made
// and the language texts.
class App final : public platform::AppHost {
  public:
    void start(const platform::LaunchOptions& options) override { app::start_up(options); }
    std::optional<std::string> current_scene() override {
        return director_loaded() ? director().getCurrScene() : std::string("main");
    }
    bool print(const std::string& what, std::string& out) override {
        if (what != "requests")
            return false;
        out.clear();
        for (const auto& line : platform::network::request_log())
            out += line + "\n";
        if (out.empty())
            out = "no requests\n";
        return true;
    }
    std::optional<std::string> language_text(const std::string& key) override { return l10n::lg(key); }
};

} // namespace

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
    const char* start = std::getenv("PELUN_START");
    if (start && std::strcmp(start, "plain") == 0) {
        static PlainStart plain;
        platform::set_app_host(&plain);
        return;
    }
    static App app;
    platform::set_app_host(&app);
}

void shut_down() {
    app::reset_app();
}

} // namespace root
