/*
 * The notification banner of the desktop window: a local notification that
 * falls due while the app runs slides in at the top of the screen, as the
 * phone shows it, and goes again after a few seconds. A click on it is the
 * tap on the notification: the app gets it as the launch argument of its
 * next start.
 */
#pragma once

namespace platform {

void start_notification_banner();
void stop_notification_banner();

} // namespace platform
