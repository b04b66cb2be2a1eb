/*
 * The day chart of the temperature and weight charts (see daychart.h).
 */
#include "stats/daychart.h"

#include "app/state.h"
#include "core/cycle.h"
#include "core/dates.h"
#include "core/db.h"
#include "core/keys.h"
#include "core/state.h"
#include "core/text.h"
#include "core/theme.h"
#include "core/value.h"
#include "l10n/languages.h"
#include "stats/units.h"
#include "ui/kit.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace stats {

using namespace platform;
using l10n::lg;

namespace {

constexpr double k_value_top = 150;   // y of the scale's top
// The scale ends at 150 + 580 = 730, which keeps the lowest point 20 above the baseline.
constexpr double k_value_range = 580; // y 150 to 730
constexpr double k_baseline = 750;    // the 4-unit line under the columns
constexpr double k_band_top = 150;    // bands run from here to the baseline
constexpr double k_month_label_y = 105;
constexpr double k_day_number_y = 752;
constexpr double k_chart_bottom = 800; // the drag area ends here

// Takes off the tiny errors of floating point sums before chart_y rounds down; 323.9999999 would
// otherwise become 323 and not 324.
double round2(double v) {
    return std::round(v * 100) / 100;
}

// The weight unit, as the preference mirror holds it: "1" kilograms, "0"
// pounds, anything else stone.
enum class WeightUnit { kilograms, pounds, stone };
WeightUnit weight_unit() {
    const std::string& w = core::prefs().weight;
    return w == "1" ? WeightUnit::kilograms : w == "0" ? WeightUnit::pounds : WeightUnit::stone;
}

// Only "0" means Fahrenheit; an empty or unknown preference shows Celsius.
bool celsius() {
    return core::prefs().temperature != "0";
}

Rgba with_alpha(Rgba c, double alpha) {
    c.a = alpha;
    return c;
}

} // namespace

// Rounds both ends to whole units and widens them by the margin, so that the extreme values
// themselves stay inside. Temperatures from 97.2 to 98.6 give 97 - 0.5 = 96.5 at the bottom and 99
// + 0.5 = 99.5 at the top.
ChartScale chart_scale(ChartKind kind, std::optional<double> highest, std::optional<double> lowest) {
    ChartScale s;
    const bool temperature = kind == ChartKind::temperature;
    // If either end is missing both are replaced, which gives an empty chart a usable scale: 93.5
    // to 104.5 for the temperature, 79 to 201 for the weight.
    if (!highest || !lowest) {
        s.no_data = true;
        highest = temperature ? 104.0 : 200.0;
        lowest = temperature ? 94.0 : 80.0;
    }
    const double margin = temperature ? 0.5 : 1.0;
    s.top = static_cast<double>(core::round_half_up(*highest)) + margin;
    s.bottom = static_cast<double>(core::round_half_up(*lowest)) - margin;
    return s;
}

int chart_y(const ChartScale& scale, double value) {
    const double t = round2(value);
    // The lower limit of 1 prevents a division by zero for a scale whose ends are equal.
    const double range = std::max(1.0, scale.top - scale.bottom);
    return static_cast<int>(std::floor(round2(k_value_top + (scale.top - t) * k_value_range / range)));
}

// Scale values are in Fahrenheit or pounds whatever the user's unit is; only the text is
// converted, so a change of unit does not move the lines.
std::string grid_label(ChartKind kind, double value) {
    if (kind == ChartKind::temperature)
        return core::numbersToLang(celsius() ? fahrenheit_to_celsius(value) + " c"
                                             : shortest_number(value) + " F");
    switch (weight_unit()) {
    case WeightUnit::kilograms:
        return core::numbersToLang(pounds_to_kilogram(value) + " kg");
    case WeightUnit::pounds:
        return core::numbersToLang(shortest_number(value) + " lb");
    case WeightUnit::stone:
        break;
    }
    return stone_chart_text(value);
}

// In Fahrenheit and pounds the stored text is shown as it was saved, not a number formatted again;
// the other units are worked out from the parsed value.
std::string point_label(ChartKind kind, const std::string& stored, double value) {
    if (kind == ChartKind::temperature)
        return core::numbersToLang(celsius() ? fahrenheit_to_celsius(value) : stored);
    switch (weight_unit()) {
    case WeightUnit::kilograms:
        return core::numbersToLang(pounds_to_kilogram(value));
    case WeightUnit::pounds:
        return core::numbersToLang(stored);
    case WeightUnit::stone:
        break;
    }
    return stone_chart_text(value);
}

// Makes one line per half unit, both ends included: 96.5 to 99.5 gives 6 steps and 7 lines. The
// caller decides which of them are drawn, and a line without a label has an empty optional.
std::vector<GridLine> chart_grid(ChartKind kind, const ChartScale& scale) {
    std::vector<GridLine> lines;
    std::optional<int> last_labelled;
    // Counted in half units from the top, so that no sum of steps drifts.
    const int steps = static_cast<int>(std::round((scale.top - scale.bottom) * 2));
    for (int k = 0; k <= steps; ++k) {
        GridLine line;
        line.value = scale.top - 0.5 * k;
        line.y = chart_y(scale, line.value);
        // Whole units get the thicker line, half units the thinner one.
        line.width = line.value == std::floor(line.value) ? 4 : 2;
        // Labels keep at least 20 apart, measured from the last labelled line and not from the
        // last line. On a scale of 79 to 201 the line of 201 at y 150 has a label, and the next
        // one is 196.5 at y 171, since 197 at y 169 is still too close.
        if (!last_labelled || line.y >= *last_labelled + 20) {
            line.label = grid_label(kind, line.value);
            last_labelled = line.y;
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

// ---- The chart ----------------------------------------------------------------

DayChart::DayChart(Group& view, ChartKind kind, const std::string& today)
    : m_kind(kind), m_entry_kind(kind == ChartKind::temperature ? core::keys::ba : core::keys::we),
      m_today(today) {
    const bool temperature = kind == ChartKind::temperature;
    m_cat = ui::rgba(core::theme().listcattext);
    // The white looks' category colour is a faint black, made for lines;
    // the labels take it at a strength that can be read.
    m_label = with_alpha(m_cat, std::max(m_cat.a, 170.0));
    // The red part of the page colour alone decides between a dark and a light look.
    const bool dark_page = ui::rgba(core::theme().listpageback).r < 128;

    // Scale: the highest and lowest stored values, compared as numbers.
    const std::string high = temperature ? core::db_templowhigh("0") : core::db_weightlowhigh("0");
    const std::string low = temperature ? core::db_templowhigh("1") : core::db_weightlowhigh("1");
    // A text that is no number gives an empty optional, which chart_scale treats as no data.
    m_scale = chart_scale(kind, core::to_number(high), core::to_number(low));

    // Span: whole days from the earliest value to today, at least 20.
    const auto earliest = core::db().scalar("SELECT MIN(day) FROM data WHERE userid = ? AND kind = ?",
                                            {core::prefs().actuserid, m_entry_kind});
    // These 20 days also stand when the user has no entry of this kind or only recent ones.
    m_span = 20;
    if (earliest && !earliest->empty())
        m_span = std::max(20, core::day_difference(*earliest, today));
    // A span below 40 is painted in one go: 20 gives a block of 23, the columns 0 to 23, and
    // m_next becomes 24, past the limit of m_span + 3 in drag_ended. Longer spans start with 40
    // and get the rest as the user drags.
    m_block = m_span < 40 ? m_span + 3 : 40;

    const double width = Display::metrics().contentWidth;
    const double left = ui::min_vis_x();

    // The touch area under everything: a drag anywhere on the chart moves
    // the columns.
    m_drag_area = Display::newRect(&view, 0, 101, width, k_chart_bottom - 101);
    m_drag_area->isVisible = false;
    // The area is invisible, and an invisible object gets no touches unless it is marked as
    // hit-testable.
    m_drag_area->isHitTestable = true;
    m_drag_area->name = "chart drag area";
    m_drag_area->addTouchListener(m_liveness.guard()([this](const TouchEvent& e) {
        switch (e.phase) {
        case TouchPhase::began:
            // The focus keeps this touch's events coming here even when the finger leaves the
            // area.
            Display::setFocus(m_drag_area, e.id);
            // Every later position is worked out from this start and the whole distance of the
            // finger, so moves do not add up errors and a drag past the limit is not stored.
            m_drag_shift = shift();
            break;
        case TouchPhase::moved:
            set_shift(m_drag_shift + e.x - e.xStart);
            break;
        case TouchPhase::ended:
        case TouchPhase::cancelled:
            Display::setFocus(nullptr, e.id);
            // The final shift has to be set before drag_ended, which reads it to decide whether
            // older columns are due. A cancelled touch keeps its shift but loads nothing.
            set_shift(m_drag_shift + e.x - e.xStart);
            if (e.phase == TouchPhase::ended)
                drag_ended(e.xStart, e.x);
            break;
        }
        return true;
    }));

    // Behind the columns: the average line and, for the temperature, the grid.
    m_average = Display::newGroup(&view);
    m_average->name = "average";
    // The lines come from the same scale as the points, so both use the same y for a value.
    const std::vector<GridLine> grid = chart_grid(kind, m_scale);
    // Half units closer than 6 apart (a wide weight range) would run into
    // one grey block: then only the labelled values get their lines.
    const double pitch = k_value_range / std::max(1.0, (m_scale.top - m_scale.bottom) * 2);
    const bool every_line = pitch >= 6;
    auto draw_grid_lines = [&](Group& into) {
        for (const GridLine& g : grid) {
            if (!every_line && !g.label)
                continue;
            auto line = Display::newLine(&into, 0, g.y, width, g.y);
            line->strokeWidth = g.width;
            line->stroke = with_alpha(m_cat, 50);
            line->name = "grid line";
        }
    };
    GroupPtr grid_below = Display::newGroup(&view);
    grid_below->name = "grid";
    // Groups made later are drawn on top, so the temperature's lines lie behind the columns; the
    // weight's lines are drawn further down, over them.
    if (temperature)
        draw_grid_lines(*grid_below);

    // The columns: the blocks, and above them the controls that move with them.
    m_columns = Display::newGroup(&view);
    m_columns->name = "columns";
    // This group has to stay the last child of the columns; paintchart relies on that when it puts
    // new blocks under it.
    m_controls = Display::newGroup(m_columns.get());
    m_controls->name = "controls";

    // The baseline, and above the columns the labels (and the weight's grid).
    auto baseline = Display::newRect(&view, 0, k_baseline - 2, width, 4);
    if (temperature || !dark_page)
        baseline->fill = Paint::solid(m_cat);
    else
        baseline->setFillColor(255, 255, 255, 50);
    baseline->name = "baseline";
    GroupPtr grid_above = Display::newGroup(&view);
    grid_above->name = "grid labels";
    if (!temperature)
        draw_grid_lines(*grid_above);
    // These labels are not part of the columns group and so stay in place while the columns are
    // dragged.
    for (const GridLine& g : grid)
        if (g.label)
            add_text(*grid_above, *g.label, left + 6, g.y - 22, 18, m_label, true);

    if (m_scale.no_data) {
        TextOptions o;
        o.text = lg("lg_nodatanow");
        o.font = app::state().systemFontBold;
        o.fontSize = 40;
        TextPtr t = Display::newText(&view, o);
        if (temperature || !dark_page)
            t->setTextColor(m_cat.r, m_cat.g, m_cat.b, 160);
        else
            t->setTextColor(255, 255, 255, 160);
        t->x = left + ui::visible_width() / 2;
        t->y = (k_value_top + k_baseline) / 2;
        t->name = "nodata";
    }

    // The first block comes last because painting needs the scale, the block size, the columns
    // group and the average group set up above.
    paintchart(0, m_block);
}

DayChart::~DayChart() = default;

// Indexes count back in time from tomorrow: 0 is tomorrow, 1 is today, 2 is yesterday. A greater
// index is therefore an older day, further to the left.
std::string DayChart::day_of(int index) const {
    return core::add_days(m_today, 1 - index);
}

TextPtr DayChart::add_text(Group& into, const std::string& text, double left, double top, double size,
                           Rgba colour, bool bold) {
    TextOptions o;
    o.text = text;
    o.font = bold ? app::state().systemFontBold : app::state().systemFont;
    o.fontSize = size;
    TextPtr t = Display::newText(&into, o);
    // With both anchors at 0 the position means the text's upper left corner; the label code in
    // paint_column counts on that when it adds the width to x.
    t->anchorX = 0;
    t->anchorY = 0;
    t->x = left;
    t->y = top;
    t->fill = Paint::solid(colour);
    return t;
}

// Reads the entries of a whole block at once, so that painting a column needs no query for its
// values. Both days are included, and a day without rows has no key in the map.
std::map<std::string, DayChart::DayEntries> DayChart::read_block(const std::string& oldest,
                                                                 const std::string& newest) const {
    std::map<std::string, DayEntries> days;
    const std::string& user = core::prefs().actuserid;
    // The first row of a day and kind counts, as for the day screen.
    core::sql::Statement st = core::db().prepare(
        "SELECT day, value FROM data WHERE userid = ? AND kind = ? AND day >= ? AND day <= ? ORDER BY id");
    // One prepared statement serves the kinds in turn. A kind that add_marks or paint_column looks
    // up has to be in this list, or its mark would not appear.
    for (const char* kind :
         {core::keys::ba, core::keys::we, core::keys::sp, core::keys::ep, core::keys::hs, core::keys::tp,
          core::keys::ov, core::keys::sy, core::keys::cm, core::keys::ce, core::keys::mo}) {
        st.reset();
        st.bind_all({user, kind, oldest, newest});
        // try_emplace leaves an existing value alone; with the order by id this makes the first
        // row win over later duplicates.
        while (st.step())
            days[st.text(0)].values.try_emplace(kind, st.text(1));
    }
    core::sql::Statement sex =
        core::db().prepare("SELECT day, protected FROM multisex WHERE userid = ? AND day >= ? AND day <= ?");
    sex.bind_all({user, oldest, newest});
    // Rows are counted per day, and a single row that is not "1" makes the whole day count as
    // unprotected.
    while (sex.step()) {
        DayEntries& d = days[sex.text(0)];
        ++d.intercourse;
        d.all_protected = d.all_protected && sex.text(1) == "1";
    }
    return days;
}

// Paints the columns from start to start + count, both included, so a count of 23 makes 24
// columns. Blocks have to follow each other without a gap, from new to old, because m_previous
// carries the line on from one block to the next.
void DayChart::paintchart(int start, int count) {
    // The cycle start is the same for every column of a block.
    std::string cycle_start, real_start;
    // Only the temperature's fertile and ovulation bands use these two dates; for the weight they
    // stay empty.
    if (m_kind == ChartKind::temperature) {
        cycle_start = core::db_getlastperiod("");
        real_start = core::db_getlastperiod("", 1);
    }
    // The older day has the greater index, so the block's end comes first here.
    const auto days = read_block(day_of(start + count), day_of(start));
    Block block;
    block.group = Display::newGroup();
    // Positions count from 1, so numChildren() is the place of the last child, the controls;
    // inserting there moves the controls up by one.
    m_columns->insert(m_columns->numChildren(), block.group); // under the controls
    block.group->name = "block";
    // The order of creation is the drawing order: bands at the back, then marks, lines, dots and
    // texts. Thus a later column's band cannot cover an earlier column's point in this block.
    for (GroupPtr* layer : {&block.back, &block.marks, &block.lines, &block.dots, &block.texts})
        *layer = Display::newGroup(block.group.get());
    block.back->name = "bands";
    block.marks->name = "marks";
    block.lines->name = "line";
    block.dots->name = "dots";
    block.texts->name = "texts";
    // The column painters draw into these members, so they have to point to the new block before
    // the first paint_column.
    m_back = block.back;
    m_marks = block.marks;
    m_lines = block.lines;
    m_dots = block.dots;
    m_texts = block.texts;
    // The month names reach up to 170 units to the right of their column,
    // and the line joins the block's newest point to the one before it.
    block.left = column_x(start + count) - 20;
    block.right = column_x(start) + 170;
    // The newer point may lie many columns to the right if the days between have no value. Without
    // this the block could be hidden while its joining line still crosses the screen.
    if (m_previous)
        block.right = std::max(block.right, m_previous->x + 10);
    m_blocks.push_back(block);
    // Stands in for days without entries; they still get their number, separator and bands.
    static const DayEntries none;
    for (int i = start; i <= start + count; ++i) {
        const auto it = days.find(day_of(i));
        paint_column(i, it == days.end() ? none : it->second, cycle_start, real_start);
    }
    // set_shift takes its limit from m_oldest_x, so a new block at once allows the drag to go
    // further. m_next is the first index not yet painted.
    m_oldest_x = column_x(start + count);
    m_next = start + count + 1;
    // The average is taken over the painted columns, so it can change with each older block.
    if (m_kind == ChartKind::temperature)
        renew_average();
    show_blocks_in_view();
}

// Hides blocks that lie wholly outside the screen. Their edges are in the columns' own coordinates
// and need the shift added: with a width of 768, a block from -900 to -100 is hidden at shift 0
// and shown from shift 100 on.
void DayChart::show_blocks_in_view() {
    const double shift = m_columns->x;
    const double width = Display::metrics().contentWidth;
    for (Block& b : m_blocks)
        b.group->isVisible = b.right + shift >= 0 && b.left + shift <= width;
}

void DayChart::paint_column(int index, const DayEntries& entries, const std::string& cycle_start,
                            const std::string& real_start) {
    const double x = column_x(index);
    const std::string day = day_of(index);
    const std::string* stored = entries.value(m_entry_kind);
    const std::string text = stored ? *stored : std::string();

    // Day number and separator.
    const std::string dd = day.size() >= 10 ? day.substr(8, 2) : std::string();
    add_text(*m_texts, core::numbersToLang(dd), x - 10, k_day_number_y, 16, m_label);
    // The first of a month gets a taller and thicker separator, from y 120 and 5 wide instead of
    // from 150 and 2 wide; half of that width is taken off so that both are centred 20 left of the
    // column's middle.
    const bool first_of_month = dd == "01";
    auto separator =
        Display::newRect(m_back.get(), x - 20 - (first_of_month ? 2.5 : 1), first_of_month ? 120 : 150,
                         first_of_month ? 5 : 2, k_baseline - (first_of_month ? 120 : 150));
    separator->fill = Paint::solid(with_alpha(m_cat, first_of_month ? 70 : 50));
    separator->name = "separator";

    // The month's name on the 1st and the 15th.
    if (dd == "01" || dd == "15") {
        const auto month = core::to_number(day.substr(5, 2));
        const std::string name = l10n::lg_entry("lg_months", month ? static_cast<int>(*month) : 0);
        TextPtr label = add_text(*m_texts, core::numbersToLang(name + " " + day.substr(0, 4)), x + 10,
                                 k_month_label_y, 20, Rgba{255, 0, 0, 255}, true);
        // Near the newest day the name would run past the strip's right
        // end, off the screen where nothing can scroll it back: it ends
        // at the strip's end instead, over the days before.
        const double strip_end = column_x(0) + 18;
        // The width is known only once the text exists, so the label is placed first and moved
        // back if needed.
        if (label->x + label->width() > strip_end)
            label->x = strip_end - label->width();
    }

    // Bands, a later one over an earlier one.
    auto band = [&](Rgba colour, const char* name) {
        auto rect = Display::newRect(m_back.get(), x - 10, k_band_top, 20, k_baseline - k_band_top);
        rect->fill = Paint::solid(colour);
        rect->name = name;
    };
    // The colours are partly transparent, so on a day with several bands the lower ones show
    // through.
    if (core::db_istodayinperiod(day) == "1")
        band({255, 0, 0, 60}, "period band");
    // Without a known cycle start there is nothing to count from, and both bands are left out.
    if (m_kind == ChartKind::temperature && !cycle_start.empty()) {
        const std::string code = core::calc_actdaywhat(cycle_start, day, 0, real_start);
        if (code == "pfe")
            band({255, 255, 0, 90}, "fertile band");
        else if (code == "pov")
            band({255, 255, 0, 190}, "ovulation band");
    }
    if (entries.value(core::keys::sp))
        band({255, 0, 0, 90}, "period start band");
    if (entries.value(core::keys::ep))
        band({255, 0, 0, 40}, "period end band");

    // The marks come before the return below, so a day without a value still shows them.
    add_marks(x, entries);

    // The value's point, joined to the one before.
    if (index == 1 && !text.empty())
        m_today_painted = true;
    // A missing, unreadable or out-of-scale value gets no point and no share in the average.
    // m_previous stays as it is, so the line runs straight on from the newer point to the next
    // older one across the gap.
    const auto value = core::to_number(text);
    if (text.empty() || !value || *value < m_scale.bottom || *value > m_scale.top)
        return;
    m_values.push_back(*value);
    const Point here{x, static_cast<double>(chart_y(m_scale, *value))};
    const bool temperature = m_kind == ChartKind::temperature;
    // Columns are painted from new to old, so m_previous is the newer neighbour on the right; the
    // newest point has none and draws no line.
    if (m_previous) {
        // Two lines on the same path make one stroke: a wide light one below and a narrow dark one
        // on top.
        auto under = Display::newLine(m_lines.get(), m_previous->x, m_previous->y, here.x, here.y);
        under->strokeWidth = 10;
        under->stroke = temperature ? Rgba{244, 255, 55, 150} : Rgba{0, 255, 55, 150};
        auto over = Display::newLine(m_lines.get(), m_previous->x, m_previous->y, here.x, here.y);
        over->strokeWidth = 5;
        over->stroke = {44, 55, 55, 180};
    }
    auto dot = Display::newCircle(m_dots.get(), here.x, here.y, 7);
    dot->fill = Paint::solid(temperature ? Rgba{40, 255, 55, 150} : Rgba{19, 121, 154, 250});
    dot->name = "point " + day;
    add_text(*m_texts, point_label(m_kind, text, *value), x - 17, here.y - 25, 15, m_label);
    m_previous = here;
}

// Draws into the layer of the block being painted; cx and cy are the middle of the picture.
void DayChart::add_mark(const std::string& file, double cx, double cy, double w, double h) {
    ImagePtr img = Display::newImageRect(m_marks.get(), "graphics/theme0/" + file, Folder::Resource, w, h);
    img->x = cx;
    img->y = cy;
    img->name = "mark " + file;
}

void DayChart::add_marks(double x, const DayEntries& e) {
    // The marks stack in a fixed order in the lower part of the column,
    // each at the size of its picture times its scale.
    if (e.intercourse > 0) {
        // The picture for several is wider, so its size changes together with the file.
        const bool multi = e.intercourse > 1;
        const std::string file = e.all_protected
                                     ? (multi ? "action_heart_prot_multi.png" : "action_heart_prot.png")
                                     : (multi ? "action_heart_multi.png" : "action_heart.png");
        add_mark(file, x, 718, multi ? 28.8 : 24, multi ? 24 : 21.6);
    }
    // This heart has the same place as the one above and is drawn over it when a day has both
    // entries.
    if (const std::string* hs = e.value(core::keys::hs)) {
        // The protected heart needs both the preference and the entry's "p"; with the preference
        // off even a "p" shows the plain heart.
        const bool prot = core::prefs().protectedsex == "1" && *hs == "p";
        add_mark(prot ? "action_heart_prot.png" : "action_heart.png", x, 718, 24, 21.6);
    }
    if (e.value(core::keys::tp))
        add_mark("pill.png", x, 739, 19.2, 19.2);
    // An entry with an empty text still counts here and selects a picture of its own, so presence
    // and content are tested separately.
    if (const std::string* ov = e.value(core::keys::ov))
        add_mark(ov->empty()  ? "day_ovulation.png"
                 : *ov == "1" ? "day_ovulation_hf.png"
                              : "day_ovulation_neg.png",
                 x, 677, 19.2, 19.2);
    if (e.value(core::keys::sy))
        add_mark("symptoms2.png", x, 629, 28.8, 28.8);
    if (const std::string* cm = e.value(core::keys::cm)) {
        static const char* const k_letters[] = {"D", "S", "C", "W", "E"};
        // The stored "1" to "5" select the letters in order, "3" for example gives "C"; any other
        // text draws nothing.
        for (int i = 0; i < 5; ++i)
            if (*cm == std::to_string(i + 1)) {
                TextOptions o;
                o.text = k_letters[i];
                o.font = app::state().systemFontBold;
                o.fontSize = 18;
                TextPtr t = Display::newText(m_marks.get(), o);
                // A dark cyan: the calendar's light cyan would stand out from
                // the chart's white by 2:1 only.
                t->setTextColor(0, 128, 128);
                t->x = x;
                t->y = 653;
                t->name = "mark mucus";
            }
    }
    if (const std::string* ce = e.value(core::keys::ce)) {
        std::vector<std::string> parts = core::decodeCommunication(*ce, "*");
        // Fills a short list up with empty texts, so that reading parts 0 and 2 below stays within
        // bounds.
        parts.resize(4);
        // A part that is no number becomes 0, which matches no case below: the mark then stands at
        // the middle height of 198 and takes no tint from that part.
        const auto position = core::to_number(parts[0]).value_or(0);
        const auto firmness = core::to_number(parts[2]).value_or(0);
        // A high cervix stands higher in the column.
        const double cy = position == 1 ? 218 : position == 3 ? 178 : 198;
        const double fix = app::state().fixratio;
        ImagePtr img = Display::newImageRect(m_marks.get(), "graphics/theme0/day_cervix_on.png",
                                             Folder::Resource, 24, 28.8 * fix);
        img->x = x;
        img->y = cy;
        img->name = "mark cervix";
        // The firmness decides the tint; the position gives one only when no firmness from 1 to 3
        // is stored.
        if (firmness == 1)
            img->setFillColor(155, 106, 103);
        else if (firmness == 2)
            img->setFillColor(207, 131, 127);
        else if (firmness == 3)
            img->setFillColor(255, 161, 157);
        else if (position >= 1 && position <= 3)
            img->setFillColor(166, 244, 251);
    }
    if (const std::string* mo = e.value(core::keys::mo)) {
        // Above 67 is red, above 33 yellow, the rest green: 67 itself is yellow and 33 green. A
        // text that is no number counts as 0 and shows green.
        const double v = core::to_number(*mo).value_or(0);
        add_mark(v > 67 ? "mood_red.png" : v > 33 ? "mood_yellow.png" : "mood_green.png", x, 698, 16.5, 16.5);
    }
}

// The mean of the values that have a point on the chart; without one there is no result, which
// also avoids a division by zero.
std::optional<double> DayChart::average() const {
    if (m_values.empty())
        return std::nullopt;
    return std::accumulate(m_values.begin(), m_values.end(), 0.0) / static_cast<double>(m_values.size());
}

void DayChart::renew_average() {
    // Removing a child moves the others down, so the first one is taken until none is left.
    // Without this each new block would leave the old line beside the new one.
    while (m_average->numChildren() > 0)
        m_average->child(1)->removeSelf();
    const auto avg = average();
    if (!avg || *avg <= 0)
        return;
    const double width = Display::metrics().contentWidth;
    const int y = chart_y(m_scale, *avg);
    const Rgba colour = with_alpha(m_cat, 255 * 0.7);
    // The rectangle is 3 high and starts 1.5 above y, which centres it on the average.
    auto line = Display::newRect(m_average.get(), 0, y - 1.5, width, 3);
    line->fill = Paint::solid(colour);
    line->name = "average line";
    TextOptions o;
    o.text = lg("lg_averageBodyTemp");
    o.font = app::state().systemFontBold;
    o.fontSize = 20;
    TextPtr t = Display::newText(m_average.get(), o);
    t->fill = Paint::solid(colour);
    t->x = ui::min_vis_x() + ui::visible_width() / 2;
    t->y = y - 20;
    t->name = "average text";
}

double DayChart::shift() const {
    return m_columns ? m_columns->x : 0;
}

// Shift 0 shows the newest days, and a greater shift moves the columns right to bring in older
// ones. With m_oldest_x at -900 the range is 0 to 900, which stops with the oldest painted column
// at x 0. If that column is already at or right of 0, the lower limit of 0 keeps the clamp's range
// valid.
void DayChart::set_shift(double shift) {
    const double most = std::max(0.0, -m_oldest_x);
    m_columns->x = std::clamp(shift, 0.0, most);
    show_blocks_in_view();
}

// Adds older columns after a drag to the right that ends near the painted end. It does nothing
// once the columns reach m_span + 3, which is two days before the earliest value, since that value
// has the index m_span + 1.
void DayChart::drag_ended(double start_x, double end_x) {
    if (end_x <= start_x || m_next > m_span + 3)
        return;
    // With m_oldest_x at -900 and blocks of 40 this is |-900 + 40 * 37| = 580, so loading starts
    // well before the greatest shift of 900.
    const double threshold = std::abs(m_oldest_x + 40.0 * (m_block - 3));
    if (shift() < threshold)
        return;
    // A span of 100 has painted 0 to 40 at first; then more is min(59, 40) = 40 and columns 41 to
    // 84 follow, then min(15, 40) = 15 and 85 to 103. For a span of 40, more is 40 - 41 = -1, and
    // the added 3 still gives a count of 2, the columns 41 to 43.
    const int more = std::min(m_span - m_next, m_block);
    paintchart(m_next, more + 3);
}

} // namespace stats
