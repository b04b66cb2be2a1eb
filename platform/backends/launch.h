/*
 * Start-up of the executable: command-line options, folders, device profile,
 * clock, then the headless driver or the desktop window.
 *
 *   pelun [--headless --script FILE|-] [--docs DIR] [--device NAME]
 *         [--now "YYYY-MM-DD HH:MM"] [--lang TAG] [--server URL] [--simulator]
 */
#pragma once

#include <functional>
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

// What the app above the platform offers the backends. The app installs
// these before launch; until the app shell exists a plain start screen stands in.
struct AppHooks {
    // Builds the first screen once the platform is ready.
    std::function<void(const LaunchOptions&)> start;
    // Name of the scene on screen, for "expect scene" and "print scene".
    std::function<std::string()> current_scene;
    // "print WHAT" for services beyond the display (alerts, notifications,
    // requests, mails); returns false when WHAT is unknown.
    std::function<bool(const std::string& what, std::string& out)> print;
    // The text in force that a language key names ("lg_today" -> "Today"),
    // for scripts that walk the same road in every language; empty when the
    // key names no text.
    std::function<std::string(const std::string& key)> language_text;
};
AppHooks& app_hooks();

// The options of this run, as launch() parsed them, for the parts of the app
// that read the interface language or the server address.
const LaunchOptions& launch_options();

// Runs the whole app: options, folders, device, clock, first screen, then the
// headless driver or the desktop window. Returns the process exit status:
// 0 when the run ended normally, 1 when a driver command failed or no window
// could be opened, 2 for a bad command line or a malformed driver script.
int launch(int argc, char** argv);

} // namespace platform
