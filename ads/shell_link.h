/*
 * How the ad subsystem plugs into the app shell: `install_shell_services`
 * registers the full-screen ad scenes; the operations below are what the
 * composition root's shell host does for the shell's ad steps (ironSource
 * and AdMob managers, the cached ad configuration, the ad configuration
 * request, the splash time and the premium row for the "startup" event).
 * The start-up calls install_shell_services once before its first step.
 * What the ad code asks of the shell goes through the host of globals.h,
 * which the composition root installs.
 */
#pragma once

#include "platform/runtime/event.h"

#include <optional>

namespace ads {

void install_shell_services();

// The ironSource manager, when the configuration uses it.
void load_ironSourceManager();
// The AdMob manager with the platform's app id, unless Appodeal is used.
void init_ad_sdk_managers();
// The cached ad configuration with its defaults, following the build's
// debug switch.
void load_ad_configuration();
// The ad configuration request, with the run state's test-ad switch and
// advertising id.
void checkadnetwork_with_run_state(bool fromResume);
// The splash time of the ad configuration, in ms; nothing when unset.
std::optional<double> splashTime();
// `premiumInterstitialNetwork` of the ad configuration; null when unset.
platform::Json premiumInterstitialNetwork();

} // namespace ads
