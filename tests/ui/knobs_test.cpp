/*
 * Value joystick and slider: zones and step timing, limits, the spring-back,
 * the stepping chain across touches; the slider's range and callbacks.
 */
#include "ui_fixture.h"

#include "ui/joystick.h"
#include "ui/slider.h"

#include <cmath>

namespace uitest {
namespace {

// Moves the knobs of a joystick and a slider with simulated touches, steps the clock by hand and
// checks the values their callbacks report. The joystick turns the knob's distance from the centre
// into a step and an interval and reports again and again while held, so each of its calls is
// recorded with its time since the press. The slider turns the knob's place directly into a
// position from 0 to 1 and reports on moves and on release.
struct Call {
    double at;
    double value;
};

class JoystickTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        set_theme(50);
    }
    std::shared_ptr<ui::Joystick> make(double start, double min = 0, double max = 1000) {
        ui::JoystickOptions o;
        o.startValue = start;
        o.minValue = min;
        o.maxValue = max;
        // The time is relative to began_at, which press() sets, so a callback's time is meaningful
        // only after a press.
        o.moveCallback = [this](double v) { calls.push_back({now() - began_at, v}); };
        auto j = ui::Joystick::create(o);
        // The group's origin is the middle of the track, so a knob at y = 0 stands at 512 on the
        // screen and upward is negative.
        j->group()->x = 384;
        j->group()->y = 512;
        return j;
    }
    // A finger on the knob wherever it stands, moved by offset.
    void press(double offset, const std::shared_ptr<ui::Joystick>& j = nullptr) {
        began_at = now();
        // Without a joystick given, the knob is taken to rest at the centre; give it when the knob
        // may still be springing back, or the finger will miss its place.
        double y = 512 + (j ? j->look().knob->y : 0);
        touch(TouchPhase::began, 384, y);
        if (offset != 0)
            touch(TouchPhase::moved, 384, y + offset);
    }
    std::vector<Call> calls;
    double began_at = 0;
};

TEST_F(JoystickTest, ZonesChooseStepAndInterval) {
    // The track is 512 high: z = 512 / 12.
    struct Case {
        // One zone is about 42.67 high. An offset of -214 is 5.02 zones and gives steps of 10
        // every 50 ms; -180 is 4.2 zones and gives 5 every 100 ms; -5 is 0.12 zones, where the
        // value stands still but the callback keeps coming.
        const char* what;
        double offset;
        double step;
        double interval;
    } cases[] = {
        {"top end", -256, 10, 50},           {"five zones", -214, 10, 50}, {"four zones", -180, 5, 100},
        {"three zones", -130, 1, 150},       {"two zones", -90, 0.5, 250}, {"a quarter zone", -20, 0.1, 500},
        {"below the centre", 20, -0.1, 500}, {"far below", 250, -10, 50},  {"dead zone", -5, 0, 250},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        calls.clear();
        // The wide limits keep clamping out of this test: the fastest case moves the value by 210
        // at most.
        auto j = make(100, -1000, 1000);
        press(c.offset);
        // The 10 ms over keep the end of the wait from falling on the moment a step is due.
        advance(1260);
        ASSERT_GE(calls.size(), 2u);
        EXPECT_NEAR(calls[0].at, 250, 1e-6);
        EXPECT_NEAR(calls[0].value, 100 + c.step, 1e-9);
        for (std::size_t i = 1; i < calls.size(); ++i) {
            EXPECT_NEAR(calls[i].at - calls[i - 1].at, c.interval, 1e-6);
            // Call i is step i + 1, because the first call already includes a step.
            EXPECT_NEAR(calls[i].value, 100 + double(i + 1) * c.step, 1e-6);
        }
        // For an interval of 50 this is 1 + 1010 / 50 = 21 calls after cutting the fraction, for
        // 500 it is 3.
        EXPECT_EQ(calls.size(), std::size_t(1 + (1260 - 250) / c.interval));
        touch(TouchPhase::ended, 384, 512 + c.offset);
        // Longer than the longest interval of 500, so a step still pending after the release runs
        // out before the display is cleared.
        advance(600);
        Display::reset();
    }
}

TEST_F(JoystickTest, HoldingAtTheTopStopsAtTheHighestValue) {
    auto j = make(480, 55, 500);
    press(-300);
    // The knob stops at the end of the track, half of 512, although the finger went on to -300.
    EXPECT_DOUBLE_EQ(j->look().knob->y, -256);
    advance(500);
    ASSERT_GE(calls.size(), 4u);
    EXPECT_DOUBLE_EQ(calls[0].value, 490);
    EXPECT_DOUBLE_EQ(calls[1].value, 500);
    // At the limit the callbacks go on with the same value; they do not stop.
    for (std::size_t i = 2; i < calls.size(); ++i)
        EXPECT_DOUBLE_EQ(calls[i].value, 500);
    EXPECT_DOUBLE_EQ(j->currentValue(), 500);
}

TEST_F(JoystickTest, ATapGivesOneStepWithTheKnobBackAtTheCentre) {
    auto j = make(150.5);
    press(0);
    touch(TouchPhase::ended, 384, 512);
    advance(1000);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_NEAR(calls[0].at, 250, 1e-6);
    // The step due at 250 runs although the finger has gone, but finds the knob at the centre and
    // adds nothing.
    EXPECT_DOUBLE_EQ(calls[0].value, 150.5);
}

TEST_F(JoystickTest, ReleaseSpringsBackAndThePendingStepStillRuns) {
    auto j = make(100);
    press(-250);
    advance(270); // the first step at 250, the next one due at 300
    ASSERT_EQ(calls.size(), 1u);
    touch(TouchPhase::ended, 384, 262);
    // Letting go does not cancel the step due at 300.
    EXPECT_TRUE(j->step_pending());
    advance(50);
    // The spring-back took the knob from -250 toward 0 in 100 ms; the step
    // at 300 reads the knob wherever it is.
    ASSERT_EQ(calls.size(), 2u);
    // Now at 420, past the end of the spring-back, which began at 270 and took 100.
    advance(100);
    EXPECT_DOUBLE_EQ(j->look().knob->y, 0);
    // The arrows travel with the knob, 0.6 * 34.5 = 20.7 above and below it.
    EXPECT_NEAR(j->look().upper_arrow->y, -0.6 * 34.5, 1e-9);
    EXPECT_NEAR(j->look().lower_arrow->y, 0.6 * 34.5, 1e-9);
    // The step at 300 found no finger down and planned no further one, so the chain has ended.
    EXPECT_FALSE(j->step_pending());
    advance(1000);
    EXPECT_EQ(calls.size(), 2u);
}

TEST_F(JoystickTest, SecondTouchDuringTheSpringBackStartsANewChain) {
    auto j = make(100);
    press(-250);
    advance(100);
    touch(TouchPhase::ended, 384, 262);
    advance(50);
    ASSERT_LT(j->look().knob->y, -50); // still on its way back
    press(0, j);                       // at 150: the step due at 250 is dropped
    advance(300);
    // Had the first chain survived, its step would have come 100 after the second touch and made
    // this two calls.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_NEAR(calls[0].at, 250, 1e-6); // 250 after the second touch began
    touch(TouchPhase::ended, 384, 512 + j->look().knob->y);
}

TEST_F(JoystickTest, UpdateValueIsNotClampedUntilTheNextStep) {
    auto j = make(100, 55, 500);
    j->updateValue(700);
    // Setting a value from outside takes it as it is, even above the maximum of 500, and runs no
    // callback.
    EXPECT_DOUBLE_EQ(j->currentValue(), 700);
    EXPECT_TRUE(calls.empty());
    // No value means no change.
    j->updateValue(std::nullopt);
    EXPECT_DOUBLE_EQ(j->currentValue(), 700);
    press(0);
    touch(TouchPhase::ended, 384, 512);
    advance(300);
    ASSERT_EQ(calls.size(), 1u);
    // The centred knob adds nothing, yet the step still applies the limits and brings 700 down to
    // 500.
    EXPECT_DOUBLE_EQ(calls[0].value, 500);
}

TEST_F(JoystickTest, StepsOfATenthCarryFloatingPointRemainders) {
    auto j = make(0);
    press(-20);
    // The first step comes at 250 and nine more follow at 500 each, ten in all.
    advance(250 + 500 * 9 + 10);
    ASSERT_EQ(calls.size(), 10u);
    // A tenth has no exact binary form, so ten of them do not add up to exactly 1.
    EXPECT_NEAR(calls.back().value, 1.0, 1e-9);
}

TEST_F(JoystickTest, StartValueFallsBackToTheLatestWeight) {
    struct Case {
        const char* what;
        // A loose JSON value, since the start may come as a number, as text or not at all.
        Json start;
        double expected;
    } cases[] = {
        {"number", 72.5, 72.5},
        {"numeric text", "64", 64},
        {"no start value, no weight: the lowest value", nullptr, 55},
        {"text that is no number", "abc", 55},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ui::JoystickOptions o;
        o.startValue = c.start;
        auto j = ui::Joystick::create(o);
        EXPECT_DOUBLE_EQ(j->currentValue(), c.expected);
        // Creating the joystick fills in the caller's options: the default height and the value it
        // settled on.
        EXPECT_DOUBLE_EQ(*o.height, 512);
        EXPECT_DOUBLE_EQ(o.currentValue, c.expected);
    }
}

TEST_F(JoystickTest, LooksAndLabels) {
    ui::JoystickOptions o;
    o.startValue = 1;
    o.marks.topString = "+";
    o.marks.bottomIcon = "minus.png";
    auto j = ui::Joystick::create(o);
    const auto& look = j->look();
    EXPECT_DOUBLE_EQ(look.track->width(), 10);
    EXPECT_DOUBLE_EQ(look.track->height(), 512);
    EXPECT_DOUBLE_EQ(look.knob->path_radius, 60);
    EXPECT_DOUBLE_EQ(look.knob->strokeWidth, 10);
    EXPECT_EQ(look.knob->fill.top.r, ui::derir().sliderDotFill.r);
    EXPECT_DOUBLE_EQ(look.upper_arrow->rotation, 90);
    EXPECT_DOUBLE_EQ(look.lower_arrow->rotation, -90);
    // The arrows stand to the left of the track and the marks to its right, level with its two
    // ends.
    EXPECT_DOUBLE_EQ(look.upper_arrow->x, -120);
    ASSERT_TRUE(look.top_mark);
    EXPECT_DOUBLE_EQ(look.top_mark->contentBounds().xMin, 120);
    EXPECT_DOUBLE_EQ(look.top_mark->y, -256);
    ASSERT_TRUE(look.bottom_mark);
    // A mark given as an icon becomes an image.
    EXPECT_EQ(look.bottom_mark->kind(), DisplayObject::Kind::Image);
    EXPECT_DOUBLE_EQ(look.bottom_mark->y, 256);
}

// ---- slider ------------------------------------------------------------------------

class SliderTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        set_theme(50);
    }
    // The track is 400 high around 512, so it runs from 312 to 712, and position p puts the knob
    // at y = 200 - 400 * p.
    std::shared_ptr<ui::Slider> make(double start) {
        ui::SliderOptions o;
        o.startPos = start;
        o.height = 400;
        o.moveCallback = [this](double p) { moves.push_back(p); };
        o.releaseCallback = [this](double p) { releases.push_back(p); };
        auto s = ui::Slider::create(o);
        s->group()->x = 384;
        s->group()->y = 512;
        return s;
    }
    std::vector<double> moves, releases;
};

TEST_F(SliderTest, StartPositionPlacesTheKnobAndTheLevel) {
    struct Case {
        // For 0.25 the knob stands at 200 - 100 = 100 and the bar is 400 * 0.25 = 100 high.
        double start, knob_y, fill;
    } cases[] = {{0, 200, 0}, {1, -200, 400}, {0.25, 100, 100}, {0.5, 0, 200}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        auto s = make(c.start);
        EXPECT_DOUBLE_EQ(s->look().knob->y, c.knob_y);
        EXPECT_DOUBLE_EQ(s->filled_bar()->height(), c.fill);
        // The bar's foot stays at the track's lower end, 512 + 200, so the level grows upward
        // only.
        EXPECT_DOUBLE_EQ(s->filled_bar()->contentBounds().yMax, 712);
        EXPECT_DOUBLE_EQ(s->position(), c.start);
        s->group()->removeSelf();
    }
}

TEST_F(SliderTest, DraggingReportsThePositionWithinTheRange) {
    struct Case {
        const char* what;
        double move;
        // Starting from the centre, a move of -100 gives (200 + 100) / 400 = 0.75 and one of 40
        // gives 160 / 400 = 0.4; moves past either end stop at 1 and 0.
        double expected;
    } cases[] = {
        {"a quarter up", -100, 0.75},
        {"beyond the top", -900, 1},
        {"beyond the bottom", 900, 0},
        {"a little down", 40, 0.4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        moves.clear();
        releases.clear();
        auto s = make(0.5);
        touch(TouchPhase::began, 384, 512);
        touch(TouchPhase::moved, 384, 512 + c.move / 2);
        touch(TouchPhase::moved, 384, 512 + c.move);
        touch(TouchPhase::ended, 384, 512 + c.move);
        // One report for each of the two moves; the release goes to its own callback and adds none
        // here.
        ASSERT_EQ(moves.size(), 2u);
        EXPECT_DOUBLE_EQ(moves.back(), c.expected);
        ASSERT_EQ(releases.size(), 1u);
        EXPECT_DOUBLE_EQ(releases[0], c.expected);
        EXPECT_DOUBLE_EQ(s->filled_bar()->height(), 400 * c.expected);
        EXPECT_NEAR(s->look().upper_arrow->y, s->look().knob->y - 0.6 * 34.5, 1e-9);
        s->group()->removeSelf();
    }
}

TEST_F(SliderTest, TouchWithoutMoveReportsOnlyOnRelease) {
    auto s = make(0.3);
    // For 0.3 the knob stands at 200 - 120 = 80, so the finger goes down at 592.
    double y = 512 + s->look().knob->y;
    touch(TouchPhase::began, 384, y);
    touch(TouchPhase::ended, 384, y);
    EXPECT_TRUE(moves.empty());
    ASSERT_EQ(releases.size(), 1u);
    // Worked back from the knob's place, hence the small tolerance.
    EXPECT_NEAR(releases[0], 0.3, 1e-12);
}

TEST_F(SliderTest, TheKnobStaysWhereItIsLeft) {
    auto s = make(0.5);
    touch(TouchPhase::began, 384, 512);
    touch(TouchPhase::moved, 384, 412);
    touch(TouchPhase::ended, 384, 412);
    // Well beyond the 100 ms in which the joystick's knob would have sprung back.
    advance(500);
    EXPECT_DOUBLE_EQ(s->look().knob->y, -100);
}

} // namespace
} // namespace uitest
