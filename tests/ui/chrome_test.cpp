/*
 * Title bar and back button under the modern and the classic themes, image
 * buttons, the touch blocker and the screen capture.
 */
#include "ui_fixture.h"

#include "ui/button.h"
#include "ui/navbar.h"
#include "ui/touchblocker.h"

#include <filesystem>

namespace uitest {
namespace {

namespace fs = std::filesystem;

// Puts one widget at a time on a simulated screen of 768 by 1024 units, sends it touches and
// checks both its geometry and which handlers ran. A counting rectangle behind the widgets shows
// whether a touch was swallowed: its count stays 0 as long as something in front takes the touch.
// Some state is shared by the whole app, namely the current theme, the kit's latest back arrow and
// the single touch blocker, so the order of show, hide and create calls within a test matters.
class ChromeTest : public UiTest {
  protected:
    // A rectangle below everything that counts the touches reaching it.
    ShapePtr floor_catcher() {
        auto r = Display::newRect(nullptr, 0, 0, 768, 1024);
        // The tests make their view before calling this, so without the move to the back the
        // catcher would lie over the widgets and take their touches.
        r->toBack();
        r->addTouchListener([this](const TouchEvent&) {
            // Each phase that arrives counts by itself, so a tap that gets through adds 2, one for
            // began and one for ended.
            ++below;
            return true;
        });
        return r;
    }
    // Stays 0 while the widget under test swallows everything.
    int below = 0;
};

// The modern bar is 800 wide, so it overlaps the 768 wide screen by 16 on either side; the title
// sits at its middle, 768 / 2 = 384 and 101 / 2 = 50.5.
TEST_F(ChromeTest, BarUnderTheModernTheme) {
    set_theme(50);
    auto view = Display::newGroup(nullptr);
    floor_catcher();
    std::vector<ui::NavTap> taps;
    auto made = ui::navbar::create(*view, "Settings", [&](const ui::NavTap& t) { taps.push_back(t); });
    Bounds b = made.bar->contentBounds();
    EXPECT_DOUBLE_EQ(b.xMin, -16);
    EXPECT_DOUBLE_EQ(b.xMax, 784);
    EXPECT_DOUBLE_EQ(b.yMin, 0);
    EXPECT_DOUBLE_EQ(b.yMax, 101);
    EXPECT_EQ(made.bar->fill.top.r, core::theme().listpageback.r);
    EXPECT_DOUBLE_EQ(made.title->x, 384);
    EXPECT_DOUBLE_EQ(made.title->y, 50.5);
    EXPECT_EQ(made.title->font(), system_font_bold);
    EXPECT_EQ(made.title->fill.top.r, ui::derir().navHeaderTitle.r);
    // Children count from 1 and later ones are drawn above, so the title must follow the bar or it
    // would be hidden.
    EXPECT_EQ(view->child(1), made.bar);
    EXPECT_EQ(view->child(2), made.title);

    touch(TouchPhase::began, 100, 30);
    touch(TouchPhase::moved, 120, 40);
    EXPECT_TRUE(taps.empty());
    touch(TouchPhase::ended, 130, 45);
    ASSERT_EQ(taps.size(), 1u);
    // The tap carries the place of the release, not the place where the finger went down (100,
    // 30).
    EXPECT_DOUBLE_EQ(taps[0].x, 130);
    EXPECT_DOUBLE_EQ(taps[0].y, 45);
    EXPECT_EQ(taps[0].target, made.bar);
    // All three phases were taken by the bar, including began and moved, which run no handler.
    EXPECT_EQ(below, 0);
}

// The bar has to take touches even when nobody listens, or a tap on it would act on what lies
// beneath.
TEST_F(ChromeTest, ModernBarWithoutHandlerStillSwallowsTouches) {
    set_theme(50);
    auto view = Display::newGroup(nullptr);
    floor_catcher();
    ui::navbar::create(*view, "Plain");
    touch(TouchPhase::began, 100, 30);
    touch(TouchPhase::ended, 100, 30);
    EXPECT_EQ(below, 0);
}

// Here the bar is a group holding a theme image, placed by its centre at (384, 40) and enlarged
// 2.5 times, unlike the plain filled shape of the modern theme.
TEST_F(ChromeTest, BarUnderTheClassicThemes) {
    for (int theme : {0, 16, 19}) {
        SCOPED_TRACE(theme);
        set_theme(theme);
        auto view = Display::newGroup(nullptr);
        int taps = 0;
        auto made = ui::navbar::create(*view, "History", [&](const ui::NavTap&) { ++taps; });
        // The bar is handed out as a general display object; the cast checks that this theme built
        // a group before its children are read.
        auto button = std::dynamic_pointer_cast<Group>(made.bar);
        ASSERT_TRUE(button);
        auto image = std::dynamic_pointer_cast<ImageObject>(button->child(1));
        ASSERT_TRUE(image);
        EXPECT_EQ(image->path(), path_for_file(core::theme().listnavbarimg, Folder::Resource));
        EXPECT_DOUBLE_EQ(button->x, 384);
        EXPECT_DOUBLE_EQ(button->y, 40);
        EXPECT_DOUBLE_EQ(button->xScale, 2.5);
        EXPECT_DOUBLE_EQ(button->yScale, 2.5);
        EXPECT_DOUBLE_EQ(made.title->y, 40);
        EXPECT_EQ(made.title->fill.top.r, core::theme().listpagetoptxt.r);
        touch(TouchPhase::began, 384, 40);
        touch(TouchPhase::ended, 384, 40);
        EXPECT_EQ(taps, 1);
        // The bar goes before the next theme's turn, so the tap at the same spot can meet only the
        // new one.
        view->removeSelf();
    }
}

TEST_F(ChromeTest, TitleSizeIsTheSameOnPhoneAndTablet) {
    for (auto [w, h] : {std::pair{768, 1024}, std::pair{1080, 1920}, std::pair{1536, 2048}}) {
        SCOPED_TRACE(w);
        Display::configure(w, h, 0);
        auto view = Display::newGroup(nullptr);
        auto made = ui::navbar::create(*view, "Title");
        // 32 * 1.333 = 42.656, and divided by 1.5 about 28.44, for each of the three screen
        // shapes.
        EXPECT_NEAR(made.title->size(), 32 * 1.333 / 1.5, 1e-9);
        view->removeSelf();
    }
}

TEST_F(ChromeTest, BackButtonOverItsAnchor) {
    set_theme(50);
    auto view = Display::newGroup(nullptr);
    auto anchor = Display::newRect(view.get(), 0, 0, 256, 101);
    std::vector<TouchEvent> releases;
    ui::backButton::create(*view, *anchor, [&](const TouchEvent& e) { releases.push_back(e); });
    // The kit holds only the arrow made last, so this one is kept here for the comparison after
    // the second button.
    auto arrow = ui::kit().backBtn;
    ASSERT_TRUE(arrow);
    EXPECT_EQ(arrow->path(), path_for_file("graphics/theme50/cal_arrow.png", Folder::Resource));
    Bounds a = arrow->contentBounds();
    EXPECT_NEAR(a.xMin, 10, 1e-9);
    EXPECT_NEAR(a.width(), 27.9, 1e-9);
    // Placed 5 below the top, then its height scaled about its centre.
    EXPECT_NEAR((a.yMin + a.yMax) / 2, 5 + 31.05 / 2, 1e-9);
    EXPECT_EQ(arrow->fill.top.r, ui::derir().backButton.r);
    // The touch area is the view's last child: an invisible rectangle reaching to the anchor's
    // right and bottom edges. It gets touches only because it is marked hit testable, and it makes
    // the target far larger than the 27.9 wide arrow.
    auto hit = view->child(view->numChildren());
    EXPECT_FALSE(hit->isVisible);
    EXPECT_TRUE(hit->isHitTestable);
    Bounds hb = hit->contentBounds();
    EXPECT_DOUBLE_EQ(hb.xMax, 256);
    EXPECT_DOUBLE_EQ(hb.yMax, 101);

    // A touch that began elsewhere and ends over the button runs the handler.
    touch(TouchPhase::began, 600, 600);
    touch(TouchPhase::moved, 100, 50);
    touch(TouchPhase::ended, 100, 50);
    ASSERT_EQ(releases.size(), 1u);
    EXPECT_EQ(releases[0].phase, TouchPhase::ended);

    // A second button takes backBtn; both stay active.
    auto anchor2 = Display::newRect(view.get(), 400, 0, 200, 100);
    int second = 0;
    ui::backButton::create(*view, *anchor2, [&](const TouchEvent&) { ++second; });
    EXPECT_NE(ui::kit().backBtn, arrow);
    // The first button must still answer although the kit no longer points at its arrow.
    touch(TouchPhase::began, 100, 50);
    touch(TouchPhase::ended, 100, 50);
    touch(TouchPhase::began, 500, 50);
    touch(TouchPhase::ended, 500, 50);
    // One release from before plus one now; the tap at x = 500 lies over the second anchor (400 to
    // 600) and must not count here.
    EXPECT_EQ(releases.size(), 2u);
    EXPECT_EQ(second, 1);
}

// The pressed look follows the finger in and out of the button, while the release handler depends
// only on where the finger lifts.
TEST_F(ChromeTest, ImageButtonPressedLookAndRelease) {
    int presses = 0, releases = 0;
    ui::ButtonOptions o;
    o.defaultFile = "test/quad.png";
    o.overFile = "test/halfred.png";
    o.width = 100;
    o.height = 60;
    // The comma expression counts the call and then returns true.
    o.onPress = [&](const TouchEvent&) { return ++presses, true; };
    o.onRelease = [&](const TouchEvent&) { return ++releases, true; };
    auto b = ui::newImageButton(o);
    b->x = 300;
    b->y = 300;
    struct Case {
        const char* what;
        double end_x;
        int releases;
    } cases[] = {{"released over the button", 310, 1}, {"released beside it", 500, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both rounds use the same button and counters, so the counts start again for each.
        presses = releases = 0;
        touch(TouchPhase::began, 300, 300);
        EXPECT_TRUE(ui::button_pressed(*b));
        touch(TouchPhase::moved, 500, 300);
        EXPECT_FALSE(ui::button_pressed(*b));
        touch(TouchPhase::moved, c.end_x, 300);
        touch(TouchPhase::ended, c.end_x, 300);
        EXPECT_FALSE(ui::button_pressed(*b));
        // Coming back over the button in the first case must not run the press handler a second
        // time.
        EXPECT_EQ(presses, 1);
        EXPECT_EQ(releases, c.releases);
    }
}

TEST_F(ChromeTest, TouchBlockerIsOneRectangleForTheWholeApp) {
    floor_catcher();
    auto first = Display::newGroup(nullptr);
    auto second = Display::newGroup(nullptr);
    ui::touchBlocker::show(first.get());
    auto rect = ui::touchBlocker::rectangle();
    ASSERT_TRUE(rect);
    // Showing it while it is already up changes nothing: the rectangle stays in the first group
    // and the second stays empty.
    ui::touchBlocker::show(second.get());
    EXPECT_EQ(ui::touchBlocker::rectangle(), rect);
    EXPECT_EQ(rect->parent(), first.get());
    EXPECT_EQ(first->numChildren(), 1);
    EXPECT_EQ(second->numChildren(), 0);
    Bounds b = rect->contentBounds();
    // The rectangle starts 100 above the content area and is thus 1124 high.
    EXPECT_DOUBLE_EQ(b.yMin, -100);
    EXPECT_DOUBLE_EQ(b.yMax, 1024);
    EXPECT_DOUBLE_EQ(b.width(), 768);
    EXPECT_DOUBLE_EQ(rect->fill.top.a, 180);

    // Swallowed without a callback, and with one.
    touch(TouchPhase::began, 300, 300);
    touch(TouchPhase::ended, 300, 300);
    EXPECT_EQ(below, 0);
    int called = 0;
    ui::touchBlocker::addTouchCallback([&] { ++called; });
    touch(TouchPhase::began, 300, 300);
    touch(TouchPhase::moved, 320, 300);
    EXPECT_EQ(called, 0);
    touch(TouchPhase::ended, 320, 300);
    EXPECT_EQ(called, 1);

    // Any hide drops the callback.
    ui::touchBlocker::hide();
    EXPECT_FALSE(ui::touchBlocker::rectangle());
    // The test's own pointer keeps the object alive, so it can still be asked whether it left the
    // display.
    EXPECT_TRUE(rect->removed());
    // Hiding with nothing shown must do no harm.
    ui::touchBlocker::hide();
    ui::touchBlocker::show();
    touch(TouchPhase::began, 300, 300);
    touch(TouchPhase::ended, 300, 300);
    EXPECT_EQ(called, 1);
    EXPECT_EQ(below, 0);
    ui::touchBlocker::hide();
    touch(TouchPhase::began, 300, 300);
    // With the blocker gone the catcher counts again, which proves that the zeros above came from
    // the blocker.
    EXPECT_EQ(below, 1);
}

TEST_F(ChromeTest, TouchBlockerToFrontAndAfterItsParentWentAway) {
    auto view = Display::newGroup(nullptr);
    ui::touchBlocker::show(view.get());
    Display::newRect(view.get(), 0, 0, 10, 10);
    ui::touchBlocker::toFront();
    EXPECT_EQ(view->child(view->numChildren()), ui::touchBlocker::rectangle());
    // The blocker goes with its parent, so the next show must notice this and build a new one, on
    // the stage since no parent is given.
    view->removeSelf();
    ui::touchBlocker::show();
    ASSERT_TRUE(ui::touchBlocker::rectangle());
    EXPECT_EQ(ui::touchBlocker::rectangle()->parent(), &Display::stage());
}

TEST_F(ChromeTest, ScreenCaptureWritesAfterAHundredMilliseconds) {
    Display::configure(1080, 1920, 0);
    auto r = Display::newRect(nullptr, 0, 0, 768, 1024);
    r->setFillColor(200, 30, 30);
    // 2024-01-05 09:03:07 UTC is 10:03:07 in Berlin.
    std::string name = "20240105100307_1080x1920.png";
    // The name is the local date and time to the second, followed by the screen size in pixels.
    EXPECT_EQ(ui::screenShot::default_name(start_epoch), name);
    EXPECT_TRUE(ui::screenShot::save());
    fs::path path = fs::path(documents()) / name;
    advance(50);
    // The call returned true at 50 ms before any file exists; the picture is written later, and by
    // 110 ms it is there.
    EXPECT_FALSE(fs::exists(path));
    advance(60);
    ASSERT_TRUE(fs::exists(path));
    auto picture = read_image(path.string());
    EXPECT_EQ(picture.width, 1080);
    EXPECT_EQ(picture.height, 1920);
    // Two captures in the same second share the name; the second wins.
    r->setFillColor(0, 0, 200);
    // 110 ms have passed already, so this makes 210 ms and the name is unchanged.
    advance(100); // still second 07 + 0.2
    ASSERT_EQ(ui::screenShot::default_name(Runtime::get().clock().epoch_seconds()), name);
    ui::screenShot::save();
    advance(150);
    // The low byte of a pixel is its blue part: 200 from the new fill, where the first fill would
    // have left 30.
    EXPECT_EQ(read_image(path.string()).pixels.at(0) & 0xff, 200u);

    EXPECT_TRUE(ui::screenShot::save({"chosen.png"}));
    advance(150);
    EXPECT_TRUE(fs::exists(fs::path(documents()) / "chosen.png"));
    // A name that leaves the documents folder writes nothing.
    EXPECT_TRUE(ui::screenShot::save({"../escaped.png"}));
    advance(150);
    EXPECT_FALSE(fs::exists(fs::path(documents()).parent_path() / "escaped.png"));
}

} // namespace
} // namespace uitest
