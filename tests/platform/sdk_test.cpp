/*
 * Tests of the vendor SDK stand-ins: the crash reporters and the analytics
 * SDKs keep what they are given and write it as JSON lines to their local
 * log files, drop calls made before their start, and start a new log file
 * once one has grown large.
 */
#include "device_fixture.h"

#include "platform/device/notifications.h"
#include "platform/sdk/analytics.h"
#include "platform/sdk/crash_reporters.h"
#include "platform/sdk/derir_sdk.h"
#include "platform/sdk/sdk_log.h"

using namespace platform;
using namespace platform::sdk;
using namespace device_test;

namespace {

// Adds a reader of the SDK log files to the device fixture, so that a test can compare what an SDK
// keeps in memory with the lines it wrote to the documents folder.
class SdkTest : public DeviceFixture {
  protected:
    void SetUp() override { DeviceFixture::SetUp(); }
    void TearDown() override { DeviceFixture::TearDown(); }

    // The records of a log file; each line must be one JSON object.
    std::vector<Json> log_records(const char* file) {
        // Parsing runs with exceptions off, so a broken line gives a discarded value instead of
        // throwing. Such a line fails the test and is left out of the result, which also makes the
        // later count of records too small.
        std::vector<Json> out;
        std::istringstream in(slurp(docs() / file));
        std::string line;
        while (std::getline(in, line)) {
            Json j = Json::parse(line, nullptr, false);
            EXPECT_TRUE(j.is_object()) << line;
            if (j.is_object())
                out.push_back(j);
        }
        return out;
    }
};

TEST_F(SdkTest, BugsnagStartsUsersAndBreadcrumbs) {
    Bugsnag& b = bugsnag();
    // The refused breadcrumb must leave no trace: it is missing from the list compared below and
    // from the five records in the log.
    EXPECT_FALSE(b.leaveBreadcrumb("before the start")) << "dropped before init";
    b.init();
    EXPECT_TRUE(b.leaveBreadcrumb("main App Start"));
    EXPECT_TRUE(b.leaveBreadcrumb("main load Modules"));
    // A second init adds the user and counts as another start, but keeps the breadcrumbs gathered
    // since the first one.
    b.init(BugsnagUser{"1", "", "userName"});
    EXPECT_TRUE(b.leaveBreadcrumb("main load AID"));
    EXPECT_EQ(b.starts(), 2);
    ASSERT_TRUE(b.user().has_value());
    EXPECT_EQ(b.user()->id, "1");
    EXPECT_EQ(b.breadcrumbs(),
              (std::vector<std::string>{"main App Start", "main load Modules", "main load AID"}));

    auto records = log_records(k_crash_log);
    // Five lines in call order: start, two breadcrumbs, the start with the user, and the last
    // breadcrumb. The first start had no user, so its record has no "user" key at all.
    ASSERT_EQ(records.size(), 5u);
    EXPECT_EQ(records[0]["kind"], "start");
    EXPECT_FALSE(records[0].contains("user"));
    EXPECT_EQ(records[1]["text"], "main App Start");
    EXPECT_EQ(records[3]["user"]["id"], "1");
    EXPECT_EQ(records[3]["user"]["name"], "userName");
    EXPECT_EQ(records[4]["text"], "main load AID");
    for (const auto& r : records) {
        EXPECT_EQ(r["sdk"], "bugsnag");
        // The test never advances the clock, so each record carries the start time of the fixture.
        EXPECT_DOUBLE_EQ(r["time"].get<double>(), k_start_epoch);
    }
}

TEST_F(SdkTest, CrashlyticsUserKeysAndNonFatalRecords) {
    Crashlytics& c = crashlytics();
    // Refused before the start, and not made up for later: the log further down holds one user
    // record, from the call that follows start().
    EXPECT_FALSE(c.set_user_id("someone@example.org"));
    c.start();
    EXPECT_TRUE(c.set_user_id("someone@example.org"));
    EXPECT_TRUE(c.set_key_value("actUID", "1"));
    // An empty key is refused even after the start, so key_values() still holds only "actUID" and
    // the log gets no line for it.
    EXPECT_FALSE(c.set_key_value("", "x"));
    // The one frame gives class, method, file and line in that order; the checks on
    // nf["frames"][0] at the end rely on this order.
    NonFatalRecord r{"TEST ERR NF", 35, {{"aboutClass", "test", "pelun-about", 455}}};
    EXPECT_TRUE(c.record_non_fatal(r));
    EXPECT_EQ(c.user_id(), "someone@example.org");
    EXPECT_EQ(c.key_values(), Json({{"actUID", "1"}}));
    ASSERT_EQ(c.non_fatals().size(), 1u);

    auto records = log_records(k_crash_log);
    // Start, user, key and non-fatal record make four lines; the two refused calls add none.
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[1]["kind"], "user");
    EXPECT_EQ(records[2]["key"], "actUID");
    const Json& nf = records[3];
    EXPECT_EQ(nf["kind"], "nonFatal");
    EXPECT_EQ(nf["message"], "TEST ERR NF");
    EXPECT_EQ(nf["code"], 35);
    ASSERT_EQ(nf["frames"].size(), 1u);
    EXPECT_EQ(nf["frames"][0]["declaringClass"], "aboutClass");
    EXPECT_EQ(nf["frames"][0]["method"], "test");
    EXPECT_EQ(nf["frames"][0]["file"], "pelun-about");
    EXPECT_EQ(nf["frames"][0]["line"], 455);
}

TEST_F(SdkTest, AnalyticsSdksRecordEventsLocally) {
    // One row of the table. The call returns true when the SDK behaved as expected, so rows that
    // expect a refusal negate the SDK's answer; recorded tells whether the row adds one analytics
    // record.
    struct Step {
        const char* name;
        std::function<bool()> call;
        bool recorded;
    };
    // The rows depend on their order, because they share the SDK objects: each "before init" row
    // has to run before the row that starts that SDK. Adding or moving a recorded row also shifts
    // the indexes checked after the loop.
    const std::vector<Step> steps = {
        {"firebase before init", [] { return !firebase_analytics().logEvent("startup"); }, false},
        {"firebase init",
         [] {
             firebase_analytics().init();
             return true;
         },
         false},
        {"firebase event",
         [] {
             return firebase_analytics().logEvent("location_request",
                                                  {{"action", "accepted"}, {"platform", "android"}});
         },
         true},
        {"firebase without a name", [] { return !firebase_analytics().logEvent(""); }, false},
        {"amplitude without a key",
         [] {
             // An init with an empty key does not start the SDK, so the event after it is still
             // refused.
             amplitude().init("");
             return !amplitude().logEvent("startup", "{}");
         },
         false},
        {"amplitude init",
         [] {
             amplitude().init("0123456789abcdef0123456789abcdef");
             return amplitude().initialised();
         },
         false},
        {"amplitude event",
         [] { return amplitude().logEvent("startup", R"({"theme":"50","version":"3.312"})"); }, true},
        {"amplitude text that is not JSON", [] { return amplitude().logEvent("odd", "not json"); }, true},
        {"fabric before init", [] { return !fabric().addLog("early"); }, false},
        {"fabric init",
         [] {
             // Unlike the other SDKs here, this one records its own init. That record takes index
             // 3, which is why the "version" value is found at index 4.
             fabric().init(DebugMode::off);
             return true;
         },
         true},
        {"fabric value", [] { return fabric().setStringValue("version", "3.312"); }, true},
        {"fabric log", [] { return fabric().addLog("a line"); }, true},
        {"gameanalytics before initialize", [] { return !game_analytics().addDesignEvent("x", 1); }, false},
        {"gameanalytics without keys", [] { return !game_analytics().initialize("", ""); }, false},
        {"gameanalytics initialize",
         [] {
             // The build is set before initialize and comes back later in the params of the design
             // event.
             game_analytics().configureBuild("3.312");
             return game_analytics().initialize("k", "s");
         },
         false},
        {"gameanalytics event", [] { return game_analytics().addDesignEvent("open:calendar", 2); }, true},
        {"gameanalytics submission off",
         [] {
             // With submission disabled the event is refused though the SDK is initialised. The
             // last record therefore keeps the value 2 from the row before, not 3.
             game_analytics().setEnabledEventSubmission(Submission::disabled);
             return !game_analytics().addDesignEvent("open:calendar", 3);
         },
         false},
    };
    std::size_t expected = 0;
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        EXPECT_TRUE(s.call());
        if (s.recorded)
            ++expected;
        // The total is compared after each row, so a record too many or too few is reported under
        // the name of the row that caused it. The table ends with seven records.
        EXPECT_EQ(analytics_records().size(), expected);
    }

    const auto& r = analytics_records();
    EXPECT_EQ(r[0].sdk, "firebase");
    EXPECT_EQ(r[0].name, "location_request");
    EXPECT_EQ(r[0].params["action"], "accepted");
    EXPECT_EQ(r[1].sdk, "amplitude");
    // The JSON text given to logEvent is parsed, so its members can be read as params.
    EXPECT_EQ(r[1].params["theme"], "50");
    // Text that does not parse is not lost: the whole of it is stored under "text".
    EXPECT_EQ(r[2].params["text"], "not json");
    EXPECT_EQ(r[4].name, "version");
    EXPECT_EQ(r.back().sdk, "gameanalytics");
    EXPECT_EQ(r.back().params["value"], 2);
    EXPECT_EQ(r.back().params["build"], "3.312");

    auto lines = log_records(k_analytics_log);
    ASSERT_EQ(lines.size(), r.size());
    // The file must repeat the records in memory one for one and in the same order.
    for (std::size_t i = 0; i < r.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lines[i]["sdk"], r[i].sdk);
        EXPECT_EQ(lines[i]["name"], r[i].name);
        EXPECT_EQ(lines[i]["params"], r[i].params);
    }
}

TEST_F(SdkTest, ALargeLogIsMovedAsideAndBegunAnew) {
    // The file gets 1,048,586 letters and a line feed, 1,048,587 bytes in all, just over 1 MiB.
    // The temporary stream is closed at the end of the statement, so the whole file is on disk
    // before the SDK writes.
    std::ofstream(docs() / k_analytics_log) << std::string(1024 * 1024 + 10, 'x') << "\n";
    firebase_analytics().init();
    ASSERT_TRUE(firebase_analytics().logEvent("after"));
    // The old content is moved unchanged to the name ending in ".1", which the size of 1 MiB plus
    // 11 bytes shows.
    EXPECT_EQ(fs::file_size(docs() / (std::string(k_analytics_log) + ".1")), 1024u * 1024u + 11u);
    auto lines = log_records(k_analytics_log);
    // Had the event been appended to the old file, the row of letters would have failed to parse
    // in log_records.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["name"], "after");
}

TEST_F(SdkTest, TextThatIsNotUtf8IsStillWrittenAsJson) {
    bugsnag().init();
    // The bytes 0xff and 0xfe never occur in valid UTF-8, and a JSON writer in its strict mode
    // throws on them. Here the breadcrumb has to be accepted and its line has to parse; how the
    // bytes are replaced is left open.
    EXPECT_TRUE(bugsnag().leaveBreadcrumb(std::string("bad \xff\xfe bytes")));
    auto records = log_records(k_crash_log);
    ASSERT_EQ(records.size(), 2u);
}

TEST_F(SdkTest, AnUnwritableLogDoesNotStopTheSdk) {
    // No ordinary file can be created under /proc, so writing the log fails there while the
    // breadcrumb is still accepted and kept.
    set_folders(PELUN_RESOURCE_DIR, "/proc", (root() / "tmp").string());
    bugsnag().init();
    EXPECT_TRUE(bugsnag().leaveBreadcrumb("still kept in memory"));
    EXPECT_EQ(bugsnag().breadcrumbs().size(), 1u);
}

TEST_F(SdkTest, DerirStandInAnswersAndShowsItsReminders) {
    sdk::DerirSdk& derir = sdk::derir_sdk();
    // The object is shared by the tests, so each of them resets it at the beginning and again at
    // the end to keep connections, settings and reminders from leaking into the next.
    derir.reset();
    std::vector<Json> events;
    derir.connect(Json{{"appUid", "u"}, {"appSecret", "s3cret"}}, Json{{"usingCustomReminders", true}},
                  [&](const Json& e) { events.push_back(e); });
    // The answers are checked only after the test clock has moved 300 ms; the sign-in below
    // follows the same pattern.
    advance(300);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["name"], "connect");
    EXPECT_TRUE(derir.connected());
    std::vector<Json> results;
    derir.authenticate({{"phone", "+49 151 2345"}}, [&](const Json& e) { results.push_back(e); });
    advance(300);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0]["name"], "userAuthenticated");
    EXPECT_TRUE(derir.isLoggedIn());
    EXPECT_EQ(derir.last_phone(), "+49 151 2345");
    // Neither the number nor the secret reaches the documents folder.
    const std::string log = slurp(docs() / sdk::k_adsdk_log);
    // Searching for the last digits alone also finds a number that was logged with other spacing.
    EXPECT_EQ(log.find("2345"), std::string::npos);
    EXPECT_EQ(log.find("s3cret"), std::string::npos);

    // A pill reminder at 14:30 comes every day at that time, as a phone
    // notification and an event; a cancelled one no more. (The clock stands
    // at 2024-03-30 13:00 in Berlin.)
    events.clear();
    derir.setReminder({{"reminderType", "pill"},
                       {"hour", 14},
                       {"minute", 30},
                       {"second", 0},
                       {"repeatingDays", -1},
                       {"snoozeMins", 25}});
    // The two steps of 300 ms make it 13:00:00.6, so this stops at 14:29:00.6, before the reminder
    // is due. The two minutes after it lead to 14:31:00.6 and exactly one event.
    advance(89.0 * 60000);
    EXPECT_TRUE(events.empty());
    advance(2 * 60000);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["name"], "notificationTriggered");
    EXPECT_EQ(events[0]["event"]["notificationType"], "pill");
    ASSERT_FALSE(notifications().delivered().empty());
    EXPECT_EQ(notifications().delivered().back().options.custom["notificationType"], "pill");
    // The next day the clocks have gone forward; the reminder keeps 14:30.
    advance(23 * 3600000.0 - 2 * 60000);
    EXPECT_EQ(events.size(), 1u);
    advance(2 * 60000);
    EXPECT_EQ(events.size(), 2u);
    derir.snoozeReminder({{"reminderType", "pill"}});
    // The 25 minutes come from the snoozeMins given to setReminder; the extra 10 ms put the clock
    // past the due time.
    advance(25 * 60000 + 10);
    EXPECT_EQ(events.size(), 3u) << "a snoozed reminder comes again after its minutes";
    derir.cancelReminder({{"reminderType", "pill"}});
    // A full day passes 14:30 once more, so a reminder that was still set would raise the count to
    // four.
    advance(24 * 3600000.0);
    EXPECT_EQ(events.size(), 3u);
    // A period reminder on the day of the month given (the 32nd of March
    // is the 1st of April), for two days: it is held for then.
    derir.setReminder({{"reminderType", "period"},
                       {"day", 32},
                       {"hour", 0},
                       {"minute", 0},
                       {"second", 1},
                       {"repeatingDays", 2}});
    // Reminders are looked up by their type. The check only asks that this one is held; the clock
    // is not moved on to its day.
    EXPECT_EQ(derir.reminders().count("period"), 1u);
    derir.reset();
}

TEST_F(SdkTest, DerirStandInNeedsANumberFirstWhenSoSet) {
    sdk::DerirSdk& derir = sdk::derir_sdk();
    derir.reset();
    derir.set_behaviour("needsNumber", true);
    std::vector<std::string> answers;
    auto sign_in = [&](const Json& request) {
        // value() gives an empty string when the answer has no "type", so a malformed answer shows
        // up in the comparison instead of throwing.
        derir.authenticate(request,
                           [&](const Json& e) { answers.push_back(e.value("type", std::string())); });
        advance(300);
    };
    sign_in(Json::object());
    sign_in({{"phone", "+1 555"}});
    sign_in(Json::object());
    // Without a number the first sign-in fails. The second brings one, and the third succeeds
    // without it because a number has been given by then.
    EXPECT_EQ(answers, (std::vector<std::string>{"Failure", "Success", "Success"}));
    derir.reset();
}

TEST_F(SdkTest, DerirStandInFollowsItsSettings) {
    sdk::DerirSdk& derir = sdk::derir_sdk();
    derir.reset();
    std::ofstream(docs() / sdk::k_sdk_settings_file)
        << R"({"derir": {"present": false, "authenticate": "fail", "without": ["openSettings"]}})";
    // Being absent does not silence the SDK: authenticate below still answers, with the failure
    // asked for. The "without" list takes away only the calls it names, so setReminder is still
    // offered.
    EXPECT_FALSE(derir.present());
    EXPECT_FALSE(derir.offers("openSettings"));
    EXPECT_TRUE(derir.offers("setReminder"));
    std::vector<Json> results;
    derir.authenticate(Json::object(), [&](const Json& e) { results.push_back(e); });
    advance(300);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0]["type"], "Failure");
    EXPECT_FALSE(derir.isLoggedIn());
    derir.reset();
}

} // namespace
