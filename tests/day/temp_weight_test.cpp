/*
 * The temperature and the weight editor against a real database. Both are
 * number editors and are checked by the same tests, each over its own
 * table of cases: the value stored on opening in the editor's storage unit
 * (degrees Fahrenheit with two decimals, pounds in the form each way of
 * setting it gives, the older stone text), the swipe and tap steps of every
 * unit, the manual entry with its range alert, the back control that
 * refuses a value outside the range, the trash and the way back to the
 * chart, and pictures of both looks. The temperature editor's start value
 * from other days, its long swipe and its joystick steps follow at the end.
 */
#include "day_fixture.h"

#include "app/services.h"

#include <gtest/gtest.h>

#include <vector>

using namespace daytest;

namespace {

constexpr const char* k_day = "2026-01-10";

struct OpeningCase {
    const char* name;
    const char* unit;
    const char* before;
    const char* earlier; // a value on an earlier day
    std::string shown;
    std::string stored;
};

struct SwipeCase {
    const char* name;
    const char* unit;
    const char* start; // in the storage unit
    std::vector<double> path;
    std::string shown;
    std::string stored;
};

struct EntryCase {
    const char* name;
    const char* unit;
    std::string typed;
    std::string shown;
    // What is stored once the entry has ended; nullptr where it is not
    // looked at before the alert is answered.
    const char* stored;
    bool alert;
};

struct Editor {
    const char* name;
    const char* scene;
    const char* key;
    const char* chart; // the back target when the editor was opened from it
    std::string core::Prefs::*unit;
    const char* earlier_day;
    std::vector<OpeningCase> openings;
    std::vector<SwipeCase> swipes;
    // The temperature editor's tests type into the field before it ends.
    bool types_into_field;
    std::vector<EntryCase> entries;
    // The range alert's low end and what follows "to" in its message, and
    // what the editor stores once the alert has set the low end.
    const char* low;
    const char* high_text;
    const char* low_stored;
    // A stored value below the range, and how it is shown once the back
    // control's alert has set the low end (nullptr: not looked at).
    const char* below_range;
    const char* low_shown;
    const char* shot_value;
};

const Editor k_temperature{
    "temperature",
    "pelun-temp",
    "!ba!",
    "pelun-stat-temp",
    &core::Prefs::temperature,
    "2026-01-05",
    {
        {"no readings, Fahrenheit", "0", nullptr, nullptr, "99.50 F", "99.50"},
        {"no readings, Celsius", "1", nullptr, nullptr, "37.50 c", "99.50"},
        {"Celsius round trip", "1", "97.55", nullptr, "36.42 c", "97.56"},
        {"outside the range is kept", "0", "93.99", nullptr, "93.99 F", "93.99"},
    },
    {
        {"tap up", "0", "98.00", {300, 300}, "98.10 F", "98.10"},
        {"tap down", "0", "98.00", {600, 600}, "97.90 F", "97.90"},
        {"tap in the band", "0", "98.00", {560, 560}, "98.00 F", "98.00"},
        {"swipe 200 up", "0", "98.00", {700, 600, 500, 500}, "98.10 F", "98.10"},
        {"swipe past the top", "0", "103.90", {1000, 100, 100}, "104.00 F", "104.00"},
        {"celsius tap up", "1", "97.70", {300, 300}, "36.68 c", "98.02"},
        {"celsius tap down", "1", "97.70", {600, 600}, "36.32 c", "97.38"},
    },
    true,
    {
        {"within", "0", "98.7", "98.70 F", "98.70", false},
        {"too high", "0", "105", "94.00 F", "99.50", true},
        {"not a number", "0", "abc", "99.50 F", "99.50", false},
        {"celsius", "1", "37", "37.00 c", "98.60", false},
    },
    "94",
    " 104  F",
    "94.00",
    "93.99",
    "94.00 F",
    "98.60",
};

const Editor k_weight{
    "weight",
    "pelun-weight",
    "!we!",
    "pelun-stat-weight",
    &core::Prefs::weight,
    "2026-01-05",
    {
        {"nothing, pounds", "0", nullptr, nullptr, "166 lb", "166"},
        {"nothing, kilograms", "1", nullptr, nullptr, "75.3 kg", "166.0"},
        {"nothing, stone", "2", nullptr, nullptr, "11 st 12 lbs", "166"},
        {"earlier 0 counts as none", "0", nullptr, "0", "166 lb", "166"},
        {"earlier weight", "0", nullptr, "150.5", "150.5 lb", "150.5"},
        {"older stone text", "0", "11 st 7 lbs", nullptr, "161 lb", "161"},
        {"older stone text in kilograms", "1", "11 st 7 lbs", nullptr, "73.0 kg", "160.9"},
        {"kilograms round trip", "1", "150", nullptr, "68.0 kg", "149.9"},
    },
    {
        {"pounds tap up", "0", "166", {300, 300}, "166.5 lb", "166.5"},
        {"pounds tap down", "0", "166", {600, 600}, "165.5 lb", "165.5"},
        {"pounds swipe 400 up", "0", "166", {800, 600, 400, 400}, "167.0 lb", "167.0"},
        {"kilograms tap up", "1", "154.3", {300, 300}, "71.1 kg", "156.7"},
        {"kilograms tap down", "1", "154.3", {600, 600}, "68.9 kg", "151.9"},
        {"stone tap up", "2", "161", {300, 300}, "12 st 0 lbs", "168.0"},
        {"stone tap down", "2", "161", {600, 600}, "11 st 0 lbs", "154.0"},
        {"tap in the band", "0", "166", {560, 560}, "166.0 lb", "166.0"},
        {"clamped at the top", "0", "499", {1000, 100, 100}, "500.0 lb", "500.0"},
    },
    false,
    {
        {"pounds as typed", "0", "150.25", "150.25 lb", "150.25", false},
        {"kilograms", "1", "70", "70 kg", "154.3", false},
        {"stones", "2", "11.5", "11 st 7 lbs", "161", false},
        {"too heavy", "0", "600", "55 lb", nullptr, true},
        {"too heavy in stone", "2", "40", "3 st 13 lbs", nullptr, true},
        {"not a number", "0", "x", "166 lb", "166", false},
    },
    "55",
    " 500",
    "55",
    "54.9",
    nullptr,
    "150",
};

class TempWeightFixture : public DayFixture {
  protected:
    static std::string stored(const char* key, const char* day = k_day) {
        if (core::db_ifset(day, key) != 1)
            return "(none)";
        return core::db_getvalue(day, key, "");
    }
    static TouchEvent touch(TouchPhase phase, double y) {
        TouchEvent e;
        e.phase = phase;
        e.x = 384;
        e.y = y;
        return e;
    }
};

class TempWeightTest : public TempWeightFixture, public ::testing::WithParamInterface<const Editor*> {
  protected:
    const Editor& ed() const { return *GetParam(); }
    std::string stored() const { return TempWeightFixture::stored(ed().key); }
    day::NumberEditor* editor() const { return module<day::NumberEditor>(ed().scene); }
    void set_unit(const char* unit) const { core::prefs().*ed().unit = unit; }
};

} // namespace

TEST_P(TempWeightTest, OpeningStoresTheShownValueInTheStorageUnit) {
    for (const auto& c : ed().openings) {
        SCOPED_TRACE(c.name);
        close_current();
        EXPECT_TRUE(core::db_delete(k_day, ed().key));
        EXPECT_TRUE(core::db_delete(ed().earlier_day, ed().key));
        if (c.before) {
            EXPECT_TRUE(core::db_insert(k_day, ed().key, c.before));
        }
        if (c.earlier) {
            EXPECT_TRUE(core::db_insert(ed().earlier_day, ed().key, c.earlier));
        }
        set_unit(c.unit);
        open(ed().scene, 2026, 1, 10);
        ASSERT_NE(editor(), nullptr);
        EXPECT_EQ(editor()->value_text(), c.shown);
        EXPECT_EQ(stored(), c.stored);
    }
}

TEST_P(TempWeightTest, SwipesAndTapsInEveryUnit) {
    for (const auto& c : ed().swipes) {
        SCOPED_TRACE(c.name);
        close_current();
        set_unit(c.unit);
        EXPECT_TRUE(core::db_insert(k_day, ed().key, c.start));
        open(ed().scene, 2026, 1, 10);
        ASSERT_NE(editor(), nullptr);
        editor()->touch(touch(TouchPhase::began, c.path.front()));
        for (std::size_t i = 1; i + 1 < c.path.size(); ++i)
            editor()->touch(touch(TouchPhase::moved, c.path[i]));
        editor()->touch(touch(TouchPhase::ended, c.path.back()));
        EXPECT_EQ(editor()->value_text(), c.shown);
        EXPECT_EQ(stored(), c.stored);
    }
}

TEST_P(TempWeightTest, ManualEntryAndTheRangeAlert) {
    for (const auto& c : ed().entries) {
        SCOPED_TRACE(c.name);
        close_current();
        EXPECT_TRUE(core::db_delete(k_day, ed().key));
        set_unit(c.unit);
        open(ed().scene, 2026, 1, 10);
        editor()->open_entry();
        if (ed().types_into_field)
            editor()->field()->setText(c.typed);
        editor()->entry_ended(c.typed);
        settle(50);
        EXPECT_EQ(editor()->value_text(), c.shown);
        if (c.stored) {
            EXPECT_EQ(stored(), c.stored);
        }
        ASSERT_EQ(native::alerts().size(), c.alert ? 1u : 0u);
        if (c.alert) {
            EXPECT_EQ(native::alerts()[0].message, l10n::lg("lg_alert_message") + " " + ed().low + " " +
                                                       l10n::lg("lg_alert_to") + ed().high_text);
            native::answerAlert(1);
            editor()->backBtnRelease();
            settle();
            EXPECT_EQ(scene(), "pelun-chday");
            EXPECT_EQ(stored(), ed().low_stored);
        }
    }
}

TEST_P(TempWeightTest, BackControlRefusesAValueOutsideTheRange) {
    EXPECT_TRUE(core::db_insert(k_day, ed().key, ed().below_range));
    open(ed().scene, 2026, 1, 10);
    editor()->backBtnRelease();
    settle();
    EXPECT_EQ(scene(), ed().scene);
    ASSERT_EQ(native::alerts().size(), 1u);
    native::answerAlert(1);
    if (ed().low_shown) {
        EXPECT_EQ(editor()->value_text(), ed().low_shown);
    }
    editor()->backBtnRelease();
    settle();
    EXPECT_EQ(scene(), "pelun-chday");
    EXPECT_EQ(stored(), ed().low_stored);
}

TEST_P(TempWeightTest, TrashDeletesAndTheChartIsTheBackTarget) {
    app::director().changeScene(ed().chart);
    settle();
    open(ed().scene, 2026, 1, 10);
    editor()->trashBtnRelease();
    settle();
    EXPECT_EQ(scene(), ed().chart);
    EXPECT_EQ(stored(), "(none)");
}

TEST_P(TempWeightTest, ShotsOfBothLooks) {
    EXPECT_TRUE(core::db_insert(k_day, ed().key, ed().shot_value));
    for (const char* theme : {"19", "50"}) {
        set_theme(theme);
        open(ed().scene, 2026, 1, 10);
        ASSERT_EQ(run(std::string("shot $OUT/") + ed().scene + "-" + theme + ".png\n", "shot.pls"), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Editors, TempWeightTest, ::testing::Values(&k_temperature, &k_weight),
                         [](const ::testing::TestParamInfo<const Editor*>& info) {
                             return std::string(info.param->name);
                         });

namespace {

class TempTest : public TempWeightFixture {
  protected:
    static std::string stored(const char* day = k_day) { return TempWeightFixture::stored("!ba!", day); }
    day::TempScene* temp() { return module<day::TempScene>("pelun-temp"); }
};

} // namespace

TEST_F(TempTest, StartValueIsTheLatestEarlierReadingElseTheLatest) {
    EXPECT_TRUE(core::db_insert("2025-06-03", "!ba!", "97.10"));
    EXPECT_TRUE(core::db_insert("2025-06-09", "!ba!", "98.20"));
    open("pelun-temp", 2025, 6, 5);
    EXPECT_EQ(stored("2025-06-05"), "97.10");
    close_current();
    open("pelun-temp", 2025, 6, 1);
    EXPECT_EQ(stored("2025-06-01"), "98.20");
}

TEST_F(TempTest, ALongSwipeStopsAtTheLimit) {
    core::prefs().temperature = "1";
    open("pelun-temp", 2026, 1, 10);
    temp()->touch(touch(TouchPhase::began, 1000));
    for (int i = 0; i < 40; ++i)
        temp()->touch(touch(TouchPhase::moved, 1000 - 100.0 * i - 10000));
    temp()->touch(touch(TouchPhase::ended, -4000));
    EXPECT_EQ(temp()->value_text(), "40.00 c");
    EXPECT_EQ(stored(), "104.00");
}

TEST_F(TempTest, JoystickStepsAreStoredWhenTheEditorIsLeft) {
    set_theme("50");
    open("pelun-temp", 2026, 1, 10);
    temp()->joystick_step(99.6);
    temp()->joystick_step(99.7);
    EXPECT_EQ(temp()->value_text(), "99.7 F");
    EXPECT_EQ(stored(), "99.50");
    temp()->backBtnRelease();
    settle();
    EXPECT_EQ(stored(), "99.70");
}
