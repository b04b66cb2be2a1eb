/*
 * The temperature and weight charts: the scale, the value grid and its
 * labels in each unit, the columns that are painted and the paging into
 * the past, the bands and marks of a column, the average line, the trend
 * hint as a table of value series, the add button, and the mail of the
 * chart as a JPEG attachment.
 */
#include "stats/daychart.h"
#include "stats/stat_temp.h"
#include "stats/stat_weight.h"

#include "eml.h"
#include "stats_fixture.h"

#include "core/dates.h"
#include "l10n/language_list.h"
#include "platform/backends/layout_check.h"
#include "platform/render/render.h"

#include <gtest/gtest.h>

namespace statstest {
namespace {

using stats::ChartKind;
using stats::ChartScale;

// The tests write entries into the fixture's diary, open a chart scene and compare its DayChart
// and the objects on screen with figures worked out by hand; scale, grid, labels and trend are
// also tested by calling the stats functions directly. Entries go in before the scene is opened,
// and a test that adds one later opens a scene again. Columns are numbered from the right: index 0
// is tomorrow, 1 is today, and a day n days back has index n + 1. Before any drag column i stands
// at x = 750 - 40 * i, so three days ago is column 4 at 590.
class ChartTest : public StatsFixture {
  protected:
    stats::ChartScene* chart_scene(const std::string& name) { return module<stats::ChartScene>(name); }
    // Neither the scene pointer nor the chart pointer is checked, so the named scene must have
    // been opened before this is called. The default name spares the temperature tests the
    // argument.
    const stats::DayChart& chart(const std::string& name = "pelun-stat-temp") {
        return *chart_scene(name)->chart();
    }
    stats::StatTempScene* temp() { return module<stats::StatTempScene>("pelun-stat-temp"); }
    // Day 0 is 2026-01-15, the date the fixture's tests treat as today; day(-3) gives 2026-01-12
    // and day(1) gives tomorrow.
    static std::string day(int days_from_today) { return core::add_days("2026-01-15", days_from_today); }
    // The labels of the grid, top to bottom.
    static std::vector<std::string> labels(ChartKind kind, const ChartScale& scale) {
        // Grid lines without a label are skipped, so the result can be shorter than the grid and
        // its positions are not grid indices.
        std::vector<std::string> out;
        for (const auto& g : stats::chart_grid(kind, scale))
            if (g.label)
                out.push_back(*g.label);
        return out;
    }
    // The objects of that name inside today's column of the chart on screen.
    std::vector<ObjectPtr> in_column(const std::string& name, int index, const std::string& scene) {
        std::vector<ObjectPtr> out;
        // column_x is static and knows nothing of dragging, so the current shift is added to get
        // the place on screen.
        const double x = stats::DayChart::column_x(index) + chart(scene).shift();
        for (const auto& o : objects_named(name, *chart(scene).columns())) {
            const Bounds b = o->contentBounds();
            // A column reaches 20 units to each side of its centre. Both comparisons are strict,
            // so an object of the next column that just touches the shared edge is not counted
            // here.
            if (b.xMin < x + 20 && b.xMax > x - 20)
                out.push_back(o);
        }
        return out;
    }
};

TEST_F(ChartTest, ScaleRoundsToWholeUnitsAndAddsAMargin) {
    struct Case {
        std::string name;
        ChartKind kind;
        std::optional<double> high, low;
        double top, bottom;
        bool no_data;
    };
    // The highest and lowest values go to the nearest whole unit, then half a degree or one pound
    // is added outside. A high of 98.5 becomes 99 and then 99.5, a low of 97.2 becomes 97 and then
    // 96.5, and a single weight of 150 gives 149 to 151. The margin keeps the scale from having no
    // height when both values are equal. Without values a fixed range is used and no_data is set.
    const std::vector<Case> cases{
        {"no temperature", ChartKind::temperature, std::nullopt, std::nullopt, 104.5, 93.5, true},
        {"one temperature of 98.60", ChartKind::temperature, 98.6, 98.6, 99.5, 98.5, false},
        {"a highest temperature of 98.50 rounds up", ChartKind::temperature, 98.5, 97.2, 99.5, 96.5, false},
        {"no weight", ChartKind::weight, std::nullopt, std::nullopt, 201, 79, true},
        {"one weight of 150", ChartKind::weight, 150.0, 150.0, 151, 149, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ChartScale s = stats::chart_scale(c.kind, c.high, c.low);
        // The limits are whole or half numbers, which a double holds exactly, so they can be
        // compared without a tolerance.
        EXPECT_EQ(s.top, c.top);
        EXPECT_EQ(s.bottom, c.bottom);
        EXPECT_EQ(s.no_data, c.no_data);
    }
    const ChartScale one = stats::chart_scale(ChartKind::temperature, 98.6, 98.6);
    // The top of the scale lies at y 150 and the bottom at 730, and y grows downwards. Over this
    // scale of one degree, 98.6 is 0.9 below the top: 150 + 0.9 * 580 = 672. The tests that look
    // for painted points use the same figure.
    EXPECT_EQ(stats::chart_y(one, 99.5), 150);
    EXPECT_EQ(stats::chart_y(one, 99), 440);
    EXPECT_EQ(stats::chart_y(one, 98.5), 730);
    EXPECT_EQ(stats::chart_y(one, 98.6), 672);
}

TEST_F(ChartTest, GridLabelsInEachUnit) {
    const ChartScale temp_one = stats::chart_scale(ChartKind::temperature, 98.6, 98.6);
    const ChartScale weight_one = stats::chart_scale(ChartKind::weight, 150.0, 150.0);
    struct Case {
        std::string name;
        ChartKind kind;
        ChartScale scale;
        std::string temperature, weight;
        std::vector<std::string> labels;
    };
    // The grid steps stay in Fahrenheit and pounds, half a unit apart, and only the text is
    // converted. So Celsius labels are uneven numbers: 99 F reads 37.22. For stone, 14 pounds
    // each, the leftover pounds lose their fraction: 150.5 is 10 stone and 10.5 pounds, giving
    // "10,10", the same as for 150, so neighbouring lines may carry equal labels.
    const std::vector<Case> cases{
        {"Fahrenheit", ChartKind::temperature, temp_one, "0", "0", {"99.5 F", "99 F", "98.5 F"}},
        {"Celsius", ChartKind::temperature, temp_one, "1", "0", {"37.50 c", "37.22 c", "36.94 c"}},
        {"pounds",
         ChartKind::weight,
         weight_one,
         "0",
         "0",
         {"151 lb", "150.5 lb", "150 lb", "149.5 lb", "149 lb"}},
        {"kilograms",
         ChartKind::weight,
         weight_one,
         "0",
         "1",
         {"68.5 kg", "68.3 kg", "68.0 kg", "67.8 kg", "67.6 kg"}},
        {"stone", ChartKind::weight, weight_one, "0", "2", {"10,11", "10,10", "10,10", "10,9", "10,9"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both units are set for each case, so no case inherits the unit of the one before it.
        core::prefs().temperature = c.temperature;
        core::prefs().weight = c.weight;
        EXPECT_EQ(labels(c.kind, c.scale), c.labels);
    }
}

TEST_F(ChartTest, ALabelNeedsTwentyUnitsOfRoomBelowTheLastOne) {
    // No temperature: every half degree, 26 or 27 units apart.
    const auto temp =
        stats::chart_grid(ChartKind::temperature, stats::chart_scale(ChartKind::temperature, {}, {}));
    // The empty scale runs from 104.5 down to 93.5, which is 11 degrees or 22 half-degree steps,
    // and a line at both ends makes 23.
    ASSERT_EQ(temp.size(), 23u);
    for (std::size_t i = 0; i < temp.size(); ++i) {
        SCOPED_TRACE(temp[i].value);
        EXPECT_TRUE(temp[i].label);
        // Whole degrees get the thicker line, half degrees the thinner one.
        EXPECT_EQ(temp[i].width, temp[i].value == std::floor(temp[i].value) ? 4 : 2);
        if (i > 0) {
            // The 580 units divided by 22 steps are 26.36 each; with positions on whole units the
            // gaps come out as 26 or 27. Both exceed 20, which is why each line here keeps its
            // label.
            EXPECT_TRUE(temp[i].y - temp[i - 1].y == 26 || temp[i].y - temp[i - 1].y == 27);
        }
    }
    // No weight: a label every 4.5 pounds from 201 down.
    const auto weight = labels(ChartKind::weight, stats::chart_scale(ChartKind::weight, {}, {}));
    ASSERT_GE(weight.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(weight.begin(), weight.begin() + 4),
              (std::vector<std::string>{"201 lb", "196.5 lb", "192 lb", "187.5 lb"}));
}

TEST_F(ChartTest, PointLabelsInEachUnit) {
    core::prefs().weight = "2";
    // The function gets the stored text as well as the number. In stone the number is used and the
    // fraction of a pound is cut, not rounded: 147.6 is 10 * 14 + 7.6, giving "10,7".
    EXPECT_EQ(stats::point_label(ChartKind::weight, "147.6", 147.6), "10,7");
    core::prefs().weight = "1";
    EXPECT_EQ(stats::point_label(ChartKind::weight, "150", 150), "68.0");
    core::prefs().weight = "0";
    // In pounds the stored text is shown as it was entered; a label made from the number 150 would
    // have no reason to keep the ".0". The Fahrenheit case below keeps its last zero in the same
    // way.
    EXPECT_EQ(stats::point_label(ChartKind::weight, "150.0", 150), "150.0");
    core::prefs().temperature = "1";
    EXPECT_EQ(stats::point_label(ChartKind::temperature, "98.60", 98.6), "37.00");
    core::prefs().temperature = "0";
    EXPECT_EQ(stats::point_label(ChartKind::temperature, "98.60", 98.6), "98.60");
    // The language is changed last, because it would alter the digits expected above. The digits
    // are replaced one by one, while the decimal point stays an ASCII full stop.
    set_language(3);
    EXPECT_EQ(stats::point_label(ChartKind::temperature, "98.60", 98.6), "\xd9\xa9\xd9\xa8.\xd9\xa6\xd9\xa0");
}

TEST_F(ChartTest, WithoutTemperaturesTheChartShowsItsEmptyScale) {
    open("pelun-stat-temp");
    ASSERT_EQ(scene(), "pelun-stat-temp");
    // With an empty diary the span is 20 days rather than 0, so there is still a stretch of
    // columns to paint.
    EXPECT_EQ(chart().span(), 20);
    EXPECT_EQ(chart().block(), 23);
    EXPECT_EQ(chart().next_index(), 24); // tomorrow back to 22 days before today
    EXPECT_TRUE(chart().scale().no_data);
    EXPECT_TRUE(shows_text("No data yet"));
    EXPECT_TRUE(objects_named("average line").empty());
    EXPECT_TRUE(centre_of("add"));
    // The hint is put together from a fixed prefix, a sentence and a closing text. With no values
    // at all the sentence is the one that is also expected when there are too few.
    EXPECT_EQ(temp()->hint_text(),
              "BETA: " + l10n::lg("lg_ovuTempPrediction7") + l10n::lg("lg_ovuTempPrediction6"));
}

// "No data yet" on the empty history, cycle history and both charts is
// faded, but still stands out from the page by 3:1 in the flat, a light
// and a dark look.
TEST_F(ChartTest, NoDataYetCanBeReadOnEveryStatisticsScreen) {
    for (const char* theme : {"50", "19", "1"}) {
        set_theme(theme);
        for (const char* name :
             {"pelun-stat-list", "pelun-stat-listcyclelength", "pelun-stat-temp", "pelun-stat-weight"}) {
            SCOPED_TRACE(std::string("theme ") + theme + ", " + name);
            open(name);
            // The text is asserted first: if it were not on screen, the search through the layout
            // problems below would find nothing and pass without having checked anything.
            ASSERT_TRUE(shows_text("No data yet"));
            for (const std::string& problem : platform::layout_problems())
                EXPECT_EQ(problem.find("\"No data yet\""), std::string::npos) << problem;
            open("pelun");
        }
    }
}

TEST_F(ChartTest, OneTemperatureGivesItsPointAndTheAverageLine) {
    entry(day(-3), "!ba!", "98.60");
    open("pelun-stat-temp");
    // The list has one entry although more than twenty columns are painted, so days without a
    // temperature add nothing to it.
    EXPECT_EQ(chart().values(), (std::vector<double>{98.6}));
    const auto dot = centre_of("point " + day(-3));
    ASSERT_TRUE(dot);
    EXPECT_NEAR(dot->y, 672, 0.5);
    // Three days back is index 4, at 750 - 4 * 40 = 590.
    EXPECT_NEAR(dot->x, stats::DayChart::column_x(4), 0.5);
    const auto line = objects_named("average line");
    ASSERT_EQ(line.size(), 1u);
    // The average of a single value is the value itself, so the line runs through the point at
    // 672. The line has a thickness, so the middle of its bounds is compared.
    EXPECT_NEAR((line[0]->contentBounds().yMin + line[0]->contentBounds().yMax) / 2, 672, 0.5);
    EXPECT_TRUE(shows_text(l10n::lg("lg_averageBodyTemp")));
    EXPECT_TRUE(shows_text("98.60"));
    EXPECT_FALSE(shows_text("No data yet"));
}

TEST_F(ChartTest, PaintingStopsTwoDaysBeforeTheEarliestValue) {
    entry(day(-25), "!ba!", "97.50");
    open("pelun-stat-temp");
    // The earliest value is 25 days old and painting goes two days further, to 27 days back, which
    // is index 28. The next index to paint is therefore 29, and this already fits into the first
    // block.
    EXPECT_EQ(chart().span(), 25);
    EXPECT_EQ(chart().block(), 28);
    EXPECT_EQ(chart().next_index(), 29);
    // Two drags of 600 units would be enough to paint another block if older columns were left;
    // the index staying at 29 shows that the limit holds.
    drag(100, 400, 700, 400);
    drag(100, 400, 700, 400);
    EXPECT_EQ(chart().next_index(), 29);
}

TEST_F(ChartTest, DraggingIntoThePastPaintsTheNextBlocks) {
    entry(day(-100), "!ba!", "97.50");
    entry(day(0), "!ba!", "97.80");
    open("pelun-stat-temp");
    EXPECT_EQ(chart().span(), 100);
    // The first block stops at index 40 although the values reach back 100 days, and column 40
    // stands at 750 - 40 * 40 = -850.
    EXPECT_EQ(chart().next_index(), 41);
    EXPECT_EQ(chart().oldest_x(), -850);
    // A drag to the left never paints, and the columns stay at their start.
    drag(700, 400, 100, 400);
    EXPECT_EQ(chart().shift(), 0);
    EXPECT_EQ(chart().next_index(), 41);
    // Short of 630 units: nothing yet.
    drag(100, 400, 600, 400);
    EXPECT_EQ(chart().shift(), 500);
    EXPECT_EQ(chart().next_index(), 41);
    // This adds 130 units to the 500 of the drag before, reaching 630 exactly, so the limit itself
    // already triggers painting. The block takes the next index from 41 to 85, which is 44 more
    // columns.
    drag(100, 400, 230, 400);
    EXPECT_EQ(chart().shift(), 630);
    EXPECT_EQ(chart().next_index(), 85);
    // The next block comes at 1130 units.
    drag(100, 400, 599, 400);
    EXPECT_EQ(chart().next_index(), 85);
    drag(100, 400, 101, 400);
    EXPECT_EQ(chart().shift(), 1130);
    // A full block of 44 would end at 129, but the earliest value is 100 days old and painting
    // ends two days before it, at index 103, so the next index stops at 104.
    EXPECT_EQ(chart().next_index(), 104);
    // The oldest column painted stops the drag at the left edge.
    for (int i = 0; i < 4; ++i)
        drag(0, 400, 760, 400);
    EXPECT_EQ(chart().shift(), -stats::DayChart::column_x(103));
    EXPECT_EQ(chart().next_index(), 104);
    // The line runs on from one block into the next.
    EXPECT_EQ(chart().values().size(), 2u);
    // Exactly one point for the oldest day also shows that no column was painted twice while the
    // blocks were added.
    EXPECT_EQ(objects_named("point " + day(-100)).size(), 1u);
}

TEST_F(ChartTest, BandsFollowThePeriodAndThePredictions) {
    // Period 2026-01-05 to 01-09, cycle 28, luteal half the cycle: the
    // ovulation is predicted on 01-19 and the fertile days are 01-14 to 01-18.
    core::prefs().cyclelength = 28;
    core::prefs().periodlength = 5;
    core::prefs().luteallength = "4";
    entry("2026-01-05", "!sp!");
    entry("2026-01-09", "!ep!");
    entry(day(0), "!ba!", "97.80");
    // The span would otherwise be the least one of 20 days, ending 22 days back on 2025-12-24, and
    // the columns for 12-22 and 12-17 would not be there to look at.
    entry(day(-60), "!ba!", "97.40"); // so that the first block holds 41 days
    open("pelun-stat-temp");
    struct Case {
        std::string day;
        std::vector<std::string> bands;
    };
    // The rightmost column is tomorrow, 01-16, so the ovulation predicted for 01-19 is off the
    // chart and its band can be checked on the earlier cycle alone. The first and last day of the
    // period have bands of their own instead of the plain one.
    const std::vector<Case> cases{
        {"2026-01-04", {}},
        {"2026-01-05", {"period start band"}},
        {"2026-01-07", {"period band"}},
        {"2026-01-09", {"period end band"}},
        {"2026-01-14", {"fertile band"}},
        {"2026-01-16", {"fertile band"}},
        // The same pattern runs backwards: the cycle before had its ovulation on 12-22.
        {"2025-12-22", {"ovulation band"}},
        {"2025-12-17", {"fertile band"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.day);
        // The difference is negative for past days: 2025-12-22 is 24 days back, which gives index
        // 25, and 01-16 gives index 0.
        const int index = 1 - core::day_difference("2026-01-15", c.day);
        // Every kind of band is tried for each day, so a second band in the same column fails the
        // comparison as well as a missing one.
        std::vector<std::string> got;
        for (const char* band :
             {"period band", "fertile band", "ovulation band", "period start band", "period end band"})
            if (!in_column(band, index, "pelun-stat-temp").empty())
                got.push_back(band);
        EXPECT_EQ(got, c.bands);
    }
}

TEST_F(ChartTest, NoPeriodStartNoFertileBandsAndTheWeightChartHasNone) {
    entry(day(0), "!ba!", "97.80");
    // The weight makes sure that the missing average line on the weight chart further down is not
    // just the result of a chart without values.
    entry(day(0), "!we!", "140");
    open("pelun-stat-temp");
    EXPECT_TRUE(objects_named("fertile band").empty());
    EXPECT_TRUE(objects_named("ovulation band").empty());
    // From here a period start exists, so fertile days could be predicted; that the weight chart
    // shows the start but no fertile or ovulation band comes from the kind of chart, not from
    // lacking data.
    entry("2026-01-05", "!sp!");
    open("pelun-stat-weight");
    ASSERT_EQ(scene(), "pelun-stat-weight");
    EXPECT_FALSE(objects_named("period start band").empty());
    EXPECT_TRUE(objects_named("fertile band").empty());
    EXPECT_TRUE(objects_named("ovulation band").empty());
    EXPECT_TRUE(objects_named("average line").empty());
    EXPECT_FALSE(centre_of("hint"));
}

TEST_F(ChartTest, MarksOfTheDaysEntries) {
    struct Case {
        std::string name;
        std::function<void(const std::string&)> write;
        std::string mark;
    };
    // Two entries on one day share a single mark. One unprotected entry is enough for the plain
    // double heart, and the protected double heart needs both to be protected.
    const std::vector<Case> cases{
        {"one unprotected next to a protected one",
         [](const std::string& d) {
             intercourse(d, "1");
             intercourse(d, "0");
         },
         "mark action_heart_multi.png"},
        {"two protected",
         [](const std::string& d) {
             intercourse(d, "1");
             intercourse(d, "1");
         },
         "mark action_heart_prot_multi.png"},
        {"one protected", [](const std::string& d) { intercourse(d, "1"); }, "mark action_heart_prot.png"},
        {"pill", [](const std::string& d) { entry(d, "!tp!"); }, "mark pill.png"},
        {"ovulation test negative", [](const std::string& d) { entry(d, "!ov!", "2"); },
         "mark day_ovulation_neg.png"},
        {"symptoms", [](const std::string& d) { entry(d, "!sy!", "1-1*"); }, "mark symptoms2.png"},
        {"mucus", [](const std::string& d) { entry(d, "!cm!", "3"); }, "mark mucus"},
        {"cervix", [](const std::string& d) { entry(d, "!ce!", "3*1*2*1"); }, "mark cervix"},
        {"a bad mood", [](const std::string& d) { entry(d, "!mo!", "80"); }, "mark mood_red.png"},
    };
    // Each case gets a day of its own, from yesterday backwards, so the marks cannot mix. The
    // second loop resets the offset and must go through the cases in the same order to find each
    // mark in its column.
    int offset = -1;
    for (const Case& c : cases)
        c.write(day(offset--));
    open("pelun-stat-temp");
    offset = -1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Yesterday has offset -1 and so index 2; the ninth case has index 10.
        const int index = 1 - offset--;
        EXPECT_EQ(in_column(c.mark, index, "pelun-stat-temp").size(), 1u);
        // The column one further to the left belongs to the next case or, after the last one, to a
        // day without entries, so a mark found there would have been painted a day off.
        EXPECT_TRUE(in_column(c.mark, index + 1, "pelun-stat-temp").empty());
    }
    // The mucus mark is its letter, in a colour that stands out from the
    // chart's page by 3:1; a high, medium-firm cervix is drawn high and tinted.
    EXPECT_TRUE(shows_text("C"));
    // The mucus mark is looked up by its object name here, while the line before looks for the
    // letter it displays.
    for (const std::string& problem : platform::layout_problems())
        EXPECT_EQ(problem.find("\"mark mucus\""), std::string::npos) << problem;
    const auto cervix = objects_named("mark cervix");
    ASSERT_EQ(cervix.size(), 1u);
    EXPECT_EQ(cervix[0]->fill.top.r, 207);
    EXPECT_LT(cervix[0]->contentBounds().yMax, 200);
}

TEST_F(ChartTest, TrendOfValueSeries) {
    using stats::HintColour;
    // The steps are differences between neighbouring values. Each sum is rounded to hundredths, as
    // an entered temperature would be, so that errors of binary fractions do not pile up along the
    // series and push a step across a limit.
    auto series = [](double start, std::initializer_list<double> steps) {
        std::vector<double> v{start};
        for (double s : steps)
            v.push_back(std::round((v.back() + s) * 100) / 100);
        return v;
    };
    struct Case {
        std::string name;
        std::vector<double> values;
        std::string key;
        HintColour colour;
    };
    // Steps of 0 or 0.1 are calm and a step of 0.5 either way counts. A drop is judged together
    // with the change before it, but eight calm steps in between make that earlier change
    // forgotten: with eight the second drop is a single drop, with seven it is a drop after a
    // drop. The limit is not the same in both directions: 36.40 to 36.80 is still calm, 36.80 to
    // 36.40 is a drop. One value has no steps and counts as calm.
    const std::vector<Case> cases{
        {"no change at all", series(36.5, {0, 0, 0, 0, 0, 0, 0, 0, 0}), "lg_ovuTempPrediction1",
         HintColour::plain},
        {"a rise", series(36.4, {0, 0.1, 0, 0.5, 0}), "lg_ovuTempPrediction2", HintColour::green},
        {"a drop after a drop", series(36.9, {-0.5, 0, -0.4}), "lg_ovuTempPrediction3", HintColour::green},
        {"a drop after a rise", series(36.4, {0.5, 0, -0.5}), "lg_ovuTempPrediction4", HintColour::blue},
        {"a single drop", series(36.9, {0, -0.5, 0}), "lg_ovuTempPrediction5", HintColour::green},
        {"a drop, eight calm steps, a drop", series(36.9, {-0.5, 0, 0, 0, 0, 0, 0, 0, 0, -0.5}),
         "lg_ovuTempPrediction5", HintColour::green},
        {"a drop, seven calm steps, a drop", series(36.9, {-0.5, 0, 0, 0, 0, 0, 0, 0, -0.5}),
         "lg_ovuTempPrediction3", HintColour::green},
        {"eight calm steps after a drop are stable", series(36.9, {-0.5, 0, 0, 0, 0, 0, 0, 0, 0}),
         "lg_ovuTempPrediction1", HintColour::plain},
        {"seven calm steps after a drop are not", series(36.9, {-0.5, 0, 0, 0, 0, 0, 0, 0}),
         "lg_ovuTempPrediction5", HintColour::green},
        {"36.40 to 36.80 is cut down to 0.399 and calm",
         {36.40, 36.80},
         "lg_ovuTempPrediction1",
         HintColour::plain},
        {"36.80 to 36.40 is a drop", {36.80, 36.40}, "lg_ovuTempPrediction5", HintColour::green},
        {"one value", {36.5}, "lg_ovuTempPrediction1", HintColour::plain},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Key and colour are compared as one hint, which matters since three different sentences
        // share the colour green for a drop.
        EXPECT_EQ(stats::temperature_trend(c.values), (stats::TrendHint{c.key, c.colour}));
    }
}

TEST_F(ChartTest, TheHintNeedsTenValuesOfTheLastThirtyDaysAndToday) {
    struct Case {
        std::string name;
        std::vector<int> days; // days from today with a value
        bool pregnancy_start_on_chosen_day;
        std::string key;
    };
    // The lists differ in one thing each: nine is ten without the oldest day, and the third has
    // more than enough values but leaves out day 0.
    std::vector<int> ten, nine, twenty_not_today;
    for (int i = 0; i < 10; ++i)
        ten.push_back(-i);
    for (int i = 0; i < 9; ++i)
        nine.push_back(-i);
    for (int i = 1; i <= 20; ++i)
        twenty_not_today.push_back(-i);
    const std::vector<Case> cases{
        {"ten values with today's", ten, false, "lg_ovuTempPrediction1"},
        {"nine values", nine, false, "lg_ovuTempPrediction7"},
        {"twenty values, none today", twenty_not_today, false, "lg_ovuTempPrediction7"},
        {"the chosen day starts a pregnancy", ten, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one database, so values of the case before would otherwise count towards
        // the ten.
        core::db().run("DELETE FROM data", {});
        // All values are equal, so once there are enough of them the trend has no change to report
        // and the expected sentence is the calm one.
        for (int d : c.days)
            entry(day(d), "!ba!", "97.70");
        // The chosen day is the same in all cases, 2026-01-10, so the pregnancy entry is what
        // makes the last case differ from the first.
        app::state().showyear = 2026;
        app::state().showmonth = 1;
        app::state().choosedday = 10;
        if (c.pregnancy_start_on_chosen_day)
            entry("2026-01-10", "!pr!");
        open("pelun-stat-temp");
        EXPECT_EQ(temp()->hint().key, c.key);
        // An empty key stands for no sentence and is not looked up; the prefix and the closing
        // text remain.
        const std::string sentence = c.key.empty() ? "" : l10n::lg(c.key);
        EXPECT_EQ(temp()->hint_text(), "BETA: " + sentence + l10n::lg("lg_ovuTempPrediction6"));
        EXPECT_TRUE(shows_text(temp()->hint_text()));
        open("pelun");
    }
}

// The hint ends with the warning that the curve is no method of
// contraception: in every language, the hint with a sentence and the one
// asking for more values lie wholly above the ad banner's band, inside the
// screen's width.
TEST_F(ChartTest, TheWholeHintShowsAboveTheBannerInEveryLanguage) {
    // The lowest 100 units of the visible area are taken as the banner's band.
    const double banner_top = ui::min_vis_y() + ui::visible_height() - 100;
    // Ten equal values give the sentence of a calm curve, nine give the request for more values,
    // so both kinds of text are measured.
    for (int values : {10, 9}) {
        core::db().run("DELETE FROM data", {});
        for (int i = 0; i < values; ++i)
            entry(day(-i), "!ba!", "97.70");
        for (const l10n::LanguageInfo& language : l10n::k_languages) {
            // Languages are numbered from 1, and the number comes from the entry's position in the
            // array. The loop variable must stay a reference, as the address of a copy would have
            // nothing to do with the array.
            const int number = static_cast<int>(&language - l10n::k_languages.data()) + 1;
            SCOPED_TRACE(std::to_string(values) + " values, language " + std::to_string(number));
            set_language(number);
            open("pelun-stat-temp");
            const auto hints = objects_named("hint");
            ASSERT_EQ(hints.size(), 1u);
            const Bounds b = hints[0]->contentBounds();
            EXPECT_LE(b.yMax, banner_top);
            EXPECT_GE(b.yMin, 855); // below the two buttons under the chart
            EXPECT_GE(b.xMin, ui::min_vis_x());
            EXPECT_LE(b.xMax, ui::min_vis_x() + ui::visible_width());
            open("pelun");
        }
    }
}

TEST_F(ChartTest, TheAddButtonOpensTheEditorForTodayAndTheEditorReturnsHere) {
    entry(day(-1), "!ba!", "97.70");
    // The calendar is set to another year on purpose: the checks after the tap then show that the
    // button moved the chosen date to today, 2026-01-15, and did not just keep it.
    app::state().showyear = 2025;
    open("pelun-stat-temp");
    ASSERT_TRUE(centre_of("add"));
    tap_named("add");
    settle();
    EXPECT_EQ(scene(), "pelun-temp");
    EXPECT_EQ(app::state().showyear, 2026);
    EXPECT_EQ(app::state().showmonth, 1);
    EXPECT_EQ(app::state().choosedday, 15);
    // The temperature editor comes back to the chart it was opened from.
    EXPECT_EQ(app::director().getPrevScene(), "pelun-stat-temp");
    // With today's value there is no add button.
    entry(day(0), "!ba!", "97.90");
    open("pelun-stat-temp");
    EXPECT_FALSE(centre_of("add"));
    EXPECT_TRUE(temp()->today_flag());
}

TEST_F(ChartTest, TheWeightChartInTheChosenUnit) {
    // A value from two days ago fills the chart but leaves today free, which is what the add
    // button depends on.
    entry(day(-2), "!we!", "147.6");
    core::prefs().weight = "2";
    open("pelun-stat-weight");
    ASSERT_EQ(scene(), "pelun-stat-weight");
    EXPECT_TRUE(shows_text("10,7"));
    EXPECT_TRUE(shows_text(l10n::lg("lg_chartweight")));
    ASSERT_TRUE(centre_of("add"));
    tap_named("add");
    settle();
    EXPECT_EQ(scene(), "pelun-weight");
    // A weight recorded for tomorrow stands in the rightmost column.
    entry(day(1), "!we!", "150");
    core::prefs().weight = "1";
    open("pelun-stat-weight");
    const auto dot = centre_of("point " + day(1));
    ASSERT_TRUE(dot);
    // Tomorrow is index 0, whose centre is at x 750, so a value dated after today still has its
    // column.
    EXPECT_NEAR(dot->x, 750, 0.5);
    EXPECT_TRUE(shows_text("68.0"));
}

TEST_F(ChartTest, TheButtonsSwitchBetweenTheChartsAndTheKeysLeave) {
    open("pelun-stat-temp");
    tap_named("weight");
    settle();
    EXPECT_EQ(scene(), "pelun-stat-weight");
    // Tapping the button of the chart already shown leaves the scene as it is.
    tap_named("weight");
    settle();
    EXPECT_EQ(scene(), "pelun-stat-weight");
    tap_named("temperature");
    settle();
    EXPECT_EQ(scene(), "pelun-stat-temp");
    key("menu");
    EXPECT_EQ(scene(), "pelun-prefs");
    open("pelun-stat-weight");
    key("back");
    EXPECT_EQ(scene(), "pelun");
}

TEST_F(ChartTest, MailAttachesAPictureOfTheChart) {
    entry(day(0), "!ba!", "97.80");
    entry(day(-1), "!ba!", "98.20");
    // The diary holds temperatures but no weights, so the second round mails the weight chart with
    // its empty scale.
    for (const auto& [scene_name, file, subject] :
         std::vector<std::tuple<std::string, std::string, std::string>>{
             {"pelun-stat-temp", "tempchart.jpg", "lg_wztempchart"},
             {"pelun-stat-weight", "weightchart.jpg", "lg_wzweightchart"}}) {
        SCOPED_TRACE(scene_name);
        // The outbox is emptied before each round, since the check below expects exactly one mail.
        std::filesystem::remove_all(documents() + "/Outbox");
        open(scene_name);
        tap_named("mail");
        settle(50);
        // The picture of the chart between the title bar and the buttons.
        const Pixmap picture = read_image(documents() + "/" + file);
        const Bounds area = stats::ChartScene::capture_area();
        // The area is in stage units and the picture in pixels: 1080 / 768 is about 1.41 pixels
        // per unit across, 2160 / 1024 about 2.11 down. Two pixels are allowed for rounding at the
        // edges.
        EXPECT_NEAR(picture.width, area.width() * 1080 / 768, 2);
        EXPECT_NEAR(picture.height, area.height() * 2160 / 1024, 2);
        const auto mails = read_outbox(documents());
        ASSERT_EQ(mails.size(), 1u);
        EXPECT_EQ(mails[0].header("subject"), l10n::lg(subject));
        EXPECT_EQ(mails[0].body, l10n::lg("lg_wzchartbody"));
        ASSERT_EQ(mails[0].attachments.size(), 1u);
        const EmlPart& part = mails[0].attachments[0];
        // Only the beginning of the content type is compared, so parameters after it, such as a
        // name, do no harm.
        EXPECT_EQ(part.headers.at("content-type").rfind("image/jpeg", 0), 0u);
        EXPECT_NE(part.headers.at("content-disposition").find(file), std::string::npos);
        ASSERT_GE(part.content.size(), 3u);
        // A JPEG file starts with these three bytes, so the attachment is one in content and not
        // just by its name and type.
        EXPECT_EQ(part.content.substr(0, 3), "\xff\xd8\xff");
        // The file is read in binary mode so that no line ends are translated and the attachment
        // can be compared byte for byte.
        std::ifstream in(documents() + "/" + file, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        EXPECT_EQ(part.content, bytes.str());
    }
}

TEST_F(ChartTest, TheDesktopBuildHasNoMailButton) {
    // The flag is set before the scene is opened, so it already holds when the buttons are made.
    app::state().osxapp = 1;
    open("pelun-stat-temp");
    EXPECT_FALSE(centre_of("mail"));
}

} // namespace
} // namespace statstest
