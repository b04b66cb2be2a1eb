/*
 * The calendar's detail bar, with a real diary on a virtual clock: which
 * items the day mode shows and with which texts, which days have details,
 * the short and long press in short-press mode against the normal tap, the
 * taps on the bar, the news and survey modes, and screenshots of the bar in
 * both looks on a phone and a tablet.
 */
#include "calendar_fixture.h"

#include "app/director.h"
#include "app/state.h"
#include "calendar/detailbar.h"
#include "calendar/pelun.h"
#include "community/calendar_news.h"
#include "community/calendar_newslink.h"
#include "core/db.h"
#include "core/prefs.h"
#include "core/state.h"
#include "core/survey.h"
#include "l10n/languages.h"
#include "l10n/optionlists.h"
#include "platform/device/profile.h"
#include "platform/display/display.h"
#include "platform/native/native.h"
#include "platform/net/http.h"
#include "platform/render/render.h"
#include "platform/runtime/runtime.h"
#include "support/fake_server.h"
#include "support/headless_app.h"
#include "support/temp_folder.h"
#include "ui/tableview.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace fs = std::filesystem;
using namespace platform;

namespace {

constexpr double k_start = 1768467600; // 2026-01-15 10:00 in Berlin

// The tests share one path: start the app, write diary rows and preferences, call open_calendar(),
// touch a day or call showDetailBar(), then read bar(). Diary rows and preferences are written
// before the calendar opens, so that it is built with them. Tests that loop over cases tear the
// app down and bring it up again by hand.
class DetailBarTest : public calendartest::CalendarFixture {
  protected:
    void SetUp() override {
        // The base of the base is called directly and the app is started here with an explicit
        // screen. Every loop that restarts the app repeats these two steps after TearDown(), so a
        // step added here has to be added in those loops too.
        CoreFixture::SetUp();
        start("android", 1080, 2160);
    }
    // The symptom names that ItemsOfTheDayMode reads from the option lists depend on the language
    // arrays, which are set once the app is up.
    void start(const std::string& profile, int w, int h) {
        HeadlessApp::start({profile, w, h});
        l10n::setlangarrays();
    }

    // Both pointers are dereferenced unchecked, so this may only be called while the calendar is
    // the current scene. Call it afresh after a scene change or a rebuild rather than keeping the
    // reference.
    calendar::DetailBar& bar() { return *calendar()->detail_bar(); }

    // The centre of the cell of a day of the month in view.
    Point day_point(int rday) {
        // The page in view limits the search, because the same day number exists in other months
        // as well. The day of the month finds the cell, but the cell object is looked up by its
        // cday, which is a different number.
        const int page = calendar()->currentValue();
        for (const calendar::CellInfo& c : *calendar()->cells_of(page))
            if (c.rday == rday) {
                const Bounds b = calendar()->cell_object(page, c.cday)->contentBounds();
                return {(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2};
            }
        // ADD_FAILURE records the error without returning, as the fatal macros cannot be used in a
        // function with a return value. The caller then goes on with an empty point.
        ADD_FAILURE() << "no cell for day " << rday;
        return {};
    }
    // The length of a press lies only in the time stamps. For 400 ms both events are sent one
    // after the other, the second stamped t + 400, and the clock is then moved by just 100. A
    // press can thus be exactly 200 or 201 ms long.
    void press(Point p, double ms) {
        const double t = Runtime::get().getTimer();
        Display::touch(TouchPhase::began, p.x, p.y, 1, t);
        Display::touch(TouchPhase::ended, p.x, p.y, 1, t + ms);
        Runtime::get().advance(100);
    }
    void press_day(int rday, double ms) { press(day_point(rday), ms); }
    // The bar has to be on screen, because its background is measured. The point lies 100 units
    // left of the centre: a background from 0 to 640 would give x = 220.
    Point bar_point() {
        const Bounds b = bar().background()->contentBounds();
        return {(b.xMin + b.xMax) / 2 - 100, (b.yMin + b.yMax) / 2};
    }

    // A period from 5 to 9 January 2026 and a few entries.
    void fixture_diary() {
        // With this start the next ovulation falls on 19 January, so day 16 is fertile without any
        // entry of its own, while day 27 has neither an entry nor a prediction. The press tests
        // rely on both days staying empty here.
        EXPECT_TRUE(core::db_insert("2026-01-05", "!sp!", ""));
        EXPECT_TRUE(core::db_insert("2026-01-09", "!ep!", ""));
        EXPECT_TRUE(core::db_insert("2026-01-06", "!bf!", "50"));
        EXPECT_TRUE(core::db_insert("2026-01-12", "!no!", "a note"));
        EXPECT_TRUE(core::db_insert("2026-01-13", "!we!", "150.9"));
        EXPECT_TRUE(core::db_insert("2026-01-13", "!ba!", "98.60"));
        EXPECT_TRUE(core::db_insert("2026-01-14", "!mo!", "68"));
        EXPECT_TRUE(core::db_insert("2026-01-14", "!cm!", "3"));
    }

    // A day with an entry of every kind that the bar shows.
    void full_day(const std::string& day) {
        // The day gets eleven items from this helper: ten from the database and the photo.
        // ScreenshotsOfTheDayBar counts on that number, so a kind added or removed here changes
        // its total.
        EXPECT_TRUE(core::db_insert(day, "!no!", "Headache after the long run\nand tired"));
        EXPECT_TRUE(core::db_insert(day, "!sy!", "3-2*1-1*"));
        EXPECT_TRUE(core::db_insert_multisex(day, "", "1", "0", "0", "0"));
        EXPECT_TRUE(core::db_insert(day, "!mo!", "20"));
        EXPECT_TRUE(core::db_insert(day, "!ov!", "1"));
        EXPECT_TRUE(core::db_insert(day, "!tp!", ""));
        EXPECT_TRUE(core::db_insert(day, "!ba!", "97.90"));
        EXPECT_TRUE(core::db_insert(day, "!we!", "140.5"));
        EXPECT_TRUE(core::db_insert(day, "!cm!", "4"));
        EXPECT_TRUE(core::db_insert(day, "!ce!", "2*1*3*1"));
        fs::create_directories(fs::path(documents()) / "Images");
        // A photo is known by its file name, which carries the day. The content is just a word and
        // no picture. The temporary stream is closed at the end of the statement, so the file is
        // complete before the calendar opens.
        std::ofstream(fs::path(documents()) / "Images" / ("dphoto-" + day + ".jpg")) << "jpeg";
    }
};

// The order of the items is kept, so comparing the string checks kinds, texts and order at once.
// An empty list gives an empty string, which is how the tables say that nothing is shown.
std::string describe(const std::vector<calendar::DetailItem>& items) {
    std::string out;
    for (const auto& i : items)
        out += (out.empty() ? "" : " | ") + i.kind + "=" + i.text;
    return out;
}

} // namespace

TEST_F(DetailBarTest, ItemsOfTheDayMode) {
    const std::string K = "2026-01-20";
    // The symptom names come from the same list the code under test uses, so a changed wording
    // there does not break the expectations. Most other expected texts are fixed English.
    const std::string sym1 = l10n::option_entry(l10n::option_lists().mySymptoms, 1);
    const std::string sym3 = l10n::option_entry(l10n::option_lists().mySymptoms, 3);
    // The setup runs on an emptied diary with default preferences and may fill the details, the
    // database or the preferences. Period, ovulation, note and symptoms are taken from the details
    // struct, the other kinds from the database. With theme50 false the classic look is meant.
    struct Case {
        const char* name;
        std::function<void(calendar::DayDetails&)> setup;
        bool theme50;
        std::string expected;
    };
    // The inner lambda copies the day and the two pointers, since it runs long after this helper
    // has returned; the pointers must therefore be string literals. In the cervix cases a 0 means
    // no value: "0*2*1*0" gives ", Medium, Firm", with the first place left empty and the last one
    // dropped.
    auto entry = [K](const char* kind, const char* value) {
        return [=](calendar::DayDetails&) { EXPECT_TRUE(core::db_insert(K, kind, value)); };
    };
    // A symptom string is a row of id-level pairs, each closed by a star. "3-2*1-1*40-3*" lists
    // symptom 1 before 3, so the order is that of the ids and not of the string. The level becomes
    // the number of stars, a level of 7 gives none, and the unknown id 40 is skipped.
    auto sym = [](const char* v) { return [=](calendar::DayDetails& d) { d.syminfo = v; }; };
    auto pe = [](const char* v) { return [=](calendar::DayDetails& d) { d.peinfo = v; }; };
    auto ov = [](const char* v) { return [=](calendar::DayDetails& d) { d.ovinfo = v; }; };
    // Values are stored in Fahrenheit and pounds and converted for display only. 98.60 gives (98.6
    // - 32) * 5 / 9 = 37.00. 155.9 lb is 11 * 14 = 154 with 1.9 left over, shown as 11 st 1 lb
    // because the rest is cut and not rounded. The member pointer picks which unit preference is
    // set.
    auto unit = [K](const char* kind, const char* value, std::string core::Prefs::*field, const char* u) {
        return [=](calendar::DayDetails&) {
            EXPECT_TRUE(core::db_insert(K, kind, value));
            core::prefs().*field = u;
        };
    };
    // The numbers sit on both sides of each limit. peinfo counts days since the start, so "1" is
    // the second day, "4" the fifth and "5" is past the period; "28" is a full cycle and thus a
    // first day again. ovinfo counts down to ovulation, with "5" still fertile and "6" not. Mood
    // changes its name between 33 and 34 and between 67 and 68.
    const Case cases[] = {
        {"empty day", [](calendar::DayDetails&) {}, true, ""},
        {"period first day", pe("28"), true, "period=Period 1. Day"},
        {"period second day", pe("1"), true, "period=Period 2. Day"},
        {"period last day", pe("4"), false, "period=Period 5. Day"},
        {"period length reached", pe("5"), true, ""},
        {"period hidden",
         [](calendar::DayDetails& d) {
             d.peinfo = "1";
             // Without this flag the same peinfo would show the second day, so the empty result
             // comes from the preference alone.
             core::prefs().hideperiod = "1";
         },
         true, ""},
        {"ovulation day", ov("0"), true, "fertility=Ovulation"},
        {"day before ovulation", ov("1"), true, "fertility=H. Fertile > 90%"},
        {"five days before", ov("5"), true, "fertility=H. Fertile > 50%"},
        {"six days before", ov("6"), true, ""},
        {"ovulation hidden",
         [](calendar::DayDetails& d) {
             d.ovinfo = "0";
             core::prefs().hideovulation = "1";
         },
         true, ""},
        {"mood 33", entry("!mo!", "33"), true, "mood=Great"},
        {"mood 34", entry("!mo!", "34"), true, "mood=Okay"},
        {"mood 67", entry("!mo!", "67"), false, "mood=Okay"},
        {"mood 68", entry("!mo!", "68"), true, "mood=Bad"},
        {"mood 100", entry("!mo!", "100"), true, "mood=Bad"},
        {"temperature Celsius", unit("!ba!", "98.60", &core::Prefs::temperature, "1"), true, "temp=37.00 c"},
        {"temperature Fahrenheit", unit("!ba!", "98.60", &core::Prefs::temperature, "0"), false,
         "temp=98.60 F"},
        {"temperature other unit", unit("!ba!", "98.60", &core::Prefs::temperature, "2"), true,
         "temp=37.0 c"},
        {"weight stone", unit("!we!", "155.9", &core::Prefs::weight, "2"), true, "weight=11 st 1 lb"},
        {"weight kilograms", unit("!we!", "155.9", &core::Prefs::weight, "1"), true, "weight=70.7 kg"},
        {"weight pounds", unit("!we!", "155.9", &core::Prefs::weight, "0"), false, "weight=155.9 lb"},
        {"weight not a number", unit("!we!", "heavy", &core::Prefs::weight, "1"), true, "weight=heavy"},
        {"cervix without position", entry("!ce!", "0*2*1*0"), false, "cervix=, Medium, Firm"},
        {"cervix every field", entry("!ce!", "1*3*2*2"), false, "cervix=Low, Open, Medium, Dry"},
        {"symptoms by id", sym("3-2*1-1*40-3*"), false, "symptoms=" + sym1 + "*, " + sym3 + "**, "},
        {"symptom level out of range", sym("1-7*"), false, "symptoms=" + sym1 + ", "},
        {"symptoms without a known id, theme 50", sym("40-3*"), true, ""},
        {"symptoms without a known id, classic", sym("40-3*"), false, "symptoms="},
        {"note of 15 bytes", [](calendar::DayDetails& d) { d.noteinfo = "123456789012345"; }, true,
         "note=123456789012345"},
        {"note of 16 bytes", [](calendar::DayDetails& d) { d.noteinfo = "1234567890123456"; }, true,
         "note=123456789012..."},
        {"note of 16 bytes, classic", [](calendar::DayDetails& d) { d.noteinfo = "1234567890123456"; }, false,
         "note=1234567890123456"},
        {"note cut before a character of two bytes",
         [](calendar::DayDetails& d) {
             // The note has 1 + 8 * 2 = 17 bytes, over the limit of 15. A cut after 12 bytes would
             // split the sixth two-byte character, which takes bytes 12 and 13, so the text ends
             // after 11 bytes and stays valid UTF-8.
             d.noteinfo = "a\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4";
         },
         true, "note=a\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4..."},
        {"note line breaks", [](calendar::DayDetails& d) { d.noteinfo = "one\ntwo"; }, false, "note=one two"},
        {"ovulation test positive", entry("!ov!", ""), true, "ovtest=Ovulation"},
        {"ovulation test fertile", entry("!ov!", "1"), true, "ovtest=H. Fertile"},
        {"ovulation test negative", entry("!ov!", "0"), false, "ovtest=Negative"},
        {"pill", entry("!tp!", ""), true, "pill=Pill taken"},
        {"mucus", entry("!cm!", "3"), true, "mucus=Creamy"},
        {"mucus unknown, theme 50", entry("!cm!", "9"), true, ""},
        {"mucus unknown, classic", entry("!cm!", "9"), false, "mucus="},
        {"bleeding, period flags and pregnancy are not shown",
         [K](calendar::DayDetails&) {
             // All the kinds are put on one day together, so a single one that produced an item
             // would make the string non-empty.
             for (const char* kind : {"!sp!", "!ep!", "!pr!", "!pe!", "!pt!", "!bf!", "!hs!"})
                 EXPECT_TRUE(core::db_insert(K, kind, "1"));
         },
         true, ""},
        {"one intercourse entry",
         [K](calendar::DayDetails&) { EXPECT_TRUE(core::db_insert_multisex(K, "", "0", "0", "0", "0")); },
         true, "intercourse=Intimate"},
        {"two intercourse entries",
         [K](calendar::DayDetails&) {
             // Each call adds an entry of its own, even on the same day. The theme 50 text counts
             // the entries, here one unprotected and one protected, and makes no difference
             // between them.
             EXPECT_TRUE(core::db_insert_multisex(K, "", "0", "0", "0", "0"));
             EXPECT_TRUE(core::db_insert_multisex(K, "", "1", "0", "0", "0"));
         },
         true, "intercourse=Intimate x2"},
        {"protected entries, classic",
         [K](calendar::DayDetails&) {
             // Both "1" and "p" count as protected. The classic look says so only if every entry
             // of the day is protected.
             EXPECT_TRUE(core::db_insert_multisex(K, "", "1", "0", "0", "0"));
             EXPECT_TRUE(core::db_insert_multisex(K, "", "p", "0", "0", "0"));
         },
         false, "intercourse=(protected)"},
        {"an unprotected entry, classic",
         [K](calendar::DayDetails&) {
             // One unprotected entry is enough to go back to the plain text, even though the
             // protected one was added first.
             EXPECT_TRUE(core::db_insert_multisex(K, "", "1", "0", "0", "0"));
             EXPECT_TRUE(core::db_insert_multisex(K, "", "0", "0", "0", "0"));
         },
         false, "intercourse=Intimate"},
        {"photo",
         [this, K](calendar::DayDetails&) {
             fs::create_directories(fs::path(documents()) / "Images");
             std::ofstream(fs::path(documents()) / "Images" / ("dphoto-" + K + ".jpg")) << "jpeg";
         },
         true, "photo=Photo"},
        {"everything in the row's order",
         [K](calendar::DayDetails& d) {
             // The fields are set by hand, so the day can be in the period and fertile at once.
             // The entries below are inserted in another order than the row shows them, which
             // proves that the row has a fixed order of its own.
             d.peinfo = "2";
             d.ovinfo = "3";
             d.noteinfo = "n";
             d.syminfo = "1-1*";
             EXPECT_TRUE(core::db_insert(K, "!cm!", "1"));
             EXPECT_TRUE(core::db_insert(K, "!we!", "100"));
             EXPECT_TRUE(core::db_insert(K, "!tp!", ""));
             EXPECT_TRUE(core::db_insert(K, "!mo!", "50"));
         },
         true,
         "period=Period 3. Day | fertility=H. Fertile > 70% | note=n | symptoms=" + sym1 +
             "*,  | mood=Okay | pill=Pill taken | weight=100 lb | mucus=Dry"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The app keeps running through the whole table, so whatever a case may leave behind is
        // cleared here: both tables, the photo folder and the preferences. A new kind of setup
        // that touches anything else needs its reset here as well.
        core::db().exec("DELETE FROM data");
        core::db().exec("DELETE FROM multisex");
        fs::remove_all(fs::path(documents()) / "Images");
        core::prefs() = core::Prefs{};
        // The user id has to follow the line above, which replaces the whole object, and has to
        // come before the setup, which inserts entries.
        core::prefs().actuserid = "1";
        calendar::DayDetails d;
        // Entries, photo and ring are looked up by this day, so it is set before anything is asked
        // for.
        d.detailDay = K;
        c.setup(d);
        EXPECT_EQ(describe(calendar::detail_items(d, c.theme50)), c.expected);
    }
}

// The ring stays in for 21 days and out for 7, counted from the start on 1 January: out on the
// 22nd, in again on the 29th. 25 December lies 7 days before the start, which is day 21 of the
// previous round, and must still show nothing.
TEST_F(DetailBarTest, RingDaysOnAndAfterTheStartOnly) {
    struct Case {
        const char* day;
        const char* expected;
    };
    const Case cases[] = {
        {"2025-12-25", ""}, // a removal day by the rhythm, but before the start
        {"2026-01-01", "ring=Ring in"},
        {"2026-01-10", ""},
        {"2026-01-22", "ring=Ring out"},
        {"2026-01-29", "ring=Ring in"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.day);
        core::prefs().nuvaring = "1";
        core::prefs().nuvaringdate = "2026-01-01";
        calendar::DayDetails d;
        d.detailDay = c.day;
        EXPECT_EQ(describe(calendar::detail_items(d, true)), c.expected);
        // The answer has to agree with the item list. The std::string is needed because comparing
        // two character pointers would compare addresses instead of texts.
        EXPECT_EQ(calendar::day_has_details(d), std::string(c.expected) != "");
    }
}

// peinfo runs from 1 to 28 and is 28, not 0, on a start day, both on 5 January and on 2 February.
// ovinfo counts down to 19 January, where it is 0, and jumps to 27 the day after for the next
// cycle. Both stay empty if the day is before the last start or no start is known.
TEST_F(DetailBarTest, GatheredDetailsAndDaysWithDetails) {
    EXPECT_TRUE(core::db_insert("2026-01-12", "!no!", "note"));
    EXPECT_TRUE(core::db_insert("2026-01-13", "!hs!", ""));
    // This day is 18 days after the start and 24 before the next ovulation, so neither prediction
    // can give it details and only the bleeding entry is under test. The cervix entry on the 24th
    // stands equally alone.
    EXPECT_TRUE(core::db_insert("2026-01-23", "!bf!", "50"));
    EXPECT_TRUE(core::db_insert("2026-01-24", "!ce!", "1*1*1*1"));
    struct Case {
        const char* day;
        const char* l_lastp;
        const char* peinfo;
        const char* ovinfo;
        bool has;
    };
    // Cycle 28 days, luteal phase half of it: ovulation 14 days after a start.
    const Case cases[] = {
        {"2026-01-05", "2026-01-05", "28", "14", true}, // predicted first day
        {"2026-01-06", "2026-01-05", "1", "13", true},
        {"2026-01-10", "2026-01-05", "5", "9", false},   // the period length is reached
        {"2026-01-12", "2026-01-05", "7", "7", true},    // a note
        {"2026-01-13", "2026-01-05", "8", "6", true},    // the old intercourse flag
        {"2026-01-14", "2026-01-05", "9", "5", true},    // five days before ovulation
        {"2026-01-19", "2026-01-05", "14", "0", true},   // ovulation
        {"2026-01-20", "2026-01-05", "15", "27", false}, // nothing
        {"2026-01-23", "2026-01-05", "18", "24", false}, // bleeding alone is not shown
        {"2026-01-24", "2026-01-05", "19", "23", true},  // cervix
        {"2026-02-02", "2026-01-05", "28", "14", true},  // next predicted start
        {"2026-01-04", "2026-01-05", "", "", false},     // before the last start
        {"2026-01-06", "", "", "", false},               // no start at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.day);
        const calendar::DayDetails d = calendar::gather_day_details(c.day, c.l_lastp);
        EXPECT_EQ(d.peinfo, c.peinfo);
        EXPECT_EQ(d.ovinfo, c.ovinfo);
        EXPECT_EQ(calendar::day_has_details(d), c.has);
    }
}

// The length is counted in bytes. The size drops at 100 and again at 170, and the tablet is 5
// below the phone at each step. The sizes are whole numbers, so an exact comparison of doubles is
// fine.
TEST_F(DetailBarTest, NewsFontSizesByLength) {
    struct Case {
        std::size_t bytes;
        double phone, ipad;
    };
    const Case cases[] = {{99, 36, 31}, {100, 30, 25}, {169, 30, 25}, {170, 24, 19}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(calendar::news_font_size(std::string(c.bytes, 'x'), false), c.phone);
        EXPECT_EQ(calendar::news_font_size(std::string(c.bytes, 'x'), true), c.ipad);
    }
}

TEST_F(DetailBarTest, PressesInShortPressModeAndWithNormalTaps) {
    struct Case {
        const char* name;
        const char* spb;
        int day;
        double ms;
        const char* scene;
        bool bar;
    };
    // A press counts as short up to and including 200 ms. Day 16 has no entry and gets its bar
    // only from lying three days before ovulation; day 27 has nothing, so a short press there
    // selects the day without a bar.
    const Case cases[] = {
        {"short press on a day with a note", "1", 12, 100, "pelun", true},
        {"press of exactly 200 ms is short", "1", 12, 200, "pelun", true},
        {"press of 201 ms opens the day", "1", 12, 201, "pelun-chday", false},
        {"long press of 400 ms opens the day", "1", 12, 400, "pelun-chday", false},
        {"short press on a predicted fertile day", "1", 16, 50, "pelun", true},
        {"short press on a day without details", "1", 27, 50, "pelun", false},
        {"long press on a day without details", "1", 27, 400, "pelun-chday", false},
        {"normal tap mode opens the day at once", "0", 12, 50, "pelun-chday", false},
        {"normal tap mode, a long press too", "0", 27, 400, "pelun-chday", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An opened day leaves another scene and other state behind, so each case starts a new
        // app. The first round ends the app that the framework's own SetUp() started, and the
        // framework's TearDown() ends the last one.
        TearDown();
        CoreFixture::SetUp();
        start("android", 1080, 2160);
        fixture_diary();
        EXPECT_TRUE(core::db_insertpref(1, "!spb!", c.spb));
        open_calendar();
        press_day(c.day, c.ms);
        // The change to the day scene has to be over before the current scene is read; the 100 ms
        // within press() are only the beginning.
        Runtime::get().advance(600);
        EXPECT_EQ(app::director().getCurrScene(), c.scene);
        // The chosen day is set by every kind of press, including the one that shows no bar.
        EXPECT_EQ(app::state().choosedday, c.day);
        // bar() goes through the calendar, so it may be asked only if the calendar is still the
        // current scene.
        if (std::string(c.scene) == "pelun") {
            EXPECT_EQ(bar().detailBarIsOn, c.bar ? 1 : 0);
            EXPECT_EQ(bar().group() != nullptr, c.bar);
        }
    }
}

TEST_F(DetailBarTest, ShortTapsReplaceAndCloseTheBar) {
    fixture_diary();
    EXPECT_TRUE(core::db_insertpref(1, "!spb!", "1"));
    open_calendar();
    press_day(12, 50);
    // This has to stop the test on failure, since the following lines depend on a bar being there.
    ASSERT_EQ(bar().detailBarIsOn, 1);
    EXPECT_EQ(describe(bar().items()), "note=a note");
    // Another day with details replaces the bar.
    press_day(13, 50);
    // The weight was inserted before the temperature; the bar shows them in its own order.
    EXPECT_EQ(describe(bar().items()), "temp=98.60 F | weight=150.9 lb");
    // Counting the groups in the view finds an old bar that was left there. bar().group() would
    // not reveal it, as it gives one group only.
    auto groups = [&] {
        int n = 0;
        for (const ObjectPtr& o : calendar()->view()->children())
            n += o->name == "detail bar";
        return n;
    };
    EXPECT_EQ(groups(), 1);
    // A day without details closes it.
    press_day(27, 50);
    EXPECT_EQ(bar().detailBarIsOn, 0);
    EXPECT_EQ(groups(), 0);
    // A tap on the bar closes it and opens nothing.
    press_day(14, 50);
    ASSERT_EQ(bar().detailBarIsOn, 1);
    // The touch must end at the bar and not reach what lies below it, hence the checks that the
    // scene is the same and no address was opened.
    press(bar_point(), 50);
    EXPECT_EQ(bar().detailBarIsOn, 0);
    EXPECT_EQ(app::director().getCurrScene(), "pelun");
    EXPECT_TRUE(native::openedURLs().empty());
}

TEST_F(DetailBarTest, ClassicBarTakesTheLegendOffTheInfoBar) {
    fixture_diary();
    EXPECT_TRUE(core::db_insertpref(1, "!spb!", "1"));
    // This theme uses the classic look, in which the detail bar lies over the info bar.
    EXPECT_TRUE(core::db_insertpref(1, "!th!", "8"));
    open_calendar();
    press_day(12, 50);
    ASSERT_EQ(bar().detailBarIsOn, 1);
    // The info bar's own handler is off while the bar shows.
    calendar::CalendarScene* scene = calendar();
    auto info = scene->info_bar();
    EXPECT_FALSE(info->has_touch_listeners());
    // The point is taken while the bar still exists and is used again below, where the same spot
    // belongs to the info bar.
    const Point p = bar_point();
    press(p, 50);
    EXPECT_EQ(bar().detailBarIsOn, 0);
    EXPECT_TRUE(info->has_touch_listeners());
    // press() would send the release at once, but the legend has to be checked while the finger is
    // down. The release that follows keeps the touch from staying open.
    Display::touch(TouchPhase::began, p.x, p.y, 1, Runtime::get().getTimer());
    EXPECT_TRUE(scene->legend_shown());
    Display::touch(TouchPhase::ended, p.x, p.y, 1, Runtime::get().getTimer() + 10);
}

TEST_F(DetailBarTest, NewsBarFollowsItsLinkAndCloses) {
    struct Case {
        const char* link;
        const char* scene;
        const char* url;
    };
    // The prefix decides what a tap does. "browser:" opens the rest outside the app and leaves the
    // calendar in place, "pelun:" goes to the named scene if it is registered, a plain address
    // opens the app's own link page, and an empty link only closes the bar.
    const Case cases[] = {
        {"browser:https://example.org/a", "pelun", "https://example.org/a"},
        {"pelun:pelun-prefs", "pelun-prefs", ""},
        {"pelun:pelun-nosuchscene", "pelun", ""},
        {"https://example.org/page", "pelun-infobarlink", ""},
        {"", "pelun", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        TearDown();
        CoreFixture::SetUp();
        start("android", 1080, 2160);
        // The target scene has to be known to the director, otherwise the link would act like the
        // one with the unknown scene name.
        app::register_placeholders({"pelun-prefs"});
        open_calendar();
        // Text and link are put straight into the news object, without a server, and have to be
        // there before the bar is shown.
        calendar()->news()->infobarnews_text = "News of the day";
        calendar()->news()->infobarnews_link = c.link;
        bar().showDetailBar("news");
        EXPECT_EQ(bar().detailBarIsOn, 1);
        press(bar_point(), 50);
        Runtime::get().advance(600);
        EXPECT_EQ(app::director().getCurrScene(), c.scene);
        if (std::string(c.scene) == "pelun-infobarlink") {
            auto* page = dynamic_cast<community::InfoBarLinkScene*>(app::director().current_module());
            ASSERT_NE(page, nullptr);
            EXPECT_EQ(page->link(), c.link) << "the page is handed the link";
        }
        if (*c.url) {
            ASSERT_EQ(native::openedURLs().size(), 1u);
            EXPECT_EQ(native::openedURLs()[0], c.url);
        } else {
            EXPECT_TRUE(native::openedURLs().empty());
        }
        // After a change of scene there is no calendar to ask for its bar, so this is checked only
        // where the tap stayed on it.
        if (std::string(c.scene) == "pelun") {
            EXPECT_EQ(bar().detailBarIsOn, 0);
        }
        app::unregister_module("pelun-prefs");
    }
}

// A tap elsewhere on the bar just closes it, while the button also builds the calendar again,
// which the build counter shows.
TEST_F(DetailBarTest, CloseButtonRebuildsTheCalendarWithoutTheBar) {
    open_calendar();
    calendar()->news()->infobarnews_text = "A short news";
    bar().showDetailBar("news");
    // The count is taken after the bar is up, so only a build caused by the button can raise it.
    const int builds = calendar()->builds();
    ObjectPtr close;
    for (const ObjectPtr& o : bar().group()->children())
        if (o->name == "detail bar close")
            close = o;
    ASSERT_NE(close, nullptr);
    const Bounds b = close->contentBounds();
    press({(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2}, 50);
    Runtime::get().advance(600);
    // The calendar is fetched again instead of using an earlier pointer, and checked first because
    // bar() below dereferences it.
    ASSERT_NE(calendar(), nullptr);
    EXPECT_EQ(calendar()->builds(), builds + 1);
    EXPECT_EQ(bar().detailBarIsOn, 0);
    EXPECT_EQ(bar().group(), nullptr);
}

TEST_F(DetailBarTest, SurveyInvitationMarksTheDevice) {
    open_calendar();
    EXPECT_EQ(core::db_getvaluepref(0, "!mas!", "0"), "0");
    bar().showDetailBar("MAS");
    EXPECT_EQ(bar().detailBarIsOn, 1);
    // The mark is set by showing the invitation, not by tapping it. It is stored under user 0,
    // unlike the user preferences of the other tests, which go to user 1.
    EXPECT_EQ(core::db_getvaluepref(0, "!mas!", "0"), "1");
    bool text = false;
    for (const ObjectPtr& o : bar().group()->children())
        if (auto t = std::dynamic_pointer_cast<TextObject>(o))
            text = text || t->text().starts_with("If you would like to take part in a survey");
    EXPECT_TRUE(text);
    // Without a survey address the tap only closes the bar.
    press(bar_point(), 50);
    Runtime::get().advance(100);
    EXPECT_EQ(bar().detailBarIsOn, 0);
    EXPECT_TRUE(native::openedURLs().empty());
}

TEST_F(DetailBarTest, NewsTextFitsTheBar) {
    open_calendar();
    // A single word of 2000 letters offers no place to wrap between words. By length alone it
    // would get size 24, the smallest step, so the bar has to shrink it further to stay within the
    // height of 109; the strict comparison below proves that it did.
    calendar()->news()->infobarnews_text = std::string(2000, 'w') + " words";
    bar().showDetailBar("news");
    TextPtr text;
    for (const ObjectPtr& o : bar().group()->children())
        if (o->name == "detail news text")
            text = std::dynamic_pointer_cast<TextObject>(o);
    ASSERT_NE(text, nullptr);
    EXPECT_LE(text->height(), 109);
    EXPECT_LT(text->size(), 24 * calendar()->font_resize());
}

// The news can arrive while the calendar still slides in from either side:
// the text then wraps between the bar's left margin and its close button as
// it does at rest, and lies inside the bar once the slide is over.
TEST_F(DetailBarTest, NewsArrivingDuringTheSlideWrapsInsideTheBar) {
    for (const app::SceneEffect effect : {app::SceneEffect::moveFromRight, app::SceneEffect::moveFromLeft}) {
        SCOPED_TRACE(std::string(app::scene_effect_name(effect)));
        TearDown();
        CoreFixture::SetUp();
        start("android", 1080, 2160);
        app::director().changeFxTime(400);
        app::SceneChange change;
        change.scene = "pelun";
        change.effect = effect;
        // The scene is changed directly, because the test needs to stop in the middle of the
        // slide: 150 of 400 ms have passed when the news arrives.
        app::director().changeScene(change);
        Runtime::get().advance(150);
        ASSERT_NE(calendar(), nullptr);
        // This guards the test itself. If the view were already at rest, the checks below would
        // pass without testing the slide. The absolute value covers both directions.
        ASSERT_GT(std::abs(calendar()->view()->localToContent(0, 0).x), 50) << "the calendar is not sliding";
        calendar()->news()->infobarnews_text =
            "Our new reminders are here: open the settings to choose the days and the hours that suit you";
        bar().showDetailBar("news");
        TextPtr text;
        ObjectPtr close;
        for (const ObjectPtr& o : bar().group()->children()) {
            if (o->name == "detail news text")
                text = std::dynamic_pointer_cast<TextObject>(o);
            if (o->name == "detail bar close")
                close = o;
        }
        ASSERT_NE(text, nullptr);
        ASSERT_NE(close, nullptr);
        // The remaining 250 ms of the slide are over after this, so the bounds are measured at
        // rest although the text was laid out while moving.
        Runtime::get().advance(600);
        const Bounds t = text->contentBounds(), c = close->contentBounds();
        EXPECT_LE(t.xMax, c.xMin + 1);
        EXPECT_GE(t.xMin, Display::metrics().screenOriginX);
        // More than one line: the text wrapped rather than ran on.
        EXPECT_GT(text->height(), 1.8 * text->size());
    }
}

TEST_F(DetailBarTest, NewsFromTheServerShowsInTheBar) {
    const std::string picture = std::string(PELUN_RESOURCE_DIR) + "/graphics/theme0/closebtn.png";
    // The body is a function because the server's address is known only once the server runs,
    // inside the loop.
    struct Case {
        const char* name;
        std::function<std::string(const std::string& base)> body;
        const char* text; // the news text shown, "" for none
        bool image;       // the news image shown
        bool close;       // the close button shown
    };
    // A reply consists of fields closed by stars: a number, then the text or "image:" with an
    // address, then an optional link. If the image cannot be loaded, the bar still comes up in
    // news mode but without image and close button.
    const Case cases[] = {
        {"a text news", [](const std::string&) { return "31*Our news*https://example.org/n*"; }, "Our news",
         false, true},
        {"an image news", [](const std::string& base) { return "32*image:" + base + "/news.png*"; }, "", true,
         true},
        {"an image that is not there",
         [](const std::string& base) { return "33*image:" + base + "/gone.png*"; }, "", false, false},
        {"an image on a closed port", [](const std::string&) { return "34*image:http://127.0.0.1:9/x.png*"; },
         "", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        CoreFixture::SetUp();
        start("android", 1080, 2160);
        testsupport::FakeServer server;
        network::set_server_base_url(server.base_url());
        testsupport::FakeResponse news;
        news.body = c.body(server.base_url());
        // The routes have to stand before the calendar opens, because opening it is what sends the
        // request.
        server.route("GET", community::news::k_news_path, news);
        testsupport::FakeResponse image;
        image.file = picture;
        server.route("GET", "/news.png", image);
        EXPECT_TRUE(core::db_insertpref(0, "!fs!", "0"));
        core::globals().lastinfobarnewsrequest = 0;
        open_calendar();
        // The replies come over a real local connection, which the virtual clock does not drive.
        // So the loop first runs until no request is open, and only then is the clock moved on.
        ASSERT_TRUE(testsupport::run_loop_until([] { return network::in_flight() == 0; }));
        Runtime::get().advance(600);
        ASSERT_EQ(bar().detailBarIsOn, 1);
        EXPECT_EQ(bar().mode(), "news");
        std::string text;
        bool has_image = false, has_close = false;
        for (const ObjectPtr& o : bar().group()->children()) {
            if (o->name == "detail news text")
                text = std::dynamic_pointer_cast<TextObject>(o)->text();
            // An image object that is there but not fully opaque does not count as shown, so a
            // hidden or half-faded one gives false.
            has_image = has_image || (o->name == "detail news image" && o->alpha == 1);
            has_close = has_close || o->name == "detail bar close";
        }
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(has_image, c.image);
        EXPECT_EQ(has_close, c.close);
    }
}

TEST_F(DetailBarTest, ScreenshotsOfTheDayBar) {
    struct Look {
        const char* profile;
        int w, h;
        const char* theme;
        const char* file;
    };
    const Look looks[] = {{"android", 1080, 2160, "50", "detailbar-phone-theme50.png"},
                          {"android", 1080, 2160, "8", "detailbar-phone-theme8.png"},
                          {"ipad", 1536, 2048, "50", "detailbar-tablet-theme50.png"},
                          {"ipad", 1536, 2048, "19", "detailbar-tablet-theme19.png"}};
    for (const Look& l : looks) {
        SCOPED_TRACE(l.file);
        TearDown();
        CoreFixture::SetUp();
        start(l.profile, l.w, l.h);
        fixture_diary();
        full_day("2026-01-16");
        EXPECT_TRUE(core::db_insertpref(1, "!nro!", "1"));
        // The ring starts on the very day shown, which makes it a "Ring in" day and adds one item.
        EXPECT_TRUE(core::db_insertpref(1, "!nrd!", "2026-01-16"));
        EXPECT_TRUE(core::db_insertpref(1, "!spb!", "1"));
        EXPECT_TRUE(core::db_insertpref(1, "!th!", l.theme));
        open_calendar();
        press_day(16, 50);
        ASSERT_EQ(bar().detailBarIsOn, 1);
        // Eleven items come from full_day(), one from the ring and one from the fertile day, three
        // days before ovulation. The list of items is printed if the number is wrong.
        EXPECT_EQ(bar().items().size(), 13u) << describe(bar().items());
        Pixmap shot = render_screen();
        // The picture is only written and not compared with a stored one, so the test fails if
        // writing fails but not if the look changes.
        EXPECT_TRUE(write_image(shot, (out_dir() / l.file).string(), ImageFormat::png));
    }
}

TEST_F(DetailBarTest, ScreenshotsOfTheNewsAndSurveyBars) {
    struct Look {
        const char* theme;
        const char* mode;
        const char* file;
    };
    const Look looks[] = {{"50", "news", "detailbar-news-theme50.png"},
                          {"8", "news", "detailbar-news-theme8.png"},
                          {"50", "MAS", "detailbar-survey-theme50.png"},
                          {"8", "MAS", "detailbar-survey-theme8.png"}};
    for (const Look& l : looks) {
        SCOPED_TRACE(l.file);
        TearDown();
        CoreFixture::SetUp();
        start("android", 1080, 2160);
        EXPECT_TRUE(core::db_insertpref(1, "!th!", l.theme));
        open_calendar();
        // The news text is set in the survey cases too, where the bar brings its own text.
        calendar()->news()->infobarnews_text =
            "Our new reminder for the contraceptive ring is here: set it up in the reminder settings.";
        bar().showDetailBar(l.mode);
        Pixmap shot = render_screen();
        EXPECT_TRUE(write_image(shot, (out_dir() / l.file).string(), ImageFormat::png));
    }
}
