/*
 * Stand-in for the Derir SDK, the outside service of intelligent reminders.
 * It offers the calls the partner reminder layer makes (connect, sign-in
 * with a phone number, activity subscriptions, engagement tags, forgetting
 * the user, the reminders set, cancelled, snoozed and cleared, the system
 * settings page) and answers with the events the service sends, a little
 * later on the runtime's clock. Nothing leaves the machine.
 *
 * A reminder handed to it is kept in memory and shown at its time, as the
 * service would: a notification of the phone (a local notification whose
 * custom data carries the reminder type, delivered at once) and the event
 * "notificationTriggered" to the connection handler. A pill reminder comes
 * every day at its hour and minute; a period or ovulation reminder from its
 * day of the month on, once a day for its number of days. A snoozed
 * reminder comes again after its snooze minutes.
 *
 * Its behaviour comes from the "derir" entry of "sdk-settings.json", as for
 * the ad SDK stand-ins: "present" false makes the plug-in fail to load;
 * "connect", "authenticate", "forgetMe" and "subscribeToEvent" are
 * "succeed" (the default), "fail" or "never"; "delayMs" is the answer time;
 * "without" lists operations the SDK does not offer (["openSettings"]);
 * "needsNumber" true refuses a sign-in without a phone number until one
 * with a number succeeded.
 * Calls go to the call log and "adsdk.log", except that the phone number
 * and the application secret are kept in memory only.
 */
#pragma once

#include "platform/sdk/ads_sdk.h"

#include <map>
#include <optional>
#include <string>

namespace platform::sdk {

class DerirSdk : public StandInSdk {
  public:
    DerirSdk() : StandInSdk("derir") {}

    // False when the settings list the operation under "without".
    bool offers(const std::string& op) const;

    std::string getPluginVersion();
    // iOS: the application uid and secret. Other platforms: a credentials
    // record {appUid, appSecret, firebase {apiKey, applicationId,
    // gcmSenderId}} and the options record.
    void connect(const std::string& app_uid, const std::string& app_secret, SdkHandler handler);
    void connect(const Json& credentials, const Json& options, SdkHandler handler);
    // The sign-in request {"phone": ...} (the phone may be missing); the
    // result handler hears {"name": "userAuthenticated", "type": "Success"}
    // or a failure, and the connection handler {"name": "authenticate"}.
    void authenticate(const Json& request, SdkHandler result_handler);
    bool isLoggedIn() const { return m_logged_in; }
    void registerFirebaseToken();
    void subscribeToEvent(const std::string& event_name, const std::string& identifier, SdkHandler handler);
    void registerNotificationForEvent(const std::string& event_name, const Json& content);
    void tagEngagement(const std::string& feature, const std::string& action);
    void forgetMe(bool flag, SdkHandler handler);
    void setReminder(const Json& record);
    void cancelReminder(const Json& record);
    void snoozeReminder(const Json& record);
    void clearNotification(const Json& record);
    void openSettings();
    void simulateAnEvent();

    // What tests look at: the number and the credentials the SDK was
    // given, the reminders it holds by type, the subscribed events.
    const std::optional<std::string>& last_phone() const { return m_last_phone; }
    const Json& connect_arguments() const { return m_connect_args; }
    const std::map<std::string, Json>& reminders() const { return m_reminders; }
    bool connected() const { return m_connected; }
    // Shows a held reminder now, as if its time had come.
    bool fire(const std::string& type);
    // The user answers the service's notification of a type ("snooze",
    // "dismiss" or "clickedOK"): the connection handler hears it.
    void interact(const std::string& type, const std::string& interaction);
    void reset() override;

  private:
    void answer(const std::string& op, Json success, Json failure, SdkHandler to = {});
    void plan(const std::string& type);
    void arm(const std::string& type, double due);
    void show(const std::string& type);

    bool m_logged_in = false;
    bool m_registered = false;
    bool m_connected = false;
    std::optional<std::string> m_last_phone;
    Json m_connect_args = Json::object();
    std::map<std::string, Json> m_reminders;
    std::map<std::string, TimerId> m_reminder_timers;
    std::map<std::string, int> m_days_left;
    Liveness m_own_alive;
};

DerirSdk& derir_sdk();

} // namespace platform::sdk
