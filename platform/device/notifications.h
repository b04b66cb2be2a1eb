/*
 * Local notifications: reminders the phone shows at a set time, while the
 * app runs or not. Each has an alert text, a badge number for the app icon,
 * a sound and custom data. The plan is kept in "notifications.json" in the
 * documents folder, so that a restart of the app still knows every planned
 * notification and the ones that fell due while it was closed.
 *
 * A notification that falls due while the app runs is delivered as a
 * "notification" runtime event (type "local", alert, badge, sound, custom,
 * id, applicationState "active") and moves to the list of delivered ones
 * (the phone's notification centre). One that fell due while the app was
 * closed only enters that list. A tap on a delivered notification opens the
 * app with it in the launch arguments of the next start.
 */
#pragma once

#include "platform/runtime/clock.h"
#include "platform/runtime/event.h"
#include "platform/runtime/guard.h"

#include <string>
#include <utility>
#include <vector>

namespace platform {

inline constexpr const char* k_notifications_file = "notifications.json";

struct NotificationOptions {
    std::string alert;
    int badge = 0; // a negative number leaves the app icon's badge as it is
    std::string sound;
    Json custom = Json::object();
};

struct Notification {
    std::string id;
    double due = 0;       // epoch seconds
    double delivered = 0; // epoch seconds; 0 while planned
    NotificationOptions options;
};

class LocalNotifications {
  public:
    // Reads the plan kept in the given documents folder.
    explicit LocalNotifications(std::string documents_dir);
    LocalNotifications(const LocalNotifications&) = delete;
    LocalNotifications& operator=(const LocalNotifications&) = delete;

    // Plans a notification that many seconds from now (at once, on the next
    // loop turn, for 0 or less). Returns its id; the empty text when the
    // time is not a number.
    std::string schedule_in(double seconds, const NotificationOptions& options);
    // Plans one at a local date and time (daylight saving time included).
    std::string schedule_at(const LocalTime& when, const NotificationOptions& options);
    // Cancels a planned notification; false when the id is not planned.
    bool cancel(const std::string& id);
    // Cancels every planned notification of the app.
    void cancel_all();
    // Cancels every planned notification and plans the given ones, each that
    // many seconds from now, as cancel_all and schedule_in would; the kept
    // plan is written once, so the old plan or the whole new one is kept.
    // Returns the new ids in the order given.
    std::vector<std::string> replace_all(const std::vector<std::pair<double, NotificationOptions>>& plan);

    // Planned notifications, the soonest first (equal times in planning order).
    const std::vector<Notification>& scheduled() const { return m_scheduled; }
    // Delivered notifications, oldest first; the list keeps the latest 64.
    const std::vector<Notification>& delivered() const { return m_delivered; }
    // The number on the app icon.
    int badge() const { return m_badge; }

    // Delivers everything that is due at the clock's time now.
    void deliver_due();
    // A tap on a delivered notification: it leaves the list and becomes the
    // launch argument of the next start. False when the id is not delivered.
    // A tap on one of its action buttons (action 1, 2, ...) on Android also
    // hands the app an intent whose extras are the notification's custom
    // data and the button's "clickIndex", as the app's own notification
    // carries them: {"notification": {...}, "androidIntent": {"extras": {...}}}.
    bool tap(const std::string& id, int action = 0);
    // The launch arguments of this start ({"notification": {...}} after a
    // tap, else an empty object); they are handed out once.
    Json take_launch_arguments();

    // What `print notifications` shows: planned ones in order, then delivered.
    std::string describe() const;
    // Sets the delivery timer again when the runtime lost it (after a reset of the runtime).
    void keep_armed();
    // False when the last change could not be written to the documents folder.
    bool saved() const { return m_saved; }

  private:
    void load();
    void save();
    void arm();
    std::string add(double due, const NotificationOptions& options);
    std::string insert(double due, const NotificationOptions& options);
    static double now();

    std::string m_path;
    std::vector<Notification> m_scheduled;
    std::vector<Notification> m_delivered;
    Json m_launch = Json::object();
    std::uint64_t m_next_id = 1;
    int m_badge = 0;
    TimerId m_timer = 0;
    bool m_saved = true;
    // The delivery timer goes through its guard, so it never reaches a
    // service that is gone.
    Liveness m_alive;
};

// The service of the current documents folder; made anew when the folder changes.
LocalNotifications& notifications();
// Drops the service so that the next call reads the file again (a restart, in tests).
void reset_notifications();

// The event a delivered notification gives.
Event notification_event(const Notification& n, const std::string& application_state);

} // namespace platform
