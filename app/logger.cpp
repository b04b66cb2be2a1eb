/*
 * The logger: rolling log files with their index in "sample.db", the
 * unhandled-error handler with its alert, upload and report mail, the
 * redaction of secrets, and the app's switches around it. See logger.h.
 */
#include "app/logger.h"

#include "core/db.h"
#include "core/keys.h"
#include "core/state.h"
#include "core/value.h"
#include "platform/ascii.h"
#include "platform/device/files.h"
#include "platform/device/profile.h"
#include "platform/native/mail.h"
#include "platform/native/native.h"
#include "platform/net/http.h"
#include "platform/runtime/runtime.h"
#include "platform/sdk/crash_reporters.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <set>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace app {

namespace fs = std::filesystem;

namespace {

const char* const k_no_database = "ADVANCED LOGGING MODULE - internal error - no referece to database set";

struct SwitchState {
    core::sql::Connection database; // the logger database "sample.db"
    bool file_logging = false;
    ConsoleRoute route = ConsoleRoute::platform;
    platform::ListenerId guard = 0;
    std::set<std::string> secrets;
};

SwitchState& switches() {
    static SwitchState s;
    return s;
}

// The name of an operation from a compiler's function signature:
// "void app::Screen::build(int)" gives "build".
std::string operation_name(const char* signature) {
    std::string s = signature ? signature : "";
    if (auto paren = s.find('('); paren != std::string::npos)
        s.erase(paren);
    if (auto space = s.rfind(' '); space != std::string::npos)
        s.erase(0, space + 1);
    if (auto colons = s.rfind("::"); colons != std::string::npos)
        s.erase(0, colons + 2);
    return s;
}

std::string chain_entry(const std::source_location& where) {
    std::string name = operation_name(where.function_name());
    if (name.empty()) {
        // Without a name the source file stands in, after its last separator.
        name = where.file_name();
        if (auto slash = name.find_last_of("/\\"); slash != std::string::npos)
            name.erase(0, slash + 1);
    }
    if (where.line() > 0)
        name += " (line " + std::to_string(where.line()) + ")";
    return name;
}

// A header value may not carry line breaks (the request would be refused).
std::string header_value(std::string value) {
    std::replace_if(
        value.begin(), value.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return value;
}

bool is_word_char(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || (static_cast<unsigned char>(c) & 0x80);
}

// The words after which a value is a secret. The short ones count only at
// the start of a word, so that "pwd" in "cpwd2" is no marker.
struct Marker {
    const char* word;
    bool word_start;
};
constexpr Marker k_markers[] = {
    {"password", false}, {"passwort", false}, {"passwd", false}, {"passcode", false},
    {"pwd", true},       {"!pw!", false},     {"pw", true},
};

bool is_value_end(char c) {
    return std::isspace(static_cast<unsigned char>(c)) || c == '"' || c == '\'' || c == ',' || c == '&' ||
           c == ';' || c == ')' || c == '}' || c == ']' || c == '<';
}

std::string redact_markers(std::string text) {
    const std::string low = platform::ascii_lower(text);
    std::string out;
    std::size_t copied = 0;
    std::size_t i = 0;
    while (i < low.size()) {
        std::size_t best = std::string::npos;
        std::size_t best_len = 0;
        for (const auto& m : k_markers) {
            std::size_t pos = i;
            while ((pos = low.find(m.word, pos)) != std::string::npos) {
                if (!m.word_start || pos == 0 || !std::isalpha(static_cast<unsigned char>(low[pos - 1])))
                    break;
                ++pos;
            }
            if (pos != std::string::npos && (pos < best || (pos == best && std::strlen(m.word) > best_len))) {
                best = pos;
                best_len = std::strlen(m.word);
            }
        }
        if (best == std::string::npos)
            break;
        std::size_t j = best + best_len;
        // The rest of the word ("passwordRepeat", "pw_new"), closing quotes.
        while (j < low.size() && (is_word_char(low[j]) || low[j] == '!'))
            ++j;
        // A value follows only behind ":", "=" or "," (blanks and quotes
        // around them allowed); "passcode screen shown" names no value.
        bool separated = false;
        while (j < low.size() && (low[j] == ' ' || low[j] == '\t' || low[j] == ':' || low[j] == '=' ||
                                  low[j] == ',' || low[j] == '"' || low[j] == '\'')) {
            separated = separated || low[j] == ':' || low[j] == '=' || low[j] == ',';
            ++j;
        }
        if (!separated) {
            i = j;
            continue;
        }
        std::size_t value_end = j;
        while (value_end < low.size() && !is_value_end(low[value_end]))
            ++value_end;
        if (value_end > j) {
            out.append(text, copied, j - copied);
            out += "***";
            copied = value_end;
        }
        i = std::max(value_end, j);
    }
    out.append(text, copied, std::string::npos);
    return out;
}

// The keys whose stored values are secrets: the passcode, the community
// password and login token, and the backup id that opens the server backup.
constexpr const char* k_secret_keys[] = {core::keys::pw, core::keys::dbpw, core::keys::dbtok,
                                         core::keys::pelbid};

// A secret this long is masked wherever it appears, also inside a longer
// word; a shorter one (a passcode of four digits) only where it stands as a
// word of its own, so that years and counters in the lines stay readable.
constexpr std::size_t k_masked_anywhere = 8;

// The registered secrets and the values of the secret keys as the app
// database holds them now, longest first so that no shorter secret leaves
// part of a longer one behind.
std::vector<std::string> known_secrets() {
    std::set<std::string> all = switches().secrets;
    const core::sql::Connection& db = core::db();
    if (db.is_open())
        for (const char* key : k_secret_keys)
            for (const auto& row : db.query("SELECT value FROM prefs WHERE pref = ?", {key}))
                if (auto it = row.find("value"); it != row.end() && !it->second.empty())
                    all.insert(it->second);
    std::vector<std::string> list(all.begin(), all.end());
    std::sort(list.begin(), list.end(),
              [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    return list;
}

std::string redact_registered(std::string text) {
    for (const auto& secret : known_secrets()) {
        const bool anywhere = secret.size() >= k_masked_anywhere;
        std::size_t pos = 0;
        while ((pos = text.find(secret, pos)) != std::string::npos) {
            const bool starts = anywhere || pos == 0 || !is_word_char(text[pos - 1]);
            const std::size_t end = pos + secret.size();
            const bool ends = anywhere || end >= text.size() || !is_word_char(text[end]);
            if (starts && ends) {
                text.replace(pos, secret.size(), "***");
                pos += 3;
            } else {
                pos = end;
            }
        }
    }
    return text;
}

std::string platform_code() {
    const auto& dev = platform::device();
    if (platform::is_android())
        return "1";
    if (dev.name == "ipad" || dev.model.rfind("iPad", 0) == 0)
        return "2";
    return "3";
}

bool read_whole(const std::string& path, std::string& contents) {
    std::unique_ptr<std::FILE, decltype(&std::fclose)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!f)
        return false;
    contents.clear();
    char buf[65536];
    std::size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, f.get())) > 0)
        contents.append(buf, n);
    return !std::ferror(f.get());
}

std::string join(LogArgs args, const std::string& separator) {
    std::string out;
    bool first = true;
    for (const auto& a : args) {
        if (!first)
            out += separator;
        out += a.text();
        first = false;
    }
    return out;
}

} // namespace

// ---- LogArg --------------------------------------------------------------------

LogArg::LogArg(int value) : m_text(core::number_text(static_cast<long long>(value))) {}
LogArg::LogArg(long value) : m_text(core::number_text(static_cast<long long>(value))) {}
LogArg::LogArg(long long value) : m_text(core::number_text(value)) {}
LogArg::LogArg(unsigned value) : m_text(std::to_string(value)) {}
LogArg::LogArg(unsigned long value) : m_text(std::to_string(value)) {}
LogArg::LogArg(double value) : m_text(core::number_text(value)) {}
LogArg::LogArg(const nlohmann::json& value)
    : m_text(value.is_string() ? value.get<std::string>()
                               : value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)) {}

// ---- Secrets -------------------------------------------------------------------

std::string redact_secrets(std::string_view text) {
    return redact_registered(redact_markers(std::string(text)));
}

void add_log_secret(const std::string& value) {
    if (!value.empty())
        switches().secrets.insert(value);
}

void clear_log_secrets() {
    switches().secrets.clear();
}

// ---- Logger --------------------------------------------------------------------

Logger& logger() {
    static Logger l;
    return l;
}

LogContext& log_context() {
    static LogContext c;
    return c;
}

void Logger::set(const LoggerSettings& s) {
    db = s.db;
    alertEmail = s.alertEmail;
    alertErrors = s.alertErrors;
    fileNamePrefix = s.fileNamePrefix;
    directory = s.directory;
    numberOfRollingFiles = std::max(1, s.numberOfRollingFiles);
    debugCalls = s.debugCalls;
    debugCallDepth = s.debugCallDepth;
    maxFileSizeInBytes = s.maxFileSizeInBytes;
}

std::string Logger::folder() const {
    return directory.empty() ? platform::folders().documents : directory;
}

std::string Logger::file_path(int index) const {
    return folder() + "/" + fileNamePrefix + "_" + std::to_string(index) + ".txt";
}

bool Logger::ensure_file_index() {
    if (currentFileIndex)
        return true;
    if (!db || !db->is_open())
        return false;
    // The table name is the logger's own setting, never outside input; it is
    // quoted as an identifier all the same.
    std::string table = "\"";
    for (char c : tableName)
        table += c == '"' ? std::string("\"\"") : std::string(1, c);
    table += "\"";
    db->exec("CREATE TABLE IF NOT EXISTS " + table + " (id INTEGER PRIMARY KEY autoincrement, name, value)");
    auto stored =
        db->scalar("SELECT value FROM " + table + " WHERE name = ? ORDER BY id LIMIT 1", {"lastFileIndex"});
    if (!stored) {
        db->run("INSERT INTO " + table + " (name, value) VALUES (?, ?)", {"lastFileIndex", "1"});
        currentFileIndex = 1;
        return true;
    }
    // A damaged index falls back to the first file.
    auto n = core::to_number(*stored);
    int index = 1;
    if (n && *n >= 1 && *n <= numberOfRollingFiles && *n == static_cast<int>(*n))
        index = static_cast<int>(*n);
    currentFileIndex = index;
    if (core::number_text(static_cast<long long>(index)) != *stored)
        store_file_index(index);
    return true;
}

void Logger::store_file_index(int index) {
    if (!db || !db->is_open())
        return;
    std::string table = "\"";
    for (char c : tableName)
        table += c == '"' ? std::string("\"\"") : std::string(1, c);
    table += "\"";
    db->run("UPDATE " + table + " SET value = ? WHERE name = ?", {index, "lastFileIndex"});
}

void Logger::write_line(const std::string& message, const char* level, const std::string& caller_chain,
                        const std::string& stack_trace) {
    if (!ensure_file_index()) {
        releaseprint(k_no_database);
        return;
    }
    int index = *currentFileIndex;
    std::error_code ec;
    const std::string current = file_path(index);
    const auto size = fs::file_size(current, ec);
    if (!ec && size > maxFileSizeInBytes) {
        index = index >= numberOfRollingFiles ? 1 : index + 1;
        currentFileIndex = index;
        store_file_index(index);
        fs::remove(file_path(index), ec);
    }

    auto& clock = platform::Runtime::get().clock();
    std::string line = platform::format_time("%d.%m.%Y. %H:%M:%S", clock.epoch_seconds());
    line += " - " + core::number_text(clock.now_ms());
    line += std::string(" - ") + level + " - " + redact_secrets(message);
    if (!caller_chain.empty())
        line += "\n\t" + caller_chain;
    if (!stack_trace.empty())
        line += "\n" + redact_secrets(stack_trace);
    line += "\n";

    // Each line opens, appends and closes, so no file stays open between
    // lines; a file that cannot be opened loses this line only.
    // The files are the user's alone: they can hold what the app was doing
    // with her diary.
    const int fd = ::open(file_path(index).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    std::unique_ptr<std::FILE, decltype(&std::fclose)> f(fd >= 0 ? ::fdopen(fd, "ab") : nullptr,
                                                         &std::fclose);
    if (!f && fd >= 0)
        ::close(fd);
    if (f)
        std::fwrite(line.data(), 1, line.size(), f.get());
}

void Logger::log(LogArgs args, std::source_location where) {
    if (args.size() == 0 || !logInfoInFiles)
        return;
    std::string chain;
    if (debugCalls && debugCallDepth > 0) {
        // The logger's own operation comes first, then its caller: C++
        // names no deeper callers.
        static const std::source_location own = std::source_location::current();
        chain = "log (line " + std::to_string(own.line()) + ")";
        if (debugCallDepth > 1)
            chain += " <- " + chain_entry(where);
    }
    write_line(join(args, separator), "INFO", chain, "");
}

bool Logger::handle_unhandled_error(const std::string& message, const std::string& stack_trace) {
    write_line(message, "ERROR", "", stack_trace);
    lastErrorMessage = redact_secrets(message);
    platform::native::showAlert(alertTitle, alertText + lastErrorMessage,
                                {alertButtonReport, alertButtonDismiss}, [](const platform::Event& e) {
                                    if (e.text("action") == "clicked" && e.number("index") == 1)
                                        logger().open_report_mail(ReportKind::error);
                                    return true;
                                });
    if (!platform::is_simulator())
        upload_current_file();
    return true;
}

bool Logger::upload_current_file() {
    if (!currentFileIndex)
        return false;
    std::string contents;
    if (!read_whole(file_path(*currentFileIndex), contents))
        return false;

    std::string email = core::db_getvaluepref(0, core::keys::pelbem, "");
    if (email.empty() && log_context().build == BuildKind::debug)
        email = log_context().testAddress;
    const std::string& version = log_context().appversion;

    platform::network::RequestParams params;
    params.headers = {
        {"Content-Type", "multipart/text"},
        {"eMail", header_value(email)},
        {"BackupId", header_value(core::db_getvaluepref(0, core::keys::pelbid, ""))},
        {"platform", platform_code()},
        {"appversion", header_value(version.empty() ? "unknown" : version)},
        {"slang", header_value(core::prefs().actlanguage)},
        {"message", header_value(lastErrorMessage)},
    };
    params.body = platform::native::base64_encode(contents);
    // The log and the account headers go to the app's server only.
    params.redirects = platform::network::Redirects::none;
    platform::network::request(
        platform::network::server_base_url() + k_log_upload_path, "POST",
        [](const platform::Event& e) {
            if (e.data.value("isError", false))
                console_print({"log upload failed", e.text("errorMessage")});
        },
        std::move(params));
    return true;
}

std::string Logger::device_information() const {
    const auto& dev = platform::device();
    return "Platform: " + dev.platformName + " " + dev.platformVersion + ", Device: " + dev.name + " - " +
           dev.model + ", Arhitecure: " + dev.architecture + ", AppVersion: " + log_context().appversion;
}

bool Logger::open_report_mail(ReportKind kind) {
    platform::native::MailOptions mail;
    mail.to = {alertEmail};
    const std::string device = device_information();
    if (kind == ReportKind::error) {
        mail.subject = emailSubjectError + " - " + platform::app_name();
        mail.body = emailPreText + device + emailPostText;
    } else {
        mail.subject = emailSubjectLog + " - " + platform::app_name();
        mail.body = device;
    }
    // Asked for before the first line of the run, the index comes from the
    // database; without one the mail goes out without files.
    if (ensure_file_index() && folder() == platform::folders().documents) {
        const int current = *currentFileIndex;
        const int previous = current - 1 < 1 ? numberOfRollingFiles : current - 1;
        auto name = [&](int i) { return fileNamePrefix + "_" + std::to_string(i) + ".txt"; };
        std::error_code ec;
        if (fs::exists(file_path(current), ec))
            mail.attachments.push_back({name(current), platform::Folder::Documents, "text/plain"});
        if (previous != current && fs::exists(file_path(previous), ec))
            mail.attachments.push_back({name(previous), platform::Folder::Documents, "text/plain"});
    }
    return platform::native::showMailPopup(mail);
}

void Logger::sendEmail() {
    open_report_mail(ReportKind::log);
}

void Logger::startLogging() {
    if (m_error_listener)
        return;
    m_error_listener = platform::Runtime::get().add_listener("unhandledError", [](const platform::Event& e) {
        return logger().handle_unhandled_error(e.text("errorMessage"), e.text("stackTrace"));
    });
}

void Logger::stopLogging() {
    if (!m_error_listener)
        return;
    platform::Runtime::get().remove_listener(m_error_listener);
    m_error_listener = 0;
}

// ---- Console output and the switches -----------------------------------------------

void set_console_route(ConsoleRoute route) {
    switches().route = route;
}
ConsoleRoute console_route() {
    return switches().route;
}

void releaseprint(const std::string& line) {
    // The console is standard error: standard output carries only what a
    // driver script asks for with "print", so that it can be read as it is.
    std::cerr << line << '\n' << std::flush;
}

void console_print(LogArgs args, std::source_location where) {
    switch (switches().route) {
    case ConsoleRoute::silent:
        return;
    case ConsoleRoute::platform:
        releaseprint(join(args, "\t"));
        return;
    case ConsoleRoute::platform_and_files:
        releaseprint(join(args, "\t"));
        if (args.size() > 0)
            logger().log(args, where);
        return;
    }
}

void register_startup_error_guard() {
    auto& s = switches();
    if (s.guard)
        return;
    s.guard = platform::Runtime::get().add_listener("unhandledError", [](const platform::Event& e) {
        platform::sdk::bugsnag().leaveBreadcrumb("main unhandled error");
        console_print({"unhandled error", e.text("errorMessage")});
        return true;
    });
}

void remove_startup_error_guard() {
    auto& s = switches();
    if (!s.guard)
        return;
    platform::Runtime::get().remove_listener(s.guard);
    s.guard = 0;
}

bool startup_error_guard_registered() {
    return switches().guard != 0;
}

void startFileLogging() {
    auto& s = switches();
    if (!s.file_logging) {
        auto& log = logger();
        log.startLogging();
        // An unwritable folder leaves the database closed; the logger then
        // drops its lines and the app goes on.
        const std::string path = platform::path_for_file(k_logger_database, platform::Folder::Documents);
        if (!path.empty())
            s.database.open(path);
        LoggerSettings settings;
        settings.db = &s.database;
        settings.alertEmail = k_support_address;
        log.set(settings);
        // The stored passcode is known from the start; a passcode set later
        // is registered by the code that sets it.
        if (core::db().is_open())
            add_log_secret(core::db_getvaluepref(0, core::keys::pw, ""));
        log.log({"Advanced logging module is now ready"});
        s.file_logging = true;
        if (log_context().build == BuildKind::release)
            s.route = ConsoleRoute::platform_and_files;
    }
    remove_startup_error_guard();
}

void stopFileLogging() {
    auto& s = switches();
    if (s.file_logging) {
        logger().stopLogging();
        s.file_logging = false;
        register_startup_error_guard();
    }
}

bool file_logging_on() {
    return switches().file_logging;
}

void reset_logging() {
    logger().stopLogging();
    remove_startup_error_guard();
    logger() = Logger{};
    log_context() = LogContext{};
    switches().database.close();
    switches() = SwitchState{};
}

} // namespace app
