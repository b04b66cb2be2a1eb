/*
 * The partner reminder layer: its answers while dormant (every device run
 * of this build), and with its build setting switched live against the
 * partner SDK stand-in: connecting, the consent check, the sign-in with
 * its subscriptions, the engagement queue, the reminders handed over, the
 * service's notification events, and where its settings come from.
 */
#include "reminders/derir_manager.h"

#include "core/planner.h"
#include "platform/device/files.h"
#include "reminders_fixture.h"

#include <fstream>

namespace remtest {
namespace {

namespace fs = std::filesystem;
using reminders::derirManager;
using sdk::derir_sdk;

class PartnerLayer : public RemindersFixture {
  protected:
    // Accepted terms at the server's version, so a connection signs in.
    static void terms_accepted() { set_pref("!tm_ver!", "1", "0"); }
    // The names of the recorded calls in the order they were made, so a test can check the
    // sequence as well as the counts.
    static std::vector<std::string> ops() {
        std::vector<std::string> out;
        for (const auto& c : derir_sdk().calls())
            out.push_back(c.op);
        return out;
    }
    static std::string log_file() {
        std::string text;
        // A missing file reads as the empty text, which the checks compare.
        (void)read_file(sdk::k_adsdk_log, Folder::Documents, text);
        return text;
    }
};

TEST_F(PartnerLayer, DormantEveryCallerHasItsAnswer) {
    for (bool simulator : {false, true}) {
        SCOPED_TRACE(simulator ? "simulator" : "device");
        use_device("android", simulator);
        // The device pass leaves "1" here after its refused sign-in; without the drop the
        // simulator pass could not expect "(none)".
        drop_pref("!neurafail!");
        // Each pass needs a manager of its own: the engagement queue is expected to hold one tag
        // below, and a tag kept from the first pass would make it two.
        reminders::reset_derirManager();
        reminders::install_derirManager();
        derirManager().start();
        settle(2000);
        EXPECT_FALSE(derirManager().getIsLive());
        EXPECT_FALSE(core::derirManager().getIsLive()) << "the planner and the calendar ask the same layer";
        EXPECT_FALSE(derirManager().sdk_loaded()) << "nothing connects in this build";
        EXPECT_EQ(derirManager().isLoggedIn(), simulator);
        std::optional<bool> signed_in;
        // There is no settle before the check, so the dormant layer has to call back before
        // authenticate returns.
        derirManager().authenticate(std::nullopt, [&](bool ok) { signed_in = ok; });
        ASSERT_TRUE(signed_in.has_value());
        EXPECT_EQ(*signed_in, simulator);
        EXPECT_EQ(pref("!neurafail!"), simulator ? "(none)" : "1");
        bool logged_out = false;
        derirManager().logout([&](bool) { logged_out = true; });
        settle(1000);
        EXPECT_FALSE(logged_out) << "without the SDK the callback never comes";
        EXPECT_FALSE(derirManager().canOpenSettings());
        derirManager().openSettings();
        derirManager().tagEngagement("location", "attempt");
        // The tag stays queued in both passes, even on the simulator, where the layer reports a
        // signed-in user.
        EXPECT_EQ(derirManager().engagement_queue().size(), 1u);
        EXPECT_EQ(derirManager().getUserID().has_value(), simulator);
        EXPECT_FALSE(derirManager().getIsUsingReminders());
        EXPECT_TRUE(derir_sdk().calls().empty()) << "no call reaches the SDK";
    }
}

TEST_F(PartnerLayer, BuiltInKeysAreSettingsEmptyInThisBuild) {
    const reminders::PartnerSettings defaults;
    EXPECT_FALSE(defaults.live);
    EXPECT_TRUE(defaults.appUid.empty());
    EXPECT_TRUE(defaults.appSecret.empty());
    EXPECT_TRUE(defaults.firebaseApiKey.empty());
    EXPECT_TRUE(defaults.firebaseAppId.empty());
    EXPECT_TRUE(defaults.gcmSenderId.empty());

    // The cases read build-settings.json from the resource folder, so that folder is redirected to
    // one the test can write; the saved folders are put back at the end.
    const Folders saved = folders();
    const fs::path resources = fs::path(documents()) / "resources";
    fs::create_directories(resources);
    set_folders(resources.string(), saved.documents, saved.temporary);
    // Both keys are 64 characters long, the secret being 63 zeros and an upper-case F. They must
    // arrive unchanged, while "short" or the number 12 in a later case reads as no key at all.
    const std::string uid(64, 'a'), secret = std::string(63, '0') + "F";
    struct Case {
        const char* label;
        std::string file; // "" for none
        bool live;
        std::string uid, secret, api_key;
    };
    // The broken cases come after the one with good keys, so they also show that a reload drops
    // the earlier values instead of keeping them.
    const std::vector<Case> cases = {
        {"no file", "", false, "", "", ""},
        {"live with keys",
         R"({"derir": {"live": true, "appUid": ")" + uid + R"(", "appSecret": ")" + secret +
             R"(", "firebaseApiKey": ")" + std::string(39, 'k') + R"("}})",
         true, uid, secret, std::string(39, 'k')},
        {"keys of the wrong form",
         R"({"derir": {"appUid": "short", "appSecret": 12, "firebaseApiKey": "x"}})", false, "", "", ""},
        {"not JSON", "{derir", false, "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::error_code ec;
        // The file of the previous case must go, or "no file" and a case that follows another
        // would read old text. The error code keeps a failed removal from throwing.
        fs::remove(resources / "build-settings.json", ec);
        if (!c.file.empty())
            std::ofstream(resources / "build-settings.json") << c.file;
        reminders::reload_partner_settings();
        const reminders::PartnerSettings& s = reminders::partner_settings();
        EXPECT_EQ(s.live, c.live);
        EXPECT_EQ(s.appUid, c.uid);
        EXPECT_EQ(s.appSecret, c.secret);
        EXPECT_EQ(s.firebaseApiKey, c.api_key);
    }
    // A live connection hands the keys to the SDK; its log keeps no secret.
    std::ofstream(resources / "build-settings.json") << cases[1].file;
    // The last case left unreadable settings loaded, so the live ones are written again and
    // reloaded before a new manager starts with them.
    reminders::reload_partner_settings();
    reminders::reset_derirManager();
    derirManager().start();
    ASSERT_TRUE(derirManager().connect_called());
    // On this device the keys travel nested under "credentials"; the iPhone test expects appUid at
    // the top level instead.
    EXPECT_EQ(derir_sdk().connect_arguments()["credentials"]["appSecret"], secret);
    EXPECT_EQ(derir_sdk().connect_arguments()["credentials"]["appUid"], uid);
    EXPECT_EQ(derir_sdk().connect_arguments()["options"]["usingCustomReminders"], true);
    EXPECT_EQ(log_file().find(secret), std::string::npos);
    set_folders(saved.resource, saved.documents, saved.temporary);
}

TEST_F(PartnerLayer, LiveConnectSignsInAndSubscribes) {
    terms_accepted();
    set_live(true);
    // Tagged before the start, so both tags have to wait in the queue until the sign-in has gone
    // through.
    derirManager().tagEngagement("location", "attempt");
    derirManager().tagEngagement("community", "success");
    derirManager().start();
    // Both calls are made inside start itself, as no time has passed yet.
    EXPECT_EQ(ops(), (std::vector<std::string>{"getPluginVersion", "connect"}));
    settle(300 + 499);
    EXPECT_EQ(derir_sdk().count("authenticate"), 0u) << "the sign-in waits 500 ms after the connection";
    settle(2);
    EXPECT_EQ(derir_sdk().count("authenticate"), 1u);
    EXPECT_FALSE(derir_sdk().last_phone().has_value()) << "a sign-in without a number";
    settle(400);
    EXPECT_TRUE(derirManager().isLoggedIn());
    std::vector<std::string> events;
    for (const auto& c : derir_sdk().calls_of("subscribeToEvent")) {
        events.push_back(c.args["eventName"].get<std::string>());
        EXPECT_EQ(c.args["identifier"], "Identifier_" + events.back());
    }
    // Compares the order too: the subscriptions must follow k_activity_events entry by entry.
    EXPECT_EQ(events, reminders::k_activity_events);
    EXPECT_EQ(derir_sdk().count("registerNotificationForEvent"), 9u);
    EXPECT_EQ(derir_sdk().count("registerFirebaseToken"), 1u);
    // The queued tags go out newest first once signed in.
    std::vector<std::string> tags;
    for (const auto& c : derir_sdk().calls_of("tagEngagement"))
        tags.push_back(c.args["feature"].get<std::string>() + "/" + c.args["action"].get<std::string>());
    EXPECT_EQ(tags, (std::vector<std::string>{"community/success", "location/attempt"}));
    EXPECT_TRUE(derirManager().engagement_queue().empty());
    // A second connect does nothing.
    derirManager().connect();
    EXPECT_EQ(derir_sdk().count("connect"), 1u);
}

TEST_F(PartnerLayer, IosConnectsWithUidAndSecret) {
    use_device("iphone");
    set_live(true);
    derirManager().start();
    EXPECT_TRUE(derir_sdk().connect_arguments().contains("appUid"));
    EXPECT_FALSE(derir_sdk().connect_arguments().contains("credentials"));
}

TEST_F(PartnerLayer, OutdatedTermsForgetTheUser) {
    // terms_accepted stores "1" in this place; with "0" the terms count as outdated, and the
    // connection leads to forgetMe instead of a sign-in.
    set_pref("!tm_ver!", "0", "0");
    set_live(true);
    derirManager().start();
    settle(2000);
    EXPECT_EQ(derir_sdk().count("forgetMe"), 1u);
    EXPECT_EQ(derir_sdk().count("authenticate"), 0u);
}

TEST_F(PartnerLayer, FailedSignIns) {
    terms_accepted();
    set_live(true);
    // Must be set before start, because the connection signs in by itself and that first attempt
    // has to be the refused one.
    derir_sdk().set_behaviour("authenticate", "fail");
    derirManager().start();
    settle(2000);
    EXPECT_EQ(pref("!neurafail!"), "1") << "a refused sign-in is kept";
    // From then on a sign-in of this user on Android fails without asking.
    const std::size_t asked = derir_sdk().count("authenticate");
    std::optional<bool> answer;
    derirManager().authenticate("+41 79 000 00 00", [&](bool ok) { answer = ok; });
    ASSERT_TRUE(answer.has_value());
    EXPECT_FALSE(*answer);
    EXPECT_EQ(derir_sdk().count("authenticate"), asked);
    // On iOS the service is asked again.
    use_device("iphone");
    // The layer is started anew for the iPhone, and the 1000 ms cover the 800 ms until its own
    // sign-in attempt, so the call below comes after it.
    set_live(true);
    derirManager().start();
    settle(1000);
    answer.reset();
    derirManager().authenticate("+41 79 000 00 00", [&](bool ok) { answer = ok; });
    // Unlike on Android, the answer needs time here because the service is really asked. It still
    // refuses, so the phone number it received is what proves the call.
    settle(400);
    ASSERT_TRUE(answer.has_value());
    EXPECT_FALSE(*answer);
    EXPECT_EQ(derir_sdk().last_phone(), "+41 79 000 00 00");
}

TEST_F(PartnerLayer, OnlyTheLatestSignInHearsTheAnswer) {
    set_live(true);
    // Outdated terms keep the connection from signing in by itself, so the two calls below are the
    // only ones competing for the answer.
    set_pref("!tm_ver!", "0", "0");
    derirManager().start();
    settle(1000);
    int first = 0, second = 0;
    // Still unanswered when the second call comes. The later callback takes its place, and this
    // one is dropped without even hearing false.
    derirManager().authenticate("1", [&](bool) { ++first; });
    derirManager().authenticate("2", [&](bool) { ++second; });
    settle(1000);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

TEST_F(PartnerLayer, RemindersHandedToTheService) {
    set_live(true);
    derirManager().start();
    settle(2000);
    // The lead is nfdays, at most 7, and day is 15 plus whatever days_until exceeds it by: 10 days
    // with a lead of 5 gives 20, and with nfdays 10 gives 15 + 10 - 7 = 18. In these rows
    // repeating equals days_until when that is within the lead (3 gives 3), otherwise the larger
    // of the lead and the wait: 20 days with a lead of 5 gives 15, 10 days with a lead of 7 gives
    // 7.
    struct Case {
        const char* type;
        int days_until;
        int nfdays;
        int day, repeating;
    };
    // Today is the 15th; a start beyond the month's end is sent as it is.
    const Case cases[] = {{"period", 3, 5, 15, 3},  {"period", 10, 5, 20, 5},   {"period", 20, 5, 30, 15},
                          {"period", 0, 5, 15, 0},  {"ovulation", 4, 5, 15, 4}, {"period", 25, 5, 35, 20},
                          {"period", 10, 10, 18, 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " in " + std::to_string(c.days_until));
        core::prefs().NfDays = c.nfdays;
        core::prefs().NfOvuDays = 5;
        derirManager().setReminder(c.type, core::PartnerReminderParams{c.days_until});
        // The call must have reached the SDK before setReminder returned, as nothing settles in
        // between; back() picks the one this case made.
        const auto sent = derir_sdk().calls_of("setReminder").back().args;
        EXPECT_EQ(sent["reminderType"], c.type);
        EXPECT_EQ(sent["day"], c.day);
        EXPECT_EQ(sent["repeatingDays"], c.repeating);
        EXPECT_EQ(sent["second"], 1);
        EXPECT_EQ(sent["snoozeMins"], 60);
        EXPECT_EQ(sent["username"], "you") << "the default user is sent as \"you\"";
        // A lead above the limit is not only cut for the service but also stored as 7 in the
        // preference.
        if (c.nfdays > 7) {
            EXPECT_EQ(pref("!nfd!"), "7");
        }
    }
    core::db().prepare("UPDATE users SET username = 'Mia' WHERE id = 1").step();
    // The hour and minute are kept as text with a leading zero and must be read as decimal, giving
    // 8 and 5.
    core::prefs().NfHour = "08";
    core::prefs().NfMinute = "05";
    // An empty type without parameters means the pill reminder, which has its own values: -1 for
    // the repeating days and a snooze of 25 minutes instead of 60.
    derirManager().setReminder("", std::nullopt);
    const auto pill = derir_sdk().calls_of("setReminder").back().args;
    EXPECT_EQ(pill["reminderType"], "pill");
    EXPECT_EQ(pill["hour"], 8);
    EXPECT_EQ(pill["minute"], 5);
    EXPECT_EQ(pill["repeatingDays"], -1);
    EXPECT_EQ(pill["snoozeMins"], 25);
    EXPECT_EQ(pill["username"], "Mia");
}

TEST_F(PartnerLayer, ThePlannerHandsTheRemindersOverWhileLiveAndSignedIn) {
    terms_accepted();
    EXPECT_TRUE(core::db_insert("2026-01-05", "!sp!", ""));
    set_pref("!nf!", "16");
    // Comes after set_pref, so that the planner works with the new value and not with the one
    // loaded earlier.
    core::loadbasicprefs();
    set_live(true);
    derirManager().start();
    settle(2000);
    ASSERT_TRUE(derirManager().isLoggedIn());
    core::setNotifications();
    EXPECT_EQ(derir_sdk().count("cancelReminder"), 2u);
    EXPECT_EQ(derir_sdk().count("setReminder"), 2u);
    for (const auto& n : notifications().scheduled())
        EXPECT_NE(n.options.alert, l10n::lg("lg_n_takep")) << "no local pill reminder";
    // The service shows the pill reminder at its time: a notification of
    // the phone, and the dialog in the app.
    ASSERT_TRUE(derir_sdk().fire("pill"));
    settle(100);
    EXPECT_TRUE(reminders::derirNotificationPopup::is_open());
    EXPECT_EQ(reminders::derirNotificationPopup::open_type(), "pill");
    // Guards the back() below, which is undefined on an empty list.
    ASSERT_FALSE(notifications().delivered().empty());
    EXPECT_EQ(notifications().delivered().back().options.custom["notificationType"], "pill");
}

TEST_F(PartnerLayer, AnswersInTheServicesNotification) {
    set_live(true);
    derirManager().start();
    settle(2000);
    struct Case {
        const char* interaction;
        const char* label;
        // The number becomes part of the key that is checked, so 14 stands for
        // "customDimension14".
        int dimension;
        // The number of entries in the table after this case, not those it adds. The rows build on
        // one another: the first clickedOK makes it 1 and the repeated one leaves it at 1.
        int taken;
    };
    const Case cases[] = {{"snooze", "EVENT_NAME_REMINDER_SNOOZE_FROM_NOTIFICATIONpill", 14, 0},
                          {"dismiss", "EVENT_NAME_REMINDER_CANCEL_FROM_NOTIFICATIONpill", 15, 0},
                          {"clickedOK", "EVENT_NAME_REMINDER_DONE_FROM_NOTIFICATIONpill", 16, 1},
                          {"clickedOK", "EVENT_NAME_REMINDER_DONE_FROM_NOTIFICATIONpill", 16, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.interaction);
        // Opened anew for each case, so that finding it closed afterwards shows the answer in the
        // notification closed it.
        reminders::derirNotificationPopup::show("pill");
        // Without this the single event expected below would be counted together with those of
        // earlier cases.
        m_analytics.events.clear();
        derir_sdk().interact("pill", c.interaction);
        settle(50);
        EXPECT_FALSE(reminders::derirNotificationPopup::is_open());
        ASSERT_EQ(m_analytics.events.size(), 1u);
        EXPECT_EQ(m_analytics.events[0]["label"], c.label);
        EXPECT_EQ(m_analytics.events[0]["category"], "Notifications");
        EXPECT_EQ(m_analytics.events[0]["customDimension" + std::to_string(c.dimension)], true);
        auto count = core::db().prepare("SELECT COUNT(*) FROM data WHERE kind = ? AND day = ?");
        count.bind(1, "!tp!");
        count.bind(2, "2026-01-15");
        ASSERT_TRUE(count.step());
        EXPECT_EQ(count.text(0), std::to_string(c.taken)) << "one entry, however often";
        settle(300);
    }
    // Malformed events change nothing.
    for (const nlohmann::json& bad :
         {nlohmann::json{{"name", "notificationTriggered"}, {"type", "Success"}},
          nlohmann::json{{"name", "recordNotificationInteraction"}, {"event", 3}},
          nlohmann::json{{"name", "onDerirMessageReceived"}, {"type", "Success"}, {"data", "{not json"}},
          nlohmann::json::array()}) {
        SCOPED_TRACE(bad.dump());
        // Handed straight to the handler, past the SDK: a missing data field, a number as the
        // event, data that does not parse, and an array in place of an object. An exception from
        // any of them would fail the test.
        derirManager().on_connection_event(bad);
        EXPECT_FALSE(reminders::derirNotificationPopup::is_open());
    }
}

} // namespace
} // namespace remtest
