/*
 * The local log of the vendor SDK stand-ins: one JSON record a line in a
 * file of the documents folder. Nothing leaves the machine. A file that grows
 * past 1 MiB is moved to "<name>.1" (replacing an older one) and begun anew.
 */
#pragma once

#include "platform/runtime/event.h"

#include <string>

namespace platform::sdk {

inline constexpr const char* k_crash_log = "crashreports.log";
inline constexpr const char* k_analytics_log = "analytics.log";

// Appends the record with the field "time" (epoch seconds) added; false when
// it could not be written (a log line says why).
bool append_record(const std::string& file, Json record);

} // namespace platform::sdk
