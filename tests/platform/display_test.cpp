/*
 * Tests of the display tree: placement by anchor, bounds and coordinate
 * conversion through nested transforms, hit testing, visibility rules,
 * touch dispatch with focus and propagation, taps, masks, removal, images,
 * texts and the screen geometry.
 */
#include "platform/device/files.h"
#include "platform/display/display.h"
#include "platform/reset.h"
#include "platform/runtime/runtime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace platform;

namespace {

// The rough measure, with a test's own measurement or image files in its
// place when the test sets them.
class TestServices final : public RoughDisplayServices {
  public:
    // Left empty, this falls through to the rough measure of the base class. A test that sets it
    // decides the size of each text and can record the arguments it was called with.
    std::function<TextSize(const std::string& text, const std::string& font, double size, double box,
                           TextAlign align)>
        measure;
    // Returns whether the file exists and, if so, fills in its width and height. While it is empty
    // the base class answers instead.
    std::function<bool(const std::string& path, double& w, double& h)> images;

    TextSize measure_text(const std::string& text, const std::string& font, double size, double box,
                          TextAlign align) override {
        return measure ? measure(text, font, size, box, align)
                       : RoughDisplayServices::measure_text(text, font, size, box, align);
    }
    bool image_size(const std::string& path, double& w, double& h) override {
        return images ? images(path, w, h) : RoughDisplayServices::image_size(path, w, h);
    }
};

TestServices& test_services() {
    // One object serves all the tests in the process, since the display is handed a plain pointer
    // to it. What one test stores in it would therefore still be there in the next, which is why
    // SetUp empties both functions.
    static TestServices services;
    return services;
}

class DisplayTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A virtual clock moves when a test advances it, so the times of touches and transitions
        // do not depend on how fast the machine runs.
        Runtime::get().reset(std::make_unique<VirtualClock>(1705311000));
        // Read the installed services before replacing them. TearDown puts this pointer back, so
        // tests outside the fixture see what was there before.
        m_saved = &display_services();
        // A test's function may capture that test's locals by reference. Emptying both before the
        // services are installed keeps the setup below from calling into a test that has ended.
        test_services().measure = nullptr;
        test_services().images = nullptr;
        set_display_services(&test_services());
        platform::reset_for_tests();
        // With a device of the same size as the 768 by 1024 canvas and no safe area, one content
        // unit is one pixel. It comes after the reset so that each test starts from this geometry.
        Display::configure(768, 1024, 0);
    }
    void TearDown() override {
        // The tree is emptied while the test's own services are still installed; the saved ones
        // return after that.
        platform::reset_for_tests();
        set_display_services(m_saved);
        Runtime::get().reset(std::make_unique<VirtualClock>(1705311000));
    }

    // Stamps the touch with the virtual clock's present time and returns whether the display
    // counts the touch as handled. Tests that need exact times or interleaved fingers call
    // Display::touch themselves.
    static bool touch(TouchPhase phase, double x, double y, std::uint64_t id = 1) {
        return Display::touch(phase, x, y, id, Runtime::get().getTimer());
    }
    // A whole touch from one point to another.
    static void stroke(double x1, double y1, double x2, double y2, TouchPhase last = TouchPhase::ended) {
        touch(TouchPhase::began, x1, y1);
        touch(TouchPhase::moved, x2, y2);
        touch(last, x2, y2);
    }
    // Looks for the object itself anywhere in the list, so it tells whether the point reaches the
    // object, not whether the object is on top.
    static bool hits(const ObjectPtr& obj, double x, double y) {
        auto list = Display::hit_test(x, y);
        return std::find(list.begin(), list.end(), obj) != list.end();
    }
    // Installs an image service that knows a few files by name.
    static void install_images() {
        test_services().images = [](const std::string& path, double& w, double& h) {
            auto ends = [&](const char* s) {
                std::string tail(s);
                // The length check must come first: the sizes are unsigned, so for a path shorter
                // than the tail the subtraction would wrap round to a huge offset and compare
                // would throw.
                return path.size() >= tail.size() &&
                       path.compare(path.size() - tail.size(), tail.size(), tail) == 0;
            };
            // The slash is part of the tail, so the whole file name has to match: a path ending in
            // "/myphoto.png" is not taken for "photo.png".
            if (ends("/photo.png")) {
                w = 64;
                h = 32;
                return true;
            }
            if (ends("/pickerMask.png")) {
                w = 128;
                h = 32;
                return true;
            }
            return false;
        };
    }

  private:
    DisplayServices* m_saved = nullptr;
};

// Compares with a small tolerance because rotations go through sines and cosines, and scales such
// as 200 / 28 have no exact binary value.
void expect_bounds(const Bounds& b, double x0, double y0, double x1, double y1) {
    EXPECT_NEAR(b.xMin, x0, 1e-9);
    EXPECT_NEAR(b.yMin, y0, 1e-9);
    EXPECT_NEAR(b.xMax, x1, 1e-9);
    EXPECT_NEAR(b.yMax, y1, 1e-9);
}

// ---- placement and geometry ----------------------------------------------------

TEST_F(DisplayTest, ObjectsAreCreatedAtTheirTopLeftAndPlacedByTheirAnchor) {
    struct Case {
        double anchorX, anchorY;
        double x, y; // where the anchor must be for the same box
    };
    // Each row describes the same box, 10..110 by 20..70. The anchor lies at left + anchorX *
    // width and top + anchorY * height, so for 0.25, 0.5 it is at 10 + 25 = 35 and 20 + 25 = 45.
    const Case cases[] = {
        {0.5, 0.5, 60, 45}, {0, 0, 10, 20}, {1, 1, 110, 70}, {0, 1, 10, 70}, {0.25, 0.5, 35, 45},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.anchorX << "," << c.anchorY);
        auto r = Display::newRect(nullptr, 10, 20, 100, 50);
        EXPECT_DOUBLE_EQ(r->x, 60); // created by its top-left, placed by its centre
        EXPECT_DOUBLE_EQ(r->y, 45);
        // Changing the anchor leaves x and y alone, so the box shifts under them: with anchorX 0
        // and x still 60 it would start at 60 instead of 10. Setting x and y afterwards brings it
        // back.
        r->anchorX = c.anchorX;
        r->anchorY = c.anchorY;
        r->x = c.x;
        r->y = c.y;
        expect_bounds(r->contentBounds(), 10, 20, 110, 70);
        r->removeSelf();
    }
}

TEST_F(DisplayTest, ShapeCreators) {
    // A circle is given by its centre, unlike the rectangles, which are given by their top-left
    // corner. Centre 100, 200 with radius 30 gives 70..130 by 170..230.
    auto c = Display::newCircle(nullptr, 100, 200, 30);
    EXPECT_EQ(c->kind(), DisplayObject::Kind::Circle);
    EXPECT_DOUBLE_EQ(c->x, 100);
    expect_bounds(c->contentBounds(), 70, 170, 130, 230);

    auto rr = Display::newRoundedRect(nullptr, 0, 0, 40, 20, 5);
    EXPECT_EQ(rr->kind(), DisplayObject::Kind::RoundedRect);
    EXPECT_DOUBLE_EQ(rr->cornerRadius, 5);
    expect_bounds(rr->contentBounds(), 0, 0, 40, 20);

    auto line = Display::newLine(nullptr, 10, 10, 110, 60);
    // With no stroke, the expected bounds are simply the extent of the points.
    line->strokeWidth = 0;
    expect_bounds(line->contentBounds(), 10, 10, 110, 60);
    line->append(10, 200); // in the coordinates the line was made in
    ASSERT_EQ(line->points.size(), 3u);
    expect_bounds(line->contentBounds(), 10, 10, 110, 200);
    line->x += 5; // the whole line moves
    expect_bounds(line->contentBounds(), 15, 10, 115, 200);

    // The polygon's points matter by their shape, not their position: they span 0..40 by -30..0,
    // and that 40 by 30 box is centred on 300, 300. Hence 280..320 by 285..315, although the first
    // point is 0, 0.
    auto poly = Display::newPolygon(nullptr, 300, 300, {{0, 0}, {40, 0}, {20, -30}});
    expect_bounds(poly->contentBounds(), 280, 285, 320, 315);
    EXPECT_DOUBLE_EQ(poly->width(), 40);
    EXPECT_DOUBLE_EQ(poly->height(), 30);
}

// A small tree together with the content bounds its leaf must have. The tree is built by a
// function rather than stored, because each test empties the display before each case and would
// otherwise remove the objects it is about to check.
struct TreeCase {
    const char* name;
    std::function<ObjectPtr()> build; // returns the leaf
    Bounds expected;
};

// Shared by the bounds test and the coordinate conversion test, so a new transform added here is
// checked both ways. The conversion test takes the leaf's local origin to be the centre of the
// expected box, so a leaf added here must keep its centre anchor.
std::vector<TreeCase> tree_cases() {
    return {
        {"plain rect", [] { return ObjectPtr(Display::newRect(nullptr, 10, 20, 30, 40)); }, {10, 20, 40, 60}},
        {"group moved and scaled",
         [] {
             // The child is scaled first and then moved: 0..10 becomes 0..20, then 100..120. The
             // stage keeps the group alive after this local pointer goes, so returning just the
             // leaf is enough.
             auto g = Display::newGroup();
             g->x = 100;
             g->y = 100;
             g->xScale = g->yScale = 2;
             return ObjectPtr(Display::newRect(g.get(), 0, 0, 10, 10));
         },
         {100, 100, 120, 120}},
        {"group rotated a quarter turn clockwise",
         [] {
             // With y pointing down, a clockwise quarter turn takes (x, y) to (-y, x). The 20 by
             // 10 box becomes -10..0 by 0..20, and the group's position makes that 90..100 by
             // 100..120.
             auto g = Display::newGroup();
             g->x = 100;
             g->y = 100;
             g->rotation = 90;
             return ObjectPtr(Display::newRect(g.get(), 0, 0, 20, 10));
         },
         {90, 100, 100, 120}},
        {"group mirrored",
         [] {
             // A negative scale flips the child to the left of the group's origin: x becomes 200 -
             // x, so 0..10 turns into 190..200. The bounds must still come out with the minimum
             // below the maximum.
             auto g = Display::newGroup();
             g->x = 200;
             g->xScale = -1;
             return ObjectPtr(Display::newRect(g.get(), 0, 0, 10, 10));
         },
         {190, 0, 200, 10}},
        {"nested scales",
         [] {
             // Worked from the inside out: 0..20 halves to 0..10 and moves to 5..15 in the inner
             // group, then doubles to 10..30 and moves to 20..40 in the outer one. The two scales
             // cancel, so the size stays 20.
             auto outer = Display::newGroup();
             outer->x = outer->y = 10;
             outer->xScale = outer->yScale = 2;
             auto inner = Display::newGroup(outer.get());
             inner->x = inner->y = 5;
             inner->xScale = inner->yScale = 0.5;
             return ObjectPtr(Display::newRect(inner.get(), 0, 0, 20, 20));
         },
         {20, 20, 40, 40}},
        {"object scaled about its anchor",
         [] {
             // The centre stays put while the box shrinks and grows around it. Half the width is
             // 50 * 0.5 = 25, giving 25..75; half the height is 50 * 2 = 100, giving -50..150.
             auto r = Display::newRect(nullptr, 0, 0, 100, 100); // centre at 50, 50
             r->xScale = 0.5;
             r->yScale = -2; // mirrored and stretched
             return ObjectPtr(r);
         },
         {25, -50, 75, 150}},
        {"object rotated inside a scaled group",
         [] {
             // The object's own rotation applies before the group's stretch. The 20 by 10 box
             // turns into 10 by 20, and the stretch makes it 30 by 20 around 300, 300. In the
             // other order it would be 10 by 60.
             auto g = Display::newGroup();
             g->x = 300;
             g->y = 300;
             g->xScale = 3;
             auto r = Display::newRect(g.get(), -10, -5, 20, 10); // centred on the group origin
             r->rotation = 90;
             return ObjectPtr(r);
         },
         {285, 290, 315, 310}},
        {"stage moved",
         [] {
             // The stage is a group with a transform of its own, and content coordinates include
             // it, so moving it by 7 moves the box to 7..17.
             Display::stage().x = 7;
             return ObjectPtr(Display::newRect(nullptr, 0, 0, 10, 10));
         },
         {7, 0, 17, 10}},
    };
}

TEST_F(DisplayTest, ContentBoundsThroughNestedTransforms) {
    for (const auto& c : tree_cases()) {
        SCOPED_TRACE(c.name);
        Display::reset();
        auto leaf = c.build();
        expect_bounds(leaf->contentBounds(), c.expected.xMin, c.expected.yMin, c.expected.xMax,
                      c.expected.yMax);
        // The parent group's bounds hold the leaf.
        if (leaf->parent() && leaf->parent() != &Display::stage()) {
            // This works because the parent in each of these trees holds just the one leaf, so the
            // extent of the group is the extent of the leaf. The stage is left out, since it is
            // not part of what a case builds.
            auto gb = leaf->parent()->contentBounds();
            expect_bounds(gb, c.expected.xMin, c.expected.yMin, c.expected.xMax, c.expected.yMax);
        }
    }
}

TEST_F(DisplayTest, LocalToContentAndBack) {
    for (const auto& c : tree_cases()) {
        SCOPED_TRACE(c.name);
        Display::reset();
        auto leaf = c.build();
        // The centre of the box is the anchor, local (0, 0).
        Point centre = leaf->localToContent(0, 0);
        EXPECT_NEAR(centre.x, (c.expected.xMin + c.expected.xMax) / 2, 1e-9);
        EXPECT_NEAR(centre.y, (c.expected.yMin + c.expected.yMax) / 2, 1e-9);
        // The points need not lie inside the object: the conversion is a plain change of
        // coordinates and has to invert for any of them. None of the trees has a zero scale, so an
        // inverse exists for each.
        for (Point p : {Point{0, 0}, Point{3, -4}, Point{-7.5, 2.25}}) {
            Point content = leaf->localToContent(p.x, p.y);
            Point back = leaf->contentToLocal(content.x, content.y);
            EXPECT_NEAR(back.x, p.x, 1e-9);
            EXPECT_NEAR(back.y, p.y, 1e-9);
        }
    }
}

TEST_F(DisplayTest, GroupSizeIsItsContentsExtent) {
    // The extent runs from the leftmost to the rightmost edge of the children, not from the
    // group's origin. The rectangles cover 10..30 and 50..60, so the width is 50, not 60. An empty
    // group counts as zero wide.
    auto g = Display::newGroup();
    EXPECT_DOUBLE_EQ(g->width(), 0);
    Display::newRect(g.get(), 10, 10, 20, 20);
    Display::newRect(g.get(), 50, 0, 10, 100);
    EXPECT_DOUBLE_EQ(g->width(), 50);
    EXPECT_DOUBLE_EQ(g->height(), 100);
    // Moving the group shifts the bounds in content coordinates: 10..60 becomes 15..65.
    g->x = 5;
    expect_bounds(g->contentBounds(), 15, 0, 65, 100);
}

// ---- hit testing --------------------------------------------------------------

TEST_F(DisplayTest, HitTestingThroughTransformsAndMirroring) {
    struct Case {
        const char* name;
        std::function<ObjectPtr()> build;
        std::vector<std::pair<Point, bool>> probes;
    };
    const Case cases[] = {
        {"scaled group",
         [] {
             // The rectangle covers 100..120 both ways. The probes at 100, 100 and 120, 120 show
             // that both edges count as inside.
             auto g = Display::newGroup();
             g->x = g->y = 100;
             g->xScale = g->yScale = 2;
             return ObjectPtr(Display::newRect(g.get(), 0, 0, 10, 10));
         },
         {{{115, 115}, true},
          {{100, 100}, true},
          {{120, 120}, true},
          {{125, 105}, false},
          {{99, 110}, false}}},
        {"rotated by 45 degrees",
         [] {
             // Tells a test in the object's own coordinates from one against its bounding box.
             // That box reaches about 42 units each way from 200, 200 and contains 230, 200, but
             // this point lies about 21 units across the bar, whose half-height is 10.
             auto r = Display::newRect(nullptr, 150, 190, 100, 20); // centre 200, 200
             r->rotation = 45;
             return ObjectPtr(r);
         },
         {{{230, 230}, true}, {{170, 170}, true}, {{230, 200}, false}, {{230, 170}, false}}},
        {"mirrored group",
         [] {
             // Mirroring puts the 50 units to the left of the origin, at 250..300, so 251 hits
             // while 240 and 310 miss.
             auto g = Display::newGroup();
             g->x = 300;
             g->xScale = -1;
             return ObjectPtr(Display::newRect(g.get(), 0, 0, 50, 50));
         },
         {{{260, 10}, true}, {{251, 49}, true}, {{310, 10}, false}, {{240, 10}, false}}},
        {"mirrored upside down object",
         [] {
             auto r = Display::newRect(nullptr, 0, 0, 40, 40);
             // With the anchor on the top edge, the flip turns the box upwards over y = 100. It
             // covers 60..100 rather than 100..140, so 80 hits and 110 does not.
             r->anchorY = 0; // hangs from y, flipped upwards
             r->y = 100;
             r->yScale = -1;
             return ObjectPtr(r);
         },
         {{{20, 80}, true}, {{20, 110}, false}}},
        {"zero scale",
         [] {
             auto r = Display::newRect(nullptr, 0, 0, 40, 40);
             // A zero scale flattens the object to a line and its transform has no inverse, so a
             // content point cannot be taken back to local coordinates. The object must simply
             // miss.
             r->xScale = 0;
             return ObjectPtr(r);
         },
         {{{20, 20}, false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without emptying the stage, objects of the earlier cases would remain in the tree under
        // the same points.
        Display::reset();
        auto obj = c.build();
        for (const auto& [p, expected] : c.probes) {
            SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
            EXPECT_EQ(hits(obj, p.x, p.y), expected);
        }
    }
}

TEST_F(DisplayTest, HitTestListIsTopmostFirstWithGroupsAfterTheirChildren) {
    auto bottom = Display::newRect(nullptr, 0, 0, 100, 100);
    auto g = Display::newGroup();
    auto lower = Display::newRect(g.get(), 0, 0, 100, 100);
    auto upper = Display::newRect(g.get(), 0, 0, 100, 100);
    auto elsewhere = Display::newRect(g.get(), 200, 200, 10, 10);
    auto list = Display::hit_test(50, 50);
    // The reverse of the drawing order. The group has no area of its own but is listed because a
    // child of it was hit, after the children and before what lies beneath it. The stage is not in
    // the list, nor is the rectangle that the point misses.
    std::vector<ObjectPtr> expected{upper, lower, g, bottom};
    EXPECT_EQ(list, expected);
}

TEST_F(DisplayTest, VisibilityAndHitTestableRules) {
    struct Case {
        const char* name;
        bool visible;
        double alpha;
        bool hit_testable;
        bool group_visible;
        bool group_hit_testable;
        bool hit;
    };
    // An object is hit when it is visible with an alpha above zero, or when it is marked
    // hit-testable. The same rule applies to the group first: a hidden group shuts out even a
    // hit-testable child, unless the group is itself hit-testable.
    const Case cases[] = {
        {"visible", true, 1, false, true, false, true},
        {"hidden", false, 1, false, true, false, false},
        {"transparent", true, 0, false, true, false, false},
        {"nearly transparent", true, 0.01, false, true, false, true},
        {"hidden but hit-testable", false, 1, true, true, false, true},
        {"transparent but hit-testable", true, 0, true, true, false, true},
        {"in a hidden group", true, 1, false, false, false, false},
        {"hit-testable in a hidden group", true, 1, true, false, false, false},
        {"in a hidden hit-testable group", true, 1, false, false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Display::reset();
        auto g = Display::newGroup();
        g->isVisible = c.group_visible;
        g->isHitTestable = c.group_hit_testable;
        auto r = Display::newRect(g.get(), 0, 0, 100, 100);
        r->isVisible = c.visible;
        r->alpha = c.alpha;
        r->isHitTestable = c.hit_testable;
        EXPECT_EQ(hits(r, 50, 50), c.hit);
        int got = 0;
        r->addTouchListener([&](const TouchEvent&) {
            ++got;
            return true;
        });
        touch(TouchPhase::began, 50, 50);
        touch(TouchPhase::ended, 50, 50);
        // Two deliveries stand for the began and the ended phase. This checks that touch dispatch
        // follows the same rules as the hit test, rather than rules of its own.
        EXPECT_EQ(got, c.hit ? 2 : 0);
    }
}

TEST_F(DisplayTest, GroupAlphaZeroHidesChildren) {
    auto g = Display::newGroup();
    auto r = Display::newRect(g.get(), 0, 0, 100, 100);
    g->alpha = 0;
    EXPECT_FALSE(hits(r, 50, 50));
    // The object is still in the tree here. Being on stage also takes being seen, and an ancestor
    // with alpha zero is enough to deny it.
    EXPECT_FALSE(r->on_stage());
    g->alpha = 0.5;
    r->alpha = 0.5;
    EXPECT_TRUE(hits(r, 50, 50));
    // Alphas multiply down the tree: 0.5 * 0.5 = 0.25.
    EXPECT_DOUBLE_EQ(r->effective_alpha(), 0.25);
}

TEST_F(DisplayTest, MasksClipHits) {
    install_images();
    struct Case {
        const char* name;
        double mask_scale_x, mask_scale_y, mask_x, mask_y;
        std::vector<std::pair<Point, bool>> probes; // relative to the group origin at 400, 400
    };
    // The mask is centred on the group's origin. Unscaled it reaches 64 by 16 from there, so 63,
    // 15 hits and 65, 0 does not. In the scaled case it reaches 64 * 300 / 128 = 150 sideways and
    // 16 * 200 / 28, about 114, up and down, so 110 hits and 115 does not. The offset moves it to
    // 36..164.
    const Case cases[] = {
        {"unscaled 128 x 32",
         1,
         1,
         0,
         0,
         {{{0, 0}, true}, {{63, 15}, true}, {{65, 0}, false}, {{0, 17}, false}, {{-63, -15}, true}}},
        {"scaled like a 300 x 200 picker box",
         300.0 / 128,
         200.0 / 28,
         0,
         0,
         {{{149, 99}, true}, {{0, 110}, true}, {{0, 115}, false}, {{151, 0}, false}}},
        {"offset", 1, 1, 100, 0, {{{100, 0}, true}, {{0, 0}, false}, {{160, 0}, true}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Display::reset();
        auto g = Display::newGroup();
        g->x = g->y = 400;
        // Much larger than any of the masks, so a miss at a probe can be due to the mask alone.
        auto big = Display::newRect(g.get(), -300, -300, 600, 600);
        // The mask takes its size from the image service, so the service has to be installed
        // before this call.
        g->setMask("pickerMask.png");
        ASSERT_TRUE(g->mask().has_value());
        EXPECT_DOUBLE_EQ(g->mask()->width, 128);
        g->maskScaleX = c.mask_scale_x;
        g->maskScaleY = c.mask_scale_y;
        g->maskX = c.mask_x;
        g->maskY = c.mask_y;
        for (const auto& [p, expected] : c.probes) {
            SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
            EXPECT_EQ(hits(big, 400 + p.x, 400 + p.y), expected);
        }
    }
}

TEST_F(DisplayTest, MissingMaskLeavesTheGroupUnmasked) {
    install_images();
    auto g = Display::newGroup();
    auto r = Display::newRect(g.get(), 0, 0, 500, 500);
    // Keeps the expected complaint about the missing file out of the test output. A capture has to
    // be ended by fetching its text before another one can start.
    testing::internal::CaptureStderr();
    g->setMask("no-such-mask.png");
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(g->mask().has_value());
    EXPECT_TRUE(hits(r, 400, 400));
    g->setMask("pickerMask.png");
    // The mask lies around the group's origin at 0, 0 and reaches 64 by 16 from it, so 400, 400 is
    // far outside. Clearing the mask brings the hit back, which shows that the rectangle itself
    // was untouched.
    EXPECT_FALSE(hits(r, 400, 400));
    g->clearMask();
    EXPECT_TRUE(hits(r, 400, 400));
}

// ---- touch dispatch ---------------------------------------------------------------

// Three overlapping rectangles with touch listeners, bottom to top.
struct Stack {
    std::vector<ShapePtr> rects;
    std::vector<std::string> log;
    // Takes one listener result for each rectangle, bottom first, so the last one is the topmost.
    // The listeners write to this object's log through its address: it must not be copied or
    // moved, and must outlive the touches sent to the rectangles.
    explicit Stack(const std::vector<bool>& results) {
        for (std::size_t i = 0; i < results.size(); ++i) {
            auto r = Display::newRect(nullptr, 0, 0, 100, 100);
            r->name = "r" + std::to_string(i);
            bool result = results[i];
            // A plain pointer for the comparison, so that the listener does not own the object it
            // is attached to.
            DisplayObject* self = r.get();
            r->addTouchListener([this, result, self](const TouchEvent& e) {
                EXPECT_EQ(e.target.get(), self);
                log.push_back(e.target->name + ":" + to_string(e.phase));
                return result;
            });
            rects.push_back(r);
        }
    }
};

TEST_F(DisplayTest, TouchGoesTopmostFirstUntilAListenerReturnsTrue) {
    struct Case {
        const char* name;
        std::vector<bool> results; // bottom to top
        std::vector<std::string> got;
        bool stage_gets_it;
        bool handled;
    };
    // The rectangles cover one another fully, so r2, made last, is asked first. The first true
    // ends the delivery; the stage is asked when none of them returned it.
    const Case cases[] = {
        {"top handles", {true, true, true}, {"r2:began"}, false, true},
        {"middle handles", {false, true, false}, {"r2:began", "r1:began"}, false, true},
        {"bottom handles", {true, false, false}, {"r2:began", "r1:began", "r0:began"}, false, true},
        {"nobody handles", {false, false, false}, {"r2:began", "r1:began", "r0:began"}, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Display::reset();
        Stack stack(c.results);
        auto away = Display::newRect(nullptr, 500, 500, 10, 10);
        int away_got = 0;
        away->addTouchListener([&](const TouchEvent&) {
            ++away_got;
            return true;
        });
        int stage_got = 0;
        // Returns false, so the stage hearing the touch does not by itself make it handled.
        Display::stage().addTouchListener([&](const TouchEvent& e) {
            EXPECT_EQ(e.target.get(), &Display::stage());
            ++stage_got;
            return false;
        });
        EXPECT_EQ(touch(TouchPhase::began, 50, 50), c.handled);
        EXPECT_EQ(stack.log, c.got);
        EXPECT_EQ(stage_got, c.stage_gets_it ? 1 : 0);
        EXPECT_EQ(away_got, 0);
        // Ends the touch so that it is not still running in the next case. It comes after the
        // checks because the cancelled phase may reach the listeners too and add to the log and
        // the counts.
        touch(TouchPhase::cancelled, 50, 50);
    }
}

TEST_F(DisplayTest, FocusSendsEveryLaterPhaseToTheFocusObject) {
    struct Case {
        const char* name;
        bool take_focus;
        std::vector<std::string> a_got;
        std::vector<std::string> b_got;
    };
    // The finger starts on a and moves to 250, which is over b. With the focus a keeps receiving
    // the touch from outside its box; without it each phase goes to whatever lies under the finger
    // at that moment.
    const Case cases[] = {
        {"with focus", true, {"began@50", "moved@250", "ended@250"}, {}},
        {"without focus", false, {"began@50"}, {"moved@250", "ended@250"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Display::reset();
        auto a = Display::newRect(nullptr, 0, 0, 100, 100);
        auto b = Display::newRect(nullptr, 200, 0, 100, 100);
        std::vector<std::string> a_got, b_got;
        a->addTouchListener([&](const TouchEvent& e) {
            EXPECT_EQ(e.target, a);
            // The start stays where the touch began, even for the phases that arrive at x = 250.
            EXPECT_DOUBLE_EQ(e.xStart, 50);
            EXPECT_DOUBLE_EQ(e.yStart, 50);
            EXPECT_EQ(e.id, 7u);
            if (e.phase == TouchPhase::began && c.take_focus)
                Display::setFocus(e.target, e.id);
            a_got.push_back(std::string(to_string(e.phase)) + "@" + std::to_string(static_cast<int>(e.x)));
            return true;
        });
        b->addTouchListener([&](const TouchEvent& e) {
            EXPECT_EQ(e.target, b);
            b_got.push_back(std::string(to_string(e.phase)) + "@" + std::to_string(static_cast<int>(e.x)));
            return true;
        });
        // An id other than the helper's default of 1 shows that the focus is kept under the id the
        // event carried. The time is the one passed in: the last call says 150 while the clock
        // stands at 100.
        Display::touch(TouchPhase::began, 50, 50, 7, 0);
        Runtime::get().advance(100);
        Display::touch(TouchPhase::moved, 250, 50, 7, 100);
        Display::touch(TouchPhase::ended, 250, 50, 7, 150);
        EXPECT_EQ(a_got, c.a_got);
        EXPECT_EQ(b_got, c.b_got);
        // The touch is over, so the focus no longer holds.
        EXPECT_EQ(Display::focus(7), nullptr);
    }
}

TEST_F(DisplayTest, FocusIsPerTouchAndCanBeReleased) {
    auto a = Display::newRect(nullptr, 0, 0, 100, 100);
    auto b = Display::newRect(nullptr, 200, 0, 100, 100);
    std::vector<std::string> log;
    a->addTouchListener([&](const TouchEvent& e) {
        log.push_back("a" + std::to_string(e.id) + to_string(e.phase));
        return true;
    });
    b->addTouchListener([&](const TouchEvent& e) {
        log.push_back("b" + std::to_string(e.id) + to_string(e.phase));
        return true;
    });
    // The focus can be set without a touch in progress; it applies to the next event with that id.
    // Focus on touch 1 says nothing about touch 2.
    Display::setFocus(a, 1);
    EXPECT_EQ(Display::focus(1), a);
    EXPECT_EQ(Display::focus(2), nullptr);
    touch(TouchPhase::moved, 250, 50, 1); // focus: a
    touch(TouchPhase::moved, 250, 50, 2); // no focus: the object under the finger
    Display::setFocus(nullptr, 1);
    touch(TouchPhase::moved, 250, 50, 1);
    // The extra parentheses are needed because the preprocessor would take the commas between the
    // braces for separators of macro arguments.
    EXPECT_EQ(log, (std::vector<std::string>{"a1moved", "b2moved", "b1moved"}));

    // A focus without a touch id takes every touch until cleared.
    log.clear();
    Display::setFocus(a);
    touch(TouchPhase::moved, 250, 50, 3);
    Display::setFocus(nullptr);
    touch(TouchPhase::moved, 250, 50, 3);
    EXPECT_EQ(log, (std::vector<std::string>{"a3moved", "b3moved"}));
}

TEST_F(DisplayTest, TouchFieldsAndTimeAreTracked) {
    auto r = Display::newRect(nullptr, 0, 0, 768, 1024);
    // Events are copied as they arrive, so their fields can be compared after the touches are
    // over.
    std::vector<TouchEvent> events;
    r->addTouchListener([&](const TouchEvent& e) {
        events.push_back(e);
        return true;
    });
    Display::touch(TouchPhase::began, 10, 20, 1, 1000);
    // It begins while the first is still down. Each id must keep a start of its own: the later
    // events of touch 1 still report 10, 20, not the 300, 400 of this one.
    Display::touch(TouchPhase::began, 300, 400, 2, 1010); // a second finger
    Display::touch(TouchPhase::moved, 15, 40, 1, 1020);
    Display::touch(TouchPhase::ended, 320, 380, 2, 1030);
    Display::touch(TouchPhase::ended, 16, 41, 1, 1040);
    // Stops the test on a wrong count, because the loop below uses the same index for the expected
    // table, which has five rows.
    ASSERT_EQ(events.size(), 5u);
    struct Expect {
        TouchPhase phase;
        double x, y, xStart, yStart, time;
        std::uint64_t id;
    };
    const Expect expected[] = {
        {TouchPhase::began, 10, 20, 10, 20, 1000, 1}, {TouchPhase::began, 300, 400, 300, 400, 1010, 2},
        {TouchPhase::moved, 15, 40, 10, 20, 1020, 1}, {TouchPhase::ended, 320, 380, 300, 400, 1030, 2},
        {TouchPhase::ended, 16, 41, 10, 20, 1040, 1},
    };
    for (std::size_t i = 0; i < events.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(events[i].phase, expected[i].phase);
        EXPECT_DOUBLE_EQ(events[i].x, expected[i].x);
        EXPECT_DOUBLE_EQ(events[i].y, expected[i].y);
        EXPECT_DOUBLE_EQ(events[i].xStart, expected[i].xStart);
        EXPECT_DOUBLE_EQ(events[i].yStart, expected[i].yStart);
        EXPECT_DOUBLE_EQ(events[i].time, expected[i].time);
        EXPECT_EQ(events[i].id, expected[i].id);
        EXPECT_EQ(events[i].target, r);
    }
}

TEST_F(DisplayTest, TapsFollowNearReleases) {
    struct Case {
        const char* name;
        Point from, to;
        TouchPhase last;
        bool tap;
    };
    // A release up to and including 10 units from the start is a tap. The wobble moves 6 and 8, a
    // straight distance of exactly 10, and still counts; 10.5 does not. A cancelled touch gives no
    // tap even without any movement.
    const Case cases[] = {
        {"still", {50, 50}, {50, 50}, TouchPhase::ended, true},
        {"small wobble", {50, 50}, {56, 58}, TouchPhase::ended, true},
        {"exactly ten", {50, 50}, {60, 50}, TouchPhase::ended, true},
        {"just over ten", {50, 50}, {60.5, 50}, TouchPhase::ended, false},
        {"a drag", {50, 50}, {90, 90}, TouchPhase::ended, false},
        {"cancelled", {50, 50}, {50, 50}, TouchPhase::cancelled, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Display::reset();
        auto r = Display::newRect(nullptr, 0, 0, 200, 200);
        std::vector<TapEvent> taps;
        r->addTapListener([&](const TapEvent& e) {
            taps.push_back(e);
            return true;
        });
        stroke(c.from.x, c.from.y, c.to.x, c.to.y, c.last);
        // Must stop the case on a mismatch, since taps[0] is read below.
        ASSERT_EQ(taps.size(), c.tap ? 1u : 0u);
        if (c.tap) {
            EXPECT_EQ(taps[0].target, r);
            // The tap is reported at the point of release, not where the touch began.
            EXPECT_DOUBLE_EQ(taps[0].x, c.to.x);
            EXPECT_DOUBLE_EQ(taps[0].y, c.to.y);
            EXPECT_EQ(taps[0].numTaps, 1);
        }
    }
}

TEST_F(DisplayTest, TapListenersStopAtTheFirstTrue) {
    struct Case {
        const char* name;
        bool top_result;
        std::vector<std::string> got;
    };
    // Tap listeners are asked from the top down, as touch listeners are, and the one below hears
    // the tap if the upper one returns false.
    const Case cases[] = {
        {"top takes it", true, {"top"}},
        {"top passes it on", false, {"top", "bottom"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Display::reset();
        std::vector<std::string> got;
        auto bottom = Display::newRect(nullptr, 0, 0, 100, 100);
        auto top = Display::newRect(nullptr, 0, 0, 100, 100);
        bottom->addTapListener([&](const TapEvent& e) {
            EXPECT_EQ(e.target, bottom);
            got.push_back("bottom");
            return true;
        });
        top->addTapListener([&](const TapEvent& e) {
            EXPECT_EQ(e.target, top);
            got.push_back("top");
            return c.top_result;
        });
        // A touch listener that holds the focus does not stop the tap.
        top->addTouchListener([&](const TouchEvent& e) {
            if (e.phase == TouchPhase::began)
                Display::setFocus(e.target, e.id);
            return true;
        });
        touch(TouchPhase::began, 50, 50);
        // The release counts as handled because the touch listener returned true, yet the tap is
        // still delivered. Touches and taps are passed on separately.
        EXPECT_TRUE(touch(TouchPhase::ended, 52, 50));
        EXPECT_EQ(got, c.got);
    }
}

TEST_F(DisplayTest, ADialogThatAReleaseOpensIsNotTappedByIt) {
    // A button opens a dialog at the end of its touch, right under the
    // finger; the tap of that release belongs to the button, not to the
    // dialog's own button, which would answer the dialog at once.
    auto button = Display::newRect(nullptr, 0, 0, 200, 200);
    std::vector<std::string> got;
    ShapePtr dialog;
    button->addTouchListener([&](const TouchEvent& e) {
        if (e.phase == TouchPhase::ended) {
            // At this moment the dialog is already the topmost object under the finger. If the
            // targets of the tap were looked up after this listener had run, the dialog would be
            // found first.
            dialog = Display::newRect(nullptr, 0, 0, 200, 200);
            dialog->addTapListener([&](const TapEvent&) {
                got.push_back("dialog");
                return true;
            });
        }
        return true;
    });
    button->addTapListener([&](const TapEvent&) {
        got.push_back("button");
        return true;
    });
    touch(TouchPhase::began, 50, 50);
    touch(TouchPhase::ended, 50, 50);
    EXPECT_EQ(got, std::vector<std::string>{"button"});
    ASSERT_TRUE(dialog);
    // The next touch is the dialog's.
    touch(TouchPhase::began, 50, 50);
    touch(TouchPhase::ended, 50, 50);
    // The dialog now lies above the button and its tap listener returns true, so the button's tap
    // listener is not called a second time.
    EXPECT_EQ(got, (std::vector<std::string>{"button", "dialog"}));
}

TEST_F(DisplayTest, ListenersRemovedOrAddedWhileDelivering) {
    auto r = Display::newRect(nullptr, 0, 0, 100, 100);
    std::vector<std::string> got;
    // Declared ahead of both listeners because the first one captures it by reference. It gets its
    // real value before any touch is sent.
    ListenerId second = 0;
    r->addTouchListener([&](const TouchEvent&) {
        got.push_back("first");
        // Removes a listener that is still due in the same delivery. The removal must hold at
        // once: a dispatcher that walked an unchecked copy of the list would still call the second
        // one.
        r->removeListener(second);
        return false;
    });
    second = r->addTouchListener([&](const TouchEvent&) {
        got.push_back("second");
        return false;
    });
    touch(TouchPhase::began, 10, 10);
    EXPECT_EQ(got, (std::vector<std::string>{"first"}));
    EXPECT_TRUE(r->has_touch_listeners());
}

TEST_F(DisplayTest, ObjectRemovedInsideItsListenerPassesTheTouchOn) {
    auto below = Display::newRect(nullptr, 0, 0, 100, 100);
    auto above = Display::newRect(nullptr, 0, 0, 100, 100);
    int below_got = 0;
    below->addTouchListener([&](const TouchEvent&) {
        ++below_got;
        return true;
    });
    above->addTouchListener([&](const TouchEvent& e) {
        // This gives up the stage's reference while the object's own listener is running. The
        // event's target still holds the object, so it lives until the call is over, and the
        // dispatch must then go on without relying on the tree as it was.
        e.target->removeSelf();
        return false;
    });
    above.reset(); // the stage held the last reference
    touch(TouchPhase::began, 50, 50);
    EXPECT_EQ(below_got, 1);
    EXPECT_EQ(Display::stage().numChildren(), 1);
}

TEST_F(DisplayTest, AListenerThatThrowsStopsTheTouchAndReportsTheError) {
    auto below = Display::newRect(nullptr, 0, 0, 100, 100);
    auto above = Display::newRect(nullptr, 0, 0, 100, 100);
    int below_got = 0;
    std::string error;
    // An exception from a listener does not escape from the touch call; its message arrives here
    // as the errorMessage of an event.
    Runtime::get().add_listener("unhandledError", [&](const Event& e) {
        error = e.text("errorMessage");
        return true;
    });
    below->addTouchListener([&](const TouchEvent&) {
        ++below_got;
        return true;
    });
    // The return type has to be written out. A body that only throws would be deduced to return
    // void, which does not fit a listener that returns bool.
    above->addTouchListener([](const TouchEvent&) -> bool { throw std::runtime_error("broken row"); });
    // A listener that throws counts as having handled the touch, so the object below gets nothing.
    EXPECT_TRUE(touch(TouchPhase::began, 50, 50));
    EXPECT_EQ(error, "broken row");
    EXPECT_EQ(below_got, 0);
}

// ---- removal ------------------------------------------------------------------------

TEST_F(DisplayTest, RemovedObjectsAreInert) {
    auto g = Display::newGroup();
    auto r = Display::newRect(g.get(), 0, 0, 100, 100);
    auto t = Display::newText(g.get(), TextOptions{"hello"});
    int touches = 0, taps = 0, completed = 0;
    r->addTouchListener([&](const TouchEvent& e) {
        ++touches;
        Display::setFocus(e.target, e.id);
        return true;
    });
    r->addTapListener([&](const TapEvent&) {
        ++taps;
        return true;
    });
    TransitionParams p;
    p.time = 1000;
    p.to = {{Prop::x, 500}};
    p.onComplete = [&] { ++completed; };
    // Sets up everything a removal has to undo: a transition in progress, a touch that is still
    // down, and the focus the listener takes when it begins.
    Runtime::get().transition_to(r, p);
    touch(TouchPhase::began, 50, 50);
    EXPECT_EQ(Display::focus(1), r);
    Runtime::get().advance(100);

    r->removeSelf();
    EXPECT_TRUE(r->removed());
    EXPECT_EQ(r->parent(), nullptr);
    EXPECT_EQ(g->numChildren(), 1);
    EXPECT_EQ(Display::focus(1), nullptr); // the focus it held is gone
    EXPECT_EQ(Runtime::get().running_transitions(), 0u);
    EXPECT_FALSE(r->has_touch_listeners());
    EXPECT_TRUE(Display::hit_test(50, 50).empty());

    // Later calls are harmless.
    double x_after = r->x;
    // Runs well past the 900 left of the transition. Neither the position nor the completion count
    // may change.
    Runtime::get().advance(2000);
    EXPECT_DOUBLE_EQ(r->x, x_after);
    EXPECT_EQ(completed, 0);
    r->removeSelf();
    r->toFront();
    r->toBack();
    // A removed object drops new listeners instead of keeping them for a later return.
    r->addTouchListener([&](const TouchEvent&) {
        ++touches;
        return true;
    });
    EXPECT_FALSE(r->has_touch_listeners());
    // Removal is final: the object cannot be put back into a group. This differs from inserting a
    // live object elsewhere, which moves it.
    g->insert(r);
    EXPECT_EQ(g->numChildren(), 1);
    // Finishes the touch that began on the object. The count of touches stays at the one from
    // began, and the release gives no tap although it is at the starting point.
    touch(TouchPhase::moved, 50, 50);
    touch(TouchPhase::ended, 50, 50);
    EXPECT_EQ(touches, 1);
    EXPECT_EQ(taps, 0);
    EXPECT_FALSE(r->on_stage());

    // Removing a group removes what it holds.
    g->removeSelf();
    EXPECT_TRUE(t->removed());
    // A change to a removed text is ignored rather than stored, so the old text is still read
    // back.
    t->setText("still harmless");
    EXPECT_EQ(t->text(), "hello");
    EXPECT_EQ(Display::stage().numChildren(), 0);
    // The stage itself cannot be removed.
    Display::stage().removeSelf();
    EXPECT_FALSE(Display::stage().removed());
}

TEST_F(DisplayTest, TransitionOfARemovedObjectEndsSilently) {
    auto r = Display::newRect(nullptr, 0, 0, 10, 10);
    int completed = 0;
    TransitionParams p;
    p.time = 300;
    p.to = {{Prop::alpha, 0}};
    p.onComplete = [&] { ++completed; };
    Runtime::get().transition_to(r, p);
    Runtime::get().advance(100);
    // Shows that nothing keeps the object alive once the tree and the test have let go of it. A
    // transition that went on holding its target would leave this pointer valid.
    std::weak_ptr<DisplayObject> weak = r;
    r->removeSelf();
    r.reset();
    EXPECT_TRUE(weak.expired());
    EXPECT_TRUE(Runtime::get().settle());
    EXPECT_EQ(completed, 0);
    // A removed object cannot start a transition either.
    auto gone = Display::newRect(nullptr, 0, 0, 10, 10);
    gone->removeSelf();
    // Zero is the answer when no transition was started.
    EXPECT_EQ(Runtime::get().transition_to(gone, p), 0u);
}

TEST_F(DisplayTest, ChildrenOutliveTheirGroup) {
    ShapePtr r;
    {
        auto g = Group::create(nullptr);
        r = Display::newRect(g.get(), 0, 0, 10, 10);
        // The child is still held by the test when its group goes away. Its parent is a plain
        // pointer, so it has to be cleared, or the calls below would follow it to a group that no
        // longer exists.
        g->removeSelf();
    }
    EXPECT_EQ(r->parent(), nullptr);
    r->removeSelf(); // nothing dangles
    ShapePtr orphan;
    {
        auto g = Display::newGroup();
        orphan = Display::newRect(g.get(), 0, 0, 10, 10);
        // Removing the group through its parent has to reach the children just as removeSelf does.
        Display::stage().remove(g);
    }
    EXPECT_TRUE(orphan->removed());
}

// ---- groups ---------------------------------------------------------------------------

TEST_F(DisplayTest, GroupsKeepTheirChildrenInOrder) {
    auto g = Display::newGroup();
    // Spells out the order from bottom to top. Children are numbered from 1, and a number outside
    // the range gives null, as the checks on 0 and 4 show.
    auto names = [&] {
        std::string s;
        for (int i = 1; i <= g->numChildren(); ++i)
            s += g->child(i)->name;
        return s;
    };
    auto make = [&](const char* n) {
        auto r = Display::newRect(g.get(), 0, 0, 1, 1);
        r->name = n;
        return r;
    };
    auto a = make("a");
    auto b = make("b");
    auto c = make("c");
    EXPECT_EQ(names(), "abc");
    EXPECT_EQ(g->child(0), nullptr);
    EXPECT_EQ(g->child(4), nullptr);
    // The front is the end of the list, which is drawn last and asked first for touches; the back
    // is its start.
    a->toFront();
    EXPECT_EQ(names(), "bca");
    a->toBack();
    EXPECT_EQ(names(), "abc");
    g->insert(1, c); // moves c to the bottom
    EXPECT_EQ(names(), "cab");
    g->insert(99, c); // past the end: on top
    EXPECT_EQ(names(), "abc");
    g->insert(-5, b); // before the start: at the bottom
    EXPECT_EQ(names(), "bac");
    // Position 2 is a at this point, the order being "bac". Removing by position removes the
    // object itself, not just its place in this group.
    g->remove(2);
    EXPECT_EQ(names(), "bc");
    EXPECT_TRUE(a->removed());
    g->remove(c);
    EXPECT_EQ(names(), "b");

    // Inserting into another group moves the object without removing it.
    auto other = Display::newGroup();
    // The object leaves its old group as part of the insertion, so it never has two parents.
    other->insert(b);
    EXPECT_EQ(g->numChildren(), 0);
    EXPECT_EQ(b->parent(), other.get());
    EXPECT_FALSE(b->removed());

    // A group cannot go into itself or into its own child.
    auto inner = Display::newGroup(other.get());
    // The group already holds the inner one, so this would close a loop in the tree. Such an
    // insertion is ignored and both groups stay where they were.
    inner->insert(other);
    other->insert(other);
    EXPECT_EQ(other->parent(), &Display::stage());
    EXPECT_EQ(inner->numChildren(), 0);
    // Nor can the stage go into a group.
    inner->insert(Display::stage_ptr());
    EXPECT_EQ(Display::stage().parent(), nullptr);
}

TEST_F(DisplayTest, ResetEmptiesTheStage) {
    auto r = Display::newRect(nullptr, 0, 0, 10, 10);
    Display::setFocus(r, 1);
    Display::stage().addTouchListener([](const TouchEvent&) { return true; });
    Display::reset();
    EXPECT_EQ(Display::stage().numChildren(), 0);
    EXPECT_TRUE(r->removed());
    EXPECT_EQ(Display::focus(1), nullptr);
    // The stage itself survives a reset, so its listeners have to be cleared explicitly or they
    // would hear the touches of whatever comes next.
    EXPECT_FALSE(Display::stage().has_touch_listeners());
}

// ---- images and texts ------------------------------------------------------------------

TEST_F(DisplayTest, ImagesTakeTheirFilesSizeOrAPlaceholder) {
    install_images();
    struct Case {
        const char* name;
        std::function<ImagePtr()> make;
        bool missing;
        double w, h, x, y;
    };
    // x and y are the centre: 10 + 64 / 2 = 42 and 20 + 32 / 2 = 36. A missing image of natural
    // size becomes 100 by 100, while an image rect keeps the size it was given. The path
    // "../photo.png" also ends in a name the image service knows, so it must be refused by its
    // name, before the service is asked.
    const Case cases[] = {
        {"natural size", [] { return Display::newImage(nullptr, "photo.png", Folder::Resource, 10, 20); },
         false, 64, 32, 42, 36},
        {"missing, natural size",
         [] { return Display::newImage(nullptr, "gone.png", Folder::Documents, 0, 0); }, true, 100, 100, 50,
         50},
        {"image rect", [] { return Display::newImageRect(nullptr, "photo.png", Folder::Resource, 30, 40); },
         false, 30, 40, 15, 20},
        {"missing image rect",
         [] { return Display::newImageRect(nullptr, "gone.png", Folder::Temporary, 50, 60); }, true, 50, 60,
         25, 30},
        {"a name that leaves its folder",
         [] { return Display::newImage(nullptr, "../photo.png", Folder::Resource, 0, 0); }, true, 100, 100,
         50, 50},
    };
    // One capture spans all the cases and the repeated load after them, so the check for a single
    // message sees the whole output.
    testing::internal::CaptureStderr();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto img = c.make();
        EXPECT_EQ(img->kind(), DisplayObject::Kind::Image);
        EXPECT_EQ(img->missing(), c.missing);
        EXPECT_DOUBLE_EQ(img->width(), c.w);
        EXPECT_DOUBLE_EQ(img->height(), c.h);
        EXPECT_DOUBLE_EQ(img->x, c.x);
        EXPECT_DOUBLE_EQ(img->y, c.y);
        if (!c.missing) {
            // The file's own size is kept even when the image is drawn at another, as with the 30
            // by 40 image rect.
            EXPECT_DOUBLE_EQ(img->natural_width, 64);
            EXPECT_DOUBLE_EQ(img->natural_height, 32);
            EXPECT_EQ(img->path(), path_for_file("photo.png", Folder::Resource));
        }
    }
    // The same missing file again is not logged again.
    Display::newImage(nullptr, "gone.png", Folder::Documents, 0, 0);
    std::string log = testing::internal::GetCapturedStderr();
    // Searching for the full path keeps the message about the file of the same name in the other
    // folder from being counted.
    std::string gone = path_for_file("gone.png", Folder::Documents);
    auto first = log.find(gone);
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(log.find(gone, first + 1), std::string::npos);
}

TEST_F(DisplayTest, WithoutAnImageServiceEveryImageIsMissing) {
    testing::internal::CaptureStderr();
    auto img = Display::newImage(nullptr, "photo.png", Folder::Resource);
    testing::internal::GetCapturedStderr();
    // The setup left the images function empty, so the base class answers, and it knows no files.
    // The same picture that other tests load becomes a placeholder 100 wide.
    EXPECT_TRUE(img->missing());
    EXPECT_DOUBLE_EQ(img->width(), 100);
}

TEST_F(DisplayTest, TextsAreMeasuredRoughlyWithoutTheRenderer) {
    struct Case {
        const char* name;
        TextOptions options;
        double w, h;
    };
    // A box side of zero leaves that side to the measured text.
    auto opts = [](const char* text, double size, double box_w = 0, double box_h = 0) {
        TextOptions o;
        o.text = text;
        o.fontSize = size;
        o.width = box_w;
        o.height = box_h;
        return o;
    };
    // At size 20 a character counts as 11 wide and a line as 24 high. Four characters fit a box of
    // 50, so ten need three lines, 72 high, and the width is that of the box. A given box height
    // replaces the measured one. Six bytes forming two code points measure 22, not 66, and an
    // empty text keeps one line's height.
    const Case cases[] = {
        {"one line", opts("abcd", 20), 44, 24},
        {"two lines", opts("ab\ncdef", 20), 44, 48},
        {"wraps in a box", opts("abcdefghij", 20, 50), 50, 72},
        {"fits in a box", opts("ab", 20, 50), 50, 24},
        {"box height", opts("abcdefghij", 20, 50, 30), 50, 30},
        {"code points, not bytes", opts("\xe0\xb8\x81\xe0\xb8\x82", 20), 22, 24},
        {"empty", opts("", 20), 0, 24},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto t = Display::newText(nullptr, c.options);
        EXPECT_NEAR(t->width(), c.w, 1e-9);
        EXPECT_NEAR(t->height(), c.h, 1e-9);
        // Placed by its top-left corner.
        expect_bounds(t->contentBounds(), 0, 0, c.w, c.h);
    }
}

TEST_F(DisplayTest, TextsUseTheInstalledMeasurementAndReMeasureOnChange) {
    struct Call {
        std::string text, font;
        double size, box;
    };
    std::vector<Call> calls;
    // Ten units for each byte and one and a half times the font size in height, figures unlike the
    // rough measure's, so the sizes checked below can come from this function alone.
    test_services().measure = [&](const std::string& text, const std::string& font, double size, double box,
                                  TextAlign) {
        calls.push_back({text, font, size, box});
        return TextSize{10.0 * static_cast<double>(text.size()), size * 1.5};
    };
    TextOptions o;
    o.text = "abc";
    o.font = "Helvetica-Bold";
    o.fontSize = 30;
    o.left = 100;
    o.top = 200;
    auto t = Display::newText(nullptr, o);
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().font, "Helvetica-Bold");
    EXPECT_DOUBLE_EQ(calls.back().size, 30);
    EXPECT_DOUBLE_EQ(t->width(), 30);
    EXPECT_DOUBLE_EQ(t->height(), 45);
    // Placed by its top-left, anchored at its centre: 100 + 30 / 2 = 115.
    EXPECT_DOUBLE_EQ(t->x, 115);
    t->x = 400;
    t->setText("abcdefgh");
    EXPECT_DOUBLE_EQ(t->width(), 80);
    EXPECT_DOUBLE_EQ(t->x, 400); // the anchor stays where it was
    EXPECT_EQ(t->text(), "abcdefgh");
    t->setSize(20);
    EXPECT_DOUBLE_EQ(t->height(), 30);
    t->setFont("Helvetica");
    EXPECT_EQ(calls.back().font, "Helvetica");

    // Uses the options as they were first filled in. The changes made to the other text do not
    // reach them, so the width is again that of "abc".
    auto e = Display::newEmbossedText(nullptr, o);
    EXPECT_EQ(e->kind(), DisplayObject::Kind::EmbossedText);
    EXPECT_DOUBLE_EQ(e->width(), 30);
}

// ---- screen geometry -----------------------------------------------------------------

TEST_F(DisplayTest, TheCanvasIsStretchedOntoTheDevice) {
    struct Case {
        const char* name;
        int pw, ph;
        double safe_px;
        double content_w, content_h, safe_top;
    };
    // The canvas stays 768 by 1024 on each device, and the two axes stretch independently: 2160 by
    // 1080 gives about 2.81 across and 1.05 down. The safe area is given in pixels and divided by
    // the vertical scale, so 141 pixels of 2532 become about 57 content units.
    const Case cases[] = {
        {"tablet", 768, 1024, 0, 768, 1024, 0},
        {"tall phone", 1080, 2160, 0, 768, 1024, 0},
        {"notched phone", 1170, 2532, 141, 768, 1024, 141.0 * 1024 / 2532},
        {"wider than high", 2160, 1080, 0, 768, 1024, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Display::configure(c.pw, c.ph, c.safe_px);
        const auto& m = Display::metrics();
        EXPECT_DOUBLE_EQ(m.contentWidth, c.content_w);
        EXPECT_DOUBLE_EQ(m.contentHeight, c.content_h);
        EXPECT_EQ(m.pixelWidth, c.pw);
        EXPECT_EQ(m.pixelHeight, c.ph);
        EXPECT_DOUBLE_EQ(m.screenOriginX, 0);
        EXPECT_DOUBLE_EQ(m.screenOriginY, 0);
        EXPECT_DOUBLE_EQ(m.viewableContentWidth, c.content_w);
        EXPECT_DOUBLE_EQ(m.viewableContentHeight, c.content_h);
        EXPECT_NEAR(m.safeAreaInsetTop, c.safe_top, 1e-9);
        EXPECT_DOUBLE_EQ(m.xScale(), c.pw / c.content_w);
        EXPECT_DOUBLE_EQ(m.yScale(), c.ph / c.content_h);
    }
}

TEST_F(DisplayTest, AffineHelpers) {
    Affine scale{2, 0, 0, 3, 0, 0};
    Affine move{1, 0, 0, 1, 10, 20};
    // The order matters: scaling first gives 2, 3 and then 12, 23. Moving first would give 11, 21
    // and then 22, 63.
    Point p = scale.then(move).apply({1, 1}); // scale first, then move
    EXPECT_DOUBLE_EQ(p.x, 12);
    EXPECT_DOUBLE_EQ(p.y, 23);
    auto inv = scale.then(move).inverse();
    ASSERT_TRUE(inv.has_value());
    Point back = inv->apply(p);
    EXPECT_NEAR(back.x, 1, 1e-12);
    EXPECT_NEAR(back.y, 1, 1e-12);
    // With all four scale terms zero each point lands on 1, 1, so there is nothing to invert and
    // the result is empty. The extra parentheses keep the macro from splitting its argument at the
    // commas.
    EXPECT_FALSE((Affine{0, 0, 0, 0, 1, 1}.inverse().has_value()));
}

} // namespace
