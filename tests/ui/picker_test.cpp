/*
 * Wheel picker: building, the reading rule, setIndex and setValue, drags
 * against the bounds, flings with their speed limit, and the snap.
 */
#include "ui_fixture.h"

#include "ui/picker.h"

#include <cmath>

namespace uitest {
namespace {

using ui::WheelPicker;

// Runs wheels against simulated touches and a stepped clock, then compares where the entries lie
// with where the rules say they should. The fixture builds a wheel and its spin callback logs the
// time of the call, so a test can clear the log and count what follows. Positions are read as an
// entry's distance from the centre line, where 0 means chosen. Entry numbers run from 1, while the
// vectors behind them run from 0. Most tests set an index first, then drag or flick, then let time
// pass so that the snap can finish.
std::vector<Json> months() {
    return {"January", "February", "March",     "April",   "May",      "June",
            "July",    "August",   "September", "October", "November", "December"};
}

// The theme is set before a wheel is built, because the band's colour is checked against that
// theme's cyan. The spin callback captures the fixture, so a wheel must not call it after the
// fixture has gone.
class PickerTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        set_theme(50);
    }
    // A picker at left 200, top 300, 300 by 300: its centre line is y 450.
    ui::newPicker::Made make(std::vector<Json> entries = months()) {
        auto made = ui::newPicker::create(nullptr, 200, 300, 300, 300, entries, [this](WheelPicker& p) {
            spins.push_back(now());
            (void)p;
        });
        return made;
    }
    // The index of the entry nearest the centre line.
    static int nearest(const WheelPicker& p) {
        // Starts from entry 1 and replaces it only on a strictly smaller distance, so on a tie the
        // lower number wins. With no entries the loop does not run and 1 comes back, which is why
        // the empty-wheel test does not use it.
        int best = 1;
        for (int i = 2; i <= int(p.objs.size()); ++i)
            if (std::abs(p.entry_centre(i)) < std::abs(p.entry_centre(best)))
                best = i;
        return best;
    }
    std::vector<double> spins;
};

TEST_F(PickerTest, BuildsTheFrameAroundTheWheel) {
    auto made = make();
    auto& p = *made.picker;
    ASSERT_EQ(p.objs.size(), 12u);
    EXPECT_EQ(p.entries.size(), 12u);
    for (int i = 1; i <= 12; ++i) {
        SCOPED_TRACE(i);
        // A new wheel has its first entry's top edge on the centre line, not its middle: entry 1
        // starts at 450 and entry 3 at 450 + 2 * 53 = 556. The middle reaches the line only after
        // setIndex or a snap.
        const auto& o = p.objs[std::size_t(i - 1)];
        EXPECT_EQ(o->tag["index"], i);
        EXPECT_EQ(o->tag["myValue"], months()[std::size_t(i - 1)]);
        // Top edges 53 apart from the centre line down.
        EXPECT_NEAR(o->contentBounds().yMin, 450 + (i - 1) * 53, 1e-9);
        EXPECT_NEAR(o->x, 0, 1e-9);
    }
    // The wheel's group sits at the middle of the box, 200 + 300 / 2 = 350 and 300 + 300 / 2 =
    // 450, so an entry's position inside the group is already its distance from the centre line.
    EXPECT_DOUBLE_EQ(p.group->x, 350);
    EXPECT_DOUBLE_EQ(p.group->y, 450);
    // Band, box, wheel, frame from bottom to top.
    ASSERT_EQ(made.group->numChildren(), 4);
    auto band = made.group->child(1);
    EXPECT_DOUBLE_EQ(band->height(), 53);
    EXPECT_DOUBLE_EQ(band->y, 450);
    EXPECT_EQ(band->fill.top.r, core::palette::colourCyan.r);
    EXPECT_EQ(made.group->child(2), p.box);
    EXPECT_TRUE(p.box->isHitTestable);
    EXPECT_EQ(made.group->child(3), p.group);
    EXPECT_EQ(made.group->child(4), made.frame);
    EXPECT_DOUBLE_EQ(made.frame->strokeWidth, 3);
    EXPECT_EQ(made.frame->fill.kind, Paint::Kind::None);
    EXPECT_DOUBLE_EQ(p.params.drag, 0.05);
    EXPECT_DOUBLE_EQ(p.params.spdBump, 1000);
}

TEST_F(PickerTest, MaskSpansTheBox) {
    auto box = Display::newRect(nullptr, 0, 0, 256, 140);
    ui::PickerOptions o;
    o.maskImg = "test/mask.png";
    o.maskW = 64;
    o.maskH = 64;
    auto p = WheelPicker::create(Display::stage(), box, o);
    ASSERT_TRUE(p->group->mask());
    // The two scales follow different rules: the width divides by the full 64, the height by 60,
    // four less than maskH. Here that gives 4 across and about 2.33 down, where 140 / 64 would
    // give about 2.19.
    EXPECT_DOUBLE_EQ(p->group->maskScaleX, 256.0 / 64);
    EXPECT_DOUBLE_EQ(p->group->maskScaleY, 140.0 / 60);
    // Default entries: 1 to 12.
    EXPECT_EQ(p->entries.front(), 1);
    EXPECT_EQ(p->entries.back(), 12);
}

TEST_F(PickerTest, WideEntriesShrinkToTheBox) {
    // The first entry is wider than the 100-unit box and must come out 95 wide; "B" fits and keeps
    // its scale of 1, so shrinking is decided entry by entry.
    auto made = ui::newPicker::create(nullptr, 0, 0, 100, 300, {"A much too long entry for the box", "B"});
    auto wide = made.picker->objs[0];
    EXPECT_NEAR(wide->contentBounds().width(), 95, 1e-6);
    EXPECT_DOUBLE_EQ(made.picker->objs[1]->xScale, 1);
}

TEST_F(PickerTest, SetIndexAndSetValue) {
    auto made = make();
    auto& p = *made.picker;
    struct Case {
        const char* what;
        // The index is a double so that 2.5 can be passed and refused instead of being cut to 2 on
        // the way in.
        double index;
        bool ok;
    } index_cases[] = {
        {"zero", 0, false}, {"past the end", 13, false}, {"negative", -1, false}, {"not whole", 2.5, false},
        {"third", 3, true}, {"last", 12, true},          {"first", 1, true},
    };
    for (const auto& c : index_cases) {
        SCOPED_TRACE(c.what);
        // Read again for each case, since the accepted indices move the wheel. A refused index
        // must leave this distance as it was and call nothing back; an accepted one calls back
        // once.
        double before = p.entry_centre(1);
        spins.clear();
        EXPECT_EQ(p.setIndex(c.index), c.ok);
        if (c.ok) {
            EXPECT_NEAR(p.entry_centre(int(c.index)), 0, 1e-9);
            EXPECT_EQ(p.getIndex(), int(c.index));
            EXPECT_EQ(spins.size(), 1u);
        } else {
            EXPECT_DOUBLE_EQ(p.entry_centre(1), before);
            EXPECT_TRUE(spins.empty());
        }
    }
    // These cases build on each other: "march" moves to 3, "MAY" to 5, and the failed "Smarch"
    // must leave the wheel on that 5.
    struct ValueCase {
        const char* what;
        Json value;
        bool ok;
        int index;
    } value_cases[] = {
        {"lower case finds the capital", "march", true, 3},
        {"upper case", "MAY", true, 5},
        {"no match", "Smarch", false, 5},
    };
    for (const auto& c : value_cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(p.setValue(c.value), c.ok);
        EXPECT_EQ(p.getIndex(), c.index);
    }
    // "B" at 2 would match "b" if case were ignored, yet 3 is expected: an exact match wins over
    // an earlier one that differs in case. Below, the text "2" finds the number 2, and getValue
    // returns the stored number, not the text.
    auto twice = ui::newPicker::create(nullptr, 0, 0, 300, 300, {"a", "B", "b", "c"});
    EXPECT_TRUE(twice.picker->setValue("b"));
    EXPECT_EQ(twice.picker->getIndex(), 3);
    EXPECT_TRUE(twice.picker->setValue(Json(5)) == false);
    auto numbers = ui::newPicker::create(nullptr, 0, 0, 300, 300, {1, 2, 3});
    EXPECT_TRUE(numbers.picker->setValue("2"));
    EXPECT_EQ(numbers.picker->getValue(), 2);
}

TEST_F(PickerTest, FirstReadingAfterFiftyMilliseconds) {
    auto made = make();
    made.picker->setIndex(4);
    // Entries count from 1, so 0 here means that no reading has been recorded yet. Setting the
    // index does not record one at once; the clock has to move on first.
    EXPECT_EQ(made.picker->lastIndex, 0);
    advance(60);
    EXPECT_EQ(made.picker->lastIndex, 4);
    EXPECT_EQ(made.picker->lastValue, "April");
}

TEST_F(PickerTest, FingerThatRestsBeforeLiftingGivesNoFling) {
    auto made = make();
    auto& p = *made.picker;
    p.setIndex(1);
    spins.clear();
    // Eight moves of 15 carry the wheel 120 units up, a little over two entry steps of 53, then
    // the finger rests for 150 ms and the speed falls to 0.
    drag_and_hold(350, 450, -15, 8, 150);
    EXPECT_DOUBLE_EQ(p.spd, 0);
    // Taken before time passes, while the wheel is still where the finger left it. The snap must
    // then choose this entry, and its callback is the single one counted, because the log was
    // cleared after setIndex.
    int expect = nearest(p);
    advance(300);
    EXPECT_NEAR(p.entry_centre(expect), 0, 1e-9);
    EXPECT_EQ(p.getIndex(), expect);
    ASSERT_EQ(spins.size(), 1u);
}

TEST_F(PickerTest, FlingSpeedIsLimited) {
    auto made = make();
    made.picker->setIndex(1);
    // 100 units a frame at 60 frames a second is 6000 units a second, twice the limit, so the
    // speed is cut to 3000 and keeps its upward sign.
    flick(350, 500, -100, 3);
    EXPECT_DOUBLE_EQ(made.picker->spd, -3000);
    EXPECT_TRUE(made.picker->scrolling);
}

TEST_F(PickerTest, FlingsEndOnTheEntryTheirSpeedCarriesThemTo) {
    struct Case {
        const char* what;
        int from;
        double step;
        int n;
    } cases[] = {
        {"slow flick up", 1, -4, 4},
        {"medium flick up", 1, -8, 4},
        {"flick down", 10, 9, 4},
        {"flick past the end", 9, -30, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto made = make();
        auto& p = *made.picker;
        p.setIndex(c.from);
        flick(350, 450, c.step, c.n);
        ASSERT_TRUE(p.scrolling);
        // Replay the fling rule from the state at release.
        std::vector<double> ys;
        for (int i = 1; i <= 12; ++i)
            ys.push_back(p.entry_centre(i));
        double spd = p.spd, last = p.lastTime;
        // Turns the time of release into a frame number, so that the replay steps at whole
        // sixtieths of a second instead of adding up rounded frame lengths.
        auto frame = std::llround(now() * 60 / 1000);
        for (int k = 0; k < 1000; ++k) {
            double t = double(++frame) * 1000.0 / 60.0;
            // The step uses the speed from before this frame's loss of 5 percent; swapping the two
            // lines would shorten the predicted travel. A start speed of 240, for instance, falls
            // below 10 after 62 frames, having carried the wheel about 77 units.
            double step = spd * (t - last) / 1000;
            spd *= 1 - 0.05;
            last = t;
            for (auto& y : ys)
                y += step;
            // Checked after the move, so the frame that crosses a bound still counts in full. The
            // wheel stops when it is slow, when the first entry is 15 or more below the line, or
            // when the last is 15 or more above it.
            if (std::abs(spd) < 10 || ys.front() >= 15 || ys.back() <= -15)
                break;
        }
        int expect = 1;
        for (int i = 2; i <= 12; ++i)
            if (std::abs(ys[std::size_t(i - 1)]) < std::abs(ys[std::size_t(expect - 1)]))
                expect = i;
        // Two seconds are 120 frames. The 9-unit flick, at 540 units a second, needs 78 frames to
        // slow down, which leaves time for the snap.
        advance(2000);
        EXPECT_FALSE(p.scrolling);
        EXPECT_NEAR(p.entry_centre(expect), 0, 1e-9);
        EXPECT_EQ(p.getIndex(), expect);
        Display::reset();
    }
}

TEST_F(PickerTest, WheelStopsFollowingPastEitherEnd) {
    auto made = make();
    auto& p = *made.picker;
    p.setIndex(1);
    // The first entry goes to 10, which is still inside the bound, then to 20, and the other eight
    // moves change nothing. Upwards in steps of 7 the last entry goes to -7, -14 and -21.
    touch(TouchPhase::began, 350, 450);
    for (int i = 0; i < 10; ++i) {
        frames(1);
        touch(TouchPhase::moved, 350, 450 + 10 * (i + 1));
    }
    // The move that crosses 15 is applied whole, then the wheel stays.
    EXPECT_DOUBLE_EQ(p.entry_centre(1), 20);
    // The pause before lifting lets the speed die away, so what follows is the snap back alone and
    // not a fling.
    advance(200);
    touch(TouchPhase::ended, 350, 550);
    advance(400);
    EXPECT_NEAR(p.entry_centre(1), 0, 1e-9);

    p.setIndex(12);
    touch(TouchPhase::began, 350, 450);
    for (int i = 0; i < 10; ++i) {
        frames(1);
        touch(TouchPhase::moved, 350, 450 - 7 * (i + 1));
    }
    EXPECT_DOUBLE_EQ(p.entry_centre(12), -21);
    advance(200);
    touch(TouchPhase::ended, 350, 380);
    advance(400);
    EXPECT_NEAR(p.entry_centre(12), 0, 1e-9);
}

TEST_F(PickerTest, ReadingDuringAFlingGivesTheLastRecordedEntry) {
    auto made = make();
    auto& p = *made.picker;
    p.setIndex(2);
    EXPECT_EQ(p.getIndex(), 2);
    // The finger alone moves the wheel 36 units, and the fling carries it on, but a reading taken
    // while it runs still gives entry 2 and not the one now passing the line.
    flick(350, 450, -12, 3);
    frames(2);
    ASSERT_TRUE(p.scrolling);
    EXPECT_EQ(p.getIndex(), 2);
    EXPECT_EQ(p.getValue(), "February");
}

TEST_F(PickerTest, TouchDuringAFlingStopsIt) {
    auto made = make();
    auto& p = *made.picker;
    p.setIndex(1);
    flick(350, 450, -12, 3);
    frames(3);
    ASSERT_TRUE(p.scrolling);
    touch(TouchPhase::began, 350, 450);
    EXPECT_FALSE(p.scrolling);
    // Holding the finger still for five frames must not move the wheel, which shows that the touch
    // ended the fling and that no snap starts until the finger lifts.
    double held = p.entry_centre(1);
    frames(5);
    EXPECT_DOUBLE_EQ(p.entry_centre(1), held);
    touch(TouchPhase::ended, 350, 450);
    int expect = nearest(p);
    advance(400);
    EXPECT_NEAR(p.entry_centre(expect), 0, 1e-9);
}

TEST_F(PickerTest, AnEmptyWheelDoesNothing) {
    auto made = ui::newPicker::create(nullptr, 0, 0, 200, 200, {});
    auto& p = *made.picker;
    EXPECT_FALSE(p.setIndex(1));
    EXPECT_FALSE(p.setValue("x"));
    // With no entries there is no first or last position to test against a bound, so a flick and
    // the time after it must pass without effect: the index stays 0 and the value null.
    flick(100, 100, -20, 3);
    advance(500);
    EXPECT_EQ(p.getIndex(), 0);
    EXPECT_TRUE(p.getValue().is_null());
}

TEST_F(PickerTest, RemovedBoxEndsThePicker) {
    auto made = make();
    made.group->removeSelf();
    // A few frames let the picker's own steps run after the removal. A touch at the old centre
    // line must then go unhandled.
    frames(3);
    EXPECT_TRUE(made.picker->box->removed());
    EXPECT_FALSE(touch(TouchPhase::began, 350, 450));
}

// A display tree that is let go of as a whole without being removed, as
// the stage is at the end of the program.
struct LooseTree : Group {};

// A screen or pop-up that goes at the end of the program lets go of its
// picker while the picker's group is still in a display tree that nothing
// removes: the picker, its box and its entries are freed all the same.
TEST_F(PickerTest, FreesWhatItMadeWhenItsOwnerLetsGo) {
    GroupPtr panel = std::make_shared<LooseTree>();
    auto made = ui::newPicker::create(panel.get(), 200, 300, 300, 300, months());
    made.picker->setIndex(3);
    frames(5);
    // Weak pointers watch the objects without keeping them alive. If a frame step or a callback
    // still owned the picker, it would not have expired after the two resets.
    std::weak_ptr<WheelPicker> picker = made.picker;
    std::weak_ptr<ShapeObject> box = made.picker->box;
    std::weak_ptr<DisplayObject> entry = made.picker->objs.front();
    made = {};
    panel.reset();
    EXPECT_TRUE(picker.expired());
    EXPECT_TRUE(box.expired());
    EXPECT_TRUE(entry.expired());
    // Has no expectation of its own: a step left behind would run here, after the objects it used
    // are gone.
    frames(3);
}

} // namespace
} // namespace uitest
