/*
 * Screens of the day screen and every entry editor with a fully recorded
 * day, in the theme-50 look and a classic look, with each unit of the
 * temperature and the weight, written to day-screens/ for a person to look
 * at. Each screen is also checked for texts that run off the screen's
 * sides, which is how cut-off titles and values show.
 */
#include "day_fixture.h"

#include <gtest/gtest.h>

#include <functional>

using namespace daytest;

namespace {

class GalleryTest : public DayFixture {
  protected:
    // A day with something of every kind.
    static void record_full_day() {
        const char* day = "2026-01-10";
        EXPECT_TRUE(core::db_insert(day, "!sp!", ""));
        EXPECT_TRUE(core::db_insert(day, "!tp!", ""));
        EXPECT_TRUE(core::db_insert(day, "!pt!", "2"));
        EXPECT_TRUE(core::db_insert(day, "!ba!", "98.60"));
        EXPECT_TRUE(core::db_insert(day, "!we!", "150.5"));
        EXPECT_TRUE(
            core::db_insert(day, "!no!", "Headache in the morning,\nbetter after a walk in the park"));
        EXPECT_TRUE(core::db_insert(day, "!mo!", "20"));
        EXPECT_TRUE(core::db_insert(day, "!bf!", "70"));
        EXPECT_TRUE(core::db_insert(day, "!ov!", "1"));
        EXPECT_TRUE(core::db_insert(day, "!cm!", "5"));
        EXPECT_TRUE(core::db_insert(day, "!sy!", "1-2*3-1*7-3*12-1*20-2*"));
        EXPECT_TRUE(core::db_insert(day, "!ce!", "2*3*1*2"));
        EXPECT_TRUE(
            core::db_insert_multisex(day, "An evening with a rather long comment", "1", "1", "0", "0"));
        EXPECT_TRUE(core::db_insert_multisex(day, "Morning", "0", "0", "0", "0"));
    }

    // Every visible text on screen whose box runs off the left or right
    // side of the screen, as "TEXT at xMin..xMax".
    static std::vector<std::string> texts_off_the_sides() {
        const auto& m = Display::metrics();
        const double left = m.screenOriginX - 1, right = m.screenOriginX + m.viewableContentWidth + 1;
        std::vector<std::string> out;
        std::function<void(const DisplayObject&)> walk = [&](const DisplayObject& o) {
            if (!o.isVisible || o.alpha <= 0)
                return;
            if (o.kind() == DisplayObject::Kind::Group) {
                for (const auto& child : static_cast<const Group&>(o).children())
                    if (child)
                        walk(*child);
                return;
            }
            if (o.kind() != DisplayObject::Kind::Text)
                return;
            const Bounds b = o.contentBounds();
            const bool on_screen = b.yMax > m.screenOriginY &&
                                   b.yMin < m.screenOriginY + m.viewableContentHeight && b.xMax > left &&
                                   b.xMin < right;
            const std::string& text = static_cast<const TextObject&>(o).text();
            if (on_screen && !text.empty() && (b.xMin < left || b.xMax > right))
                out.push_back(text + " at " + std::to_string(b.xMin) + ".." + std::to_string(b.xMax));
        };
        walk(Display::stage());
        return out;
    }

    void shoot(const std::string& name) {
        EXPECT_EQ(texts_off_the_sides(), std::vector<std::string>{}) << name;
        ASSERT_EQ(
            run("shot $OUT/gallery-" + name + ".png\ndump $OUT/gallery-" + name + ".txt\n", "gallery.pls"),
            0);
    }
};

} // namespace

TEST_F(GalleryTest, DayScreenAndEditorsOfAFullDay) {
    record_full_day();
    for (const char* theme : {"50", "19"}) {
        set_theme(theme);
        const std::string t = theme;
        SCOPED_TRACE(t);
        core::prefs().temperature = "0";
        core::prefs().weight = "0";
        open("pelun-chday", 2026, 1, 10);
        shoot("chday-top-" + t);
        chday()->list()->setYPos(-700);
        Runtime::get().advance(100);
        shoot("chday-middle-" + t);
        for (const char* editor : {"pelun-bflow", "pelun-mood", "pelun-cervix", "pelun-mucus",
                                   "pelun-symptoms", "pelun-note", "pelun-multisex"}) {
            SCOPED_TRACE(editor);
            open(editor, 2026, 1, 10);
            ASSERT_EQ(scene(), editor);
            shoot(std::string(editor).substr(6) + "-" + t);
        }
        auto& s = app::state();
        s.showyear = 2026;
        s.showmonth = 1;
        s.choosedday = 10;
        close_current();
        app::director().changeScene(day::open_multisex_edit(1));
        Runtime::get().advance(600);
        ASSERT_EQ(scene(), "pelun-multisex-edit");
        shoot("multisex-edit-" + t);
        for (const auto& [unit, name] : {std::pair{"0", "F"}, std::pair{"1", "C"}}) {
            core::prefs().temperature = unit;
            EXPECT_TRUE(core::db_insert("2026-01-10", "!ba!", "98.60"));
            open("pelun-temp", 2026, 1, 10);
            shoot(std::string("temp-") + name + "-" + t);
            open("pelun-chday", 2026, 1, 10);
            chday()->list()->setYPos(-500);
            Runtime::get().advance(100);
            shoot(std::string("chday-temp-") + name + "-" + t);
        }
        for (const auto& [unit, name] : {std::pair{"0", "lb"}, std::pair{"1", "kg"}, std::pair{"2", "st"}}) {
            core::prefs().weight = unit;
            // Opening the editor stores the shown value, so each unit
            // starts from the same pounds.
            EXPECT_TRUE(core::db_insert("2026-01-10", "!we!", "150.5"));
            open("pelun-weight", 2026, 1, 10);
            shoot(std::string("weight-") + name + "-" + t);
            open("pelun-chday", 2026, 1, 10);
            chday()->list()->setYPos(-500);
            Runtime::get().advance(100);
            shoot(std::string("chday-weight-") + name + "-" + t);
        }
    }
}
