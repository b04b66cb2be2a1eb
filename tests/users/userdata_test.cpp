/*
 * The user profile: the five preferences as they are stored from the
 * wheels, the not-given values, the entries stored values open at, the
 * weight labels of each unit, and the back key that stores nothing.
 */
#include "users_fixture.h"

#include "users/userdata.h"

#include <gtest/gtest.h>

#include <set>

namespace userstest {

namespace {

using users::UserDataScene;
using W = UserDataScene::Wheel;

class UserDataTest : public UsersFixture {
  protected:
    void SetUp() override {
        UsersFixture::SetUp();
        core::prefs().actuserid = "1";
    }
    UserDataScene* screen() { return module<UserDataScene>("pelun-userdata"); }
    void open_screen() {
        open("pelun-userdata");
        ASSERT_NE(screen(), nullptr);
    }
    static std::string profile(const std::string& user, const char* key) {
        return core::db_getvaluepref(user, key, "<none>");
    }
    void leave_by_back_control() {
        screen()->backBtnRelease();
        settle();
    }
};

TEST_F(UserDataTest, ANewProfileIsStoredAsNotGiven) {
    for (const char* theme : {"50", "19"}) {
        SCOPED_TRACE(theme);
        set_theme(theme);
        // The first theme's pass leaves its rows behind; without the delete the second pass would
        // open on stored values instead of an empty profile.
        core::db().run("DELETE FROM prefs WHERE userid = '1' AND pref LIKE '!o_%'", {});
        open_screen();
        for (int w = 0; w < UserDataScene::wheel_count; ++w)
            EXPECT_EQ(screen()->entry(static_cast<W>(w)), 1) << w;
        leave_by_back_control();
        EXPECT_EQ(scene(), "pelun-prefs");
        EXPECT_EQ(profile("1", "!o_bd!"), "----------");
        EXPECT_EQ(profile("1", "!o_he!"), "0");
        EXPECT_EQ(profile("1", "!o_we!"), "0");
        EXPECT_EQ(profile("1", "!o_rc!"), "0");
        EXPECT_EQ(profile("1", "!o_co!"), "00");
    }
}

TEST_F(UserDataTest, TheWheelsStoreTheirValues) {
    struct Case {
        const char* theme;
        int year, month, day, height, weight, race, country;
        const char* birth;
        const char* h;
        const char* w;
        const char* r;
        const char* c;
    };
    // From entry to value: the year is 1939 + entry (2 gives 1941), the height 98 + entry (72
    // gives 170), the weight 28 + entry (33 gives 61), and month, day and race are entry - 1. A
    // missing part of the date keeps its width in dashes, so "-----12---" is December without year
    // or day.
    const Case cases[] = {
        // The year 1990 is entry 51, March entry 4, the 7th entry 8.
        {"50", 51, 4, 8, 72, 33, 3, 2, "1990-03-07", "170", "61", "2", "GB"},
        {"19", 1, 13, 1, 2, 2, 16, 4, "-----12---", "100", "30", "15", "DE"},
        {"19", 2, 1, 32, 122, 172, 1, 5, "1941----31", "220", "200", "0", "AF"},
    };
    // The profile is not cleared between cases, so a case opens on the values of the one before.
    // That is why it turns all seven wheels, and why entry 1 has to replace an older value.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.birth);
        set_theme(c.theme);
        open_screen();
        screen()->turn(UserDataScene::year, c.year);
        screen()->turn(UserDataScene::month, c.month);
        screen()->turn(UserDataScene::day, c.day);
        screen()->turn(UserDataScene::height, c.height);
        screen()->turn(UserDataScene::weight, c.weight);
        screen()->turn(UserDataScene::race, c.race);
        screen()->turn(UserDataScene::country, c.country);
        leave_by_back_control();
        EXPECT_EQ(profile("1", "!o_bd!"), c.birth);
        EXPECT_EQ(profile("1", "!o_he!"), c.h);
        EXPECT_EQ(profile("1", "!o_we!"), c.w);
        EXPECT_EQ(profile("1", "!o_rc!"), c.r);
        EXPECT_EQ(profile("1", "!o_co!"), c.c);
        // Opening again shows what was stored.
        open_screen();
        EXPECT_EQ(screen()->entry(UserDataScene::year), c.year);
        EXPECT_EQ(screen()->entry(UserDataScene::country), c.country);
        EXPECT_EQ(screen()->entry(UserDataScene::weight), c.weight);
    }
}

TEST_F(UserDataTest, MirroredWheelsStoreTheSameValues) {
    l10n::setlg_ar();
    core::prefs().actlanguage = "3";
    for (const char* theme : {"50", "19"}) {
        SCOPED_TRACE(theme);
        set_theme(theme);
        open_screen();
        // Month and weight are left at entry 1, hence the "--" in the middle of the date and the
        // weight "0".
        screen()->turn(UserDataScene::year, 51);
        screen()->turn(UserDataScene::day, 8);
        screen()->turn(UserDataScene::height, 72);
        screen()->turn(UserDataScene::country, 4);
        leave_by_back_control();
        EXPECT_EQ(profile("1", "!o_bd!"), "1990----07");
        EXPECT_EQ(profile("1", "!o_he!"), "170");
        EXPECT_EQ(profile("1", "!o_we!"), "0");
        EXPECT_EQ(profile("1", "!o_co!"), "DE");
        // The years and days show Arabic-Indic digits (entry k is label k - 1).
        open_screen();
        EXPECT_EQ(screen()->labels(UserDataScene::year)[50], "١٩٩٠");
        EXPECT_EQ(screen()->labels(UserDataScene::day)[7], "٠٧");
    }
}

TEST_F(UserDataTest, StoredValuesOutsideTheWheelsOpenAsNotGiven) {
    // Each value misses its wheel: 2030 is past the last year, 13 and 40 are no month or day, 250
    // is above the greatest height 220, 12 is below the least weight 30, 99 is above race 15, and
    // XX is not a listed code. Leaving then overwrites them.
    EXPECT_TRUE(core::db_insertpref(1, "!o_bd!", "2030-13-40"));
    EXPECT_TRUE(core::db_insertpref(1, "!o_he!", "250"));
    EXPECT_TRUE(core::db_insertpref(1, "!o_we!", "12"));
    EXPECT_TRUE(core::db_insertpref(1, "!o_rc!", "99"));
    EXPECT_TRUE(core::db_insertpref(1, "!o_co!", "XX"));
    open_screen();
    for (int w = 0; w < UserDataScene::wheel_count; ++w)
        EXPECT_EQ(screen()->entry(static_cast<W>(w)), 1) << w;
    leave_by_back_control();
    EXPECT_EQ(profile("1", "!o_bd!"), "----------");
    EXPECT_EQ(profile("1", "!o_co!"), "00");
}

TEST_F(UserDataTest, TheWheelsFollowTheListsAndTheCurrentYear) {
    open_screen();
    // For 2018 this is 79: the not-given entry and the 78 years from 1941 on.
    EXPECT_EQ(screen()->entries(UserDataScene::year), UserDataScene::last_year() - 1940 + 1);
    EXPECT_EQ(UserDataScene::last_year(), 2018); // the clock stands in January 2026
    EXPECT_EQ(screen()->entries(UserDataScene::height), 122);
    EXPECT_EQ(screen()->entries(UserDataScene::weight), 172);
    EXPECT_EQ(screen()->entries(UserDataScene::race), 16);
    EXPECT_EQ(screen()->entries(UserDataScene::country), 245);
    EXPECT_EQ(screen()->labels(UserDataScene::country)[1], "United Kingdom");
    EXPECT_EQ(screen()->labels(UserDataScene::country)[244], "Zimbabwe");
    std::set<std::string> codes;
    for (const auto& c : users::profile_countries())
        codes.insert(c.code);
    // A set drops duplicates, so 244 codes plus the not-given entry account for the wheel's 245
    // entries.
    EXPECT_EQ(codes.size(), 244u) << "every code once";
}

TEST_F(UserDataTest, WeightLabelsFollowTheUnitAndKeepKilograms) {
    struct Case {
        int kg;
        const char* unit;
        const char* label;
    };
    // 200 kg is about 440.9 pounds, yet 440 is expected, so rounding to the nearest pound would
    // fail. Stones split the same pounds by 14: 440 = 31 * 14 + 6.
    const Case cases[] = {{30, "0", "66 lbs"},
                          {200, "0", "440 lbs"},
                          {30, "1", "30 kg"},
                          {30, "2", "4 st, 10 lbs"},
                          {200, "2", "31 st, 6 lbs"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(UserDataScene::weight_label(c.kg, c.unit), c.label);
    }
    // In Arabic every unit shows Arabic digits, pounds as well.
    const std::string language = core::prefs().actlanguage;
    core::prefs().actlanguage = "3";
    EXPECT_EQ(UserDataScene::weight_label(30, "0"), "\u0666\u0666 lbs");
    EXPECT_EQ(UserDataScene::weight_label(30, "1"), "\u0663\u0660 kg");
    core::prefs().actlanguage = language;
    // The unit changes the labels and not the stored value: entry 2 is still written as 30
    // kilograms.
    core::prefs().weight = "0";
    open_screen();
    screen()->turn(UserDataScene::weight, 2);
    leave_by_back_control();
    EXPECT_EQ(profile("1", "!o_we!"), "30");
}

TEST_F(UserDataTest, TheBackKeyStoresNothing) {
    EXPECT_TRUE(core::db_insertpref(1, "!o_he!", "160"));
    open_screen();
    // Entry 80 would be stored as 178 by the back control. The missing country row below shows
    // that not even the not-given values are written.
    screen()->turn(UserDataScene::height, 80);
    Runtime::get().dispatch(Event{"key", Json{{"phase", "up"}, {"keyName", "back"}}});
    settle();
    EXPECT_EQ(scene(), "pelun-prefs");
    EXPECT_EQ(profile("1", "!o_he!"), "160");
    EXPECT_EQ(profile("1", "!o_co!"), "<none>");
}

TEST_F(UserDataTest, EachUserHasHerOwnProfile) {
    const std::string zoe = std::to_string(core::db_insertUser("Zoë"));
    EXPECT_TRUE(core::db_insertpref(zoe, "!o_co!", "US"));
    open_screen();
    // The default user has no country yet, so entry 1 shows that the US of the other user does not
    // leak in.
    EXPECT_EQ(screen()->entry(UserDataScene::country), 1);
    leave_by_back_control();
    core::prefs().actuserid = zoe;
    open_screen();
    EXPECT_EQ(screen()->entry(UserDataScene::country), 3);
    EXPECT_EQ(profile("1", "!o_co!"), "00");
}

} // namespace

} // namespace userstest
