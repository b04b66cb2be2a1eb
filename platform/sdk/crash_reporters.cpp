/*
 * The crash-reporter stand-ins.
 */
#include "platform/sdk/crash_reporters.h"

#include "platform/sdk/sdk_log.h"

namespace platform::sdk {

// Holds what the two crash reporters are told, in memory and as lines of the crash log. Each
// reporter has to be started first: until then its other calls return false and leave nothing
// behind. Bugsnag counts its starts, and a new start replaces the user and callback but keeps the
// breadcrumbs already left. The accessors hand out one shared instance each, which
// reset_crash_reporters() puts back to the unstarted state.
void Bugsnag::init(std::optional<BugsnagUser> user, std::function<void(const Json&)> on_error) {
    ++m_starts;
    m_user = std::move(user);
    m_on_error = std::move(on_error);
    Json r{{"sdk", "bugsnag"}, {"kind", "start"}};
    // Reads the member, because the parameter was moved from above. Without a user the line has no
    // "user" entry at all.
    if (m_user)
        r["user"] = {{"id", m_user->id}, {"email", m_user->email}, {"name", m_user->name}};
    append_record(k_crash_log, std::move(r));
}

bool Bugsnag::leaveBreadcrumb(const std::string& text) {
    if (!started())
        return false;
    m_breadcrumbs.push_back(text);
    append_record(k_crash_log, {{"sdk", "bugsnag"}, {"kind", "breadcrumb"}, {"text", text}});
    return true;
}

void Crashlytics::start() {
    m_started = true;
    append_record(k_crash_log, {{"sdk", "crashlytics"}, {"kind", "start"}});
}

bool Crashlytics::set_user_id(const std::string& id) {
    if (!m_started)
        return false;
    m_user_id = id;
    append_record(k_crash_log, {{"sdk", "crashlytics"}, {"kind", "user"}, {"id", id}});
    return true;
}

bool Crashlytics::set_key_value(const std::string& key, const std::string& value) {
    if (!m_started || key.empty())
        return false;
    // A repeated key overwrites the value in memory, while the log gains a line for each call.
    m_keys[key] = value;
    append_record(k_crash_log, {{"sdk", "crashlytics"}, {"kind", "key"}, {"key", key}, {"value", value}});
    return true;
}

bool Crashlytics::record_non_fatal(const NonFatalRecord& record) {
    if (!m_started)
        return false;
    m_records.push_back(record);
    // Starts as an array so that an error without frames is logged with [] rather than null.
    Json frames = Json::array();
    for (const auto& f : record.frames)
        frames.push_back(
            {{"declaringClass", f.declaringClass}, {"method", f.method}, {"file", f.file}, {"line", f.line}});
    append_record(k_crash_log, {{"sdk", "crashlytics"},
                                {"kind", "nonFatal"},
                                {"message", record.message},
                                {"code", record.code},
                                {"frames", frames}});
    return true;
}

Bugsnag& bugsnag() {
    static Bugsnag b;
    return b;
}

Crashlytics& crashlytics() {
    static Crashlytics c;
    return c;
}

void reset_crash_reporters() {
    // The instances are overwritten in place, so references taken earlier stay valid and see the
    // unstarted state.
    bugsnag() = Bugsnag{};
    crashlytics() = Crashlytics{};
}

} // namespace platform::sdk
