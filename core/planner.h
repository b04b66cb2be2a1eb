/*
 * The reminder planner. The phone delivers local notifications while the app
 * is closed, so the reminders of the next 90 days are planned ahead: period
 * and ovulation alerts before their predicted days, the ring's insertion and
 * removal days, the days left until the due date, the pregnancy day, the
 * daily pill, and silent badge updates at midnight that keep one chosen count
 * on the app icon. Every run cancels all of the app's planned notifications
 * and plans the whole window again, at most 44 of them, plus four come-back
 * notices once the reminder list was opened.
 */
#pragma once

#include "platform/device/notifications.h"

#include <string>
#include <vector>

namespace core {

// The most notifications one run plans (alerts, badge updates and partner
// reminders together; the come-back notices are not counted).
inline constexpr int k_notification_limit = 44;
// The days of the planning window, today included.
inline constexpr int k_planning_days = 90;

// One notification of a plan: its delay from the planning time, in seconds,
// and what it shows.
struct PlannedNotification {
    double delay = 0;
    platform::NotificationOptions options;
};

// Computes the plan of a run without touching the phone's notifications:
// the same inputs, the same order and the same limit as setNotifications.
// It reloads the preference mirrors as the run does.
std::vector<PlannedNotification> plan_notifications();

// The planner: computes the plan, cancels every planned local notification
// of the app and schedules the plan. No result.
void setNotifications();

} // namespace core
