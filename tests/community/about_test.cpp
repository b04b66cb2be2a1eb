/*
 * The about slides: the normal and the introduction mode with their ways
 * out, paging by flicks and drags with the resistance at both ends, the
 * dots, the text sizes and alignment, and the hidden diagnostic controls,
 * which only developer builds carry.
 */
#include "app/services.h"
#include "app/state.h"
#include "community/about.h"
#include "community/community_fixture.h"
#include "community/hooks.h"
#include "core/dates.h"
#include "core/db.h"
#include "core/state.h"
#include "platform/runtime/runtime.h"
#include "platform/sdk/crash_reporters.h"
#include "support/host_stubs.h"
#include "support/shell_stub.h"
#include "ui/kit.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace platform;
using communitytest::ScreenFixture;

namespace {

// Drives the real slides through synthetic touches on the virtual clock. A test opens the screen
// with open_about, moves it with swipe or tap_text, and lets the strip come to rest with settle
// before it reads the page, the strip or the dots.
class AboutTest : public ScreenFixture {
  protected:
    void TearDown() override {
        // The developer test hangs a lambda over one of its own locals on this host, so the host
        // is installed again before the base fixture takes the screens down.
        testsupport::community_host().install();
        ScreenFixture::TearDown();
    }
    community::AboutScene* about() { return screen<community::AboutScene>("pelun-about"); }
    // The preference has to be written before the screen opens, because it selects the mode: "0"
    // is the normal one, "1" the introduction. The ASSERT ends this helper alone, not the calling
    // test.
    void open_about(const std::string& fs = "0") {
        EXPECT_TRUE(core::db_insertpref(0, "!fs!", fs));
        open("pelun-about");
        ASSERT_NE(about(), nullptr);
    }
    // A finger from x0 to x1 (in steps of 10 units) over ms, then lifted.
    void swipe(double x0, double x1, double ms, double y = 500, double y1 = -1) {
        // A negative y1 stands for a level swipe that ends at the height where it began.
        if (y1 < 0)
            y1 = y;
        // The touch times are computed, not waited for: the virtual clock does not move during a
        // swipe. From 600 to 400 in 100 ms gives 20 moves of 10 units, 5 ms apart.
        const double t0 = Runtime::get().getTimer();
        Display::touch(TouchPhase::began, x0, y, 7, t0);
        const int steps = std::max(1, static_cast<int>(std::abs(x1 - x0) / 10));
        for (int i = 1; i <= steps; ++i)
            Display::touch(TouchPhase::moved, x0 + (x1 - x0) * i / steps, y + (y1 - y) * i / steps, 7,
                           t0 + ms * i / steps);
        Display::touch(TouchPhase::ended, x1, y1, 7, t0 + ms);
    }
    void settle() { advance(1000); }
    static void tap_text(const TextPtr& text) {
        // The bounds are read again at every tap, since the hidden controls change the text and
        // with it its extent. The point lies 10 units below the upper edge, in the middle across.
        const Bounds b = text->contentBounds();
        const double x = (b.xMin + b.xMax) / 2, y = b.yMin + 10;
        const double t = Runtime::get().getTimer();
        Display::touch(TouchPhase::began, x, y, 3, t);
        Display::touch(TouchPhase::ended, x, y, 3, t + 16);
    }
};

} // namespace

TEST_F(AboutTest, NormalModeLeadsToTheHomePageAndBack) {
    open_about("0");
    EXPECT_FALSE(about()->first_start_mode());
    EXPECT_TRUE(find_text("About"));
    EXPECT_TRUE(find_text("Visit us"));
    EXPECT_TRUE(find_text("Pelun X Version 3.312"));
    EXPECT_TRUE(ui::kit().backBtn) << "the back arrow";
    tap_on(*about()->wide_button()->child(1));
    advance(600);
    EXPECT_EQ(current(), "pelun-homepage");
    open_about("0");
    about()->backBtnRelease();
    advance(600);
    EXPECT_EQ(current(), "pelun-prefs");
}

TEST_F(AboutTest, TheIntroductionEndsTheFirstStart) {
    // The kit is shared between screens, so a back arrow left by an earlier one would spoil the
    // check below that the introduction has none.
    ui::kit().backBtn.reset();
    open_about("1");
    EXPECT_TRUE(about()->first_start_mode());
    EXPECT_TRUE(app::state().firststart);
    EXPECT_TRUE(find_text("Introduction"));
    EXPECT_TRUE(find_text("Skip Introduction"));
    EXPECT_FALSE(ui::kit().backBtn) << "no way back in the introduction";
    tap_on(*about()->wide_button()->child(1));
    advance(600);
    EXPECT_EQ(current(), "pelun");
    // Leaving the introduction has to clear both the stored preference and the flag in memory;
    // with the preference left at "1" the next opening would be an introduction again.
    EXPECT_EQ(core::db_getvaluepref(0, "!fs!", ""), "0");
    EXPECT_FALSE(app::state().firststart);

    // The Android back key still leads to the settings hub, in both modes.
    app::state().androidbackbutton = 1;
    // The preference is set anew in every round by open_about. The event is the release of the
    // key, and "menu" has to act just like "back".
    for (const char* fs : {"1", "0"}) {
        for (const char* key : {"back", "menu"}) {
            SCOPED_TRACE(std::string(fs) + " " + key);
            open_about(fs);
            Runtime::get().dispatch(Event{"key", {{"keyName", key}, {"phase", "up"}}});
            advance(600);
            EXPECT_EQ(current(), "pelun-prefs");
        }
    }
}

// The cases bracket the two ways to turn a slide. By speed, 100 units in 200 ms turn it and 50 in
// the same time do not; by distance, a slow drag of 40% of the page width falls short and one of
// 60% is enough.
TEST_F(AboutTest, PagingByFlicksAndDrags) {
    const double page = ui::visible_width();
    struct Case {
        const char* label;
        int start_page;
        // Signed distance of the finger: negative is to the left, towards the next slide.
        double dx;
        double ms;
        int page;
    };
    const std::vector<Case> cases = {
        {"a quick flick of 100 to the left", 0, -100, 200, 1},
        {"a quick flick of 50 springs back", 0, -50, 200, 0},
        {"a slow drag of 40% springs back", 0, -0.4 * page, 600, 0},
        {"a slow drag of 60% moves on", 0, -0.6 * page, 600, 1},
        {"a flick to the right goes back", 2, 100, 200, 1},
        {"to the right on the first slide", 0, 300, 200, 0},
        {"to the left on the last slide", 3, -300, 200, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        open_about();
        // Every flick has to settle before the next one, because a touch during the settle stops
        // the strip where it is.
        for (int i = 0; i < c.start_page; ++i) {
            swipe(600, 400, 100);
            settle();
        }
        ASSERT_EQ(about()->page(), c.start_page);
        const double before = about()->strip()->x;
        // The finger starts on the side that leaves it room: 300 units to the left run from 600 to
        // 300, 300 to the right from 150 to 450.
        const double x0 = c.dx < 0 ? 600 : 150;
        const double t0 = Runtime::get().getTimer();
        Display::touch(TouchPhase::began, x0, 500, 7, t0);
        // One move covers the whole distance at half the time, so the strip can be measured while
        // the finger is still down and no settle has begun.
        Display::touch(TouchPhase::moved, x0 + c.dx, 500, 7, t0 + c.ms / 2);
        const double moved = about()->strip()->x - before;
        // Beyond either end the strip follows at 0.3 of the finger's way: 300 units to the right
        // on the first slide move it by 90.
        const bool resisted = (c.start_page == 0 && c.dx > 0) || (c.start_page == 3 && c.dx < 0);
        EXPECT_NEAR(moved, c.dx * (resisted ? 0.3 : 1), 0.01) << "the strip follows the finger";
        Display::touch(TouchPhase::ended, x0 + c.dx, 500, 7, t0 + c.ms);
        // The page number changes as soon as the finger lifts; the strip reaches the resting place
        // of that page only after the settle.
        EXPECT_EQ(about()->page(), c.page);
        settle();
        EXPECT_DOUBLE_EQ(about()->strip()->x, about()->rest_x(c.page));
        // Leaving the screen makes the next case start on slide 0, from which its flicks are
        // counted.
        open("pelun");
    }
}

TEST_F(AboutTest, AVerticalLastMoveAfterARightSwipeStaysAndTheDotsFollowTheSettle) {
    open_about();
    const double t0 = Runtime::get().getTimer();
    Display::touch(TouchPhase::began, 150, 500, 7, t0);
    Display::touch(TouchPhase::moved, 300, 500, 7, t0 + 50);
    // This move goes 100 units down and none across. It must not be taken for a turn to the next
    // slide, although the finger had gone 150 units to the right before.
    Display::touch(TouchPhase::moved, 300, 600, 7, t0 + 100);
    Display::touch(TouchPhase::ended, 300, 600, 7, t0 + 150);
    EXPECT_EQ(about()->page(), 0);
    settle();

    // Theme 50: the dot of the page filled, the others hollow; only when the
    // strip has settled.
    auto filled = [&](int k) {
        return about()->dot(k)->fill.kind == Paint::Kind::Solid && about()->dot(k)->fill.top.a > 0;
    };
    EXPECT_TRUE(filled(0));
    EXPECT_FALSE(filled(1));
    swipe(600, 400, 100);
    EXPECT_EQ(about()->page(), 1);
    EXPECT_TRUE(filled(0)) << "the dots change when the settle completes";
    // A touch during the settle stops the strip where it is.
    advance(50);
    // The strip must still be on its way here; had it already arrived, holding it would prove
    // nothing.
    const double mid = about()->strip()->x;
    ASSERT_NE(mid, about()->rest_x(1));
    Display::touch(TouchPhase::began, 400, 500, 8, Runtime::get().getTimer());
    advance(500);
    EXPECT_DOUBLE_EQ(about()->strip()->x, mid);
    // Lifting without a move lets the interrupted settle run on to slide 1, and the dots change
    // then.
    Display::touch(TouchPhase::ended, 400, 500, 8, Runtime::get().getTimer());
    settle();
    EXPECT_EQ(about()->page(), 1);
    EXPECT_TRUE(filled(1));
    EXPECT_FALSE(filled(0));
}

TEST_F(AboutTest, AResumeUnderThePasscodeRuleRemovesTheSlidesForTheLock) {
    open_about();
    swipe(600, 400, 100);
    testsupport::shell_stub().on.shouldShowPasswordScreen = [](const std::string&) { return true; };
    Runtime::get().dispatch(Event{"system", {{"type", "applicationResume"}}});
    // Checked without advancing the clock, so the removal has to happen within the resume event
    // itself. Either the scene is gone or it has lost its view.
    EXPECT_FALSE(about() && about()->view()) << "removed before the lock comes";
    advance(600);
    EXPECT_EQ(current(), "pelun-getpassword");
}

TEST_F(AboutTest, TextSizesFollowTheScreenAndArabicIsRightAligned) {
    struct Case {
        const char* label;
        int w, h;
        double big, small;
    };
    for (const Case& c : {Case{"a tall phone", 1080, 2160, 28, 24}, Case{"a tablet", 1536, 2048, 30, 25}}) {
        SCOPED_TRACE(c.label);
        Display::configure(c.w, c.h, 0);
        open_about();
        // The sizes grow with the height-to-width ratio, relative to 1.5. The phone has 2160 /
        // 1080 = 2, a factor of 1.333, so 28 becomes 37.33; the tablet has 1.333, a factor of
        // 0.889, so 30 becomes 26.67.
        const double factor = static_cast<double>(c.h) / c.w / 1.5;
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(about()->slide_text(k)->size(), c.big * factor, 1e-9);
        EXPECT_NEAR(about()->slide_text(3)->size(), c.small * factor, 1e-9);
        EXPECT_EQ(about()->slide_text(0)->align, TextAlign::left);
        open("pelun");
    }
    // The language is set before the slides open, as the alignment is read from freshly built
    // texts.
    core::prefs().actlanguage = "3";
    open_about();
    EXPECT_EQ(about()->slide_text(0)->align, TextAlign::right);
}

#ifdef PELUN_DEV_TOOLS

TEST_F(AboutTest, TheHiddenControlsOfDeveloperBuilds) {
    open_about();
    for (const char* key : {"!tm_ver!", "!tm_bu!", "!tm_com!"})
        core::db_insertpref(0, key, "1");
    app::state().firststarttime = 1700000000;
    const TextPtr fourth = about()->slide_text(3);
    const std::string text = fourth->text();
    for (int i = 0; i < 3; ++i) {
        swipe(600, 400, 100);
        settle();
    }
    ASSERT_EQ(about()->page(), 3);
    for (int i = 1; i <= 10; ++i)
        tap_text(fourth);
    EXPECT_EQ(fourth->text(), text) << "ten taps change nothing";
    // With the last time 100 whole seconds back, 36000 - 100 leaves 35900 seconds. The fraction of
    // the current second is subtracted as well, so the floor usually gives 35899.
    const long long last = static_cast<long long>(std::floor(core::now_seconds())) - 100;
    core::db_insertpref(0, "!ri!", core::number_text(last));
    const long long wait = static_cast<long long>(std::floor(600 * 60 - (core::now_seconds() - last)));
    // The eleventh tap. The check compares just the beginning of the text, since the country at
    // its end depends on the machine.
    tap_text(fourth);
    // First-start time, seconds until the next interstitial (600 minutes
    // less the 100 s since the last) and the locale's country.
    EXPECT_EQ(fourth->text().rfind("\n\n" + text + "\n\n1700000000\n" + std::to_string(wait) + "\n", 0), 0u)
        << fourth->text();
    tap_text(fourth);
    tap_text(fourth);
    EXPECT_NE(fourth->text().find("\n\nTC_Res"), std::string::npos);
    // By the 13th tap all three stored consents have gone from "1" to "0".
    for (const char* key : {"!tm_ver!", "!tm_bu!", "!tm_com!"})
        EXPECT_EQ(core::db_getvaluepref(0, key, ""), "0") << key;
    for (int i = 0; i < 3; ++i)
        tap_text(fourth);
    EXPECT_EQ(fourth->text().back(), 'p') << "the 16th tap puts the console back";

    // The 20th tap on the third slide raises an error that reaches the
    // unhandled-error handling; the screen goes on.
    std::vector<std::string> errors;
    Runtime::get().add_listener("unhandledError", [&](const Event& e) {
        errors.push_back(e.text("errorMessage"));
        return true;
    });
    swipe(150, 350, 100);
    settle();
    ASSERT_EQ(about()->page(), 2);
    // Nineteen taps must stay silent, so that the single error below belongs to the twentieth.
    for (int i = 1; i <= 19; ++i)
        tap_text(about()->slide_text(2));
    EXPECT_TRUE(errors.empty());
    tap_text(about()->slide_text(2));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(current(), "pelun-about");

    // The nearly invisible control in the corner.
    bool email_popup_closed = false;
    testsupport::community_host().on.emailPopup_hide = [&] { email_popup_closed = true; };
    ASSERT_TRUE(about()->test_control());
    EXPECT_DOUBLE_EQ(about()->test_control()->alpha, 0.05);
    sdk::crashlytics().start();
    sdk::bugsnag().init();
    Runtime::get().dispatch(Event{"touch", {}});
    const Bounds b = about()->test_control()->contentBounds();
    // Below the title plate, where the control takes touches.
    const double x = (b.xMin + b.xMax) / 2, y = b.yMax - 5;
    Display::touch(TouchPhase::began, x, y, 9, Runtime::get().getTimer());
    Display::touch(TouchPhase::ended, x, y, 9, Runtime::get().getTimer() + 16);
    // The tap puts both stored times 30000 seconds back. Against the interval of 36000 seconds
    // used above, 6000 seconds remain.
    const std::string due =
        core::number_text(static_cast<long long>(std::floor(core::now_seconds() - 30000)));
    EXPECT_EQ(core::db_getvaluepref(0, "!ri!", ""), due);
    EXPECT_EQ(core::db_getvaluepref(0, "!ri2!", ""), due);
    EXPECT_TRUE(email_popup_closed);
    ASSERT_FALSE(sdk::crashlytics().non_fatals().empty());
    const auto& record = sdk::crashlytics().non_fatals().back();
    EXPECT_EQ(record.message, "TEST ERR NF");
    EXPECT_EQ(record.code, 35);
    ASSERT_EQ(record.frames.size(), 1u);
    EXPECT_EQ(record.frames[0].declaringClass, "aboutClass");
    EXPECT_EQ(record.frames[0].line, 455);
    EXPECT_EQ(sdk::bugsnag().breadcrumbs().back(), "plx about test");
}

#else

TEST_F(AboutTest, ReleaseBuildsCarryNoHiddenControls) {
    open_about();
    for (const char* key : {"!tm_ver!", "!tm_bu!", "!tm_com!"})
        EXPECT_TRUE(core::db_insertpref(0, key, "1"));
    EXPECT_FALSE(about()->test_control());
    // The slides are visited in rising order without reopening: two flicks lead to slide 2, one
    // more to slide 3. The 25 taps go beyond the 20 that the longest hidden sequence of developer
    // builds needs.
    for (int k : {2, 3}) {
        SCOPED_TRACE(k);
        const std::string text = about()->slide_text(k)->text();
        while (about()->page() < k) {
            swipe(600, 400, 100);
            settle();
        }
        for (int i = 0; i < 25; ++i)
            tap_text(about()->slide_text(k));
        EXPECT_EQ(about()->slide_text(k)->text(), text);
    }
    for (const char* key : {"!tm_ver!", "!tm_bu!", "!tm_com!"})
        EXPECT_EQ(core::db_getvaluepref(0, key, ""), "1") << "no consent is withdrawn";
}

#endif
