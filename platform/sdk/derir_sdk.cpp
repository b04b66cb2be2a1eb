/*
 * The Derir SDK stand-in: recorded calls, the service's answers on the
 * runtime's clock and the reminders it shows at their times.
 */
#include "platform/sdk/derir_sdk.h"

#include "platform/device/notifications.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/runtime.h"

#include <algorithm>
#include <cmath>

namespace platform::sdk {

namespace {

// Imitates a reminder and sign-in service: each call is recorded, and its answer, chosen by the
// configured outcome, comes later on the runtime's clock. Answers go to the connection handler set
// by connect(), or to a handler given with the call itself. Reminders are held by type;
// setReminder() stores one, plan() finds its first due time, and arm() sets a timer that shows it
// and arms the next day until the days run out. Times are epoch seconds, timer delays
// milliseconds.
constexpr double k_day_seconds = 86400;

// A missing key and a value that is not a string both give an empty string, so callers cannot tell
// them apart by the result.
std::string text_of(const Json& record, const char* key) {
    auto it = record.find(key);
    return it != record.end() && it->is_string() ? it->get<std::string>() : std::string();
}

double number_of(const Json& record, const char* key, double fallback) {
    auto it = record.find(key);
    return it != record.end() && it->is_number() ? it->get<double>() : fallback;
}

double now() {
    return Runtime::get().clock().epoch_seconds();
}

// The same local time of day on the next day (a day of 23 or 25 hours
// when the clocks change in between).
double next_day(double due) {
    LocalTime t = local_time(due);
    t.day += 1;
    t.isdst = -1;
    const double next = make_time(t);
    // The result has to be later than due, or the loop in plan() would not end; a day of 86400
    // seconds is added when the calendar gives no such time.
    return std::isfinite(next) && next > due ? next : due + k_day_seconds;
}

} // namespace

// The list is looked up at each call, so a changed setting takes effect at once. Without a list
// every operation counts as offered; with ["forgetMe"] only forgetMe is not.
bool DerirSdk::offers(const std::string& op) const {
    Json without = setting("without");
    if (!without.is_array())
        return true;
    return std::none_of(without.begin(), without.end(),
                        [&](const Json& v) { return v.is_string() && v.get<std::string>() == op; });
}

void DerirSdk::answer(const std::string& op, Json success, Json failure, SdkHandler to) {
    const Outcome o = outcome(op);
    if (o == Outcome::never)
        return;
    Json event = o == Outcome::succeed ? std::move(success) : std::move(failure);
    if (!to) {
        send_later(std::move(event));
        return;
    }
    // An answer to a call's own handler rather than the connection handler.
    Runtime::get().perform_with_delay(delay_ms(),
                                      m_own_alive.guard()([to, event](const Event&) { to(event); }));
}

std::string DerirSdk::getPluginVersion() {
    record("getPluginVersion");
    return "derir-standin 1.0";
}

void DerirSdk::connect(const std::string& app_uid, const std::string& app_secret, SdkHandler handler) {
    // The real secret stays in memory only. The log gets "(set)" or an empty text in its place,
    // which still shows whether one was given.
    m_connect_args = {{"appUid", app_uid}, {"appSecret", app_secret}};
    record("connect", m_connect_args,
           {{"appUid", app_uid}, {"appSecret", app_secret.empty() ? "" : "(set)"}});
    set_handler(std::move(handler));
    const Outcome o = outcome("connect");
    if (o == Outcome::never)
        return;
    const bool ok = o == Outcome::succeed;
    // m_connected changes when the event falls due, not when connect() returns. A failure sets it
    // to false, and the outcome "never" leaves it as it was.
    send_later({{"name", "connect"}, {"type", ok ? "Success" : "Failure"}}, -1,
               [this, ok] { m_connected = ok; });
}

void DerirSdk::connect(const Json& credentials, const Json& options, SdkHandler handler) {
    m_connect_args = {{"credentials", credentials}, {"options", options}};
    // The masking is done on a copy, so m_connect_args and the recorded call keep the credentials
    // as given.
    Json logged = credentials;
    if (logged.is_object() && logged.contains("appSecret"))
        logged["appSecret"] = text_of(credentials, "appSecret").empty() ? "" : "(set)";
    record("connect", m_connect_args, {{"credentials", logged}, {"options", options}});
    set_handler(std::move(handler));
    const Outcome o = outcome("connect");
    if (o == Outcome::never)
        return;
    const bool ok = o == Outcome::succeed;
    send_later({{"name", "connect"}, {"type", ok ? "Success" : "Failure"}}, -1,
               [this, ok] { m_connected = ok; });
}

void DerirSdk::authenticate(const Json& request, SdkHandler result_handler) {
    const std::string phone = text_of(request, "phone");
    if (request.is_object() && request.contains("phone"))
        m_last_phone = phone;
    const bool given = request.is_object() && request.contains("phone");
    // The log learns only whether a phone number was given, never the number itself.
    record("authenticate", request, {{"phoneGiven", given}});
    const Outcome o = outcome("authenticate");
    if (o == Outcome::never)
        return;
    // With "needsNumber" the service signs in without a number only a user
    // whose number it has been given before.
    const Json needs = setting("needsNumber");
    // With needsNumber true, a first call without a phone gives false || false || !true, so
    // sign-in is refused even if the outcome is "succeed". After one successful call with a phone,
    // m_registered makes the same call pass.
    const bool known = given || m_registered || !(needs.is_boolean() && needs.get<bool>());
    const bool ok = o == Outcome::succeed && known;
    if (ok && given)
        m_registered = true;
    // There are two separate answers: result goes to this call's own handler, event to the
    // connection handler. Their names differ on success, "userAuthenticated" against
    // "authenticate".
    Json result = ok ? Json{{"name", "userAuthenticated"}, {"type", "Success"}}
                     : Json{{"name", "authenticate"}, {"type", "Failure"}, {"message", "sign-in refused"}};
    Json event = {{"name", "authenticate"}, {"type", ok ? "Success" : "Failure"}};
    send_later(event, -1, [this, ok, result, result_handler] {
        if (ok)
            m_logged_in = true;
        if (result_handler)
            result_handler(result);
    });
}

void DerirSdk::registerFirebaseToken() {
    record("registerFirebaseToken");
}

void DerirSdk::subscribeToEvent(const std::string& event_name, const std::string& identifier,
                                SdkHandler handler) {
    record("subscribeToEvent", {{"eventName", event_name}, {"identifier", identifier}});
    answer("subscribeToEvent",
           {{"name", "subscribeToEvent"}, {"type", "Success"}, {"event", {{"eventName", event_name}}}},
           {{"name", "subscribeToEvent"},
            {"type", "Failure"},
            {"event", {{"eventName", event_name}}},
            {"data", "E_SUBSCRIPTION"}},
           std::move(handler));
}

void DerirSdk::registerNotificationForEvent(const std::string& event_name, const Json& content) {
    record("registerNotificationForEvent", {{"eventName", event_name}, {"content", content}});
}

void DerirSdk::tagEngagement(const std::string& feature, const std::string& action) {
    record("tagEngagement", {{"feature", feature}, {"action", action}});
}

void DerirSdk::forgetMe(bool flag, SdkHandler handler) {
    record("forgetMe", {{"flag", flag}});
    // The user is logged out at once, whatever the outcome of the call turns out to be.
    m_logged_in = false;
    // An empty handler is replaced by one that does nothing, since answer() would otherwise send
    // the event to the connection handler.
    answer(
        "forgetMe", {{"name", "forgetMe"}, {"type", "Success"}}, {{"name", "forgetMe"}, {"type", "Failure"}},
        handler ? std::move(handler) : [](const Json&) {});
}

void DerirSdk::setReminder(const Json& record_in) {
    record("setReminder", record_in);
    const std::string type = text_of(record_in, "reminderType");
    if (type.empty())
        return;
    m_reminders[type] = record_in;
    const double repeat = number_of(record_in, "repeatingDays", -1);
    // The number of days still to show: -1, from a missing or negative value, means no limit; 0
    // means the reminder is held but not armed; 2.9 is cut to 2.
    m_days_left[type] = repeat < 0 ? -1 : static_cast<int>(repeat);
    plan(type);
}

void DerirSdk::cancelReminder(const Json& record_in) {
    record("cancelReminder", record_in);
    const std::string type = text_of(record_in, "reminderType");
    // A waiting snooze is not cancelled here. It finds the type gone when it falls due and shows
    // nothing.
    if (auto it = m_reminder_timers.find(type); it != m_reminder_timers.end()) {
        Runtime::get().cancel_timer(it->second);
        m_reminder_timers.erase(it);
    }
    m_reminders.erase(type);
    m_days_left.erase(type);
}

void DerirSdk::snoozeReminder(const Json& record_in) {
    record("snoozeReminder", record_in);
    const std::string type = text_of(record_in, "reminderType");
    auto it = m_reminders.find(type);
    if (it == m_reminders.end())
        return;
    // The wait is read from the held reminder, not from the record passed in. The default of 10
    // minutes gives 600000 ms. A snoozed showing uses up no day and leaves the daily timer alone.
    const double minutes = number_of(it->second, "snoozeMins", 10);
    Runtime::get().perform_with_delay(std::max(0.0, minutes) * 60000,
                                      m_own_alive.guard()([this, type](const Event&) {
                                          if (m_reminders.count(type))
                                              show(type);
                                      }));
}

void DerirSdk::clearNotification(const Json& record_in) {
    record("clearNotification", record_in);
}

void DerirSdk::openSettings() {
    record("openSettings");
}

void DerirSdk::simulateAnEvent() {
    record("simulateAnEvent");
    const Json data = {{"event", {{"name", "userArrivedHome"}, {"timestamp", std::floor(now())}}}};
    // The inner record travels as JSON text under "data", so the receiver has to parse it.
    send_later({{"name", "onDerirMessageReceived"}, {"type", "Success"}, {"data", data.dump()}});
}

// The first time of a held reminder: a pill every day at its time; a
// period or ovulation reminder on its day of the month (counted on past the
// month's end), then every day while days are left. Days whose time has
// passed already count as gone.
void DerirSdk::plan(const std::string& type) {
    auto held = m_reminders.find(type);
    if (held == m_reminders.end())
        return;
    const Json& r = held->second;
    const double t = now();
    LocalTime when = local_time(t);
    if (r.contains("day"))
        when.day = static_cast<int>(number_of(r, "day", when.day));
    when.hour = static_cast<int>(number_of(r, "hour", 0));
    when.min = static_cast<int>(number_of(r, "minute", 0));
    when.sec = static_cast<int>(number_of(r, "second", 0));
    when.isdst = -1;
    double due = make_time(when);
    // A time that cannot be worked out plans nothing.
    if (!std::isfinite(due) || due == -1)
        return;
    int& left = m_days_left[type];
    // Example: day 3 at 09:00 with 5 days, set on day 5 at 10:00. The times on days 3, 4 and 5
    // have passed, so due moves to day 6 and left falls to 2, for days 6 and 7. A left of -1 is
    // not counted down, so the loop then ends only at a future time.
    while (due <= t && left != 0) {
        due = next_day(due);
        if (left > 0)
            --left;
    }
    arm(type, due);
}

void DerirSdk::arm(const std::string& type, double due) {
    // Dropping the old timer first keeps at most one daily timer for each type.
    if (auto it = m_reminder_timers.find(type); it != m_reminder_timers.end()) {
        Runtime::get().cancel_timer(it->second);
        m_reminder_timers.erase(it);
    }
    // When the days are used up only the timer stops; the reminder stays held, so fire() and
    // snoozeReminder() still work until it is cancelled.
    if (m_days_left[type] == 0)
        return;
    const double delay = std::max(0.0, due - now()) * 1000;
    m_reminder_timers[type] =
        Runtime::get().perform_with_delay(delay, m_own_alive.guard()([this, type, due](const Event&) {
            // This timer has just fired, so its id is removed before arm() could try to cancel it.
            m_reminder_timers.erase(type);
            show(type);
            int& left = m_days_left[type];
            if (left > 0)
                --left;
            // The next time is counted from due rather than from the present, so a late timer does
            // not shift the time of day. With one day left, the count is now 0 and arm() stops.
            arm(type, next_day(due));
        }));
}

void DerirSdk::show(const std::string& type) {
    NotificationOptions options;
    options.alert = type == "pill" ? "Time to take your pill!" : "Your " + type + " reminder";
    options.badge = -1;
    options.custom = {{"notificationType", type}, {"sender", "derir"}};
    notifications().schedule_in(0, options);
    // The delay of 0 replaces the configured one, so the event follows the notification without
    // the usual wait.
    send_later(
        {{"name", "notificationTriggered"}, {"type", "Success"}, {"event", {{"notificationType", type}}}}, 0);
}

// Shows a held reminder immediately, without using up a day or moving its timer.
bool DerirSdk::fire(const std::string& type) {
    if (!m_reminders.count(type))
        return false;
    show(type);
    return true;
}

// Only sends the event: the type need not belong to a held reminder, and the call is not recorded.
void DerirSdk::interact(const std::string& type, const std::string& interaction) {
    send_later({{"name", "recordNotificationInteraction"},
                {"type", "Success"},
                {"event", {{"notificationType", type}, {"interactionType", interaction}}}},
               0);
}

void DerirSdk::reset() {
    StandInSdk::reset();
    // The ids live only in this map, so the timers have to be cancelled before it is cleared.
    for (auto& [type, id] : m_reminder_timers)
        Runtime::get().cancel_timer(id);
    m_reminder_timers.clear();
    m_reminders.clear();
    m_days_left.clear();
    m_logged_in = m_connected = m_registered = false;
    m_last_phone.reset();
    m_connect_args = Json::object();
    // Covers the snoozes and the answers to a call's own handler, whose timer ids are not kept.
    m_own_alive.renew();
}

DerirSdk& derir_sdk() {
    // The runtime first, so that it outlives the stand-in's timers.
    Runtime::get();
    static DerirSdk sdk;
    return sdk;
}

} // namespace platform::sdk
