/*
 * The headless driver: a script of commands, one a line, that taps, waits and
 * checks what the screen shows while the virtual clock moves only when the
 * script says so.
 *
 * While network or socket I/O is in flight, `wait` and `settle` move the
 * virtual clock frame by frame and let each frame take its time in real
 * time, so that answers of real servers (the loopback test server) arrive
 * during the wait; without I/O the virtual clock moves at once.
 *
 * Commands that belong to services beyond the display tree (alerts, text
 * fields, web views, location, photos, and the print and expect commands of
 * those services) are looked up in a registry. A service registers a handler
 * under the command's name when it starts; until one is registered the
 * command fails with a clear message.
 */
#pragma once

#include <functional>
#include <istream>
#include <string>
#include <vector>

namespace platform {

// One word of a script line. Quoted words keep their escapes resolved and
// remember that they were quoted, so that `tap "12"` names a text while
// `tap 12 40` names a point.
struct ScriptWord {
    std::string text;
    bool quoted = false;
};

struct ScriptCommand {
    int line = 0;
    std::vector<ScriptWord> words; // the command name first
    std::string source;            // the line as written, for messages
};

// Splits a script into commands and checks each command's shape (known name,
// number and kind of arguments). On failure returns false with a message that
// names the line.
bool parse_script(std::istream& in, const std::string& script_name, std::vector<ScriptCommand>& commands,
                  std::string& error);

// A service's handler for one driver command. It gets the arguments after the
// command's name (the words of `alert 2` give {"2"}, of `expect alert "Oops"`
// give {"Oops"}). It returns true when it acted; `out` is then printed when it
// is not empty (the print commands). On false, `out` says what was asked and
// what was there ("no alert open"), and the script stops with status 1.
using DriverCommand = std::function<bool(const std::vector<std::string>& args, std::string& out)>;

// Names the registry knows: "alert", "type", "navigate", "location", "photo",
// "expect alert", "print alerts", "print notifications", "tap notification"
// (its arguments after the word "notification"), "print requests",
// "print mails". Registering a name again replaces the earlier handler.
void register_driver_command(const std::string& name, DriverCommand handler);
void unregister_driver_command(const std::string& name);
bool has_driver_command(const std::string& name);

// Runs parsed commands on the virtual clock. Returns the exit status: 0 when
// the script reached its end (or the app left, for example on an unhandled
// back key), 1 when a command failed.
int run_script(const std::vector<ScriptCommand>& commands, const std::string& script_name);

} // namespace platform
