/*
 * The picker wheel widget. Each column draws its labels one row apart,
 * shifted so that the selected row sits in the band across the middle;
 * rows further from the band fade and rows outside the widget are hidden.
 * A drag turns a column by whole rows as the finger moves and it settles on
 * the nearest row when the finger lifts.
 */
#include "platform/native/picker.h"

#include <algorithm>
#include <cmath>

namespace platform::native {

PickerWheel::PickerWheel(Passkey, PickerOptions options) : m_options(std::move(options)) {
    name = "picker wheel";
    m_options.width = std::max(1.0, m_options.width);
    m_options.height = std::max(1.0, m_options.height);
    m_options.rowHeight = std::max(1.0, m_options.rowHeight);
}

void PickerWheel::build() {
    const double w = m_options.width, h = m_options.height;
    ShapePtr back = Display::newRect(this, 0, 0, w, h);
    back->setFillGradient({205, 208, 214, 255}, {245, 246, 248, 255});

    // Columns without a width share what the others leave.
    double fixed = 0;
    int flexible = 0;
    for (const auto& c : m_options.columns) {
        if (c.width > 0)
            fixed += c.width;
        else
            ++flexible;
    }
    const double share = flexible > 0 ? std::max(0.0, w - fixed) / flexible : 0;
    double left = 0;
    for (const auto& setup : m_options.columns) {
        Column c;
        c.setup = setup;
        c.left = left;
        c.width = setup.width > 0 ? setup.width : share;
        left += c.width;
        const int n = static_cast<int>(setup.labels.size());
        // A start index outside the column is moved to its nearest row.
        c.index = n == 0 ? 0 : std::clamp(setup.startIndex, 1, n);
        m_columns.push_back(std::move(c));
    }

    ShapePtr band = Display::newRect(this, 0, h / 2 - m_options.rowHeight / 2, w, m_options.rowHeight);
    band->setFillColor(255, 255, 255, 160);
    band->setStrokeColor(170, 170, 175);
    band->strokeWidth = 1;

    std::weak_ptr<PickerWheel> weak = std::static_pointer_cast<PickerWheel>(shared_from_this());
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        Column& c = m_columns[i];
        c.rows = Display::newGroup(this);
        for (const auto& label : c.setup.labels) {
            TextOptions o;
            o.text = label;
            o.fontSize = m_options.fontSize;
            if (!m_options.font.empty())
                o.font = m_options.font;
            o.align = c.setup.align;
            TextPtr t = Display::newText(c.rows.get(), o);
            t->setTextColor(20, 20, 20);
            // A label wider than its column shrinks to fit, as a phone's wheel does.
            const double room = c.width - 20;
            if (room > 0 && t->width() > room)
                t->xScale = t->yScale = room / t->width();
            c.labels.push_back(t);
        }
        // The touch area of the column, over its labels.
        ShapePtr area = Display::newRect(this, c.left, 0, c.width, h);
        area->setFillColor(0, 0, 0, 0);
        area->name = "picker column " + std::to_string(i + 1);
        std::weak_ptr<ShapeObject> weak_area = area;
        area->addTouchListener([weak, i, weak_area](const TouchEvent& e) {
            auto self = weak.lock();
            if (!self || self->removed())
                return false;
            if (e.phase == TouchPhase::began)
                Display::setFocus(weak_area.lock(), e.id);
            return self->column_touch(i, e);
        });
        layout_column(c);
    }
}

void PickerWheel::layout_column(Column& c) {
    const double h = m_options.height, row = m_options.rowHeight;
    const double pad = 10;
    for (std::size_t k = 0; k < c.labels.size(); ++k) {
        TextPtr& t = c.labels[k];
        const double offset = static_cast<double>(k + 1) - c.index - c.drag_shift;
        const double y = h / 2 + offset * row;
        t->anchorY = 0.5;
        t->y = y;
        switch (c.setup.align) {
        case TextAlign::left:
            t->anchorX = 0;
            t->x = c.left + pad;
            break;
        case TextAlign::right:
            t->anchorX = 1;
            t->x = c.left + c.width - pad;
            break;
        case TextAlign::center:
            t->anchorX = 0.5;
            t->x = c.left + c.width / 2;
            break;
        }
        const bool inside = y - row / 2 >= -0.5 && y + row / 2 <= h + 0.5;
        t->isVisible = inside;
        t->alpha = std::clamp(1.0 - std::abs(offset) * 0.22, 0.15, 1.0);
    }
}

bool PickerWheel::column_touch(std::size_t which, const TouchEvent& e) {
    if (which >= m_columns.size())
        return false;
    Column& c = m_columns[which];
    const int n = static_cast<int>(c.labels.size());
    switch (e.phase) {
    case TouchPhase::began:
        m_drag_start_y = e.y;
        m_drag_start_index = c.index;
        c.drag_shift = 0;
        break;
    case TouchPhase::moved: {
        // Dragging up brings later rows into the band.
        double shift = (m_drag_start_y - e.y) / m_options.rowHeight;
        // The column stops at its first and last rows.
        shift = std::clamp(shift, static_cast<double>(1 - m_drag_start_index),
                           static_cast<double>(n - m_drag_start_index));
        c.index = m_drag_start_index;
        c.drag_shift = n == 0 ? 0 : shift;
        break;
    }
    case TouchPhase::ended:
    case TouchPhase::cancelled: {
        Display::setFocus(nullptr, e.id);
        if (n > 0) {
            double shift = (m_drag_start_y - e.y) / m_options.rowHeight;
            c.index = std::clamp(m_drag_start_index + static_cast<int>(std::lround(shift)), 1, n);
        }
        c.drag_shift = 0;
        break;
    }
    }
    layout_column(c);
    return true;
}

std::vector<PickerValue> PickerWheel::getValues() const {
    std::vector<PickerValue> out;
    for (const auto& c : m_columns) {
        PickerValue v;
        if (c.index >= 1 && c.index <= static_cast<int>(c.setup.labels.size())) {
            v.index = c.index;
            v.value = c.setup.labels[static_cast<std::size_t>(c.index - 1)];
        }
        out.push_back(v);
    }
    return out;
}

void PickerWheel::selectValue(int column, int row) {
    if (column < 1 || column > numColumns())
        return;
    Column& c = m_columns[static_cast<std::size_t>(column - 1)];
    const int n = static_cast<int>(c.labels.size());
    c.index = n == 0 ? 0 : std::clamp(row, 1, n);
    c.drag_shift = 0;
    layout_column(c);
}

PickerWheelPtr newPickerWheel(Group* parent, const PickerOptions& options) {
    auto picker = std::make_shared<PickerWheel>(PickerWheel::Passkey{}, options);
    (parent ? *parent : Display::stage()).insert(picker);
    picker->x = options.left;
    picker->y = options.top;
    picker->build();
    return picker;
}

} // namespace platform::native
