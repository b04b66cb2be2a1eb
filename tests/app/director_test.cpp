/*
 * The scene manager on the virtual clock: every effect with its duration,
 * where the incoming screen starts, dropped requests, the previous-scene
 * rule with the reload marker, module life, screen views for analytics, the
 * pop-up layer and the error alerts.
 */
#include "shell_fixture.h"

#include "app/state.h"
#include "core/services.h"
#include "platform/native/native.h"
#include "platform/render/render.h"
#include "platform/runtime/runtime.h"

#include <gtest/gtest.h>

namespace shelltest {
namespace {

using namespace platform;
using app::Director;
using app::director;

// Records the hits that the scene manager sends.
class HitRecorder : public core::AnalyticsClient {
  public:
    // Keeps a copy of each record in the order it arrives, so a test can compare both the number
    // of hits and their sequence.
    void logEvent(const nlohmann::json& record) override { hits.push_back(record); }
    std::vector<nlohmann::json> hits;
};

// Base of the tests below. The names registered in SetUp get counting modules, whose made and
// destroyed totals, read through counts(name), show when the scene manager creates a module and
// when it drops it.
class DirectorTest : public ShellFixture {
  protected:
    void SetUp() override {
        ShellFixture::SetUp();
        register_counting({"a", "b", "c", "pelun", "pelun-prefs", "pelun-getpassword"});
    }
    void TearDown() override {
        // A test may have pointed this at a recorder on its own stack, which is gone once the test
        // body returns, so the pointer is cleared before the base class tears down the rest.
        core::services().googleAnalytics = nullptr;
        ShellFixture::TearDown();
    }

    // Changes to a screen without effect and lets the change end.
    void enter(const std::string& name) {
        // A failed ASSERT returns from this helper only. The calling test goes on, so later
        // failures in the same test may follow from this one.
        ASSERT_TRUE(director().changeScene(name));
        // A change without effect lasts exactly the safe delay, and the extra millisecond carries
        // the clock past its end. With the starting delay of 100 ms this advances 101 ms.
        advance(director().safe_delay() + 1);
        ASSERT_FALSE(director().changing());
        ASSERT_EQ(director().getCurrScene(), name);
    }
    Group& incoming() { return director().layer(Director::Layer::incoming); }
    Group& current() { return director().layer(Director::Layer::current); }
};

TEST_F(DirectorTest, StartsOnMainWithoutPreviousScene) {
    EXPECT_EQ(director().getCurrScene(), "main");
    EXPECT_EQ(director().getNextScene(), "main");
    EXPECT_FALSE(director().getPrevScene().has_value());
    EXPECT_FALSE(director().changing());
    EXPECT_FALSE(director().shield()->isVisible);
    EXPECT_EQ(director().directorView->numChildren(), 5);
    // At rest the incoming layer is parked one full screen width to the right, out of sight, and
    // it returns there after every swap.
    EXPECT_DOUBLE_EQ(incoming().x, director().width());
    enter("a");
    EXPECT_EQ(director().getPrevScene(), std::optional<std::string>("main"));
}

// Runs each effect between two screens and looks at it three times: right after the request, 20 ms
// before its end, and just after its end. The timings rest on the effect time of 200 ms per phase,
// so fade takes 2 x 200 = 400 and downFlip 4 x 200 = 800.
TEST_F(DirectorTest, EveryEffectTakesItsTimeOnTheClock) {
    const double W = 768, H = 1024;
    using E = app::SceneEffect;
    struct Case {
        const char* label;
        E effect;
        app::SceneMark mark;
        double lasts; // ms until the swap
        // State of the incoming layer directly after changeScene returns, before the clock has
        // moved at all.
        double start_x, start_y, start_xscale, start_alpha;
        int phases = 1; // transitions end on a frame, so each phase may end up to a frame late
    };
    const auto plain = app::SceneMark::plain;
    // With W = 768 and H = 1024 the slides start one whole screen away, and crossfade starts in
    // place but transparent. The flips start at the middle, x = 384, squeezed to a thousandth of
    // their width, and downFlip also sits 0.15 x 1024 = 153.6 down. Fade leaves the new screen
    // parked at 768 until the colour covers the old one.
    const std::vector<Case> cases = {
        {"no effect", E::none, plain, 100, W, 0, 1, 1},
        {"a reload without effect", E::none, app::SceneMark::reload, 100, W, 0, 1, 1},
        {"moveFromRight", E::moveFromRight, plain, 200, W, 0, 1, 1},
        {"overFromRight", E::overFromRight, plain, 200, W, 0, 1, 1},
        {"moveFromLeft", E::moveFromLeft, plain, 200, -W, 0, 1, 1},
        {"overFromLeft", E::overFromLeft, plain, 200, -W, 0, 1, 1},
        {"moveFromTop", E::moveFromTop, plain, 200, 0, -H, 1, 1},
        {"overFromTop", E::overFromTop, plain, 200, 0, -H, 1, 1},
        {"moveFromBottom", E::moveFromBottom, plain, 200, 0, H, 1, 1},
        {"overFromBottom", E::overFromBottom, plain, 200, 0, H, 1, 1},
        {"crossfade", E::crossfade, plain, 400, 0, 0, 1, 0},
        {"fade", E::fade, plain, 400, W, 0, 1, 1, 2},
        {"flip", E::flip, plain, 400, W / 2, 0, 0.001, 1, 2},
        {"downFlip", E::downFlip, plain, 800, W / 2, 0.15 * H, 0.001, 1, 4},
        {"zoomout", E::zoomout, plain, 400, 0, 0, 0.1, 1},
        {"zoomin", E::zoomin, plain, 1000, 0, 0, 0.1, 1},
    };
    enter("a");
    std::string from = "a";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Alternating between two screens makes every case a change of module. Going to the same
        // screen would keep its module, and the check that the old one is dropped could not hold.
        const std::string to = from == "a" ? "b" : "a";
        // Read before the request, so that the end of the change can be measured from one fixed
        // moment.
        const double began = Runtime::get().getTimer();
        ASSERT_TRUE(director().changeScene({to, c.effect, c.mark}));
        EXPECT_TRUE(director().changing());
        EXPECT_TRUE(director().shield()->isVisible);
        EXPECT_EQ(director().getCurrScene(), to) << "the entering screen is named during the change";
        EXPECT_NEAR(incoming().x, c.start_x, 1e-9);
        EXPECT_NEAR(incoming().y, c.start_y, 1e-9);
        EXPECT_NEAR(incoming().xScale, c.start_xscale, 1e-9);
        EXPECT_NEAR(incoming().alpha, c.start_alpha, 1e-9);

        // An effect of 200 ms is checked at 180 ms, where it must still be running with the old
        // module alive. This catches an effect that ends too early.
        advance(c.lasts - 20);
        EXPECT_TRUE(director().changing()) << "still running " << c.lasts - 20 << " ms in";
        EXPECT_TRUE(director().module(from) != nullptr) << "the old screen lives until the swap";
        // Each phase may overrun by one frame, and the next phase starts from that late end. The
        // allowance therefore grows with the number of phases, plus 1 ms to get past the boundary.
        const double slack = c.phases * Runtime::frame_ms + 1;
        // Advances to an absolute time rather than by a fixed step, so whatever the earlier
        // advance really covered is taken into account. For a 200 ms slide the target is began +
        // 200 + one frame + 1.
        advance(began + c.lasts + slack - Runtime::get().getTimer());
        EXPECT_FALSE(director().changing()) << "done " << c.lasts << " ms in, give or take a frame";
        EXPECT_FALSE(director().shield()->isVisible);
        EXPECT_EQ(director().getCurrScene(), to);
        EXPECT_EQ(director().module(from), nullptr) << "the old module is dropped";
        // After the swap the layers are back at rest: the new view sits alone in the current layer
        // at the origin and at full width, the incoming layer is parked again, and the effect
        // layer is empty. The next change depends on this starting position.
        EXPECT_DOUBLE_EQ(incoming().x, W);
        EXPECT_DOUBLE_EQ(incoming().y, 0);
        EXPECT_DOUBLE_EQ(current().x, 0);
        EXPECT_DOUBLE_EQ(current().y, 0);
        EXPECT_DOUBLE_EQ(current().xScale, 1);
        EXPECT_EQ(director().layer(Director::Layer::effect).numChildren(), 0);
        EXPECT_EQ(current().numChildren(), 1);
        from = to;
    }
}

// The move effects push the old screen out opposite to the side the new one enters from, while the
// over effects leave it standing at the origin and slide the new one across it.
TEST_F(DirectorTest, SlidesMoveTheOldScreenOutTheOtherWayOrLeaveIt) {
    const double W = 768, H = 1024;
    using E = app::SceneEffect;
    struct Case {
        E effect;
        double out_x, out_y; // where the old screen stands halfway
    };
    // Positions at half of the 200 ms: moveFromRight has pushed the old screen 768 / 2 = 384 to
    // the left, and moveFromTop has pushed it 1024 / 2 = 512 down.
    const Case cases[] = {
        {E::moveFromRight, -W / 2, 0},  {E::overFromRight, 0, 0},   {E::moveFromLeft, W / 2, 0},
        {E::overFromLeft, 0, 0},        {E::moveFromTop, 0, H / 2}, {E::overFromTop, 0, 0},
        {E::moveFromBottom, 0, -H / 2}, {E::overFromBottom, 0, 0},
    };
    enter("a");
    std::string from = "a";
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(app::scene_effect_name(c.effect)));
        const std::string to = from == "a" ? "b" : "a";
        director().changeScene({to, c.effect});
        advance(100);
        // The tolerance of 8 allows for a position taken slightly off the exact midpoint.
        EXPECT_NEAR(current().x, c.out_x, 8);
        EXPECT_NEAR(current().y, c.out_y, 8);
        // Brings the total to 300 ms, well past the 200 ms slide, because a request made while
        // this one still ran would be dropped and the next case would test nothing.
        advance(200);
        ASSERT_FALSE(director().changing());
        from = to;
    }
}

TEST_F(DirectorTest, EffectNamesAsScriptsAndLinksWriteThem) {
    using E = app::SceneEffect;
    // Every effect that has a name must survive the round trip from value to name and back, so a
    // new effect belongs in this list too.
    for (E e : {E::moveFromRight, E::overFromRight, E::moveFromLeft, E::overFromLeft, E::moveFromTop,
                E::overFromTop, E::moveFromBottom, E::overFromBottom, E::crossfade, E::fade, E::flip,
                E::downFlip, E::zoomout, E::zoomin}) {
        const std::string name(app::scene_effect_name(e));
        SCOPED_TRACE(name);
        EXPECT_FALSE(name.empty());
        EXPECT_EQ(app::scene_effect_named(name), std::optional<E>(e));
    }
    // The absence of an effect is written as empty text, but empty text does not read back as an
    // effect: it gives nullopt, like an unknown name.
    EXPECT_EQ(app::scene_effect_name(E::none), "");
    EXPECT_EQ(app::scene_effect_named("moveFromLeft"), std::optional<E>(E::moveFromLeft));
    // Names match exactly. Different case or a leading space is enough to make a name unknown.
    for (const char* other : {"", "spinAround", "movefromleft", "true", " fade"}) {
        SCOPED_TRACE(other);
        EXPECT_EQ(app::scene_effect_named(other), std::nullopt);
    }
}

TEST_F(DirectorTest, EffectTimeAndSafeDelayCanBeChanged) {
    enter("a");
    director().changeFxTime(300);
    director().changeFxTime("fast"); // not a number: no change
    director().changeSafeDelay(40);
    // A null value is ignored just as the text was, so the delay stays at 40.
    director().changeSafeDelay(Json());
    EXPECT_DOUBLE_EQ(director().fx_time(), 300);
    EXPECT_DOUBLE_EQ(director().safe_delay(), 40);
    director().changeScene({"b", app::SceneEffect::moveFromRight});
    // At 280 ms the 300 ms slide must still run, and at 320 ms it must be over, which leaves 20 ms
    // for the last frame.
    advance(280);
    EXPECT_TRUE(director().changing());
    advance(40);
    EXPECT_FALSE(director().changing());
    director().changeScene("a");
    // One millisecond past the new safe delay of 40, which shows that a change without effect
    // follows the safe delay and not the effect time.
    advance(41);
    EXPECT_FALSE(director().changing());
    EXPECT_EQ(director().getCurrScene(), "a");
}

TEST_F(DirectorTest, HalfwayTheLayersStandHalfway) {
    enter("a");
    director().changeScene({"b", app::SceneEffect::moveFromRight});
    advance(100);
    // Half of 200 ms has passed, so the new screen has come from 768 to 384 and the old one has
    // gone from 0 to -384. The two stay exactly one screen width apart.
    EXPECT_NEAR(incoming().x, 384, 8);
    EXPECT_NEAR(current().x, -384, 8);
    // Lets the first slide end, 250 ms after it began, since the second request would otherwise be
    // dropped.
    advance(150);
    director().changeScene({"a", app::SceneEffect::moveFromLeft});
    advance(100);
    EXPECT_NEAR(incoming().x, -384, 8);
    EXPECT_NEAR(current().x, 384, 8);
}

TEST_F(DirectorTest, FadeGoesThroughItsColour) {
    struct Case {
        const char* label;
        // Empty means the request leaves its colour untouched, which shows what the default is.
        std::optional<Rgba> given;
        Rgba colour;
    };
    const std::vector<Case> cases = {
        {"white", Rgba{255, 255, 255, 255}, {255, 255, 255, 255}},
        {"pink", Rgba{255, 0, 255, 255}, {255, 0, 255, 255}},
        {"any colour", Rgba{10, 20, 30, 255}, {10, 20, 30, 255}},
        {"no colour gives black", std::nullopt, {0, 0, 0, 255}},
    };
    enter("a");
    std::string from = "a";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string to = from == "a" ? "b" : "a";
        app::SceneChange change{to, app::SceneEffect::fade};
        if (c.given)
            change.fade_colour = *c.given;
        director().changeScene(change);
        // The fade has two phases of 200 ms. This is the middle of the first, where the cover is
        // about half opaque.
        advance(100);
        Group& fx = director().layer(Director::Layer::effect);
        ASSERT_EQ(fx.numChildren(), 1);
        // Children are numbered from 1, so this is the first and only object in the effect layer.
        auto cover = fx.child(1);
        EXPECT_EQ(cover->fill.top.r, c.colour.r);
        EXPECT_EQ(cover->fill.top.g, c.colour.g);
        EXPECT_EQ(cover->fill.top.b, c.colour.b);
        EXPECT_NEAR(cover->alpha, 0.5, 0.1) << "the colour rises over the first half";
        EXPECT_DOUBLE_EQ(incoming().x, 768) << "the new screen waits behind the colour";
        // 300 ms in is the middle of the second phase. The new screen has moved from 768 to 0 in
        // between, when the colour was at its fullest and hid the jump.
        advance(200);
        EXPECT_DOUBLE_EQ(incoming().x, 0);
        EXPECT_NEAR(cover->alpha, 0.5, 0.1) << "and falls over the second";
        // Reaches 440 ms: the 400 ms of the fade plus room for both phases to end a frame late.
        advance(140);
        EXPECT_FALSE(director().changing());
        EXPECT_EQ(fx.numChildren(), 0);
        from = to;
    }
}

TEST_F(DirectorTest, RequestsDuringAChangeAreDropped) {
    enter("a");
    EXPECT_TRUE(director().changeScene({"b", app::SceneEffect::moveFromRight}));
    advance(50);
    EXPECT_TRUE(director().changeScene("c")) << "a dropped request still answers true";
    EXPECT_TRUE(director().changeScene({"a", app::SceneEffect::crossfade}));
    EXPECT_EQ(director().getCurrScene(), "b");
    advance(200);
    EXPECT_EQ(director().getCurrScene(), "b");
    // The module of the dropped screen was not even created, so a dropped request has no side
    // effects.
    EXPECT_EQ(counts("c").made, 0);
    // The extra wait shows that dropped requests are not queued and carried out once the running
    // change has ended.
    advance(500);
    EXPECT_EQ(director().getCurrScene(), "b");
    EXPECT_FALSE(director().changing());
}

TEST_F(DirectorTest, WorkThatWaitsForAChangeRunsWhenItHasEnded) {
    enter("a");
    std::vector<std::string> ran;
    // With no change running, the work is called before after_change returns, so the clock need
    // not move.
    director().after_change([&] { ran.push_back("at once"); });
    EXPECT_EQ(ran, std::vector<std::string>{"at once"});
    // After a swap, and after a change that fails, on the screen shown then.
    struct Case {
        const char* next;
        const char* shown;
    };
    // The second case names an unregistered screen. The waiting work must run all the same, and it
    // finds the old screen still current.
    for (const Case& c : {Case{"b", "b"}, Case{"missing", "a"}}) {
        SCOPED_TRACE(c.next);
        ran.clear();
        director().changeScene({c.next, app::SceneEffect::moveFromRight});
        director().after_change([&] { ran.push_back(director().getCurrScene()); });
        // A change that fails may be over as soon as changeScene returns, and then the work has
        // already run. The check for waiting applies only while the change is under way.
        if (director().changing()) {
            advance(150);
            EXPECT_TRUE(ran.empty()) << "nothing while the change runs";
        }
        advance(100);
        EXPECT_FALSE(director().changing());
        EXPECT_EQ(ran, std::vector<std::string>{c.shown});
        // Answers the alert that the failed change raised, so none is left over for the next case.
        while (!native::alerts().empty())
            native::answerAlert(1);
        enter("a");
    }
}

TEST_F(DirectorTest, ADoubleTapGivesOneChange) {
    enter("a");
    director().changeScene("b");
    director().changeScene("b");
    advance(200);
    EXPECT_EQ(counts("b").made, 1);
    // A second request that was queued instead of dropped would build the same module again and
    // show up here as 2 builds.
    EXPECT_EQ(dynamic_cast<app::Scene*>(director().current_module())->builds(), 1);
}

TEST_F(DirectorTest, PreviousSceneFollowsTheReloadMarker) {
    using E = app::SceneEffect;
    // What a step asks for besides its effect. The first three become the mark of the change,
    // while params keeps the plain mark and only adds data.
    enum class Ask { plain, reload, keep, params };
    struct Step {
        std::string scene;
        E effect;
        Ask ask;
        std::optional<std::string> previous; // after the change
    };
    struct Case {
        const char* label;
        std::vector<Step> steps;
    };
    const E none = E::none;
    const Ask plain = Ask::plain, reload = Ask::reload;
    // A plain change without effect, or with moveFromLeft, records the screen being left as the
    // previous one. Other effects and the reload mark leave the record alone. For example main, a,
    // then b by crossfade still gives main, and a plain change to c then gives b. The keep mark
    // leaves the marker as the last change set it, so after a reload it acts as a reload.
    const std::vector<Case> cases = {
        {"plain changes", {{"a", none, plain, "main"}, {"b", none, plain, "a"}, {"c", none, plain, "b"}}},
        {"a screen that rebuilds itself keeps the screen it came from",
         {{"a", none, plain, "main"},
          {"b", none, plain, "a"},
          {"b", none, reload, "a"},
          {"b", none, reload, "a"}}},
        {"the marker holds only for the change that passes it",
         {{"a", none, plain, "main"},
          {"b", none, plain, "a"},
          {"b", none, reload, "a"},
          {"c", none, plain, "b"}}},
        {"a reload to another screen keeps it too",
         {{"a", none, plain, "main"}, {"b", none, plain, "a"}, {"c", none, reload, "a"}}},
        {"any effect marks it",
         {{"a", none, plain, "main"}, {"b", E::crossfade, plain, "main"}, {"c", none, plain, "b"}}},
        {"moveFromLeft updates it",
         {{"a", none, plain, "main"}, {"b", none, plain, "a"}, {"c", E::moveFromLeft, plain, "b"}}},
        {"a plain change to the same screen names itself",
         {{"a", none, plain, "main"}, {"b", none, plain, "a"}, {"b", none, plain, "b"}}},
        {"a kept marker stays as it was",
         {{"a", none, plain, "main"}, {"b", none, reload, "main"}, {"c", none, Ask::keep, "main"}}},
        {"params alone do not touch the rule",
         {{"a", none, plain, "main"}, {"b", none, Ask::params, "a"}, {"c", none, plain, "b"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case gets a new director, because the previous scene of the last case would
        // otherwise carry over and the first step would not find main.
        app::unload_director();
        // The marker lives in the shared state and not in the director, so it is reset separately.
        app::state().isReloadingCurrentScene = Json();
        app::state().director = &app::load_director();
        // The new director brings its own view, which has to be put on the stage again.
        Display::stage().insert(director().directorView);
        int n = 0;
        for (const auto& step : c.steps) {
            SCOPED_TRACE("step " + std::to_string(++n) + " to " + step.scene);
            app::SceneChange change{step.scene, step.effect};
            if (step.ask == Ask::reload)
                change.mark = app::SceneMark::reload;
            if (step.ask == Ask::keep)
                change.mark = app::SceneMark::keep;
            if (step.ask == Ask::params)
                change.params = Json{{"id", 1}};
            director().changeScene(change);
            // Longer than any effect needs, the slowest being zoomin with 1000 ms, so one wait
            // serves every step.
            advance(1100);
            ASSERT_EQ(director().getCurrScene(), step.scene);
            EXPECT_EQ(director().getPrevScene(), step.previous);
        }
    }
}

// The screen left for another that goes back to it (its previous scene)
// is only covered: the renderer keeps the copy of its wallpaper for its
// return. One left otherwise, or two screens back, is gone; a screen that
// rebuilds itself in its place leaves that as it was.
TEST_F(DirectorTest, TheScreenTheNewOneGoesBackToKeepsItsPictureCopies) {
    using E = app::SceneEffect;
    struct Step {
        std::string scene;
        E effect = E::none;
        app::SceneMark mark = app::SceneMark::plain;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps; // from a, which shows the wallpaper
        // Whether the renderer should still hold copies of the wallpaper of screen a after the
        // last step.
        bool kept;
    };
    // After b the previous scene is a, so a counts as covered. After c it is b, so a is let go.
    // Crossfade leaves it at main, so a is let go at once. The reload of b keeps it at a, and the
    // copies stay.
    const Case cases[] = {
        {"left for another", {{"b"}}, true},
        {"two screens back", {{"b"}, {"c"}}, false},
        {"left with an effect, which keeps the previous scene as it was", {{"b", E::crossfade}}, false},
        {"the screen over it rebuilt in its place", {{"b"}, {"b", E::none, app::SceneMark::reload}}, true},
    };
    Pixmap frame;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        app::unload_director();
        app::state().isReloadingCurrentScene = Json();
        app::state().director = &app::load_director();
        Display::stage().insert(director().directorView);
        // Copies made in an earlier case would otherwise satisfy the check for this one.
        clear_render_caches();
        enter("a");
        auto* view = dynamic_cast<Group*>(director().current_view().get());
        ASSERT_NE(view, nullptr);
        const DisplayMetrics& m = Display::metrics();
        auto wallpaper = Display::newImageRect(view, "graphics/theme999/bg_background_sunrise.jpg",
                                               Folder::Resource, m.contentWidth, m.contentHeight);
        ASSERT_FALSE(wallpaper->missing());
        // Pictures are placed by their centre, so half the content size in each direction makes
        // the wallpaper fill the screen.
        wallpaper->x = m.contentWidth / 2;
        wallpaper->y = m.contentHeight / 2;
        // Taken now, since the picture belongs to the view of screen a and may be gone with it by
        // the time of the final check.
        const std::string file = wallpaper->path();
        render_screen(frame);
        // Shows that drawing really made a copy. Without this, a final answer of false could just
        // mean that there never was one.
        ASSERT_TRUE(keeps_copies_of(file));
        for (const Step& step : c.steps) {
            ASSERT_TRUE(director().changeScene(app::SceneChange{step.scene, step.effect, step.mark}));
            advance(1100);
            ASSERT_EQ(director().getCurrScene(), step.scene);
            render_screen(frame);
        }
        EXPECT_EQ(keeps_copies_of(file), c.kept);
    }
}

TEST_F(DirectorTest, AScreenLeftForAnotherStartsAfreshAndOneThatStaysKeepsItsState) {
    enter("a");
    auto* a = dynamic_cast<CountingScene*>(director().current_module());
    ASSERT_NE(a, nullptr);
    a->kept = 7;
    // Entering the current screen again builds a second view from the same module, so values held
    // in the module survive. Leaving for another screen destroys it, and the return starts with a
    // new module whose fields hold their initial values.
    enter("a");
    EXPECT_EQ(director().current_module(), a) << "the same module";
    EXPECT_EQ(a->kept, 7);
    EXPECT_EQ(a->builds(), 2);
    EXPECT_EQ(counts("a").made, 1);
    enter("b");
    EXPECT_EQ(counts("a").destroyed, 1);
    enter("a");
    EXPECT_EQ(counts("a").made, 2);
    auto* again = dynamic_cast<CountingScene*>(director().current_module());
    EXPECT_EQ(again->kept, 0);
    EXPECT_EQ(again->builds(), 1);
}

TEST_F(DirectorTest, ScreenViewsGoToAnalyticsExceptForTheCalendar) {
    HitRecorder recorder;
    core::services().googleAnalytics = &recorder;
    enter("a");
    enter("pelun");
    enter("pelun");
    enter("b");
    enter("b");
    // Five entries give three hits: a, b and b again. A repeated entry counts as a new view, while
    // neither of the two entries to pelun is sent.
    ASSERT_EQ(recorder.hits.size(), 3u);
    EXPECT_EQ(recorder.hits[0],
              (Json{{"hitType", "screenview"}, {"category", "Scene"}, {"screen", "a"}, {"action", "a"}}));
    EXPECT_EQ(recorder.hits[1]["screen"], "b");
    EXPECT_EQ(recorder.hits[2]["screen"], "b");
}

// Loads correctly but reports that it has no entry function, which the scene manager must notice
// by asking has_create().
struct NoEntry : app::SceneModule {
    bool has_create() const override { return false; }
    ObjectPtr create(const Json&) override { return nullptr; }
};
// Returns a valid display object that is no group, so only a check of its type can reject it.
struct NotAGroup : app::SceneModule {
    ObjectPtr create(const Json&) override { return Display::newRect(nullptr, 0, 0, 10, 10); }
};
// Loads correctly and fails while building its view. This is an error inside the screen, unlike a
// factory that throws, which counts as a failure to load.
struct Throws : app::SceneModule {
    ObjectPtr create(const Json&) override { throw std::runtime_error("the screen broke"); }
};

TEST_F(DirectorTest, FailuresShowTheErrorAlertAndLeaveTheScreenAsItWas) {
    app::register_module("no-entry", [] { return std::make_unique<NoEntry>(); });
    app::register_module("not-a-group", [] { return std::make_unique<NotAGroup>(); });
    // The return type has to be written out: a lambda that only throws would be deduced as
    // returning void and could not serve as a factory.
    app::register_module("factory-throws", []() -> std::unique_ptr<app::SceneModule> {
        throw std::runtime_error("cannot load");
    });
    struct Case {
        const char* label;
        std::string scene;
        bool result;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"an unknown screen", "pelun-missing", false,
         "Director ERROR: Failed to load module 'pelun-missing' - Please check if the file exists and it is "
         "correct."},
        {"a module that fails to load", "factory-throws", false,
         "Director ERROR: Failed to load module 'factory-throws' - Please check if the file exists and it is "
         "correct."},
        {"a module without entry", "no-entry", false,
         "Director ERROR: Module 'no-entry' must have a new() function."},
        {"an entry that returns no group", "not-a-group", false,
         "Director ERROR: Module 'not-a-group' must return a display group."},
    };
    enter("a");
    // Held so that the check after each failure can tell that the very same view is still shown,
    // not one that was rebuilt.
    auto view = director().current_view();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(director().changeScene(c.scene), c.result);
        advance(300);
        EXPECT_FALSE(director().changing()) << "ready for the next change";
        EXPECT_FALSE(director().shield()->isVisible);
        EXPECT_EQ(director().getCurrScene(), "a");
        EXPECT_EQ(director().current_view(), view);
        EXPECT_FALSE(view->removed());
        ASSERT_EQ(alert_messages(), std::vector<std::string>{c.message});
        auto shown = native::alerts().front();
        EXPECT_EQ(shown.title, "Director Class - ERROR");
        EXPECT_EQ(shown.buttons, std::vector<std::string>{"OK"});
        ASSERT_TRUE(native::answerAlert(1));
        // Gives the clock a moment after the answer, so that an error raised by the alert's button
        // would have arrived before the list is checked.
        advance(20);
        EXPECT_TRUE(errors().empty()) << "a failed change is told once, and no error report follows";
        EXPECT_TRUE(native::alerts().empty());
    }
    // After four failed changes in a row an ordinary one must still work, which shows that no
    // failure leaves the scene manager busy.
    enter("b");
}

TEST_F(DirectorTest, TheOkOfAPopUpErrorRaisesTheMessage) {
    // openPopUp has three answers: true when the pop-up opened, false when it failed with an
    // alert, and nullopt when the name was passed over silently.
    EXPECT_EQ(director().openPopUp(Json(3)), std::optional<bool>(false));
    ASSERT_TRUE(native::answerAlert(1));
    // Unlike a failed change of scene, a pop-up error is raised again as an unhandled error after
    // its OK, and it is looked for once the clock has moved.
    advance(20);
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_NE(errors()[0].find("Director ERROR: Module name must be a string. moduleName = 3"),
              std::string::npos);
}

TEST_F(DirectorTest, AnErrorInsideAScreenGoesToTheUnhandledErrorHandling) {
    app::register_module("throws", [] { return std::make_unique<Throws>(); });
    enter("a");
    // The exception does not leave changeScene. It is recorded among the errors before the call
    // returns, without an alert, and the old screen stays current.
    EXPECT_FALSE(director().changeScene("throws"));
    EXPECT_TRUE(native::alerts().empty());
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_NE(errors()[0].find("the screen broke"), std::string::npos);
    EXPECT_FALSE(director().changing());
    EXPECT_EQ(director().getCurrScene(), "a");
    EXPECT_EQ(director().module("throws"), nullptr) << "a failed screen is not kept";
}

TEST_F(DirectorTest, PopUpLayer) {
    register_counting({"pop", "pop2"});
    enter("a");
    // Counts the calls of the close callback, which must run once for each pop-up that was opened
    // with one.
    int closed = 0;
    EXPECT_EQ(director().openPopUp("pop", [&] { ++closed; }), std::optional<bool>(true));
    EXPECT_EQ(director().popup_name(), "pop");
    EXPECT_TRUE(director().shield()->isVisible);
    EXPECT_EQ(director().layer(Director::Layer::popup).numChildren(), 1);

    // No change of screen while it is open.
    EXPECT_TRUE(director().changeScene("b"));
    advance(300);
    EXPECT_EQ(director().getCurrScene(), "a");
    EXPECT_EQ(counts("b").made, 0);

    // The refused second pop-up leaves the first one open, as the closing steps below rely on.
    EXPECT_EQ(director().openPopUp("pop2"), std::optional<bool>(false));
    EXPECT_EQ(alert_messages(),
              std::vector<std::string>{"Director ERROR: Could not load a popup inside a popup."});
    native::answerAlert(1);

    EXPECT_TRUE(director().closePopUp());
    EXPECT_EQ(closed, 1);
    // With no pop-up open the name reads "main", which is why that name cannot be used to open
    // one.
    EXPECT_EQ(director().popup_name(), "main");
    EXPECT_FALSE(director().shield()->isVisible);
    EXPECT_EQ(counts("pop").destroyed, 1);
    EXPECT_TRUE(director().closePopUp()) << "closing with none open is fine";
    EXPECT_EQ(closed, 1);

    // Names of screens and "main" open nothing; a name that is no text is reported.
    EXPECT_EQ(director().openPopUp("a"), std::nullopt);
    EXPECT_EQ(director().openPopUp("main"), std::nullopt);
    EXPECT_EQ(director().openPopUp(Json(3)), std::optional<bool>(false));
    // A single message in the list also shows that the two passed-over names raised no alert.
    EXPECT_EQ(alert_messages(),
              std::vector<std::string>{"Director ERROR: Module name must be a string. moduleName = 3"});
    native::answerAlert(1);

    // A pop-up loads afresh every time.
    director().openPopUp("pop");
    director().closePopUp();
    EXPECT_EQ(counts("pop").made, 2);
}

TEST_F(DirectorTest, TheShieldTakesEveryTouchDuringAChange) {
    enter("a");
    int touched = 0;
    auto target = Display::newRect(
        director().current_view() ? static_cast<Group*>(director().current_view().get()) : nullptr, 0, 0, 768,
        1024);
    // Returning true marks the touch as handled. The count rises for both the press and the
    // release, so one tap gives 2.
    target->addTouchListener([&](const TouchEvent&) {
        ++touched;
        return true;
    });
    Display::touch(TouchPhase::began, 300, 300, 1, 0);
    Display::touch(TouchPhase::ended, 300, 300, 1, 0);
    EXPECT_EQ(touched, 2);
    // The clock is not advanced after this, so the 400 ms crossfade is still running when the next
    // touches come.
    director().changeScene({"b", app::SceneEffect::crossfade});
    Display::touch(TouchPhase::began, 300, 300, 2, 0);
    Display::touch(TouchPhase::ended, 300, 300, 2, 0);
    EXPECT_EQ(touched, 2);
}

TEST_F(DirectorTest, NotchStripsComeToTheFrontAfterEveryChange) {
    auto strip = Display::newRect(nullptr, 0, -10, 768, 10);
    app::state().iPhoneXBG = strip;
    enter("a");
    auto& stage = Display::stage();
    // Children are numbered from 1 and the last one is drawn in front, so the child at
    // numChildren() is the topmost.
    EXPECT_EQ(stage.child(stage.numChildren()), strip);
    // Puts a newer object in front of the strip. Without it the strip would still be last after
    // the next change, and the check below would pass even if nothing had moved it.
    Display::newRect(nullptr, 0, 0, 5, 5);
    enter("b");
    EXPECT_EQ(stage.child(stage.numChildren()), strip);
}

} // namespace
} // namespace shelltest
