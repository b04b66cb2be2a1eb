/*
 * The composition root: the one place that knows every subsystem of the
 * app. It registers their scenes with the scene manager, hands the platform
 * the app's host (its start and the driver's queries), and installs the
 * hosts through which the lower libraries reach the modules above them.
 * Nothing below it includes it; the pelun program and the tests call it
 * once before anything runs.
 */
#pragma once

namespace ads {
class AdHost;
}

namespace root {

// Registers every subsystem's scenes (each subsystem's install()) and
// installs the app's host of the platform: the start-up sequence, the scene
// on screen, the requests made and the language texts.
void install();

// Installs the shell's hosts, the core library's link to the shell and the
// subsystems' hosts with the modules of this build.
void install_services();

// Installs the hosts that the subsystems above the app shell call (the
// users', the older calendars', the community's, the backup screens' and
// the calendars' opening pop-ups) and the core library's backup transport,
// as install_services does.
void install_subsystem_hosts();

// The ad code's host of this build (tests that check the ad code against
// the app's own wiring hand their stub's unset calls to it).
ads::AdHost& ad_host();

// Whether the core library's automatic backup and restore go through the
// Dropbox client; the start-up's Dropbox step sets it (off until then).
void use_dropbox_for_backup(bool on);

// Takes the app down at the end of the program, before main returns: its
// screens hold web views, text fields, timers and shaped texts whose state
// lives in objects of static duration, which go at the end of the process
// in an order of their own.
void shut_down();

} // namespace root
