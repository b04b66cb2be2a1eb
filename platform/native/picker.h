/*
 * The picker wheel widget: side-by-side columns of labels, each turned to
 * one selected row that sits in the band across the middle. A column turns
 * when it is dragged and settles on the nearest row when the finger lifts.
 * Unlike the native views, the picker is an ordinary display group: screens
 * put it into their own view and it leaves with them.
 */
#pragma once

#include "platform/display/display.h"

#include <memory>
#include <string>
#include <vector>

namespace platform::native {

struct PickerColumn {
    std::vector<std::string> labels;
    int startIndex = 1; // 1-based; out of range is moved to the nearest row
    TextAlign align = TextAlign::center;
    double width = 0; // 0 shares the width left over by the other columns
};

struct PickerOptions {
    double left = 0, top = 0;
    double width = 320, height = 222;
    double rowHeight = 40;
    double fontSize = 22;
    std::string font; // the labels' font; empty for the system font
    std::vector<PickerColumn> columns;
};

// One column's selection. A column without labels gives index 0 and "".
struct PickerValue {
    int index = 0; // 1-based
    std::string value;
};

class PickerWheel : public Group {
  public:
    struct Passkey {
        explicit Passkey() = default;
    };
    PickerWheel(Passkey, PickerOptions options);

    std::vector<PickerValue> getValues() const;
    // Turns a column (1-based) to a row (1-based, out of range clamped).
    void selectValue(int column, int row);
    int numColumns() const { return static_cast<int>(m_columns.size()); }

    // Internal: builds the drawing after construction.
    void build();

  private:
    struct Column {
        PickerColumn setup;
        double left = 0, width = 0;
        int index = 0;         // selected row, 0 when the column is empty
        double drag_shift = 0; // rows the finger has moved the column by
        GroupPtr rows;
        std::vector<TextPtr> labels;
    };
    void layout_column(Column& column);
    bool column_touch(std::size_t which, const TouchEvent& e);

    PickerOptions m_options;
    std::vector<Column> m_columns;
    double m_drag_start_y = 0;
    int m_drag_start_index = 0;
};

using PickerWheelPtr = std::shared_ptr<PickerWheel>;

// widget.newPickerWheel: made at (left, top) in parent (the stage when null).
PickerWheelPtr newPickerWheel(Group* parent, const PickerOptions& options);

} // namespace platform::native
