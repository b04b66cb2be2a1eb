/*
 * How the ad subsystem plugs into the app shell: `install_shell_services`
 * fills the shell's service table (ironSource and AdMob managers, the cached
 * ad configuration, the ad configuration request, the banner operations, the
 * Vungle session, the splash time and the premium row for the "startup"
 * event), points the ad hooks at the shell's run-time state and scene
 * manager, and registers the full-screen ad scenes. The start-up calls it
 * once before its first step; the consent version of the server
 * configuration is handed over by whoever loads that record, through
 * ads::hooks().consent_version.
 */
#pragma once

namespace ads {

void install_shell_services();

} // namespace ads
