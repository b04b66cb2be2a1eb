/*
 * The pregnancy-week page: the page address of each week, the way to it
 * from the day screen's pregnancy-week row while its switch is on, the page
 * loaded from a loopback server, the network alert, its ways out, the lock
 * on resume, and shots in two themes.
 */
#include "day_fixture.h"

#include "app/services.h"
#include "day/showpregweek.h"
#include "platform/native/webview.h"
#include "support/fake_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace daytest;

namespace {

// Serves one fixed page from a loopback server and points the app's protocol and site host at it,
// so the addresses built by day::pregweek_url lead back into the test process. A test opens a
// scene through DayFixture, lets wait_for_network deliver the answers, and then looks at the scene
// name, the pop-up and the alerts. A test that needs another host overwrites app::state() before
// it builds an address or opens the page.
class PregWeekTest : public DayFixture {
  protected:
    void SetUp() override {
        DayFixture::SetUp();
        testsupport::FakeResponse page;
        page.body =
            "<html><head><title>Week by week</title></head><body><p>Your baby this week.</p></body></html>";
        // The same body answers whatever week is asked for, so the week that was really requested
        // can only be read from m_server.requests().
        m_server.route("GET", "*", page);
        app::state().protocol = "http";
        // The port belongs to this run's server, so the host has to be put together here and
        // cannot be a constant.
        app::state().pregnancySiteHost = "127.0.0.1:" + std::to_string(m_server.port());
    }
    void TearDown() override {
        // Some tests end with the pop-up still open, such as the one without a network, so it is
        // closed before the fixture is taken down.
        native::cancelWebPopup();
        DayFixture::TearDown();
    }
    day::ShowPregWeekScene* page() { return module<day::ShowPregWeekScene>("pelun-showpregweek"); }
    // Lets the loopback answers arrive.
    static void wait_for_network() {
        // The server answers in real time while the app runs on its own clock, so each turn moves
        // both. The bound of 400 turns, with 5 ms of sleep each, ends the wait after roughly two
        // seconds even if a request never finishes.
        for (int i = 0; i < 400 && network::in_flight() > 0; ++i) {
            Runtime::get().advance(10);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        Runtime::get().advance(50);
    }
    static bool key(const char* name) {
        return Runtime::get().dispatch(Event{"key", {{"keyName", name}, {"phase", "up"}}});
    }
    testsupport::FakeServer m_server;
};

} // namespace

TEST_F(PregWeekTest, PageAddressOfEachWeek) {
    // Replaces the loopback address of SetUp. Only the address is built here, so nothing is
    // requested from this host.
    app::state().protocol = "https";
    app::state().pregnancySiteHost = "site.test";
    struct Case {
        int week;
        std::string url;
    } cases[] = {
        {1, "https://site.test/pregnancy/week-by-week/weeks-1-and-2.aspx"},
        {2, "https://site.test/pregnancy/week-by-week/weeks-1-and-2.aspx"},
        {3, "https://site.test/pregnancy/week-by-week/week-3.aspx"},
        {12, "https://site.test/pregnancy/week-by-week/week-12.aspx"},
        {45, "https://site.test/pregnancy/week-by-week/week-45.aspx"},
    };
    // Weeks 1 and 2 share one page with a plural name; from week 3 on the number goes straight
    // into the path.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.week);
        EXPECT_EQ(day::pregweek_url(c.week), c.url);
    }
}

TEST_F(PregWeekTest, ReachedOnlyFromTheDayScreenRowWhileTheSwitchIsOn) {
    // The weeks below count from this day, with the first seven days as week 1. 2026-01-10 is 33
    // days later, four full weeks and a part, so week 5; 2026-01-20 is 43 days later, so week 7.
    EXPECT_TRUE(core::db_insert("2025-12-08", "!pr!", ""));
    struct Case {
        const char* name;
        bool showpregweekinfo;
        int year, month, dayno;
        bool row;
        int week;
    } cases[] = {
        {"switch off", false, 2026, 1, 10, false, 0},
        {"not pregnant", true, 2025, 12, 1, false, 0},
        {"week 5", true, 2026, 1, 10, true, 5},
        {"future day, week 7", true, 2026, 1, 20, true, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        app::state().showpregweekinfo = c.showpregweekinfo;
        open("pelun-chday", c.year, c.month, c.dayno);
        ASSERT_NE(chday(), nullptr);
        // Rows count from 1, so 0 means that the day screen has no such row.
        const int position = row_of(day::task_pregweek);
        EXPECT_EQ(position != 0, c.row);
        if (!c.row)
            continue;
        chday()->choose_row(position);
        settle();
        ASSERT_EQ(scene(), "pelun-showpregweek");
        ASSERT_NE(page(), nullptr);
        EXPECT_EQ(page()->week(), c.week);
        EXPECT_EQ(page()->page_url(), day::pregweek_url(c.week));
        wait_for_network();
        ASSERT_TRUE(native::webPopup());
        EXPECT_EQ(native::webPopup()->title(), "Week by week");
        EXPECT_TRUE(native::alerts().empty());
        page()->backBtnRelease();
        settle();
        EXPECT_EQ(scene(), "pelun-chday");
        EXPECT_FALSE(native::webPopup()) << "the pop-up left with the page";
    }
    // The page asked the loopback server for the week's path.
    bool asked = false;
    // The server's list spans all the cases above, week 7 included, so it is searched and not
    // compared with its last entry.
    for (const auto& r : m_server.requests())
        asked = asked || r.path == "/pregnancy/week-by-week/week-5.aspx";
    EXPECT_TRUE(asked);
}

TEST_F(PregWeekTest, NoNetworkShowsTheAlertAndThePopUpStays) {
    app::state().pregnancySiteHost = "127.0.0.1:9"; // nothing listens there
    // The week is handed over directly, so this test needs no pregnancy entry in the database.
    open(day::open_showpregweek(3), 2026, 1, 10);
    wait_for_network();
    ASSERT_FALSE(native::alerts().empty());
    EXPECT_EQ(native::alerts()[0].title, l10n::lg("lg_chat_network"));
    EXPECT_EQ(native::alerts()[0].message, l10n::lg("lg_chat_network2"));
    EXPECT_TRUE(native::webPopup());
    EXPECT_EQ(scene(), "pelun-showpregweek");
}

TEST_F(PregWeekTest, WaysOut) {
    app::state().androidbackbutton = 1;
    int taps = 0;
    core::prefs().tapsound = "1";
    // The sound is switched on and counted, so a count of 0 shows that the page stayed silent and
    // not that sounds were off.
    core::globals().tapSound = [&taps] { ++taps; };
    struct Case {
        const char* name;
        const char* key; // nullptr: the back control
        std::string scene;
    } cases[] = {
        {"back control", nullptr, "pelun-chday"},
        {"back key", "back", "pelun-chday"},
        {"menu key", "menu", "pelun-prefs"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open("pelun-showpregweek", 2026, 1, 10);
        ASSERT_NE(page(), nullptr);
        EXPECT_FALSE(page()->has_resize_listener());
        EXPECT_TRUE(native::webPopup());
        // Sounds made while the page was being opened do not count.
        taps = 0;
        if (c.key)
            EXPECT_TRUE(key(c.key));
        else
            page()->backBtnRelease();
        settle();
        EXPECT_EQ(scene(), c.scene);
        EXPECT_FALSE(native::webPopup());
        EXPECT_EQ(taps, 0) << "no tap sound";
    }
    // The callback refers to the local counter and must not outlive this test.
    core::globals().tapSound = nullptr;
}

TEST_F(PregWeekTest, ResumeWithTheLockClosesThePopUp) {
    open("pelun-showpregweek", 2026, 1, 10);
    ASSERT_TRUE(native::webPopup());
    // The passcode is stored only after the page is open, so the lock screen can come only from
    // the return to the app.
    store_passcode();
    away_for(61);
    settle();
    EXPECT_EQ(scene(), "pelun-getpassword");
    EXPECT_FALSE(native::webPopup());
}

TEST_F(PregWeekTest, ShotsInThemeFiftyAndAClassicTheme) {
    for (const char* theme : {"50", "19"}) {
        SCOPED_TRACE(theme);
        set_theme(theme);
        open(day::open_showpregweek(12), 2026, 1, 10);
        wait_for_network();
        // The script checks the scene and the title text before its shot, and run must return 0
        // for the picture to count.
        ASSERT_EQ(run("expect scene pelun-showpregweek\nexpect text \"" + l10n::lg("lg_preg_week") +
                          "\"\nshot $OUT/pregweek-theme" + theme + ".png\n",
                      "pregweek.pls"),
                  0);
    }
}
