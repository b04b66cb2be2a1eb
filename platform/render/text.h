/*
 * Text shaping for the renderer: the engine's font names mapped onto the
 * installed Noto fonts, and Pango layouts cached by text, font, size, box
 * width and alignment. Measuring and drawing use the very same layout, so
 * the size the display tree reports is the size that is drawn. Private to
 * the render folder.
 */
#pragma once

#include "platform/display/display.h"
#include "platform/render/handles.h"

#include <memory>
#include <string>

namespace platform::render_detail {

struct ShapedText {
    LayoutPtr layout;
    // The text's size in content units: the box width when one is set, else
    // the width of the widest line; the height of all lines.
    double width = 0, height = 0;
    // Where the layout's origin goes relative to the top-left of that box.
    double origin_x = 0, origin_y = 0;
};

std::shared_ptr<const ShapedText> shaped_text(const std::string& text, const std::string& font, double size,
                                              double box_width, TextAlign align);

// The comma-separated family list and weight used for a font name and text.
struct FontChoice {
    std::string families;
    bool bold = false;
};
FontChoice choose_font(const std::string& font, const std::string& text);

// Starts loading the fonts in the background, once, so that the first
// text does not wait for all of it.
void prepare_text_shaping();

void clear_text_cache();

} // namespace platform::render_detail
