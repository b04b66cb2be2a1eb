/*
 * Stand-ins for the analytics SDKs: Firebase Analytics, Amplitude, Fabric
 * and GameAnalytics. Each offers the calls the app's analytics managers
 * make and records what it would send: in memory (for the driver and tests)
 * and as lines of "analytics.log" in the documents folder. No event leaves
 * the machine. As with the vendors' SDKs, events before the initialisation
 * are dropped.
 */
#pragma once

#include "platform/runtime/event.h"

#include <functional>
#include <string>
#include <vector>

namespace platform::sdk {

// One recorded call: which SDK, what kind ("event", "log", "value",
// "designEvent"), the event's name and its parameters.
struct AnalyticsRecord {
    std::string sdk;
    std::string kind;
    std::string name;
    Json params = Json::object();
};

class FirebaseAnalytics {
  public:
    void init() { m_initialised = true; }
    bool initialised() const { return m_initialised; }
    // Records the event; false before init or without a name.
    bool logEvent(const std::string& name, const Json& params = Json::object());

  private:
    bool m_initialised = false;
};

class Amplitude {
  public:
    // The listener would hear the SDK's answers; the stand-in calls it once
    // with the initialisation's outcome.
    void init(const std::string& app_key, std::function<void(const Json&)> listener = {});
    bool initialised() const { return m_initialised; }
    const std::string& app_key() const { return m_app_key; }
    // params is the JSON text of the event record; text that is not JSON is
    // kept as it came, under "text".
    bool logEvent(const std::string& event_name, const std::string& params);

  private:
    bool m_initialised = false;
    std::string m_app_key;
};

enum class DebugMode { off, on };

class Fabric {
  public:
    void init(DebugMode debug);
    bool initialised() const { return m_initialised; }
    bool setStringValue(const std::string& key, const std::string& value);
    bool addLog(const std::string& text);

  private:
    bool m_initialised = false;
};

enum class Submission { enabled, disabled };

class GameAnalytics {
  public:
    void configureBuild(const std::string& version) { m_build = version; }
    const std::string& build() const { return m_build; }
    // False, and nothing initialised, without both keys.
    bool initialize(const std::string& game_key, const std::string& game_secret);
    bool initialised() const { return m_initialised; }
    void setEnabledEventSubmission(Submission submission) { m_submission = submission; }
    // Records a design event; false before initialize or while submission is off.
    bool addDesignEvent(const std::string& event_id, double value);

  private:
    std::string m_build;
    bool m_initialised = false;
    Submission m_submission = Submission::enabled;
};

FirebaseAnalytics& firebase_analytics();
Amplitude& amplitude();
Fabric& fabric();
GameAnalytics& game_analytics();

// Every record of this run, oldest first.
const std::vector<AnalyticsRecord>& analytics_records();
// Forgets the SDKs' state and the records of the run; the log file stays.
void reset_analytics();

} // namespace platform::sdk
