/*
 * The month calendar, run headless in this process on a virtual clock with
 * a real diary: the cells of a month page, the status lines of the info
 * bar, the page touch (drags, flicks, taps, the long press in short-press
 * mode), the scene's keys and system events, and screenshots of both looks
 * on a phone and a tablet. The day screen is not part of this program, so a
 * tap on a day ends in the scene manager's alert that names it.
 */
#include "calendar_fixture.h"

#include "ads/ads.h"
#include "ads/globals.h"
#include "ads/popups.h"
#include "app/config.h"
#include "app/director.h"
#include "app/services.h"
#include "app/state.h"
#include "calendar/daycells.h"
#include "calendar/opening.h"
#include "calendar/pelun.h"
#include "core/backup_transport.h"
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
#include "platform/sdk/ads_sdk.h"
#include "support/headless_app.h"
#include "support/shell_stub.h"
#include "support/temp_folder.h"
#include "ui/tableview.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

namespace fs = std::filesystem;
using namespace platform;

namespace {

constexpr double k_start = 1768467600; // 2026-01-15 10:00 in Berlin

class CalendarTest : public calendartest::CalendarFixture {
  protected:
    void SetUp() override {
        CoreFixture::SetUp();
        start("android", 1080, 2160);
    }
    void start(const std::string& profile, int w, int h) {
        HeadlessApp::start({profile, w, h});
        app::state().androidbackbutton = profile == "android" ? 1 : 0;
    }

    // The content point of a cell of the page in view.
    Point cell_point(int cday) {
        GroupPtr cell = calendar()->cell_object(calendar()->currentValue(), cday);
        const Bounds b = cell->contentBounds();
        return {(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2};
    }

    int run(const std::string& script, const std::string& name) {
        return run_script(script, name, out_dir());
    }

    static std::string read_script(const std::string& name) {
        std::ifstream file(std::string(PELUN_SOURCE_DIR) + "/tests/calendar/" + name);
        std::stringstream s;
        s << file.rdbuf();
        return s.str();
    }

    // A diary: a period from 5 to 9 January 2026 and some day entries.
    void fixture_diary() {
        EXPECT_TRUE(core::db_insert("2026-01-05", "!sp!", "1"));
        EXPECT_TRUE(core::db_insert("2026-01-09", "!ep!", "1"));
        EXPECT_TRUE(core::db_insert("2026-01-06", "!bf!", "50"));
        EXPECT_TRUE(core::db_insert("2026-01-10", "!tp!", "1"));
        EXPECT_TRUE(core::db_insert("2026-01-12", "!no!", "a note"));
        EXPECT_TRUE(core::db_insert_multisex("2026-01-12", "", "1", "0", "0", "0"));
        EXPECT_TRUE(core::db_insert("2026-01-13", "!we!", "150.9"));
        EXPECT_TRUE(core::db_insert("2026-01-13", "!ba!", "98.60"));
        EXPECT_TRUE(core::db_insert("2026-01-14", "!mo!", "68"));
        EXPECT_TRUE(core::db_insert("2026-01-14", "!cm!", "3"));
    }

    // A diary whose month in view shows every kind of fill and mark: a
    // period from 2 to 6 January 2026 with a flow value, the fertile days 11
    // to 15 and ovulation on the 16th, the next period predicted from the
    // 30th, and the marks of the day entries, several of them in one cell.
    void marks_diary() {
        EXPECT_TRUE(core::db_insert("2026-01-02", "!sp!", "1"));
        EXPECT_TRUE(core::db_insert("2026-01-06", "!ep!", "1"));
        EXPECT_TRUE(core::db_insert("2026-01-03", "!bf!", "60"));
        EXPECT_TRUE(core::db_insert("2026-01-04", "!bf!", "30"));
        EXPECT_TRUE(core::db_insert("2026-01-08", "!tp!", "1"));
        EXPECT_TRUE(core::db_insert("2026-01-09", "!no!", "a note"));
        EXPECT_TRUE(core::db_insert_multisex("2026-01-09", "", "1", "1", "0", "0"));
        EXPECT_TRUE(core::db_insert("2026-01-12", "!we!", "150.9"));
        EXPECT_TRUE(core::db_insert("2026-01-12", "!ba!", "98.60"));
        EXPECT_TRUE(core::db_insert("2026-01-13", "!mo!", "20"));
        EXPECT_TRUE(core::db_insert("2026-01-13", "!cm!", "4"));
        EXPECT_TRUE(core::db_insert("2026-01-20", "!sy!", "1*2"));
        EXPECT_TRUE(core::db_insert("2026-01-21", "!ce!", "1*2*3*0"));
        EXPECT_TRUE(core::db_insert("2026-01-22", "!ov!", "1"));
        EXPECT_TRUE(core::db_insert("2026-01-23", "!pt!", "1"));
        for (const char* kind : {"!tp!", "!no!", "!sy!", "!mo!", "!ce!", "!ov!", "!pt!"})
            EXPECT_TRUE(core::db_insert(
                "2026-01-27", kind,
                std::string(kind) == "!mo!" ? "80" : (std::string(kind) == "!ov!" ? "0" : "")));
        EXPECT_TRUE(core::db_insert_multisex("2026-01-27", "", "0", "0", "0", "0"));
        EXPECT_TRUE(core::db_insert_multisex("2026-01-27", "", "0", "1", "0", "0"));
        fs::create_directories(fs::path(documents()) / "Images");
        std::ofstream(fs::path(documents()) / "Images" / "dphoto-2026-01-26.jpg") << "x";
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
        EXPECT_TRUE(core::cleandb());
        const std::string start = core::add_days("2026-01-15", -c.days_before);
        EXPECT_TRUE(core::db_insert(start, "!sp!", "1"));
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
    EXPECT_TRUE(core::cleandb());
    EXPECT_TRUE(core::db_insert("2026-01-05", "!sp!", "1"));
    auto s = calendar::status_lines("2026-01-15", core::db_getlastperiod("", 1));
    EXPECT_EQ(s.lines[0].text, "- 18 days until next period");
    EXPECT_EQ(s.lines[1].text, "- 4 days until next ovulation");
    EXPECT_EQ(s.lines[2].text, "- Today is day 11 in this cycle");
    EXPECT_TRUE(core::cleandb());
    EXPECT_TRUE(core::db_insert("2025-12-10", "!sp!", "1"));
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

    EXPECT_TRUE(core::db_insert("2025-11-01", "!sp!", "1"));
    EXPECT_TRUE(core::db_insert(core::add_days("2026-01-15", -44), "!pr!", "1"));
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
    EXPECT_TRUE(core::db_insert(core::add_days("2026-01-15", -44), "!pr!", "1"));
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

// Every group below `group` that has a direct child of the given name.
void collect_groups_holding(const Group& group, const std::string& name, std::vector<const Group*>& out) {
    for (const ObjectPtr& child : group.children()) {
        if (child->name == name)
            out.push_back(&group);
        if (auto* g = dynamic_cast<const Group*>(child.get()))
            collect_groups_holding(*g, name, out);
    }
}

ObjectPtr child_named(const Group& group, const std::string& name) {
    for (const ObjectPtr& child : group.children())
        if (child->name == name)
            return child;
    return nullptr;
}

} // namespace

TEST_P(CalendarLanguageLayoutTest, LabelsAndInfoBarLinesKeepTheirRoom) {
    const LanguageLayoutCase& c = GetParam();
    set_theme("50");
    if (c.period) {
        EXPECT_TRUE(core::db_insert("2026-01-06", "!sp!", "1"));
    }
    set_interface_language(c.tag);
    l10n::setlocallanguage();
    ASSERT_EQ(l10n::actlanguage_number(), c.number);
    // The first-start defaults delete the stored choice; the calendar keeps
    // the language in force all the same.
    EXPECT_TRUE(core::db_deletepref(1, "!la!"));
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
        // Each label stands over its own column's cells (the flat look's
        // cells are 95.4 wide, one every 110 from 6), so that neighbouring
        // labels keep at least the gap between two cells; the full Arabic
        // names crowded each other past their columns.
        const double column = 110.0 * static_cast<double>(i % 7);
        const double page = 768 * std::round((b.xMin - column) / 768);
        EXPECT_GE(b.xMin, page + column + 6 - 0.5);
        EXPECT_LE(b.xMax, page + column + 6 + 95.4 + 0.5);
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
    EXPECT_LE(b.yMax, platform::sdk::bottom_banner_box().top + 0.5);
    // The request keeps a size that can be read: a long translation that
    // its own line breaks split into five lines shrank to about 60 %.
    EXPECT_GE(line[0]->yScale, 0.75);
    EXPECT_LE(b.xMax, 768);
    EXPECT_GE(b.xMin, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Languages, CalendarLanguageLayoutTest,
    ::testing::Values(LanguageLayoutCase{"de-DE", 2, false}, LanguageLayoutCase{"de-DE", 2, true},
                      LanguageLayoutCase{"ar", 3, false}, LanguageLayoutCase{"ar", 3, true},
                      LanguageLayoutCase{"ru", 20, false}, LanguageLayoutCase{"ru", 20, true},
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

TEST_F(CalendarTest, ASwipeFromABlankCellOntoADayIsNoTap) {
    open_calendar();
    // January 2026 begins on a Thursday: the first cells of the first row
    // are blank. A finger that lands there and is lifted over the 1st.
    const Point blank = cell_point(3);
    const Point first = cell_point(4);
    const double t = Runtime::get().getTimer();
    Display::touch(TouchPhase::began, blank.x, blank.y, 1, t);
    Display::touch(TouchPhase::moved, first.x, first.y, 1, t + 16);
    Display::touch(TouchPhase::ended, first.x, first.y, 1, t + 32);
    Runtime::get().advance(500);
    EXPECT_EQ(app::director().getCurrScene(), "pelun");
    // A tap on the day itself still opens it.
    const double t2 = Runtime::get().getTimer();
    Display::touch(TouchPhase::began, first.x, first.y, 2, t2);
    Display::touch(TouchPhase::ended, first.x, first.y, 2, t2 + 50);
    Runtime::get().advance(500);
    EXPECT_EQ(app::director().getCurrScene(), "pelun-chday");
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

// The first-start help names the colours of the fertile and the ovulation
// days. The calendar fills an ovulation day in the strong yellow and a
// fertile day in a light one, in the flat look and in the classic one (the
// same picture, more or less opaque), and so does the legend.
TEST_F(CalendarTest, TheHelpNamesTheYellowsTheCellsAreDrawnIn) {
    auto luminance = [](const Rgba& c) { return 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b; };
    const calendar::CellColours r = calendar::cell_colours(true);
    ASSERT_GT(luminance(r.ovuStart), luminance(r.ovuFull)) << "the fertile fill is the lighter one";
    const std::string help = l10n::lg("lg_welcinfo");
    EXPECT_NE(help.find("Highly fertile = (Light Yellow)"), std::string::npos) << help;
    EXPECT_NE(help.find("Ovulation = (Yellow)"), std::string::npos) << help;
}

TEST_F(CalendarTest, BackKeyAsksAndALateAnswerFindsNoCalendar) {
    EXPECT_TRUE(core::db_insertpref(1, "!aea!", "1"));
    open_calendar();
    Event key{"key", Json{{"phase", "up"}, {"keyName", "back"}}};
    Runtime::get().dispatch(key);
    ASSERT_EQ(native::alerts().size(), 1u);
    // The calendar is left before the alert is answered: the question goes
    // with it, and nothing of it can end the app from the next screen.
    app::register_placeholders({"pelun-prefs"});
    calendar()->removeall();
    app::director().changeScene("pelun-prefs");
    EXPECT_TRUE(native::alerts().empty());
    Runtime::get().advance(600);
    ASSERT_EQ(app::director().getCurrScene(), "pelun-prefs");
    EXPECT_EQ(calendar(), nullptr);
    EXPECT_FALSE(native::answerAlert(2));
    Runtime::get().advance(100);
    EXPECT_FALSE(Runtime::get().exit_requested());
    app::unregister_module("pelun-prefs");
}

TEST_F(CalendarTest, BackKeyQuestionLeavesOnlyOnTheSecondButton) {
    EXPECT_TRUE(core::db_insertpref(1, "!aea!", "1"));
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

TEST_F(CalendarTest, KeysWhileAPopUpIsOpenAreThePopUps) {
    open_calendar();
    ads::globals().popupIsOpen = true;
    for (const char* name : {"back", "menu"}) {
        SCOPED_TRACE(name);
        Runtime::get().dispatch(Event{"key", Json{{"phase", "up"}, {"keyName", name}}});
        Runtime::get().advance(100);
        EXPECT_FALSE(Runtime::get().exit_requested());
        EXPECT_EQ(app::director().getCurrScene(), "pelun");
    }
    ads::globals().popupIsOpen = false;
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
    const Look looks[] = {
        {"android", 1080, 2160, "50", "phone-theme50"}, {"android", 1080, 2160, "2", "phone-theme2"},
        {"android", 1080, 2160, "19", "phone-theme19"}, {"ipad", 1536, 2048, "50", "tablet-theme50"},
        {"ipad", 1536, 2048, "19", "tablet-theme19"},   {"ipad", 1536, 2048, "2", "tablet-theme2"},
        {"ipad", 1536, 2048, "16", "tablet-theme16"}};
    for (const Look& l : looks) {
        SCOPED_TRACE(l.file);
        TearDown();
        CoreFixture::SetUp();
        start(l.profile, l.w, l.h);
        marks_diary();
        set_theme(l.theme);
        open_calendar();
        // Every kind of fill shows on the page in view.
        const auto* cells = calendar()->cells_of(2);
        ASSERT_NE(cells, nullptr);
        EXPECT_TRUE(cell_of_day(*cells, 2).real_start);
        EXPECT_TRUE(cell_of_day(*cells, 4).in_period);
        EXPECT_TRUE(cell_of_day(*cells, 6).period_end);
        EXPECT_EQ(cell_of_day(*cells, 12).drawn_class, "pfe");
        EXPECT_EQ(cell_of_day(*cells, 16).drawn_class, "pov");
        EXPECT_EQ(cell_of_day(*cells, 30).drawn_class, "ppe");
        EXPECT_EQ(cell_of_day(*cells, 31).drawn_class, "ppr");
        // The classic month titles end above the weekday labels, and the
        // temperature and weight texts of a cell start below its day number.
        if (std::string(l.theme) != "50") {
            const auto titles = named("month title");
            const auto weekdays = named("weekday");
            ASSERT_FALSE(titles.empty());
            ASSERT_FALSE(weekdays.empty());
            double labels_top = weekdays.front()->contentBounds().yMin;
            for (const ObjectPtr& w : weekdays)
                labels_top = std::min(labels_top, w->contentBounds().yMin);
            for (const ObjectPtr& t : titles)
                EXPECT_LE(t->contentBounds().yMax, labels_top + 0.5) << "month title";
        }
        // A text's ink leaves about a quarter of its line box free, below
        // the digits of the day number and above those of the temperature,
        // so the boxes may overlap by that much.
        std::vector<const Group*> text_cells;
        collect_groups_holding(Display::stage(), "mark temp", text_cells);
        ASSERT_FALSE(text_cells.empty());
        for (const Group* cell : text_cells) {
            const ObjectPtr number = child_named(*cell, "day number");
            ASSERT_TRUE(number);
            ASSERT_FALSE(cell->children().empty());
            const Bounds n = number->contentBounds();
            const Bounds c = cell->children().front()->contentBounds();
            double above = -std::numeric_limits<double>::max();
            for (const char* kind : {"mark temp", "mark weight"}) {
                SCOPED_TRACE(kind);
                const ObjectPtr t = child_named(*cell, kind);
                ASSERT_TRUE(t);
                const Bounds b = t->contentBounds();
                if (std::string(l.theme) != "50") {
                    const double free = ((n.yMax - n.yMin) + (b.yMax - b.yMin)) / 4;
                    EXPECT_GE(b.yMin, n.yMax - free - 0.5) << "day number " << n.yMin << ".." << n.yMax;
                    EXPECT_GE(b.yMin, above - 0.5) << "the text above ends at " << above;
                    above = b.yMax;
                }
                EXPECT_LE(b.xMax, c.xMax + 0.5);
                EXPECT_LE(b.yMax, c.yMax + 0.5);
            }
        }
        Pixmap shot = render_screen();
        EXPECT_TRUE(
            write_image(shot, (out_dir() / (std::string(l.file) + ".png")).string(), ImageFormat::png));
        // The legend while a finger rests on the info bar.
        const Bounds b = calendar()->info_bar()->contentBounds();
        const double x = (b.xMin + b.xMax) / 2 + 200, y = (b.yMin + b.yMax) / 2;
        Display::touch(TouchPhase::began, x, y, 9, Runtime::get().getTimer());
        ASSERT_TRUE(calendar()->legend_shown());
        shot = render_screen();
        EXPECT_TRUE(write_image(shot, (out_dir() / (std::string(l.file) + "-legend.png")).string(),
                                ImageFormat::png));
        Display::touch(TouchPhase::ended, x, y, 9, Runtime::get().getTimer() + 10);
    }
}

TEST_F(CalendarTest, ThemeScreenshotShowsTheThemeWithoutTheDiary) {
    fixture_diary();
    EXPECT_TRUE(core::db_insert("2026-01-05", "!sp!", "1"));
    app::state().dothemescreenshot = "1";
    // The cells of the build that the capture takes, before it leaves.
    app::director().changeScene("pelun");
    Runtime::get().advance(50);
    ASSERT_NE(calendar(), nullptr);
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
    // The capture is taken before the calendar leaves; the theme list
    // takes the hand-over (and sets the mark back) once it is entered.
    Runtime::get().advance(1);
    EXPECT_EQ(app::state().dothemescreenshot, "2");
    EXPECT_TRUE(fs::exists(fs::path(documents()) / "Images" / "screenshot.jpg"));
    Runtime::get().advance(300);
    EXPECT_EQ(app::director().getCurrScene(), "pelun-themes");
    EXPECT_EQ(app::state().dothemescreenshot, "0");
    // Back on the calendar, the diary is shown again.
    app::director().changeScene("pelun");
    Runtime::get().advance(300);
    ASSERT_NE(calendar(), nullptr);
    ASSERT_NE(calendar()->view(), nullptr);
    EXPECT_TRUE(cell_of_day(*calendar()->cells_of(2), 5).real_start);
}

TEST_F(CalendarTest, SuspendAndResume) {
    int exit_work = 0;
    testsupport::shell_stub().on.dowhenappexit = [&] { ++exit_work; };
    open_calendar();
    auto system = [](const char* type) { Runtime::get().dispatch(Event{"system", Json{{"type", type}}}); };

    system("applicationSuspend");
    EXPECT_EQ(exit_work, 1);
    // An interstitial in front: no exit work, and its resume only clears the flag.
    app::state().inmobisuspend = 1;
    system("applicationSuspend");
    EXPECT_EQ(exit_work, 1);
    // No lock yet: no passcode is stored.
    system("applicationResume");
    EXPECT_EQ(app::state().inmobisuspend, 0);
    Runtime::get().advance(300);
    EXPECT_EQ(app::director().getCurrScene(), "pelun");
    EXPECT_TRUE(native::alerts().empty());

    // A resume under the passcode rule leaves for the lock screen: a stored
    // passcode and a minute away.
    store_passcode();
    away_for(61);
    Runtime::get().advance(300);
    EXPECT_EQ(app::director().getCurrScene(), "pelun-getpassword");
}

TEST_F(CalendarTest, ButtonRowFollowsItsSwitchesAndLooks) {
    struct Case {
        const char* theme;
        int partner;
        double help;
        bool partner_shown, help_shown;
    };
    const Case cases[] = {{"50", 0, 0, false, false},
                          {"50", 1, 1, true, true},
                          {"2", 0, 1, false, true},
                          {"2", 1, 0, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.theme) + " " + std::to_string(c.partner) + " " + std::to_string(c.help));
        set_theme(c.theme);
        EXPECT_TRUE(core::db_insertpref(1, "!sep!", std::to_string(c.partner)));
        ads::globals().canShowHelpButton = c.help;
        app::director().changeScene("pelun");
        Runtime::get().advance(600);
        ASSERT_NE(calendar(), nullptr);
        auto find = [&](const std::string& name) -> ObjectPtr {
            for (const auto& obj : calendar()->view()->children())
                if (obj->name == name)
                    return obj;
            return nullptr;
        };
        for (const char* name : {"community", "settings", "chart", "history", "derir"})
            EXPECT_NE(find(name), nullptr) << name;
        EXPECT_EQ(find("partneremail") != nullptr, c.partner_shown);
        EXPECT_EQ(find("question") != nullptr, c.help_shown);
        EXPECT_EQ(find("gift"), nullptr);
        // The settings button lies one row below cell 42 of the page in view.
        const double below = calendar()->row_centre(7);
        EXPECT_NEAR(find("settings")->y, below, 1);
        // In the flat look the reminders button sits at the top beside the
        // month title; in the classic look it lies in the row.
        if (std::string(c.theme) == "50")
            EXPECT_LT(find("derir")->y, calendar()->row_centre(1));
        else
            EXPECT_NEAR(find("derir")->y, below, 1);
        // The community button lies on the last row of cells, its own row.
        EXPECT_NEAR(find("community")->y, calendar()->row_centre(6), 1);
        calendar()->removeall();
        app::director().changeScene("pelun");
        Runtime::get().advance(600);
    }
}

TEST_F(CalendarTest, CommunityBadgeShowsTheUnseenCount) {
    struct Case {
        const char* seen;
        const char* current;
        const char* badge; // "" for none
        const char* stored;
    };
    const Case cases[] = {{"3", "5", "2", "3"}, {"7", "5", "", "5"}, {"5", "5", "", "5"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.seen) + " of " + c.current);
        app::state().lastCommCount = c.seen;
        EXPECT_TRUE(core::db_insertpref(0, "!lastcommcount!", c.seen));
        ads::globals().currCommCount = c.current;
        app::director().changeScene("pelun");
        Runtime::get().advance(600);
        ASSERT_NE(calendar(), nullptr);
        std::string badge;
        for (const auto& obj : calendar()->view()->children())
            if (obj->name == "community count")
                badge = std::static_pointer_cast<TextObject>(obj)->text();
        EXPECT_EQ(badge, c.badge);
        EXPECT_EQ(core::db_getvaluepref(0, "!lastcommcount!", ""), c.stored);
        calendar()->removeall();
    }
}

// The badge stands on the community picture's drawn right edge, in both
// looks: the picture's art reaches the edge of its box, so the badge does
// not float beside it.
TEST_F(CalendarTest, CommunityBadgeSitsOnThePicturesEdge) {
    for (const char* theme : {"50", "2"}) {
        SCOPED_TRACE(std::string("theme ") + theme);
        set_theme(theme);
        app::state().lastCommCount = "3";
        EXPECT_TRUE(core::db_insertpref(0, "!lastcommcount!", "3"));
        ads::globals().currCommCount = "5";
        app::director().changeScene("pelun");
        Runtime::get().advance(600);
        ASSERT_NE(calendar(), nullptr);
        std::shared_ptr<ImageObject> icon;
        ObjectPtr badge;
        for (const auto& obj : calendar()->view()->children()) {
            if (obj->name == "community icon")
                icon = std::dynamic_pointer_cast<ImageObject>(obj);
            if (obj->name == "community badge")
                badge = obj;
        }
        ASSERT_TRUE(icon);
        ASSERT_TRUE(badge);
        const Pixmap art = read_image(icon->path());
        ASSERT_GT(art.width, 0);
        int right = 0;
        for (int y = 0; y < art.height; ++y)
            for (int x = 0; x < art.width; ++x)
                if ((art.pixels[static_cast<std::size_t>(y) * art.width + x] >> 24) >= 128)
                    right = std::max(right, x + 1);
        const Bounds ib = icon->contentBounds(), bb = badge->contentBounds();
        const double drawn_right = ib.xMin + ib.width() * right / art.width;
        EXPECT_NEAR((bb.xMin + bb.xMax) / 2, drawn_right, 12) << "the picture's art ends at " << drawn_right;
        calendar()->removeall();
    }
}

TEST_F(CalendarTest, ButtonsActOnlyOnAReleaseWithoutSideways) {
    app::register_placeholders({"pelun-stat-list"});
    app::state().lastCommCount = "3";
    ads::globals().currCommCount = "5";
    open_calendar();
    auto centre_of = [&](const std::string& name) {
        for (const auto& obj : calendar()->view()->children())
            if (obj->name == name) {
                const Bounds b = obj->contentBounds();
                return Point{(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2};
            }
        return Point{-1, -1};
    };
    // A release 20 units to the side does nothing.
    Point p = centre_of("history");
    double t = Runtime::get().getTimer();
    Display::touch(TouchPhase::began, p.x, p.y, 1, t);
    Display::touch(TouchPhase::moved, p.x + 20, p.y + 30, 1, t + 16);
    Display::touch(TouchPhase::ended, p.x + 20, p.y + 30, 1, t + 32);
    Runtime::get().advance(300);
    EXPECT_EQ(app::director().getCurrScene(), "pelun");
    // Up and down does not count.
    Display::touch(TouchPhase::began, p.x, p.y, 2, Runtime::get().getTimer());
    Display::touch(TouchPhase::moved, p.x + 19, p.y + 25, 2, Runtime::get().getTimer() + 16);
    Display::touch(TouchPhase::ended, p.x + 19, p.y + 25, 2, Runtime::get().getTimer() + 32);
    Runtime::get().advance(600);
    EXPECT_EQ(app::director().getCurrScene(), "pelun-stat-list");
    app::unregister_module("pelun-stat-list");

    // The community button opens the site, stores the count as seen and
    // builds the calendar again, now without the badge.
    app::director().changeScene("pelun");
    Runtime::get().advance(600);
    const int builds = calendar()->builds();
    p = centre_of("community");
    Display::touch(TouchPhase::began, p.x, p.y, 3, Runtime::get().getTimer());
    Display::touch(TouchPhase::ended, p.x, p.y, 3, Runtime::get().getTimer() + 50);
    Runtime::get().advance(600);
    ASSERT_FALSE(native::openedURLs().empty());
    EXPECT_EQ(native::openedURLs().back(), calendar::community_site);
    EXPECT_EQ(core::db_getvaluepref(0, "!lastcommcount!", ""), "5");
    ASSERT_NE(calendar(), nullptr);
    EXPECT_EQ(calendar()->builds(), builds + 1);
    EXPECT_EQ(centre_of("community count").x, -1);
}

TEST_F(CalendarTest, StatusLinesStandOnTheirLinesAndFitTheScreen) {
    EXPECT_TRUE(core::db_insert("2026-01-02", "!sp!", "1")); // tomorrow is the next ovulation: a long line
    for (const char* theme : {"50", "2"}) {
        SCOPED_TRACE(theme);
        set_theme(theme);
        app::director().changeScene("pelun");
        Runtime::get().advance(600);
        ASSERT_NE(calendar(), nullptr);
        const Bounds bar = calendar()->info_bar()->contentBounds();
        const double centre = (bar.yMin + bar.yMax) / 2, h = bar.yMax - bar.yMin;
        std::map<std::string, Bounds> lines;
        for (const auto& obj : calendar()->view()->children())
            if (obj->name.rfind("status ", 0) == 0)
                lines[obj->name.substr(7)] = obj->contentBounds();
        ASSERT_EQ(lines.size(), 3u);
        // Under theme 50 the three lines move down together as far as the
        // first one needs to keep clear of the date header above it.
        double shift = 0;
        if (std::string(theme) == "50") {
            ObjectPtr header;
            for (const auto& obj : calendar()->view()->children())
                if (obj->name == "date header")
                    header = obj;
            ASSERT_TRUE(header);
            shift = std::max(0.0, header->contentBounds().yMax + 4 - (centre - h / 4));
            EXPECT_LT(shift, h / 8) << "the lines stay near their places";
        }
        // The first line stands on its place; the others keep their even
        // steps below it, shrunk towards it just as far as the last one
        // must end inside the bar and above the ad banner.
        const double first = centre - h / 4 + shift;
        EXPECT_NEAR(lines["lg_tillperiod"].yMin, first, 1);
        const double step = lines["lg_tmovulation"].yMin - first;
        EXPECT_LE(step, h / 4 + 1);
        EXPECT_GT(step, h / 8);
        EXPECT_NEAR(lines["lg_tdincycle"].yMin - first, 2 * step, 1);
        const double limit = std::min(bar.yMax, platform::sdk::bottom_banner_box().top);
        for (const auto& [key, b] : lines) {
            EXPECT_LE(b.xMax, 768) << key;
            EXPECT_LE(b.yMax, limit) << key;
        }
        calendar()->removeall();
    }
}

TEST_F(CalendarTest, WhileAPopUpIsOpenTheCalendarTakesNoKey) {
    open_calendar();
    auto key = [](const char* name) {
        return Runtime::get().dispatch(Event{"key", Json{{"phase", "up"}, {"keyName", name}}});
    };
    ads::globals().popupIsOpen = true;
    EXPECT_FALSE(key("back"));
    EXPECT_FALSE(key("menu"));
    Runtime::get().advance(1200);
    EXPECT_FALSE(Runtime::get().exit_requested());
    EXPECT_EQ(app::director().getCurrScene(), "pelun");
    ads::globals().popupIsOpen = false;
    EXPECT_TRUE(key("back"));
    Runtime::get().advance(1200);
    EXPECT_TRUE(Runtime::get().exit_requested());
}

TEST_F(CalendarTest, InTheSimulatorTheHelpButtonBringsTheConsentPopUp) {
    int shown = 0;
    testsupport::opening_popups_stub().on.termsPopup_show = [&] { ++shown; };
    ads::globals().canShowHelpButton = 1;
    // The consent is current, so no build of the calendar asks for it.
    EXPECT_TRUE(core::db_insertpref(0, "!tm_ver!", "99"));
    for (bool simulator : {true, false}) {
        SCOPED_TRACE(simulator);
        shown = 0;
        app::state().isSimulator = simulator;
        open_calendar();
        ObjectPtr help;
        for (const auto& obj : calendar()->view()->children())
            if (obj->name == "question")
                help = obj;
        ASSERT_NE(help, nullptr);
        const Bounds b = help->contentBounds();
        const double t = Runtime::get().getTimer();
        Display::touch(TouchPhase::began, (b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2, 1, t);
        Display::touch(TouchPhase::ended, (b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2, 1, t + 20);
        Runtime::get().advance(600);
        EXPECT_EQ(shown, simulator ? 1 : 0);
        EXPECT_EQ(app::director().getCurrScene(), simulator ? "pelun" : "pelun-helpscreen");
    }
    testsupport::opening_popups_stub().on.termsPopup_show = nullptr;
}

TEST_F(CalendarTest, BackKeyWithABackupDueLeavesASecondLater) {
    EXPECT_TRUE(core::db_insertpref(0, "!aub_m!", "1"));
    EXPECT_TRUE(core::db_insertpref(0, "!lb!", "0"));
    open_calendar();
    Runtime::get().dispatch(Event{"key", Json{{"phase", "up"}, {"keyName", "back"}}});
    EXPECT_TRUE(native::activityIndicatorOn());
    Runtime::get().advance(900);
    EXPECT_FALSE(Runtime::get().exit_requested());
    Runtime::get().advance(200);
    EXPECT_TRUE(Runtime::get().exit_requested());
}

TEST_F(CalendarTest, ResumeWithAutoSyncRestoresUnlessTheUploadIsUnconfirmed) {
    struct Case {
        const char* abs;
        int restores;
        bool lock;
    };
    const Case cases[] = {{"0", 1, false}, {"1", 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.abs);
        int restores = 0;
        testsupport::shell_stub().on.loadautobackup = [&] { ++restores; };
        store_passcode();
        EXPECT_TRUE(core::db_insertpref(0, "!abs!", c.abs));
        EXPECT_TRUE(core::db_insertpref(0, "!laulm!", "1700000000"));
        app::director().changeScene("pelun");
        Runtime::get().advance(600);
        ASSERT_NE(calendar(), nullptr);
        core::prefs().autobackup_pelun = 1;
        core::prefs().autosync = 1;
        core::backup_globals().errorjumppelun = 1;
        native::reset();
        away_for(61);
        Runtime::get().advance(600);
        EXPECT_EQ(restores, c.restores);
        EXPECT_EQ(core::backup_globals().errorjumppelun, 0);
        EXPECT_EQ(app::director().getCurrScene() == "pelun-getpassword", c.lock);
        native::reset();
        native::install();
    }
}

TEST_F(CalendarTest, ThemePreviewEndsWithTheFirstTouchAnywhere) {
    app::register_placeholders({"pelun-colorpicker"});
    set_theme("18");
    app::state().showpreview = "2";
    app::state().showpreviewoldtheme = "16";
    open_calendar();
    EXPECT_EQ(app::state().showpreview, "0");
    // A touch on a day goes to the eye, not to the day.
    const Point p = cell_point(20);
    Display::touch(TouchPhase::began, p.x, p.y, 1, Runtime::get().getTimer());
    Display::touch(TouchPhase::ended, p.x, p.y, 1, Runtime::get().getTimer() + 50);
    Runtime::get().advance(600);
    EXPECT_EQ(app::director().getCurrScene(), "pelun-colorpicker");
    EXPECT_EQ(core::prefs().acttheme, "16");
    EXPECT_EQ(core::db_getvaluepref(1, "!th!", ""), "16");
    app::unregister_module("pelun-colorpicker");
}

TEST_F(CalendarTest, BuildTakesTheUsersOwnSymptomNames) {
    auto& names = l10n::option_lists().mySymptoms;
    for (int i = 1; i <= 31; ++i)
        names[i] = "symptom " + std::to_string(i);
    const int last = 31;
    EXPECT_TRUE(core::db_insertpref(1, "!syn3!", "Backache"));
    EXPECT_TRUE(core::db_insertpref(1, "!syn" + std::to_string(last) + "!", "Last one"));
    open_calendar();
    EXPECT_EQ(l10n::option_lists().mySymptoms[3], "Backache");
    EXPECT_EQ(l10n::option_lists().mySymptoms[last], "Last one");
}
