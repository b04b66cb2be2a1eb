/*
 * The month calendar, run headless in this process on a virtual clock with
 * a real diary: the cells of a month page, the status lines of the info
 * bar, the page touch (drags, flicks, taps, the long press in short-press
 * mode), the scene's keys and system events, and screenshots of both looks
 * on a phone and a tablet. The day screen is not part of this program, so a
 * tap on a day ends in the scene manager's alert that names it.
 */
#include "ads/ads.h"
#include "ads/globals.h"
#include "ads/popups.h"
#include "app/app.h"
#include "app/config.h"
#include "app/director.h"
#include "app/services.h"
#include "app/state.h"
#include "calendar/pelun.h"
#include "core/cycle.h"
#include "core/dates.h"
#include "core/db.h"
#include "core/prefs.h"
#include "core/state.h"
#include "core/text.h"
#include "core/theme.h"
#include "l10n/languages.h"
#include "l10n/optionlists.h"
#include "platform/backends/driver.h"
#include "platform/device/profile.h"
#include "platform/display/display.h"
#include "platform/native/native.h"
#include "platform/net/http.h"
#include "platform/render/render.h"
#include "platform/runtime/runtime.h"
#include "support/core_fixture.h"
#include "ui/tableview.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using namespace platform;

namespace {

constexpr double k_start = 1768467600; // 2026-01-15 10:00 in Berlin

class CalendarTest : public testsupport::CoreFixture {
  protected:
    void SetUp() override {
        CoreFixture::SetUp();
        start("android", 1080, 2160);
    }
    void start(const std::string& profile, int w, int h) {
        testsupport::use_virtual_clock(k_start);
        set_device(*find_profile(profile));
        Display::reset();
        Display::configure(w, h, 0);
        Runtime::get().reset(std::make_unique<VirtualClock>(k_start));
        ui::tableView::reset_module();
        install_render_services();
        native::reset();
        native::install();
        network::set_server_base_url("http://127.0.0.1:9");
        app::reset_state();
        app::install();
        open_database();
        l10n::clear_language_texts();
        l10n::option_lists() = l10n::OptionLists{};
        set_interface_language("en-US");
        l10n::setlg_en();
        core::prefs().tdyear = 2026;
        core::prefs().tdmonth = 1;
        core::prefs().tdday = 15;
        app::state().showyear = 2026;
        app::state().showmonth = 1;
        app::state().androidbackbutton = profile == "android" ? 1 : 0;
        app::load_director();
    }
    void TearDown() override {
        app::unload_director();
        native::reset();
        Display::reset();
        Runtime::get().reset(std::make_unique<VirtualClock>(0));
        ui::tableView::reset_module();
        set_interface_language("");
        l10n::clear_language_texts();
        l10n::option_lists() = l10n::OptionLists{};
        CoreFixture::TearDown();
    }

    void set_theme(const std::string& id) { core::db_insertpref(1, "!th!", id); }

    void open_calendar() {
        app::director().changeScene("pelun");
        Runtime::get().advance(600);
        ASSERT_NE(calendar(), nullptr);
    }
    calendar::CalendarScene* calendar() {
        return dynamic_cast<calendar::CalendarScene*>(app::director().module("pelun"));
    }

    // The content point of a cell of the page in view.
    Point cell_point(int cday) {
        GroupPtr cell = calendar()->cell_object(calendar()->currentValue(), cday);
        const Bounds b = cell->contentBounds();
        return {(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2};
    }

    int run(const std::string& script, const std::string& name) {
        std::istringstream in(script);
        std::vector<ScriptCommand> commands;
        std::string error;
        if (!parse_script(in, name, commands, error)) {
            ADD_FAILURE() << error;
            return -1;
        }
        return run_script(commands, name);
    }

    static std::string read_script(const std::string& name) {
        std::ifstream file(std::string(PELUN_SOURCE_DIR) + "/tests/calendar/" + name);
        std::stringstream s;
        s << file.rdbuf();
        return s.str();
    }

    static fs::path out_dir() {
        fs::path dir = fs::current_path() / "calendar-screens";
        fs::create_directories(dir);
        return dir;
    }

    // A diary: a period from 5 to 9 January 2026 and some day entries.
    void fixture_diary() {
        core::db_insert("2026-01-05", "!sp!", "1");
        core::db_insert("2026-01-09", "!ep!", "1");
        core::db_insert("2026-01-06", "!bf!", "50");
        core::db_insert("2026-01-10", "!tp!", "1");
        core::db_insert("2026-01-12", "!no!", "a note");
        core::db_insert_multisex("2026-01-12", "", "1", "0", "0", "0");
        core::db_insert("2026-01-13", "!we!", "150.9");
        core::db_insert("2026-01-13", "!ba!", "98.60");
        core::db_insert("2026-01-14", "!mo!", "68");
        core::db_insert("2026-01-14", "!cm!", "3");
    }
};

const calendar::CellInfo& cell_of_day(const std::vector<calendar::CellInfo>& cells, int day) {
    for (const auto& c : cells)
        if (c.rday == day)
            return c;
    static calendar::CellInfo none;
    return none;
}

std::string mark_kinds(const calendar::CellInfo& c) {
    std::string out;
    for (const auto& m : c.marks)
        out += (out.empty() ? "" : ",") + m.kind;
    return out;
}

} // namespace

TEST_F(CalendarTest, CellsOfAMonthCarryTheirClassesAndMarks) {
    fixture_diary();
    set_theme("50");
    open_calendar();
    const auto* cells = calendar()->cells_of(2);
    ASSERT_NE(cells, nullptr);
    ASSERT_EQ(cells->size(), 42u);
    // January 2026 starts on a Thursday; the week starts on Monday: three blanks.
    for (int n = 1; n <= 3; ++n)
        EXPECT_EQ((*cells)[n - 1].rday, 0) << n;
    EXPECT_EQ((*cells)[3].rday, 1);
    EXPECT_EQ((*cells)[33].rday, 31);
    for (int n = 35; n <= 42; ++n)
        EXPECT_EQ((*cells)[n - 1].rday, 0) << n;

    struct Case {
        int day;
        bool start, in_period, end, today;
        const char* drawn;
        const char* marks;
        bool flow;
    };
    const Case cases[] = {
        {4, false, false, false, false, "", "", false},
        {5, true, false, false, false, "", "", false},
        {6, false, true, false, false, "", "", true},
        {9, false, false, true, false, "", "", false},
        {10, false, false, false, false, "", "pill", false},
        {12, false, false, false, false, "", "heart,note", false},
        {13, false, false, false, false, "", "weight,temp", false},
        {14, false, false, false, false, "pfe", "mucus,mood", false},
        {15, false, false, false, true, "pfe", "", false},
        {19, false, false, false, false, "pov", "", false},
        {20, false, false, false, false, "", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.day);
        const auto& cell = cell_of_day(*cells, c.day);
        EXPECT_EQ(cell.real_start, c.start);
        EXPECT_EQ(cell.in_period, c.in_period);
        EXPECT_EQ(cell.period_end, c.end);
        EXPECT_EQ(cell.today, c.today);
        EXPECT_EQ(cell.drawn_class, c.drawn);
        EXPECT_EQ(mark_kinds(cell), c.marks);
        EXPECT_EQ(cell.flow.has_value(), c.flow);
    }
    // The next period is predicted from 2 February on (28 days after the start).
    const auto* february = calendar()->cells_of(3);
    ASSERT_NE(february, nullptr);
    EXPECT_EQ(cell_of_day(*february, 2).drawn_class, "ppe");
    EXPECT_EQ(cell_of_day(*february, 3).drawn_class, "ppr");
    EXPECT_EQ(cell_of_day(*february, 10).drawn_class, "");
    // With showoldpredicts "0" nothing is predicted before the latest start.
    const auto* november = calendar()->cells_of(0);
    for (const auto& c : *november)
        EXPECT_EQ(c.drawn_class, "") << c.rday;
    // The texts of the weight and temperature in theme 50 (pounds, Fahrenheit).
    const auto& d13 = cell_of_day(*cells, 13);
    ASSERT_EQ(d13.marks.size(), 2u);
    EXPECT_EQ(d13.marks[0].text, "150.9 lb");
    EXPECT_EQ(d13.marks[1].text, "98.6°");
    EXPECT_EQ(cell_of_day(*cells, 14).marks[0].text, "C");
    EXPECT_EQ(cell_of_day(*cells, 14).marks[1].image, "mood_red.png");
    EXPECT_EQ(cell_of_day(*cells, 12).marks[0].image, "action_heart_prot.png");
}

TEST_F(CalendarTest, WeightAndTemperatureTexts) {
    struct Case {
        const char* stored;
        const char* unit;
        const char* text;
    };
    const Case weights[] = {
        {"150.9", "2", "10 st 10 lb"}, {"150.9", "1", "68.4 kg"}, {"150.9", "0", "150.9 lb"}};
    for (const Case& c : weights) {
        SCOPED_TRACE(c.unit);
        EXPECT_EQ(calendar::weight_text(c.stored, c.unit), c.text);
    }
    EXPECT_EQ(calendar::temperature_text("98.60", "1", false), "37.00 c");
    EXPECT_EQ(calendar::temperature_text("98.60", "1", true), "37.00°");
    EXPECT_EQ(calendar::temperature_text("98.60", "0", false), "98.60 F");
    EXPECT_EQ(calendar::temperature_text("98.60", "0", true), "98.6°");
}

TEST_F(CalendarTest, InfoBarLinesFollowTheDaysSinceTheLastStart) {
    struct Case {
        int days_before;
        const char* a;
        int a_value;
        const char* b;
        int b_value;
        int cycle_day;
    };
    const Case cases[] = {
        {10, "lg_tillperiod", 18, "lg_daysuntilov", 4, 11},
        {27, "lg_tmperiod", 1, "lg_daysuntilov", 15, 28},
        {28, "lg_tdperiod", 0, "lg_daysuntilov", 14, 29},
        {34, "lg_peoverdue", -6, "lg_daysuntilov", 8, 35},
        {35, "lg_peoverduepr", -7, "lg_daysuntilov", 7, 36},
        {14, "lg_tillperiod", 14, "lg_tdovulation", 0, 15},
        {13, "lg_tillperiod", 15, "lg_tmovulation", 1, 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.days_before);
        core::cleandb();
        const std::string start = core::add_days("2026-01-15", -c.days_before);
        core::db_insert(start, "!sp!", "1");
        core::loadbasicprefs();
        const auto s = calendar::status_lines("2026-01-15", core::db_getlastperiod("", 1));
        ASSERT_EQ(s.kind, calendar::StatusLines::Kind::cycle);
        ASSERT_EQ(s.lines.size(), 3u);
        EXPECT_EQ(s.lines[0].key, c.a);
        EXPECT_EQ(s.lines[0].value, c.a_value);
        EXPECT_EQ(s.lines[1].key, c.b);
        EXPECT_EQ(s.lines[1].value, c.b_value);
        EXPECT_EQ(s.lines[2].key, "lg_tdincycle");
        EXPECT_EQ(s.lines[2].value, c.cycle_day);
    }
    // The wordings with their numbers.
    core::cleandb();
    core::db_insert("2026-01-05", "!sp!", "1");
    auto s = calendar::status_lines("2026-01-15", core::db_getlastperiod("", 1));
    EXPECT_EQ(s.lines[0].text, "- 18 days until next period");
    EXPECT_EQ(s.lines[1].text, "- 4 days until next ovulation");
    EXPECT_EQ(s.lines[2].text, "- Today is day 11 in this cycle");
    core::cleandb();
    core::db_insert("2025-12-10", "!sp!", "1");
    s = calendar::status_lines("2026-01-15", core::db_getlastperiod("", 1));
    EXPECT_EQ(s.lines[0].text, "- Period overdue by 8 days  (!)");
    // Hidden lines stay away; only the cycle day is left.
    core::prefs().hideperiod = "1";
    core::prefs().hideovulation = "x";
    s = calendar::status_lines("2026-01-15", core::db_getlastperiod("", 1));
    ASSERT_EQ(s.lines.size(), 1u);
    EXPECT_EQ(s.lines[0].line, 'C');
}

TEST_F(CalendarTest, InfoBarForPregnancyAndWithoutAStart) {
    auto s = calendar::status_lines("2026-01-15", "");
    EXPECT_EQ(s.kind, calendar::StatusLines::Kind::no_start);
    ASSERT_EQ(s.lines.size(), 1u);
    EXPECT_EQ(s.lines[0].key, "lg_wtxtpestart");

    core::db_insert("2025-11-01", "!sp!", "1");
    core::db_insert(core::add_days("2026-01-15", -44), "!pr!", "1");
    s = calendar::status_lines("2026-01-15", core::db_getlastperiod("", 1));
    ASSERT_EQ(s.kind, calendar::StatusLines::Kind::pregnant);
    ASSERT_EQ(s.lines.size(), 2u);
    EXPECT_EQ(s.lines[0].key, "lg_tddayweekpreg");
    EXPECT_EQ(s.lines[0].text, core::lgformat(l10n::lg("lg_tddayweekpreg"), 45, 6, 2));
    EXPECT_EQ(s.lines[1].key, "lg_preduedate");
    EXPECT_EQ(s.dueDateKey, core::add_days(core::add_days("2026-01-15", -44), 280));
}

// The first visible object of that name in the tree, or nothing.
ObjectPtr find_named(const DisplayObject& object, const std::string& name) {
    if (!object.isVisible)
        return nullptr;
    if (object.name == name)
        return std::const_pointer_cast<DisplayObject>(object.shared_from_this());
    if (object.kind() == DisplayObject::Kind::Group)
        for (const auto& child : static_cast<const Group&>(object).children())
            if (child)
                if (ObjectPtr found = find_named(*child, name))
                    return found;
    return nullptr;
}

// The pregnancy line wraps onto two lines on a phone; it must grow down,
// below the first line of the bar (the date in theme 50, the user name in
// the classic look), and the due date follows below it.
TEST_F(CalendarTest, WrappedPregnancyLineStaysBelowTheBarsFirstLine) {
    core::db_insert(core::add_days("2026-01-15", -44), "!pr!", "1");
    for (const auto& [theme, first] : {std::pair{"50", "date header"}, std::pair{"19", "user name"}}) {
        SCOPED_TRACE(theme);
        set_theme(theme);
        open_calendar();
        ObjectPtr header = find_named(Display::stage(), first);
        ObjectPtr preg = find_named(Display::stage(), "status lg_tddayweekpreg");
        ObjectPtr due = find_named(Display::stage(), "status lg_preduedate");
        ASSERT_TRUE(header && preg && due);
        const Bounds h = header->contentBounds(), b = preg->contentBounds();
        const bool side_by_side = b.xMin >= h.xMax || b.xMax <= h.xMin;
        // Text boxes carry the line spacing, so the boxes may touch a little.
        EXPECT_TRUE(side_by_side || b.yMin >= h.yMin + 0.6 * (h.yMax - h.yMin)) << b.yMin << " " << h.yMin;
        ASSERT_TRUE(write_image(render_screen(),
                                (out_dir() / ("pregnant-" + std::string(theme) + ".png")).string(),
                                ImageFormat::png));
        EXPECT_GE(due->contentBounds().yMin, preg->contentBounds().yMax);
        EXPECT_LE(due->contentBounds().yMax,
                  Display::metrics().screenOriginY + Display::metrics().viewableContentHeight);
    }
}

// The info bar and the weekday labels under theme 50 on a device in another
// language: long weekday names, deep line boxes of other scripts and the
// date header above the bar's lines must not run into each other.
namespace {

struct LanguageLayoutCase {
    const char* tag;
    int number;
    bool period;
};

void PrintTo(const LanguageLayoutCase& c, std::ostream* os) {
    *os << c.tag << (c.period ? " with a period start" : " without a start");
}

class CalendarLanguageLayoutTest : public CalendarTest,
                                   public ::testing::WithParamInterface<LanguageLayoutCase> {};

void collect_named(const Group& group, const std::string& name, std::vector<ObjectPtr>& out) {
    for (const ObjectPtr& child : group.children()) {
        if (child->name == name)
            out.push_back(child);
        if (auto* g = dynamic_cast<const Group*>(child.get()))
            collect_named(*g, name, out);
    }
}

std::vector<ObjectPtr> named(const std::string& name) {
    std::vector<ObjectPtr> out;
    collect_named(Display::stage(), name, out);
    return out;
}

} // namespace

TEST_P(CalendarLanguageLayoutTest, LabelsAndInfoBarLinesKeepTheirRoom) {
    const LanguageLayoutCase& c = GetParam();
    set_theme("50");
    if (c.period)
        core::db_insert("2026-01-06", "!sp!", "1");
    set_interface_language(c.tag);
    l10n::setlocallanguage();
    ASSERT_EQ(l10n::actlanguage_number(), c.number);
    // The first-start defaults delete the stored choice; the calendar keeps
    // the language in force all the same.
    core::db_deletepref(1, "!la!");
    open_calendar();
    EXPECT_EQ(l10n::actlanguage_number(), c.number);

    const auto weekdays = named("weekday");
    ASSERT_EQ(weekdays.size() % 7, 0u);
    ASSERT_FALSE(weekdays.empty());
    for (std::size_t i = 0; i < weekdays.size(); ++i) {
        SCOPED_TRACE("weekday " + std::to_string(i));
        const Bounds b = weekdays[i]->contentBounds();
        EXPECT_LE(b.xMax - b.xMin, 100.5);
        if (i % 7 != 6) {
            EXPECT_LT(b.xMax, weekdays[i + 1]->contentBounds().xMin);
        }
    }

    const auto header = named("date header");
    ASSERT_EQ(header.size(), 1u);
    const double header_bottom = header[0]->contentBounds().yMax;
    const auto bar = named("info bar");
    ASSERT_EQ(bar.size(), 1u);
    const double bar_bottom = bar[0]->contentBounds().yMax;
    const char* first = c.period ? "status lg_tillperiod" : "status lg_wtxtpestart";
    const auto line = named(first);
    ASSERT_EQ(line.size(), 1u);
    const Bounds b = line[0]->contentBounds();
    EXPECT_GE(b.yMin, header_bottom);
    EXPECT_LE(b.yMax, bar_bottom + 0.5);
}

INSTANTIATE_TEST_SUITE_P(
    Languages, CalendarLanguageLayoutTest,
    ::testing::Values(LanguageLayoutCase{"de-DE", 2, false}, LanguageLayoutCase{"de-DE", 2, true},
                      LanguageLayoutCase{"ar", 3, false}, LanguageLayoutCase{"ar", 3, true},
                      LanguageLayoutCase{"zh-Hans", 13, true}, LanguageLayoutCase{"ja", 28, false},
                      LanguageLayoutCase{"th", 30, false}, LanguageLayoutCase{"th", 30, true}));

TEST_F(CalendarTest, OrdinalSuffixes) {
    const std::pair<int, const char*> cases[] = {{1, "st"},  {2, "nd"},  {3, "rd"},  {4, "th"},  {11, "th"},
                                                 {12, "th"}, {13, "th"}, {21, "st"}, {22, "nd"}, {31, "st"}};
    for (auto [day, suffix] : cases) {
        SCOPED_TRACE(day);
        EXPECT_EQ(calendar::ordinal_suffix(day), suffix);
    }
}

TEST_F(CalendarTest, FlicksAndDragsTurnTheMonthAndAddPages) {
    fixture_diary();
    open_calendar();
    auto* cal = calendar();
    EXPECT_EQ(app::director().getCurrScene(), "pelun");
    const Point p = cell_point(20);
    // A quick swipe to the left: next month.
    Display::touch(TouchPhase::began, p.x, p.y, 1, Runtime::get().getTimer());
    Display::touch(TouchPhase::moved, p.x - 40, p.y, 1, Runtime::get().getTimer() + 16);
    Display::touch(TouchPhase::moved, p.x - 80, p.y, 1, Runtime::get().getTimer() + 32);
    Display::touch(TouchPhase::ended, p.x - 80, p.y, 1, Runtime::get().getTimer() + 48);
    EXPECT_EQ(app::state().showmonth, 2);
    EXPECT_EQ(cal->currentValue(), 3);
    EXPECT_EQ(cal->maxValue(), 5);
    EXPECT_TRUE(cal->monthPages().at(5).drawn);
    EXPECT_EQ(cal->monthPages().at(5).month, 4);
    Runtime::get().advance(3000);
    EXPECT_NEAR(cal->strip()->x, -768, 1);
    EXPECT_EQ(app::director().getCurrScene(), "pelun");

    // A slow drag of more than half a screen back: previous month.
    const double t = Runtime::get().getTimer();
    Display::touch(TouchPhase::began, 100, p.y, 2, t);
    for (int i = 1; i <= 40; ++i) {
        Display::touch(TouchPhase::moved, 100 + i * 10, p.y, 2, t + i * 100);
        Runtime::get().advance(100);
    }
    Display::touch(TouchPhase::ended, 500, p.y, 2, Runtime::get().getTimer());
    EXPECT_EQ(app::state().showmonth, 1);
    EXPECT_EQ(cal->currentValue(), 2);
    Runtime::get().advance(2000);
    EXPECT_EQ(app::director().getCurrScene(), "pelun");

    // Back over the turn of the year.
    cal->changeMonth(-1);
    cal->changeMonth(-1);
    EXPECT_EQ(app::state().showmonth, 11);
    EXPECT_EQ(app::state().showyear, 2025);
    EXPECT_EQ(cal->minValue(), -2);
    EXPECT_EQ(cal->monthPages().at(-1).month, 10);
    EXPECT_EQ(cal->monthPages().at(-2).month, 9);
    EXPECT_EQ(cal->monthPages().at(-2).year, 2025);
}

TEST_F(CalendarTest, TapsOnDaysAndBlankCells) {
    open_calendar();
    // A blank cell: nothing happens.
    Point p = cell_point(1);
    const double t = Runtime::get().getTimer();
    Display::touch(TouchPhase::began, p.x, p.y, 1, t);
    Display::touch(TouchPhase::ended, p.x, p.y, 1, t + 50);
    Runtime::get().advance(500);
    EXPECT_EQ(app::director().getCurrScene(), "pelun");
    EXPECT_TRUE(native::alerts().empty());

    // Short-press mode: a short press stays, a long one leaves for the day screen.
    core::prefs().shortpressButton = "1";
    p = cell_point(20);
    Display::touch(TouchPhase::began, p.x, p.y, 1, Runtime::get().getTimer());
    Display::touch(TouchPhase::ended, p.x, p.y, 1, Runtime::get().getTimer() + 200);
    Runtime::get().advance(500);
    EXPECT_EQ(app::director().getCurrScene(), "pelun");
    EXPECT_TRUE(native::alerts().empty());
    EXPECT_EQ(app::state().choosedday, 17);

    Display::touch(TouchPhase::began, p.x, p.y, 1, Runtime::get().getTimer());
    Display::touch(TouchPhase::ended, p.x, p.y, 1, Runtime::get().getTimer() + 201);
    Runtime::get().advance(500);
    EXPECT_EQ(app::state().choosedday, 17);
    EXPECT_EQ(app::director().getCurrScene(), "pelun-chday");
}

TEST_F(CalendarTest, DriverScriptFlicksAndTapsADay) {
    fixture_diary();
    open_calendar();
    ASSERT_EQ(run(read_script("month_flicks.pls"), "month_flicks.pls"), 0);
    EXPECT_EQ(app::state().choosedday, 20);
    EXPECT_EQ(app::state().showmonth, 2);
}

TEST_F(CalendarTest, LegendShowsWhileTheBarIsTouched) {
    open_calendar();
    auto bar = calendar()->info_bar();
    const Bounds b = bar->contentBounds();
    const double x = (b.xMin + b.xMax) / 2 + 200, y = (b.yMin + b.yMax) / 2;
    Display::touch(TouchPhase::began, x, y, 1, Runtime::get().getTimer());
    EXPECT_TRUE(calendar()->legend_shown());
    Display::touch(TouchPhase::ended, x, y, 1, Runtime::get().getTimer() + 300);
    // A second touch within 200 ms is ignored.
    Display::touch(TouchPhase::began, x, y, 2, Runtime::get().getTimer() + 320);
    Display::touch(TouchPhase::ended, x, y, 2, Runtime::get().getTimer() + 340);
    Runtime::get().advance(300);
    EXPECT_FALSE(calendar()->legend_shown());
    Display::touch(TouchPhase::began, x, y, 3, Runtime::get().getTimer());
    EXPECT_TRUE(calendar()->legend_shown());
    Display::touch(TouchPhase::ended, x, y, 3, Runtime::get().getTimer() + 10);
}

TEST_F(CalendarTest, BackKeyAsksAndALateAnswerFindsNoCalendar) {
    core::db_insertpref(1, "!aea!", "1");
    open_calendar();
    Event key{"key", Json{{"phase", "up"}, {"keyName", "back"}}};
    Runtime::get().dispatch(key);
    ASSERT_EQ(native::alerts().size(), 1u);
    // The calendar is left before the alert is answered: the answer must
    // not reach the scene that is gone.
    app::register_placeholders({"pelun-prefs"});
    calendar()->removeall();
    app::director().changeScene("pelun-prefs");
    Runtime::get().advance(600);
    ASSERT_EQ(app::director().getCurrScene(), "pelun-prefs");
    EXPECT_EQ(calendar(), nullptr);
    EXPECT_TRUE(native::answerAlert(2));
    Runtime::get().advance(100);
    EXPECT_FALSE(Runtime::get().exit_requested());
    app::unregister_module("pelun-prefs");
}

TEST_F(CalendarTest, BackKeyQuestionLeavesOnlyOnTheSecondButton) {
    core::db_insertpref(1, "!aea!", "1");
    open_calendar();
    Event key{"key", Json{{"phase", "up"}, {"keyName", "back"}}};
    Runtime::get().dispatch(key);
    EXPECT_TRUE(native::answerAlert(1));
    EXPECT_FALSE(Runtime::get().exit_requested());
    Runtime::get().dispatch(key);
    EXPECT_TRUE(native::answerAlert(2));
    EXPECT_TRUE(Runtime::get().exit_requested());
}

TEST_F(CalendarTest, BackKeyWithoutQuestionLeavesTheApp) {
    open_calendar();
    Event key{"key", Json{{"phase", "up"}, {"keyName", "back"}}};
    Runtime::get().dispatch(key);
    EXPECT_TRUE(Runtime::get().exit_requested());
}

TEST_F(CalendarTest, ResizeRebuildsTheSameMonth) {
    open_calendar();
    calendar()->changeMonth(+1);
    const int builds = calendar()->builds();
    Runtime::get().dispatch(Event{"resize", Json::object()});
    Runtime::get().advance(700);
    ASSERT_NE(calendar(), nullptr);
    EXPECT_EQ(calendar()->builds(), builds + 1);
    EXPECT_EQ(calendar()->monthPages().at(2).month, 2);
}

TEST_F(CalendarTest, ScreenshotsOfBothLooksOnPhoneAndTablet) {
    struct Look {
        const char* profile;
        int w, h;
        const char* theme;
        const char* file;
    };
    const Look looks[] = {{"android", 1080, 2160, "50", "phone-theme50.png"},
                          {"android", 1080, 2160, "2", "phone-theme2.png"},
                          {"ipad", 1536, 2048, "50", "tablet-theme50.png"},
                          {"ipad", 1536, 2048, "19", "tablet-theme19.png"}};
    for (const Look& l : looks) {
        SCOPED_TRACE(l.file);
        TearDown();
        CoreFixture::SetUp();
        start(l.profile, l.w, l.h);
        fixture_diary();
        set_theme(l.theme);
        open_calendar();
        Pixmap shot = render_screen();
        EXPECT_TRUE(write_image(shot, (out_dir() / l.file).string(), ImageFormat::png));
    }
}

TEST_F(CalendarTest, ThemeScreenshotShowsTheThemeWithoutTheDiary) {
    fixture_diary();
    core::db_insert("2026-01-05", "!sp!", "1");
    app::state().dothemescreenshot = "1";
    open_calendar();
    const auto* cells = calendar()->cells_of(2);
    ASSERT_NE(cells, nullptr);
    for (const auto& c : *cells) {
        SCOPED_TRACE(c.cday);
        EXPECT_FALSE(c.real_start || c.in_period || c.period_end);
        EXPECT_EQ(c.drawn_class, "");
        EXPECT_TRUE(c.marks.empty());
        EXPECT_FALSE(c.flow.has_value());
    }
    EXPECT_EQ(cell_of_day(*cells, 15).today, true);
    EXPECT_TRUE(calendar()->status().lines.empty());
    Runtime::get().advance(300);
    EXPECT_EQ(app::state().dothemescreenshot, "2");
    EXPECT_TRUE(fs::exists(fs::path(documents()) / "Images" / "screenshot.jpg"));
    // The themes screen is not part of this program: the manager's alert names it.
    ASSERT_FALSE(native::alerts().empty());
    EXPECT_NE(native::alerts().front().message.find("pelun-themes"), std::string::npos);
}

TEST_F(CalendarTest, SuspendAndResume) {
    int exit_work = 0;
    app::services().dowhenappexit = [&] { ++exit_work; };
    bool lock = false;
    app::services().shouldShowPasswordScreen = [&](const std::string&) { return lock; };
    open_calendar();
    auto system = [](const char* type) { Runtime::get().dispatch(Event{"system", Json{{"type", type}}}); };

    system("applicationSuspend");
    EXPECT_EQ(exit_work, 1);
    // An interstitial in front: no exit work, and its resume only clears the flag.
    app::state().inmobisuspend = 1;
    system("applicationSuspend");
    EXPECT_EQ(exit_work, 1);
    lock = true;
    system("applicationResume");
    EXPECT_EQ(app::state().inmobisuspend, 0);
    Runtime::get().advance(300);
    EXPECT_EQ(app::director().getCurrScene(), "pelun");
    EXPECT_TRUE(native::alerts().empty());

    // A resume under the passcode rule leaves for the lock screen.
    system("applicationResume");
    Runtime::get().advance(300);
    ASSERT_FALSE(native::alerts().empty());
    EXPECT_NE(native::alerts().front().message.find("pelun-getpassword"), std::string::npos);
}
