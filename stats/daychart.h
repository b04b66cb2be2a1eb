/*
 * The day chart that the temperature and the weight chart share: one
 * column per calendar day, 40 units apart, tomorrow at the right (x 750 of
 * the design canvas) and older days to the left. Behind each column lie its
 * bands (period days, and for the temperature the predicted fertile and
 * ovulation days), in it small marks of the day's other entries, and over
 * the columns the line through the recorded values with a dot and a label
 * at each. A value grid with labels stands still while the columns are
 * dragged sideways into the past; older days are painted in blocks, only
 * when the drag comes near the oldest painted column, and painting stops
 * two days before the earliest recorded value.
 *
 * The chart's geometry is that of the design canvas: values between the
 * scale's top T and bottom B map onto y 150 to 730, the baseline lies at
 * y 750 with the day numbers below it, the month names above y 150.
 */
#pragma once

#include "platform/display/display.h"
#include "platform/runtime/guard.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace stats {

enum class ChartKind { temperature, weight };

// The scale of a chart: its top and bottom in stored units (degrees
// Fahrenheit or pounds). Without values: the fixed range of the kind.
struct ChartScale {
    double top = 0, bottom = 0;
    bool no_data = false;
};
ChartScale chart_scale(ChartKind kind, std::optional<double> highest, std::optional<double> lowest);

// The y of a value on the scale: first rounded to two decimals, then
// 150 + (T - t) x 580 / (T - B) kept to two decimals and cut down to a
// whole unit.
int chart_y(const ChartScale& scale, double value);

// The value grid: every half unit from T down to B, each with the width
// of its line (4 at whole units, 2 at halves) and, where it lies at least
// 20 below the last labelled value, its label.
struct GridLine {
    double value = 0;
    int y = 0;
    double width = 0;
    std::optional<std::string> label;
};
std::vector<GridLine> chart_grid(ChartKind kind, const ChartScale& scale);

// The text of a grid label and of a point label in the user's unit.
std::string grid_label(ChartKind kind, double value);
std::string point_label(ChartKind kind, const std::string& stored, double value);

class DayChart {
  public:
    // Reads the scale and the span, draws the grid and paints the first
    // block into view (behind whatever the screen adds later).
    DayChart(platform::Group& view, ChartKind kind, const std::string& today);
    ~DayChart();
    DayChart(const DayChart&) = delete;
    DayChart& operator=(const DayChart&) = delete;

    // Paints the columns start to start + count (`paintchart`); the next
    // index becomes start + count + 1.
    void paintchart(int start, int count);

    // What the end of a drag does: paints the next block when the drag
    // ended to the right of where it began and the shift has come close
    // enough to the oldest painted column.
    void drag_ended(double start_x, double end_x);
    // Moves the columns sideways, kept between 0 (tomorrow at the right)
    // and the shift at which the oldest painted column reaches the left edge.
    void set_shift(double shift);
    double shift() const;

    // The column index of a day key and its x (index 0 is tomorrow).
    static double column_x(int index) { return 750 - 40.0 * index; }
    std::string day_of(int index) const;

    ChartKind kind() const { return m_kind; }
    const ChartScale& scale() const { return m_scale; }
    int span() const { return m_span; }
    int block() const { return m_block; }
    int next_index() const { return m_next; }
    double oldest_x() const { return m_oldest_x; }
    // Every value drawn so far, in stored units.
    const std::vector<double>& values() const { return m_values; }
    std::optional<double> average() const;
    // Whether today's column shows a value (the weight chart's add button
    // goes by it).
    bool today_painted() const { return m_today_painted; }
    // The group that scrolls; a screen puts its add button into it.
    const platform::GroupPtr& columns() const { return m_columns; }
    const platform::GroupPtr& controls() const { return m_controls; }

  private:
    // The entries of the days of one block, read kind by kind for the whole
    // block rather than day by day.
    struct DayEntries {
        std::map<std::string, std::string> values; // kind -> value
        int intercourse = 0;
        bool all_protected = true; // every intercourse entry has protected "1"
        const std::string* value(const std::string& kind) const {
            auto it = values.find(kind);
            return it == values.end() ? nullptr : &it->second;
        }
    };
    std::map<std::string, DayEntries> read_block(const std::string& oldest, const std::string& newest) const;
    void paint_column(int index, const DayEntries& entries, const std::string& cycle_start,
                      const std::string& real_start);
    void add_marks(double x, const DayEntries& entries);
    void add_mark(const std::string& file, double cx, double cy, double w, double h);
    void renew_average();
    platform::TextPtr add_text(platform::Group& into, const std::string& text, double left, double top,
                               double size, platform::Rgba colour, bool bold = false);

    ChartKind m_kind;
    std::string m_entry_kind;
    std::string m_today;
    ChartScale m_scale;
    int m_span = 20;
    int m_block = 23;
    int m_next = 0;
    double m_oldest_x = 750;
    std::optional<platform::Point> m_previous;
    std::vector<double> m_values;
    bool m_today_painted = false;
    platform::Rgba m_cat;   // the category-text colour, for lines
    platform::Rgba m_label; // the same, never fainter than readable, for texts
    // One block of columns in layers, so that its lines lie above its bands
    // and its dots above its lines; a block wholly off the screen is hidden,
    // so that a long drag into the past does not slow every frame down.
    struct Block {
        platform::GroupPtr group, back, marks, lines, dots, texts;
        double left = 0, right = 0; // its extent before the shift
    };
    void show_blocks_in_view();
    std::vector<Block> m_blocks;
    platform::GroupPtr m_average, m_columns, m_controls;
    platform::GroupPtr m_back, m_marks, m_lines, m_dots, m_texts; // of the block being painted
    platform::ShapePtr m_drag_area;
    double m_drag_shift = 0;
    platform::Liveness m_liveness;
};

} // namespace stats
