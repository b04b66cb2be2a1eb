/*
 * The analytics SDK stand-ins.
 */
#include "platform/sdk/analytics.h"

#include "platform/sdk/sdk_log.h"

namespace platform::sdk {

namespace {

// Keeps every accepted analytics call in one list for the run and appends it as a JSON line to the
// analytics log. A logging method first checks its SDK's own initialised flag and its required
// name, returns false without a trace if either fails, and otherwise goes through record(). The
// SDK objects and the list are created on first use and shared by all callers. Initialising
// GameAnalytics or Amplitude leaves no record, while Fabric's does.
std::vector<AnalyticsRecord>& records() {
    static std::vector<AnalyticsRecord> r;
    return r;
}

// The log line copies the fields before r is moved into the list; in the other order it would be
// built from moved-from strings.
void record(AnalyticsRecord r) {
    Json line{{"sdk", r.sdk}, {"kind", r.kind}, {"name", r.name}, {"params", r.params}};
    records().push_back(std::move(r));
    append_record(k_analytics_log, std::move(line));
}

} // namespace

bool FirebaseAnalytics::logEvent(const std::string& name, const Json& params) {
    if (!m_initialised || name.empty())
        return false;
    record({"firebase", "event", name, params.is_object() ? params : Json::object()});
    return true;
}

void Amplitude::init(const std::string& app_key, std::function<void(const Json&)> listener) {
    m_app_key = app_key;
    // An empty key also switches off an SDK initialised earlier. The listener hears the outcome
    // before init returns, not later on a timer.
    m_initialised = !app_key.empty();
    if (listener)
        listener(Json{{"name", "amplitude"}, {"isError", !m_initialised}});
}

bool Amplitude::logEvent(const std::string& event_name, const std::string& params) {
    if (!m_initialised || event_name.empty())
        return false;
    Json p = Json::parse(params, nullptr, false);
    // The parse is told not to throw, so bad text comes back as a discarded value. Valid JSON that
    // is no object is wrapped too: "[1,2]" becomes {"text": "[1,2]"}.
    if (p.is_discarded() || !p.is_object())
        p = Json{{"text", params}};
    record({"amplitude", "event", event_name, p});
    return true;
}

void Fabric::init(DebugMode debug) {
    m_initialised = true;
    record({"fabric", "init", "", Json{{"debug", debug == DebugMode::on}}});
}

bool Fabric::setStringValue(const std::string& key, const std::string& value) {
    if (!m_initialised || key.empty())
        return false;
    record({"fabric", "value", key, Json{{"value", value}}});
    return true;
}

bool Fabric::addLog(const std::string& text) {
    if (!m_initialised)
        return false;
    record({"fabric", "log", "", Json{{"text", text}}});
    return true;
}

bool GameAnalytics::initialize(const std::string& game_key, const std::string& game_secret) {
    // The keys are only checked, not kept. A refused call leaves an earlier successful
    // initialisation in force.
    if (game_key.empty() || game_secret.empty())
        return false;
    m_initialised = true;
    return true;
}

bool GameAnalytics::addDesignEvent(const std::string& event_id, double value) {
    if (!m_initialised || m_submission == Submission::disabled || event_id.empty())
        return false;
    record({"gameanalytics", "designEvent", event_id, Json{{"value", value}, {"build", m_build}}});
    return true;
}

FirebaseAnalytics& firebase_analytics() {
    static FirebaseAnalytics s;
    return s;
}

Amplitude& amplitude() {
    static Amplitude s;
    return s;
}

Fabric& fabric() {
    static Fabric s;
    return s;
}

GameAnalytics& game_analytics() {
    static GameAnalytics s;
    return s;
}

const std::vector<AnalyticsRecord>& analytics_records() {
    return records();
}

void reset_analytics() {
    // Assigning fresh values keeps references held by callers valid. GameAnalytics also loses its
    // build and has submission enabled again.
    firebase_analytics() = FirebaseAnalytics{};
    amplitude() = Amplitude{};
    fabric() = Fabric{};
    game_analytics() = GameAnalytics{};
    records().clear();
}

} // namespace platform::sdk
