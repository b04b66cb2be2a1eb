/*
 * What the settings list screens (the hub, the switch lists, the theme
 * list and the colour parts) build alike: the list view between the title
 * bar and the banner strip, the bold title of a row in the list's text
 * colour, the arrow of a row that leads on, and the reading of a released
 * row: its id, and whether the release hit a control drawn in the row.
 */
#pragma once

#include "platform/display/display.h"
#include "ui/tableview.h"

#include <optional>
#include <string>
#include <vector>

namespace settings {

// The list of a settings screen: records `data` grouped by their
// "category" field in the order of `order`, rows drawn by build_row, put
// into view above the page background and under the title bar drawn
// before. The modern look draws its own category headers; `no_headers`
// leaves them out.
ui::tableView::ListPtr add_settings_list(platform::Group& view, std::vector<platform::Json> data,
                                         std::vector<platform::Json>* order,
                                         ui::tableView::RowHandler on_release,
                                         ui::tableView::RowCallback build_row, bool no_headers = false);

// The colour of the rows' texts in the look in force.
platform::Rgba list_text_colour();

// How a row's title that is too long is made to fit its room.
enum class TitleFit { shorten, scale };

// The bold title of a row at `inset` from the row's start edge (the right
// edge in a mirrored layout), centred on y, no wider than room.
platform::TextPtr add_row_title(platform::Group& row, const std::string& text, double size, double room,
                                TitleFit fit, double inset, double y);

// The arrow at the end edge of a row that leads on, centred on y.
platform::ImagePtr add_more_arrow(platform::Group& row, const platform::Rgba& colour, double alpha, double y);

// True when the release lies within margin left or right of the object
// named `name` in the released row.
bool released_on(const platform::TouchEvent& event, const std::string& name, double margin);

} // namespace settings
