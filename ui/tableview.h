/*
 * The list view (`tableView.newList`): a vertical list of rows that the user
 * drags, with momentum after release, a rubber band past either end that
 * springs back, optional category headers, a delayed pressed look on the
 * touched row, an optional scroll bar and a callback for a tap. The list
 * draws only the frame (headers, cell looks, background); each screen draws
 * the content of its rows through a row callback.
 *
 * Only rows near the visible area exist as display objects: the layout of
 * every row is computed when the list is made, and rows are built as they
 * scroll into view and removed when they scroll out of it, so a list of many
 * thousand rows costs no more per frame than a short one. Every row of a list
 * has the height of its first row. A row that holds a touch is kept until
 * the touch ends.
 *
 * All scrolling state belongs to the module, not to a list: the latest list
 * made is the current one, and every touch and frame step acts on it.
 *
 * The older form of the list (`tableViewCopy`) shares all of this with a few
 * differences: content height instead of the visible height, headers always
 * drawn in fixed greys, image cells only, and a tap travel of 50 units.
 */
#pragma once

#include "platform/display/display.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui::tableView {

using platform::Json;

enum class Variant { current, older };

// Touch callbacks get the platform's touch event; `target` is the row, whose
// tag holds "id" (its position in data, from 1), "top" and "bottom".
using RowHandler = std::function<bool(const platform::TouchEvent&)>;
// Draws one row's content; the list puts what it returns on top of the cell.
using RowCallback = std::function<platform::ObjectPtr(const Json& row)>;

struct ListOptions {
    std::vector<Json> data;
    RowCallback callback;
    std::optional<std::string> defaultImage; // the option `default`: normal cell image
    std::optional<std::string> over;         // pressed cell image
    RowHandler onPress;
    RowHandler onRelease;
    double top = 20;
    double bottom = 48;
    std::optional<std::string> cat;     // the row field that holds the category
    std::vector<Json>* order = nullptr; // preferred category order; edited in place
    std::optional<std::string> categoryBackground;
    bool preventCategoryHeaders = false;
    bool isDerirHeader = false;
    std::optional<platform::Rgba> backgroundColor;
    bool useDefaultCells = false;
    bool isLocked = false;
};

class Module;

class ListView : public std::enable_shared_from_this<ListView> {
  public:
    ~ListView();
    ListView(const ListView&) = delete;
    ListView& operator=(const ListView&) = delete;

    // The list's display group; its y is the scroll position.
    const platform::GroupPtr& group() const { return m_group; }

    double top = 20;
    double bottom = 48;
    std::vector<platform::GroupPtr> c; // category headers in list order
    std::optional<double> yVal;
    platform::ShapePtr scrollBar;
    double yRatio = 0;
    platform::TransitionId tween = 0;

    // The list's height: from its first to its last row or header, built or not.
    double height() const;
    double width() const;

    void setYPos(double y);
    void scrollTo(double y = 0);
    double getyVal() const;
    void addScrollBar(double r = 0, double g = 0, double b = 0, double a = 120);
    void removeScrollBar();
    void addOnTop(const platform::ObjectPtr& obj, double x = 0, double y = 0);
    void addOnBottom(const platform::ObjectPtr& obj, double x = 0, std::optional<double> y = std::nullopt);
    void cleanUp();

    // The number of rows the list holds, built or not, and the built row at a
    // position in display order (1-based), or nothing when it is off screen.
    int row_count() const { return static_cast<int>(m_rows.size()); }
    int built_rows() const;
    platform::GroupPtr row_at(int position) const;
    // The list y at which the row at a display position has its top at the list's top.
    double row_top(int position) const;
    // Brings the built rows in line with the visible area now.
    void sync_rows();
    // Lays out more rows after the last one, for a list without category
    // headers that holds a row already: the rows at positions after the
    // data so far, built as they scroll into view like the others.
    void add_rows(std::vector<Json> rows);

    // Lists are made by newList; the module is the list form's own state.
    ListView(Module& module, ListOptions options);

  private:
    friend class Module;
    struct RowSlot {
        int id = 0;   // position in data, from 1
        double y = 0; // top, in list coordinates
        platform::GroupPtr built;
    };
    void build(std::vector<Json>* order);
    platform::GroupPtr make_header(const Json& category);
    platform::GroupPtr make_row(const RowSlot& slot);
    void insert_row(const platform::GroupPtr& row);
    void shift_layout(double dy);

    Module& m_module;
    ListOptions m_options;
    platform::GroupPtr m_group;
    platform::ShapePtr m_background;
    std::vector<RowSlot> m_rows;
    std::vector<int> m_live;                   // indexes into m_rows of built rows
    std::vector<platform::ObjectPtr> m_extras; // objects added by addOnTop / addOnBottom
    double m_row_height = 0;
    double m_row_xmin = 0, m_row_xmax = 0;
    double m_layout_end = 0;
    double m_synced_from = 1, m_synced_to = 0;
    platform::ListenerId m_sync_listener = 0;
    bool m_cleaned = false;
};

using ListPtr = std::shared_ptr<ListView>;

// tableView.newList
ListPtr newList(ListOptions options);
// The older form's newList.
ListPtr newListOlder(ListOptions options);

// The module's scrolling state, for tests and the benchmark.
struct ScrollState {
    double velocity = 0;
    bool momentum = false, tracking = false, keeping_headers = false, pressed_step = false,
         scrolling_to = false;
};
ScrollState scroll_state(Variant variant = Variant::current);
ListPtr current_list(Variant variant = Variant::current);

// The category order rule: the given order without entries that no row
// has (the last entry always stays), then every other category in order of
// first appearance.
std::vector<Json> category_order(const std::vector<Json>& data, const std::string& cat,
                                 std::vector<Json> order);

// The "id" in the tag of the released row, when it holds a number.
std::optional<int> released_row_id(const platform::TouchEvent& event);

} // namespace ui::tableView

namespace ui::tableView {
// Forgets the scrolling state of both forms, for a runtime that was reset
// (tests; the listeners of the old runtime are gone with it).
void reset_module();
} // namespace ui::tableView
