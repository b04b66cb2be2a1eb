/*
 * Events that travel through the runtime: key, resize, orientation, system,
 * location, notification, unhandledError, enterFrame, timer and custom events.
 * An event carries its name and a JSON record of fields, the same shape the
 * phone engine hands to its listeners, so that screens read fields by name
 * (event.data["keyName"], event.data["phase"], event.data["type"]).
 */
#pragma once

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

namespace platform {

using Json = nlohmann::json;

struct Event {
    std::string name;
    Json data = Json::object();

    std::string text(const char* field) const {
        auto it = data.find(field);
        return (it != data.end() && it->is_string()) ? it->get<std::string>() : std::string();
    }
    double number(const char* field, double fallback = 0) const {
        auto it = data.find(field);
        return (it != data.end() && it->is_number()) ? it->get<double>() : fallback;
    }
};

// A listener returns true to mark the event handled.
using Listener = std::function<bool(const Event&)>;
using ListenerId = std::uint64_t;
using TimerId = std::uint64_t;
using TransitionId = std::uint64_t;

} // namespace platform
