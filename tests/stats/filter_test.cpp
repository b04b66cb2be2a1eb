/*
 * The history list's filter: the stored form of "!li!", each tap stored at
 * once (and no key left behind when every kind shows again), the show and
 * hide all button alternating from its own last use, the effect on the
 * history list, and the reset that forgets it.
 */
#include "stats/stat_list.h"
#include "stats/stat_list_select.h"

#include "stats_fixture.h"

#include <gtest/gtest.h>

namespace statstest {
namespace {

class FilterTest : public StatsFixture {
  protected:
    stats::StatListSelectScene* filter() {
        return module<stats::StatListSelectScene>("pelun-stat-list-select");
    }
    std::optional<std::string> stored() { return core::db_getvaluepref(core::prefs().actuserid, "!li!"); }
    const std::string all_hidden = "1-1*2-1*3-1*4-1*5-1*6-1*7-1*8-1*9-1*10-1*11-1*12-1*13-1*14-1*15-1*";
};

TEST_F(FilterTest, StoredFormAndItsReading) {
    struct Case {
        std::string stored;
        std::vector<int> states; // rows 1 to 15
    };
    std::vector<int> none(15, 0);
    auto with = [&](std::initializer_list<std::pair<int, int>> set) {
        std::vector<int> v = none;
        for (auto [row, state] : set)
            v[static_cast<std::size_t>(row - 1)] = state;
        return v;
    };
    const std::vector<Case> cases{
        {"", none},
        {"3-1*", with({{3, 1}})},
        {"1-1*15-1*", with({{1, 1}, {15, 1}})},
        // The first item of a row counts; rows outside 1 to 15 and broken items are skipped.
        {"4-1*4-0*16-1*x-1*-1*", with({{4, 1}})},
        {"2-3*", with({{2, 3}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(stats::filter_states(c.stored), c.states);
    }
    EXPECT_EQ(stats::filter_value(none), "");
    EXPECT_EQ(stats::filter_value(with({{13, 1}, {2, 1}})), "2-1*13-1*");
}

TEST_F(FilterTest, EveryRowShowsItsSwitchAndATapStoresAtOnce) {
    open("pelun-stat-list-select");
    ASSERT_EQ(scene(), "pelun-stat-list-select");
    for (int row = 1; row <= 15; ++row)
        EXPECT_EQ(filter()->states()[static_cast<std::size_t>(row - 1)], 0);
    EXPECT_FALSE(stored());
    EXPECT_TRUE(shows_text("Start Period"));

    const auto before = filter()->list()->getyVal();
    filter()->listButtonRelease(3);
    EXPECT_EQ(stored(), "3-1*");
    // The switch changes in place; the list is not rebuilt.
    EXPECT_EQ(filter()->list()->getyVal(), before);
    const auto row = filter()->list()->row_at(3);
    ASSERT_TRUE(row);
    bool off = false;
    for (const auto& img : objects_named("switch", *row))
        off = static_cast<const ImageObject&>(*img).path().find("switch_off.png") != std::string::npos;
    EXPECT_TRUE(off);

    filter()->listButtonRelease(13);
    EXPECT_EQ(stored(), "3-1*13-1*");
    filter()->listButtonRelease(3);
    filter()->listButtonRelease(13);
    // Showing every kind again leaves no key.
    EXPECT_FALSE(stored());
    EXPECT_EQ(core::db().scalar("SELECT COUNT(*) FROM prefs WHERE pref = ?", {"!li!"}), "0");
}

TEST_F(FilterTest, HidingEveryRowByHandStoresWhatTheButtonStores) {
    open("pelun-stat-list-select");
    for (int row = 1; row <= 15; ++row)
        filter()->listButtonRelease(row);
    EXPECT_EQ(stored(), all_hidden);
}

TEST_F(FilterTest, ShowHideAllAlternatesFromItsOwnLastUse) {
    open("pelun-stat-list-select");
    tap_named("show hide all");
    settle();
    EXPECT_EQ(stored(), all_hidden);
    EXPECT_EQ(app::state().onoffvalue, 1);
    for (int state : filter()->states())
        EXPECT_EQ(state, 1);
    // Rows switched by hand in between do not change what it does next.
    filter()->listButtonRelease(5);
    tap_named("show hide all");
    settle();
    EXPECT_FALSE(stored());
    EXPECT_EQ(app::state().onoffvalue, 0);
    tap_named("show hide all");
    settle();
    EXPECT_EQ(stored(), all_hidden);
}

TEST_F(FilterTest, TheFlatLookHasTheSameControls) {
    set_theme("50");
    open("pelun-stat-list-select");
    tap_named("show hide all picture");
    settle();
    EXPECT_EQ(stored(), all_hidden);
    tap_named("title block");
    settle();
    EXPECT_EQ(scene(), "pelun-stat-list");
}

TEST_F(FilterTest, HiddenKindsLeaveTheHistoryList) {
    entry("2026-01-05", "!pr!");
    entry("2026-01-09", "!pe!");
    entry("2026-01-10", "!sp!");
    intercourse("2026-01-10", "1");
    open("pelun-stat-list-select");
    filter()->listButtonRelease(13);
    filter()->listButtonRelease(4);
    key("back");
    EXPECT_EQ(scene(), "pelun-stat-list");
    const auto* list = module<stats::StatListScene>("pelun-stat-list");
    ASSERT_EQ(list->rows().size(), 1u);
    EXPECT_EQ(list->rows()[0].subtitle, "Period started");
}

TEST_F(FilterTest, TheResetOfTheTemporaryValuesShowsEveryKindAgain) {
    open("pelun-stat-list-select");
    filter()->listButtonRelease(7);
    core::resettempvars();
    open("pelun-stat-list-select");
    EXPECT_FALSE(stored());
    EXPECT_EQ(filter()->states()[6], 0);
}

TEST_F(FilterTest, BackLeavesToTheListAndTheMenuKeyToTheSettings) {
    open("pelun-stat-list-select");
    tap_named("back");
    settle();
    EXPECT_EQ(scene(), "pelun-stat-list");
    open("pelun-stat-list-select");
    key("menu");
    EXPECT_EQ(scene(), "pelun-prefs");
}

} // namespace
} // namespace statstest
