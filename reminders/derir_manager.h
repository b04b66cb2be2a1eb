/*
 * The partner reminder service layer `derirManager`: the one module through
 * which the app talks to the Derir SDK, an outside service of intelligent
 * reminders. It signs the user in by phone number, subscribes to the
 * service's activity events, hands it the period, ovulation and pill
 * reminders, forwards engagement tags (queued while they cannot go out),
 * turns the service's notification events into the in-app reminder dialog
 * and analytics events, and answers the other modules' questions.
 *
 * The layer is dormant in this build: its live flag is a build setting,
 * false, and the SDK is loaded only when something connects, which happens
 * only in a live build (at start). Every operation then has its answer
 * without the SDK, and every caller takes its path without the service.
 *
 * The build settings live in the "derir" record of the resource folder's
 * "build-settings.json": {"live": false, "appUid": "", "appSecret": "",
 * "firebaseApiKey": "", "firebaseAppId": "", "gcmSenderId": "",
 * "site": "https://www.derir.example"}. The credentials are empty in this
 * build; the secret is never written to the log.
 */
#pragma once

#include "core/partner_reminders.h"
#include "platform/runtime/guard.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace reminders {

struct PartnerSettings {
    bool live = false;
    std::string appUid;
    std::string appSecret;
    std::string firebaseApiKey;
    std::string firebaseAppId;
    std::string gcmSenderId;
    // The partner's web site, for its privacy-policy page.
    std::string site = "https://www.derir.example";
};

// The settings in force: the defaults, replaced by the file the first time
// they are asked for.
PartnerSettings& partner_settings();
// Reads the file again (tests, after the resource folder changed).
void reload_partner_settings();

// The reminder types and their reminder-kind digits in "!nf!".
inline constexpr const char* k_pill = "pill";
inline constexpr const char* k_period = "period";
inline constexpr const char* k_ovulation = "ovulation";
// "6", "1", "2"; 0 for any other text.
char kind_digit(const std::string& type);

// The activity events the layer subscribes to, in order.
extern const std::vector<std::string> k_activity_events;

using SignInCallback = std::function<void(bool)>;

class DerirManager final : public core::PartnerReminders {
  public:
    DerirManager();

    // A live build connects to the service when the app starts.
    void start();

    void authenticate(std::optional<std::string> phoneNumber = std::nullopt, SignInCallback callback = {});
    void tagEngagement(const std::string& feature, const std::string& action);
    void connect();
    void logout(SignInCallback callback = {});
    bool isLoggedIn() override;
    bool getIsLive() override { return m_live; }
    bool getCanRunSilently() const { return m_silent; }
    bool getIsUsingReminders() const;
    bool getListViewShrunk() const { return m_shrunk; }
    void setListViewShrunk(bool flag) { m_shrunk = flag; }
    void enableReminder(const std::string& type);
    void disableReminder(const std::string& type);
    void simulateEvent();
    void setReminder(const std::string& type, std::optional<core::PartnerReminderParams> params) override;
    void cancelReminder(const std::string& type) override;
    void snoozeReminder(const std::string& type);
    void clearNotification(const std::string& type);
    bool canOpenSettings() const;
    void openSettings();
    std::optional<std::string> getUserID() const;

    // What tests look at.
    bool sdk_loaded() const { return m_sdk_loaded; }
    bool connect_called() const { return m_connect_called; }
    const std::vector<std::pair<std::string, std::string>>& engagement_queue() const { return m_queue; }
    const std::string& platform_name() const { return m_platform; }
    // The connection event handler, as the SDK calls it.
    void on_connection_event(const nlohmann::json& event);

  private:
    bool offers(const std::string& op) const;
    bool forward(const std::string& feature, const std::string& action);
    void on_sign_in_result(const nlohmann::json& event);
    void replay_queue();
    void log_event(const std::string& label, int dimension);

    std::string m_platform;
    bool m_live = false;
    bool m_silent = false;
    bool m_reminders_in_use = false;
    bool m_shrunk = false;
    bool m_sdk_loaded = false;
    bool m_connect_called = false;
    SignInCallback m_pending;
    std::optional<std::string> m_simulator_user;
    std::vector<std::pair<std::string, std::string>> m_queue;
    platform::Liveness m_liveness;
};

// The layer of the app run, made at its first use. The app installs it as
// the core library's partner layer (install_derirManager).
DerirManager& derirManager();
void install_derirManager();
// Forgets the layer (tests: a new run starts from a fresh layer).
void reset_derirManager();

} // namespace reminders
