/*
 * The start of the headless app, in this process: driver scripts run on a
 * fresh documents folder and on prepared ones, on every device profile, and
 * reach each branch of the first-screen choice. Placeholder screens stand in
 * for the lock screen, the welcome screen and the month calendar. After a
 * run the test reads the run-time state, the crash reporter's breadcrumbs
 * and the database the run left behind.
 */
#include "app/director.h"
#include "app/scene.h"
#include "app/services.h"
#include "app/startup.h"
#include "app/state.h"
#include "core/dates.h"
#include "core/db.h"
#include "core/reset.h"
#include "core/services.h"
#include "core/shell_link.h"
#include "core/state.h"
#include "l10n/languages.h"
#include "platform/backends/launch.h"
#include "platform/device/files.h"
#include "platform/device/notifications.h"
#include "platform/display/display.h"
#include "platform/native/native.h"
#include "platform/net/http.h"
#include "platform/runtime/runtime.h"
#include "platform/sdk/analytics.h"
#include "platform/sdk/crash_reporters.h"
#include "root/root.h"
#include "support/app_run.h"
#include "support/core_fixture.h"
#include "support/fake_server.h"
#include "support/shell_stub.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

namespace shelltest {
namespace {

using namespace platform;
namespace fs = std::filesystem;

// SetUp registers a placeholder under each name and TearDown unregisters from the same list, so
// none stays behind for tests that run later in the process.
const std::vector<std::string> k_first_screens = {"pelun", "pelun-welcome", "pelun-getpassword"};

// Records the events of an analytics manager.
class EventRecorder : public core::EventLogger {
  public:
    void logEvent(const std::string& name, const nlohmann::json& params) override {
        // Name and parameters are copied, so a test can still read them when the run is over. The
        // order of the vector is the order of the calls.
        events.emplace_back(name, params);
    }
    std::vector<std::pair<std::string, nlohmann::json>> events;
};

// Each test drives whole runs: optionally fill a database with prepare(), call launch() with a
// script, then read what the run left in memory and in m_docs. Several launches in one test share
// m_docs, which is how a later start is played; fresh_docs() gives the next case an empty folder.
// Between runs the app is reset first, because the reads after a run need its state and its open
// database.
class StartupTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The zone is set before anything else because "--now 2026-01-15 10:00" is local time: in
        // Berlin that is 09:00 UTC, or 1768467600, the number the time tests compare with.
        m_zone = std::make_unique<testsupport::ScopedTimeZone>("Europe/Berlin");
        m_root = std::make_unique<testsupport::TempFolder>();
        m_docs = m_root->path() + "/docs";
        fs::create_directories(m_docs);
        // In this fixture a core reset is followed by installing the link stub again, so the core
        // starts a run with the stub in place. Keep the two calls together when adding another
        // reset.
        core::reset_for_tests();
        testsupport::shell_link_stub().install();
        core::globals().log = [](const std::string&) {};
        testsupport::shell_stub().install();
        // Replaces the automatic restore by a counter, so a case can tell whether the start-up
        // asked for a restore and how often, with no backup being loaded.
        testsupport::shell_stub().on.loadautobackup = [this] {
            ++m_restores;
            testsupport::ShellStub::restore_nothing();
        };
        // The core keeps a plain pointer to a member of this fixture. TearDown sets it back to
        // null before the fixture is destroyed, or later tests would log into freed memory.
        core::services().amplitudeManager = &m_amplitude;
        app::register_placeholders(k_first_screens);
    }

    void TearDown() override {
        // The app goes first, while the screens, the database and the folder it uses still exist.
        // The temporary folder is deleted after the core reset has closed the database in it, and
        // the time zone is given back last.
        app::reset_app();
        testsupport::shell_stub().install();
        core::services().amplitudeManager = nullptr;
        for (const auto& name : k_first_screens)
            app::unregister_module(name);
        Display::reset();
        native::reset();
        platform::reset_notifications();
        core::reset_for_tests();
        testsupport::shell_link_stub().install();
        // The runs start at the fixed time given with --now; tests that follow in this process
        // need the real clock again.
        testsupport::use_real_clock();
        m_root.reset();
        m_zone.reset();
    }

    // Empties the documents folder; the last run's database is closed first.
    void fresh_docs() {
        app::reset_app();
        core::reset_for_tests();
        testsupport::shell_link_stub().install();
        platform::reset_notifications();
        fs::remove_all(m_docs);
        fs::create_directories(m_docs);
    }

    // Writes to the database of the documents folder before the run.
    void prepare(const std::function<void()>& fill) {
        // The resource folder stays as it is. The temporary folder lies beside m_docs, not inside
        // it, so a test that lists the documents folder does not meet it.
        set_folders(folders().resource, m_docs, m_docs + "-tmp");
        EXPECT_TRUE(core::newdb());
        // The fill functions run without the app's start-up, so the active user is read from the
        // new database here, before they write.
        core::prefs().actuserid = core::db_getactualuserid();
        fill();
        // Drops what the core holds in memory. What reaches the next launch is the database file
        // alone, as after a real restart.
        core::reset_for_tests();
        testsupport::shell_link_stub().install();
    }

    // Runs the headless app with the script; returns the exit status.
    int launch(const std::string& script, const std::string& device_name = "android",
               std::vector<std::string> more = {}, const std::function<void()>& after_install = {}) {
        // The script lies outside m_docs: fresh_docs() does not delete it and the app does not
        // find it among its documents.
        const std::string file = m_root->path() + "/script.pls";
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before the app reads it.
        std::ofstream(file) << script;
        // Breadcrumbs, reporter starts and the request log are cleared before the run and not
        // after it, so the test can read them once launch() returns. The events in m_amplitude are
        // not cleared here; they add up over the launches of one test.
        sdk::reset_crash_reporters();
        sdk::reset_analytics();
        platform::reset_notifications();
        network::clear_request_log();
        root::install();
        // The core library words its notices in the active language, and the
        // start-up chooses that language, as the composition root links them
        // in the program.
        testsupport::shell_link_stub().on.language_text = [](std::string_view key) { return l10n::lg(key); };
        testsupport::shell_link_stub().use_device_language();
        testsupport::shell_stub().on.setlg_en = [] { l10n::setlg_en(); };
        testsupport::shell_stub().on.setlocallanguage = [] { l10n::setlocallanguage(); };
        // The calendar that the start-up ends on opens with none of the
        // other subsystems' pop-ups.
        testsupport::opening_popups_stub().install();
        // Runs after root::install and the stubs, right before the app starts. A change made
        // earlier, such as unregistering a screen, would be undone by the install.
        if (after_install)
            after_install();
        // The clock begins at the same minute in each launch, so waits in a script count from
        // 10:00 on, also for a second start on the same folder. The server address keeps the app's
        // requests on the fake server.
        std::vector<std::string> args = {
            "pelun",     "--headless", "--script",         file,       "--docs",           m_docs, "--device",
            device_name, "--now",      "2026-01-15 10:00", "--server", m_server.base_url()};
        // Extra options must be added before argv is built. The pointers refer to the characters
        // inside the strings of args, and growing the vector afterwards could move them.
        args.insert(args.end(), more.begin(), more.end());
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        return platform::launch(static_cast<int>(argv.size()), argv.data());
    }

    static std::vector<std::string> breadcrumbs() { return sdk::bugsnag().breadcrumbs(); }
    static bool has_breadcrumb(const std::string& text) {
        auto b = breadcrumbs();
        // Looks for the exact text anywhere in the trail; order and repeats are not checked.
        // BreadcrumbsMarkEveryStage compares the whole sequence.
        return std::find(b.begin(), b.end(), text) != b.end();
    }
    static std::string pref(const std::string& user, const std::string& key) {
        return core::db_getvaluepref(user, key, "<none>");
    }

    // Held by pointers so that SetUp and TearDown decide when the zone and the folder begin and
    // end, instead of the order of the members.
    std::unique_ptr<testsupport::ScopedTimeZone> m_zone;
    std::unique_ptr<testsupport::TempFolder> m_root;
    std::string m_docs;
    testsupport::FakeServer m_server;
    EventRecorder m_amplitude;
    // Counts the calls of the replaced restore since SetUp; a test with several cases sets it to 0
    // before each.
    int m_restores = 0;
};

TEST_F(StartupTest, EachBranchOfTheFirstScreenChoice) {
    // The breadcrumbs tell which way the start-up took even where two ways end on the same screen:
    // "main GTFS BU1" and "main GTFS BU2" both occur on the way to the calendar and to the welcome
    // screen.
    struct Case {
        const char* label;
        std::function<void()> fill; // nothing: a fresh documents folder
        std::string script;
        std::vector<std::string> crumbs;
        std::vector<std::string> no_crumbs;
        int restores;
        std::string changed; // "!ac!" after the run
        std::string theme;   // the active user's "!th!"
    };
    // The splash lasts 3000 ms. The script still expects "main" at 2999, and the "wait 1" that
    // most cases append lands on the moment of the choice. The later wait of 150 ms lets delayed
    // steps run, to show that the screen stays.
    const std::string plain = "expect scene main\nwait 2999\nexpect scene main\n";
    const std::vector<Case> cases = {
        {"a first start shows the welcome screen in the modern theme",
         nullptr,
         plain + "wait 1\nexpect scene pelun-welcome\nwait 150\nexpect scene pelun-welcome\n",
         {"main GTFS4", "main GTFS BU2", "main GTFS5", "main GTFS6"},
         {"main GTFS SP1", "main GTFS BU1"},
         0,
         "0",
         "50"},
        {"a later start shows the calendar",
         [] { EXPECT_TRUE(core::db_insertpref(0, "!fs!", "0")); },
         plain + "wait 1\nexpect scene pelun\nwait 150\nexpect scene pelun\n",
         {"main GTFS4", "main GTFS BU2"},
         {"main GTFS5", "main GTFS SP1"},
         0,
         "<none>",
         "<none>"},
        {"a passcode shows the lock screen, also on a first start",
         [] { EXPECT_TRUE(core::db_insertpref(0, "!pw!", "1234")); },
         plain + "wait 1\nexpect scene pelun-getpassword\nwait 150\nexpect scene pelun-getpassword\n",
         {"main GTFS SP1"},
         {"main GTFS4", "main GTFS5"},
         0,
         "<none>",
         "<none>"},
        {"passcode and automatic restore with an unconfirmed upload: no download, lock screen 10 ms later",
         [] {
             // Differs from the next case by "!abs!" alone. With it the restore is not called,
             // "!ac!" becomes "1", and the lock screen comes at 3010 ms instead of 3000, so "main"
             // is still expected at the first check.
             EXPECT_TRUE(core::db_insertpref(0, "!pw!", "1234"));
             EXPECT_TRUE(core::db_insertpref(0, "!aub_m!", "1"));
             EXPECT_TRUE(core::db_insertpref(0, "!aus!", "1"));
             EXPECT_TRUE(core::db_insertpref(0, "!abs!", "1"));
         },
         plain + "wait 1\nexpect scene main\nwait 10\nexpect scene pelun-getpassword\nwait 150\n"
                 "expect scene pelun-getpassword\n",
         {"main GTFS SP1"},
         {"main GTFS4"},
         0,
         "1",
         "<none>"},
        {"passcode and automatic restore: the restore ends on the lock screen",
         [] {
             // Without "!abs!" the restore is called once and "!ac!" is never written. The script
             // looks 200 ms after 2999, so it checks where the restore ends and not exactly when.
             EXPECT_TRUE(core::db_insertpref(0, "!pw!", "1234"));
             EXPECT_TRUE(core::db_insertpref(0, "!aub_m!", "1"));
             EXPECT_TRUE(core::db_insertpref(0, "!aus!", "1"));
         },
         plain + "wait 200\nexpect scene pelun-getpassword\n",
         {"main GTFS SP1"},
         {"main GTFS4"},
         1,
         "<none>",
         "<none>"},
        {"automatic restore on a later start ends on the calendar",
         [] {
             // With "!fs!" at "0" and both restore preferences set, "main" is still the scene at
             // 3000 ms, since the restore comes before the calendar. "main GTFS BU1" marks this
             // way, where a start without restore leaves "main GTFS BU2".
             EXPECT_TRUE(core::db_insertpref(0, "!fs!", "0"));
             EXPECT_TRUE(core::db_insertpref(0, "!aub_m!", "1"));
             EXPECT_TRUE(core::db_insertpref(0, "!aus!", "1"));
         },
         plain + "wait 1\nexpect scene main\nwait 200\nexpect scene pelun\n",
         {"main GTFS4", "main GTFS BU1"},
         {"main GTFS BU2", "main GTFS SP1"},
         1,
         "<none>",
         "<none>"},
        {"automatic restore with an unconfirmed upload on a first start: the welcome screen",
         [] {
             // No "!fs!" is stored, so this counts as a first start. The trail shows the restore
             // way, "main GTFS BU1", yet nothing is restored and the welcome screen comes at 3000
             // ms with no extra delay, unlike the lock screen in the passcode case.
             EXPECT_TRUE(core::db_insertpref(0, "!aub_m!", "1"));
             EXPECT_TRUE(core::db_insertpref(0, "!aus!", "1"));
             EXPECT_TRUE(core::db_insertpref(0, "!abs!", "1"));
         },
         plain + "wait 1\nexpect scene pelun-welcome\nwait 150\n",
         {"main GTFS BU1", "main GTFS5"},
         {"main GTFS BU2"},
         0,
         // The first-start defaults come 10 ms later and clear the mark again.
         "0",
         "50"},
        {"automatic sync alone restores nothing",
         [] {
             // "!aus!" without "!aub_m!" is not enough for a restore: the calendar comes at 3000
             // ms, as on a plain later start.
             EXPECT_TRUE(core::db_insertpref(0, "!fs!", "0"));
             EXPECT_TRUE(core::db_insertpref(0, "!aus!", "1"));
         },
         plain + "wait 1\nexpect scene pelun\n",
         {"main GTFS BU2"},
         {"main GTFS BU1"},
         0,
         "<none>",
         "<none>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Must come before prepare(): it empties the folder that the fill writes to. Without it
        // the preferences of the case before would decide this one.
        fresh_docs();
        m_restores = 0;
        if (c.fill)
            prepare(c.fill);
        // The status is 0 when the script's own expectations held. On a failure the test stops, as
        // the checks below would read a run that went wrong.
        ASSERT_EQ(launch(c.script), 0);
        for (const auto& crumb : c.crumbs)
            EXPECT_TRUE(has_breadcrumb(crumb)) << crumb;
        for (const auto& crumb : c.no_crumbs)
            EXPECT_FALSE(has_breadcrumb(crumb)) << crumb;
        EXPECT_EQ(m_restores, c.restores);
        // These reads use the database the run left open, so the reset at the end of the loop has
        // to stay behind them. "!ac!" is stored for user 0, the theme for the active user 1.
        EXPECT_EQ(pref("0", "!ac!"), c.changed);
        EXPECT_EQ(pref("1", "!th!"), c.theme);
        EXPECT_TRUE(native::alerts().empty());
        app::reset_app();
    }
}

TEST_F(StartupTest, TheWelcomeScreenIsBuiltBeforeTheFirstStartDefaultsAreWritten) {
    // 3005 ms lies between the welcome screen at 3000 and the defaults at 3010. The theme is
    // already stored then, because the screen needs it while it is built, but "!ws!" is not.
    ASSERT_EQ(launch("wait 3005\nexpect scene pelun-welcome\n"), 0);
    EXPECT_EQ(pref("1", "!ws!"), "<none>");
    EXPECT_EQ(pref("1", "!th!"), "50");
    app::reset_app();
    // Starts again on the same folder. The first run ended before the defaults, so this one still
    // has them to write, and 3011 ms is just past that step.
    ASSERT_EQ(launch("wait 3011\n"), 0);
    EXPECT_EQ(pref("1", "!ws!"), "1");
    // What matters here is that a value was written; which one is left open.
    EXPECT_NE(pref("0", "!lb!"), "<none>");
    EXPECT_NE(pref("0", "!ln!"), "<none>");
    EXPECT_EQ(pref("0", "!ac!"), "0");
}

TEST_F(StartupTest, ADamagedDiaryIsKeptAsideAndTheUserIsToldOnce) {
    const std::string damaged = "this is not a database, but it is all she has";
    // Plain text under the name of the database file: the app finds a file there, but SQLite
    // cannot read it as a database.
    std::ofstream(m_docs + "/pelun.db") << damaged;
    ASSERT_EQ(launch("wait 100\nexpect alert \"Pelun\"\n"), 0);
    bool kept = false;
    for (const auto& entry : fs::directory_iterator(m_docs)) {
        const std::string name = entry.path().filename().string();
        // rfind with start position 0 can match at the very beginning only, so this asks whether
        // the name starts with the prefix. The rest of the name is left open.
        if (name.rfind("pelun-damaged-", 0) == 0) {
            std::ifstream in(entry.path());
            // Stream buffer iterators read every character, blanks included; formatted reading
            // would skip them and the comparison with the original would fail.
            std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            kept = content == damaged;
        }
    }
    EXPECT_TRUE(kept) << "the unreadable file is kept byte for byte";
    ASSERT_FALSE(native::alerts().empty());
    const std::string message = native::alerts().front().message;
    EXPECT_EQ(
        message.rfind("Your diary file could not be read, so a new, empty diary was started. The old file "
                      "was kept as \"pelun-damaged-",
                      0),
        0u)
        << message;
    // The user is told the name of the kept file but not the folder it lies in.
    EXPECT_EQ(message.find(m_docs), std::string::npos) << message;
    app::reset_app();
    // Same folder, second start: the new database is readable now, so no alert titled "Pelun" may
    // come up. Alerts with another title would not fail the test.
    ASSERT_EQ(launch("wait 100\n"), 0);
    for (const auto& a : native::alerts())
        EXPECT_NE(a.title, "Pelun") << "told once only";
}

TEST_F(StartupTest, ADiaryThatCannotBeOpenedIsToldAtEveryStartInTheUsersLanguage) {
    // A folder where the diary file belongs: nothing can be stored. The
    // notice is in the phone's language and in plain words; the path and
    // SQLite's English text stay out of it.
    fs::create_directories(m_docs + "/pelun.db");
    struct Case {
        const char* language;
        const char* opening;
    };
    int start = 0;
    // English comes twice, around German. The third start shows that the notice is given again
    // although it was told before, and that the language follows each launch instead of staying
    // with the last one.
    for (const Case& c : {Case{"en", "Your diary could not be opened"},
                          Case{"de", "Dein Tagebuch konnte nicht geöffnet werden"},
                          Case{"en", "Your diary could not be opened"}}) {
        // The running number tells the two English starts apart in a failure report.
        SCOPED_TRACE(std::to_string(++start) + " " + c.language);
        app::reset_app();
        ASSERT_EQ(launch("wait 100\nexpect alert \"Pelun\"\n", "android", {"--lang", c.language}), 0);
        ASSERT_FALSE(native::alerts().empty());
        const std::string message = native::alerts().front().message;
        EXPECT_EQ(message.rfind(c.opening, 0), 0u) << message;
        EXPECT_EQ(message.find("pelun.db"), std::string::npos) << message;
        EXPECT_EQ(message.find(m_docs), std::string::npos) << message;
        EXPECT_EQ(message.find("unable to open"), std::string::npos) << message;
    }
}

TEST_F(StartupTest, ADiaryThatAnotherProgramHoldsIsToldAndIsNoFirstStart) {
    // A later start with a theme of its own. Were the locked diary taken for a missing one, the
    // first-start steps would store theme "50" over the "7" and set "!ws!"; the checks at the end
    // look for exactly these traces.
    prepare([] {
        EXPECT_TRUE(core::db_insertpref(0, "!fs!", "0"));
        EXPECT_TRUE(core::db_insertpref(1, "!th!", "7"));
        EXPECT_TRUE(core::db_insert("2026-01-05", "!sp!", ""));
    });
    // Another program holds the diary locked for as long as the app runs.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((m_docs + "/pelun.db").c_str(), &other), SQLITE_OK);
    // An exclusive transaction keeps the app's connection from writing, and in SQLite's rollback
    // journal modes from reading as well.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    // The status is kept and checked later. An ASSERT here would leave the test at once, with the
    // lock held and the second connection open.
    const int status = launch("wait 3100\nexpect alert \"Pelun\"\nexpect scene pelun\n");
    std::vector<std::string> messages;
    // The texts are copied before the app is reset, so the checks below do not depend on the
    // alerts still being there.
    for (const auto& a : native::alerts())
        messages.push_back(a.message);
    // The app and the core let go of the file before the lock is released. In the other order a
    // write that was still waiting could get through and change what the last checks read.
    app::reset_app();
    core::reset_for_tests();
    testsupport::shell_link_stub().install();
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(status, 0) << "no welcome screen, as if there were no diary";
    ASSERT_FALSE(messages.empty());
    EXPECT_NE(messages.front().find("in use by another program"), std::string::npos) << messages.front();
    EXPECT_EQ(messages.front().find("pelun.db"), std::string::npos) << messages.front();
    // Nothing of a first start was written once the lock was gone.
    const std::string db = m_docs + "/pelun.db";
    EXPECT_EQ(testsupport::stored_pref(db, "1", "!th!"), "7");
    EXPECT_EQ(testsupport::stored_pref(db, "1", "!ws!"), "");
    EXPECT_EQ(testsupport::stored_pref(db, "0", "!fs!"), "0");
}

TEST_F(StartupTest, AMissingScreenShowsTheErrorAlert) {
    // root::install registers the built screens at every launch; here the
    // lock screen is taken away after it, so a set passcode leads to the
    // missing module.
    prepare([] {
        EXPECT_TRUE(core::db_insertpref(0, "!fs!", "0"));
        EXPECT_TRUE(core::db_insertpref(0, "!pw!", "1234"));
    });
    // The change fails at 3000 ms, so at 3200 the scene is still "main" and the alert is up.
    // "alert 1" then answers it.
    ASSERT_EQ(launch("wait 3200\nexpect scene main\nexpect alert \"Director Class - ERROR\"\nalert 1\n",
                     "android", {}, [] { app::unregister_module("pelun-getpassword"); }),
              0);
    // The answered alert is gone and no second one came for the same failure.
    EXPECT_TRUE(native::alerts().empty());
    EXPECT_FALSE(has_breadcrumb("main unhandled error")) << "a failed change is told once, not raised";
}

TEST_F(StartupTest, BreadcrumbsMarkEveryStage) {
    // 3020 ms takes the run past the first screen at 3000 and the first-start defaults at 3010, so
    // the last stages are in the trail.
    ASSERT_EQ(launch("wait 3020\n"), 0);
    const std::vector<std::string> expected = {"main App Start",
                                               "main setup done, load analytics",
                                               "load GA",
                                               "load FA",
                                               "load FC",
                                               "load AM",
                                               "load IM1A",
                                               "main load Modules",
                                               "main load Mod2",
                                               "main load Mod3",
                                               "main load Mod4",
                                               "main load AID",
                                               "main load lARGS",
                                               "main load ADM",
                                               "main load logger",
                                               "main load PLXC",
                                               "main RUN",
                                               "main RUN2",
                                               "main RUN3",
                                               "main RUN4",
                                               "applicationStart event",
                                               "main CADS Start",
                                               "main GTFS",
                                               "main GTFS2",
                                               "main GTFS3",
                                               "main GTFS4",
                                               "main GTFS BU2",
                                               "main GTFS5",
                                               "main GTFS6"};
    // Compares texts, order and number at once: a stage that is added, lost, moved or marked twice
    // fails. "main GTFS5" and "main GTFS6" belong to a first start, which the empty folder gives.
    EXPECT_EQ(breadcrumbs(), expected);
    EXPECT_TRUE(sdk::crashlytics().started());
    // The second argument is the fallback, so a missing key shows up as empty text against "1"
    // instead of throwing.
    EXPECT_EQ(sdk::crashlytics().key_values().value("actUID", ""), "1");
    EXPECT_EQ(sdk::bugsnag().starts(), 2) << "once without a user, once with the active user";
    ASSERT_TRUE(sdk::bugsnag().user());
    EXPECT_EQ(sdk::bugsnag().user()->id, "1");
}

TEST_F(StartupTest, TheBackupAccountBecomesTheCrashReportersUser) {
    prepare([] { EXPECT_TRUE(core::db_insertpref(0, "!pelbem!", "me@example.org")); });
    // 10 ms is enough, since the user is handed to the reporters during setup, long before the
    // first screen.
    ASSERT_EQ(launch("wait 10\n"), 0);
    EXPECT_EQ(sdk::crashlytics().user_id(), "me@example.org");
    // The two starts of any run, as counted in BreadcrumbsMarkEveryStage, and one more for the
    // account.
    EXPECT_EQ(sdk::bugsnag().starts(), 3);
    ASSERT_TRUE(sdk::bugsnag().user());
    // The two reporters differ: Crashlytics takes the address as the user's id, while Bugsnag
    // keeps the active user's number as id and gets the address as email.
    EXPECT_EQ(sdk::bugsnag().user()->id, "1");
    EXPECT_EQ(sdk::bugsnag().user()->email, "me@example.org");
    EXPECT_EQ(sdk::bugsnag().user()->name, "userName");
}

TEST_F(StartupTest, EveryDeviceProfileStartsWithItsScreen) {
    struct Case {
        std::string device;
        bool notch;
        double offset; // content units
        int backbutton;
        std::string whatplatform, whatdevice;
        double unstretch;
    };
    // The last column is 1.333, the shape of the 768 by 1024 content, divided by the
    // height-to-width ratio of the screen. For the iphone, 2532 / 1170 is about 2.164, which gives
    // about 0.616; for the ipad it is nearly 1. The iphone's offset turns 141 pixels into content
    // units: 141 * 1024 / 2532, about 57.02.
    const std::vector<Case> cases = {
        {"android", false, 0, 1, "Android", "Pixel 5", 1.333 / 2.0},
        {"iphone", true, 141.0 * 1024 / 2532, 0, "iPhone OS", "iPhone", 1.333 / (2532.0 / 1170)},
        {"iphone8", true, 0, 0, "iPhone OS", "iPhone", 1.333 / (1334.0 / 750)},
        {"ipad", false, 0, 0, "iPhone OS", "iPad", 1.333 / (2048.0 / 1536)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        fresh_docs();
        // 1500 ms is half of the 3000 ms splash time.
        ASSERT_EQ(launch("wait 1500\n", c.device), 0);
        const app::RunState& s = app::state();
        EXPECT_EQ(s.iphoneXFix, c.notch);
        EXPECT_NEAR(s.iphoneFixOffset, c.offset, 1e-9);
        EXPECT_EQ(s.androidbackbutton, c.backbutton);
        EXPECT_EQ(s.whatplatform, c.whatplatform);
        EXPECT_EQ(s.whatdevice, c.whatdevice);
        EXPECT_NEAR(s.unStretchScale, c.unstretch, 1e-12);
        EXPECT_EQ(s.appversion, "3.312");
        EXPECT_EQ(s._W, 768);
        EXPECT_EQ(s._H, 1024);
        EXPECT_EQ(s.centerX, 384);
        EXPECT_EQ(s.centerY, 512);
        EXPECT_EQ(s.bannerHeight, 130);
        EXPECT_EQ(s.director, &app::director());
        EXPECT_EQ(s.notifications, &platform::notifications());
        Group& stage = Display::stage();
        if (c.notch) {
            // The three bars are checked before they are used, because the lines below follow the
            // pointers. The iphone8 comes this way too, with offset 0: its bars are 5, 10 and 5
            // units high.
            ASSERT_TRUE(s.iPhoneXBG && s.iPhoneXBGMonthRect && s.iPhoneXBGBottom);
            EXPECT_DOUBLE_EQ(s.iPhoneXBG->height(), c.offset + 5);
            EXPECT_DOUBLE_EQ(s.iPhoneXBGMonthRect->height(), c.offset + 10);
            EXPECT_DOUBLE_EQ(s.iPhoneXBGMonthRect->width(), 768 * 0.33);
            EXPECT_FALSE(s.iPhoneXBGMonthRect->isVisible);
            EXPECT_DOUBLE_EQ(s.iPhoneXBGBottom->height(), c.offset + 5);
            EXPECT_DOUBLE_EQ(stage.y, c.offset);
            // The stage is moved down by the offset and shrunk by the same amount. For the iphone
            // the scale is (1024 - 57.02) / 1024, about 0.944, so its lower edge stays at 57.02 +
            // 966.98 = 1024.
            EXPECT_DOUBLE_EQ(stage.yScale, (1024 - c.offset) / 1024);
        } else {
            EXPECT_FALSE(s.iPhoneXBG);
            EXPECT_DOUBLE_EQ(stage.y, 0);
            EXPECT_DOUBLE_EQ(stage.yScale, 1);
        }
        // Halfway through the splash it is growing and fading.
        GroupPtr group = app::startup_group();
        ASSERT_TRUE(group);
        ObjectPtr splash;
        for (const auto& child : group->children())
            if (child->name == "splash")
                splash = child;
        ASSERT_TRUE(splash);
        // The bounds leave the exact curve open: the splash must have begun to grow but not
        // reached 1.1, and begun to fade but not vanished.
        EXPECT_GT(splash->xScale, 1.0);
        EXPECT_LT(splash->xScale, 1.1);
        EXPECT_GT(splash->alpha, 0.0);
        EXPECT_LT(splash->alpha, 1.0);
        EXPECT_DOUBLE_EQ(splash->width(), 768);
        // The picture is 2.33333 times as high as wide, corrected for the screen's stretch. On
        // android that is 768 * 2.33333 * 0.6665, about 1194.
        EXPECT_NEAR(splash->height(), 768 * 2.33333 * c.unstretch, 1e-9);
        EXPECT_FALSE(s.splashHidden);
        // Children count from 1 and the last one is drawn on top, so child(numChildren()) is the
        // topmost.
        EXPECT_EQ(group->child(group->numChildren()), splash)
            << "the splash lies over the scene manager's view";
        app::reset_app();

        // After the splash time it is gone and the first screen is there.
        ASSERT_EQ(launch("wait 3001\nexpect scene pelun-welcome\nwait 150\n", c.device), 0);
        EXPECT_TRUE(app::state().splashHidden);
        // One child left means the splash was taken out of the group, not just made invisible; the
        // one that remains is the scene manager's view.
        EXPECT_EQ(app::startup_group()->numChildren(), 1);
        EXPECT_EQ(app::startup_group()->child(1), app::director().directorView);
        app::reset_app();
    }
}

TEST_F(StartupTest, TheSimulatorShowsTheSplashFor100ms) {
    // 101 ms here plays the part of 3001 ms on a device: the first screen is there 1 ms after the
    // splash time.
    ASSERT_EQ(launch("wait 101\nexpect scene pelun-welcome\nwait 150\nexpect text \"Simulator Banner Ad\"\n",
                     "iphone", {"--simulator"}),
              0);
    EXPECT_TRUE(app::state().isSimulator);
    EXPECT_TRUE(app::state().isDebug);
    // The iphone profile has 0 here when it runs without --simulator.
    EXPECT_EQ(app::state().androidbackbutton, 1);
    EXPECT_TRUE(app::state().iphoneXFix) << "the architecture names a phone with a notch";
}

TEST_F(StartupTest, ThePillActionOfTheReminderMarksThePillTaken) {
    // The launch of a tap on an action button of the app's own pill
    // reminder carries that notification with the intent; an intent that
    // another app made up carries none and records nothing.
    const nlohmann::json pill_note = {{"custom", {{"notificationType", "pill"}}}};
    struct Case {
        const char* label;
        nlohmann::json notification;
        nlohmann::json extras;
        int taken;
    };
    // An entry is expected when three things agree: the notification's custom type is "pill", the
    // intent's type is "pill", and the index is 1, as number or as text. Each of the other rows
    // breaks one of these.
    const std::vector<Case> cases = {
        {"the pill action", pill_note, {{"notificationType", "pill"}, {"clickIndex", 1}}, 1},
        {"the index as text", pill_note, {{"notificationType", "pill"}, {"clickIndex", "1"}}, 1},
        {"another button", pill_note, {{"notificationType", "pill"}, {"clickIndex", 2}}, 0},
        {"another reminder", pill_note, {{"notificationType", "period"}, {"clickIndex", 1}}, 0},
        {"no index", pill_note, {{"notificationType", "pill"}}, 0},
        {"an intent without the app's notification",
         nullptr,
         {{"notificationType", "pill"}, {"clickIndex", 1}},
         0},
        {"a notification of another reminder",
         {{"custom", {{"notificationType", "period"}}}},
         {{"notificationType", "pill"}, {"clickIndex", 1}},
         0},
        {"a notification without custom data",
         nlohmann::json::object(),
         {{"notificationType", "pill"}, {"clickIndex", 1}},
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The second start gets the same action on the same folder. It must find the pill already
        // marked and add nothing.
        for (int start = 1; start <= 2; ++start) {
            SCOPED_TRACE("start " + std::to_string(start));
            app::reset_app();
            core::reset_for_tests();
            testsupport::shell_link_stub().install();
            platform::reset_notifications();
            nlohmann::json args = {{"androidIntent", {{"extras", c.extras}}}};
            // A null stands for an intent without any notification, so the key is left out
            // altogether. That differs from the last case, where the key is there but its object
            // is empty.
            if (!c.notification.is_null())
                args["notification"] = c.notification;
            // Must be written before launch, and after fresh_docs() of the case before, which
            // would delete it. The braces make an object with the one key "launch".
            std::ofstream(m_docs + "/notifications.json") << nlohmann::json{{"launch", args}}.dump();
            ASSERT_EQ(launch("wait 10\n"), 0);
            EXPECT_EQ(core::db_ifset("2026-01-15", "!tp!"), c.taken);
            // Counts over all days and users, so an entry under a wrong date or a second one for
            // the same day is found too. db_ifset alone looks at one day.
            auto count = core::db().prepare("SELECT COUNT(*) FROM data WHERE kind = ?");
            count.bind(1, "!tp!");
            // A COUNT query returns a row even when nothing matches, so a failed step means that
            // the query itself failed.
            ASSERT_TRUE(count.step());
            EXPECT_EQ(count.text(0), c.taken ? "1" : "0") << "one entry, however often";
            app::reset_app();
        }
        // Empties the folder after both starts of a case, not between them; an entry left here
        // would make the next case find a pill taken.
        fresh_docs();
    }
}

TEST_F(StartupTest, RunTimeStateFromTheStoredPreferences) {
    // 2026-01-15 10:00 in Berlin, the start time that launch() passes.
    const double now = 1768467600;
    struct Case {
        const char* label;
        std::function<void()> fill;
        double firststarttime;
        std::string stored_fst;
    };
    // The second case has "!fs!" but no "!fst!": the app was in use before, yet its install time
    // is unknown. It is then put at 1768467600 - 5000000 = 1763467600, nearly 58 days back, and
    // stored. A first start stores the current time instead.
    const std::vector<Case> cases = {
        {"a first start is installed now", nullptr, now, "1768467600"},
        {"a restored database without a time is 5,000,000 s old",
         [] { EXPECT_TRUE(core::db_insertpref(0, "!fs!", "0")); }, now - 5000000, "1763467600"},
        {"a stored time stays",
         [] {
             EXPECT_TRUE(core::db_insertpref(0, "!fs!", "0"));
             EXPECT_TRUE(core::db_insertpref(0, "!fst!", "1700000000"));
         },
         1700000000, "1700000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        fresh_docs();
        if (c.fill)
            prepare(c.fill);
        ASSERT_EQ(launch("wait 1\n"), 0);
        EXPECT_DOUBLE_EQ(app::state().firststarttime, c.firststarttime);
        EXPECT_EQ(pref("0", "!fst!"), c.stored_fst);
        EXPECT_DOUBLE_EQ(app::state().appstarttimestamp, now);
        app::reset_app();
    }

    // Values written at start: ad timers a second ahead, an installation id.
    fresh_docs();
    ASSERT_EQ(launch("wait 1\n"), 0);
    // 1768467600 plus one second.
    EXPECT_EQ(pref("0", "!ri!"), "1768467601");
    EXPECT_EQ(pref("0", "!re!"), "1768467601");
    const std::string id = pref("0", "!rnd_id!");
    EXPECT_EQ(id.size(), 36u);
    app::reset_app();
    // A new random id would differ from the one read before, so equality shows that the second
    // start took it from the database.
    ASSERT_EQ(launch("wait 1\n"), 0);
    EXPECT_EQ(pref("0", "!rnd_id!"), id) << "an existing id is kept";
    EXPECT_EQ(pref("0", "!ri!"), "1768467601") << "existing timers are kept";

    // The run flags and the mirrors' defaults before the preferences load.
    const app::RunState& s = app::state();
    EXPECT_TRUE(s.shouldLogToServer);
    EXPECT_FALSE(s.testads);
    EXPECT_TRUE(s.todayframe);
    EXPECT_EQ(s.notf_options.alert, "Pelun is waiting for you.");
    EXPECT_EQ(s.notf_options.badge, -1);
    EXPECT_EQ(s.notf_options.sound, "alert_45.mp3");
    EXPECT_EQ(s.notf_options.custom, (nlohmann::json{{"msg", "Pelun-Message"}}));
    // Month, year and day come from the --now date; January is 1, not 0.
    EXPECT_EQ(s.showmonth, 1);
    EXPECT_EQ(s.showyear, 2026);
    EXPECT_EQ(s.choosedday, 15);
    EXPECT_EQ(core::globals().calcnpfrommanovulation, "1");
}

TEST_F(StartupTest, TheTestAdsCodeAsUserNameSwitchesTestAdsOn) {
    prepare([] {
        // The code is the day of the run followed by "tad", set as the name of the active user.
        EXPECT_TRUE(core::db_renameUser(1, "2026-01-15tad"));
        EXPECT_TRUE(core::db_insertpref(0, "!fs!", "0"));
    });
    ASSERT_EQ(launch("wait 1\n"), 0);
    // testads may be empty, so this has to stop the test before the next line reads its value.
    ASSERT_TRUE(app::state().testads);
    EXPECT_EQ(*app::state().testads, "8*51*9*9*1*8*dd*aa*1");
    app::reset_app();
    // Fills the same folder again: the user gets a new name and "!fs!" stays from before. The date
    // is now one day behind the run's.
    prepare([] { EXPECT_TRUE(core::db_renameUser(1, "2026-01-14tad")); });
    ASSERT_EQ(launch("wait 1\n"), 0);
    EXPECT_FALSE(app::state().testads) << "yesterday's code no longer counts";
}

TEST_F(StartupTest, TheStartupEventGoesOutWithTheFirstScreen) {
    // 1 ms past the first screen at 3000.
    ASSERT_EQ(launch("wait 3001\n"), 0);
    // Exactly one event is expected; the check also guards the access to events[0].
    ASSERT_EQ(m_amplitude.events.size(), 1u);
    EXPECT_EQ(m_amplitude.events[0].first, "startup");
    const nlohmann::json& p = m_amplitude.events[0].second;
    EXPECT_EQ(p["theme"], "19");
    EXPECT_EQ(p["version"], "3.312");
    EXPECT_EQ(p["language"], "en");
    EXPECT_EQ(p["emailSub"], false);
    // On an empty folder the install time is the start time itself, so no day has passed.
    EXPECT_EQ(p["daysSinceInstall"], 0);
    EXPECT_EQ(p["adnetwork"], "admob");
    EXPECT_EQ(p["locationPermission"], false);
    EXPECT_EQ(p["notification_period"], false);
}

TEST_F(StartupTest, TheCompanionRequestsGoOutTwoSecondsIn) {
    // Gives one of the three requests an answer, the text "12", which the last check finds in the
    // run-time state. The other two need no route to appear in the log.
    m_server.route("GET", "/!extras/getBlogVersion.php",
                   testsupport::FakeResponse{200, "12", {}, 0, "", false});
    // The two waits add up to 2000 ms. "settle" then lets the open requests finish; without it the
    // script could end before the answer has arrived.
    ASSERT_EQ(launch("wait 1999\nwait 1\nsettle\nprint requests\n"), 0);
    const std::vector<std::string> log = network::request_log();
    // Fixes the number before the entries are read by index; launch() cleared the log, so all
    // three belong to this run.
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0], "GET " + m_server.base_url() + "/!uploaduserdata/logErrorStatus.php");
    EXPECT_EQ(log[1], "GET " + m_server.base_url() + "/!extras/getBlogVersion.php");
    EXPECT_EQ(log[2], "GET " + m_server.base_url() + "/!extras/getCommunityURL.php");
    EXPECT_EQ(app::state().currentSubscVersion, "12") << "the answer arrived while the script settled";
}

TEST_F(StartupTest, TrackingIsAskedOnceOnIos) {
    // "settle" gives the answer to the tracking question time to arrive and be stored.
    ASSERT_EQ(launch("wait 3001\nsettle\n", "iphone"), 0);
    EXPECT_EQ(pref("0", "!atts!"), "denied");
    app::reset_app();
    // The folder is kept, so the stored answer is still there on the second start and shows up in
    // attStatus as well, although the device is now an android.
    ASSERT_EQ(launch("wait 3001\nsettle\n", "android"), 0);
    EXPECT_EQ(pref("0", "!atts!"), "denied");
    EXPECT_EQ(app::state().attStatus, "denied");
}

} // namespace
} // namespace shelltest
