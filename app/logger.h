/*
 * The logger `log`: writes the app's console output and its unhandled
 * errors into a ring of text files in the documents folder ("log_1.txt" to
 * "log_4.txt"), remembers in a small SQLite database of its own ("sample.db",
 * table `log_params`) which file is current, shows an alert on an unhandled
 * error, uploads the current file to the app's server and offers to mail the
 * last two files to the maker's support address.
 *
 * Beside the module this file holds the app's two switches around it,
 * `startFileLogging` and `stopFileLogging`, the console output operation
 * that release builds route into the files once logging runs, and the
 * start-up error guard that takes unhandled errors while the logger does not.
 *
 * Passcodes, passwords, tokens and the backup id never reach a file: every
 * line, and the error message that is uploaded, passes through
 * redact_secrets first.
 *
 * Nothing here raises an error to the app: a folder that cannot be written
 * loses the line, a missing database drops it with a console message.
 */
#pragma once

#include "core/sqlite.h"

#include <cstdint>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>

namespace app {

// The maker's support address and the developers' test address (settings).
inline constexpr const char* k_support_address = "support@pelun.example";
inline constexpr const char* k_developer_test_address = "developers@pelun.example";
inline constexpr const char* k_log_upload_path = "/!uploaduserdata/logError.php";
inline constexpr const char* k_logger_database = "sample.db";

// One argument of a log line in its text form: texts as they are, numbers
// in the app's decimal form, switches as "true" or "false", JSON as JSON.
class LogArg {
  public:
    LogArg(std::string text) : m_text(std::move(text)) {}
    LogArg(std::string_view text) : m_text(text) {}
    LogArg(const char* text) : m_text(text ? text : "nil") {}
    LogArg(int value);
    LogArg(long value);
    LogArg(long long value);
    LogArg(unsigned value);
    LogArg(unsigned long value);
    LogArg(double value);
    LogArg(bool value) : m_text(value ? "true" : "false") {}
    LogArg(const nlohmann::json& value);
    const std::string& text() const { return m_text; }

  private:
    std::string m_text;
};

using LogArgs = std::initializer_list<LogArg>;

// What the app hands to `set`; a field left alone takes the value the app
// uses (four files, depth 3, the documents folder).
struct LoggerSettings {
    core::sql::Connection* db = nullptr;
    std::string alertEmail;
    bool alertErrors = true; // stored, never consulted
    std::string fileNamePrefix = "log";
    std::string directory; // empty: the documents folder
    int numberOfRollingFiles = 4;
    bool debugCalls = true;
    int debugCallDepth = 3;
    std::uintmax_t maxFileSizeInBytes = 102400;
};

enum class ReportKind { error, log };

class Logger {
  public:
    // Settings, at the module's defaults until `set` runs.
    std::string fileNamePrefix = "log";
    std::string directory; // empty: the documents folder
    int numberOfRollingFiles = 6;
    bool debugCalls = true;
    bool logInfoInFiles = true;
    int debugCallDepth = 4;
    std::uintmax_t maxFileSizeInBytes = 102400;
    std::string tableName = "log_params";
    std::string alertTitle = "Oops, an error occurred";
    std::string alertText = "The details of this error have been passed onto the Pelun team: \n\n";
    std::string alertButtonReport = "Report on email";
    std::string alertButtonDismiss = "Dismiss";
    std::string alertEmail = k_support_address;
    std::string emailSubjectError = "Error report";
    std::string emailSubjectLog = "Log report";
    std::string emailPreText =
        "Hi\n\nI want to report an error in application. Logs files are attached. Here is my device info: \n";
    std::string emailPostText = "\n\n Thank you.";
    std::string separator = ", ";
    bool alertErrors = true;
    std::string lastErrorMessage;
    std::optional<int> currentFileIndex;
    core::sql::Connection* db = nullptr;

    void set(const LoggerSettings& settings);

    // One INFO line: the text forms of the arguments joined by `separator`.
    // No arguments: nothing is written.
    void log(LogArgs args, std::source_location where = std::source_location::current());
    // The log report mail.
    void sendEmail();
    // Registers and removes the unhandled-error handler.
    void startLogging();
    void stopLogging();
    bool logging() const { return m_error_listener != 0; }

    // The building blocks, reachable for the switches and for tests.
    void write_line(const std::string& message, const char* level, const std::string& caller_chain,
                    const std::string& stack_trace);
    // Handles one unhandled error: ERROR line, alert, upload. Returns true
    // (the error counts as handled).
    bool handle_unhandled_error(const std::string& message, const std::string& stack_trace);
    // Uploads the current file; false when there was nothing to send.
    bool upload_current_file();
    // Opens the error or log report mail; false when it could not be written.
    bool open_report_mail(ReportKind kind);
    // The full path of the file with the given index.
    std::string file_path(int index) const;
    std::string folder() const;
    // The device line of the report mails.
    std::string device_information() const;

  private:
    // Reads the current index from the database when it is not known yet;
    // false without a database.
    bool ensure_file_index();
    void store_file_index(int index);

    std::uint64_t m_error_listener = 0;
};

// The module `log`.
Logger& logger();

// Values of the app that the logger reports (the start-up fills them in).
enum class BuildKind { release, debug };
struct LogContext {
    std::string appversion; // empty while unset
    BuildKind build = BuildKind::release;
    std::string testAddress = k_developer_test_address;
};
LogContext& log_context();

// ---- Secrets ---------------------------------------------------------------

// Replaces the values of passcodes and passwords by "***": a value that
// follows a word such as "password", "passcode", "pwd" or the key "!pw!"
// behind ":", "=" or "," (blanks and quotes around them allowed), and every
// occurrence of a whole secret value: a registered one, or the value that
// the app database holds for the passcode "!pw!", the community password
// "!dbpw!" and token "!dbtok!" or the backup id "!pelbid!". A secret of
// eight characters or more is masked wherever it appears; a shorter one
// where it stands as a word of its own.
std::string redact_secrets(std::string_view text);
// Registers a value that must never be written (the passcode once it is set
// or checked); the empty text is ignored.
void add_log_secret(const std::string& value);
void clear_log_secrets();

// ---- The app's switches and console output ------------------------------------

// Where the console output operation (and `dprnt`) sends its arguments:
// to the platform's console, nowhere, or to the console and the log files.
enum class ConsoleRoute { platform, silent, platform_and_files };
void set_console_route(ConsoleRoute route);
ConsoleRoute console_route();

// The console output operation: the arguments joined by tabs, as `print`
// writes them.
void console_print(LogArgs args, std::source_location where = std::source_location::current());
// The platform's own console output (`releaseprint`).
void releaseprint(const std::string& line);

// Starts file logging when it is off: the unhandled-error handler, the
// database "sample.db", `set` with the support address, a first line, and
// in release builds the console output into the files. In every case the
// start-up error guard is removed.
void startFileLogging();
// Stops file logging when it is on: the handler is removed and the start-up
// error guard comes back. Console output stays as it is.
void stopFileLogging();
bool file_logging_on();

// The start-up error guard: takes unhandled errors with the breadcrumb
// "main unhandled error" and a debug line, and lets the app go on.
void register_startup_error_guard();
void remove_startup_error_guard();
bool startup_error_guard_registered();

// Puts the logger, the switches and the guard back to their start (a new
// run, in tests); closes "sample.db".
void reset_logging();

} // namespace app
