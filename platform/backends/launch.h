/*
 * Start-up of the executable: command-line options, folders, device profile,
 * clock, then the headless driver or the desktop window.
 *
 *   pelun [--headless --script FILE|-] [--docs DIR] [--device NAME]
 *         [--now "YYYY-MM-DD HH:MM"] [--lang TAG] [--server URL] [--simulator]
 */
#pragma once

#include <optional>
#include <string>

namespace platform {

struct LaunchOptions {
    bool headless = false;
    std::string script; // file name, or "-" for standard input
    std::string docs;
    std::string device = "android";
    std::string now;  // local start time of the virtual clock
    std::string lang; // device interface language, such as "de-CH"
    std::string server;
    bool simulator = false;
};

// Parses the arguments; on failure returns false with a message in error.
bool parse_launch_options(int argc, char** argv, LaunchOptions& options, std::string& error);

// What the app above the platform offers the backends. The app installs its
// host before launch; without one the platform runs alone (PlainAppHost).
class AppHost {
  public:
    virtual ~AppHost() = default;
    // Builds the first screen once the platform is ready.
    virtual void start(const LaunchOptions& options) = 0;
    // Name of the scene on screen, for "expect scene" and "print scene";
    // nothing without a scene manager.
    virtual std::optional<std::string> current_scene() = 0;
    // "print WHAT" for services beyond the display (alerts, notifications,
    // requests, mails); returns false when WHAT is unknown.
    virtual bool print(const std::string& what, std::string& out) = 0;
    // The text in force that a language key names ("lg_today" -> "Today"),
    // for scripts that walk the same road in every language: empty when the
    // key names no text, nothing when the run has no language texts.
    virtual std::optional<std::string> language_text(const std::string& key) = 0;
};

// The platform alone: its start builds no screen, and there is no scene
// manager, nothing beyond the display to print and no language texts. The
// app's plain start screen builds on it.
class PlainAppHost : public AppHost {
  public:
    void start(const LaunchOptions&) override {}
    std::optional<std::string> current_scene() override { return std::nullopt; }
    bool print(const std::string&, std::string&) override { return false; }
    std::optional<std::string> language_text(const std::string&) override { return std::nullopt; }
};

// Installs the app's host; null puts the platform alone back.
void set_app_host(AppHost* host);
// The installed host, else the platform alone.
AppHost& app_host();

// The options of this run, as launch() parsed them, for the parts of the app
// that read the interface language or the server address.
const LaunchOptions& launch_options();

// Runs the whole app: options, folders, device, clock, first screen, then the
// headless driver or the desktop window. Returns the process exit status:
// 0 when the run ended normally, 1 when a driver command failed or no window
// could be opened, 2 for a bad command line or a malformed driver script.
int launch(int argc, char** argv);

} // namespace platform
