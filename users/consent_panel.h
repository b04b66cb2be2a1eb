/*
 * The panel that both consent pop-ups show: a title, an optional
 * introduction, one row per statement with a checkbox and the statement's
 * links, and two buttons at the bottom, refuse left of the centre and agree
 * right of it. Agree stays dimmed until every box is ticked. A tap on a row
 * ticks or clears its box; a touch that ends on a link opens its address in
 * the browser and never ticks. When the rows need more room than there is,
 * the list scrolls under a mask.
 *
 * The panel only draws and reports; the pop-up that owns it decides what
 * an answer means.
 */
#pragma once

#include "app/config.h"
#include "platform/display/display.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace users {

struct ConsentPanelLayout {
    double cx = 0;     // the panel's horizontal centre
    double width = 0;  // and its size
    double height = 0; // (it is centred in the visible area above a bottom band of 100 units)
    // What separates the title or introduction from the list and the list
    // from the buttons, and what each row adds to its height.
    double spacing = 10;
    // Whether the list may scroll when its rows do not fit.
    bool may_scroll = true;
};

// The default panel: the visible width less 50 and the visible height less
// 150, centred on the screen.
ConsentPanelLayout default_consent_layout();

class ConsentPanel {
  public:
    ConsentPanel(const ConsentPanelLayout& layout, const std::string& title,
                 const std::optional<std::string>& intro, const std::vector<app::ConsentItem>& items,
                 std::function<void()> on_agree, std::function<void()> on_refuse);
    ~ConsentPanel();
    ConsentPanel(const ConsentPanel&) = delete;
    ConsentPanel& operator=(const ConsentPanel&) = delete;

    const platform::GroupPtr& view() const { return m_group; }
    std::size_t rows() const { return m_rows.size(); }
    bool ticked(std::size_t row) const { return m_rows.at(row).ticked; }
    bool all_ticked() const;
    // A tap on a row: the tap sound and the box turned over.
    void toggle(std::size_t row);
    bool scrolls() const { return m_scrolls; }
    // The list's scroll offset (0 at the top, negative when scrolled down).
    double scroll_offset() const;
    const platform::GroupPtr& agree_button() const { return m_agree; }
    const platform::GroupPtr& refuse_button() const { return m_refuse; }
    // The panel's box, for a second panel over it.
    double left() const { return m_left; }
    double top() const { return m_top; }

  private:
    struct Link {
        std::string url;
        platform::Bounds box; // in the list's coordinates
    };
    struct Row {
        bool ticked = false;
        platform::ImagePtr box;
        double top = 0, bottom = 0; // in the list's coordinates
        std::vector<Link> links;
    };

    void build_list(const std::vector<app::ConsentItem>& items, double list_top, double list_height);
    void paint_box(std::size_t row);
    void update_agree();
    bool list_touch(const platform::TouchEvent& e);
    void tap_at(double list_y, double list_x);

    ConsentPanelLayout m_layout;
    platform::GroupPtr m_group;
    platform::GroupPtr m_clip; // the list's window (masked when it scrolls)
    platform::GroupPtr m_list; // the rows, moved when scrolling
    platform::GroupPtr m_agree, m_refuse;
    std::vector<Row> m_rows;
    double m_left = 0, m_top = 0;
    double m_list_top = 0, m_list_height = 0, m_content_height = 0;
    bool m_scrolls = false;
    // The running touch on the list.
    double m_touch_start_y = 0, m_list_start_y = 0;
    bool m_touch_moved = false;
};

// A button of the consent panels: a flat rectangle in the confirm colours
// in the modern theme, the theme's list-button picture in the others, with
// its label; the group holds both.
platform::GroupPtr consent_button(platform::Group& parent, const std::string& text, double cx, double cy,
                                  double width, double height, std::function<void()> on_release,
                                  const std::string& name);

// The panel's colours: page, frame (none in the modern theme) and text.
platform::Rgba consent_page_colour();
platform::Rgba consent_text_colour();
// Whether a text is written right to left (its first letter is of such a
// script); a text without letters follows the app's layout.
bool reads_right_to_left(const std::string& text);
// Draws the panel's plate, which takes every touch and tap on it.
platform::ShapePtr consent_plate(platform::Group& parent, double left, double top, double width,
                                 double height);

} // namespace users
