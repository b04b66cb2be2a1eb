/*
 * List view: layout and categories, taps against drags, the pressed look,
 * momentum, rubber band and spring-back, scroll-to, the scroll bar, the
 * looks under the themes, the older form, and rows built only near the
 * visible area.
 */
#include "ui_fixture.h"

#include "ui/tableview.h"

#include <cmath>
#include <vector>

namespace uitest {
namespace {

using ui::tableView::ListOptions;
using ui::tableView::ListPtr;

// Drives lists with simulated touches and frames, then compares the place of the list's group, its
// rows and its headers with values worked out in the tests. Scrolling state belongs to the module
// and not to one list: the newest list is the current one, and its momentum, tracking and
// scroll-to steps show in scroll_state(). Loops that build a list per case therefore clean it up
// before the next. The screen is 768 by 1024, a row's place is measured inside the group, and the
// group's own y is the scroll position.
constexpr double row_h = 90;

// Rows of plain records {"name": ..., "category": ...}.
std::vector<Json> rows(int n, const char* cat = nullptr) {
    // Names count from 1 to agree with the ids that the list gives its rows. Without a category
    // the key is left out altogether, not set to an empty text, which the list treats as a
    // category of its own.
    std::vector<Json> out;
    for (int i = 1; i <= n; ++i) {
        Json r = {{"name", "row " + std::to_string(i)}};
        if (cat)
            r["category"] = cat;
        out.push_back(r);
    }
    return out;
}

// Each row is a 768 x 90 block with its name.
ObjectPtr row_callback(const Json& row) {
    // The block starts at the group's origin, so a row's y is its top edge and rows stack at exact
    // multiples of 90.
    auto g = Display::newGroup(nullptr);
    auto r = Display::newRect(g.get(), 0, 0, 768, row_h);
    r->setFillColor(40, 40, 40);
    TextOptions t;
    t.text = row.value("name", "");
    t.fontSize = 24;
    auto text = Display::newText(g.get(), t);
    text->anchorX = 0;
    text->x = 20;
    text->y = 45;
    return g;
}

// Gives the tests a plain list with a top margin of 20 and a bottom margin of 48, which leaves a
// viewport of 1024 - 20 - 48 = 956. Releases that count as taps are logged by row id in the order
// they come, so an empty log means that no row was chosen.
class ListViewTest : public UiTest {
  protected:
    ListPtr make(int n, double top = 20, double bottom = 48) {
        ListOptions o;
        o.data = rows(n);
        o.callback = row_callback;
        o.top = top;
        o.bottom = bottom;
        o.onRelease = [this](const TouchEvent& e) {
            // A target without an id would log 0, which no row uses, so a wrong target shows up as
            // a failed comparison.
            taps.push_back(e.target->tag.value("id", 0));
            return true;
        };
        return ui::tableView::newList(o);
    }
    std::vector<int> taps;
};

// The resting place of a list released at y with velocity v (units per ms)
// at time t, stepped frame by frame as the momentum rule says, before any
// spring-back. Frames fall at whole sixtieths of a second.
double momentum_rest(double y, double v, double t) {
    // Keeps a frame number and derives each time from it, so that rounding does not build up over
    // hundreds of frames.
    auto frame = std::llround(t * 60 / 1000);
    for (int i = 0; i < 10000; ++i) {
        ++frame;
        double next = double(frame) * 1000.0 / 60.0;
        double elapsed = next - t;
        t = next;
        // The speed is tested before it decays. Below 0.01 it becomes 0, but that last frame still
        // runs through the floor, so the resting place is a whole number.
        bool last = std::abs(v) < 0.01;
        if (last)
            v = 0;
        // The speed decays before the move. A release at -220 with -2.4 units a millisecond first
        // drops to -2.16, and a frame of 16.67 ms then moves the list about 36 units, to about
        // -256. The floor rounds towards negative, so it lengthens a flick up and shortens one
        // down.
        v *= 0.9;
        y = std::floor(y + v * elapsed);
        if (last)
            break;
    }
    return y;
}

TEST_F(ListViewTest, RowsFollowDataOrderWithoutCategories) {
    auto list = make(5);
    EXPECT_EQ(list->group()->y, 20);
    EXPECT_TRUE(list->c.empty());
    ASSERT_EQ(list->row_count(), 5);
    for (int i = 1; i <= 5; ++i) {
        SCOPED_TRACE(i);
        auto row = list->row_at(i);
        ASSERT_TRUE(row);
        EXPECT_EQ(row->tag["id"], i);
        EXPECT_DOUBLE_EQ(row->y, (i - 1) * row_h);
        // Rows carry the list's margins in their tags, so code that gets only the row can still
        // read them.
        EXPECT_EQ(row->tag["top"], 20);
        EXPECT_EQ(row->tag["bottom"], 48);
    }
    EXPECT_DOUBLE_EQ(list->height(), 5 * row_h);
}

TEST_F(ListViewTest, CategoryOrderRule) {
    // Categories missing from the order are appended as they first appear in the data: A, C, B
    // with the order B gives B, A, C. Entries without rows are dropped, except the last one of the
    // order. X and Y side by side check that dropping one entry does not skip the next.
    struct Case {
        const char* what;
        std::vector<const char*> cats;
        std::vector<const char*> order;
        std::vector<const char*> expected;
    } cases[] = {
        {"no order", {"A", "B", "A"}, {}, {"A", "B"}},
        {"order kept", {"A", "B"}, {"B", "A"}, {"B", "A"}},
        {"entry without rows dropped", {"A", "B"}, {"X", "B", "A"}, {"B", "A"}},
        {"last entry kept without rows", {"A", "B"}, {"B", "A", "Z"}, {"B", "A", "Z"}},
        {"missing category appended", {"A", "C", "B"}, {"B"}, {"B", "A", "C"}},
        {"several dropped in a row", {"A"}, {"X", "Y", "A", "Z"}, {"A", "Z"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Json> data;
        for (auto cat : c.cats)
            data.push_back({{"category", cat}});
        std::vector<Json> order(c.order.begin(), c.order.end());
        std::vector<Json> expected(c.expected.begin(), c.expected.end());
        EXPECT_EQ(ui::tableView::category_order(data, "category", order), expected);
    }
}

TEST_F(ListViewTest, CategoriesGatherRowsUnderHeadersAndEditTheOrder) {
    ListOptions o;
    o.data = {{{"name", "a1"}, {"category", "A"}},
              {{"name", "b1"}, {"category", "B"}},
              {{"name", "a2"}, {"category", "A"}},
              {{"name", "x"}}};
    o.callback = row_callback;
    o.cat = "category";
    std::vector<Json> order = {"B", "Q", "A", "E"};
    // The list gets a pointer and edits the caller's vector: Q has no rows and goes, E has none
    // either but stays as the last entry. The vector must outlive that use.
    o.order = &order;
    auto list = ui::tableView::newList(o);
    EXPECT_EQ(order, (std::vector<Json>{"B", "A", "E"}));
    ASSERT_EQ(list->c.size(), 3u);
    // B header, b1, A header, a1, a2, E header; the row without category is not shown.
    ASSERT_EQ(list->row_count(), 3);
    // Read from the header instead of written as 45, since its height may be more than the bar's.
    // From here the layout is B at 0, b1 at hh, A at hh + 90, a1 at 2hh + 90, a2 at 2hh + 180 and
    // E at 2hh + 270.
    const double hh = list->c[0]->height();
    EXPECT_GE(hh, 45);
    EXPECT_DOUBLE_EQ(list->c[0]->y, 0);
    // Position and id differ once categories regroup the data: the first row shown is b1, the
    // second record, so its id is 2.
    EXPECT_EQ(list->row_at(1)->tag["id"], 2);
    EXPECT_DOUBLE_EQ(list->row_at(1)->y, hh);
    EXPECT_DOUBLE_EQ(list->c[1]->y, hh + row_h);
    EXPECT_EQ(list->row_at(2)->tag["id"], 1);
    EXPECT_EQ(list->row_at(3)->tag["id"], 3);
    EXPECT_DOUBLE_EQ(list->row_at(3)->y, 2 * hh + 2 * row_h);
    EXPECT_DOUBLE_EQ(list->c[2]->y, 2 * hh + 3 * row_h);
    EXPECT_DOUBLE_EQ(list->c[2]->tag["yInit"].get<double>(), list->c[2]->y);
    // Headers lie above the rows in drawing order.
    const auto& kids = list->group()->children();
    EXPECT_EQ(kids.back(), list->c.back());
}

TEST_F(ListViewTest, HeaderLooks) {
    struct Case {
        const char* what;
        int theme;
        bool prevent, derir;
        const char* category;
        bool bar_visible;
        bool shadow_visible;
    } cases[] = {
        {"dark theme", 19, false, false, "Jan", true, true},
        {"empty category", 19, false, false, "", true, true},
        {"theme 50 derir header", 50, false, true, "Jan", false, false},
        {"theme 50 plain header", 50, false, false, "Jan", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The theme must be set before the list is built, because the headers take their colours
        // and visibility from it when they are made.
        set_theme(c.theme);
        ListOptions o;
        o.data = {{{"name", "r"}, {"category", c.category}}};
        o.callback = row_callback;
        o.cat = "category";
        o.isDerirHeader = c.derir;
        auto list = ui::tableView::newList(o);
        ASSERT_EQ(list->c.size(), 1u);
        auto header = list->c[0];
        ASSERT_EQ(header->numChildren(), 3);
        auto bar = header->child(1);
        auto shadow = std::dynamic_pointer_cast<TextObject>(header->child(2));
        auto main_text = std::dynamic_pointer_cast<TextObject>(header->child(3));
        ASSERT_TRUE(shadow && main_text);
        EXPECT_EQ(bar->isVisible, c.bar_visible);
        // A hidden bar must still take touches; otherwise a finger that lands on the header would
        // find nothing there to start a drag.
        EXPECT_TRUE(bar->isVisible || bar->isHitTestable);
        EXPECT_DOUBLE_EQ(bar->height(), 45);
        EXPECT_EQ(shadow->isVisible, c.shadow_visible);
        EXPECT_EQ(main_text->text(), c.category);
        const auto& th = core::theme();
        // An empty category still gets its header and text object, but the bar is one solid
        // colour. Named categories get a gradient that runs from the second theme colour at the
        // top to the first at the bottom.
        if (std::string(c.category).empty()) {
            EXPECT_EQ(bar->fill.kind, Paint::Kind::Solid);
            EXPECT_EQ(bar->fill.top.r, th.listcatbackcol2.r);
        } else {
            EXPECT_EQ(bar->fill.kind, Paint::Kind::Gradient);
            EXPECT_EQ(bar->fill.top.r, th.listcatbackgrad2.r);
            EXPECT_EQ(bar->fill.bottom.r, th.listcatbackgrad1.r);
        }
        // The special text colour is optional and is read only under theme 50, so a theme that
        // does not define it is not dereferenced here.
        core::Colour want = c.theme == 50 && !c.derir ? *th.listcattextDerir : th.listcattext;
        EXPECT_EQ(main_text->fill.top.r, want.r);
        EXPECT_EQ(main_text->fill.top.g, want.g);
        EXPECT_DOUBLE_EQ(shadow->fill.top.a, 128);
        EXPECT_DOUBLE_EQ(main_text->contentBounds().xMin, 32);
        // The shadow lies one unit below the text, 25 against 24, at half opacity.
        EXPECT_DOUBLE_EQ(shadow->y, 25);
        EXPECT_DOUBLE_EQ(main_text->y, 24);
        list->cleanUp();
    }
}

TEST_F(ListViewTest, HeaderTextsFollowTheTextSizeFactorAndMirrorForRightToLeft) {
    // Both settings are made before the list is built. A factor of 1.2 turns the usual size of 30
    // into 36, and in the mirrored layout the text ends 32 units from the right edge with its
    // shadow at 33, so the shadow's sideways offset is mirrored too.
    ui::kit().font_resize = 1.2;
    core::prefs().actlanguage = "3";
    ListOptions o;
    o.data = {{{"name", "r"}, {"category", "Alpha"}}};
    o.callback = row_callback;
    o.cat = "category";
    auto list = ui::tableView::newList(o);
    auto main_text = std::dynamic_pointer_cast<TextObject>(list->c[0]->child(3));
    auto shadow = std::dynamic_pointer_cast<TextObject>(list->c[0]->child(2));
    EXPECT_DOUBLE_EQ(main_text->size(), 36);
    EXPECT_DOUBLE_EQ(main_text->contentBounds().xMax, 768 - 32);
    EXPECT_DOUBLE_EQ(shadow->contentBounds().xMax, 768 - 33);
}

TEST_F(ListViewTest, PreventedHeadersLeaveFiveUnitGaps) {
    ListOptions o;
    o.data = {{{"name", "a"}, {"category", "A"}}, {{"name", "b"}, {"category", "B"}}};
    o.callback = row_callback;
    o.cat = "category";
    o.preventCategoryHeaders = true;
    auto list = ui::tableView::newList(o);
    ASSERT_EQ(list->c.size(), 2u);
    // Prevented headers stay in the list as gaps of 5 units, so the places are 0 for the first
    // gap, 5 for the first row, 95 for the second gap and 100 for the second row.
    EXPECT_DOUBLE_EQ(list->c[0]->height(), 5);
    EXPECT_DOUBLE_EQ(list->row_at(1)->y, 5);
    EXPECT_DOUBLE_EQ(list->c[1]->y, 5 + row_h);
    EXPECT_DOUBLE_EQ(list->row_at(2)->y, 10 + row_h);
}

TEST_F(ListViewTest, ADragThatStartsBetweenAHeaderAndTheNextRowScrollsTheList) {
    // With headers prevented, each header leaves a gap of five units that
    // no row covers; a finger that lands there still moves the list, and a
    // tap there chooses no row.
    ListOptions o;
    for (int i = 0; i < 24; ++i)
        o.data.push_back({{"name", "r" + std::to_string(i)}, {"category", i < 3 ? "A" : "B"}});
    o.callback = row_callback;
    o.cat = "category";
    o.preventCategoryHeaders = true;
    o.top = 20;
    std::vector<int> released;
    o.onRelease = [&released](const TouchEvent& e) {
        released.push_back(e.target->tag.value("id", 0));
        return true;
    };
    auto list = ui::tableView::newList(o);
    ASSERT_EQ(list->c.size(), 2u);
    const double start = list->group()->y;
    // The second header lies at 5 + 3 rows; its gap is 2 units into it.
    const double gap_y = start + list->c[1]->y + 2;
    touch(TouchPhase::began, 300, gap_y);
    frames(1);
    touch(TouchPhase::ended, 300, gap_y);
    frames(2);
    EXPECT_TRUE(released.empty());
    touch(TouchPhase::began, 300, gap_y);
    for (int i = 1; i <= 10; ++i) {
        frames(1);
        touch(TouchPhase::moved, 300, gap_y - 20 * i);
    }
    touch(TouchPhase::ended, 300, gap_y - 200);
    // The finger moves 200 units; the check asks for more than 150, enough to prove a drag without
    // fixing the exact distance.
    EXPECT_LT(list->group()->y, start - 150);
    EXPECT_TRUE(released.empty());
    list->cleanUp();
}

TEST_F(ListViewTest, TapsAgainstDragsByTravel) {
    // Only vertical travel counts, so a swipe of 300 units sideways is still a tap. The limit lies
    // between 9 and 10 units and is the same in both directions.
    struct Case {
        const char* what;
        double dx, dy;
        bool tap;
    } cases[] = {
        {"still", 0, 0, true},
        {"9 down", 0, 9, true},
        {"10 down", 0, 10, false},
        {"9 up", 0, -9, true},
        {"10 up", 0, -10, false},
        {"horizontal swipe", 300, 0, true},
        {"released outside the row", 0, -200, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto list = make(3, 200);
        list->setYPos(200);
        taps.clear();
        // Row 2 spans 290 to 380 on screen; the list is locked so that only
        // the travel decides.
        touch(TouchPhase::began, 100, 335);
        frames(2);
        // The move stops halfway, so the release itself brings the second half of the travel and
        // must be included when the tap is decided.
        touch(TouchPhase::moved, 100 + c.dx / 2, 335 + c.dy / 2);
        frames(2);
        touch(TouchPhase::ended, 100 + c.dx, 335 + c.dy);
        if (c.tap)
            EXPECT_EQ(taps, std::vector<int>{2});
        else
            EXPECT_TRUE(taps.empty());
        // Lets any momentum or spring-back finish before the list is emptied and the next case
        // starts.
        frames(60);
        list->cleanUp();
    }
}

TEST_F(ListViewTest, ADragThatComesBackIsATapAndASlowDragIsNot) {
    auto list = make(10);
    // The finger goes 100 units down and returns to where it began. Travel is judged from the
    // first point to the last and not along the path, so the net distance of 0 makes it a tap.
    touch(TouchPhase::began, 100, 300);
    for (int i = 0; i < 10; ++i) {
        touch(TouchPhase::moved, 100, 300 + 10 * (i + 1));
        frames(1);
    }
    for (int i = 0; i < 10; ++i) {
        touch(TouchPhase::moved, 100, 400 - 10 * (i + 1));
        frames(1);
    }
    touch(TouchPhase::ended, 100, 300);
    EXPECT_EQ(taps.size(), 1u);
    frames(120);
    taps.clear();
    // A slow drag of 40 units over a second, released without moving on.
    drag_and_hold(100, 500, -1, 40, 300);
    EXPECT_TRUE(taps.empty());
}

TEST_F(ListViewTest, PressedLookShowsAfterAHundredMilliseconds) {
    set_theme(19);
    struct Case {
        const char* what;
        double hold_ms;
        bool move;
        bool over_seen;
    } cases[] = {
        {"short press", 80, false, false},
        {"long press", 150, false, true},
        {"moved before the look", 50, true, false},
    };
    // A press of 80 ms is too short for the pressed look and one of 150 ms is long enough. In the
    // third case a move of 20 units after one frame cancels the look that was still waiting to
    // appear.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ListOptions o;
        o.data = rows(3);
        o.defaultImage = "test/quad.png";
        o.over = "test/halfred.png";
        auto list = ui::tableView::newList(o);
        auto row = list->row_at(1);
        ASSERT_TRUE(row);
        auto normal = row->child(1);
        auto over = row->child(2);
        ASSERT_TRUE(normal && over);
        EXPECT_FALSE(over->isVisible);
        // The row's size comes from its image here, so the touch point is taken from its real
        // bounds and not from the 90-unit rows used elsewhere.
        Bounds b = row->contentBounds();
        double x = (b.xMin + b.xMax) / 2, y = (b.yMin + b.yMax) / 2;
        touch(TouchPhase::began, x, y);
        if (c.move) {
            frames(1);
            touch(TouchPhase::moved, x, y + 20);
        }
        advance(c.hold_ms);
        EXPECT_EQ(over->isVisible, c.over_seen);
        EXPECT_EQ(normal->isVisible, !c.over_seen);
        touch(TouchPhase::ended, x, y);
        // Checked with no frame in between: lifting the finger restores the normal look at once.
        EXPECT_FALSE(over->isVisible);
        EXPECT_TRUE(normal->isVisible);
        frames(60);
        list->cleanUp();
    }
}

TEST_F(ListViewTest, FlicksComeToRestWhereTheMomentumRuleSays) {
    struct Case {
        const char* what;
        double step; // units per frame
        int frames;
    } cases[] = {
        {"gentle flick up", -6, 5},
        {"fast flick up", -40, 6},
        {"very fast flick up", -90, 4},
        {"flick down after scrolling", 30, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto list = make(400);
        // A flick down needs room above. From the top the list would be past its limit and follow
        // at half speed, which would break the one-to-one distance checked below.
        if (c.step > 0)
            list->setYPos(-5000);
        double y0 = list->group()->y;
        flick(300, 600, c.step, c.frames);
        double released = list->group()->y;
        EXPECT_DOUBLE_EQ(released, y0 + c.step * c.frames);
        double v = ui::tableView::scroll_state().velocity;
        EXPECT_NEAR(v, c.step / Runtime::frame_ms, 1e-9);
        // Worked out before the frames run, from the place, speed and time at the moment of
        // release. Calling it later would start the replay from a state that has already moved.
        double expected = momentum_rest(released, v, now());
        frames(300);
        EXPECT_FALSE(ui::tableView::scroll_state().momentum);
        EXPECT_DOUBLE_EQ(list->group()->y, expected);
        EXPECT_EQ(list->group()->y, std::floor(list->group()->y));
        // The row at the top of the list is the one the rest position says.
        int top_row = int(std::floor((20 - expected) / row_h)) + 1;
        ASSERT_TRUE(list->row_at(top_row));
        EXPECT_EQ(list->row_at(top_row)->tag["id"], top_row);
        list->cleanUp();
    }
}

TEST_F(ListViewTest, AFlickOfFortyUnitsAFrameShowsRowEightFirst) {
    auto list = make(400);
    flick(300, 900, -40, 6);
    // Released at 20 - 240 with 2.4 units a millisecond; momentum carries it
    // about 9 frames' worth further, and the floor of every step a little more.
    frames(300);
    // The number is written out instead of replayed, so a change of rule made in both the list and
    // momentum_rest would still be noticed. Row 8 starts at -609 + 7 * 90 = 21.
    EXPECT_DOUBLE_EQ(list->group()->y, -609);
    auto row = list->row_at(8);
    ASSERT_TRUE(row);
    EXPECT_DOUBLE_EQ(row->contentBounds().yMin, 21);
}

TEST_F(ListViewTest, MomentumKeepsLittleAfterOneSecond) {
    auto list = make(400);
    flick(300, 900, -40, 3);
    double v0 = ui::tableView::scroll_state().velocity;
    frames(60);
    double v = ui::tableView::scroll_state().velocity;
    // Sixty frames at 0.9 leave about 0.0018 of the speed, just under the bound. For this flick of
    // 2.4 units a millisecond the cut-off at 0.01 comes sooner, after 53 frames, and the speed is
    // then 0.
    EXPECT_LT(std::abs(v), std::abs(v0) * 0.002);
}

TEST_F(ListViewTest, RubberBandPastTheFirstRowAndSpringBack) {
    auto list = make(40);
    touch(TouchPhase::began, 300, 300);
    for (int i = 0; i < 10; ++i) {
        touch(TouchPhase::moved, 300, 300 + 10 * (i + 1));
        frames(1);
    }
    // The first move is at full speed (the list is at its limit), the rest at half.
    EXPECT_DOUBLE_EQ(list->group()->y, 20 + 10 + 9 * 5);
    touch(TouchPhase::ended, 300, 400);
    frames(1);
    // One frame after the release the return is already running as a transition. It must still be
    // on its way after 200 ms and stand exactly at the top margin after 250 more.
    EXPECT_NE(list->tween, 0u);
    advance(200);
    EXPECT_GT(list->group()->y, 20);
    advance(250);
    EXPECT_DOUBLE_EQ(list->group()->y, 20);
    EXPECT_FALSE(ui::tableView::scroll_state().momentum);
}

TEST_F(ListViewTest, SpringBackTargetsByListHeight) {
    const double H = 1024;
    struct Case {
        const char* what;
        int rows;
        double expected;
    } cases[] = {
        // 40 rows: 3600 high, lower limit 1024 - 3600 - 48.
        {"long list returns to its end", 40, H - 40 * row_h - 48},
        // 11 rows: 990 high, lower limit -14 is below 0: its last row shows.
        {"list just taller than the viewport", 11, H - 11 * row_h - 48},
        // 10 rows: 900, between the viewport (956) and H - bottom (976)? no: shorter than viewport.
        {"list shorter than the viewport", 10, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto list = make(c.rows);
        // Places the list 200 units beyond its lower limit: for 11 rows the limit is -14 and the
        // start is -214. The short drag and the pause then end without momentum, so the
        // spring-back alone sets the final place.
        list->setYPos(H - c.rows * row_h - 48 - 200);
        drag_and_hold(300, 500, -2, 3, 200);
        frames(60);
        EXPECT_DOUBLE_EQ(list->group()->y, c.expected);
        list->cleanUp();
    }
}

TEST_F(ListViewTest, ListSlightlyTallerThanTheViewportReturnsToItsTop) {
    // Viewport 1024 - 20 - 48 = 956; a height of 960 lies between it and 976.
    ListOptions o;
    o.data = rows(12);
    o.callback = [](const Json&) {
        auto g = Display::newGroup(nullptr);
        Display::newRect(g.get(), 0, 0, 768, 80);
        return g;
    };
    auto list = ui::tableView::newList(o);
    ASSERT_DOUBLE_EQ(list->height(), 960);
    // The lower limit is 1024 - 960 - 48 = 16. It is not below 0, so the list goes to its top
    // although it is 4 units taller than the viewport. A limit below 0, as with 11 rows of 90,
    // leads to the end instead.
    list->setYPos(-60);
    drag_and_hold(300, 500, -2, 3, 200);
    frames(60);
    EXPECT_DOUBLE_EQ(list->group()->y, 20);
}

TEST_F(ListViewTest, ShortListDragsAtHalfSpeedEverywhere) {
    auto list = make(3);
    list->setYPos(20);
    touch(TouchPhase::began, 300, 100);
    frames(1);
    touch(TouchPhase::moved, 300, 80);
    // Lower limit 1024 - 270 - 48 = 706 > 20: the list is beyond it already.
    EXPECT_DOUBLE_EQ(list->group()->y, 10);
    touch(TouchPhase::moved, 300, 100);
    EXPECT_DOUBLE_EQ(list->group()->y, 20);
    touch(TouchPhase::ended, 300, 100);
    frames(40);
    EXPECT_DOUBLE_EQ(list->group()->y, 20);
}

TEST_F(ListViewTest, ScrollToRunsAtTwoUnitsAMillisecondTowardTheFirstRow) {
    auto list = make(100);
    list->setYPos(-1000);
    list->scrollTo(19);
    frames(1);
    // One frame covers about 33.3 units, so -1000 becomes -966.7 and the floor makes it -967. The
    // whole way of 1019 units takes about 510 ms, which fits in the 600 that follow, and the list
    // stops exactly on its target.
    EXPECT_DOUBLE_EQ(list->group()->y, std::floor(-1000 + 2 * Runtime::frame_ms));
    advance(600);
    EXPECT_DOUBLE_EQ(list->group()->y, 19);
    EXPECT_FALSE(ui::tableView::scroll_state().scrolling_to);

    // A target further down is reached in the first frame.
    list->scrollTo(-3000);
    frames(1);
    EXPECT_DOUBLE_EQ(list->group()->y, -3000);
    EXPECT_FALSE(ui::tableView::scroll_state().scrolling_to);
}

TEST_F(ListViewTest, SetYPosMovesAtOnce) {
    auto list = make(100);
    list->setYPos(-700);
    EXPECT_DOUBLE_EQ(list->group()->y, -700);
    EXPECT_DOUBLE_EQ(list->getyVal(), -700);
    // No transition may be left running, or it would go on to move the list after the call. The
    // group, getyVal and the stored yVal must agree straight away.
    EXPECT_EQ(Runtime::get().running_transitions(), 0u);
    ASSERT_TRUE(list->yVal);
    EXPECT_DOUBLE_EQ(*list->yVal, -700);
}

TEST_F(ListViewTest, LockedListDoesNotScrollButTaps) {
    ListOptions o;
    o.data = rows(30);
    o.callback = row_callback;
    o.isLocked = true;
    o.onRelease = [this](const TouchEvent& e) {
        taps.push_back(e.target->tag.value("id", 0));
        return true;
    };
    auto list = ui::tableView::newList(o);
    // The flick travels 150 units, too far for a tap, and the lock keeps it from scrolling. The
    // log must therefore hold only the later tap at 160, which falls in row 2, from 110 to 200.
    flick(300, 300, -30, 5);
    frames(60);
    EXPECT_DOUBLE_EQ(list->group()->y, 20);
    touch(TouchPhase::began, 300, 160);
    touch(TouchPhase::ended, 300, 160);
    EXPECT_EQ(taps, std::vector<int>{2});
}

TEST_F(ListViewTest, SecondListTakesOverTheScrolling) {
    auto first = make(30);
    ListOptions o;
    o.data = rows(30);
    o.callback = row_callback;
    auto second = ui::tableView::newList(o);
    second->group()->x = 2000; // off screen, so only the first list's rows are touched
    // The list made last becomes the current one, and drags move that list even when the finger is
    // on a row of another. Hence the second goes from 20 to -80 while the touched first list stays
    // put.
    EXPECT_EQ(ui::tableView::current_list(), second);
    touch(TouchPhase::began, 300, 500);
    frames(1);
    touch(TouchPhase::moved, 300, 400);
    EXPECT_DOUBLE_EQ(second->group()->y, -80);
    EXPECT_DOUBLE_EQ(first->group()->y, 20);
    touch(TouchPhase::ended, 300, 400);
}

TEST_F(ListViewTest, ScrollBarSizeAndPlace) {
    auto list = make(40); // 3600 high
    list->addScrollBar(255, 0, 0);
    ASSERT_TRUE(list->scrollBar);
    const double viewport = 1024 - 20 - 48;
    // For 3600 units of rows in a viewport of 956 this gives 956 * 3600 / 6244, about 551. The
    // bar's y is its middle, so it first stands at 20 + 5 + 275.6, about 300.6.
    const double bar_h = viewport * 3600 / (2 * 3600 - viewport);
    EXPECT_NEAR(list->scrollBar->height(), bar_h, 1e-9);
    EXPECT_DOUBLE_EQ(list->scrollBar->contentBounds().xMin, 768 - 8);
    EXPECT_DOUBLE_EQ(list->scrollBar->y, 20 + 5 + bar_h / 2);
    EXPECT_NEAR(list->yRatio, bar_h / 3600, 1e-12);
    frames(30);
    // Without a touch the bar fades out within half a second.
    EXPECT_DOUBLE_EQ(list->scrollBar->alpha, 0);
    // It shows while a finger is down and follows the list.
    touch(TouchPhase::began, 300, 800);
    advance(250);
    EXPECT_DOUBLE_EQ(list->scrollBar->alpha, 1);
    touch(TouchPhase::moved, 300, 300);
    // The finger moves the list from 20 to -480, and the ratio of about 0.153 turns these 480
    // units into about 73.5 for the bar. The extra 5 of the first placing is no longer part of the
    // sum once the bar follows.
    EXPECT_NEAR(list->scrollBar->y, 480 * list->yRatio + bar_h / 2 + 20, 1e-9);
    touch(TouchPhase::ended, 300, 300);
    // Removing keeps the place for the next bar.
    double y = list->scrollBar->y;
    list->removeScrollBar();
    EXPECT_FALSE(list->scrollBar);
    list->addScrollBar();
    // A new bar takes over the old one's place instead of starting again at the top, so swapping
    // bars in a scrolled list does not make it jump.
    EXPECT_DOUBLE_EQ(list->scrollBar->y, y);
}

TEST_F(ListViewTest, ScrollBarOfAVeryShortListIsNotMade) {
    // Two rows are 180 high, and the size rule would give 956 * 180 / (360 - 956), a negative
    // height. This happens whenever the rows fill less than half the viewport.
    auto list = make(2);
    list->addScrollBar();
    EXPECT_FALSE(list->scrollBar);
}

TEST_F(ListViewTest, CellLooksUnderTheModernTheme) {
    set_theme(50);
    struct Case {
        const char* what;
        bool use_default_cells;
    } cases[] = {{"cards", false}, {"image cells", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ListOptions o;
        o.data = rows(2);
        o.defaultImage = "graphics/theme50/listItemBg.png";
        o.over = "graphics/theme50/listItemBg_over.png";
        o.useDefaultCells = c.use_default_cells;
        auto list = ui::tableView::newList(o);
        auto row = list->row_at(1);
        ASSERT_TRUE(row);
        auto image = std::dynamic_pointer_cast<ImageObject>(row->child(1));
        ASSERT_TRUE(image);
        if (!c.use_default_cells) {
            // With cards the image is hidden but still takes the touches for the row, while the
            // card and its pressed look are drawn above it. The card is 738 wide, with a margin of
            // 15 on either side.
            EXPECT_FALSE(image->isVisible);
            EXPECT_TRUE(image->isHitTestable);
            auto card = row->child(2);
            auto over = row->child(3);
            EXPECT_EQ(card->kind(), DisplayObject::Kind::Rect);
            EXPECT_DOUBLE_EQ(card->width(), 768 - 30);
            EXPECT_DOUBLE_EQ(card->height(), 80);
            EXPECT_DOUBLE_EQ(card->contentBounds().xMin, 15);
            EXPECT_EQ(card->fill.top.r, ui::derir().rowBG.r);
            EXPECT_EQ(over->fill.top.r, ui::derir().tableOverColour.r);
            EXPECT_FALSE(over->isVisible);
        } else {
            EXPECT_TRUE(image->isVisible);
            // No pressed look: the second child is the row's content.
            EXPECT_EQ(row->child(2)->kind(), DisplayObject::Kind::Text);
        }
        list->cleanUp();
    }
}

TEST_F(ListViewTest, BackgroundSpansTheList) {
    ListOptions o;
    o.data = rows(4);
    o.callback = row_callback;
    o.backgroundColor = Rgba{10, 20, 30, 40};
    auto list = ui::tableView::newList(o);
    // The first child is drawn lowest, so the background lies behind the rows. It is placed by its
    // centre, 384, and its alpha is 255 even though the colour passed in has 40.
    auto bg = list->group()->child(1);
    ASSERT_TRUE(bg);
    EXPECT_EQ(bg->kind(), DisplayObject::Kind::Rect);
    EXPECT_DOUBLE_EQ(bg->height(), 4 * row_h);
    EXPECT_DOUBLE_EQ(bg->x, 384);
    EXPECT_DOUBLE_EQ(bg->fill.top.a, 255);
}

TEST_F(ListViewTest, AddOnTopMovesEverythingDown) {
    auto list = make(3);
    auto banner = Display::newRect(nullptr, 0, 0, 768, 50);
    // The place given is the banner's centre, so at y 25 it covers 0 to 50. Rows and total height
    // both move by those 50 units.
    list->addOnTop(banner, 384, 25);
    EXPECT_DOUBLE_EQ(list->row_at(1)->y, 50);
    EXPECT_DOUBLE_EQ(list->row_at(3)->y, 50 + 2 * row_h);
    EXPECT_DOUBLE_EQ(list->height(), 50 + 3 * row_h);
}

TEST_F(ListViewTest, CleanUpEmptiesTheListAndStopsItsSteps) {
    auto list = make(40);
    list->addScrollBar();
    // Cleaning up happens right after a flick, while momentum is still due, so the flags below
    // show that running steps are stopped and not just that the rows are gone.
    flick(300, 800, -30, 3);
    list->cleanUp();
    EXPECT_EQ(list->group()->numChildren(), 0);
    EXPECT_FALSE(list->scrollBar);
    auto s = ui::tableView::scroll_state();
    EXPECT_FALSE(s.momentum || s.tracking || s.keeping_headers || s.pressed_step || s.scrolling_to);
    EXPECT_EQ(ui::tableView::current_list(), list);
    // A step that was missed would build rows again here. The list remains the current one after
    // cleanUp, so being current is no sign that it has content.
    frames(30);
    EXPECT_EQ(list->group()->numChildren(), 0);
}

TEST_F(ListViewTest, RowsOffScreenAreNotKept) {
    auto list = make(5000);
    EXPECT_EQ(list->row_count(), 5000);
    // About 11 or 12 rows of 90 fit on the screen. The bound of 20 leaves room for a few beyond
    // the edges but fails if the number built grows with the data.
    EXPECT_LT(list->built_rows(), 20);
    EXPECT_LT(list->group()->numChildren(), 20);
    EXPECT_DOUBLE_EQ(list->height(), 5000 * row_h);
    // row_top gives the scroll position that brings a row to the list's top edge, not the row's
    // place inside the group. That is why the row then starts at 20 on screen.
    list->setYPos(list->row_top(2500));
    EXPECT_FALSE(list->row_at(1));
    auto row = list->row_at(2500);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->tag["id"], 2500);
    EXPECT_DOUBLE_EQ(row->contentBounds().yMin, 20);
    EXPECT_LT(list->built_rows(), 20);
    // A flick carries the list on and the rows follow it frame by frame.
    flick(300, 800, -40, 5);
    frames(120);
    int top_row = int(std::floor((20 - list->group()->y) / row_h)) + 1;
    EXPECT_TRUE(list->row_at(top_row));
    // Looks ten rows further down as well, since a list that built rows only at its upper edge
    // would pass the first check and leave the rest of the screen empty.
    EXPECT_TRUE(list->row_at(top_row + 10));
    EXPECT_LT(list->built_rows(), 20);
}

TEST_F(ListViewTest, RowsAddedLaterFollowTheLastAndScrollIntoView) {
    ListOptions o;
    o.data = rows(3);
    o.callback = row_callback;
    o.backgroundColor = Rgba{10, 20, 30, 40};
    auto list = ui::tableView::newList(o);
    std::vector<Json> more;
    for (int i = 4; i <= 300; ++i)
        more.push_back({{"name", "row " + std::to_string(i)}});
    list->add_rows(std::move(more));
    ASSERT_EQ(list->row_count(), 300);
    EXPECT_DOUBLE_EQ(list->height(), 300 * row_h);
    // The background must grow with the rows, from 270 to 27000 units, or the new ones would lie
    // on nothing.
    EXPECT_DOUBLE_EQ(list->group()->child(1)->height(), 300 * row_h);
    // Row 4 starts at 270 and is in view, so it must exist without waiting for a frame, while row
    // 300 is far below and must not be built yet.
    EXPECT_TRUE(list->row_at(4));
    EXPECT_FALSE(list->row_at(300));
    list->setYPos(list->row_top(300));
    auto last = list->row_at(300);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->tag["id"], 300);
    EXPECT_DOUBLE_EQ(last->y, 299 * row_h);
    // A drag past the new end springs back to it, not to the old one.
    list->setYPos(0);
    flick(300, 800, -60, 5);
    frames(600);
    // With the old three rows the list would have returned to its top at 20. A place more than 270
    // units up shows that the limits were worked out again from the new height.
    EXPECT_LT(list->group()->y, -(3 * row_h));
}

TEST_F(ListViewTest, ARowThatHoldsTheTouchStaysUntilTheTouchEnds) {
    auto list = make(200);
    touch(TouchPhase::began, 300, 65); // row 1
    auto held = list->row_at(1);
    // Thirty moves of 60 units carry row 1 far above the screen, where an untouched row would be
    // dropped. It is kept because the rest of the touch is still delivered through it.
    for (int i = 0; i < 30; ++i) {
        touch(TouchPhase::moved, 300, 65 - 60 * (i + 1));
        frames(1);
    }
    EXPECT_EQ(list->row_at(1), held);
    EXPECT_FALSE(held->removed());
    touch(TouchPhase::moved, 300, -2000);
    EXPECT_LT(list->group()->y, -1800);
    touch(TouchPhase::ended, 300, -2000);
    frames(2);
    // Once the touch has ended, the usual rule applies again and the row goes within two frames.
    // The test's own pointer keeps the object alive so that removed() can still be asked.
    EXPECT_FALSE(list->row_at(1));
    EXPECT_TRUE(held->removed());
}

TEST_F(ListViewTest, HeadersScrollWithTheRows) {
    ListOptions o;
    for (int i = 0; i < 30; ++i)
        o.data.push_back({{"name", "r"}, {"category", i < 15 ? "A" : "B"}});
    o.callback = row_callback;
    o.cat = "category";
    auto list = ui::tableView::newList(o);
    double second = list->c[1]->y;
    flick(300, 800, -20, 5);
    frames(120);
    // Places are measured inside the group, so unchanged values mean that headers move along with
    // the rows and are not held at the top of the list.
    EXPECT_DOUBLE_EQ(list->c[1]->y, second);
    EXPECT_DOUBLE_EQ(list->c[0]->y, 0);
}

// ---- the older form -----------------------------------------------------------

TEST_F(ListViewTest, OlderFormTapsUpToFiftyUnits) {
    // The older form allows taps up to just under 50 units, against just under 10 in the newer
    // one. Rows are 200 high here and the touch starts in the middle of row 1, so even 50 units
    // end inside it and distance alone decides.
    for (auto [travel, tap] : {std::pair{49.0, true}, std::pair{50.0, false}, std::pair{-49.0, true}}) {
        SCOPED_TRACE(travel);
        ListOptions o;
        o.data = rows(3);
        o.callback = [](const Json&) {
            auto g = Display::newGroup(nullptr);
            Display::newRect(g.get(), 0, 0, 768, 200);
            return g;
        };
        o.top = 300;
        o.isLocked = true;
        int tapped = 0;
        o.onRelease = [&tapped](const TouchEvent&) {
            ++tapped;
            return true;
        };
        auto list = ui::tableView::newListOlder(o);
        touch(TouchPhase::began, 300, 400);
        touch(TouchPhase::ended, 300, 400 + travel);
        EXPECT_EQ(tapped, tap ? 1 : 0);
        list->cleanUp();
    }
}

TEST_F(ListViewTest, OlderFormKeepsGreyHeadersUnderTheModernTheme) {
    set_theme(50);
    ListOptions o;
    o.data = {{{"name", "r"}, {"category", "A"}}};
    o.cat = "category";
    o.preventCategoryHeaders = true; // not an option of the older form
    auto list = ui::tableView::newListOlder(o);
    auto header = list->c.at(0);
    // Three children show that a full header was made and not the 5-unit gap. The grey gradient,
    // the visible shadow and the white text must also come out unchanged by theme 50, which hides
    // the shadow in the newer form.
    ASSERT_EQ(header->numChildren(), 3);
    auto bar = header->child(1);
    EXPECT_EQ(bar->fill.kind, Paint::Kind::Gradient);
    EXPECT_EQ(bar->fill.top.r, 30);
    EXPECT_EQ(bar->fill.bottom.r, 105);
    EXPECT_TRUE(header->child(2)->isVisible);
    EXPECT_EQ(header->child(3)->fill.top.r, 255);
}

} // namespace
} // namespace uitest
