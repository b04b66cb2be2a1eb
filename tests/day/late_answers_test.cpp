/*
 * Questions that stay open while the lock screen takes over: alerts outlive
 * the screen that asked, so an answer that comes after the day screen or an
 * editor was replaced must reach nothing (and store nothing). The lock comes
 * as it does for a user: a stored passcode, a suspend, a clock moved past
 * the lock time and a resume.
 */
#include "day_fixture.h"

#include "core/db.h"
#include "day/chday_copy.h"

#include <gtest/gtest.h>

#include <functional>

using namespace daytest;

namespace {

class LateAnswerTest : public DayFixture {
  protected:
    void tap_named(const std::string& name) {
        ObjectPtr object = find_object(name);
        ASSERT_NE(object, nullptr) << "no object " << name;
        tap_on(*object);
    }
};

} // namespace

TEST_F(LateAnswerTest, AnAlertAnsweredAfterTheLockTookOverReachesNothing) {
    struct Case {
        const char* name;
        const char* scene;
        std::function<void()> prepare;
        std::function<void()> ask;
        std::function<void()> check_kept;
    } cases[] = {
        {"day screen, delete the day", "pelun-chday",
         [] { EXPECT_TRUE(core::db_insert("2026-01-10", "!sp!", "")); }, [this] { tap_named("trash"); },
         [] { EXPECT_EQ(core::db_ifset("2026-01-10", "!sp!"), 1); }},
        {"note editor, delete the note", "pelun-note",
         [] { EXPECT_TRUE(core::db_insert("2026-01-10", "!no!", "kept")); }, [this] { tap_named("trash"); },
         [] { EXPECT_EQ(core::db_getvalue("2026-01-10", "!no!", ""), "kept"); }},
        {"older day screen, protection question", "pelun-chday copy",
         [] { core::prefs().protectedsex = "1"; },
         [this] {
             auto* copy = module<day::ChDayCopyScene>("pelun-chday copy");
             ASSERT_NE(copy, nullptr);
             for (const auto& r : copy->myData())
                 if (r.idtask == day::task_intimate)
                     copy->choose_row(r.id);
         },
         [] { EXPECT_EQ(core::db_ifset("2026-01-10", "!hs!"), 0); }},
        {"intercourse list, delete an entry", "pelun-multisex",
         [] { EXPECT_TRUE(core::db_insert_multisex("2026-01-10", "", "1", "0", "0", "0")); },
         [this] {
             auto* list = module<day::MultisexScene>("pelun-multisex");
             ASSERT_NE(list, nullptr);
             list->set_mode(day::MultisexScene::Mode::del);
             list->choose_row(1);
         },
         [] { EXPECT_EQ(core::db_count_multisex("2026-01-10"), 1); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        open(c.scene, 2026, 1, 10);
        ASSERT_EQ(scene(), c.scene);
        c.ask();
        settle(100);
        ASSERT_EQ(native::alerts().size(), 1u);

        store_passcode();
        away_for(61);
        settle();
        ASSERT_EQ(scene(), "pelun-getpassword");
        EXPECT_EQ(app::director().module(c.scene), nullptr) << "the asking screen is gone";

        // The confirming button of every question above is the second.
        native::answerAlert(2);
        settle();
        EXPECT_EQ(scene(), "pelun-getpassword");
        c.check_kept();
        EXPECT_TRUE(native::alerts().empty());
        EXPECT_TRUE(core::db_deletepref(0, "!pw!"));
    }
}
