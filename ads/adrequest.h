/*
 * `checkadnetwork`: refreshes the ad configuration record from the app's
 * server, 2 s after start and 3 s after every resume. Around the request it
 * reports the location permission to analytics, decides whether to wait for
 * one location fix first (which also starts the location-data partners),
 * starts the survey request, prepares the ad providers once the answer is
 * there or 5 s have passed without one, shows the banner, and fires the
 * three small server calls of the app shell.
 */
#pragma once

#include <string>

namespace ads {

enum class RequestKind { start, resume };

void checkadnetwork(RequestKind kind);

// The address of a call (without "&locdata="), for tests.
std::string adnetwork_url(double epoch_seconds);

// The ad start step and the full-screen providers, also used on their own
// by tests.
void ad_start_step();
void init_fullscreen_providers();

// The number of ad start steps run in this process (tests read the change).
int ad_start_steps();

} // namespace ads
