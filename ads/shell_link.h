/*
 * How the ad subsystem plugs into the app shell: `install_shell_services`
 * fills the shell's service table (ironSource and AdMob managers, the cached
 * ad configuration, the ad configuration request, the banner operations, the
 * Vungle session, the splash time and the premium row for the "startup"
 * event) and registers the full-screen ad scenes. The start-up calls it
 * once before its first step. What the ad code asks of the shell goes
 * through the host of globals.h, which the composition root installs.
 */
#pragma once

namespace ads {

void install_shell_services();

} // namespace ads
