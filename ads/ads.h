/*
 * The ad subsystem's entry for the app shell's start-up. `start_ads` reads
 * the ad settings (the host is installed before, see globals.h), applies
 * the cached ad configuration record, loads the ironSource manager and
 * hands the AdMob manager its app id. After that the start-up calls `checkadnetwork` 2 s
 * after start and 3 s after each resume, and the banner operations of
 * banner.h as the screens need them.
 */
#pragma once

#include "ads/globals.h"

namespace ads {

void start_ads();

} // namespace ads
