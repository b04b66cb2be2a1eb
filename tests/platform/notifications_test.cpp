/*
 * Tests of the local notifications: planning in order, cancelling, the plan
 * kept in the documents folder across a restart (a new service reading the
 * same folder), delivery on the virtual clock as "notification" events,
 * notifications that fell due while the app was closed, a tap that becomes
 * the launch arguments, a damaged or unwritable plan file, and the driver's
 * `print notifications`.
 */
#include "device_fixture.h"

#include "platform/backends/driver.h"
#include "platform/device/device_services.h"

#include <cstdlib>
#include <ctime>

using namespace platform;
using namespace device_test;

namespace {

// The fixture runs each test in the Berlin time zone and records each "notification" event in
// `events`, so a test plans something, moves the virtual clock and then compares `events` with the
// service's own lists. Delays given to the service are in seconds, while the clock is advanced in
// milliseconds.
class NotificationsTest : public DeviceFixture {
  protected:
    // The base fixture is set up first because the runtime that takes the listener is prepared
    // there; TearDown undoes the steps in the reverse order.
    void SetUp() override {
        DeviceFixture::SetUp();
        const char* tz = std::getenv("TZ");
        // The value is copied before setenv runs, since the pointer from getenv may point at
        // storage that setenv replaces. The separate flag tells an unset variable from one set to
        // an empty text.
        m_saved_tz = tz ? tz : "";
        m_had_tz = tz != nullptr;
        setenv("TZ", "Europe/Berlin", 1);
        // The C library keeps its own copy of the zone rules, so changing TZ takes effect for
        // local time reliably only once tzset has read it.
        tzset();
        // The lambda holds `this`, so the listener must be gone before the fixture is destroyed;
        // TearDown removes it by the id kept here.
        m_listener = Runtime::get().add_listener("notification", [this](const Event& e) {
            events.push_back(e);
            return true;
        });
    }
    void TearDown() override {
        Runtime::get().remove_listener(m_listener);
        if (m_had_tz)
            setenv("TZ", m_saved_tz.c_str(), 1);
        else
            unsetenv("TZ");
        // The zone rules are read again, or later tests in the same process would go on with
        // Berlin time although the variable was restored.
        tzset();
        DeviceFixture::TearDown();
    }

    // The app goes away and starts again over the same documents folder; the
    // clock runs on while it is closed.
    std::unique_ptr<LocalNotifications> restart(std::unique_ptr<LocalNotifications> old,
                                                double closed_ms = 0) {
        // The old service is destroyed before the clock moves. Otherwise it would still be running
        // during the closed time and would deliver what falls due then, and two services could be
        // working on one plan file.
        old.reset();
        Runtime::get().advance(closed_ms);
        return std::make_unique<LocalNotifications>(docs().string());
    }

    // The defaults give a full notification with badge 0, a sound and custom data, so a test names
    // only what it is about.
    static NotificationOptions opts(const std::string& alert, int badge = 0,
                                    const std::string& sound = "alert_45.mp3") {
        NotificationOptions o;
        o.alert = alert;
        o.badge = badge;
        o.sound = sound;
        o.custom = {{"msg", "Pelun-Message"}};
        return o;
    }

    // Reduces a list to its alert texts in list order, so one comparison checks the members and
    // their order together.
    static std::vector<std::string> alerts(const std::vector<Notification>& list) {
        std::vector<std::string> out;
        for (const auto& n : list)
            out.push_back(n.options.alert);
        return out;
    }

    std::vector<Event> events;

  private:
    ListenerId m_listener = 0;
    // These two are written in SetUp and read in TearDown: an unset TZ is unset again, and an
    // empty one is set back as empty.
    std::string m_saved_tz;
    bool m_had_tz = false;
};

TEST_F(NotificationsTest, PlannedInOrderOfTheirTimes) {
    auto service = std::make_unique<LocalNotifications>(docs().string());
    std::string a = service->schedule_in(3600, opts("in an hour"));
    std::string b = service->schedule_in(60, opts("in a minute"));
    std::string c = service->schedule_in(86400, opts("tomorrow"));
    // This one has the same delay as `b` and checks the tie: of two notifications due at one
    // moment, the one planned first is listed first.
    std::string d = service->schedule_in(60, opts("also in a minute"));
    EXPECT_FALSE(a.empty());
    EXPECT_NE(a, b);
    EXPECT_EQ(alerts(service->scheduled()),
              (std::vector<std::string>{"in a minute", "also in a minute", "in an hour", "tomorrow"}));
    // `due` is an absolute time in seconds since the epoch, not the delay: planned 60 s ahead, it
    // is the start of the clock plus 60.
    EXPECT_DOUBLE_EQ(service->scheduled()[0].due, k_start_epoch + 60);
    EXPECT_TRUE(service->saved());
    EXPECT_TRUE(fs::exists(docs() / k_notifications_file));

    EXPECT_TRUE(service->cancel(a));
    EXPECT_FALSE(service->cancel(a)) << "cancelled already";
    EXPECT_FALSE(service->cancel("no such id"));
    EXPECT_EQ(alerts(service->scheduled()),
              (std::vector<std::string>{"in a minute", "also in a minute", "tomorrow"}));
    // A delay that is not a number gives an empty id and adds nothing, so the count below stays at
    // the three left after the cancellation.
    EXPECT_TRUE(service->schedule_in(std::nan(""), opts("never")).empty());
    EXPECT_EQ(service->scheduled().size(), 3u);
}

TEST_F(NotificationsTest, APlanSurvivesARestart) {
    auto service = std::make_unique<LocalNotifications>(docs().string());
    // Only the badge is set, so the round trip through the file also covers a notification whose
    // other options keep their defaults.
    NotificationOptions badge_only;
    badge_only.badge = 12;
    service->schedule_in(7200, opts("period in 3 days", 0, "silence.mp3"));
    service->schedule_in(1800, badge_only);
    std::string gone = service->schedule_in(600, opts("cancelled before the restart"));
    // The badge of -1 checks that a negative number comes back from the file unchanged. This one
    // is due at 3600 s, so it is listed between those at 1800 s and 7200 s.
    service->schedule_in(3600, opts("Pelun is waiting for you.", -1));
    ASSERT_TRUE(service->cancel(gone));
    // A copy of the list, because the service that owns the original is destroyed by the restart
    // below.
    auto before = service->scheduled();

    service = restart(std::move(service));
    const auto& after = service->scheduled();
    // The loop indexes both lists with one counter, so unequal sizes have to end the test here.
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(after[i].id, before[i].id);
        EXPECT_DOUBLE_EQ(after[i].due, before[i].due);
        EXPECT_EQ(after[i].options.alert, before[i].options.alert);
        EXPECT_EQ(after[i].options.badge, before[i].options.badge);
        EXPECT_EQ(after[i].options.sound, before[i].options.sound);
        EXPECT_EQ(after[i].options.custom, before[i].options.custom);
    }
    EXPECT_EQ(alerts(after), (std::vector<std::string>{"", "Pelun is waiting for you.", "period in 3 days"}));

    // New ids after the restart never repeat old ones.
    std::string fresh = service->schedule_in(10, opts("new"));
    // The comparison uses the copy made before the restart, since `after` refers to the list
    // inside the service and has just been changed by the new plan.
    for (const auto& n : before)
        EXPECT_NE(fresh, n.id);

    // Cancelling everything is kept as well.
    service->cancel_all();
    service = restart(std::move(service));
    EXPECT_TRUE(service->scheduled().empty());
}

TEST_F(NotificationsTest, DeliveredOnTheVirtualClock) {
    auto service = std::make_unique<LocalNotifications>(docs().string());
    service->schedule_in(5, opts("first", 3));
    service->schedule_in(90, opts("second"));
    // The clock stands at 4.9 s, 100 ms before the first is due; the next step takes it to 5.1 s,
    // just past it. Together they show that delivery is neither early nor missed.
    advance(4900);
    EXPECT_TRUE(events.empty());
    advance(200);
    ASSERT_EQ(events.size(), 1u);
    // A reference into the vector, good only until another event is stored, so everything about
    // the first event is checked before the next delivery.
    const Event& e = events[0];
    EXPECT_EQ(e.name, "notification");
    EXPECT_EQ(e.text("type"), "local");
    EXPECT_EQ(e.text("alert"), "first");
    EXPECT_EQ(e.number("badge"), 3);
    EXPECT_EQ(e.text("sound"), "alert_45.mp3");
    EXPECT_EQ(e.data["custom"], Json({{"msg", "Pelun-Message"}}));
    EXPECT_EQ(e.text("applicationState"), "active");
    EXPECT_EQ(service->badge(), 3);
    EXPECT_EQ(alerts(service->scheduled()), std::vector<std::string>{"second"});
    EXPECT_EQ(alerts(service->delivered()), std::vector<std::string>{"first"});

    // A notification planned for now goes out on the next loop turn.
    service->schedule_in(0, opts("now"));
    // Still one event: planning with delay 0 does not call the listeners from inside schedule_in,
    // it needs the clock to move.
    EXPECT_EQ(events.size(), 1u);
    advance(20);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].text("alert"), "now");
    // The service's badge follows the notification delivered last: 3 after the first, and 0 now
    // because this one carries badge 0.
    EXPECT_EQ(service->badge(), 0);

    // Some 5.1 s have passed, so 90 more seconds take the clock beyond the second one's due time
    // of 90 s.
    advance(90000);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[2].text("alert"), "second");
    EXPECT_TRUE(service->scheduled().empty());

    // The delivered list is kept too.
    service = restart(std::move(service));
    EXPECT_EQ(alerts(service->delivered()), (std::vector<std::string>{"first", "now", "second"}));
}

TEST_F(NotificationsTest, ThoseDueWhileClosedAreListedWithoutEvents) {
    auto service = std::make_unique<LocalNotifications>(docs().string());
    service->schedule_in(60, opts("while closed", 4));
    service->schedule_in(7200, opts("after the restart"));
    // The app is closed for 120 s: the notification due at 60 s falls inside that time, the one
    // due at 7200 s does not.
    service = restart(std::move(service), 120000);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(alerts(service->delivered()), std::vector<std::string>{"while closed"});
    // The badge is taken over for a notification that fell due while closed, although no listener
    // hears of it.
    EXPECT_EQ(service->badge(), 4);
    EXPECT_EQ(alerts(service->scheduled()), std::vector<std::string>{"after the restart"});
    advance(7200 * 1000);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].text("alert"), "after the restart");
}

TEST_F(NotificationsTest, AtALocalTimeAcrossTheChangeToSummerTime) {
    // The clock starts on 30 March 2024 at 13:00 in Berlin; the clocks go
    // forward in the night to 31 March.
    auto service = std::make_unique<LocalNotifications>(docs().string());
    // Minute and second are left at their defaults, which the formatted time below shows to be 0
    // for the minute.
    LocalTime seven;
    seven.year = 2024;
    seven.month = 3;
    seven.day = 31;
    seven.hour = 7;
    std::string id = service->schedule_at(seven, opts("pill"));
    ASSERT_FALSE(id.empty());
    // 07:00 summer time is 05:00 UTC: 17 hours after 12:00 UTC the day before.
    EXPECT_DOUBLE_EQ(service->scheduled()[0].due, k_start_epoch + 17 * 3600);
    // Formatting goes back from the epoch value to local time with the offset valid on that day.
    // With the winter offset of the start, 07:00 would have been 18 hours ahead instead of 17.
    EXPECT_EQ(format_time("%Y-%m-%d %H:%M", service->scheduled()[0].due), "2024-03-31 07:00");

    // A local time already past goes out at once.
    LocalTime past = seven;
    // 07:00 on 29 March lies more than a day before the clock's start. The pill planned above is
    // still hours away, so the one event counted below is the late one.
    past.day = 29;
    service->schedule_at(past, opts("late"));
    advance(20);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].text("alert"), "late");
}

TEST_F(NotificationsTest, ATapBecomesTheLaunchArgumentsOfTheNextStart) {
    auto service = std::make_unique<LocalNotifications>(docs().string());
    NotificationOptions o = opts("Take your pill");
    o.custom = {{"msg", "Pelun-Message"}, {"notificationType", "pill"}};
    service->schedule_in(30, o);
    service = restart(std::move(service), 60000);
    ASSERT_EQ(service->delivered().size(), 1u);
    // Being delivered is not enough: without a tap there are no launch arguments.
    EXPECT_TRUE(service->take_launch_arguments().empty());
    // The id is copied because the tap takes the entry it comes from out of the delivered list.
    std::string id = service->delivered()[0].id;
    EXPECT_FALSE(service->tap("nothing"));
    ASSERT_TRUE(service->tap(id));
    EXPECT_TRUE(service->delivered().empty());

    // The tap was made on the old service and is read by a new one, so the arguments must have
    // gone through the plan file.
    service = restart(std::move(service));
    Json args = service->take_launch_arguments();
    ASSERT_TRUE(args.contains("notification"));
    EXPECT_EQ(args["notification"]["alert"], "Take your pill");
    EXPECT_EQ(args["notification"]["custom"]["notificationType"], "pill");
    EXPECT_EQ(args["notification"]["applicationState"], "inactive");
    EXPECT_TRUE(service->take_launch_arguments().empty()) << "handed out once";
    // Taking the arguments must be recorded in the file as well, or this restart would hand the
    // same tap to the app again.
    service = restart(std::move(service));
    EXPECT_TRUE(service->take_launch_arguments().empty());
}

TEST_F(NotificationsTest, ADamagedPlanIsSetAsideAndTheAppGoesOn) {
    struct Case {
        const char* name;
        std::string text;
        // How many entries of the damaged text can still be used. In the third case one of four
        // has an id and a due time of the right kind; its time is an hour after the clock's start,
        // so it counts as planned and not as delivered.
        std::size_t kept;
    };
    const Case cases[] = {
        {"not JSON", "{\"scheduled\": [", 0},
        {"not an object", "[1, 2, 3]", 0},
        {"damaged entries", R"({"scheduled": [{"id": "7", "due": 1711803600, "alert": "ok"}, {"id": 5}, 3,
                                {"due": "soon"}], "next_id": "x"})",
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The copy set aside by the case before is removed, so the comparison below cannot succeed
        // with a leftover.
        fs::remove(docs() / (std::string(k_notifications_file) + ".damaged"));
        // The stream is a temporary that ends with this statement, so the text is flushed and the
        // file closed before the service reads it.
        std::ofstream(docs() / k_notifications_file) << c.text;
        auto service = std::make_unique<LocalNotifications>(docs().string());
        EXPECT_EQ(service->scheduled().size(), c.kept);
        if (c.kept == 0) {
            EXPECT_EQ(slurp(docs() / (std::string(k_notifications_file) + ".damaged")), c.text);
        }
        std::string id = service->schedule_in(10, opts("after the damage"));
        EXPECT_FALSE(id.empty());
        if (c.kept) {
            // The file's next_id is not a number, so the next id has to come from the entries: the
            // highest kept is 7, which gives 8.
            EXPECT_EQ(id, "8") << "ids continue after those in the file";
        }
        service = restart(std::move(service));
        // The service has replaced the damaged file with a readable one: the second start finds
        // the kept entries and the one just planned, 1 or 2 in all.
        EXPECT_EQ(service->scheduled().size(), c.kept + 1);
    }
}

TEST_F(NotificationsTest, AnUnwritablePlanIsReportedAndStillDelivered) {
    // The plan's folder is a file system that takes no new files.
    auto service = std::make_unique<LocalNotifications>("/proc");
    service->schedule_in(1, opts("kept in memory only"));
    // A failed write is told through saved(), not by refusing the plan: the notification stays in
    // memory and is delivered 1 s later.
    EXPECT_FALSE(service->saved());
    advance(1100);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].text("alert"), "kept in memory only");
}

TEST_F(NotificationsTest, TheServiceOfTheDocumentsFolderAndTheDriver) {
    notifications().schedule_in(3600, opts("in an hour", 2));
    notifications().schedule_in(60, opts("in a minute"));
    // The numbers at the front follow the due times and the ids follow the order of planning, so
    // the notification planned second stands first with id 2.
    EXPECT_EQ(notifications().describe(),
              "2 planned:\n"
              "1. 2024-03-30 13:01:00 \"in a minute\" badge 0 sound \"alert_45.mp3\" "
              "custom {\"msg\":\"Pelun-Message\"} (id 2)\n"
              "2. 2024-03-30 14:00:00 \"in an hour\" badge 2 sound \"alert_45.mp3\" "
              "custom {\"msg\":\"Pelun-Message\"} (id 1)");

    // The service survives a loss of the runtime's timers (a reset of the
    // runtime) and delivers all the same.
    Runtime::get().reset(std::make_unique<VirtualClock>(k_start_epoch));
    // The reset took the fixture's listener away, so one is added anew; if both were there, the
    // single delivery below would be counted twice.
    Runtime::get().add_listener("notification", [this](const Event& e) {
        events.push_back(e);
        return true;
    });
    // Called for its effect, since the result is dropped: the shared service is reached after the
    // reset and before the clock moves on.
    notifications();
    advance(61000);
    ASSERT_EQ(events.size(), 1u);

    install_device_services();
    // The script waits an hour in milliseconds. With the 61 s already gone the clock stands at
    // 3661 s, past the second notification at 3600 s, so nothing is left planned when the list is
    // printed.
    std::istringstream in("wait 3600000\nprint notifications\n");
    std::vector<ScriptCommand> commands;
    std::string error;
    ASSERT_TRUE(parse_script(in, "n.pls", commands, error)) << error;
    // Google Test allows one capture per stream at a time, so each capture has to be ended by its
    // Get call before another starts.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    int status = run_script(commands, "n.pls");
    std::string out = testing::internal::GetCapturedStdout();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 0) << err;
    EXPECT_NE(out.find("no notifications planned\n2 delivered:\n1. 2024-03-30 13:01:00 \"in a minute\""),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("2. 2024-03-30 14:00:00 \"in an hour\""), std::string::npos) << out;
    // The commands are registered for the whole process, so they are taken out again for the tests
    // that follow.
    for (const char* name : {"location", "photo", "print notifications"})
        unregister_driver_command(name);
}

TEST_F(NotificationsTest, DriverLocationAndPhotoCommands) {
    install_device_services();
    use_profile("android");
    write_settings({{"grantedPermissions", {"Location"}}});
    std::vector<Event> fixes;
    ListenerId id = add_location_listener([&](const Event& e) {
        fixes.push_back(e);
        return true;
    });
    std::optional<Event> photo;
    // The picker has to be open before the script runs, because the photo command answers a
    // waiting picker.
    ASSERT_TRUE(show_photo_picker(PhotoSource::library, [&](const Event& e) {
        photo = e;
        return true;
    }));
    // The folder is a string literal from the build, joined to its neighbours when compiling; the
    // escaped quotes keep the path one argument in the script.
    std::string script = "location 52.5 13.4\nphoto \"" PELUN_RESOURCE_DIR "/test/quad.jpg\"\n"
                         "location denied\n";
    std::istringstream in(script);
    std::vector<ScriptCommand> commands;
    std::string error;
    ASSERT_TRUE(parse_script(in, "d.pls", commands, error)) << error;
    testing::internal::CaptureStderr();
    int status = run_script(commands, "d.pls");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 0) << err;
    // Both location commands reach the listener: the first as a position, the refusal as an event
    // with an error code and not as silence.
    ASSERT_EQ(fixes.size(), 2u);
    EXPECT_DOUBLE_EQ(fixes[0].number("latitude"), 52.5);
    EXPECT_DOUBLE_EQ(fixes[0].number("longitude"), 13.4);
    EXPECT_EQ(fixes[1].number("errorCode"), 1);
    ASSERT_TRUE(photo.has_value());
    EXPECT_EQ(photo->data["completed"], true);

    // A photo with no picker open fails the script with a message.
    std::istringstream in2("photo cancel\n");
    ASSERT_TRUE(parse_script(in2, "e.pls", commands, error)) << error;
    testing::internal::CaptureStderr();
    status = run_script(commands, "e.pls");
    err = testing::internal::GetCapturedStderr();
    // The script was parsed without complaint, so this failure arises when the command runs and
    // finds no picker waiting.
    EXPECT_EQ(status, 1);
    EXPECT_NE(err.find("no photo picker or camera is open"), std::string::npos) << err;
    // The listener writes into the local vector `fixes`, so it is removed before that vector goes
    // out of scope.
    remove_location_listener(id);
    for (const char* name : {"location", "photo", "print notifications"})
        unregister_driver_command(name);
}

TEST_F(NotificationsTest, AnActionButtonHandsTheAppItsOwnExtras) {
    // On Android a tap on an action button of a notification launches the
    // app with an intent whose extras are the notification's custom data and
    // the button's index, beside the notification itself; the plain tap and
    // the other platforms carry the notification alone.
    struct Case {
        const char* label;
        const char* profile;
        // The index of the button tapped, with 0 for a tap on the notification itself.
        int action;
        bool intent;
    };
    const Case cases[] = {{"Android, the first button", "android", 1, true},
                          {"Android, the plain tap", "android", 0, false},
                          {"iPhone, a button", "iphone", 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        use_profile(c.profile);
        std::error_code ec;
        // Each case starts without a plan file, so the single delivered entry counted below is its
        // own. The form with an error code does not throw when the removal fails.
        fs::remove(docs() / k_notifications_file, ec);
        auto service = std::make_unique<LocalNotifications>(docs().string());
        NotificationOptions o = opts("Time to take your pill!");
        o.custom = {{"notificationType", "pill"}, {"sender", "derir"}};
        service->schedule_in(0, o);
        advance(10);
        ASSERT_EQ(service->delivered().size(), 1u);
        ASSERT_TRUE(service->tap(service->delivered()[0].id, c.action));
        service = restart(std::move(service));
        Json args = service->take_launch_arguments();
        EXPECT_EQ(args["notification"]["custom"]["notificationType"], "pill");
        EXPECT_EQ(args.contains("androidIntent"), c.intent);
        if (c.intent) {
            EXPECT_EQ(args["androidIntent"]["extras"]["notificationType"], "pill");
            // The extras hold the custom data and the button's index side by side, here
            // notificationType "pill" and clickIndex 1.
            EXPECT_EQ(args["androidIntent"]["extras"]["clickIndex"], c.action);
        }
    }
}

TEST_F(NotificationsTest, DriverTapsADeliveredNotification) {
    install_device_services();
    NotificationOptions o = opts("first");
    notifications().schedule_in(0, o);
    o.alert = "second";
    o.custom = {{"notificationType", "pill"}};
    // Both fall due at the same moment and keep their planning order, so the script's number 1
    // means "first" and number 2 means "second".
    notifications().schedule_in(0, o);
    advance(10);
    ASSERT_EQ(notifications().delivered().size(), 2u);
    struct Case {
        const char* script;
        int status;
        const char* message;
    };
    // The order matters: the refused tap on number 3 leaves both notifications in place, and the
    // good tap then removes number 2.
    const Case cases[] = {
        {"tap notification 3\n", 1, "no delivered notification 3 (2 delivered)"},
        {"tap notification 2 action 1\n", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        std::istringstream in(c.script);
        std::vector<ScriptCommand> commands;
        std::string error;
        ASSERT_TRUE(parse_script(in, "t.pls", commands, error)) << error;
        testing::internal::CaptureStderr();
        EXPECT_EQ(run_script(commands, "t.pls"), c.status);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
    }
    ASSERT_EQ(notifications().delivered().size(), 1u);
    EXPECT_EQ(notifications().delivered()[0].options.alert, "first");
    // The arguments of a tap are available from the running service too, without a restart in
    // between.
    Json args = notifications().take_launch_arguments();
    EXPECT_EQ(args["notification"]["alert"], "second");
    EXPECT_EQ(args["androidIntent"]["extras"]["clickIndex"], 1);
    // A malformed tap is refused before anything runs.
    for (const char* bad : {"tap notification\n", "tap notification x\n", "tap notification 1 action\n",
                            "tap notification 1 button 2\n"}) {
        SCOPED_TRACE(bad);
        std::istringstream in(bad);
        std::vector<ScriptCommand> commands;
        std::string error;
        // The mistake is found while parsing, so no command of such a script is run.
        EXPECT_FALSE(parse_script(in, "b.pls", commands, error));
    }
    for (const char* name : {"location", "photo", "print notifications", "tap notification"})
        unregister_driver_command(name);
}

} // namespace
