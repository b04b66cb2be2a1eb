/*
 * Tests of the runtime on the virtual clock: timers, frames, transitions and
 * their easings, runtime listeners, I/O pollers, settle, and exceptions
 * that must reach the unhandledError listeners instead of ending the run,
 * and the guards that keep late callbacks from an owner that is gone.
 * The clock tests set TZ themselves.
 */
#include "platform/display/display.h"
#include "platform/reset.h"
#include "platform/runtime/guard.h"
#include "platform/runtime/runtime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

using namespace platform;

namespace {

// 2024-01-15 09:30:00 UTC.
constexpr double start_epoch = 1705311000;

// Runtime::get() hands out one shared instance, so whatever a test leaves in it would reach the
// next one. Both SetUp and TearDown therefore reset it, and each test body starts at 0 ms on a
// virtual clock of its own. Time passes there when the test calls advance or settle, so due times
// can be compared exactly.
class RuntimeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::reset_for_tests();
        // Comes after the general reset, so that the test starts on the virtual clock whatever
        // that reset does to the runtime.
        rt().reset(std::make_unique<VirtualClock>(start_epoch));
    }
    // Many callbacks hold references to locals of the test body, which are gone by now. Resetting
    // again drops those callbacks before anything can advance the clock and run them.
    void TearDown() override {
        platform::reset_for_tests();
        rt().reset(std::make_unique<VirtualClock>(start_epoch));
    }
    static Runtime& rt() { return Runtime::get(); }
    static double now() { return Runtime::get().getTimer(); }
};

// An object that transitions can move, without the display tree.
struct Dummy final : Animatable {
    // Indexed by the numeric value of Prop, in the order x, y, xScale, yScale, rotation, alpha.
    // Scales and alpha start at 1, the rest at 0. A new Prop value needs a larger array, as the
    // accessors do no range check.
    double values[6] = {0, 0, 1, 1, 0, 1};
    // Lets a test declare the object dead while its memory is still valid, which is a different
    // ending from destroying it.
    bool alive = true;
    double get_prop(Prop p) const override { return values[static_cast<int>(p)]; }
    void set_prop(Prop p, double v) override { values[static_cast<int>(p)] = v; }
    bool is_alive() const override { return alive; }
};

// ---- timers -----------------------------------------------------------------

TEST_F(RuntimeTest, TimersFireAtTheirDueTimes) {
    // run_for is covered by a single advance; expected lists the clock readings at which the
    // callback ran, counted from the reset at the top of the loop.
    struct Case {
        const char* name;
        double delay;
        int iterations;
        double run_for;
        std::vector<double> expected;
    };
    // An advance includes its end point: a 250 ms timer over 1000 ms fires four times, the last at
    // exactly 1000. A 300 ms timer stops at 900, since 1200 lies outside. Zero delay means 1 ms,
    // not an immediate call. The firings at 7 and 14 come before the first frame at 16.67, so
    // timers do not wait for frames.
    const Case cases[] = {
        {"one-shot", 100, 1, 1000, {100}},
        {"one-shot not yet due", 1500, 1, 1000, {}},
        {"repeating three times", 100, 3, 1000, {100, 200, 300}},
        {"forever with 0", 250, 0, 1000, {250, 500, 750, 1000}},
        {"forever with -1", 300, -1, 1000, {300, 600, 900}},
        {"zero delay fires at the next millisecond", 0, 1, 50, {1}},
        {"off the frame grid", 7, 2, 20, {7, 14}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the clock back to 0 and drops the endless timers of the row before, whose callbacks
        // refer to vectors that no longer exist.
        rt().reset(std::make_unique<VirtualClock>(start_epoch));
        std::vector<double> fired;
        std::vector<double> counts;
        rt().perform_with_delay(
            c.delay,
            [&](const Event& e) {
                fired.push_back(now());
                // The event's count starts at 1 and rises with each run of the timer; the loop
                // below the advance checks it against the index plus one.
                counts.push_back(e.number("count"));
                EXPECT_EQ(e.name, "timer");
                EXPECT_DOUBLE_EQ(e.number("time"), now());
            },
            c.iterations);
        rt().advance(c.run_for);
        EXPECT_EQ(fired, c.expected);
        for (std::size_t i = 0; i < counts.size(); ++i)
            EXPECT_EQ(counts[i], static_cast<double>(i + 1));
    }
}

// Creation order differs from due order on purpose. b100 and d100 fall due together, and the one
// created first must run first.
TEST_F(RuntimeTest, TimersFireInOrderOfDueTimeThenCreation) {
    std::vector<std::string> order;
    rt().perform_with_delay(300, [&](const Event&) { order.push_back("a300"); });
    rt().perform_with_delay(100, [&](const Event&) { order.push_back("b100"); });
    rt().perform_with_delay(200, [&](const Event&) { order.push_back("c200"); });
    rt().perform_with_delay(100, [&](const Event&) { order.push_back("d100"); });
    rt().advance(1000);
    EXPECT_EQ(order, (std::vector<std::string>{"b100", "d100", "c200", "a300"}));
}

TEST_F(RuntimeTest, TimersFireOnTheirOwnDueTimeWithinOneLongAdvance) {
    // Many timers, one advance: each sees the clock at its own due time.
    std::vector<std::pair<double, double>> seen;
    // d is captured by value because the loop variable is gone by the time the timer runs; seen
    // outlives the advance and can be a reference.
    for (double d : {5.0, 17.0, 33.0, 333.0, 999.0})
        rt().perform_with_delay(d, [&seen, d](const Event&) { seen.emplace_back(d, now()); });
    rt().advance(1000);
    // Stops the test here on a wrong count, since the loop below would pass without a check on an
    // empty vector.
    ASSERT_EQ(seen.size(), 5u);
    for (const auto& [due, at] : seen)
        EXPECT_DOUBLE_EQ(due, at);
    // The clock ends at the full length of the advance, not at the last timer, which was due at
    // 999.
    EXPECT_DOUBLE_EQ(now(), 1000);
}

TEST_F(RuntimeTest, CancellingTimers) {
    struct Case {
        const char* name;
        // Runs out of the ten that each timer is given. Ten runs need 1000 ms and the test
        // advances 5000, so 10 means the timer ran to its end and a smaller number means it was
        // cancelled.
        int expected_a, expected_b;
        // Called from inside a's callback with both ids and a's running count, so every
        // cancellation happens while the runtime is busy firing timers.
        std::function<void(TimerId self, TimerId other, int count)> in_a;
    };
    // In the second row both timers are due at 100 ms. a was created first and runs first, so b is
    // cancelled before its first run and stays at 0 although its due time has come.
    const Case cases[] = {
        {"a cancels itself on its second run", 2, 10,
         [](TimerId self, TimerId, int count) {
             if (count == 2) {
                 EXPECT_TRUE(Runtime::get().cancel_timer(self));
             }
         }},
        {"a cancels b that is due at the same instant", 10, 0,
         [](TimerId, TimerId other, int count) {
             if (count == 1) {
                 EXPECT_TRUE(Runtime::get().cancel_timer(other));
             }
         }},
        {"cancelling twice is harmless", 1, 10,
         [](TimerId self, TimerId, int) {
             EXPECT_TRUE(Runtime::get().cancel_timer(self));
             EXPECT_FALSE(Runtime::get().cancel_timer(self));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rt().reset(std::make_unique<VirtualClock>(start_epoch));
        int runs_a = 0, runs_b = 0;
        // Declared before the timers because a's callback reads both by reference. Callbacks run
        // in the advance below, when both ids have been assigned.
        TimerId a = 0, b = 0;
        a = rt().perform_with_delay(
            100,
            [&](const Event& e) {
                ++runs_a;
                c.in_a(a, b, static_cast<int>(e.number("count")));
            },
            10);
        b = rt().perform_with_delay(
            100, [&](const Event&) { ++runs_b; }, 10);
        rt().advance(5000);
        EXPECT_EQ(runs_a, c.expected_a);
        EXPECT_EQ(runs_b, c.expected_b);
        // A cancelled timer and one that has used up its iterations look the same from outside:
        // neither is pending.
        EXPECT_FALSE(rt().timer_pending(a));
        EXPECT_FALSE(rt().timer_pending(b));
    }
}

TEST_F(RuntimeTest, AOneShotTimerIsNoLongerPendingInsideItsCallback) {
    TimerId id = 0;
    bool pending_inside = true;
    // The callback reads id by reference, which is set by the time it runs. The timer has to count
    // as finished before its callback starts, so code inside the callback sees false and
    // cancelling it later returns false as well.
    id = rt().perform_with_delay(10, [&](const Event&) { pending_inside = rt().timer_pending(id); });
    EXPECT_TRUE(rt().timer_pending(id));
    rt().advance(20);
    EXPECT_FALSE(pending_inside);
    EXPECT_FALSE(rt().cancel_timer(id));
}

TEST_F(RuntimeTest, CallbacksMayAddTimers) {
    std::vector<double> fired;
    // A delay counts from the moment of the callback that asks for it: 100, then 100 + 50 = 150,
    // then 150 + 1 = 151. All three fall within the one advance, so timers added while it is under
    // way must be picked up by it.
    rt().perform_with_delay(100, [&](const Event&) {
        fired.push_back(now());
        // Capturing by reference here refers to the test's own fired, not to the outer callback,
        // so it stays valid after the outer one-shot timer is finished.
        rt().perform_with_delay(50, [&](const Event&) {
            fired.push_back(now());
            rt().perform_with_delay(1, [&](const Event&) { fired.push_back(now()); });
        });
    });
    rt().advance(1000);
    EXPECT_EQ(fired, (std::vector<double>{100, 150, 151}));
}

TEST_F(RuntimeTest, ResetDropsPendingTimers) {
    int runs = 0;
    rt().perform_with_delay(10, [&](const Event&) { ++runs; });
    rt().reset(std::make_unique<VirtualClock>(start_epoch));
    rt().advance(100);
    EXPECT_EQ(runs, 0);
}

// ---- frames -----------------------------------------------------------------

TEST_F(RuntimeTest, SixtyFramesASecondWithTimeStamps) {
    struct Case {
        const char* name;
        // Each row adds up to 1000 ms, cut differently; the frames must not depend on the cuts.
        // The last row adds the rounded value of 1000/60 sixty times, so rounding errors must not
        // lose or add a frame either.
        std::vector<double> chunks;
    };
    const Case cases[] = {
        {"one advance", {1000}},
        {"two halves", {500, 500}},
        {"odd steps", {7, 93, 250, 1, 649}},
        {"frame by frame", std::vector<double>(60, 1000.0 / 60.0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rt().reset(std::make_unique<VirtualClock>(start_epoch));
        std::vector<double> times;
        rt().add_listener("enterFrame", [&](const Event& e) {
            times.push_back(e.number("time", -1));
            return false;
        });
        for (double ms : c.chunks)
            rt().advance(ms);
        ASSERT_EQ(times.size(), 60u);
        // The first frame comes one frame length after the reset, at 16.67 ms, and not at 0; the
        // sixtieth falls on 1000. The tolerance allows for rounding in the frame times.
        for (std::size_t i = 0; i < times.size(); ++i)
            EXPECT_NEAR(times[i], (i + 1) * 1000.0 / 60.0, 1e-6) << "frame " << i + 1;
        EXPECT_NEAR(times.back(), 1000, 1e-6);
    }
}

TEST_F(RuntimeTest, TimeUntilNextWorkNamesTheNextFrameOrTimer) {
    // With no timers the next work is the first frame. Once a timer due at 5 ms exists, the nearer
    // of the two is the answer.
    EXPECT_NEAR(rt().ms_until_next_work(), 1000.0 / 60.0, 1e-9);
    rt().perform_with_delay(5, [](const Event&) {});
    EXPECT_NEAR(rt().ms_until_next_work(), 5, 1e-9);
}

// ---- transitions --------------------------------------------------------------

TEST_F(RuntimeTest, EachEasingAtItsMidpoint) {
    struct Case {
        Easing easing;
        const char* name;
        double midpoint; // progress at half the time
    };
    // With t = 0.5, inCubic gives 0.5^3 = 0.125, inExpo 2^(10 * (0.5 - 1)) = 2^-5 = 1/32, outQuad
    // 1 - 0.5^2 = 0.75 and outCirc the square root of 1 - 0.5^2. inOutQuad joins its two halves at
    // 0.5.
    const Case cases[] = {
        {Easing::linear, "linear", 0.5},        {Easing::inCubic, "inCubic", 0.125},
        {Easing::inExpo, "inExpo", 1.0 / 32.0}, {Easing::outQuad, "outQuad", 0.75},
        {Easing::inOutQuad, "inOutQuad", 0.5},  {Easing::outCirc, "outCirc", std::sqrt(0.75)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rt().reset(std::make_unique<VirtualClock>(start_epoch));
        // The ends must be exact. The plain formula of inExpo gives 2^-10 at 0, about 0.001, which
        // would fail here and make an object jump slightly as its transition begins.
        EXPECT_DOUBLE_EQ(ease(c.easing, 0), 0);
        EXPECT_DOUBLE_EQ(ease(c.easing, 1), 1);
        auto obj = std::make_shared<Dummy>();
        int completed = 0;
        TransitionParams p;
        // Chosen so that both the half and the end fall on frames: 300 ms is frame 18 and 600 ms
        // is frame 36. The midpoint can then be compared without allowing for a part of a frame.
        p.time = 600;
        p.easing = c.easing;
        p.to = {{Prop::x, 100}};
        p.onComplete = [&] { ++completed; };
        rt().transition_to(obj, p);
        rt().advance(300); // exactly 18 frames
        EXPECT_NEAR(obj->get_prop(Prop::x), 100 * c.midpoint, 1e-9);
        EXPECT_EQ(completed, 0);
        rt().advance(300);
        EXPECT_DOUBLE_EQ(obj->get_prop(Prop::x), 100);
        EXPECT_EQ(completed, 1);
        // Runs on well past the end to show that onComplete does not come a second time and that
        // the finished transition leaves the list.
        rt().advance(1000);
        EXPECT_EQ(completed, 1);
        EXPECT_EQ(rt().running_transitions(), 0u);
    }
}

TEST_F(RuntimeTest, TransitionsMoveEveryProperty) {
    auto obj = std::make_shared<Dummy>();
    TransitionParams p;
    p.time = 200;
    p.to = {{Prop::x, 10},      {Prop::y, -20},       {Prop::xScale, 2},
            {Prop::yScale, -1}, {Prop::rotation, 90}, {Prop::alpha, 0}};
    rt().transition_to(obj, p);
    rt().advance(100);
    // Halfway between Dummy's starting values and the targets: xScale from 1 to 2 is at 1.5,
    // yScale from 1 to -1 at 0, alpha from 1 to 0 at 0.5. The easing is left at its default, which
    // must give one half at this point.
    const double halfway[6] = {5, -10, 1.5, 0, 45, 0.5};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(obj->values[i], halfway[i], 1e-9);
    }
    // Goes 100 ms past the end. The values must stop on the targets exactly instead of running
    // beyond them.
    rt().advance(200);
    const double end[6] = {10, -20, 2, -1, 90, 0};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(obj->values[i], end[i]);
    }
}

TEST_F(RuntimeTest, TransitionDelayAndStartValueTakenWhenItBegins) {
    auto obj = std::make_shared<Dummy>();
    TransitionParams p;
    p.time = 400;
    // The transition waits until 200 ms and then runs for its full 400, so it ends at 600; the
    // delay is not taken out of the time.
    p.delay = 200;
    p.to = {{Prop::x, 100}};
    rt().transition_to(obj, p);
    rt().advance(100);
    EXPECT_DOUBLE_EQ(obj->get_prop(Prop::x), 0);
    obj->set_prop(Prop::x, 20); // changed during the delay: the transition starts from here
    rt().advance(300);          // 200 ms into the transition
    // Halfway from 20 to 100 is 60. A start value read when transition_to was called would have
    // been 0 and given 50.
    EXPECT_NEAR(obj->get_prop(Prop::x), 60, 1e-9);
    rt().advance(200);
    EXPECT_DOUBLE_EQ(obj->get_prop(Prop::x), 100);
}

TEST_F(RuntimeTest, EndingTransitionsEarly) {
    struct Case {
        const char* name;
        // Gets the object, the pointer that owns it and the transition's id, so that each row can
        // end the transition in its own way.
        std::function<void(Dummy&, std::shared_ptr<Dummy>&, TransitionId)> at_half;
        bool cancelled_result;
    };
    const Case cases[] = {
        {"cancel by id",
         [](Dummy&, std::shared_ptr<Dummy>&, TransitionId id) {
             EXPECT_TRUE(Runtime::get().cancel_transition(id));
         },
         true},
        {"cancel all of the target",
         [](Dummy& d, std::shared_ptr<Dummy>&, TransitionId) { Runtime::get().cancel_transitions_of(&d); },
         true},
        {"target no longer alive", [](Dummy& d, std::shared_ptr<Dummy>&, TransitionId) { d.alive = false; },
         false},
        {"target destroyed", [](Dummy&, std::shared_ptr<Dummy>& owner, TransitionId) { owner.reset(); },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rt().reset(std::make_unique<VirtualClock>(start_epoch));
        auto obj = std::make_shared<Dummy>();
        // Gives access to the object without adding an owner, which the row that destroys the
        // target depends on.
        Dummy* raw = obj.get();
        int completed = 0;
        TransitionParams p;
        p.time = 400;
        p.to = {{Prop::x, 100}};
        p.onComplete = [&] { ++completed; };
        TransitionId id = rt().transition_to(obj, p);
        EXPECT_NE(id, 0u);
        rt().advance(200);
        double at_half = raw->get_prop(Prop::x);
        auto keep = obj; // keeps the memory alive for the check below when the case drops obj
        c.at_half(*raw, obj, id);
        // In the row that destroys the target, this gives up the last reference held by the test.
        // A runtime that kept the target alive itself would finish the transition and fail the
        // check on completed.
        keep.reset();
        // Far more than the 200 ms that were left, so an ending that failed to take hold would
        // show up as a completed transition.
        rt().advance(1000);
        EXPECT_EQ(completed, 0);
        EXPECT_EQ(rt().running_transitions(), 0u);
        // obj is empty in the row that destroys the target. In the others the property stays where
        // the transition left it, without a jump to the target or back to the start.
        if (obj) {
            EXPECT_DOUBLE_EQ(obj->get_prop(Prop::x), at_half);
        }
        // An id is of no more use once its transition has ended, whichever way that happened.
        EXPECT_FALSE(rt().cancel_transition(id));
    }
}

TEST_F(RuntimeTest, OnCompleteMayStartTheNextTransition) {
    auto obj = std::make_shared<Dummy>();
    std::vector<double> completed_at;
    // Built before first because the callback of first starts it, and declared in the test body so
    // that it is still there when that callback runs.
    TransitionParams second;
    second.time = 100;
    second.to = {{Prop::x, 0}};
    second.onComplete = [&] { completed_at.push_back(now()); };
    TransitionParams first;
    first.time = 100;
    first.to = {{Prop::x, 50}};
    first.onComplete = [&] {
        completed_at.push_back(now());
        // Adds a transition to the same object while the runtime is still dealing with the one
        // that has just completed, so starting one from onComplete must not disturb that work.
        rt().transition_to(obj, second);
    };
    rt().transition_to(obj, first);
    // settle has to wait for the second transition too, although it did not exist when settle was
    // called.
    EXPECT_TRUE(rt().settle());
    ASSERT_EQ(completed_at.size(), 2u);
    EXPECT_DOUBLE_EQ(obj->get_prop(Prop::x), 0);
    EXPECT_GE(completed_at[1] - completed_at[0], 100);
}

TEST_F(RuntimeTest, ZeroTimeTransitionEndsOnTheNextFrame) {
    auto obj = std::make_shared<Dummy>();
    int completed = 0;
    TransitionParams p;
    p.time = 0;
    p.to = {{Prop::alpha, 0}};
    p.onComplete = [&] { ++completed; };
    rt().transition_to(obj, p);
    // Covers the frame at 16.67 ms but not the next at 33.33, so the final value and onComplete
    // must both come from that single frame.
    rt().advance(20);
    EXPECT_DOUBLE_EQ(obj->get_prop(Prop::alpha), 0);
    EXPECT_EQ(completed, 1);
}

// ---- settle and pollers ---------------------------------------------------------

TEST_F(RuntimeTest, SettleWaitsForTransitionsAndIo) {
    struct Case {
        const char* name;
        double transition_ms; // 0: none
        int busy_polls;       // the poller reports work for this many turns; -1 for ever
        double max_ms;
        bool settles;
        // Bounds for the clock after settle, counted from 0. The upper ones leave room for one
        // frame, as a transition ends on a frame: 400 + 16.67 stays below 417.
        double min_elapsed, max_elapsed;
    };
    // The last two rows run into max_ms: settle returns false and the clock stands exactly at the
    // limit, not at a frame after it.
    const Case cases[] = {
        {"nothing to wait for", 0, 0, 10000, true, 0, 17},
        {"a transition", 400, 0, 10000, true, 400, 417},
        {"I/O in flight", 0, 30, 10000, true, 100, 1000},
        {"I/O that never ends", 0, -1, 500, false, 500, 500},
        {"a transition longer than the limit", 2000, 0, 1000, false, 1000, 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rt().reset(std::make_unique<VirtualClock>(start_epoch));
        auto obj = std::make_shared<Dummy>();
        // A row without a transition must not start one with time 0, since that would still be
        // waiting for its frame.
        if (c.transition_ms > 0) {
            TransitionParams p;
            p.time = c.transition_ms;
            p.to = {{Prop::y, 1}};
            rt().transition_to(obj, p);
        }
        int polls = 0;
        rt().add_poller([&] {
            ++polls;
            // With busy_polls at 30, calls 1 to 30 report work and the 31st reports none; with 0
            // the first call already reports none. A negative value keeps the poller busy for
            // good.
            return c.busy_polls < 0 || polls <= c.busy_polls;
        });
        EXPECT_EQ(rt().settle(c.max_ms), c.settles);
        EXPECT_GE(now(), c.min_elapsed);
        EXPECT_LE(now(), c.max_elapsed);
    }
}

TEST_F(RuntimeTest, PollersRunEveryTurnUntilRemoved) {
    int polls = 0;
    ListenerId id = 0;
    id = rt().add_poller([&] {
        // The poller removes itself during its third call and still returns true. That last answer
        // must not count as work in flight once the poller is gone.
        if (++polls == 3)
            rt().remove_poller(id);
        return true;
    });
    // Long enough for a first turn, so that io_in_flight reflects an answer the poller has given.
    rt().advance(5);
    EXPECT_TRUE(rt().io_in_flight());
    rt().advance(1000);
    EXPECT_EQ(polls, 3);
    EXPECT_FALSE(rt().io_in_flight());
}

// ---- runtime listeners ------------------------------------------------------------

TEST_F(RuntimeTest, DispatchReturnsHandledWhenAnyListenerSaysSo) {
    struct Case {
        const char* name;
        std::vector<bool> results;
        bool handled;
    };
    // The two mixed rows tell a true combination of all answers from one that takes just the first
    // or the last.
    const Case cases[] = {
        {"no listener", {}, false},
        {"one false", {false}, false},
        {"one true", {true}, true},
        {"true then false", {true, false}, true},
        {"false then true", {false, true}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rt().reset(std::make_unique<VirtualClock>(start_epoch));
        std::vector<int> ran;
        // Adds one listener per entry in results. Each takes its index by value, since the
        // dispatch comes after the loop has ended.
        for (std::size_t i = 0; i < c.results.size(); ++i)
            rt().add_listener("key", [&ran, &c, i](const Event& e) {
                EXPECT_EQ(e.text("keyName"), "back");
                ran.push_back(static_cast<int>(i));
                // The cast gives the lambda a plain bool to return, whatever vector<bool> hands
                // out for an element.
                return static_cast<bool>(c.results[i]);
            });
        // Answers true to another event name; if names were mixed up, the rows that expect false
        // would fail.
        rt().add_listener("other", [](const Event&) { return true; });
        Event key{"key", Json{{"keyName", "back"}, {"phase", "up"}}};
        EXPECT_EQ(rt().dispatch(key), c.handled);
        // Every listener of the name runs, in the order added.
        EXPECT_EQ(ran.size(), c.results.size());
        for (std::size_t i = 0; i < ran.size(); ++i)
            EXPECT_EQ(ran[i], static_cast<int>(i));
    }
}

TEST_F(RuntimeTest, ListenersChangedDuringDispatch) {
    std::vector<std::string> ran;
    // Declared first because the first listener reads both ids by reference while it runs, after
    // they have been assigned.
    ListenerId second = 0, self = 0;
    self = rt().add_listener("system", [&](const Event&) {
        ran.push_back("first");
        // The listener goes on to read its captures after removing itself, so the runtime has to
        // keep the callable alive until it returns.
        rt().remove_listener(self);
        // The second listener has not had its turn in this dispatch. Removing it must take effect
        // at once, not from the next event on.
        rt().remove_listener(second);
        // A listener added during a dispatch waits for the next event. It refers to the test's
        // ran, not to the listener around it, which is already removed.
        rt().add_listener("system", [&](const Event&) {
            ran.push_back("added");
            return false;
        });
        return false;
    });
    second = rt().add_listener("system", [&](const Event&) {
        ran.push_back("second");
        return false;
    });
    rt().dispatch(Event{"system", Json{{"type", "applicationStart"}}});
    EXPECT_EQ(ran, (std::vector<std::string>{"first"}));
    ran.clear();
    rt().dispatch(Event{"system", Json{{"type", "applicationSuspend"}}});
    EXPECT_EQ(ran, (std::vector<std::string>{"added"}));
}

TEST_F(RuntimeTest, RemovedEnterFrameListenerStopsAtOnce) {
    int frames = 0;
    ListenerId id = 0;
    // The advance below spans 60 frames, so 55 more pass after the removal without another call.
    id = rt().add_listener("enterFrame", [&](const Event&) {
        if (++frames == 5)
            rt().remove_listener(id);
        return false;
    });
    rt().advance(1000);
    EXPECT_EQ(frames, 5);
}

TEST_F(RuntimeTest, ExitRequest) {
    // The reset in SetUp must leave no exit request behind from an earlier test.
    EXPECT_FALSE(rt().exit_requested());
    rt().request_exit();
    EXPECT_TRUE(rt().exit_requested());
}

// ---- exceptions -------------------------------------------------------------------

TEST_F(RuntimeTest, ExceptionsReachTheUnhandledErrorListeners) {
    struct Case {
        const char* name;
        std::function<void()> arrange; // sets up something that throws "boom"
    };
    // Each row makes a different kind of callback throw, at the latest about 50 ms into the run,
    // so that every route by which the runtime calls outside code is shown to catch.
    const Case cases[] = {
        {"timer",
         [] {
             Runtime::get().perform_with_delay(10, [](const Event&) { throw std::runtime_error("boom"); });
         }},
        {"repeating timer",
         [] {
             Runtime::get().perform_with_delay(
                 10,
                 [](const Event& e) {
                     if (e.number("count") == 2)
                         throw std::runtime_error("boom");
                 },
                 3);
         }},
        {"enterFrame listener",
         [] {
             Runtime::get().add_listener("enterFrame",
                                         [](const Event&) -> bool { throw std::runtime_error("boom"); });
         }},
        {"transition onComplete",
         [] {
             // Static, so that the object outlives this lambda. A transition whose target is gone
             // ends without calling onComplete, and nothing would throw.
             static auto obj = std::make_shared<Dummy>();
             TransitionParams p;
             p.time = 50;
             p.to = {{Prop::x, 1}};
             p.onComplete = [] { throw std::runtime_error("boom"); };
             Runtime::get().transition_to(obj, p);
         }},
        {"poller", [] { Runtime::get().add_poller([]() -> bool { throw std::runtime_error("boom"); }); }},
        {"custom event listener",
         [] {
             Runtime::get().add_listener("adEvent",
                                         [](const Event&) -> bool { throw std::runtime_error("boom"); });
             Runtime::get().perform_with_delay(
                 30, [](const Event&) { Runtime::get().dispatch(Event{"adEvent"}); });
         }},
        {"touch listener",
         [] {
             // r goes out of scope when the lambda returns, so the display has to hold the rect
             // until the touch arrives 30 ms later.
             auto r = Display::newRect(nullptr, 0, 0, 100, 100);
             r->addTouchListener([](const TouchEvent&) -> bool { throw std::runtime_error("boom"); });
             Runtime::get().perform_with_delay(30, [](const Event&) {
                 Display::touch(TouchPhase::began, 50, 50, 1, Runtime::get().getTimer());
             });
         }},
        {"thrown non-exception",
         [] { Runtime::get().perform_with_delay(10, [](const Event&) { throw 42; }); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Takes away the rect of an earlier row together with its throwing touch listener.
        Display::reset();
        rt().reset(std::make_unique<VirtualClock>(start_epoch));
        std::vector<Event> errors;
        // In place before arrange sets anything up, so that no error can go by unseen.
        rt().add_listener("unhandledError", [&](const Event& e) {
            errors.push_back(e);
            return true;
        });
        c.arrange();
        int later = 0;
        // Due well after the first failure of each row. It runs only if the exception did not end
        // the advance.
        rt().perform_with_delay(200, [&](const Event&) { ++later; });
        rt().advance(300);
        // Without this the loop below would pass on an empty list. The list may hold several
        // errors, since the throwing frame listener and poller are called again on later turns.
        ASSERT_FALSE(errors.empty());
        for (const auto& e : errors) {
            EXPECT_EQ(e.name, "unhandledError");
            // An int carries no message, so for that row it is enough that the runtime supplies
            // some text of its own.
            if (std::string(c.name) != "thrown non-exception")
                EXPECT_EQ(e.text("errorMessage"), "boom");
            else
                EXPECT_FALSE(e.text("errorMessage").empty());
            EXPECT_FALSE(e.text("stackTrace").empty());
        }
        EXPECT_EQ(later, 1); // the loop went on
    }
}

TEST_F(RuntimeTest, ErrorsWithoutListenerOrInsideTheErrorListenerAreLogged) {
    // No unhandledError listener exists yet, so the message must end up on stderr.
    testing::internal::CaptureStderr();
    rt().perform_with_delay(10, [](const Event&) { throw std::runtime_error("nobody listens"); });
    rt().advance(20);
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("nobody listens"), std::string::npos);

    int calls = 0;
    rt().add_listener("unhandledError", [&](const Event&) -> bool {
        ++calls;
        throw std::runtime_error("listener fails too");
    });
    // Reading the captured text ended the first capture, so the second half needs a new one.
    testing::internal::CaptureStderr();
    rt().perform_with_delay(10, [](const Event&) { throw std::runtime_error("first"); });
    rt().advance(20);
    log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(calls, 1); // no loop back into the failing listener
    // The exception thrown by the listener itself goes to the log, as it cannot be reported to the
    // listener that raised it.
    EXPECT_NE(log.find("listener fails too"), std::string::npos);
}

TEST_F(RuntimeTest, RunCatchingRunsAndCatches) {
    std::string message;
    rt().add_listener("unhandledError", [&](const Event& e) {
        message = e.text("errorMessage");
        return true;
    });
    bool ran = false;
    rt().run_catching([&] { ran = true; });
    EXPECT_TRUE(ran);
    EXPECT_TRUE(message.empty());
    // The exception stops inside run_catching and takes the same way to the unhandledError
    // listener as one from a timer.
    rt().run_catching([] { throw std::logic_error("bad"); }, "test");
    EXPECT_EQ(message, "bad");
}

// ---- guards for late callbacks ----------------------------------------------

// A guard comes only from its owner's Liveness: one made without an owner
// would drop whatever it wraps without a word.
static_assert(!std::is_default_constructible_v<Guard>);
// is_constructible also says no for a private constructor, so this holds even if Guard has one
// that Liveness uses; outside code cannot build a guard from a bare weak_ptr.
static_assert(!std::is_constructible_v<Guard, std::weak_ptr<const int>>);

TEST_F(RuntimeTest, AGuardedCallbackDoesNothingOnceItsOwnerIsGone) {
    // Held by pointer so that the test can end the owner at a moment of its choosing while the
    // guard and the wrapped callbacks live on.
    auto owner = std::make_unique<Liveness>();
    const Guard guard = owner->guard();
    int runs = 0;
    // The owner is dropped at 20 ms, between the two due times, so the first timer runs and the
    // second finds its owner gone.
    rt().perform_with_delay(10, guard([&runs](const Event&) { ++runs; }));
    rt().perform_with_delay(30, guard([&runs](const Event&) { ++runs; }));
    auto answer = guard([&runs](const Event&) {
        ++runs;
        return true;
    });
    rt().advance(20);
    EXPECT_EQ(runs, 1);
    // While the owner lives, the wrapper passes the argument in and the return value out
    // unchanged.
    EXPECT_TRUE(answer(Event{"completion"}));
    EXPECT_EQ(runs, 2);

    owner.reset();
    EXPECT_FALSE(guard.alive());
    // Moves the clock to 40 ms, past the second timer's due time. The timer itself was not
    // cancelled; it is the wrapper that skips the call.
    rt().advance(20);
    EXPECT_EQ(runs, 2) << "the timer due after its owner went ran";
    EXPECT_FALSE(answer(Event{"completion"})) << "an answer that returns a value gets the default one";
    EXPECT_EQ(runs, 2);
}

TEST_F(RuntimeTest, ARenewedLivenessDisownsTheAnswersOnTheirWay) {
    Liveness owner;
    int runs = 0;
    auto early = owner.guard()([&runs] { ++runs; });
    // Ends every guard taken so far while the owner itself lives on. Of the two wrapped callbacks,
    // early now does nothing and late still runs, which makes runs 1.
    owner.renew();
    auto late = owner.guard()([&runs] { ++runs; });
    early();
    late();
    EXPECT_EQ(runs, 1);
    // A copy is an owner of its own: the original going ends only its guards.
    auto original = std::make_unique<Liveness>();
    const Liveness copy = *original;
    auto of_copy = copy.guard()([&runs] { ++runs; });
    original.reset();
    of_copy();
    EXPECT_EQ(runs, 2);
}

// ---- clocks and local time --------------------------------------------------------

class LocalTimeTest : public ::testing::Test {
  protected:
    // Sets a zone with daylight saving, so that the expected values do not depend on the machine's
    // own setting.
    void SetUp() override {
        const char* tz = std::getenv("TZ");
        // Copied before setenv is called, because the pointer from getenv may no longer be valid
        // after the environment changes.
        m_saved = tz ? tz : "";
        // Keeps an unset TZ apart from an empty one, as TearDown must remove the variable in the
        // first case and not set it to an empty string.
        m_had = tz != nullptr;
        setenv("TZ", "Europe/Berlin", 1);
        // The C library may keep using the zone it read earlier until tzset is called, so a change
        // to TZ has to be followed by it, here and in TearDown.
        tzset();
    }
    void TearDown() override {
        if (m_had)
            setenv("TZ", m_saved.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

  private:
    std::string m_saved;
    bool m_had = false;
};

TEST_F(LocalTimeTest, LocalTimeFollowsDaylightSaving) {
    struct Case {
        double epoch;
        // The fields are year, month, day, hour, min, sec, wday, yday and isdst. Month and yday
        // count from 1, and wday has Sunday as 1, so a Monday is 2. 15 July is day 197 in the leap
        // year 2024: 182 days up to the end of June, plus 15.
        LocalTime expected;
    };
    const Case cases[] = {
        {1705311000, {2024, 1, 15, 10, 30, 0, 2, 15, 0}},    // winter, UTC+1, a Monday
        {1721032200, {2024, 7, 15, 10, 30, 0, 2, 197, 1}},   // summer, UTC+2
        {1711846799, {2024, 3, 31, 1, 59, 59, 1, 91, 0}},    // the last second of winter time
        {1711846800, {2024, 3, 31, 3, 0, 0, 1, 91, 1}},      // the clock jumps from 2:00 to 3:00
        {1730026800, {2024, 10, 27, 12, 0, 0, 1, 301, 0}},   // back to winter time
        {1705311000.75, {2024, 1, 15, 10, 30, 0, 2, 15, 0}}, // fractions are cut off
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.epoch);
        LocalTime t = local_time(c.epoch);
        EXPECT_EQ(t.year, c.expected.year);
        EXPECT_EQ(t.month, c.expected.month);
        EXPECT_EQ(t.day, c.expected.day);
        EXPECT_EQ(t.hour, c.expected.hour);
        EXPECT_EQ(t.min, c.expected.min);
        EXPECT_EQ(t.sec, c.expected.sec);
        EXPECT_EQ(t.wday, c.expected.wday);
        EXPECT_EQ(t.yday, c.expected.yday);
        EXPECT_EQ(t.isdst, c.expected.isdst);
    }
}

TEST_F(LocalTimeTest, MakeTimeNormalisesLikeMktime) {
    struct Case {
        const char* name;
        // The rows leave wday, yday and isdst at their defaults. The summer row shows that the
        // unset daylight saving field does not shift noon by an hour.
        LocalTime in;
        const char* expected; // as "%Y-%m-%d %H:%M:%S"
    };
    // Fields out of range carry over: 32 January is 1 February, month 13 is January of the next
    // year, and day 0 is the last day of the month before. Hour 25 on 28 February gives 1:00 on
    // the 29th, because 2024 is a leap year.
    const Case cases[] = {
        {"plain", {2024, 1, 15, 10, 30, 0}, "2024-01-15 10:30:00"},
        {"day 32", {2024, 1, 32, 12, 0, 0}, "2024-02-01 12:00:00"},
        {"month 13", {2024, 13, 1, 12, 0, 0}, "2025-01-01 12:00:00"},
        {"hour 25", {2024, 2, 28, 25, 0, 0}, "2024-02-29 01:00:00"},
        {"day 0", {2024, 3, 0, 12, 0, 0}, "2024-02-29 12:00:00"},
        {"summer noon", {2024, 7, 1, 12, 0, 0}, "2024-07-01 12:00:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Formats the result back into local time, so the expected values can be read as dates
        // instead of epoch seconds.
        EXPECT_EQ(format_time("%Y-%m-%d %H:%M:%S", make_time(c.in)), c.expected);
    }
}

TEST_F(LocalTimeTest, ParseLocalDateTime) {
    struct Case {
        const char* text;
        bool ok;
        double epoch;
    };
    // A date without a time means local midnight: 1705273200 is 37800 seconds, or 10.5 hours,
    // before the first row. Unlike make_time, the parser refuses 30 February instead of carrying
    // it over, and it also refuses single digits, a T between date and time, half a time and
    // trailing text.
    const Case cases[] = {
        {"2024-01-15 10:30", true, 1705311000},
        {"2024-07-15 10:30", true, 1721032200},
        {"2024-01-15", true, 1705273200},
        {"2024-02-29 00:00", true, 1709161200},
        {"", false, 0},
        {"2024-13-01", false, 0},
        {"2024-02-30", false, 0},
        {"2023-02-29", false, 0},
        {"2024-1-15", false, 0},
        {"2024-01-15 24:00", false, 0},
        {"2024-01-15 10:60", false, 0},
        {"2024-01-15T10:30", false, 0},
        {"2024-01-15 10:30x", false, 0},
        {"2024-01-15 10", false, 0},
        {"abcd-ef-gh", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        double epoch = -1;
        EXPECT_EQ(parse_local_datetime(c.text, epoch), c.ok);
        // After a failed parse the content of epoch is not checked, so callers should go by the
        // return value alone.
        if (c.ok) {
            EXPECT_DOUBLE_EQ(epoch, c.epoch);
        }
    }
}

TEST_F(LocalTimeTest, FormatTime) {
    // 1721032200 is 8:30 UTC, shown as 10:30 because Berlin is two hours ahead in summer.
    EXPECT_EQ(format_time("%Y-%m-%d %H:%M", 1721032200), "2024-07-15 10:30");
    EXPECT_EQ(format_time("%d.%m.%Y", 1705311000), "15.01.2024");
    EXPECT_EQ(format_time("", 1705311000), "");
}

TEST(ClockTest, VirtualClockMovesOnlyWhenAdvanced) {
    // The constructor takes epoch seconds while advance takes milliseconds: 1000.5 s plus 1500 ms
    // gives 1002 s. now_ms counts from 0 whatever the epoch is.
    VirtualClock clock(1000.5);
    EXPECT_TRUE(clock.is_virtual());
    EXPECT_DOUBLE_EQ(clock.now_ms(), 0);
    EXPECT_DOUBLE_EQ(clock.epoch_seconds(), 1000.5);
    clock.advance(1500);
    EXPECT_DOUBLE_EQ(clock.now_ms(), 1500);
    EXPECT_DOUBLE_EQ(clock.epoch_seconds(), 1002);
    clock.advance_to(1000); // never backwards
    EXPECT_DOUBLE_EQ(clock.now_ms(), 1500);
}

TEST(ClockTest, RealClockStartsNearZeroAndNearNow) {
    RealClock clock;
    EXPECT_FALSE(clock.is_virtual());
    EXPECT_GE(clock.now_ms(), 0);
    // Shows that now_ms does not count from the epoch; a whole minute leaves room for a slow
    // machine.
    EXPECT_LT(clock.now_ms(), 60000);
    // std::time cuts off to whole seconds and the two clocks are read one after the other, so a
    // few seconds of difference are allowed.
    EXPECT_NEAR(clock.epoch_seconds(), static_cast<double>(std::time(nullptr)), 5);
}

} // namespace
