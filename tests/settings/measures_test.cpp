/*
 * The units screens against a real database: the wheels open on the stored
 * units, only the ways out through the back arrow and the keys store them,
 * a resize or the lock discards a turned wheel, the right-to-left labels;
 * and the older toggle screen, which stores at once and knows no stone.
 */
#include "settings_fixture.h"
#include "support/shell_stub.h"

#include "settings/measures.h"

#include <gtest/gtest.h>

using namespace settingstest;
using settings::MeasuresCopyScene;
using settings::MeasuresScene;

namespace {

class MeasuresTest : public SettingsFixture {
  protected:
    MeasuresScene* measures() { return module<MeasuresScene>("pelun-measures"); }
    MeasuresCopyScene* copy() { return module<MeasuresCopyScene>("pelun-measures copy"); }
    // The units as the hub would have loaded them.
    static void units(const char* temperature, const char* weight) {
        set_pref("!te!", temperature);
        set_pref("!we!", weight);
        core::prefs().temperature = temperature;
        core::prefs().weight = weight;
    }
};

} // namespace

TEST_F(MeasuresTest, TheWheelsOpenOnTheStoredUnitsInBothLooks) {
    struct Case {
        const char* temperature;
        const char* weight;
        int t_entry, w_entry;
    } cases[] = {
        {"0", "0", 1, 1},
        {"1", "1", 2, 2},
        {"0", "2", 1, 3},
        // Units the app reads as Celsius and stone.
        {"2", "5", 2, 3},
    };
    for (const std::string theme : {"19", "50"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(theme + " " + c.temperature + "/" + c.weight);
            close_current();
            set_theme(theme);
            units(c.temperature, c.weight);
            open("pelun-measures");
            ASSERT_NE(measures(), nullptr);
            EXPECT_EQ(measures()->temperature_entry(), c.t_entry);
            EXPECT_EQ(measures()->weight_entry(), c.w_entry);
        }
    }
}

TEST_F(MeasuresTest, OnlyTheWaysBackStoreTheWheels) {
    struct Case {
        const char* way;
        const char* to;
        std::string temperature, weight; // stored afterwards
    };
    const Case cases[] = {
        {"arrow", "pelun-prefs", "1", "2"},      {"back", "pelun-prefs", "1", "2"},
        {"menu", "pelun-prefs", "1", "2"},       {"resize", "pelun-measures", "0", "1"},
        {"lock", "pelun-getpassword", "0", "1"},
    };
    for (const std::string theme : {"19", "50"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(theme + " " + c.way);
            close_current();
            set_theme(theme);
            units("0", "1");
            store_passcode();
            open("pelun-measures");
            ASSERT_NE(measures(), nullptr);
            measures()->turn_temperature(2);
            measures()->turn_weight(3);
            // Turning a wheel stores nothing.
            EXPECT_EQ(pref("!te!"), "0");
            EXPECT_EQ(pref("!we!"), "1");
            const std::string way = c.way;
            if (way == "arrow")
                measures()->backBtnRelease();
            else if (way == "resize")
                resize();
            else if (way == "lock")
                away_for(61);
            else
                key(way);
            settle();
            EXPECT_EQ(scene(), c.to);
            EXPECT_EQ(pref("!te!"), c.temperature);
            EXPECT_EQ(pref("!we!"), c.weight);
            EXPECT_EQ(core::prefs().temperature, c.temperature);
            EXPECT_EQ(core::prefs().weight, c.weight);
            if (way == "resize") {
                // The rebuilt screen shows the stored units again.
                EXPECT_EQ(measures()->temperature_entry(), 1);
                EXPECT_EQ(measures()->weight_entry(), 2);
            }
            testsupport::shell_stub().install();
        }
    }
}

TEST_F(MeasuresTest, LeavingWithoutTurningWritesBothUnitsUnchanged) {
    units("1", "2");
    EXPECT_TRUE(core::db_deletepref("1", "!te!"));
    open("pelun-measures");
    key("back");
    settle();
    EXPECT_EQ(pref("!te!"), "1");
    EXPECT_EQ(pref("!we!"), "2");
    // No change mark: the reminders do not depend on the units.
    EXPECT_EQ(pref("!ac!", "0"), "(none)");
}

TEST_F(MeasuresTest, ArabicPutsTheLabelsAtTheirRightToLeftPlaces) {
    auto label_x = [this](const char* name) {
        for (const ObjectPtr& child : measures()->view()->children())
            if (child->name == name)
                return child->x;
        return -1.0;
    };
    open("pelun-measures");
    EXPECT_EQ(label_x("lg_tempfull"), 384);
    EXPECT_EQ(label_x("lg_weight"), 384);
    set_pref("!la!", "3");
    l10n::setlocallanguage();
    open("pelun-measures");
    EXPECT_EQ(label_x("lg_tempfull"), 440);
    EXPECT_EQ(label_x("lg_weight"), 480);
    // The taller Arabic script still ends above its wheel, which starts
    // 30 units below the label's place, with a gap between the two.
    struct Case {
        const char* label;
        double wheel_top;
    };
    for (const Case& c : {Case{"lg_tempfull", 190}, Case{"lg_weight", 560}}) {
        SCOPED_TRACE(c.label);
        ObjectPtr label;
        for (const ObjectPtr& child : measures()->view()->children())
            if (child->name == c.label)
                label = child;
        ASSERT_TRUE(label);
        EXPECT_LE(label->y + label->height() / 2, c.wheel_top - 4);
    }
}

TEST_F(MeasuresTest, TheOlderScreenStoresEachToggleAtOnce) {
    struct Case {
        const char* name;
        const char* temperature;
        const char* weight;
        int t_frame, w_frame;             // shown on opening
        std::string t_after, w_after;     // stored after one touch of each
        int t_frame_after, w_frame_after; // shown after it
    };
    const Case cases[] = {
        {"Fahrenheit and pounds", "0", "0", 1, 1, "1", "1", 2, 2},
        {"Celsius and kilograms", "1", "1", 2, 2, "0", "0", 1, 1},
        {"stone becomes pounds", "0", "2", 1, 2, "1", "0", 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        close_current();
        units(c.temperature, c.weight);
        open("pelun-measures copy");
        ASSERT_NE(copy(), nullptr);
        EXPECT_EQ(copy()->temperature_frame(), c.t_frame);
        EXPECT_EQ(copy()->weight_frame(), c.w_frame);
        copy()->toggle_temperature();
        copy()->toggle_weight();
        EXPECT_EQ(pref("!te!"), c.t_after);
        EXPECT_EQ(pref("!we!"), c.w_after);
        EXPECT_EQ(core::prefs().temperature, c.t_after);
        EXPECT_EQ(core::prefs().weight, c.w_after);
        EXPECT_EQ(copy()->temperature_frame(), c.t_frame_after);
        EXPECT_EQ(copy()->weight_frame(), c.w_frame_after);
    }
}

TEST_F(MeasuresTest, TheOlderScreenKeepsItsLayoutAndGoesBackToTheHub) {
    set_theme("50");
    open("pelun-measures copy");
    ASSERT_NE(copy(), nullptr);
    EXPECT_FALSE(copy()->has_resize_listener());
    // One look for every theme: the older title bar, no title block.
    bool block = false, bar = false;
    for (const ObjectPtr& child : copy()->view()->children()) {
        block = block || child->name == "title block";
        bar = bar || child->name == "title bar";
    }
    EXPECT_FALSE(block);
    EXPECT_TRUE(bar);
    // A touch on a toggle stores it.
    const Bounds t = [this] {
        for (const ObjectPtr& child : copy()->view()->children())
            if (child->name == "lg_ms_facel toggle")
                return child->contentBounds();
        return Bounds{};
    }();
    tap((t.xMin + t.xMax) / 2, (t.yMin + t.yMax) / 2);
    EXPECT_EQ(pref("!te!"), "1");
    copy()->backBtnRelease();
    settle();
    EXPECT_EQ(scene(), "pelun-prefs");
    open("pelun-measures copy");
    key("menu");
    settle();
    EXPECT_EQ(scene(), "pelun-prefs");
}
