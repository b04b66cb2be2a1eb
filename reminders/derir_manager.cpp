/*
 * The partner reminder service layer (see derir_manager.h).
 */
#include "reminders/derir_manager.h"

#include "app/config.h"
#include "app/state.h"
#include "core/dates.h"
#include "core/db.h"
#include "core/keys.h"
#include "core/services.h"
#include "core/state.h"
#include "core/text.h"
#include "core/value.h"
#include "platform/device/files.h"
#include "platform/device/profile.h"
#include "platform/native/native.h"
#include "platform/runtime/runtime.h"
#include "platform/sdk/derir_sdk.h"
#include "reminders/derir_notificationpopup.h"

#include <algorithm>
#include <cctype>
#include <memory>

namespace reminders {

using nlohmann::json;
using platform::sdk::derir_sdk;

namespace {

// Puts the partner SDK behind one object, created on the first derirManager() call, with settings
// read once from a build file. A successful connect event leads to a check of the accepted terms
// and then to a delayed sign-in; a successful sign-in subscribes to the activity events when the
// layer is live. Engagement tags that cannot go out yet wait in a queue until the authenticate
// event reports success. SDK commands are first checked with offers(), so without a loaded plug-in
// they do nothing. The core library reaches the same object through CoreView.
constexpr const char* k_build_settings_file = "build-settings.json";
// A connection event starts the sign-in this much later.
constexpr double k_sign_in_delay_ms = 500;

void say(const std::string& line) {
    app::dprnt("derir: " + line);
}

// The length must match exactly, and digits of either case pass. The unsigned char parameter
// matters, because std::isxdigit is undefined for negative values.
bool is_hex(const std::string& s, std::size_t length) {
    return s.size() == length &&
           std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isxdigit(c) != 0; });
}

PartnerSettings read_settings_file() {
    PartnerSettings settings;
    std::string text;
    // Without the file the built-in settings stand.
    if (!platform::file_exists(platform::path_for_file(k_build_settings_file, platform::Folder::Resource)) ||
        !platform::read_file(k_build_settings_file, platform::Folder::Resource, text))
        return settings;
    // Parsing runs with exceptions off: broken text yields a discarded value, which fails the
    // object test and leaves the built-in settings.
    json all = json::parse(text, nullptr, false);
    if (!all.is_object())
        return settings;
    auto it = all.find("derir");
    if (it == all.end() || !it->is_object())
        return settings;
    const json& d = *it;
    // Only a JSON boolean counts; the text "true" in quotes leaves the built-in value.
    if (auto live = d.find("live"); live != d.end() && live->is_boolean())
        settings.live = live->get<bool>();
    // A missing key and a value of another type both read as empty text. Once the "derir" object
    // exists, an absent uid, secret, key or id therefore replaces the built-in value with an empty
    // one.
    auto text_of = [&](const char* key) {
        auto v = d.find(key);
        return v != d.end() && v->is_string() ? v->get<std::string>() : std::string();
    };
    // The application uid and secret are 64 hexadecimal digits each; a
    // value of another form is not taken (and not repeated in the log).
    for (auto [key, member] : {std::pair{"appUid", &PartnerSettings::appUid},
                               std::pair{"appSecret", &PartnerSettings::appSecret}}) {
        const std::string v = text_of(key);
        if (v.empty() || is_hex(v, 64))
            settings.*member = v;
        else
            say(std::string("build settings: ") + key + " is not 64 hexadecimal digits and is not used");
    }
    const std::string api_key = text_of("firebaseApiKey");
    if (api_key.empty() || api_key.size() == 39)
        settings.firebaseApiKey = api_key;
    else
        say("build settings: the Firebase API key is not 39 characters and is not used");
    settings.firebaseAppId = text_of("firebaseAppId");
    settings.gcmSenderId = text_of("gcmSenderId");
    const std::string site = text_of("site");
    if (site.rfind("https://", 0) == 0)
        settings.site = site;
    return settings;
}

// An empty slot means "not read yet", which keeps that state apart from settings that were read
// and hold empty values.
std::optional<PartnerSettings>& settings_slot() {
    static std::optional<PartnerSettings> slot;
    return slot;
}

// Accepts any JSON value, including a discarded parse result, and gives empty text when the key is
// missing or is not a string. The event handlers can therefore compare the result directly.
std::string json_text(const json& record, const char* key) {
    if (!record.is_object())
        return {};
    auto it = record.find(key);
    return it != record.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The pointer leads into the record and is valid only while that record lives unchanged.
const json* json_object(const json& record, const char* key) {
    if (!record.is_object())
        return nullptr;
    auto it = record.find(key);
    return it != record.end() && it->is_object() ? &*it : nullptr;
}

const std::string& active_user() {
    return core::prefs().actuserid;
}

} // namespace

const std::vector<std::string> k_activity_events = {
    "userArrivedHome",     "userArrivedToWork",         "userFinishedWalking",
    "userFinishedRunning", "userFinishedDriving",       "userWokeUp",
    "userGotUp",           "userArrivedAtGroceryStore", "userArrivedAtPharmacy"};

// The file is read on the first call. Callers get the stored object itself, so a change made
// through the reference stays until the next reload; do not keep the reference across one.
PartnerSettings& partner_settings() {
    if (!settings_slot())
        settings_slot() = read_settings_file();
    return *settings_slot();
}

// An existing DerirManager keeps the live flag it copied when it was created. For a new value to
// reach it, the layer must be reset as well.
void reload_partner_settings() {
    settings_slot().reset();
}

// The digits are those kept in the stored string of reminder kinds. An unknown type gives the null
// character and not '0', so callers can test the result as a condition.
char kind_digit(const std::string& type) {
    if (type == k_pill)
        return '6';
    if (type == k_period)
        return '1';
    if (type == k_ovulation)
        return '2';
    return 0;
}

DerirManager::DerirManager() {
    const platform::DeviceProfile& dev = platform::device();
    m_platform = dev.platform;
    m_live = partner_settings().live;
    // On Android the silent flag lets connect, the sign-in after it and the engagement tags work
    // even when the layer is not live. Pop-ups and activity subscriptions still need m_live.
    m_silent = m_platform == "android";
    if (platform::is_simulator())
        m_simulator_user = "derirID1234";
}

// Looks at the live flag alone, so a silent layer is not connected from here.
void DerirManager::start() {
    if (m_live)
        connect();
}

// The load flag is tested first, so the SDK is not asked about an operation before the plug-in has
// loaded.
bool DerirManager::offers(const std::string& op) const {
    return m_sdk_loaded && derir_sdk().offers(op);
}

// Loads the plug-in if needed, then connects once. A layer that is neither live nor silent skips
// the loading and ends at the check for a missing plug-in.
void DerirManager::connect() {
    if (!m_sdk_loaded && (m_live || m_silent)) {
        // A plug-in that does not load leaves no handle; a later connect tries again.
        if (derir_sdk().present()) {
            m_sdk_loaded = true;
            if (offers("getPluginVersion"))
                say("plug-in version " + derir_sdk().getPluginVersion());
        } else {
            say("the plug-in could not be loaded");
        }
    }
    const PartnerSettings& s = partner_settings();
    // The SDK's events reach this layer only while it lives.
    auto handler = m_liveness.guard()([this](const json& event) { on_connection_event(event); });
    if (!m_sdk_loaded || m_connect_called) {
        say(m_sdk_loaded ? "already connected" : "cannot connect without the plug-in");
        return;
    }
    // Set before the SDK is called, so a connect made while that call is still running is turned
    // away.
    m_connect_called = true;
    // The iOS call takes the uid and secret as separate texts; the other platforms take one object
    // that also holds the Firebase values.
    if (m_platform == "ios") {
        derir_sdk().connect(s.appUid, s.appSecret, handler);
        return;
    }
    const json credentials = {
        {"appUid", s.appUid},
        {"appSecret", s.appSecret},
        {"firebase",
         {{"apiKey", s.firebaseApiKey}, {"applicationId", s.firebaseAppId}, {"gcmSenderId", s.gcmSenderId}}}};
    derir_sdk().connect(credentials, {{"usingCustomReminders", true}}, handler);
}

// Sorts the SDK's events by name; a name not listed here is ignored. The helper functions turn
// missing fields into empty text or null, so an incomplete event falls through without an error.
void DerirManager::on_connection_event(const json& event) {
    const std::string name = json_text(event, "name");
    const bool success = json_text(event, "type") == "Success";
    if (name == "connect" && success) {
        if (!(m_live || m_silent))
            return;
        // The service forgets a user who has not accepted the current terms.
        const double accepted =
            core::to_number(core::db_getvaluepref(0, core::keys::tm_ver, "0")).value_or(0);
        const double current = app::plxconfig().t_and_c.version;
        // No stored acceptance counts as version 0. With current terms 3, a stored 2 logs the user
        // out and a stored 3 goes on to the sign-in.
        if (accepted < current) {
            logout();
            return;
        }
        platform::Runtime::get().perform_with_delay(
            k_sign_in_delay_ms, m_liveness.guard()([this](const platform::Event&) { authenticate(); }));
    } else if (name == "authenticate") {
        // After a failure the queue is left as it is, ready for a later success.
        if (success)
            replay_queue();
    } else if (name == "onDerirMessageReceived" && success) {
        // The message arrives as JSON text inside the event, so it needs a parse of its own. If
        // that fails, json_object returns null and nothing is logged.
        json data = json::parse(json_text(event, "data"), nullptr, false);
        if (const json* e = json_object(data, "event")) {
            auto ts = e->find("timestamp");
            say("message " + json_text(*e, "name") + " at " +
                (ts != e->end() ? ts->dump() : std::string("?")));
        }
    } else if (name == "notificationTriggered" && success) {
        const json* e = json_object(event, "event");
        const std::string type = e ? json_text(*e, "notificationType") : std::string();
        if (!type.empty() && m_live)
            derirNotificationPopup::show(type);
    } else if (name == "recordNotificationInteraction") {
        const json* e = json_object(event, "event");
        const std::string type = e ? json_text(*e, "notificationType") : std::string();
        const std::string interaction = e ? json_text(*e, "interactionType") : std::string();
        if (type.empty() || interaction.empty() || !m_live)
            return;
        // The user has already answered through the notification, so the pop-up in the app goes
        // for any interaction, even one that is not logged below.
        derirNotificationPopup::hide();
        if (interaction == "snooze") {
            log_event("EVENT_NAME_REMINDER_SNOOZE_FROM_NOTIFICATION" + type, 14);
        } else if (interaction == "dismiss") {
            log_event("EVENT_NAME_REMINDER_CANCEL_FROM_NOTIFICATION" + type, 15);
        } else if (interaction == "clickedOK") {
            log_event("EVENT_NAME_REMINDER_DONE_FROM_NOTIFICATION" + type, 16);
            // Confirming the pill reminder also writes a keys::tp entry for the active user's day.
            // The day is that of the confirmation, so an answer after midnight counts for the new
            // day.
            if (type == k_pill && !active_user().empty())
                if (!core::db_insert(core::day_key_of(core::now_seconds()), core::keys::tp, ""))
                    core::tell_not_saved();
        }
    }
}

void DerirManager::log_event(const std::string& label, int dimension) {
    if (auto* ga = core::services().googleAnalytics)
        ga->logEvent({{"category", "Notifications"},
                      {"action", "action"},
                      {"label", label},
                      {"value", 0},
                      {"customDimension" + std::to_string(dimension), true}});
}

// Tries the cases in a fixed order: the simulator succeeds at once, an Android user with a
// recorded failure is refused at once, a loaded plug-in is asked, and a missing plug-in is
// recorded as a failure. The callback may be empty. It can run before this method returns, so
// callers must be ready for that.
void DerirManager::authenticate(std::optional<std::string> phoneNumber, SignInCallback callback) {
    if (platform::is_simulator()) {
        if (callback)
            callback(true);
        return;
    }
    if (core::db_getvaluepref(active_user(), core::keys::neurafail, "0") == "1" && m_platform == "android") {
        if (callback)
            callback(false);
        return;
    }
    if (m_sdk_loaded) {
        // Only the latest sign-in waits for its answer.
        m_pending = std::move(callback);
        json request = json::object();
        // The sign-up page passes a number; the automatic sign-in after connect passes none and
        // sends an empty object.
        if (phoneNumber)
            request["phone"] = *phoneNumber;
        derir_sdk().authenticate(
            request, m_liveness.guard()([this](const json& result) { on_sign_in_result(result); }));
        return;
    }
    core::bookkeeping(core::db_insertpref(active_user(), core::keys::neurafail, "1"));
    if (callback)
        callback(false);
}

void DerirManager::on_sign_in_result(const json& event) {
    platform::native::setActivityIndicator(platform::native::Indicator::off);
    const std::string type = json_text(event, "type");
    // The callback is moved out before it runs. If it starts another sign-in, the new callback
    // lands in an empty m_pending and is not wiped afterwards.
    SignInCallback pending = std::move(m_pending);
    m_pending = {};
    if (type == "Success") {
        if (json_text(event, "name") != "userAuthenticated")
            return;
        // A silent layer signs in but subscribes to nothing.
        if (m_sdk_loaded && m_live) {
            platform::sdk::DerirSdk& sdk = derir_sdk();
            if (offers("registerFirebaseToken"))
                sdk.registerFirebaseToken();
            for (const std::string& name : k_activity_events) {
                // The identifier is derived from the name, for example "Identifier_userWokeUp".
                // The answer handler uses nothing of this object, so it needs no liveness guard.
                sdk.subscribeToEvent(name, "Identifier_" + name, [](const json& answer) {
                    const json* e = json_object(answer, "event");
                    std::string line = "subscription " + (e ? json_text(*e, "eventName") : std::string());
                    if (json_text(answer, "type") == "Failure") {
                        auto data = answer.find("data");
                        line += " failed: " + (data != answer.end() ? data->dump() : std::string("?"));
                    }
                    say(line);
                });
                sdk.registerNotificationForEvent(
                    name, {{"contentTitle", "message title"}, {"contentText", "message text"}});
            }
        }
        // Runs after the subscriptions have been requested, though their answers may still be on
        // the way.
        if (pending)
            pending(true);
        return;
    }
    // The failure is stored per user. On Android it makes the next authenticate call for that user
    // return false without asking the SDK.
    core::bookkeeping(core::db_insertpref(active_user(), core::keys::neurafail, "1"));
    if (pending)
        pending(false);
}

// True means that the pair was handed to the SDK, not that it arrived. False tells tagEngagement
// to queue it.
bool DerirManager::forward(const std::string& feature, const std::string& action) {
    if (!(m_live || m_silent) || !offers("tagEngagement") || feature.empty() || action.empty())
        return false;
    derir_sdk().tagEngagement(feature, action);
    return true;
}

void DerirManager::tagEngagement(const std::string& feature, const std::string& action) {
    if (!forward(feature, action))
        m_queue.emplace_back(feature, action);
}

// Pairs queued as A, B, C go out as C, B, A. Calling forward here, and not tagEngagement, keeps a
// refused pair from entering the queue again.
void DerirManager::replay_queue() {
    // Newest first; a pair that still cannot go out is dropped.
    auto queued = std::move(m_queue);
    m_queue.clear();
    for (auto it = queued.rbegin(); it != queued.rend(); ++it)
        forward(it->first, it->second);
}

// If the SDK does not offer forgetMe, the callback is not run. Otherwise it gets true on any
// answer, whose content is not read.
void DerirManager::logout(SignInCallback callback) {
    if (!offers("forgetMe"))
        return;
    derir_sdk().forgetMe(false, m_liveness.guard()([callback](const json&) {
        platform::native::setActivityIndicator(platform::native::Indicator::off);
        if (callback)
            callback(true);
    }));
}

// The simulator counts as signed in, matching authenticate, which succeeds there at once.
bool DerirManager::isLoggedIn() {
    if (platform::is_simulator())
        return true;
    return offers("isLoggedIn") && derir_sdk().isLoggedIn();
}

bool DerirManager::getIsUsingReminders() const {
    return platform::is_simulator() ? false : m_reminders_in_use;
}

void DerirManager::enableReminder(const std::string&) {}

void DerirManager::disableReminder(const std::string& type) {
    if (offers("cancelReminder"))
        derir_sdk().cancelReminder({{"reminderType", type}});
}

// Works in debug runs only.
void DerirManager::simulateEvent() {
    if (app::state().isDebug && offers("simulateAnEvent"))
        derir_sdk().simulateAnEvent();
}

// Turns the stored preferences into one daily SDK reminder. An empty type means the pill; a type
// other than the three known ones sets nothing.
void DerirManager::setReminder(const std::string& type_in,
                               std::optional<core::PartnerReminderParams> params) {
    const std::string type = type_in.empty() ? std::string(k_pill) : type_in;
    std::string username = core::db_getusername(active_user());
    // A missing name or the default one is replaced, so the reminder can still address the user.
    if (username.empty() || username == "Default User")
        username = "you";
    // Comes before the limits below, so stored preferences are not changed when no reminder can be
    // set.
    if (!offers("setReminder"))
        return;
    if (type == k_pill) {
        const core::Prefs& p = core::prefs();
        // The pill reminder uses the user's chosen time, with 7:00 where the stored hour and
        // minute are not numbers.
        derir_sdk().setReminder({{"reminderType", k_pill},
                                 {"repeatDaily", true},
                                 {"repeatingDays", -1},
                                 {"hour", core::to_number(p.NfHour).value_or(7)},
                                 {"minute", core::to_number(p.NfMinute).value_or(0)},
                                 {"second", 0},
                                 {"snoozeMins", 25},
                                 {"username", username}});
        return;
    }
    if (type != k_period && type != k_ovulation)
        return;
    core::Prefs& p = core::prefs();
    // Both lead times are capped at 7 days, whichever type is being set, and the cap is saved: a
    // stored 9 becomes 7 for good.
    if (p.NfDays > 7) {
        p.NfDays = 7;
        if (!core::db_insertpref(active_user(), core::keys::nfd, "7"))
            core::tell_not_saved();
    }
    if (p.NfOvuDays > 7) {
        p.NfOvuDays = 7;
        if (!core::db_insertpref(active_user(), core::keys::nfod, "7"))
            core::tell_not_saved();
    }
    // Ovulation uses its own lead time when that is above zero and otherwise borrows the period's.
    int n = type == k_period ? p.NfDays : (p.NfOvuDays > 0 ? p.NfOvuDays : p.NfDays);
    // Without params the event counts as today, which brings both the repeat count and the offset
    // to 0.
    const int d = params ? params->daysUntilEvent : 0;
    if (d < n)
        n = d;
    // The offset is how many days from now the reminders begin. With d = 5 and n = 3 it is 2, so
    // they start at tdday + 2. With d = 3 and n = 7, n was cut to 3, so the offset is 0 and they
    // start today.
    const int offset = d - n;
    // For an event already past, such as d = -2, n has become -2 and the offset 0; this lifts the
    // count to 0.
    if (n < offset)
        n = offset;
    derir_sdk().setReminder({{"reminderType", type},
                             {"repeatDaily", true},
                             {"repeatingDays", n},
                             {"day", p.tdday + offset},
                             {"hour", 0},
                             {"minute", 0},
                             {"second", 1},
                             {"snoozeMins", 60},
                             {"username", username}});
}

void DerirManager::cancelReminder(const std::string& type) {
    if (offers("cancelReminder"))
        derir_sdk().cancelReminder({{"reminderType", type}});
}

void DerirManager::snoozeReminder(const std::string& type) {
    if (offers("snoozeReminder"))
        derir_sdk().snoozeReminder({{"reminderType", type}});
}

void DerirManager::clearNotification(const std::string& type) {
    if (offers("clearNotification"))
        derir_sdk().clearNotification({{"reminderType", type}});
}

// Makes the same test as openSettings, so a caller can find out beforehand whether that call would
// do anything.
bool DerirManager::canOpenSettings() const {
    return offers("openSettings");
}

void DerirManager::openSettings() {
    if (offers("openSettings"))
        derir_sdk().openSettings();
}

// Holds a value in the simulator, where the constructor sets it, and is empty elsewhere.
std::optional<std::string> DerirManager::getUserID() const {
    return m_simulator_user;
}

namespace {

std::unique_ptr<DerirManager>& layer() {
    // The runtime and the stand-in first, so that both outlive the layer.
    platform::Runtime::get();
    derir_sdk();
    // Statics are destroyed in the reverse order of their construction, so this one must stay
    // below the two calls above.
    static std::unique_ptr<DerirManager> l;
    return l;
}

// The core library's view of the layer: the planner and the calendar ask
// it through the core's interface.
class CoreView final : public core::PartnerReminders {
  public:
    // Each method looks the layer up anew and CoreView keeps no pointer, so it goes on working
    // after reset_derirManager.
    bool getIsLive() override { return derirManager().getIsLive(); }
    bool isLoggedIn() override { return derirManager().isLoggedIn(); }
    void cancelReminder(const std::string& type) override { derirManager().cancelReminder(type); }
    void setReminder(const std::string& type, std::optional<core::PartnerReminderParams> params) override {
        derirManager().setReminder(type, params);
    }
};

} // namespace

// Creates the layer on first use and again after a reset. A reference obtained earlier is invalid
// after reset_derirManager.
DerirManager& derirManager() {
    if (!layer())
        layer() = std::make_unique<DerirManager>();
    return *layer();
}

// Hands the core library its view and nothing more: the layer is not created or connected here.
void install_derirManager() {
    core::set_derirManager(std::make_unique<CoreView>());
}

// Drops the queue, the waiting sign-in callback and the connect flag with the object, so the next
// derirManager() call starts afresh with the current settings.
void reset_derirManager() {
    layer().reset();
}

} // namespace reminders
