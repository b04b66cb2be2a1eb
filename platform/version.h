/*
 * The app's version, written once. The installed package reports it
 * (`platform::app_version`), the build configuration names it, and the run
 * state, the logs, the ad and news requests and the analytics send it.
 */
#pragma once

namespace platform {

inline constexpr const char* application_version = "3.312";

} // namespace platform
