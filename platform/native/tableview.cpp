/*
 * The table view widget: rows stacked in a content group whose y is the
 * scroll position; a drag moves it, and on release it springs back into
 * the range in which the rows fill the view.
 */
#include "platform/native/tableview.h"

#include "platform/runtime/runtime.h"

#include <algorithm>
#include <cmath>

namespace platform::native {

namespace {

constexpr double k_spring_ms = 250;

} // namespace

TableView::TableView(Passkey, TableViewOptions options) : m_options(std::move(options)) {
    name = "table view";
    m_options.width = std::max(1.0, m_options.width);
    m_options.height = std::max(1.0, m_options.height);
}

void TableView::build() {
    // The catcher lies under the rows: a drag that no row content takes
    // reaches it and scrolls the view.
    m_catcher = Display::newRect(this, 0, 0, m_options.width, m_options.height);
    if (m_options.hideBackground)
        m_catcher->setFillColor(0, 0, 0, 0);
    else
        m_catcher->fill = Paint::solid(m_options.backgroundColor);
    m_catcher->isHitTestable = true;
    m_catcher->name = "table view background";
    m_content = Display::newGroup(this);
    m_content->name = "table view rows";
    std::weak_ptr<TableView> weak = std::static_pointer_cast<TableView>(shared_from_this());
    m_catcher->addTouchListener([weak](const TouchEvent& e) {
        auto self = weak.lock();
        return self && !self->removed() && self->drag(e);
    });
}

void TableView::insertRow(const TableRowOptions& row) {
    TableRowInfo info;
    info.id = row.id;
    info.height = std::max(0.0, row.rowHeight);
    info.index = static_cast<int>(m_rows.size()) + 1;
    GroupPtr group = Display::newGroup(m_content.get());
    group->y = m_content_height;
    group->name = "row " + row.id;
    if (info.height > 0) {
        // A row's own background passes drags on to the view as well.
        ShapePtr area = Display::newRect(group.get(), 0, 0, m_options.width, info.height);
        area->setFillColor(0, 0, 0, 0);
        area->isHitTestable = true;
        std::weak_ptr<TableView> weak = std::static_pointer_cast<TableView>(shared_from_this());
        std::weak_ptr<ShapeObject> weak_area = area;
        area->addTouchListener([weak, weak_area](const TouchEvent& e) {
            auto self = weak.lock();
            if (!self || self->removed())
                return false;
            if (e.phase == TouchPhase::began)
                Display::setFocus(weak_area.lock(), e.id);
            return self->drag(e);
        });
        if (m_options.onRowRender)
            m_options.onRowRender(*group, info);
    } else {
        group->isVisible = false;
    }
    m_content_height += info.height;
    m_rows.push_back(info);
    m_row_groups.push_back(group);
}

void TableView::deleteAllRows() {
    for (auto& g : m_row_groups)
        if (g)
            g->removeSelf();
    m_row_groups.clear();
    m_rows.clear();
    m_content_height = 0;
    if (m_content)
        m_content->y = 0;
}

GroupPtr TableView::row_group(const std::string& id) const {
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].id == id)
            return m_row_groups[i];
    return nullptr;
}

double TableView::lowest() const {
    return std::min(0.0, m_options.height - m_content_height);
}

void TableView::scrollToY(double y) {
    if (m_content)
        m_content->y = std::clamp(y, lowest(), 0.0);
}

double TableView::getContentPosition() const {
    return m_content ? m_content->y : 0;
}

void TableView::spring_back() {
    const double target = std::clamp(m_content->y, lowest(), 0.0);
    if (target == m_content->y)
        return;
    TransitionParams p;
    p.time = k_spring_ms;
    p.easing = Easing::outQuad;
    p.to = {{Prop::y, target}};
    m_spring = Runtime::get().transition_to(m_content, p);
}

bool TableView::drag(const TouchEvent& e) {
    if (!m_content)
        return false;
    // A touch that began on a control of a row (a time to tap, a switch)
    // never reached the view; once it moves, the view takes it over from
    // where the finger is, so that every drag inside the list scrolls it and
    // the control does not count the lift as its tap.
    if (e.phase == TouchPhase::moved && m_drag_finger != e.id) {
        Display::setFocus(m_catcher, e.id);
        start_drag(e);
    }
    switch (e.phase) {
    case TouchPhase::began:
        if (Display::focus(e.id) == nullptr)
            Display::setFocus(m_catcher, e.id);
        start_drag(e);
        break;
    case TouchPhase::moved: {
        double y = m_drag_start_pos + (e.y - m_drag_start_y);
        // Past either end the rows follow the finger at half the pace.
        const double low = lowest();
        if (y > 0)
            y /= 2;
        else if (y < low)
            y = low + (y - low) / 2;
        m_content->y = y;
        break;
    }
    case TouchPhase::ended:
    case TouchPhase::cancelled:
        Display::setFocus(nullptr, e.id);
        m_drag_finger.reset();
        spring_back();
        break;
    }
    return true;
}

void TableView::start_drag(const TouchEvent& e) {
    if (m_spring)
        Runtime::get().cancel_transition(m_spring);
    m_spring = 0;
    m_drag_finger = e.id;
    m_drag_start_y = e.y;
    m_drag_start_pos = m_content->y;
}

TableViewPtr newTableView(Group* parent, const TableViewOptions& options) {
    auto view = std::make_shared<TableView>(TableView::Passkey{}, options);
    (parent ? *parent : Display::stage()).insert(view);
    view->x = options.left;
    view->y = options.top;
    view->build();
    return view;
}

} // namespace platform::native
