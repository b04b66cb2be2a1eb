/*
 * Services of neighbouring subsystems that the core library calls: the
 * analytics clients. The app shell creates them at start-up and installs them
 * here; until then the pointers are null and callers skip their events.
 */
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace core {

// The Measurement Protocol client (global `googleAnalytics`).
class AnalyticsClient {
  public:
    virtual ~AnalyticsClient() = default;
    // One hit, fire and forget. record: category, label, action, value, or hitType "screenview".
    virtual void logEvent(const nlohmann::json& record) = 0;
};

// The event loggers of the analytics managers (Firebase, Amplitude).
class EventLogger {
  public:
    virtual ~EventLogger() = default;
    virtual void logEvent(const std::string& name, const nlohmann::json& params) = 0;
};

struct Services {
    AnalyticsClient* googleAnalytics = nullptr;
    EventLogger* firebaseAnalyticsManager = nullptr;
    EventLogger* amplitudeManager = nullptr;
};

Services& services();

} // namespace core
