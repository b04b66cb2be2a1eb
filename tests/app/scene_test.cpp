/*
 * The shape every screen follows: the order of its parts, its listeners,
 * leaving by the back and menu keys and the back arrow, removal with its
 * reasons, the rebuild after a size change, the exit work on suspend and
 * the lock screen on resume under the passcode rule.
 */
#include "shell_fixture.h"
#include "support/shell_stub.h"

#include "app/services.h"
#include "app/state.h"
#include "core/dates.h"
#include "core/db.h"
#include "core/state.h"
#include "core/theme.h"
#include "platform/native/native.h"
#include "platform/runtime/runtime.h"
#include "ui/kit.h"
#include "ui/navbar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace shelltest {
namespace {

using namespace platform;
using app::director;
using app::RemoveReason;

// A screen that keeps its view on "noclean" and counts what it removes.
class KeepingScene : public CountingScene {
  public:
    // Holds the reasons in the order the removals came, so back() is the latest one, which
    // RemovalFollowsItsReason compares with the reason it passed to removeall().
    std::vector<RemoveReason> removed;

  protected:
    bool honours_noclean() const override { return true; }
    void on_remove(RemoveReason reason) override { removed.push_back(reason); }
};

class SceneTest : public ShellFixture {
  protected:
    // Modules are registered before a test enters any of them. The first group names no parent and
    // the back key takes it to "pelun"; the second argument of the next call makes "pelun-prefs"
    // the parent of "pelun-prefs-units".
    void SetUp() override {
        ShellFixture::SetUp();
        register_counting({"pelun", "pelun-prefs", "pelun-getpassword", "pelun-chday"});
        register_counting({"pelun-prefs-units"}, "pelun-prefs");
        app::register_module("pelun-keeping", [] { return std::make_unique<KeepingScene>(); });
    }

    // Waits 120 ms, longer than the 100 ms of a change without an effect, so the new screen is
    // settled on return. A failed ASSERT here ends only this helper, not the test that called it.
    void enter(const std::string& name) {
        director().changeScene(name);
        advance(120);
        ASSERT_EQ(director().getCurrScene(), name);
    }
    // The current module must be an app::Scene, since the result of the cast is dereferenced
    // unchecked. The reference lasts only as long as the director keeps that module, so call this
    // again after a change to another screen.
    app::Scene& scene() { return *dynamic_cast<app::Scene*>(director().current_module()); }

    // Returns whether a listener took the event. The listeners run inside dispatch(), so tests can
    // check their direct effects before any advance().
    static bool send(const std::string& name, Json data) {
        Event e;
        e.name = name;
        e.data = std::move(data);
        return Runtime::get().dispatch(e);
    }
    // Plays a whole key press and tells whether either phase was handled. The "up" event stands
    // first in the || on purpose: with handled first, a "down" that was taken would short-circuit
    // and "up" would never be sent.
    static bool key(const std::string& key_name) {
        bool handled = send("key", {{"keyName", key_name}, {"phase", "down"}});
        return send("key", {{"keyName", key_name}, {"phase", "up"}}) || handled;
    }
};

TEST_F(SceneTest, AScreenIsBuiltInTheFixedOrder) {
    enter("pelun-chday");
    auto view = scene().view();
    ASSERT_TRUE(view);
    ASSERT_GE(view->numChildren(), 3);
    // Children count from 1, so child(1) lies at the very back and child(numChildren()) at the
    // front.
    EXPECT_EQ(view->child(1)->name, "background");
    EXPECT_EQ(view->child(1)->contentBounds().width(), 768);
    // The title bar comes before the content, which is last.
    auto last = view->child(view->numChildren());
    ASSERT_EQ(last->kind(), DisplayObject::Kind::Text);
    EXPECT_EQ(std::static_pointer_cast<TextObject>(last)->text(), "Screen pelun-chday");
    // The title is looked for by its text at any position. As the last child has just been shown
    // to be the content, a title that is found must come before it.
    bool titled = false;
    for (const auto& child : view->children())
        if (child->kind() == DisplayObject::Kind::Text &&
            std::static_pointer_cast<TextObject>(child)->text() == "Title pelun-chday")
            titled = true;
    EXPECT_TRUE(titled);
    // 2160 / 1080 is 2, and divided by 1.5 that gives about 1.333.
    EXPECT_DOUBLE_EQ(scene().font_resize(), 2160.0 / 1080 / 1.5);
    EXPECT_TRUE(scene().has_resize_listener());
    EXPECT_TRUE(scene().has_system_listener());
    // This one depends on the back key mode: KeysAreHeardOnlyInBackKeyMode sets androidbackbutton
    // to 0 and finds no key listener.
    EXPECT_TRUE(scene().has_key_listener());
}

TEST_F(SceneTest, TheTitleBarFollowsTheTheme) {
    struct Case {
        const char* label;
        std::string theme;
        std::string part; // a child of the view by name
    };
    const std::vector<Case> cases = {
        {"other themes have a back arrow", "19", "back"},
        {"the modern theme has a title block", "50", "title block"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The theme is set before the screen is entered because the title bar is made while the
        // view is built.
        core::prefs().acttheme = c.theme;
        // Each theme gets a screen of its own, so the second case opens a new module rather than
        // rebuilding the one made under the first theme.
        enter(c.theme == "50" ? "pelun-chday" : "pelun-prefs");
        ObjectPtr part;
        int titles = 0;
        for (const auto& child : scene().view()->children()) {
            if (child->name == c.part)
                part = child;
            // rfind with position 0 can match only at the start of the text, so this is a test for
            // the prefix "Title ".
            if (child->kind() == DisplayObject::Kind::Text &&
                std::static_pointer_cast<TextObject>(child)->text().rfind("Title ", 0) == 0)
                ++titles;
        }
        ASSERT_TRUE(part);
        if (c.theme == "50") {
            EXPECT_DOUBLE_EQ(part->contentBounds().width(), 256);
        }
        EXPECT_EQ(titles, 1) << "the title shows once";
    }
}

TEST_F(SceneTest, TitleAndBackArrowSitWhereEveryBarHasThem) {
    // The classic look: the screen's own arrow half its width plus its
    // width less 95 from the left, 5 below the bar's middle at 40.
    core::prefs().acttheme = "19";
    core::setglobalcolors("19");
    enter("pelun-prefs");
    ObjectPtr arrow;
    for (const auto& child : scene().view()->children())
        if (child->name == "back")
            arrow = child;
    ASSERT_TRUE(arrow);
    const double w = arrow->width();
    ASSERT_GT(w, 0);
    // With an arrow 100 wide, for example, this would be 50 + 100 - 95 = 55. The floor matters for
    // odd widths, where half the width is not whole.
    EXPECT_DOUBLE_EQ(arrow->x, std::floor(w / 2) + w - 95);
    EXPECT_DOUBLE_EQ(arrow->y, 45);

    // The modern look: the title in the title bar's size and colour role.
    core::prefs().acttheme = "50";
    // The colours are set apart from the theme preference, and both must be in place before
    // enter() builds the title; the role read below comes from the same colours.
    core::setglobalcolors("50");
    enter("pelun-chday");
    TextPtr title;
    for (const auto& child : scene().view()->children())
        if (child->kind() == DisplayObject::Kind::Text &&
            std::static_pointer_cast<TextObject>(child)->text() == "Title pelun-chday")
            title = std::static_pointer_cast<TextObject>(child);
    ASSERT_TRUE(title);
    // 32 * 1.333 / 1.5 is about 28.437. The tolerance leaves room for rounding, while the next
    // check ties the size exactly to the one the navigation bar gives out.
    EXPECT_NEAR(title->size(), 32 * 1.333 / 1.5, 0.01);
    EXPECT_DOUBLE_EQ(title->size(), ui::navbar::title_size());
    const Rgba role = ui::rgba(ui::derir().navHeaderTitle);
    EXPECT_EQ(title->fill.top.r, role.r);
    EXPECT_EQ(title->fill.top.g, role.g);
    EXPECT_EQ(title->fill.top.b, role.b);
    // Guards the three checks above: if the role were white, a title simply left white would pass
    // them too.
    EXPECT_FALSE(role.r == 255 && role.g == 255 && role.b == 255) << "the role is not plain white";
}

TEST_F(SceneTest, KeysAreHeardOnlyInBackKeyMode) {
    // Set before entering, since the screen decides about its key listener while it is built.
    app::state().androidbackbutton = 0;
    enter("pelun-chday");
    EXPECT_FALSE(scene().has_key_listener());
    EXPECT_FALSE(key("back"));
    // Long enough for a change started by mistake to show itself, as a change begins a moment
    // after the key.
    advance(200);
    EXPECT_EQ(director().getCurrScene(), "pelun-chday");
}

TEST_F(SceneTest, KeysLeadToTheParentAndTheSettingsHub) {
    struct Case {
        const char* label;
        std::string from;
        std::string key;
        bool simulator;
        bool handled;
        // The screen expected in the end; for a key that is not handled it equals from.
        std::string to;
    };
    const std::vector<Case> cases = {
        {"back on a settings screen", "pelun-prefs-units", "back", false, true, "pelun-prefs"},
        {"back on a top-level screen", "pelun-chday", "back", false, true, "pelun"},
        {"menu", "pelun-chday", "menu", false, true, "pelun-prefs"},
        {"end in the simulator", "pelun-chday", "end", true, true, "pelun"},
        {"end on a device", "pelun-chday", "end", false, false, "pelun-chday"},
        {"another key", "pelun-chday", "volumeUp", false, false, "pelun-chday"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        app::state().isSimulator = c.simulator;
        enter(c.from);
        // This pointer is good only until the advance() below, during which the director may drop
        // the module. The checks on the old screen therefore stand before it.
        app::Scene* old = &scene();
        // Counted after entering and before the key, so that the difference shows only what the
        // key caused.
        const int made_before = counts(c.to).made;
        EXPECT_EQ(key(c.key), c.handled);
        if (c.handled) {
            EXPECT_FALSE(old->has_key_listener()) << "the listeners are gone before the next screen is built";
            EXPECT_FALSE(old->has_system_listener());
            EXPECT_FALSE(old->has_resize_listener());
            EXPECT_FALSE(old->view());
            EXPECT_EQ(director().getCurrScene(), c.from) << "the change waits for its 1 ms timer";
        }
        // Covers the 1 ms timer and the 100 ms of a change without an effect.
        advance(150);
        EXPECT_EQ(director().getCurrScene(), c.to);
        if (c.to != c.from) {
            EXPECT_EQ(counts(c.to).made, made_before + 1) << "entered with a fresh module";
        }
    }
}

TEST_F(SceneTest, AKeyWhileAChangeRunsLeavesTheScreenStanding) {
    // The screen being entered hears keys as soon as it is built, before
    // the change has ended; a key that took it down then asked for a change
    // that the manager drops, and left a blank screen without listeners.
    struct Case {
        const char* label;
        std::string key;
        app::SceneEffect effect;
    };
    const std::vector<Case> cases = {
        {"back during a slide", "back", app::SceneEffect::moveFromLeft},
        {"menu during a slide", "menu", app::SceneEffect::moveFromLeft},
        {"back during the safe delay", "back", app::SceneEffect::none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        enter("pelun-chday");
        app::SceneChange change;
        change.scene = "pelun-prefs-units";
        change.effect = c.effect;
        // Takes the screen down first and then asks for the change, the same order a screen
        // follows when it leaves by itself.
        scene().removeall();
        director().changeScene(change);
        // By now the entering screen is built and hears keys, yet the change, 100 ms at the
        // shortest, is still under way.
        advance(20);
        ASSERT_TRUE(director().changing());
        EXPECT_TRUE(key(c.key)) << "the key is taken, as the touch shield takes touches";
        // Outlasts both the slide and the safe delay, so a change wrongly started by the key would
        // have come to its end as well.
        advance(400);
        EXPECT_FALSE(director().changing());
        EXPECT_EQ(director().getCurrScene(), "pelun-prefs-units");
        EXPECT_TRUE(scene().standing()) << "the screen shown has its view and its listeners";
        EXPECT_TRUE(scene().has_key_listener());
        // Once the change has ended, the key acts as always.
        EXPECT_TRUE(key(c.key));
        advance(400);
        // One expectation serves all the cases: "pelun-prefs" is both the parent of this screen,
        // for back, and the settings hub, for menu.
        EXPECT_EQ(director().getCurrScene(), "pelun-prefs");
        EXPECT_TRUE(scene().standing());
    }
}

TEST_F(SceneTest, TheBackArrowLeavesForTheParent) {
    enter("pelun-prefs-units");
    scene().backBtnRelease();
    // The view goes at once, while the change of scene needs the time that follows.
    EXPECT_FALSE(scene().view());
    advance(150);
    EXPECT_EQ(director().getCurrScene(), "pelun-prefs");
    // Unlike the back arrow, gotoscene() is told its target, here a screen that is not the parent.
    scene().gotoscene("pelun-chday");
    advance(150);
    EXPECT_EQ(director().getCurrScene(), "pelun-chday");
}

TEST_F(SceneTest, RemovalFollowsItsReason) {
    struct Case {
        const char* label;
        std::string scene;
        RemoveReason reason;
        bool view_stays;
        bool system_stays;
    };
    const std::vector<Case> cases = {
        {"full removal", "pelun-chday", RemoveReason::full, false, false},
        {"after a suspend the system listener stays", "pelun-chday", RemoveReason::comefromsuspend, false,
         true},
        {"noclean where honoured keeps the view", "pelun-keeping", RemoveReason::noclean, true, false},
        {"noclean elsewhere removes the view", "pelun-chday", RemoveReason::noclean, false, false},
        {"nocleanskip is a full removal", "pelun-keeping", RemoveReason::nocleanskip, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        enter(c.scene);
        // Keeps hold of the view, so that it can still be examined after the scene has let go of
        // it.
        auto view = scene().view();
        scene().removeall(c.reason);
        EXPECT_FALSE(scene().has_key_listener());
        EXPECT_FALSE(scene().has_resize_listener());
        EXPECT_EQ(scene().has_system_listener(), c.system_stays);
        EXPECT_EQ(!view->removed(), c.view_stays);
        if (!c.view_stays) {
            EXPECT_EQ(view->numChildren(), 0) << "cleanGroups empties the group";
        }
        // The cast gives null for the "pelun-chday" cases, so the recorded reason is checked only
        // on the screen that records it.
        if (auto* keeping = dynamic_cast<KeepingScene*>(&scene())) {
            EXPECT_EQ(keeping->removed.back(), c.reason);
        }
        // Going to another screen drops the module, so the next case starts with a fresh one even
        // when it names the same screen.
        enter("pelun");
    }
}

TEST_F(SceneTest, ASizeChangeRebuildsTheSameScreen50msLater) {
    enter("pelun-chday");
    auto* module = &scene();
    // A mark on this very module: it is still there at the end only if the rebuild reused the
    // module instead of making a new one.
    dynamic_cast<CountingScene*>(module)->kept = 3;
    send("resize", Json::object());
    // The listener goes with the first event, not with the rebuild, which is why the second event
    // below finds nobody to hear it.
    EXPECT_FALSE(module->has_resize_listener());
    advance(30);
    send("resize", Json::object()); // within the 50 ms: nothing more
    // 30 + 19 makes 49 ms since the first event, just short of the 50; the next 2 ms carry the
    // clock past it.
    advance(19);
    EXPECT_EQ(module->builds(), 1);
    advance(2);
    EXPECT_EQ(director().getCurrScene(), "pelun-chday");
    advance(150);
    EXPECT_FALSE(director().changing());
    EXPECT_EQ(&scene(), module) << "the module and its state are kept";
    // One build on entering and one for the size change. A rebuild for the second event too would
    // make it 3.
    EXPECT_EQ(module->builds(), 2);
    EXPECT_EQ(dynamic_cast<CountingScene*>(module)->kept, 3);
    EXPECT_TRUE(module->has_resize_listener());
}

TEST_F(SceneTest, ASizeChangeDuringAChangeRebuildsTheScreenWhenTheChangeHasEnded) {
    // The device turns in the frame in which a screen opens: its rebuild
    // 50 ms later falls inside the change that brings it in, which would
    // drop the rebuild after the screen took itself down.
    struct Case {
        const char* label;
        app::SceneEffect effect;
        // The length of the change that brings the screen in, by its effect.
        double change_ms;
    };
    const Case cases[] = {
        {"no effect", app::SceneEffect::none, 100},
        {"a slide", app::SceneEffect::moveFromRight, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        enter("pelun");
        app::SceneChange change{"pelun-chday"};
        change.effect = c.effect;
        director().changeScene(change);
        advance(Runtime::frame_ms);
        // Fetched by name, as the change that makes this the current module is still running.
        auto* entering = dynamic_cast<app::Scene*>(director().module("pelun-chday"));
        ASSERT_NE(entering, nullptr);
        send("resize", Json::object());
        // Past the 50 ms wait of the rebuild but within the 100 ms of the shorter change; the
        // ASSERT below fails if these times no longer fit together.
        advance(60);
        ASSERT_TRUE(director().changing()) << "the rebuild falls inside the change";
        EXPECT_TRUE(entering->view()) << "nothing is taken down while the change runs";
        EXPECT_TRUE(entering->has_system_listener());
        advance(c.change_ms);
        EXPECT_EQ(director().getCurrScene(), "pelun-chday");
        // Leaves time for the rebuild that was put off, which is a change of its own and starts
        // only when the first has ended.
        advance(300);
        EXPECT_FALSE(director().changing());
        ASSERT_EQ(&scene(), entering) << "rebuilt in the same module";
        EXPECT_EQ(entering->builds(), 2);
        EXPECT_TRUE(entering->view());
        EXPECT_TRUE(entering->has_key_listener());
        EXPECT_TRUE(entering->has_system_listener());
        EXPECT_TRUE(entering->has_resize_listener());
        EXPECT_TRUE(key("back")) << "the back key still leads on";
        advance(200);
        EXPECT_EQ(director().getCurrScene(), "pelun");
    }
}

TEST_F(SceneTest, SuspendRunsTheExitWorkOnce) {
    int exits = 0;
    // Puts a counter in the place of the exit work. It refers to a local of this test, and the
    // check follows the event directly, with no time passing between.
    testsupport::shell_stub().on.dowhenappexit = [&] { ++exits; };
    enter("pelun-chday");
    send("system", {{"type", "applicationSuspend"}});
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(director().getCurrScene(), "pelun-chday");
}

TEST_F(SceneTest, ResumeShowsTheLockScreenUnderThePasscodeRule) {
    struct Case {
        const char* label;
        std::string passcode;
        // Seconds between going away and coming back. The limit itself counts as too long: 59 s
        // leaves the screen open and 60 s locks it, and in the simulator the step lies between 4 s
        // and 5 s.
        double away_s;
        bool simulator;
        bool locks;
    };
    const std::vector<Case> cases = {
        {"no passcode", "", 600, false, false},
        {"back after 30 s", "1234", 30, false, false},
        {"back after 59 s", "1234", 59, false, false},
        {"back after 60 s", "1234", 60, false, true},
        {"the simulator locks after 5 s", "1234", 5, true, true},
        {"the simulator not after 4 s", "1234", 4, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_TRUE(core::db_insertpref(0, "!pw!", c.passcode));
        app::state().isSimulator = c.simulator;
        enter("pelun-chday");
        app::Scene* old = &scene();
        // The moment of leaving is written directly, without a suspend event, so only the resume
        // is under test. advance() then moves the clock on by the time away.
        app::state().suspendTime = core::now_seconds();
        advance(c.away_s * 1000);
        send("system", {{"type", "applicationResume"}});
        if (c.locks) {
            EXPECT_FALSE(old->has_key_listener());
            EXPECT_FALSE(old->has_resize_listener());
            EXPECT_FALSE(old->has_system_listener());
            // Differs from a key press, after which the old name stays until the 1 ms timer has
            // run.
            EXPECT_EQ(director().getCurrScene(), "pelun-getpassword") << "the change starts at once";
            advance(150);
            EXPECT_EQ(director().getCurrScene(), "pelun-getpassword");
        } else {
            EXPECT_TRUE(old->has_system_listener());
            advance(150);
            EXPECT_EQ(director().getCurrScene(), "pelun-chday");
        }
        // Leaves the lock screen, or the screen that stayed, so that the next case builds
        // "pelun-chday" anew.
        enter("pelun");
    }
}

TEST_F(SceneTest, AReturnDuringAChangeLocksWhenTheChangeHasEnded) {
    // On a phone the app stands still while it is away: a change that was
    // under way when it went goes on after the return, and the screen that
    // comes in hears the resume in the middle of it.
    struct Case {
        const char* label;
        app::SceneEffect effect;
        // The screen the change leads to. The test starts on "pelun-prefs", so the case that names
        // it again is a rebuild.
        const char* entering;
    };
    const Case cases[] = {
        {"no effect", app::SceneEffect::none, "pelun-chday"},
        {"a slide", app::SceneEffect::moveFromLeft, "pelun"},
        {"a rebuild of the same screen", app::SceneEffect::none, "pelun-prefs"},
    };
    EXPECT_TRUE(core::db_insertpref(0, "!pw!", "1234"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        enter("pelun-prefs");
        // Dated back by 120 s, twice the lock time, so the clock need not move and the change
        // below is still running when the resume arrives.
        app::state().suspendTime = core::now_seconds() - 120;
        director().changeScene({c.entering, c.effect});
        advance(Runtime::frame_ms);
        ASSERT_TRUE(director().changing());
        send("system", {{"type", "applicationResume"}});
        // Room for the rest of the running change and then for the change to the lock screen,
        // which must wait for it.
        advance(500);
        EXPECT_FALSE(director().changing());
        EXPECT_EQ(director().getCurrScene(), "pelun-getpassword");
        // Both halves of the passcode rule are cleared before "pelun" is entered; the passcode is
        // then stored again for the next case.
        app::state().suspendTime.reset();
        EXPECT_TRUE(core::db_insertpref(0, "!pw!", ""));
        enter("pelun");
        EXPECT_TRUE(core::db_insertpref(0, "!pw!", "1234"));
    }
}

TEST_F(SceneTest, AQuestionGoesWhenItsScreenIsLeftAndStaysThroughARebuild) {
    struct Case {
        const char* label;
        // What happens while the question is open.
        std::function<void()> then;
        bool stays;
    };
    const std::vector<Case> cases = {
        {"the back arrow", [this] { scene().backBtnRelease(); }, false},
        {"the lock taking over on a return",
         [] {
             EXPECT_TRUE(core::db_insertpref(0, "!pw!", "1234"));
             app::state().suspendTime = core::now_seconds() - 120;
             send("system", {{"type", "applicationResume"}});
         },
         false},
        {"a change asked for from elsewhere", [] { director().changeScene("pelun"); }, false},
        {"a rebuild for a new size", [] { send("resize", Json::object()); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_TRUE(core::db_insertpref(0, "!pw!", ""));
        enter("pelun-chday");
        std::vector<std::string> answers;
        scene().ask("Delete?", "", {"Cancel", "Confirm"}, [&](const Event& e) {
            // Joins the action and the button's index, so that pressing the second button is noted
            // as "clicked 2".
            answers.push_back(e.text("action") + " " + std::to_string(int(e.number("index"))));
        });
        ASSERT_EQ(native::alerts().size(), 1u);
        c.then();
        // Long enough for the rebuild as well: 50 ms of waiting and then 100 ms for a change
        // without an effect.
        advance(300);
        if (c.stays) {
            ASSERT_EQ(native::alerts().size(), 1u);
            // Buttons count from 1, so 2 is "Confirm".
            EXPECT_TRUE(native::answerAlert(2));
            EXPECT_EQ(answers, std::vector<std::string>{"clicked 2"})
                << "the rebuilt screen takes the answer";
        } else {
            EXPECT_TRUE(native::alerts().empty()) << "no question of a screen that was left stays open";
            EXPECT_TRUE(answers.empty()) << "closing it passes no answer on";
            // The cases end on different screens, the lock among them, so it is enough that the
            // asking screen is gone.
            EXPECT_NE(director().getCurrScene(), "pelun-chday");
        }
        app::state().suspendTime.reset();
        EXPECT_TRUE(core::db_insertpref(0, "!pw!", ""));
        enter("pelun");
    }
}

TEST_F(SceneTest, APendingRebuildOfALeftScreenReachesNothing) {
    // A screen dropped by the scene manager with a rebuild still pending
    // must not be called by that timer.
    enter("pelun-chday");
    send("resize", Json::object());
    // Asked for directly, with no removeall() by the screen, and before the 50 ms are over, so the
    // rebuild timer is still set when the module is dropped.
    director().changeScene("pelun");
    advance(200);
    EXPECT_EQ(director().getCurrScene(), "pelun");
    // Proves that the module is really gone by the time its timer was due; were it kept alive, the
    // test would say nothing about a late call.
    EXPECT_EQ(counts("pelun-chday").destroyed, 1);
    // A second wait, for a rebuild that might have been put off until the change had ended.
    advance(200);
    EXPECT_EQ(director().getCurrScene(), "pelun");
}

TEST_F(SceneTest, AFailedChangeLeavesTheScreenWorking) {
    // A screen takes itself down before it asks for the next one; when
    // that one cannot be loaded, the screen must come back as it was.
    register_counting({"pelun-orphan"}, "pelun-missing");
    struct Case {
        const char* label;
        std::string scene;
        // The way out under test. In each case it ends in a request for "pelun-missing", for which
        // no module is registered.
        std::function<void(app::Scene&)> leave;
    };
    const std::vector<Case> cases = {
        {"the back key to a missing parent", "pelun-orphan", [](app::Scene&) { key("back"); }},
        {"the back arrow", "pelun-orphan", [](app::Scene& s) { s.backBtnRelease(); }},
        {"a screen that keeps its view for the manager", "pelun-keeping",
         [](app::Scene& s) {
             s.removeall(RemoveReason::noclean);
             director().changeScene("pelun-missing");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        enter(c.scene);
        app::Scene* old = &scene();
        // Compared as a difference, so only the rebuild after the failed change counts.
        const int builds = old->builds();
        c.leave(*old);
        advance(150);
        ASSERT_EQ(native::alerts().size(), 1u);
        EXPECT_EQ(native::alerts()[0].message,
                  "Director ERROR: Failed to load module 'pelun-missing' - Please "
                  "check if the file exists and it is correct.");
        EXPECT_EQ(director().getCurrScene(), c.scene);
        ASSERT_EQ(&scene(), old) << "the same module, with its state";
        // Exactly one more build, also for the screen that kept its view: it too has lost its
        // listeners and needs them back.
        EXPECT_EQ(old->builds(), builds + 1);
        EXPECT_TRUE(old->has_key_listener());
        EXPECT_TRUE(old->has_system_listener());
        EXPECT_TRUE(old->has_resize_listener());
        ASSERT_NE(old->view(), nullptr);
        // The director must hold the rebuilt view, not the one that was taken down.
        EXPECT_EQ(director().current_view(), old->view());
        EXPECT_FALSE(old->view()->removed());
        EXPECT_FALSE(director().changing());
        // A shield left visible would go on taking the touches meant for the restored screen.
        EXPECT_FALSE(director().shield()->isVisible);

        native::answerAlert(1);
        advance(20);
        EXPECT_TRUE(native::alerts().empty()) << "no second alert";
        EXPECT_TRUE(errors().empty()) << "no error report and no log upload";

        // The passcode rule on resume works again: a stored passcode, and
        // the app away for longer than the lock time.
        EXPECT_TRUE(core::db_insertpref(0, "!pw!", "1234"));
        app::state().suspendTime = core::now_seconds();
        // 61 s, just over the 60 s after which a return locks the screen.
        advance(61000);
        send("system", {{"type", "applicationResume"}});
        advance(150);
        EXPECT_EQ(director().getCurrScene(), "pelun-getpassword");
        // The passcode and the suspend time would otherwise carry over into the next case.
        EXPECT_TRUE(core::db_deletepref(0, "!pw!"));
        app::state().suspendTime.reset();
    }
    // And so do the keys.
    enter("pelun-orphan");
    // Fails once more for want of the parent, so the menu key below is pressed on a screen that
    // has been restored.
    key("back");
    advance(150);
    native::answerAlert(1);
    // The menu key leads to a registered screen, so the same restored listener can now complete a
    // change.
    EXPECT_TRUE(key("menu"));
    advance(150);
    EXPECT_EQ(director().getCurrScene(), "pelun-prefs");
}

TEST_F(SceneTest, GuardedCallbacksRunOnlyWhileTheScreenIsLoaded) {
    enter("pelun-chday");
    int runs = 0;
    // Guards a callback that takes an event and returns a value; the one below takes nothing and
    // returns nothing. Both count in runs, so a call that is held back shows as an unchanged
    // number.
    auto answer = scene().while_alive([&runs](const Event&) {
        ++runs;
        return true;
    });
    auto timer = scene().while_alive([&runs] { ++runs; });
    Event e{"completion"};
    // While the screen is loaded the guard passes the callback's own result through.
    EXPECT_TRUE(answer(e));
    timer();
    EXPECT_EQ(runs, 2);
    // A rebuild of the same screen keeps its module, and so its guard.
    director().changeScene("pelun-chday");
    advance(120);
    EXPECT_TRUE(answer(e));
    EXPECT_EQ(runs, 3);
    // Left for another screen, the module is dropped: nothing runs, and an
    // answer that returns a value gets the default one.
    enter("pelun");
    // The callback itself would return true, so false can only come from the guard.
    EXPECT_FALSE(answer(e));
    timer();
    EXPECT_EQ(runs, 3);
}

} // namespace
} // namespace shelltest
