/*
 * The table view widget: a column of rows of their own heights that the
 * finger drags up and down, springing back when it is pulled past either
 * end. One renderer draws every row: it gets the row's group (origin at the
 * row's top-left corner), its id and height when the row is inserted. A row
 * of height 0 takes no room and draws nothing.
 *
 * What a row draws takes its own touches (a switch, a button); a drag that
 * begins anywhere else on the view scrolls it. Like the picker wheel the
 * table view is an ordinary display group: screens put it into their view
 * and it leaves with them. It does not clip: a screen places it below its
 * title bar, which covers the rows scrolled up under it.
 */
#pragma once

#include "platform/display/display.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::native {

struct TableRowInfo {
    std::string id;
    double height = 0;
    int index = 0; // 1-based
};

struct TableViewOptions {
    double left = 0, top = 0;
    double width = 320, height = 480;
    Rgba backgroundColor{255, 255, 255, 255};
    bool hideBackground = false;
    // Draws one row into its group.
    std::function<void(Group& row, const TableRowInfo& info)> onRowRender;
};

struct TableRowOptions {
    std::string id;
    double rowHeight = 40;
};

class TableView : public Group {
  public:
    struct Passkey {
        explicit Passkey() = default;
    };
    TableView(Passkey, TableViewOptions options);

    void insertRow(const TableRowOptions& row);
    void deleteAllRows();
    // Scrolls so that the content's y (0 at the first row's top, up to
    // minus the content that does not fit) is y.
    void scrollToY(double y);
    double getContentPosition() const;
    double contentHeight() const { return m_content_height; }
    const std::vector<TableRowInfo>& rows() const { return m_rows; }
    // The group of a row by its id, or nothing.
    GroupPtr row_group(const std::string& id) const;

    // Internal: builds the drawing after construction.
    void build();

  private:
    bool drag(const TouchEvent& e);
    void start_drag(const TouchEvent& e);
    double lowest() const;
    void spring_back();

    TableViewOptions m_options;
    GroupPtr m_content;
    ShapePtr m_catcher;
    std::vector<TableRowInfo> m_rows;
    std::vector<GroupPtr> m_row_groups;
    double m_content_height = 0;
    double m_drag_start_y = 0, m_drag_start_pos = 0;
    // The finger that drags the rows, from its first touch on the view or,
    // for a touch that began on a control of a row, from its first move.
    std::optional<std::uint64_t> m_drag_finger;
    TransitionId m_spring = 0;
};

using TableViewPtr = std::shared_ptr<TableView>;

// widget.newTableView: made at (left, top) in parent (the stage when null).
TableViewPtr newTableView(Group* parent, const TableViewOptions& options);

} // namespace platform::native
