/*
 * The build configuration: the design canvas and how it maps onto the
 * screen, the frame rate, the notification kinds asked for on iOS, the app's
 * identity, and the settings that the maker's accounts give (analytics
 * property, web-site host, the code suffix of the test-ads mode).
 */
#pragma once

#include "platform/version.h"

#include <array>

namespace app::build {

inline constexpr double canvas_width = 768;
inline constexpr double canvas_height = 1024;
// Stretched onto the whole screen, each direction by itself, aligned to the top.
inline constexpr const char* scale_mode = "zoomStretch";
inline constexpr int frames_per_second = 60;
inline constexpr std::array<const char*, 3> ios_notification_types{"badge", "sound", "alert"};

inline constexpr const char* application_name = "Pelun X";
inline constexpr const char* application_version = platform::application_version;
inline constexpr const char* package_identifier = "com.kervo.android.pelunfree";
inline constexpr const char* build_mode = "release";
inline constexpr const char* build_number = "2024.3709";

// What the Measurement Protocol client is started with.
inline constexpr const char* analytics_property_id = "UA-00000000-1";
inline constexpr const char* analytics_host = "pelun.example";
inline constexpr const char* analytics_app_name = "PelunX";
inline constexpr const char* analytics_app_id = "com.kervo.pelun";

// The three lowercase letters that follow today's day key in the user name
// that switches the test-ads mode on.
inline constexpr const char* testads_code_suffix = "tad";

// The splash image and its time when the ad configuration sets none.
inline constexpr const char* splash_image = "Default_white.png";
inline constexpr double default_splash_ms = 3000;
inline constexpr double simulator_splash_ms = 100;

} // namespace app::build
