/*
 * Stand-ins for the two crash-reporting SDKs the app starts: Bugsnag
 * (start with an optional user, breadcrumbs) and Firebase Crashlytics (user
 * identifier, key values, records of non-fatal errors). They keep what they
 * are given in memory and write it to "crashreports.log" in the documents
 * folder; they send nothing anywhere. Calls before the start are ignored, as
 * the vendors' SDKs ignore them.
 */
#pragma once

#include "platform/runtime/event.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform::sdk {

struct BugsnagUser {
    std::string id, email, name;
};

class Bugsnag {
  public:
    // Starts (or starts again with another user). The callback would see
    // each error report; the stand-in calls it for none.
    void init(std::optional<BugsnagUser> user = std::nullopt, std::function<void(const Json&)> on_error = {});
    bool leaveBreadcrumb(const std::string& text);

    bool started() const { return m_starts > 0; }
    int starts() const { return m_starts; }
    const std::optional<BugsnagUser>& user() const { return m_user; }
    const std::vector<std::string>& breadcrumbs() const { return m_breadcrumbs; }

  private:
    int m_starts = 0;
    std::optional<BugsnagUser> m_user;
    std::vector<std::string> m_breadcrumbs;
    std::function<void(const Json&)> m_on_error;
};

struct StackFrame {
    std::string declaringClass, method, file;
    int line = 0;
};

struct NonFatalRecord {
    std::string message;
    int code = 0;
    std::vector<StackFrame> frames;
};

class Crashlytics {
  public:
    void start();
    bool set_user_id(const std::string& id);
    bool set_key_value(const std::string& key, const std::string& value);
    bool record_non_fatal(const NonFatalRecord& record);

    bool started() const { return m_started; }
    const std::string& user_id() const { return m_user_id; }
    const Json& key_values() const { return m_keys; }
    const std::vector<NonFatalRecord>& non_fatals() const { return m_records; }

  private:
    bool m_started = false;
    std::string m_user_id;
    Json m_keys = Json::object();
    std::vector<NonFatalRecord> m_records;
};

// The app's one instance of each.
Bugsnag& bugsnag();
Crashlytics& crashlytics();
// Forgets everything in memory (a new run, in tests); the log file stays.
void reset_crash_reporters();

} // namespace platform::sdk
